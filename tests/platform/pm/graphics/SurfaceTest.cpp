/*
 * Checks the pel surface that the other drawing rests on: its storage order, resizing, rectangle
 * arithmetic, fills, lines and blits. Most tests start from a white surface made by blank, draw
 * with a colour that stands out, and compare the set that inkedPels collects with an expected one.
 * Coordinates have their origin at the lower left, while the rows are stored top first. Rectangles
 * include their left and bottom edges and exclude the right and top ones.
 */
#include "Surface.h"
#include "pm/types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

constexpr std::uint32_t WHITE = 0xFFFFFF;
constexpr std::uint32_t INK = 0x123456;

using Pels = std::set<std::pair<int, int>>;

// Gathers positions in a set, so two drawings compare equal whatever order their pels were drawn
// in.
Pels inkedPels(const Surface& surface, std::uint32_t ink = INK) {
    Pels pels;
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            if (pixelAt(surface, x, y) == ink)
                pels.insert({x, y});
    return pels;
}

Surface blank(int width, int height) {
    Surface surface;
    resizeSurface(surface, width, height, WHITE);
    return surface;
}

TEST(Surface, PmOriginIsTheLowerLeftPelAndTheLastStoredRow) {
    Surface surface = blank(4, 3);
    pixelAt(surface, 0, 0) = 1;
    pixelAt(surface, 3, 2) = 2;
    // The index is (height - 1 - y) * width + x: for (0, 0) in 4 by 3 that is 2 * 4 + 0 = 8, and
    // for (3, 2) it is 0 * 4 + 3 = 3.
    EXPECT_EQ(surface.pixels[2 * 4 + 0], 1u); // bottom row is stored last
    EXPECT_EQ(surface.pixels[0 * 4 + 3], 2u); // top row is stored first
}

TEST(Surface, ResizeKeepsTheLowerLeftContentAndFillsTheRest) {
    Surface surface = blank(3, 2);
    pixelAt(surface, 0, 0) = 7;
    pixelAt(surface, 2, 1) = 8;
    // Growing moves the old pels in storage: (0, 0) was at index 3 of the 3 by 2 surface and is at
    // index 8 of the 4 by 3 one.
    resizeSurface(surface, 4, 3, 0xABCDEF);
    ASSERT_EQ(surface.pixels.size(), 12u);
    EXPECT_EQ(pixelAt(surface, 0, 0), 7u);
    EXPECT_EQ(pixelAt(surface, 2, 1), 8u);
    EXPECT_EQ(pixelAt(surface, 3, 0), 0xABCDEFu);
    EXPECT_EQ(pixelAt(surface, 0, 2), 0xABCDEFu);
    resizeSurface(surface, 1, 1, 0);
    EXPECT_EQ(pixelAt(surface, 0, 0), 7u);
    // A negative width counts as 0, and a surface without width has no pels.
    resizeSurface(surface, -5, 2, 0);
    EXPECT_EQ(surface.width, 0);
    EXPECT_TRUE(surface.pixels.empty());
}

TEST(Surface, RectHelpers) {
    RECTL r = intersectRect({0, 0, 10, 10}, {5, -5, 20, 5});
    EXPECT_EQ(r.xLeft, 5);
    EXPECT_EQ(r.yBottom, 0);
    EXPECT_EQ(r.xRight, 10);
    EXPECT_EQ(r.yTop, 5);
    // Taking the larger left and the smaller right edge would give 20 and 10 here. The result must
    // be empty without being turned inside out.
    RECTL apart = intersectRect({0, 0, 10, 10}, {20, 20, 30, 30});
    EXPECT_TRUE(rectIsEmpty(apart));
    EXPECT_GE(apart.xRight, apart.xLeft);
    EXPECT_GE(apart.yTop, apart.yBottom);
    EXPECT_TRUE(rectIsEmpty({3, 3, 3, 9}));
    EXPECT_FALSE(rectIsEmpty({3, 3, 4, 4}));
}

TEST(Surface, FillRectExcludesRightAndTopAndClips) {
    Surface surface = blank(10, 10);
    // Cut at the left edge of the surface, -5 to 4 leaves the columns 0 to 3, and the rows are 2
    // to 4.
    fillRect(surface, {-5, 2, 4, 5}, surfaceRect(surface), INK);
    Pels expected;
    for (int y = 2; y < 5; ++y)
        for (int x = 0; x < 4; ++x)
            expected.insert({x, y});
    EXPECT_EQ(inkedPels(surface), expected);

    Surface clipped = blank(10, 10);
    // The clip alone decides here: columns 3 to 5 of the single row 4.
    fillRect(clipped, {0, 0, 10, 10}, {3, 4, 6, 5}, INK);
    EXPECT_EQ(inkedPels(clipped), (Pels{{3, 4}, {4, 4}, {5, 4}}));
}

struct LineCase {
    POINTL from, to;
};

class LineEnds : public testing::TestWithParam<LineCase> {};

// Every line has both ends, one pel per step of its longer axis, each within
// half a pel of the ideal line.
TEST_P(LineEnds, BothEndsDrawnOnePelPerStepOnTheIdealLine) {
    LineCase c = GetParam();
    Surface surface = blank(40, 40);
    drawLine(surface, c.from, c.to, surfaceRect(surface), INK);
    Pels pels = inkedPels(surface);
    EXPECT_TRUE(pels.count({c.from.x, c.from.y}));
    EXPECT_TRUE(pels.count({c.to.x, c.to.y}));
    long dx = c.to.x - c.from.x, dy = c.to.y - c.from.y;
    // From (0, 0) to (39, 7) there are 39 steps and so 40 pels.
    long steps = std::max(std::labs(dx), std::labs(dy));
    EXPECT_EQ(static_cast<long>(pels.size()), steps + 1);
    bool xMajor = std::labs(dx) >= std::labs(dy);
    std::set<int> majors;
    for (auto [x, y] : pels) {
        majors.insert(xMajor ? x : y);
        // A line of one point has no direction, and the division below would be by zero.
        if (steps == 0)
            continue;
        // The longer axis gives t, so the divisor is not zero. From (0, 10) to (39, 11), x = 19
        // gives an ideal y of about 10.49 and x = 20 about 10.51, so the pel steps from row 10 to
        // 11 between them.
        double t = xMajor ? double(x - c.from.x) / dx : double(y - c.from.y) / dy;
        double ideal = xMajor ? c.from.y + t * dy : c.from.x + t * dx;
        // The small extra lets an exact half pass despite rounding in the doubles.
        EXPECT_LE(std::fabs((xMajor ? y : x) - ideal), 0.5 + 1e-9) << x << "," << y;
    }
    // Together with the pel count this proves one pel per step: no step is left out and none has
    // two.
    EXPECT_EQ(static_cast<long>(majors.size()), steps + 1);
}

// The cases cover a single point, level, upright, diagonal, shallow and steep lines, some in both
// directions. Their ends lie within 0 to 39, so the surface cuts nothing off.
INSTANTIATE_TEST_SUITE_P(Lines, LineEnds,
                         testing::Values(LineCase{{5, 5}, {5, 5}}, LineCase{{2, 3}, {30, 3}},
                                         LineCase{{30, 3}, {2, 3}}, LineCase{{7, 1}, {7, 35}},
                                         LineCase{{1, 1}, {30, 30}}, LineCase{{30, 1}, {1, 30}},
                                         LineCase{{0, 0}, {39, 7}}, LineCase{{39, 7}, {0, 0}},
                                         LineCase{{3, 38}, {12, 0}}, LineCase{{20, 20}, {21, 39}},
                                         LineCase{{0, 10}, {39, 11}}));

// A clipped line keeps exactly the pels the whole line has inside the clip.
TEST(Surface, ClippedLineIsTheWholeLineCutToTheClip) {
    const LineCase cases[] = {
        {{-20, -7}, {60, 33}},   {{45, -3}, {-9, 44}}, {{12, -50}, {13, 90}},
        {{-100, 17}, {140, 17}}, {{0, 0}, {39, 39}},   {{38, 2}, {1, 37}},
    };
    RECTL clip{6, 9, 31, 27};
    for (const LineCase& c : cases) {
        Surface whole = blank(40, 40), clipped = blank(40, 40);
        // The whole line, drawn on a surface big enough to hold it, shifted.
        Surface big = blank(400, 400);
        // The shift of 200 brings the ends inside the big surface: the least coordinate, -100,
        // becomes 100 and the greatest, 140, becomes 340.
        drawLine(big, {c.from.x + 200, c.from.y + 200}, {c.to.x + 200, c.to.y + 200},
                 surfaceRect(big), INK);
        Pels expected;
        for (auto [x, y] : inkedPels(big))
            if (x - 200 >= clip.xLeft && x - 200 < clip.xRight && y - 200 >= clip.yBottom &&
                y - 200 < clip.yTop)
                expected.insert({x - 200, y - 200});
        drawLine(clipped, c.from, c.to, clip, INK);
        EXPECT_EQ(inkedPels(clipped), expected) << c.from.x << "," << c.from.y;
        // Two empty sets would compare equal and prove nothing, so a case has to cross the clip.
        EXPECT_FALSE(expected.empty());
    }
}

TEST(Surface, LineFromFarOutsideEndsQuicklyAndStaysOnTheLine) {
    Surface surface = blank(50, 50);
    // A line across the whole coordinate range: only its few pels inside are walked.
    drawLine(surface, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, surfaceRect(surface), INK);
    Pels pels = inkedPels(surface);
    // The ends are 2^32 - 1 apart on both axes, more than 32 bits can hold as a signed difference.
    // One pel in each of the 50 columns is still expected.
    EXPECT_EQ(pels.size(), 50u);
    for (auto [x, y] : pels)
        EXPECT_LE(std::abs(x - y), 1);
    Surface none = blank(50, 50);
    // The whole line lies left of the surface, so nothing may be drawn.
    drawLine(none, {-1000000000, 5}, {-900000000, 40}, surfaceRect(none), INK);
    EXPECT_TRUE(inkedPels(none).empty());
}

TEST(Surface, BlitPlacesTheSourceLowerLeftAndClips) {
    constexpr std::uint32_t GREY = 0xAAAAAA;
    Surface source = blank(3, 2);
    pixelAt(source, 0, 0) = 1;
    pixelAt(source, 2, 1) = 2;
    Surface target;
    resizeSurface(target, 5, 5, GREY);
    // The lower left pel of the source lands on (3, 1), so its column 2 would land on column 5,
    // just outside.
    blitSurface(target, 3, 1, source, surfaceRect(target));
    EXPECT_EQ(pixelAt(target, 3, 1), 1u);
    EXPECT_EQ(pixelAt(target, 4, 1), WHITE); // source (1, 0)
    EXPECT_EQ(pixelAt(target, 4, 2), WHITE); // source (1, 1)
    EXPECT_EQ(pixelAt(target, 2, 1), GREY);
    EXPECT_EQ(pixelAt(target, 3, 3), GREY);
    // Column 2 of the source falls off the right edge: nothing wraps round.
    EXPECT_EQ(inkedPels(target, 2).size(), 0u);
    // Two columns by two rows of the source are visible, and one of those four pels has the value
    // 1.
    EXPECT_EQ(inkedPels(target, WHITE).size(), 3u);

    Surface clipped;
    resizeSurface(clipped, 5, 5, GREY);
    // Target (0, 0) takes source (0 + 2, 0 + 1). The source covers no other pel of the target, so
    // 24 of the 25 stay grey.
    blitSurface(clipped, -2, -1, source, {0, 0, 1, 5});
    EXPECT_EQ(pixelAt(clipped, 0, 0), 2u); // source (2, 1)
    EXPECT_EQ(inkedPels(clipped, GREY).size(), 24u);
}

} // namespace
