/*
 * Takes marked process records out of a filled status chain by rewriting links in place. One walk
 * notes every record's position and type, and a pass over the process records collects the pids
 * and module handles they name. Only then can thread and module records be judged, since that
 * depends on process records elsewhere in the chain.
 */
#include "KernelThreadFilter.h"

#include "StatusChain.h"
#include "procstatus/DosQProcStatus.h"

#include <bitset>
#include <vector>

namespace {

// Stands at the buffer's start when the first record is unlinked, since a
// chain begins there: a type that every reader skips.
constexpr std::uint16_t RECORD_LEFT_OUT = 0x7FFF;

struct ChainEntry {
    std::size_t position;
    std::uint16_t type;
};

bool marked(const std::uint8_t* record) {
    return (record[ProcessRecordExtra::flags] & PROCESS_FLAG_KERNEL_THREAD) != 0;
}

} // namespace

void leaveOutKernelThreads(std::uint8_t* buffer, std::size_t size, std::uint16_t segmentBase) {
    const StatusBufferView view{buffer, size, segmentBase};
    std::vector<ChainEntry> chain;
    std::size_t endPosition = 0;
    bool anyMarked = false;
    const ChainEnd end = walkStatusChain(view, [&](const StatusRecord& record) {
        const auto position = static_cast<std::size_t>(record.bytes - buffer);
        chain.push_back(ChainEntry{position, record.type});
        // Overwritten at each record, so after the walk it holds where the last one points: the
        // end record. With segmentBase 256, a link of 356 means position 100.
        endPosition = static_cast<std::size_t>(
            readWord(record.bytes + StatusRecordHeader::nextOffset) - segmentBase);
        anyMarked = anyMarked || (record.type == RECORD_PROCESS && marked(record.bytes));
    });
    // Nothing has been written so far, so a chain that does not reach its end record stays
    // untouched.
    if (end != ChainEnd::endRecord || !anyMarked)
        return;

    static std::bitset<65536> hiddenPids, keptPids, hiddenModules, keptModules;
    hiddenPids.reset();
    keptPids.reset();
    hiddenModules.reset();
    keptModules.reset();
    for (const ChainEntry& entry : chain) {
        if (entry.type != RECORD_PROCESS)
            continue;
        const std::uint8_t* record = buffer + entry.position;
        const std::uint16_t pid = readWord(record + ProcessRecord::pid);
        const std::uint16_t module = readWord(record + ProcessRecord::moduleHandle);
        if (marked(record)) {
            hiddenPids.set(pid);
            hiddenModules.set(module);
        } else {
            // Marked and unmarked processes can name the same pid or handle. The kept sets then
            // win, so a module that a kept process still names stays linked.
            keptPids.set(pid);
            keptModules.set(module);
        }
    }
    auto leftOut = [&](const ChainEntry& entry) {
        const std::uint8_t* record = buffer + entry.position;
        switch (entry.type) {
        case RECORD_PROCESS:
            return marked(record);
        case RECORD_THREAD: {
            const std::uint16_t pid = readWord(record + ThreadRecord::pid);
            return hiddenPids.test(pid) && !keptPids.test(pid);
        }
        case RECORD_MODULE: {
            const std::uint16_t handle = readWord(record + ModuleRecord::moduleHandle);
            return hiddenModules.test(handle) && !keptModules.test(handle);
        }
        default:
            return false;
        }
    };

    // Relinks the records kept, the end record last; the first one kept
    // is reached from the buffer's start.
    bool linked = false;
    std::size_t previous = 0;
    // Take records at 0, 100 and 200, the end at 300 and segmentBase 256. If the first is left
    // out, link(100) retypes it and points it at 356, then link(200) writes 456 into the record at
    // 100. If the first is kept, link(0) writes nothing and only sets `previous`.
    auto link = [&](std::size_t position) {
        if (!linked && position != 0)
            writeWord(buffer + StatusRecordHeader::type, RECORD_LEFT_OUT);
        if (linked || position != 0)
            writeWord(buffer + previous + StatusRecordHeader::nextOffset,
                      static_cast<std::uint16_t>(segmentBase + position));
        linked = true;
        previous = position;
    };
    for (const ChainEntry& entry : chain) {
        if (leftOut(entry))
            continue;
        if (entry.type == RECORD_PROCESS) {
            std::uint8_t* record = buffer + entry.position;
            const std::uint16_t parent = readWord(record + ProcessRecord::parentPid);
            if (hiddenPids.test(parent) && !keptPids.test(parent))
                writeWord(record + ProcessRecord::parentPid, 0);
        }
        link(entry.position);
    }
    link(endPosition);
}
