// The status call: a live snapshot of /proc, a replayed capture, or the
// newest capture of a command.

#include "procstatus/DosQProcStatus.h"

#include "CaptureFile.h"
#include "ChainWriter.h"
#include "CommandSource.h"
#include "KernelThreadFilter.h"
#include "ProcReader.h"
#include "SourceSettings.h"
#include "StandInIds.h"
#include "SystemIdTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

struct IdentityEntry {
    std::uint16_t id;
    LiveProcessIdentity identity;
};

// What the live source keeps from one snapshot to the next.
struct LiveSource {
    std::mutex lock;
    ProcCache cache;
    LiveSnapshot snapshot;
    StandInIds standIns;
    ChainWriterScratch scratch;
    std::vector<pid_t> pids;
    std::vector<IdentityEntry> identities; // of the latest live snapshot, sorted by id
    std::vector<SystemIdEntry> systemIds;  // of the latest snapshot, live or replayed
    bool kernelThreads = true;
    ChainWriteResult lastLeftOut{};  // the most told of each kind since all last fitted
    std::size_t lastLeftOutSize = 0; // the buffer size those figures were told for
};

LiveSource& liveSource() {
    static LiveSource source;
    return source;
}

// Says what the buffer had no room for when more is left out than it said
// before: a live system whose size wavers around the buffer's limit must not
// add a line on every refresh. Once everything fits again, a new shortfall
// is told afresh, and so is the shortfall of a buffer of another size.
void noteLeftOut(LiveSource& source, const ChainWriteResult& result, std::size_t size) {
    ChainWriteResult& told = source.lastLeftOut;
    if ((result.processesLeftOut == 0 && result.kernelThreadsLeftOut == 0 &&
         result.threadsLeftOut == 0) ||
        size != source.lastLeftOutSize) {
        told = ChainWriteResult{};
        source.lastLeftOutSize = size;
    }
    if (result.processesLeftOut <= told.processesLeftOut &&
        result.kernelThreadsLeftOut <= told.kernelThreadsLeftOut &&
        result.threadsLeftOut <= told.threadsLeftOut)
        return;
    told.processesLeftOut = std::max(told.processesLeftOut, result.processesLeftOut);
    told.kernelThreadsLeftOut = std::max(told.kernelThreadsLeftOut, result.kernelThreadsLeftOut);
    told.threadsLeftOut = std::max(told.threadsLeftOut, result.threadsLeftOut);
    std::string parts;
    auto add = [&parts](std::size_t count, const char* one, const char* many) {
        if (count == 0)
            return;
        if (!parts.empty())
            parts += ", ";
        parts += std::to_string(count) + " " + (count == 1 ? one : many);
    };
    add(result.processesLeftOut, "process", "processes");
    add(result.kernelThreadsLeftOut, "kernel thread", "kernel threads");
    add(result.threadsLeftOut, "thread", "threads");
    if (parts.empty())
        return;
    // "a, b, c" reads "a, b and c".
    if (const std::size_t comma = parts.rfind(", "); comma != std::string::npos)
        parts.replace(comma, 2, " and ");
    std::fprintf(stderr, "procstatus: the status buffer is full: %s left out\n", parts.c_str());
}

std::uint16_t takeLiveSnapshot(LiveSource& source, FarPointer buffer, std::uint16_t size) {
    const std::string root = procstatusProcRoot();
    if (Status read = readLiveSnapshot(root.c_str(), &source.cache, &source.snapshot); !read) {
        std::fprintf(stderr, "procstatus: %s\n", read.reason.c_str());
        return PROCSTATUS_ERROR_READ;
    }

    source.pids.clear();
    for (const ProcessEntry& process : source.snapshot.processes) {
        source.pids.push_back(process.pid);
        source.pids.push_back(process.parentPid);
        source.pids.push_back(process.sessionId);
    }
    // Records carry the system's own ids beside the stand-ins, so nobody
    // reads a stand-in: nothing to say about them.
    assignStandInIds(&source.standIns, source.pids);

    ChainWriteResult result{};
    if (!writeStatusChain(source.snapshot, source.standIns, ChainWriteOptions{source.kernelThreads},
                          buffer.segment + buffer.offset, buffer.offset, size, &source.scratch,
                          &result)) {
        std::fprintf(stderr, "procstatus: a buffer of %u bytes cannot hold a record chain\n",
                     static_cast<unsigned>(size));
        return PROCSTATUS_ERROR_BUFFER;
    }
    noteLeftOut(source, result, size);

    source.identities.clear();
    for (std::size_t p = 0; p < source.snapshot.processes.size(); ++p) {
        if (source.scratch.kept[p] == 0)
            continue;
        const ProcessEntry& process = source.snapshot.processes[p];
        source.identities.push_back(IdentityEntry{standInFor(source.standIns, process.pid),
                                                  {process.pid, process.startTime}});
    }
    std::sort(source.identities.begin(), source.identities.end(),
              [](const IdentityEntry& a, const IdentityEntry& b) { return a.id < b.id; });
    return PROCSTATUS_NO_ERROR;
}

} // namespace

std::string procstatusProcRoot() {
    const char* root = std::getenv("PROCSTATUS_PROC");
    return root != nullptr && *root != '\0' ? root : "/proc";
}

namespace {

std::uint16_t queryProcessStatus(FarPointer buffer, std::uint16_t size) {
    if (buffer.segment == nullptr || size < 4 ||
        static_cast<std::size_t>(buffer.offset) + size > 65536) {
        std::fprintf(stderr, "procstatus: the buffer does not lie inside its segment\n");
        return PROCSTATUS_ERROR_BUFFER;
    }
    LiveSource& source = liveSource();
    std::lock_guard<std::mutex> hold(source.lock);
    if (Status usable = sourceSettingsUsable(false); !usable) {
        std::fprintf(stderr, "procstatus: %s\n", usable.reason.c_str());
        return PROCSTATUS_ERROR_READ;
    }
    source.systemIds.clear();
    std::uint16_t code = PROCSTATUS_NO_ERROR;
    bool replayed = true;
    const char* capture = std::getenv("PROCSTATUS_CAPTURE");
    const char* command = std::getenv("PROCSTATUS_COMMAND");
    if (capture != nullptr && *capture != '\0') {
        source.identities.clear();
        const ReplayResult replayed = replayCaptureFile(capture, buffer, size);
        if (!replayed)
            std::fprintf(stderr, "procstatus: capture %s: %s\n", capture,
                         replayed.status.reason.c_str());
        code = replayed.code;
    } else if (command != nullptr && *command != '\0') {
        source.identities.clear();
        code = replayCommandCapture(command, buffer, size);
    } else {
        replayed = false;
        code = takeLiveSnapshot(source, buffer, size);
    }
    if (code != PROCSTATUS_NO_ERROR)
        return code;
    // The live source writes no kernel thread it was told to leave out; a
    // capture may hold them, marked.
    if (replayed && !source.kernelThreads)
        leaveOutKernelThreads(buffer.segment + buffer.offset, size, buffer.offset);
    readSystemIds(StatusBufferView{buffer.segment + buffer.offset, size, buffer.offset},
                  &source.systemIds);
    return code;
}

} // namespace

void procstatusIncludeKernelThreads(bool included) {
    LiveSource& source = liveSource();
    std::lock_guard<std::mutex> hold(source.lock);
    source.kernelThreads = included;
}

bool procstatusSystemIds(std::uint16_t pid, SystemProcessIds* out) {
    LiveSource& source = liveSource();
    std::lock_guard<std::mutex> hold(source.lock);
    return findSystemIds(source.systemIds, pid, out);
}

std::uint16_t DosQProcStatus(FarPointer buffer, std::uint16_t size) {
    // Out of memory is a failed call, never an exception through the caller.
    try {
        return queryProcessStatus(buffer, size);
    } catch (const std::bad_alloc&) {
        std::fputs("procstatus: not enough memory for the snapshot\n", stderr);
        return PROCSTATUS_ERROR_MEMORY;
    }
}

bool procstatusLiveIdentity(std::uint16_t id, LiveProcessIdentity* out) {
    LiveSource& source = liveSource();
    std::lock_guard<std::mutex> hold(source.lock);
    auto at = std::lower_bound(source.identities.begin(), source.identities.end(), id,
                               [](const IdentityEntry& e, std::uint16_t v) { return e.id < v; });
    if (at == source.identities.end() || at->id != id)
        return false;
    *out = at->identity;
    return true;
}
