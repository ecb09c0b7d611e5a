#include "ChainWriter.h"

#include "StatusBuffer.h"

#include <cstring>

namespace {

std::uint32_t hashName(const char* name, std::size_t length) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<std::uint8_t>(name[i])) * 16777619u;
    return hash;
}

const char* nameOf(const LiveSnapshot& snapshot, const ProcessEntry& process) {
    return snapshot.names.data() + process.nameStart;
}

// Gives every process that is not a zombie the handle of the module of its
// command name: one module per distinct name, handles from 1 in order of
// first appearance.
void assignModules(const LiveSnapshot& snapshot, ChainWriterScratch* scratch) {
    const std::size_t count = snapshot.processes.size();
    std::size_t slotCount = 16;
    while (slotCount < count * 2)
        slotCount *= 2;
    scratch->slots.assign(slotCount, 0);
    scratch->moduleProcess.clear();
    scratch->moduleOf.assign(count, 0);
    for (std::size_t p = 0; p < count; ++p) {
        const ProcessEntry& process = snapshot.processes[p];
        if (process.zombie)
            continue;
        const char* name = nameOf(snapshot, process);
        std::size_t slot = hashName(name, process.nameLength) & (slotCount - 1);
        for (;; slot = (slot + 1) & (slotCount - 1)) {
            const std::uint32_t held = scratch->slots[slot];
            if (held == 0) {
                scratch->moduleProcess.push_back(static_cast<std::uint32_t>(p));
                scratch->slots[slot] = static_cast<std::uint32_t>(scratch->moduleProcess.size());
                scratch->moduleOf[p] = scratch->slots[slot];
                break;
            }
            const ProcessEntry& other = snapshot.processes[scratch->moduleProcess[held - 1]];
            if (other.nameLength == process.nameLength &&
                std::memcmp(nameOf(snapshot, other), name, process.nameLength) == 0) {
                scratch->moduleOf[p] = held;
                break;
            }
        }
    }
}

std::size_t moduleRecordSize(const ProcessEntry& process) {
    return ModuleRecord::keptBytes + process.nameLength + 1;
}

} // namespace

bool writeStatusChain(const LiveSnapshot& snapshot, const StandInIds& ids, std::uint8_t* buffer,
                      std::uint16_t segmentBase, std::size_t size, ChainWriterScratch* scratch,
                      ChainWriteResult* result) {
    constexpr std::size_t endSize = StatusRecordHeader::size;
    if (size < endSize)
        return false;
    assignModules(snapshot, scratch);

    // How many processes fit with their modules and the end record; a new
    // module is counted with the first process that names it.
    const std::size_t processCount = snapshot.processes.size();
    std::size_t kept = 0;
    std::size_t modulesKept = 0;
    std::size_t used = endSize;
    for (; kept < processCount; ++kept) {
        std::size_t need = ProcessRecord::keptBytes;
        const std::uint32_t handle = scratch->moduleOf[kept];
        if (handle > modulesKept)
            need += moduleRecordSize(snapshot.processes[kept]);
        if (used + need > size)
            break;
        used += need;
        if (handle > modulesKept)
            modulesKept = handle;
    }
    std::size_t threadsAvailable = 0;
    for (const ProcessEntry& process : snapshot.processes)
        threadsAvailable += process.threadCount;
    std::size_t threadsKept = 0;
    for (std::size_t p = 0; p < kept; ++p)
        threadsKept += snapshot.processes[p].threadCount;
    const std::size_t threadRoom = (size - used) / ThreadRecord::keptBytes;
    if (threadsKept > threadRoom)
        threadsKept = threadRoom;
    result->processesLeftOut = processCount - kept;
    result->threadsLeftOut = threadsAvailable - threadsKept;

    std::size_t position = 0;
    auto offsetOf = [segmentBase](std::size_t at) {
        return static_cast<std::uint16_t>(segmentBase + at);
    };
    auto begin = [&](std::uint16_t type, std::size_t length) {
        std::uint8_t* record = buffer + position;
        std::memset(record, 0, length);
        writeWord(record + StatusRecordHeader::type, type);
        position += length;
        writeWord(record + StatusRecordHeader::nextOffset, offsetOf(position));
        return record;
    };

    for (std::size_t p = 0; p < kept; ++p) {
        const ProcessEntry& process = snapshot.processes[p];
        std::uint8_t* record = begin(RECORD_PROCESS, ProcessRecord::keptBytes);
        writeWord(record + ProcessRecord::pid, standInFor(ids, process.pid));
        writeWord(record + ProcessRecord::parentPid, standInFor(ids, process.parentPid));
        writeWord(record + ProcessRecord::sessionId, standInFor(ids, process.sessionId));
        writeWord(record + ProcessRecord::moduleHandle,
                  static_cast<std::uint16_t>(scratch->moduleOf[p]));
    }
    for (std::size_t m = 0; m < modulesKept; ++m) {
        const ProcessEntry& process = snapshot.processes[scratch->moduleProcess[m]];
        std::uint8_t* record = begin(RECORD_MODULE, moduleRecordSize(process));
        writeWord(record + ModuleRecord::moduleHandle, static_cast<std::uint16_t>(m + 1));
        writeWord(record + ModuleRecord::nameOffset,
                  offsetOf(static_cast<std::size_t>(record - buffer) + ModuleRecord::keptBytes));
        std::memcpy(record + ModuleRecord::keptBytes, nameOf(snapshot, process),
                    process.nameLength);
    }
    std::size_t threadsLeft = threadsKept;
    for (std::size_t p = 0; p < kept && threadsLeft > 0; ++p) {
        const ProcessEntry& process = snapshot.processes[p];
        const std::uint16_t pid = standInFor(ids, process.pid);
        for (std::uint32_t t = 0; t < process.threadCount && threadsLeft > 0; ++t, --threadsLeft) {
            const ThreadEntry& thread = snapshot.threads[process.firstThread + t];
            std::uint8_t* record = begin(RECORD_THREAD, ThreadRecord::keptBytes);
            writeWord(record + ThreadRecord::pid, pid);
            writeWord(record + ThreadRecord::tid, static_cast<std::uint16_t>(t + 1));
            writeWord(record + ThreadRecord::priority, thread.priority);
            writeWord(record + ThreadRecord::state, thread.state);
        }
    }
    std::uint8_t* end = begin(RECORD_END, endSize);
    writeWord(end + StatusRecordHeader::nextOffset, 0);
    std::memset(buffer + position, 0, size - position);
    return true;
}
