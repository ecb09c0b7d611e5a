// The headless backend: no display and no input of its own; the top-level
// windows are laid onto a desktop picture in memory when one is asked for.
#include "Backend.h"
#include "Environment.h"
#include "pm/types.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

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

SIZEL headlessDesktopSize() {
    static const SIZEL size = desktopSizeSetting();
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
