/*
 * Draws lines, boxes and filled rectangles on small canvases and checks the result by counting
 * pels, which pins down the edge rules: lines and boxes include both ends, rectangles leave out
 * their right and top edges, and everything is cut to the clip. Failing calls and hit testing are
 * covered as well. The trace of drawing calls needs an environment variable set before the process
 * starts, so one test draws in a child and its partner in the parent reads the file that the child
 * wrote.
 */
#include "Canvas.h"
#include "ChildProcess.h"
#include "TempFolder.h"
#include "Trace.h"
#include "pm/fonts.h"
#include "pm/painting.h"
#include "pm/types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(Drawing, LinesRunFromTheCurrentPositionInTheCurrentColour) {
    Canvas canvas(40, 40);
    POINTL start{2, 3}, end{30, 17}, next{30, 35};
    ASSERT_TRUE(GpiMove(canvas.hps, &start));
    ASSERT_TRUE(GpiSetColor(canvas.hps, CLR_BLUE));
    ASSERT_NE(GpiLine(canvas.hps, &end), GPI_ERROR);
    EXPECT_EQ(pixelAt(canvas.surface, 2, 3), 0x0000FFu);
    EXPECT_EQ(pixelAt(canvas.surface, 30, 17), 0x0000FFu);
    // The line is wider than it is high, so it has one pel for each column from 2 to 30: 30 - 2 +
    // 1 = 29.
    EXPECT_EQ(canvas.count(0x0000FF), 29);
    // The line moved the current position to its end.
    ASSERT_NE(GpiLine(canvas.hps, &next), GPI_ERROR);
    // The second line covers rows 17 to 35, which is 19 pels, but its first one, (30, 17), was
    // already blue. That leaves 18 new ones.
    EXPECT_EQ(canvas.count(0x0000FF), 29 + 18);
    EXPECT_EQ(canvas.ps->position.y, 35);
}

TEST(Drawing, EverythingClipsToThePresentationSpace) {
    Canvas canvas(40, 40);
    // The clip is set directly on the space. Its right and top edges are exclusive, so 10 by 10
    // pels remain of a fill of the whole canvas.
    canvas.ps->clip = RECTL{10, 10, 20, 20};
    RECTL all{0, 0, 40, 40};
    ASSERT_TRUE(WinFillRect(canvas.hps, &all, CLR_RED));
    EXPECT_EQ(canvas.count(0xFF0000), 100);
    EXPECT_EQ(canvas.inkBox().xLeft, 10);
    EXPECT_EQ(canvas.inkBox().yTop, 20);

    POINTL from{0, 0}, to{39, 39};
    GpiSetColor(canvas.hps, CLR_GREEN);
    GpiMove(canvas.hps, &from);
    GpiLine(canvas.hps, &to);
    // Of the diagonal only (10, 10) to (19, 19) lies inside the clip.
    EXPECT_EQ(canvas.count(0x00FF00), 10);

    // A clip reaching past the surface is cut to it.
    canvas.ps->clip = RECTL{-100, -100, 1000, 1000};
    RECTL huge{-50, 30, 500, 5000};
    ASSERT_TRUE(WinFillRect(canvas.hps, &huge, CLR_YELLOW));
    // The rectangle starts at row 30 and runs past the other three sides, so what remains is the
    // full width of 40 by rows 30 to 39. Without the cut to the surface, the fill would write
    // outside the pixel array.
    EXPECT_EQ(canvas.count(0xFFFF00), 40 * 10);
}

TEST(Drawing, BoxesIncludeBothCorners) {
    Canvas canvas(20, 20);
    POINTL corner{4, 3}, opposite{10, 8};
    GpiSetColor(canvas.hps, CLR_NEUTRAL);
    // The box starts at its upper right corner and is given the lower left one, so the corners
    // must work in either order.
    GpiMove(canvas.hps, &opposite);
    ASSERT_NE(GpiBox(canvas.hps, DRO_FILL, &corner, 0, 0), GPI_ERROR);
    // Columns 4 to 10 and rows 3 to 8, both ends included, make 7 * 6 = 42 pels. The right edge of
    // the ink box is exclusive and hence 11.
    EXPECT_EQ(canvas.count(0x000000), 7 * 6);
    EXPECT_EQ(canvas.inkBox().xLeft, 4);
    EXPECT_EQ(canvas.inkBox().xRight, 11);

    Canvas outlined(20, 20);
    GpiSetColor(outlined.hps, CLR_NEUTRAL);
    GpiMove(outlined.hps, &corner);
    ASSERT_NE(GpiBox(outlined.hps, DRO_OUTLINE, &opposite, 0, 0), GPI_ERROR);
    // The two horizontal sides have 7 pels each. The vertical ones add only the 4 rows between
    // them, so that no corner is counted twice: 22 in all.
    EXPECT_EQ(outlined.count(0x000000), 2 * 7 + 2 * 4);
    EXPECT_EQ(pixelAt(outlined.surface, 7, 5), 0xFFFFFFu);
    EXPECT_EQ(outlined.ps->position.x, 4); // a box leaves the position where it was
    EXPECT_EQ(GpiBox(outlined.hps, 9, &opposite, 0, 0), GPI_ERROR);
}

TEST(Drawing, PointInRectIncludesLeftAndBottomOnly) {
    struct Case {
        POINTL point;
        bool inside;
    };
    // A label 40 wide and 12 high centred on (100, 50).
    const RECTL rect{80, 44, 120, 56};
    const Case cases[] = {
        {{80, 44}, true},   {{119, 55}, true}, {{100, 45}, true},  {{120, 50}, false},
        {{100, 56}, false}, {{79, 50}, false}, {{100, 43}, false}, {{120, 56}, false},
    };
    // The cases sit on both sides of each edge: x = 80 is inside and 79 is not, x = 119 is inside
    // and 120 is not. The same holds for y at 44 and 56, so rectangles that touch do not share a
    // point.
    for (const Case& c : cases)
        EXPECT_EQ(WinPtInRect(0, &rect, &c.point), c.inside ? TRUE : FALSE)
            << c.point.x << "," << c.point.y;
    POINTL p{0, 0};
    EXPECT_FALSE(WinPtInRect(0, nullptr, &p));
    EXPECT_FALSE(WinPtInRect(0, &rect, nullptr));
}

// Each call reports failure in its own way: FALSE, GPI_ERROR, or 0 characters drawn for
// WinDrawText. The second half uses a valid space with a negative length or a null pointer.
TEST(Drawing, CallsWithoutAPresentationSpaceFail) {
    POINTL p{1, 1};
    RECTL r{0, 0, 1, 1};
    POINTL box[TXTBOX_COUNT];
    EXPECT_FALSE(GpiMove(0xBAD, &p));
    EXPECT_EQ(GpiLine(0xBAD, &p), GPI_ERROR);
    EXPECT_EQ(GpiBox(0xBAD, DRO_FILL, &p, 0, 0), GPI_ERROR);
    EXPECT_EQ(GpiCharStringAt(0xBAD, &p, 1, "x"), GPI_ERROR);
    EXPECT_FALSE(GpiQueryTextBox(0xBAD, 1, "x", TXTBOX_COUNT, box));
    EXPECT_FALSE(WinFillRect(0xBAD, &r, CLR_RED));
    EXPECT_EQ(WinDrawText(0xBAD, 1, "x", &r, CLR_RED, CLR_BACKGROUND, 0), 0);
    Canvas canvas(4, 4);
    EXPECT_EQ(GpiCharStringAt(canvas.hps, &p, -1, "x"), GPI_ERROR);
    EXPECT_EQ(GpiCharStringAt(canvas.hps, &p, 3, nullptr), GPI_ERROR);
    EXPECT_FALSE(GpiQueryTextBox(canvas.hps, 1, "x", -1, box));
    EXPECT_FALSE(WinFillRect(canvas.hps, nullptr, CLR_RED));
    // All 16 pels are still white, so no refused call drew anything.
    EXPECT_EQ(canvas.count(0xFFFFFF), 16);
}

// Run by Trace below, in a process started with PM_TRACE and 16 colours.
TEST(TraceChild, TracedPresentationSpacesWriteTheirDrawing) {
    if (!runningAsChild())
        GTEST_SKIP() << "runs inside Trace.*";
    ASSERT_TRUE(traceEnabled());
    // A new space is not traced until its flag is set, so this fill must leave no line even though
    // tracing is on for the process.
    Canvas untraced(60, 30);
    RECTL rect{0, 0, 50, 20};
    WinFillRect(untraced.hps, &rect, CLR_RED); // not a paint pass of the program: no line

    Canvas canvas(60, 30);
    canvas.ps->traced = true;
    WinFillRect(canvas.hps, &rect, CLR_RED);
    POINTL from{5, 5}, to{40, 10};
    GpiMove(canvas.hps, &from);
    GpiSetColor(canvas.hps, CLR_BLUE);
    GpiLine(canvas.hps, &to);
    FATTRS attributes{};
    attributes.usRecordLength = sizeof attributes;
    std::strcpy(attributes.szFacename, "Tms Rmn");
    GpiCreateLogFont(canvas.hps, nullptr, 1, &attributes);
    // The font line is written when the selected set changes, not when the font is created.
    GpiSetCharSet(canvas.hps, 1);
    GpiSetCharSet(canvas.hps, 1); // no change: no line
    POINTL at{10, -3};
    GpiCharStringAt(canvas.hps, &at, 8, "say \"hi\"");
    // Set 0 brings the default font back, which the trace names as System Proportional.
    GpiSetCharSet(canvas.hps, 0);
    // Colours are written as drawn: here the nearest of the 16.
    const LONG none[1] = {0};
    GpiCreateLogColorTable(canvas.hps, 0, LCOLF_RGB, 0, 0, none);
    RECTL outside{-5, 100, 7, 120};
    // The rectangle lies wholly above the canvas, yet its line is written with the coordinates as
    // given. In RGB mode 0x492400 is drawn as the nearest of the 16 colours, #800000.
    WinFillRect(canvas.hps, &outside, 0x492400);
}

TEST(Trace, DrawingCallsAreWrittenOneALine) {
    if (runningAsChild())
        GTEST_SKIP();
    const TempFolder folder{"pm-graphics-trace"};
    const auto path = folder / "trace.txt";
    // The child must have ended before the file is read. PM_COLORS=16 is what turns the last
    // fill's colour into a table colour.
    ASSERT_EQ(runChildTests("TraceChild.*", {{"PM_TRACE", path.string()}, {"PM_COLORS", "16"}}), 0);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::filesystem::remove(path);
    // Whole lines are compared in order, so an extra line fails the test as well as a missing one.
    // Moving, setting a colour and creating a font write nothing by themselves; their effect shows
    // in the lines that follow. Quotes inside the text are escaped with a backslash.
    const std::vector<std::string> expected = {
        "fill 0 0 50 20 #FF0000",
        "line 5 5 40 10 #0000FF",
        "font \"Tms Rmn\" 100",
        "text 10 -3 #0000FF \"say \\\"hi\\\"\"",
        "font \"System Proportional\" 100",
        "fill -5 100 7 120 #800000",
    };
    EXPECT_EQ(lines, expected);
}

} // namespace
