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
    // Without a choice a program wants a real window; with no display to put
    // it on, opening the sdl backend fails and says how to run headless.
    return BackendKind::sdl;
}

} // namespace

BackendKind activeBackend() {
    static const BackendKind kind = chooseBackend();
    return kind;
}
