#include "Backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

BackendKind chooseBackend() {
    const char* wanted = std::getenv("PM_BACKEND");
    if (wanted != nullptr && *wanted != '\0') {
        if (std::strcmp(wanted, "headless") == 0)
            return BackendKind::headless;
        if (std::strcmp(wanted, "sdl") == 0)
            return BackendKind::sdl;
        std::fprintf(stderr, "pm: PM_BACKEND=%s is neither sdl nor headless; using sdl\n", wanted);
        return BackendKind::sdl;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool hasDisplay =
        (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
    return hasDisplay ? BackendKind::sdl : BackendKind::headless;
}

} // namespace

BackendKind activeBackend() {
    static const BackendKind kind = chooseBackend();
    return kind;
}
