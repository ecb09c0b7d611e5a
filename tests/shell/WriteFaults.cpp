// Loaded into a program with LD_PRELOAD: makes the writes into the user
// profile's temporary file fail as a full disk would (FAULT_PROFILE=write),
// or the rename of it over the profile fail (FAULT_PROFILE=rename), or that
// rename take 30 ms (FAULT_PROFILE=slow-rename: another program saving at the
// same time then finishes in the middle), and leaves every other write and
// rename alone.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <limits.h>
#include <string>
#include <unistd.h>

namespace {

bool faulting(const char* kind) {
    const char* wanted = std::getenv("FAULT_PROFILE");
    return wanted != nullptr && std::strcmp(wanted, kind) == 0;
}

bool isProfileTemporary(const char* path) {
    return path != nullptr && std::strstr(path, ".ini.tmp-") != nullptr;
}

bool descriptorIsProfileTemporary(int fd) {
    char link[64];
    char target[PATH_MAX];
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    std::strncpy(link, name.c_str(), sizeof link - 1);
    link[sizeof link - 1] = '\0';
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    return isProfileTemporary(target);
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    if (faulting("write") && fd > 2 && descriptorIsProfileTemporary(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, data, size);
}

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    if (faulting("rename") && isProfileTemporary(from)) {
        errno = EIO;
        return -1;
    }
    if (faulting("slow-rename") && isProfileTemporary(from))
        usleep(30000);
    return real(from, to);
}
