// Owners for what the platform layer takes from the system and its
// libraries: descriptors, FILE and DIR streams, and C objects with a free
// function of their own. Each is released when its owner goes.
#pragma once

#include "platform/Status.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>

// A file descriptor; -1 for none.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    // Gives the descriptor up to a caller that keeps it from now on.
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes the one held (if any) and holds `fd`.
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now and says whether the close succeeded: for a written file, a
    // failed close can mean the data did not reach it.
    Status close(const std::string& what) {
        const int fd = std::exchange(fd_, -1);
        if (fd >= 0 && ::close(fd) != 0)
            return Status::fromErrno(what);
        return Status::success();
    }

  private:
    int fd_ = -1;
};

// A deleter that calls a C library's own free function.
template <auto Free> struct FreeWith {
    template <typename T> void operator()(T* object) const { Free(object); }
};

// A C object released by `Free` (SDL_FreeSurface, FT_Done_Face, std::free, ...).
template <typename T, auto Free> using Owned = std::unique_ptr<T, FreeWith<Free>>;

inline void closeFile(std::FILE* file) {
    std::fclose(file);
}
inline void closeDirectory(DIR* dir) {
    closedir(dir);
}
using UniqueFile = Owned<std::FILE, closeFile>;
using UniqueDir = Owned<DIR, closeDirectory>;

// Closes a written stream now and says whether all of it reached the file.
inline Status closeWritten(UniqueFile& file, const std::string& what) {
    std::FILE* raw = file.release();
    if (raw != nullptr && std::fclose(raw) != 0)
        return Status::fromErrno(what);
    return Status::success();
}
