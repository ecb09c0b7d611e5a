// Any bytes as a status buffer: the walker and qv's list building must stay
// inside the buffer and end. The first two bytes give the segmentBase.
#include "Lists.h"
#include "StatusChain.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::uint16_t segmentBase = readWord(data);
    // A copy of exactly the buffer's size, so any read past it is caught.
    const std::vector<std::uint8_t> bytes(data + 2, data + size);
    const StatusBufferView buffer{bytes.data(), bytes.size(), segmentBase};

    std::size_t records = 0;
    walkStatusChain(buffer, [&](const StatusRecord& record) {
        ++records;
        char name[30];
        if (record.type == RECORD_MODULE)
            copyBufferString(buffer, recordWord(record, ModuleRecord::nameOffset), name,
                             sizeof name);
    });
    if (records > maxChainRecords(bytes.size()))
        __builtin_trap();

    if (buildLists(buffer) == ListOutcome::ok && countThreads() == ListOutcome::ok) {
        nameProcesses(buffer);
        fillThreadOwners();
        for (const ProcessItem* p = processList; p != nullptr; p = p->next)
            if (p->name[ITEM_NAME_SIZE - 1] != '\0')
                __builtin_trap();
    }
    freeLists();
    return 0;
}
