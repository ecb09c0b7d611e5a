/*
 * Draws into and copies between pixel arrays in memory. The drawing functions first cut their
 * rectangle to the clip and the surface, and offsetOf then turns y-up coordinates into an index,
 * so nothing outside the array is touched. Rows are handled one at a time, because going up one
 * pel means going back one row in memory.
 */
#include "Surface.h"
#include "pm/types.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Index of PM (x, y) in the top-row-first pixel array.
std::size_t offsetOf(const Surface& surface, int x, int y) {
    // In a surface 4 wide and 10 high, (1, 2) is in stored row 7, at index 7 * 4 + 1 = 29.
    return static_cast<std::size_t>(surface.height - 1 - y) *
               static_cast<std::size_t>(surface.width) +
           static_cast<std::size_t>(x);
}

// Saturates instead of wrapping, so a far-off edge stays far off on the same side.
LONG clampToLong(std::int64_t value) {
    return static_cast<LONG>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

// Negative sizes count as 0. `fill` colours only the pels that are new; with an unchanged size
// nothing is touched.
void resizeSurface(Surface& surface, int width, int height, std::uint32_t fill) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == surface.width && height == surface.height)
        return;
    // Keep what overlaps, anchored at the lower-left corner as PM coordinates are.
    std::vector<std::uint32_t> pixels(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    int keepWidth = std::min(width, surface.width);
    int keepHeight = std::min(height, surface.height);
    // Going from 10 high to 6 keeps y 0 to 5, the lower rows. The test of keepWidth avoids
    // indexing an empty array when either width is 0.
    for (int y = 0; keepWidth > 0 && y < keepHeight; ++y) {
        const std::uint32_t* from = &surface.pixels[offsetOf(surface, 0, y)];
        std::uint32_t* to = &pixels[static_cast<std::size_t>(height - 1 - y) * width];
        std::copy(from, from + keepWidth, to);
    }
    surface.width = width;
    surface.height = height;
    surface.pixels = std::move(pixels);
}

std::uint32_t& pixelAt(Surface& surface, int x, int y) {
    // The assertion is gone in builds with NDEBUG, so callers must keep to the range themselves.
    assert(x >= 0 && x < surface.width && y >= 0 && y < surface.height);
    return surface.pixels[offsetOf(surface, x, y)];
}

std::uint32_t pixelAt(const Surface& surface, int x, int y) {
    assert(x >= 0 && x < surface.width && y >= 0 && y < surface.height);
    return surface.pixels[offsetOf(surface, x, y)];
}

RECTL surfaceRect(const Surface& surface) {
    return RECTL{0, 0, surface.width, surface.height};
}

RECTL intersectRect(const RECTL& a, const RECTL& b) {
    // Ranges 0 to 10 and 20 to 30 give left 20 and right 10; the right edge is then raised to 20,
    // which makes the result empty.
    RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom),
            std::min(a.xRight, b.xRight), std::min(a.yTop, b.yTop)};
    // An empty result stays well formed: right >= left, top >= bottom.
    r.xRight = std::max(r.xRight, r.xLeft);
    r.yTop = std::max(r.yTop, r.yBottom);
    return r;
}

bool rectIsEmpty(const RECTL& r) {
    return r.xRight <= r.xLeft || r.yTop <= r.yBottom;
}

void fillRect(Surface& surface, const RECTL& rect, const RECTL& clip, std::uint32_t rgb) {
    RECTL r = intersectRect(intersectRect(rect, clip), surfaceRect(surface));
    if (rectIsEmpty(r))
        return;
    for (LONG y = r.yBottom; y < r.yTop; ++y) {
        std::uint32_t* row = &surface.pixels[offsetOf(surface, r.xLeft, y)];
        std::fill(row, row + (r.xRight - r.xLeft), rgb);
    }
}

void drawLine(Surface& surface, POINTL from, POINTL to, const RECTL& clip, std::uint32_t rgb) {
    RECTL box = intersectRect(clip, surfaceRect(surface));
    if (rectIsEmpty(box))
        return;
    // Step along the major axis; the minor coordinate of step i is
    // round(i * dMinor / n) with halves rounded up, the midpoint (Bresenham)
    // choice. Only the steps whose major coordinate lies in the clip are
    // walked, so a line far outside costs nothing and a clipped line keeps the
    // pels it would have had unclipped.
    std::int64_t dx = std::int64_t{to.x} - from.x;
    // In 64 bits, as the difference of two LONGs may not fit in one.
    std::int64_t dy = std::int64_t{to.y} - from.y;
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    std::int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
    std::int64_t major0 = xMajor ? from.x : from.y;
    std::int64_t minor0 = xMajor ? from.y : from.x;
    int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    std::int64_t dMinor = xMajor ? dy : dx;
    int minorStep = dMinor < 0 ? -1 : 1;
    std::int64_t aMinor = std::llabs(dMinor);
    std::int64_t majorLow = xMajor ? box.xLeft : box.yBottom;
    // The box excludes its right and top edges, so the last pel that may be drawn is one less.
    std::int64_t majorHigh = (xMajor ? box.xRight : box.yTop) - 1;
    std::int64_t minorLow = xMajor ? box.yBottom : box.xLeft;
    std::int64_t minorHigh = (xMajor ? box.yTop : box.xRight) - 1;

    std::int64_t first = 0;
    std::int64_t last = n;
    // Turns the clip's range along the major axis into a range of steps; for a line running down
    // or left the two ends swap roles.
    if (majorStep > 0) {
        first = std::max(first, majorLow - major0);
        last = std::min(last, majorHigh - major0);
    } else {
        first = std::max(first, major0 - majorHigh);
        last = std::min(last, major0 - majorLow);
    }
    if (first > last)
        return;

    std::int64_t twoN = 2 * n;
    std::int64_t offset = 0;
    std::int64_t remainder = 0;
    // Starts at step `first` as if the earlier steps had been walked. From (0, 0) to (5, 2), n is
    // 5 and aMinor 2, and y runs 0, 0, 1, 1, 2, 2. Clipped to start at x 2, the numerator is 13:
    // offset 1, remainder 3, as in the full walk. The product can pass 64 bits, hence __int128.
    // With n 0 the line is a single pel and there is nothing to divide by.
    if (n > 0) {
        __int128 numerator = static_cast<__int128>(2) * first * aMinor + n;
        offset = static_cast<std::int64_t>(numerator / twoN);
        remainder = static_cast<std::int64_t>(numerator % twoN);
    }
    for (std::int64_t i = first; i <= last; ++i) {
        std::int64_t major = major0 + majorStep * i;
        std::int64_t minor = minor0 + minorStep * offset;
        // A pel outside the clip on the minor axis is skipped, but the walk goes on, as the line
        // may still enter the box.
        if (minor >= minorLow && minor <= minorHigh) {
            int x = static_cast<int>(xMajor ? major : minor);
            int y = static_cast<int>(xMajor ? minor : major);
            surface.pixels[offsetOf(surface, x, y)] = rgb;
        }
        remainder += 2 * aMinor;
        // One subtraction is enough, because aMinor is never more than n.
        if (remainder >= twoN) {
            remainder -= twoN;
            ++offset;
        }
    }
}

void blitSurface(Surface& target, LONG x, LONG y, const Surface& source, const RECTL& clip) {
    RECTL placed{x, y, clampToLong(std::int64_t{x} + source.width),
                 clampToLong(std::int64_t{y} + source.height)};
    RECTL r = intersectRect(intersectRect(placed, clip), surfaceRect(target));
    if (rectIsEmpty(r))
        return;
    for (LONG ty = r.yBottom; ty < r.yTop; ++ty) {
        // `r` lies within `placed`, so taking off x and y gives a point inside the source.
        const std::uint32_t* from = &source.pixels[offsetOf(source, r.xLeft - x, ty - y)];
        std::memcpy(&target.pixels[offsetOf(target, r.xLeft, ty)], from,
                    sizeof(std::uint32_t) * static_cast<std::size_t>(r.xRight - r.xLeft));
    }
}

Surface enlargedSurface(const Surface& source, int factor) {
    if (factor < 2)
        return source;
    Surface large;
    large.width = source.width * factor;
    large.height = source.height * factor;
    large.pixels.resize(static_cast<std::size_t>(large.width) * large.height);
    // Works in stored order, top row first; both surfaces use it, so no y needs turning over. With
    // factor 3, a row A B becomes A A A B B B, which is then copied twice below itself.
    for (int row = 0; row < source.height; ++row) {
        std::uint32_t* out =
            large.pixels.data() + static_cast<std::size_t>(row) * factor * large.width;
        const std::uint32_t* in =
            source.pixels.data() + static_cast<std::size_t>(row) * source.width;
        for (int column = 0; column < source.width; ++column)
            std::fill_n(out + static_cast<std::size_t>(column) * factor, factor, in[column]);
        for (int copy = 1; copy < factor; ++copy)
            std::copy_n(out, large.width, out + static_cast<std::size_t>(copy) * large.width);
    }
    return large;
}
