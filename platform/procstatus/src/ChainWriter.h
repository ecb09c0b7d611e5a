// Writes a live snapshot into a status buffer as a record chain: all process
// records in ascending pid order, then the module records, then the thread
// records grouped by process. What does not fit is left out in that order of
// importance: threads first, then (only in a very small buffer) processes.
#pragma once

#include "ProcReader.h"
#include "StandInIds.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ChainWriteResult {
    std::size_t processesLeftOut;
    std::size_t threadsLeftOut;
};

// Scratch space kept between snapshots.
struct ChainWriterScratch {
    std::vector<std::uint32_t> slots;         // hash table: module index + 1, 0 free
    std::vector<std::uint32_t> moduleProcess; // per module: the process that names it
    std::vector<std::uint32_t> moduleOf;      // per process: its module handle, 0 for none
};

// `buffer` holds `size` bytes and begins at segment offset `segmentBase`;
// segmentBase + size must not exceed 65536. False when not even the end
// record fits.
bool writeStatusChain(const LiveSnapshot& snapshot, const StandInIds& ids, std::uint8_t* buffer,
                      std::uint16_t segmentBase, std::size_t size, ChainWriterScratch* scratch,
                      ChainWriteResult* result);
