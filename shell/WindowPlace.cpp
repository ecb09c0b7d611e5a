#include "WindowPlace.h"

#include <algorithm>

namespace {

constexpr LONG SMALLEST_WIDTH = 200;
constexpr LONG SMALLEST_HEIGHT = 150;
// The part of the top edge (the title bar) that must stay on the desktop, so
// that the user can still grab and move the window.
constexpr LONG REACHABLE_WIDTH = 100;
constexpr LONG REACHABLE_HEIGHT = 30;

LONG overlap(LONG from, LONG to, LONG limit) {
    return std::min(to, limit) - std::max(from, LONG{0});
}

} // namespace

void keepWindowReachable(POINTL* position, SIZEL* size, const SWP& defaultPlace, SIZEL desktop) {
    if (size->cx < SMALLEST_WIDTH || size->cy < SMALLEST_HEIGHT)
        *size = SIZEL{defaultPlace.cx, defaultPlace.cy};
    const LONG top = position->y + size->cy;
    const LONG across = overlap(position->x, position->x + size->cx, desktop.cx);
    const LONG down = overlap(top - REACHABLE_HEIGHT, top, desktop.cy);
    if (across < REACHABLE_WIDTH || down < REACHABLE_HEIGHT)
        *position = POINTL{defaultPlace.x, defaultPlace.y};
}
