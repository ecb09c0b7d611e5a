// The status call: a live snapshot of /proc, a replayed capture, or the
// newest capture of a command.

#include "procstatus/DosQProcStatus.h"

#include "CaptureFile.h"
#include "ChainWriter.h"
#include "CommandSource.h"
#include "ProcReader.h"
#include "SourceSettings.h"
#include "StandInIds.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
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
    bool standInsNoted = false;
    std::size_t lastThreadsLeftOut = 0;
    std::size_t lastProcessesLeftOut = 0;
};

LiveSource& liveSource() {
    static LiveSource source;
    return source;
}

std::uint16_t takeLiveSnapshot(LiveSource& source, FarPointer buffer, std::uint16_t size) {
    const std::string root = procstatusProcRoot();
    if (!readLiveSnapshot(root.c_str(), &source.cache, &source.snapshot)) {
        std::fprintf(stderr, "procstatus: cannot read %s: %s\n", root.c_str(),
                     std::strerror(errno));
        return PROCSTATUS_ERROR_READ;
    }

    source.pids.clear();
    for (const ProcessEntry& process : source.snapshot.processes) {
        source.pids.push_back(process.pid);
        source.pids.push_back(process.parentPid);
        source.pids.push_back(process.sessionId);
    }
    if (assignStandInIds(&source.standIns, source.pids) > 0 && !source.standInsNoted) {
        source.standInsNoted = true;
        std::fprintf(stderr, "procstatus: some process ids do not fit 16 bits; "
                             "they are shown as stand-in ids\n");
    }

    ChainWriteResult result{};
    if (!writeStatusChain(source.snapshot, source.standIns, buffer.segment + buffer.offset,
                          buffer.offset, size, &source.scratch, &result)) {
        std::fprintf(stderr, "procstatus: a buffer of %u bytes cannot hold a record chain\n",
                     static_cast<unsigned>(size));
        return PROCSTATUS_ERROR_BUFFER;
    }
    // Said once for each new shortfall, not on every refresh of the same one.
    if (result.threadsLeftOut != source.lastThreadsLeftOut ||
        result.processesLeftOut != source.lastProcessesLeftOut) {
        if (result.processesLeftOut > 0)
            std::fprintf(stderr,
                         "procstatus: the status buffer is full: %zu processes and %zu threads "
                         "left out\n",
                         result.processesLeftOut, result.threadsLeftOut);
        else if (result.threadsLeftOut > 0)
            std::fprintf(stderr, "procstatus: the status buffer is full: %zu threads left out\n",
                         result.threadsLeftOut);
        source.lastThreadsLeftOut = result.threadsLeftOut;
        source.lastProcessesLeftOut = result.processesLeftOut;
    }

    const std::size_t kept = source.snapshot.processes.size() - result.processesLeftOut;
    source.identities.clear();
    for (std::size_t p = 0; p < kept; ++p) {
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

std::uint16_t DosQProcStatus(FarPointer buffer, std::uint16_t size) {
    if (buffer.segment == nullptr || size < 4 ||
        static_cast<std::size_t>(buffer.offset) + size > 65536) {
        std::fprintf(stderr, "procstatus: the buffer does not lie inside its segment\n");
        return PROCSTATUS_ERROR_BUFFER;
    }
    LiveSource& source = liveSource();
    std::lock_guard<std::mutex> hold(source.lock);
    if (std::string error; !sourceSettingsUsable(false, &error)) {
        std::fprintf(stderr, "procstatus: %s\n", error.c_str());
        return PROCSTATUS_ERROR_READ;
    }
    const char* capture = std::getenv("PROCSTATUS_CAPTURE");
    if (capture != nullptr && *capture != '\0') {
        source.identities.clear();
        std::string error;
        const std::uint16_t code = replayCaptureFile(capture, buffer, size, &error);
        if (code != PROCSTATUS_NO_ERROR)
            std::fprintf(stderr, "procstatus: capture %s: %s\n", capture, error.c_str());
        return code;
    }
    const char* command = std::getenv("PROCSTATUS_COMMAND");
    if (command != nullptr && *command != '\0') {
        source.identities.clear();
        return replayCommandCapture(command, buffer, size);
    }
    return takeLiveSnapshot(source, buffer, size);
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
