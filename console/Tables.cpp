#include "Tables.h"

#include "Columns.h"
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

// A row of either table: its columns, a name of at most ITEM_NAME_SIZE and
// room to spare.
constexpr int ROW_SIZE = 128;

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
        // As "%3x   %5x   %5x   %3d   %s\n" would print it.
        char row[ROW_SIZE];
        char* at = putHex(row, shown(ids.sessionId), 3);
        at = putHex(putText(at, "   "), shown(ids.pid), 5);
        at = putHex(putText(at, "   "), shown(ids.parentPid), 5);
        at = putDecimal(putText(at, "   "), process->threadCount, 3);
        at = putText(putText(at, "   "), process->name);
        *at++ = '\n';
        outBytes(row, static_cast<std::size_t>(at - row));
    }
    outText("\n\n");
}

void printThreadTable() {
    outText("S            PID   PPID   TID    PRI    CMD\n");
    for (const threadItem* thread = threadList; thread != nullptr; thread = thread->next) {
        SystemProcessIds ids{thread->record.pid, thread->ownerParentPid, 0};
        procstatusSystemIds(thread->record.pid, &ids);
        // As "%-11s%5x %5x  %5x  %5x    %-s\n" would print it.
        char row[ROW_SIZE];
        char* at = putLeft(row, threadStateName(thread->record.state), 11);
        at = putHex(at, shown(ids.pid), 5);
        at = putHex(putText(at, " "), shown(ids.parentPid), 5);
        at = putHex(putText(at, "  "), thread->record.tid, 5);
        at = putHex(putText(at, "  "), thread->record.priority, 5);
        at = putText(putText(at, "    "), thread->ownerName);
        *at++ = '\n';
        outBytes(row, static_cast<std::size_t>(at - row));
    }
    outText("\n\n");
}

} // namespace qv
