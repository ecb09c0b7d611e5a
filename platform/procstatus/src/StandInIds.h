// Ids of the record format are 16 bits wide; Linux pids may be wider. A pid
// that does not fit, or whose number a stand-in already holds, is given a
// stand-in id that no other id of the snapshot uses. A stand-in stays with its
// pid as long as snapshots keep meeting that pid.
#pragma once

#include <bitset>
#include <cstdint>
#include <sys/types.h>
#include <vector>

struct StandInIds {
    struct Entry {
        pid_t pid;
        std::uint16_t id;
        bool seen;
    };
    std::vector<Entry> entries; // sorted by pid
    std::bitset<65536> taken;   // the ids that entries hold
    std::bitset<65536> used;    // scratch: every id of the snapshot being mapped
};

// Maps the pids met in one snapshot. `pids` holds every pid the snapshot names
// (processes, parents, sessions; 0 stands for none and maps to 0). Afterwards
// standInFor gives each of them its id. Returns how many pids needed a
// stand-in.
std::size_t assignStandInIds(StandInIds* ids, const std::vector<pid_t>& pids);

// The id of a pid passed to the latest assignStandInIds.
std::uint16_t standInFor(const StandInIds& ids, pid_t pid);
