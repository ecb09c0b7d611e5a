// Reads a /proc tree into a plain snapshot: every process with its threads,
// in ascending pid order, each process's threads main thread first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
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
    bool zombie; // no thread of it runs any more: it gets no module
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

// Reads `root` (a /proc tree). A process or thread that vanishes while it is
// read is left out whole. False, with errno set, when `root` itself cannot
// be listed.
bool readLiveSnapshot(const char* root, LiveSnapshot* out);
