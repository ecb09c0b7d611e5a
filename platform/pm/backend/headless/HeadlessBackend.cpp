// The headless backend: no display; the top-level windows are laid onto a
// desktop picture in memory, for screenshots and tests.
#include "Backend.h"
#include "Environment.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The colour of the desktop behind the windows.
constexpr std::uint32_t DESKTOP_COLOUR = 0x008080;
constexpr SIZEL DEFAULT_DESKTOP{1024, 768};

SIZEL desktopSizeSetting() {
    const char* text = std::getenv("PM_DESKTOP");
    if (text == nullptr || *text == '\0')
        return DEFAULT_DESKTOP;
    long width = 0;
    long height = 0;
    if (parseDesktopSize(text, &width, &height))
        return SIZEL{static_cast<LONG>(width), static_cast<LONG>(height)};
    std::fprintf(stderr, "pm: PM_DESKTOP=%s is not WIDTHxHEIGHT; using %ldx%ld\n", text,
                 static_cast<long>(DEFAULT_DESKTOP.cx), static_cast<long>(DEFAULT_DESKTOP.cy));
    return DEFAULT_DESKTOP;
}

} // namespace

SIZEL headlessDesktopSize() {
    static const SIZEL size = desktopSizeSetting();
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
