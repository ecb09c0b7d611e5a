// Reads a /proc tree into a plain snapshot: every process with its threads,
// in ascending pid order, each process's threads main thread first.
#pragma once

#include "platform/Owned.h"
#include "platform/Status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct ThreadEntry {
    pid_t tid;
    std::uint16_t state;
    std::uint16_t priority;
};

struct ProcessEntry {
    pid_t pid;
    pid_t parentPid;
    pid_t sessionId;
    unsigned long long startTime;
    bool zombie;       // no thread of it runs any more: it gets no module
    bool kernelThread; // one of the kernel's own workers, or kthreadd that starts them
    std::uint32_t nameStart;
    std::uint32_t nameLength;
    std::uint32_t firstThread;
    std::uint32_t threadCount;
};

// Kept from one read to the next so that a refresh allocates nothing.
struct LiveSnapshot {
    std::vector<ProcessEntry> processes;
    std::vector<ThreadEntry> threads;
    std::vector<char> names; // the command names, one after the other, no terminators
};

// A descriptor the cache keeps open, counted in its cache's openFds while
// held, so that the count stays right however the descriptor goes.
class CachedFd {
  public:
    CachedFd() = default;
    // Holds `fd`, counted in `*count`.
    CachedFd(UniqueFd fd, std::size_t* count) : fd_(std::move(fd)), count_(count) {
        if (fd_)
            ++*count_;
    }
    CachedFd(CachedFd&& other) noexcept
        : fd_(std::move(other.fd_)), count_(std::exchange(other.count_, nullptr)) {}
    CachedFd& operator=(CachedFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::move(other.fd_);
            count_ = std::exchange(other.count_, nullptr);
        }
        return *this;
    }
    ~CachedFd() { reset(); }

    int get() const { return fd_.get(); }
    explicit operator bool() const { return static_cast<bool>(fd_); }
    // Closes the descriptor, if any, and takes it off the count.
    void reset() {
        if (fd_) {
            fd_.reset();
            --*count_;
        }
        count_ = nullptr;
    }

  private:
    UniqueFd fd_;
    std::size_t* count_ = nullptr;
};

// Open descriptors of the stat files met in earlier reads, reread with pread.
// A descriptor stays bound to the process it was opened for: once that
// process has gone it fails to read, so a reused pid is never mistaken for
// the old process.
struct CachedThread {
    pid_t tid;
    CachedFd statFd; // none when not kept open
};

struct CachedProcess {
    pid_t pid;
    CachedFd statFd;                  // none when not kept open
    std::vector<CachedThread> others; // every thread but the main one, ascending tid
};

struct ProcCache {
    std::string root;
    UniqueFd rootFd;
    UniqueFd loadavgFd;      // root/loadavg, whose last field is the newest pid
    long newestPid = -1;     // as it read when the root was last listed
    std::size_t openFds = 0; // the CachedFds held; declared before them, so it outlives them
    std::size_t fdBudget = 0;
    std::vector<CachedProcess> processes; // ascending pid
    std::vector<CachedProcess> spare;     // the previous list, kept for its storage
    std::vector<pid_t> listed;            // scratch
    std::vector<CachedThread> threadScratch;
    ProcCache() = default;
    ProcCache(const ProcCache&) = delete;
    ProcCache& operator=(const ProcCache&) = delete;
};

// Reads `root` (a /proc tree). A process or thread that vanishes while it is
// read is left out whole. Fails when `root` itself cannot be listed.
Status readLiveSnapshot(const char* root, ProcCache* cache, LiveSnapshot* out);

// Closes every descriptor the cache holds.
void clearProcCache(ProcCache* cache);
