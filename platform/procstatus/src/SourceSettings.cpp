// PROCSTATUS_CAPTURE, PROCSTATUS_COMMAND and PROCSTATUS_PROC: a mistyped
// setting must fail, not quietly show this machine's /proc.
#include "SourceSettings.h"
#include "CaptureFile.h"

#include "procstatus/DosQProcStatus.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

std::string named(const char* name, const char* value) {
    return std::string(name) + "=\"" + value + "\"";
}

bool captureUsable(const char* capture, bool readCapture, std::string* error) {
    if (*capture == '\0') {
        *error =
            "PROCSTATUS_CAPTURE is set but empty; it accepts a capture file (procsnap writes one)";
        return false;
    }
    if (!readCapture)
        return true;
    // A whole replay, so that a file that is no capture is said so at once.
    static std::uint8_t segment[65536];
    std::string why;
    if (replayCaptureFile(capture, FarPointer{segment, 256}, 65280, &why) != PROCSTATUS_NO_ERROR) {
        *error = named("PROCSTATUS_CAPTURE", capture) + " is not a capture that can be read (" +
                 why + "); procsnap FILE writes one";
        return false;
    }
    return true;
}

bool procRootUsable(const char* root, std::string* error) {
    if (*root == '\0') {
        *error = "PROCSTATUS_PROC is set but empty; it accepts a folder laid out as /proc";
        return false;
    }
    struct stat status {};
    if (stat(root, &status) != 0) {
        *error = named("PROCSTATUS_PROC", root) + " cannot be read (" + std::strerror(errno) +
                 "); it accepts a folder laid out as /proc";
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        *error = named("PROCSTATUS_PROC", root) +
                 " is not a folder; it accepts a folder laid out as /proc";
        return false;
    }
    return true;
}

} // namespace

bool sourceSettingsUsable(bool readCapture, std::string* error) {
    if (const char* capture = std::getenv("PROCSTATUS_CAPTURE"); capture != nullptr)
        if (!captureUsable(capture, readCapture, error))
            return false;
    if (const char* command = std::getenv("PROCSTATUS_COMMAND");
        command != nullptr && *command == '\0') {
        *error = "PROCSTATUS_COMMAND is set but empty; it accepts a command that writes "
                 "captures (ssh HOST procsnap --every 2 -)";
        return false;
    }
    if (const char* root = std::getenv("PROCSTATUS_PROC"); root != nullptr)
        if (!procRootUsable(root, error))
            return false;
    return true;
}

bool procstatusCheckSettings(std::string* error) {
    std::string reason;
    if (sourceSettingsUsable(true, &reason))
        return true;
    if (error != nullptr)
        *error = reason;
    return false;
}
