// The headless backend: no display; the top-level windows are laid onto a
// desktop picture in memory, for screenshots and tests.
#include "Backend.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The colour of the desktop behind the windows.
constexpr std::uint32_t DESKTOP_COLOUR = 0x008080;
constexpr SIZEL DEFAULT_DESKTOP{1024, 768};

SIZEL parseDesktopSize() {
    const char* text = std::getenv("PM_DESKTOP");
    if (text == nullptr || *text == '\0')
        return DEFAULT_DESKTOP;
    int width = 0;
    int height = 0;
    char rest = '\0';
    if (std::sscanf(text, "%dx%d%c", &width, &height, &rest) == 2 && width > 0 && height > 0 &&
        width <= 16384 && height <= 16384)
        return SIZEL{width, height};
    std::fprintf(stderr, "pm: PM_DESKTOP=%s is not WIDTHxHEIGHT; using %ldx%ld\n", text,
                 static_cast<long>(DEFAULT_DESKTOP.cx), static_cast<long>(DEFAULT_DESKTOP.cy));
    return DEFAULT_DESKTOP;
}

} // namespace

SIZEL headlessDesktopSize() {
    static const SIZEL size = parseDesktopSize();
    return size;
}

void headlessComposeDesktop(Surface& desktop, SIZEL size, const std::vector<TopLevelView>& views) {
    desktop = Surface{};
    resizeSurface(desktop, size.cx, size.cy, DESKTOP_COLOUR);
    RECTL all = surfaceRect(desktop);
    for (const TopLevelView& view : views) {
        if (view.visible && view.pixels != nullptr)
            blitSurface(desktop, view.x, view.y, *view.pixels, all);
    }
}
