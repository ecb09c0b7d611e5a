// Writes a live snapshot into a status buffer as a record chain: all process
// records in ascending pid order, then the module records, then the thread
// records grouped by process. When not everything fits, the user's processes
// with their modules come first, then the kernel threads (when asked for),
// then threads while they fit, those of user processes first.
#pragma once

#include "ProcReader.h"
#include "StandInIds.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ChainWriteOptions {
    bool kernelThreads; // the kernel's own threads are part of the snapshot
};

// What the buffer had no room for, of what was asked for.
struct ChainWriteResult {
    std::size_t processesLeftOut;     // processes that are not kernel threads
    std::size_t kernelThreadsLeftOut; // zero when kernel threads were not asked for
    std::size_t threadsLeftOut;       // threads of the processes asked for
};

// Scratch space kept between snapshots.
struct ChainWriterScratch {
    std::vector<std::uint32_t> slots;         // hash table: name index + 1, 0 free
    std::vector<std::uint32_t> nameProcess;   // per distinct name: the first process with it
    std::vector<std::uint32_t> nameOf;        // per process: its name index + 1, 0 for none
    std::vector<std::uint32_t> nameHandle;    // per distinct name: its module handle, 0 for none
    std::vector<std::uint32_t> moduleProcess; // per module handle - 1: the process that names it
    std::vector<std::uint32_t> threadsKept;   // per process: threads written
    std::vector<std::uint8_t> kept;           // per process: its record is written
    std::vector<pid_t> hiddenPids;            // kernel threads left out by choice, ascending
};

// `buffer` holds `size` bytes and begins at segment offset `segmentBase`;
// segmentBase + size must not exceed 65536. False when not even the end
// record fits.
bool writeStatusChain(const LiveSnapshot& snapshot, const StandInIds& ids,
                      const ChainWriteOptions& options, std::uint8_t* buffer,
                      std::uint16_t segmentBase, std::size_t size, ChainWriterScratch* scratch,
                      ChainWriteResult* result);
