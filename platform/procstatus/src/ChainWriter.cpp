/*
 * Turns a live snapshot into a status chain in a buffer of fixed size. writeStatusChain plans
 * first: it groups processes by command name, chooses the processes and modules that fit, and
 * gives the remaining room to threads. Then it writes process, module, thread and end records one
 * behind the other without further size checks, so the planned byte counts must match what is
 * written. The plan lives in the scratch arrays, indexed by process or by name and refilled on
 * each call.
 */
#include "ChainWriter.h"

#include "StatusBuffer.h"
#include "procstatus/DosQProcStatus.h"

#include <algorithm>
#include <cstring>

namespace {

// Picks the slot where a search starts; assignNames compares the bytes as well, so a collision
// costs steps but never merges two names.
std::uint32_t hashName(const char* name, std::size_t length) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<std::uint8_t>(name[i])) * 16777619u;
    return hash;
}

// Points into the snapshot's shared name bytes; use it together with nameLength, not as a
// terminated string.
const char* nameOf(const LiveSnapshot& snapshot, const ProcessEntry& process) {
    return snapshot.names.data() + process.nameStart;
}

bool wanted(const ProcessEntry& process, const ChainWriteOptions& options) {
    return options.kernelThreads || !process.kernelThread;
}

// Gives every process asked for that is not a zombie the index of its
// command name: one per distinct name, in order of first appearance.
void assignNames(const LiveSnapshot& snapshot, const ChainWriteOptions& options,
                 ChainWriterScratch* scratch) {
    const std::size_t count = snapshot.processes.size();
    // A power of two lets the mask below stand for a modulo, and at least two slots per process
    // mean that every search meets an empty one. 20 processes get 64 slots.
    std::size_t slotCount = 16;
    while (slotCount < count * 2)
        slotCount *= 2;
    // Slots and nameOf hold the name's index plus 1, so 0 can mean an empty slot or a process
    // without a name.
    scratch->slots.assign(slotCount, 0);
    scratch->nameProcess.clear();
    scratch->nameOf.assign(count, 0);
    for (std::size_t p = 0; p < count; ++p) {
        const ProcessEntry& process = snapshot.processes[p];
        if (process.zombie || !wanted(process, options))
            continue;
        const char* name = nameOf(snapshot, process);
        std::size_t slot = hashName(name, process.nameLength) & (slotCount - 1);
        // On a collision the search moves to the next slot, wrapping at the end of the table.
        for (;; slot = (slot + 1) & (slotCount - 1)) {
            const std::uint32_t held = scratch->slots[slot];
            if (held == 0) {
                scratch->nameProcess.push_back(static_cast<std::uint32_t>(p));
                scratch->slots[slot] = static_cast<std::uint32_t>(scratch->nameProcess.size());
                scratch->nameOf[p] = scratch->slots[slot];
                break;
            }
            const ProcessEntry& other = snapshot.processes[scratch->nameProcess[held - 1]];
            if (other.nameLength == process.nameLength &&
                std::memcmp(nameOf(snapshot, other), name, process.nameLength) == 0) {
                scratch->nameOf[p] = held;
                break;
            }
        }
    }
}

// The extra byte is the name's NUL. Selection and writing both use this size, so they cannot
// disagree.
std::size_t moduleRecordSize(const ProcessEntry& process) {
    return ModuleRecord::keptBytes + process.nameLength + 1;
}

void writeLong(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The system's own ids and the kernel-thread mark, in the unread bytes.
void writeExtra(std::uint8_t* record, const ProcessEntry& process) {
    const auto pid = static_cast<std::uint32_t>(process.pid);
    // The pid has three bytes here. For a wider one none of the ids are written, and the pid stays
    // 0, which means nothing recorded.
    if (pid <= 0xFFFFFF) {
        for (int i = 0; i < 3; ++i)
            record[ProcessRecordExtra::systemPid + i] = static_cast<std::uint8_t>(pid >> (8 * i));
        writeLong(record + ProcessRecordExtra::systemParentPid,
                  static_cast<std::uint32_t>(process.parentPid));
        writeLong(record + ProcessRecordExtra::systemSessionId,
                  static_cast<std::uint32_t>(process.sessionId));
    }
    if (process.kernelThread)
        record[ProcessRecordExtra::flags] = PROCESS_FLAG_KERNEL_THREAD;
}

} // namespace

// Fails when not even an end record fits; otherwise it writes a complete chain and reports in
// `result` what was left out. The whole of `size` is overwritten, and segmentBase + size must stay
// within 64 KiB for the offsets to hold.
bool writeStatusChain(const LiveSnapshot& snapshot, const StandInIds& ids,
                      const ChainWriteOptions& options, std::uint8_t* buffer,
                      std::uint16_t segmentBase, std::size_t size, ChainWriterScratch* scratch,
                      ChainWriteResult* result) {
    constexpr std::size_t endSize = StatusRecordHeader::size;
    if (size < endSize)
        return false;
    assignNames(snapshot, options, scratch);
    const std::size_t processCount = snapshot.processes.size();

    // Which processes fit with their modules and the end record: first those
    // of the user, then the kernel's; a module is counted with the first
    // process that names it. nameHandle marks the names counted so far.
    std::size_t used = endSize;
    scratch->kept.assign(processCount, 0);
    scratch->nameHandle.assign(scratch->nameProcess.size(), 0);
    // Makes one pass over the user's or the kernel's processes and returns how many did not fit.
    // `used` carries over from the first pass to the second.
    auto select = [&](bool kernel) {
        std::size_t leftOut = 0;
        bool full = false;
        for (std::size_t p = 0; p < processCount; ++p) {
            const ProcessEntry& process = snapshot.processes[p];
            if (process.kernelThread != kernel || !wanted(process, options))
                continue;
            const std::uint32_t name = scratch->nameOf[p];
            std::size_t need = ProcessRecord::keptBytes;
            if (name != 0 && scratch->nameHandle[name - 1] == 0)
                need += moduleRecordSize(process);
            // Once one process does not fit, the rest of this pass is left out, even those that
            // would need less. The kernel pass starts afresh and may still use the room that
            // remains.
            full = full || used + need > size;
            if (full) {
                ++leftOut;
                continue;
            }
            used += need;
            scratch->kept[p] = 1;
            if (name != 0)
                scratch->nameHandle[name - 1] = 1;
        }
        return leftOut;
    };
    result->processesLeftOut = select(false);
    result->kernelThreadsLeftOut = options.kernelThreads ? select(true) : 0;

    // Module handles from 1 in order of first appearance among the processes kept.
    std::fill(scratch->nameHandle.begin(), scratch->nameHandle.end(), 0);
    // Handles follow snapshot order, while selection took the user's processes first, so a module
    // may now be represented by another process than the one it was counted with. Its size is
    // unchanged, because the names are equal.
    scratch->moduleProcess.clear();
    for (std::size_t p = 0; p < processCount; ++p) {
        const std::uint32_t name = scratch->nameOf[p];
        if (scratch->kept[p] == 0 || name == 0 || scratch->nameHandle[name - 1] != 0)
            continue;
        scratch->moduleProcess.push_back(static_cast<std::uint32_t>(p));
        scratch->nameHandle[name - 1] = static_cast<std::uint32_t>(scratch->moduleProcess.size());
    }

    // Threads while they fit, those of the user's processes first.
    std::size_t threadRoom = (size - used) / ThreadRecord::keptBytes;
    std::size_t threadsAvailable = 0;
    scratch->threadsKept.assign(processCount, 0);
    for (const bool kernel : {false, true}) {
        for (std::size_t p = 0; p < processCount; ++p) {
            const ProcessEntry& process = snapshot.processes[p];
            if (process.kernelThread != kernel || !wanted(process, options))
                continue;
            // Counted before the test below, so the threads of a process that was left out for
            // space are reported as left out too.
            threadsAvailable += process.threadCount;
            if (scratch->kept[p] == 0)
                continue;
            // With room for 5 threads, processes of 3 and 4 threads keep 3 and 2.
            const std::size_t take = std::min<std::size_t>(process.threadCount, threadRoom);
            scratch->threadsKept[p] = static_cast<std::uint32_t>(take);
            threadRoom -= take;
        }
    }
    std::size_t threadsWritten = 0;
    for (const std::uint32_t kept : scratch->threadsKept)
        threadsWritten += kept;
    result->threadsLeftOut = threadsAvailable - threadsWritten;

    // A process whose parent was left out by choice stands as a root.
    scratch->hiddenPids.clear();
    // The binary search below needs these pids in ascending order. Nothing sorts them here, so
    // snapshot.processes must come ordered by pid.
    for (const ProcessEntry& process : snapshot.processes)
        if (!wanted(process, options))
            scratch->hiddenPids.push_back(process.pid);
    auto parentIdOf = [&](const ProcessEntry& process) -> std::uint16_t {
        if (!scratch->hiddenPids.empty() &&
            std::binary_search(scratch->hiddenPids.begin(), scratch->hiddenPids.end(),
                               process.parentPid))
            return 0;
        return standInFor(ids, process.parentPid);
    };

    std::size_t position = 0;
    auto offsetOf = [segmentBase](std::size_t at) {
        return static_cast<std::uint16_t>(segmentBase + at);
    };
    // Starts a zeroed record and links it to the byte behind it, where the next record begins. The
    // unset fields and the NUL after a module name rely on the zeroing.
    auto begin = [&](std::uint16_t type, std::size_t length) {
        std::uint8_t* record = buffer + position;
        std::memset(record, 0, length);
        writeWord(record + StatusRecordHeader::type, type);
        position += length;
        writeWord(record + StatusRecordHeader::nextOffset, offsetOf(position));
        return record;
    };

    for (std::size_t p = 0; p < processCount; ++p) {
        if (scratch->kept[p] == 0)
            continue;
        const ProcessEntry& process = snapshot.processes[p];
        std::uint8_t* record = begin(RECORD_PROCESS, ProcessRecord::keptBytes);
        writeWord(record + ProcessRecord::pid, standInFor(ids, process.pid));
        writeWord(record + ProcessRecord::parentPid, parentIdOf(process));
        writeWord(record + ProcessRecord::sessionId, standInFor(ids, process.sessionId));
        const std::uint32_t name = scratch->nameOf[p];
        // Zombies have no name index and so get module handle 0, which no module record carries,
        // as handles start at 1.
        writeWord(record + ProcessRecord::moduleHandle,
                  static_cast<std::uint16_t>(name != 0 ? scratch->nameHandle[name - 1] : 0));
        writeExtra(record, process);
    }
    for (std::size_t m = 0; m < scratch->moduleProcess.size(); ++m) {
        const ProcessEntry& process = snapshot.processes[scratch->moduleProcess[m]];
        std::uint8_t* record = begin(RECORD_MODULE, moduleRecordSize(process));
        // The same number that nameHandle gave to the processes of this name, since both follow
        // the order of moduleProcess.
        writeWord(record + ModuleRecord::moduleHandle, static_cast<std::uint16_t>(m + 1));
        writeWord(record + ModuleRecord::nameOffset,
                  offsetOf(static_cast<std::size_t>(record - buffer) + ModuleRecord::keptBytes));
        std::memcpy(record + ModuleRecord::keptBytes, nameOf(snapshot, process),
                    process.nameLength);
    }
    // Processes left out have a threadsKept of 0, so they need no test of their own.
    for (std::size_t p = 0; p < processCount; ++p) {
        const ProcessEntry& process = snapshot.processes[p];
        const std::uint16_t pid = standInFor(ids, process.pid);
        for (std::uint32_t t = 0; t < scratch->threadsKept[p]; ++t) {
            const ThreadEntry& thread = snapshot.threads[process.firstThread + t];
            std::uint8_t* record = begin(RECORD_THREAD, ThreadRecord::keptBytes);
            writeWord(record + ThreadRecord::pid, pid);
            // Thread ids are numbered from 1 within each process; they are not the system's.
            writeWord(record + ThreadRecord::tid, static_cast<std::uint16_t>(t + 1));
            writeWord(record + ThreadRecord::priority, thread.priority);
            writeWord(record + ThreadRecord::state, thread.state);
        }
    }
    std::uint8_t* end = begin(RECORD_END, endSize);
    // begin linked this record to the byte behind it, but the chain ends here, so the link goes
    // back to 0.
    writeWord(end + StatusRecordHeader::nextOffset, 0);
    std::memset(buffer + position, 0, size - position);
    return true;
}
