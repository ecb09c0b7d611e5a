/*
 * Keeps a sorted table that leads from a record's 16-bit id to the wider system ids stored in the
 * same record. readSystemIds empties the table, fills it in one walk of the record chain and sorts
 * it. findSystemIds searches by halves and relies on that order, so it needs a table that
 * readSystemIds has filled and nobody has reordered since.
 */
#include "SystemIdTable.h"

#include <algorithm>

namespace {

// Builds the value from single bytes, lowest first, so neither the alignment of the record nor the
// byte order of the host matters.
std::uint32_t readLong(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Ids of the system never exceed what pid_t holds; a damaged capture's larger
// values show as they were recorded, cut to that range.
pid_t asPid(std::uint32_t value) {
    return static_cast<pid_t>(value & 0x7FFFFFFF);
}

} // namespace

void readSystemIds(const StatusBufferView& buffer, std::vector<SystemIdEntry>* table) {
    table->clear();
    walkStatusChain(buffer, [&](const StatusRecord& record) {
        // A skipped record takes no sequence number, because the number is the table's size at the
        // time.
        if (record.type != RECORD_PROCESS || record.available < ProcessRecord::keptBytes)
            return;
        const std::uint8_t* bytes = record.bytes;
        SystemIdEntry entry{readWord(bytes + ProcessRecord::pid),
                            static_cast<std::uint32_t>(table->size()),
                            {readWord(bytes + ProcessRecord::pid),
                             readWord(bytes + ProcessRecord::parentPid),
                             readWord(bytes + ProcessRecord::sessionId)}};
        // The top byte is masked off before the test for zero. Zero leaves the record's own three
        // ids in the entry.
        const std::uint32_t pid = readLong(bytes + ProcessRecordExtra::systemPid) & 0xFFFFFF;
        if (pid != 0)
            entry.ids = {asPid(pid), asPid(readLong(bytes + ProcessRecordExtra::systemParentPid)),
                         asPid(readLong(bytes + ProcessRecordExtra::systemSessionId))};
        table->push_back(entry);
    });
    // Not stable_sort: that allocates, and a refresh allocates nothing once
    // the table has grown.
    std::sort(table->begin(), table->end(), [](const SystemIdEntry& a, const SystemIdEntry& b) {
        // The sequence breaks ties, so the unstable sort still keeps records with equal ids in
        // chain order.
        return a.id != b.id ? a.id < b.id : a.sequence < b.sequence;
    });
}

bool findSystemIds(const std::vector<SystemIdEntry>& table, std::uint16_t id,
                   SystemProcessIds* out) {
    // The search lands one past the last entry with this id. With ids 5, 7, 7, 9, looking for 7
    // lands on 9 and steps back to the second 7; looking for 6 steps back to 5 and fails.
    auto after = std::upper_bound(table.begin(), table.end(), id,
                                  [](std::uint16_t v, const SystemIdEntry& e) { return v < e.id; });
    if (after == table.begin() || (after - 1)->id != id)
        return false;
    *out = (after - 1)->ids;
    return true;
}
