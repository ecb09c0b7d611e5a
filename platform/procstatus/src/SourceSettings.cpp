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

// Gives the setting as a user would type it, such as PROCSTATUS_PROC="/data/proc", so that the
// message shows the exact value at fault.
std::string named(const char* name, const char* value) {
    return std::string(name) + "=\"" + value + "\"";
}

Status captureUsable(const char* capture, bool readCapture) {
    if (*capture == '\0') {
        return Status::failure(
            "PROCSTATUS_CAPTURE is set but empty; it accepts a capture file (procsnap writes one)");
    }
    // Without `readCapture` a path that is merely not empty passes, even if no such file exists.
    if (!readCapture)
        return Status::success();
    // A whole replay, so that a file that is no capture is said so at once.
    static std::uint8_t segment[65536];
    // The segment is scratch: only the replay's status and reason are used. The offset 256 plus
    // the size 65280 comes to 65536, exactly the array's length.
    if (const ReplayResult replayed = replayCaptureFile(capture, FarPointer{segment, 256}, 65280);
        !replayed) {
        return Status::failure(named("PROCSTATUS_CAPTURE", capture) +
                               " is not a capture that can be read (" + replayed.status.reason +
                               "); procsnap FILE writes one");
    }
    return Status::success();
}

Status procRootUsable(const char* root) {
    if (*root == '\0') {
        return Status::failure(
            "PROCSTATUS_PROC is set but empty; it accepts a folder laid out as /proc");
    }
    struct stat status {};
    // stat follows symbolic links, so a link to a folder passes the folder check below.
    if (stat(root, &status) != 0) {
        return Status::failure(named("PROCSTATUS_PROC", root) + " cannot be read (" +
                               std::strerror(errno) + "); it accepts a folder laid out as /proc");
    }
    if (!S_ISDIR(status.st_mode)) {
        return Status::failure(named("PROCSTATUS_PROC", root) +
                               " is not a folder; it accepts a folder laid out as /proc");
    }
    return Status::success();
}

} // namespace

Status sourceSettingsUsable(bool readCapture) {
    // getenv gives null for an unset variable, which is fine and skips the check; a set but empty
    // one reaches it and fails. The first failure is returned, so a bad capture hides a bad
    // PROCSTATUS_PROC.
    if (const char* capture = std::getenv("PROCSTATUS_CAPTURE"); capture != nullptr)
        if (Status usable = captureUsable(capture, readCapture); !usable)
            return usable;
    // Only emptiness is tested; the command is not run here.
    if (const char* command = std::getenv("PROCSTATUS_COMMAND");
        command != nullptr && *command == '\0')
        return Status::failure("PROCSTATUS_COMMAND is set but empty; it accepts a command that "
                               "writes captures (ssh HOST procsnap --every 2 -)");
    if (const char* root = std::getenv("PROCSTATUS_PROC"); root != nullptr)
        if (Status usable = procRootUsable(root); !usable)
            return usable;
    return Status::success();
}

Status procstatusCheckSettings() {
    return sourceSettingsUsable(true);
}
