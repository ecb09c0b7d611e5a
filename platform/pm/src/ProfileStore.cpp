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
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed system call: `what`, then errno's text in brackets.
Status failure(const std::string& what) {
    return Status::failure(what + " (" + std::strerror(errno) + ")");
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

bool writeAll(int fd, const std::string& text) {
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(fd, at, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Writes `text` to a temporary file beside `path` and renames it over `path`.
Status replaceFile(const std::string& path, const std::string& text) {
    std::string temporary = path + ".tmp-XXXXXX";
    UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) {
        return failure("cannot create a temporary file");
    }
    Status written = Status::success();
    if (fchmod(fd.get(), 0600) != 0 || !writeAll(fd.get(), text) || fsync(fd.get()) != 0) {
        written = failure("cannot write a temporary file");
    }
    if (Status closed = fd.close("close"); !closed && written) {
        written = failure("cannot write a temporary file");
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

} // namespace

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
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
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
        return Status::failure("larger than a profile can be");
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
            return Status::success();
        }
        text->append(buffer, static_cast<std::size_t>(got));
        if (text->size() > PROFILE_FILE_MAX) {
            return Status::failure("larger than a profile can be");
        }
    }
}

Status updateProfileFile(const std::string& profilePath,
                         const std::function<bool(ProfileText&)>& change) {
    // A profile that is a link (kept with other dotfiles) stays a link: its
    // target is replaced.
    std::string path = profilePath;
    if (char resolved[PATH_MAX]; realpath(profilePath.c_str(), resolved) != nullptr) {
        path = resolved;
    }
    if (Status made = makeFolders(folderOf(path)); !made) {
        return made;
    }
    std::string lockPath = path + ".lock";
    const UniqueFd lock(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock) {
        return failure("cannot create the lock file " + lockPath);
    }
    while (flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return failure("cannot lock " + lockPath);
        }
    }

    std::string text;
    if (Status read = readProfileFile(path, &text); !read) {
        return read;
    }
    ProfileText profile = parseProfile(text);
    reportDamagedLines(path, profile);
    if (!change(profile)) {
        return Status::success();
    }
    return replaceFile(path, formatProfile(profile));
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
