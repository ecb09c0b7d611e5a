// The system's own ids of the processes of one status buffer, read back from
// the bytes of their records that neither program reads.
#pragma once

#include "StatusChain.h"
#include "procstatus/DosQProcStatus.h"

#include <cstdint>
#include <vector>

struct SystemIdEntry {
    std::uint16_t id;       // the record's pid
    std::uint32_t sequence; // the record's place among the process records
    SystemProcessIds ids;
};

// Replaces `table` by the ids of every process record of the chain. A record
// without recorded ids gives its own. Sorted by id; of records with the same
// id, the last in chain order comes last.
void readSystemIds(const StatusBufferView& buffer, std::vector<SystemIdEntry>* table);

// The ids recorded for `id`: those of the last record with it, as the
// programs' lists find it first. False when no record has it.
bool findSystemIds(const std::vector<SystemIdEntry>& table, std::uint16_t id,
                   SystemProcessIds* out);
