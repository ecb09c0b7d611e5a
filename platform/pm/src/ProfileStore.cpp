// Where the user profile lives, and replacing it whole.
#include "Profile.h"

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

// Owns one descriptor.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

std::string failure(const std::string& what) {
    return what + " (" + std::strerror(errno) + ")";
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
bool makeFolders(const std::string& folder, std::string* error) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = failure("cannot create folder " + part);
            return false;
        }
        if (slash == std::string::npos) {
            return true;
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
bool replaceFile(const std::string& path, const std::string& text, std::string* error) {
    std::string temporary = path + ".tmp-XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = failure("cannot create a temporary file");
        return false;
    }
    bool written = fchmod(fd, 0600) == 0 && writeAll(fd, text) && fsync(fd) == 0;
    if (!written) {
        *error = failure("cannot write a temporary file");
    }
    if (close(fd) != 0 && written) {
        *error = failure("cannot write a temporary file");
        written = false;
    }
    if (written && rename(temporary.c_str(), path.c_str()) != 0) {
        *error = failure("cannot replace the file");
        written = false;
    }
    if (!written) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself must survive a crash too.
    Descriptor folder(open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0) {
        fsync(folder.fd);
    }
    return true;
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

ProfileRead readProfileFile(const std::string& path, std::string* text, std::string* error) {
    text->clear();
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        if (errno == ENOENT) {
            return ProfileRead::Missing;
        }
        *error = failure("cannot read");
        return ProfileRead::Failed;
    }
    struct stat status {};
    if (fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        *error = "not a regular file";
        return ProfileRead::Failed;
    }
    if (static_cast<std::size_t>(status.st_size) > PROFILE_FILE_MAX) {
        *error = "larger than a profile can be";
        return ProfileRead::Failed;
    }
    char buffer[8192];
    for (;;) {
        ssize_t got = read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            *error = failure("cannot read");
            return ProfileRead::Failed;
        }
        if (got == 0) {
            return ProfileRead::Read;
        }
        text->append(buffer, static_cast<std::size_t>(got));
        if (text->size() > PROFILE_FILE_MAX) {
            *error = "larger than a profile can be";
            return ProfileRead::Failed;
        }
    }
}

bool updateProfileFile(const std::string& profilePath,
                       const std::function<bool(ProfileText&)>& change, std::string* error) {
    // A profile that is a link (kept with other dotfiles) stays a link: its
    // target is replaced.
    std::string path = profilePath;
    if (char resolved[PATH_MAX]; realpath(profilePath.c_str(), resolved) != nullptr) {
        path = resolved;
    }
    if (!makeFolders(folderOf(path), error)) {
        return false;
    }
    std::string lockPath = path + ".lock";
    Descriptor lock(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.fd < 0) {
        *error = failure("cannot create the lock file " + lockPath);
        return false;
    }
    while (flock(lock.fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            *error = failure("cannot lock " + lockPath);
            return false;
        }
    }

    std::string text;
    if (readProfileFile(path, &text, error) == ProfileRead::Failed) {
        return false;
    }
    ProfileText profile = parseProfile(text);
    reportDamagedLines(path, profile);
    if (!change(profile)) {
        return true;
    }
    return replaceFile(path, formatProfile(profile), error);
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
