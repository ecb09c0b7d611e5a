#include "Tables.h"

#include "Lists.h"
#include "Output.h"

#include "procstatus/DosQProcStatus.h"

namespace qv {

namespace {

// Records key the snapshot by ids that may stand in for wider ones; the
// tables show the system's own, as ps and kill know them.
SystemProcessIds systemIdsOf(const ProcessRecordHead& record) {
    SystemProcessIds ids{record.pid, record.parentPid, record.sessionId};
    procstatusSystemIds(record.pid, &ids);
    return ids;
}

unsigned shown(pid_t id) {
    return static_cast<unsigned>(id);
}

} // namespace

void printBanner() {
    outFormat("\n%s\n", BANNER_TEXT);
}

void printUsage() {
    outFormat("\n%s\n", BANNER_TEXT);
    outText("\n\nDisplay process status (qv)\n\n");
    outText("Usage: qv [- nt]\n\n");
}

void printProcessTable() {
    outText("\nSID     PID    PPID   THR   CMD\n");
    for (const ProcessItem* process = processList; process != nullptr; process = process->next) {
        const SystemProcessIds ids = systemIdsOf(process->record);
        outFormat("%3x   %5x   %5x   %3d   %s\n", shown(ids.sessionId), shown(ids.pid),
                  shown(ids.parentPid), process->threadCount, process->name);
    }
    outText("\n\n");
}

void printThreadTable() {
    outText("S            PID   PPID   TID    PRI    CMD\n");
    for (const threadItem* thread = threadList; thread != nullptr; thread = thread->next) {
        SystemProcessIds ids{thread->record.pid, thread->ownerParentPid, 0};
        procstatusSystemIds(thread->record.pid, &ids);
        outFormat("%-11s%5x %5x  %5x  %5x    %-s\n", threadStateName(thread->record.state),
                  shown(ids.pid), shown(ids.parentPid), thread->record.tid, thread->record.priority,
                  thread->ownerName);
    }
    outText("\n\n");
}

} // namespace qv
