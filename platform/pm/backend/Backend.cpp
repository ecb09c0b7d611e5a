/*
 * Finds a backend by name and chooses one from PM_BACKEND, falling back to the first table entry.
 */
#include "Backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Every backend there is; the first is the one used without a choice.
const Backend* const BACKENDS[] = {&sdlBackend, &headlessBackend};

} // namespace

// The name must not be null, and case counts: "SDL" does not match "sdl" and gives null.
const Backend* backendNamed(const char* name) {
    for (const Backend* backend : BACKENDS)
        if (std::strcmp(name, backend->name) == 0)
            return backend;
    return nullptr;
}

const Backend& chooseBackend() {
    const char* wanted = std::getenv("PM_BACKEND");
    if (wanted == nullptr || *wanted == '\0')
        return *BACKENDS[0];
    // An unknown name is reported on stderr, not fatal.
    if (const Backend* backend = backendNamed(wanted))
        return *backend;
    std::fprintf(stderr, "pm: PM_BACKEND=%s is neither sdl nor headless; using %s\n", wanted,
                 BACKENDS[0]->name);
    return *BACKENDS[0];
}
