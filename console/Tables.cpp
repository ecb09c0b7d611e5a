#include "Tables.h"

#include "Lists.h"
#include "Output.h"

namespace qv {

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
    for (const ProcessItem* process = processList; process != nullptr; process = process->next)
        outFormat("%3x   %5x   %5x   %3d   %s\n", process->record.sessionId, process->record.pid,
                  process->record.parentPid, process->threadCount, process->name);
    outText("\n\n");
}

void printThreadTable() {
    outText("S            PID   PPID   TID    PRI    CMD\n");
    for (const threadItem* thread = threadList; thread != nullptr; thread = thread->next)
        outFormat("%-11s%5x %5x  %5x  %5x    %-s\n", threadStateName(thread->record.state),
                  thread->record.pid, thread->ownerParentPid, thread->record.tid,
                  thread->record.priority, thread->ownerName);
    outText("\n\n");
}

} // namespace qv
