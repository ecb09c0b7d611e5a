// The headless backend: no display and no input of its own; the top-level
// windows are laid onto a desktop picture in memory when one is asked for.
#include "Backend.h"
#include "pm/types.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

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

SIZEL headlessDesktopSize() {
    static const SIZEL size = parseDesktopSize();
    return size;
}

Status headlessOpen() {
    return Status::success();
}

void headlessClose() {}

void headlessForget(HWND) {}

} // namespace

const Backend headlessBackend{
    .name = "headless",
    .open = headlessOpen,
    .close = headlessClose,
    .desktopSize = headlessDesktopSize,
    .show = nullptr,
    .forget = headlessForget,
    .wait = nullptr,
    .wake = nullptr,
    .managerDecorates = false,
};
