// A window's own pixels. Pixels are 0x00RRGGBB, stored top row first (as
// images and backends want them); every function here takes PM coordinates:
// origin at the lower-left pel, y up, rectangles exclusive of right and top.
#pragma once

#include "platform/Status.h"

#include "pm/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

void resizeSurface(Surface& surface, int width, int height, std::uint32_t fill);
// The pel at PM (x, y); the caller keeps it inside the surface.
std::uint32_t& pixelAt(Surface& surface, int x, int y);
std::uint32_t pixelAt(const Surface& surface, int x, int y);

// The whole surface as a clip rectangle.
RECTL surfaceRect(const Surface& surface);
RECTL intersectRect(const RECTL& a, const RECTL& b);
bool rectIsEmpty(const RECTL& r);

void fillRect(Surface& surface, const RECTL& rect, const RECTL& clip, std::uint32_t rgb);
// A line with both end points drawn.
void drawLine(Surface& surface, POINTL from, POINTL to, const RECTL& clip, std::uint32_t rgb);
// Copies `source` so that its lower-left pel lands at (x, y) of `target`.
void blitSurface(Surface& target, LONG x, LONG y, const Surface& source, const RECTL& clip);

// `source` with every pel made a `factor` by `factor` square (nearest
// neighbour, so that bitmap fonts stay crisp); a factor below 2 copies it.
Surface enlargedSurface(const Surface& source, int factor);

// Writes the surface as an 8-bit RGB PNG, or RGBA with each pel's top byte
// as its opacity when `withAlpha` (icons); the reason of a failure names the path.
Status writePng(const Surface& surface, const std::string& path, bool withAlpha = false);
