// Where the user profile lives, and replacing it whole.
#include "Profile.h"
#include "platform/Owned.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed system call: `what`, then errno's text in brackets.
Status failure(const std::string& what) {
    return Status::failure(what + " (" + std::strerror(errno) + ")");
}

std::string tooLarge(std::uint64_t size) {
    return "is " + std::to_string(size) + " bytes, more than the " +
           std::to_string(PROFILE_FILE_MAX / (1024 * 1024)) +
           " MiB a profile may hold; it was not read";
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the folder and any missing folders above it, each 0700.
Status makeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return failure("cannot create folder " + part);
        }
        if (slash == std::string::npos) {
            return Status::success();
        }
    }
}

// Writes all of `text`, through interruptions and short writes; a failure
// is `what` with errno's text.
Status writeAll(int fd, const std::string& text, const std::string& what) {
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(fd, at, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure(what);
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return Status::success();
}

// Writes `text` to a temporary file beside `path` and renames it over `path`;
// the new file gets `mode`.
Status replaceFile(const std::string& path, const std::string& text, mode_t mode) {
    std::string temporary = path + ".tmp-XXXXXX";
    UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) {
        return failure("cannot create a temporary file");
    }
    const std::string cannotWrite = "cannot write a temporary file";
    Status written =
        fchmod(fd.get(), mode) != 0 ? failure(cannotWrite) : writeAll(fd.get(), text, cannotWrite);
    if (written && fsync(fd.get()) != 0) {
        written = failure(cannotWrite);
    }
    if (Status closed = fd.close("close"); !closed && written) {
        written = failure(cannotWrite);
    }
    if (written && rename(temporary.c_str(), path.c_str()) != 0) {
        written = failure("cannot replace the file");
    }
    if (!written) {
        unlink(temporary.c_str());
        return written;
    }
    // The rename itself must survive a crash too.
    const UniqueFd folder(open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) {
        fsync(folder.get());
    }
    return Status::success();
}

// The lock of the last update, held while a batch is open (a message being
// handled) until the program goes idle, so that the settings a program saves
// in one go land together: two programs saving at once leave the whole set
// of one of them, not a mix.
struct HeldLock {
    std::mutex guard;
    std::string path;
    UniqueFd fd;
    pid_t owner = 0; // a child made by fork shares the descriptor, not the lock's purpose
};

// Batches open on this thread: while one is open, an update keeps the lock.
thread_local int batchDepth = 0;

HeldLock& heldLock() {
    static HeldLock held;
    return held;
}

void releaseHeld(HeldLock& held) {
    held.fd.reset(); // closing drops the lock
    held.path.clear();
}

// The file an update replaces: a link is followed to the file it names, so
// the link stays; a link that leads nowhere is not replaced by a file.
Status profileTarget(const std::string& profilePath, std::string* path) {
    *path = profilePath;
    struct stat link {};
    if (lstat(profilePath.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return Status::success();
    }
    char resolved[PATH_MAX];
    if (realpath(profilePath.c_str(), resolved) == nullptr) {
        return Status::failure(std::string("is a link that leads to no file (") +
                               std::strerror(errno) + "); the link is left as it is");
    }
    *path = resolved;
    return Status::success();
}

// What an existing file allows: it must be a plain file, and one that may be
// written (a file made read-only is kept, even where the folder allows a
// replacement). Sets `mode` to the permissions the new file keeps.
Status replaceable(const std::string& path, mode_t* mode) {
    *mode = 0600;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return Status::success(); // missing: made new
    }
    if (!S_ISREG(status.st_mode)) {
        return Status::failure("not a regular file");
    }
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return Status::failure("the file is read-only");
    }
    if (access(path.c_str(), W_OK) != 0) {
        return failure("cannot be written");
    }
    *mode = status.st_mode & 07777;
    return Status::success();
}

} // namespace

void releaseProfileLock() {
    HeldLock& held = heldLock();
    std::lock_guard hold(held.guard);
    releaseHeld(held);
}

ProfileBatch::ProfileBatch() {
    ++batchDepth;
}

ProfileBatch::~ProfileBatch() {
    if (--batchDepth == 0) {
        releaseProfileLock();
    }
}

std::optional<std::string> userProfilePath() {
    if (const char* file = std::getenv("PM_PROFILE"); file != nullptr && *file != '\0') {
        return std::string(file);
    }
    std::string config;
    // A relative XDG_CONFIG_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else {
        std::string home = homeFolder();
        if (home.empty()) {
            return std::nullopt;
        }
        config = home + "/.config";
    }
    return config + "/pm/user-profile.ini";
}

Status readProfileFile(const std::string& path, std::string* text) {
    text->clear();
    // Not blocked by a named pipe in the profile's place.
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) {
        if (errno == ENOENT) {
            return Status::success();
        }
        return failure("cannot read");
    }
    struct stat status {};
    if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return Status::failure("not a regular file");
    }
    if (static_cast<std::size_t>(status.st_size) > PROFILE_FILE_MAX) {
        return Status::failure(tooLarge(static_cast<std::uint64_t>(status.st_size)));
    }
    char buffer[8192];
    for (;;) {
        ssize_t got = read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure("cannot read");
        }
        if (got == 0) {
            break;
        }
        text->append(buffer, static_cast<std::size_t>(got));
        if (text->size() > PROFILE_FILE_MAX) {
            return Status::failure(tooLarge(text->size()));
        }
    }
    // Settings are text: a NUL byte means another kind of file took its place.
    if (std::size_t nul = text->find('\0'); nul != std::string::npos) {
        text->clear();
        return Status::failure("holds binary data (a NUL byte at offset " + std::to_string(nul) +
                               "), not settings");
    }
    return Status::success();
}

Status updateProfileFile(const std::string& profilePath,
                         const std::function<bool(ProfileText&)>& change) {
    // A profile that is a link (kept with other dotfiles) stays a link: its
    // target is replaced.
    std::string path;
    mode_t mode = 0600;
    if (Status target = profileTarget(profilePath, &path); !target) {
        return target;
    }
    if (Status allowed = replaceable(path, &mode); !allowed) {
        return allowed;
    }
    if (Status made = makeFolders(folderOf(path)); !made) {
        return made;
    }
    std::string lockPath = path + ".lock";
    HeldLock& held = heldLock();
    std::lock_guard hold(held.guard);
    if (held.fd && held.owner != getpid()) {
        held.fd.reset(); // the parent's lock stays the parent's
    }
    if (!held.fd || held.path != lockPath) {
        releaseHeld(held);
        UniqueFd lock(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (!lock) {
            return failure("cannot create the lock file " + lockPath);
        }
        while (flock(lock.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                return failure("cannot lock " + lockPath);
            }
        }
        held.fd = std::move(lock);
        held.path = lockPath;
        held.owner = getpid();
    }

    // Another program may have changed it while it was not locked.
    Status done = replaceable(path, &mode);
    std::string text;
    if (done) {
        done = readProfileFile(path, &text);
    }
    if (done) {
        ProfileText profile = parseProfile(text);
        reportDamagedLines(path, profile);
        if (change(profile)) {
            done = replaceFile(path, formatProfile(profile), mode);
        }
    }
    if (batchDepth == 0) {
        releaseHeld(held);
    }
    return done;
}

void reportProfileProblem(ProfileProblem kind, const std::string& path,
                          const std::string& problem) {
    static std::atomic<bool> said[2];
    if (said[static_cast<int>(kind)].exchange(true)) {
        return;
    }
    std::fprintf(stderr, "pm: user profile %s: %s\n", path.c_str(), problem.c_str());
}

void reportDamagedLines(const std::string& path, const ProfileText& profile) {
    if (profile.damagedLines > 0) {
        reportProfileProblem(ProfileProblem::Reading, path,
                             std::to_string(profile.damagedLines) +
                                 " damaged line(s) read as absent, the first is line " +
                                 std::to_string(profile.firstDamagedLine));
    }
}
