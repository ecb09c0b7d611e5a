/*
 * Checks the PM_ environment variables and turns the first bad one into a one-line reason.
 * Variables with a fixed set of values are compared with a table, the desktop size is parsed, and
 * file names are tested for emptiness and length before anything touches the file system. The last
 * two steps do touch it: the screenshot's path is probed with access, and the trace file is really
 * created. An unset variable is accepted throughout.
 */
#include "Environment.h"

#include "Backend.h"
#include "platform/Owned.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <limits.h>
#include <string>
#include <unistd.h>

namespace {

std::string named(const char* name, const char* value) {
    return std::string(name) + "=\"" + value + "\"";
}

bool oneOf(const char* value, std::initializer_list<const char*> accepted) {
    for (const char* choice : accepted)
        if (std::strcmp(value, choice) == 0)
            return true;
    return false;
}

// Digits only, without sign or blanks, and not past `most`.
const char* readSide(const char* text, long most, long* side) {
    long value = 0;
    const char* at = text;
    for (; *at >= '0' && *at <= '9'; ++at) {
        value = value * 10 + (*at - '0');
        // Testing after every digit keeps the value from overflowing however long the text is:
        // with a limit of 16384, "99999999999" is refused at its fifth digit.
        if (value > most)
            return nullptr;
    }
    // No digits at all and a value of 0 are both refused; leading zeros are not, so "0800" reads
    // as 800. The caller gets the first character after the digits and must check it.
    if (at == text || value < 1)
        return nullptr;
    *side = value;
    return at;
}

// A file name the system can take: not longer than a path or, between its
// slashes, a name may be.
Status nameFits(const char* path) {
    const std::size_t length = std::strlen(path);
    // PATH_MAX counts the terminating null, so the longest name that fits has PATH_MAX - 1
    // characters.
    if (length >= PATH_MAX)
        return Status::failure(std::to_string(length) + " characters, more than the " +
                               std::to_string(PATH_MAX - 1) + " a file name may have");
    // Each step skips a part and the slash after it, if there is one, so the last step lands on
    // the terminator. "a//b" gives sizes 1, 0 and 1; empty parts are allowed.
    for (const char* part = path; *part != '\0';) {
        const char* slash = std::strchr(part, '/');
        const std::size_t size =
            slash != nullptr ? static_cast<std::size_t>(slash - part) : std::strlen(part);
        if (size > NAME_MAX)
            return Status::failure("a part of " + std::to_string(size) +
                                   " characters, more than the " + std::to_string(NAME_MAX) +
                                   " a name between slashes may have");
        part += size + (slash != nullptr);
    }
    return Status::success();
}

// A file the program is to create or replace: its folder must let it.
Status writablePath(const char* path) {
    // An existing file is judged by its own write permission; the folder matters only when the
    // file would have to be created.
    if (access(path, F_OK) == 0) {
        if (access(path, W_OK) == 0)
            return Status::success();
        return Status::failure(std::strerror(errno));
    }
    std::string folder = path;
    const std::size_t slash = folder.rfind('/');
    // "shot" gives ".", "/shot" gives "/" and "out/shot" gives "out". The root needs its own case,
    // since cutting at position 0 would leave an empty name.
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    if (access(folder.c_str(), W_OK | X_OK) == 0)
        return Status::success();
    return Status::fromErrno("folder " + folder);
}

} // namespace

// For "1024x768" the first number must stop at the 'x' and the second at the end of the text. On
// failure *width may already be set: "800x" returns false with 800 stored.
bool parseDesktopSize(const char* text, long* width, long* height) {
    const char* at = readSide(text, DESKTOP_SIDE_MAX, width);
    if (at == nullptr || *at != 'x')
        return false;
    at = readSide(at + 1, DESKTOP_SIDE_MAX, height);
    return at != nullptr && *at == '\0';
}

Status checkPlatformEnvironment() {
    struct Choice {
        const char* name;
        std::initializer_list<const char*> accepted;
        const char* says;
    };
    static const Choice choices[] = {
        {"PM_COLORS", {"16", "16777216"}, "16 or 16777216"},
        {"PM_FONT_RES", {"75", "100"}, "75 or 100 (dpi)"},
    };
    if (const char* value = std::getenv("PM_BACKEND"); value != nullptr && !backendNamed(value))
        return Status::failure(named("PM_BACKEND", value) +
                               " is not valid; it accepts sdl (real windows) or headless");
    for (const Choice& choice : choices) {
        const char* value = std::getenv(choice.name);
        if (value != nullptr && !oneOf(value, choice.accepted))
            return Status::failure(named(choice.name, value) + " is not valid; it accepts " +
                                   choice.says);
    }
    long width = 0;
    long height = 0;
    if (const char* value = std::getenv("PM_DESKTOP");
        value != nullptr && !parseDesktopSize(value, &width, &height))
        return Status::failure(
            named("PM_DESKTOP", value) +
            " is not valid; it accepts WIDTHxHEIGHT in pels, each 1 to 16384, such as 1024x768");
    // This loop comes before the screenshot and trace steps, so those never see an empty or
    // overlong name.
    for (const char* name : {"PM_PROFILE", "PM_SCRIPT", "PM_TRACE", "PM_SCREENSHOT"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value == '\0')
            return Status::failure(std::string(name) + " is set but empty; it accepts a file name");
        if (value == nullptr)
            continue;
        if (Status fits = nameFits(value); !fits)
            return Status::failure(std::string(name) + " is too long for a file name (" +
                                   fits.reason + ")");
    }
    if (const char* path = std::getenv("PM_SCREENSHOT"); path != nullptr) {
        if (Status writable = writablePath(path); !writable)
            return Status::failure(named("PM_SCREENSHOT", path) +
                                   ": the picture cannot be written (" + writable.reason + ")");
    }
    // The trace is opened (and emptied) by its first line; here it is only created.
    if (const char* path = std::getenv("PM_TRACE"); path != nullptr) {
        // Without O_TRUNC an existing trace keeps its contents here. The descriptor is held only
        // for this check.
        const UniqueFd fd(open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
        if (!fd)
            return Status::failure(named("PM_TRACE", path) + ": the trace cannot be written (" +
                                   std::strerror(errno) + ")");
    }
    return Status::success();
}
