// qv: prints one process-status snapshot as a process table, a thread table
// or both.

#include "Arguments.h"
#include "Lists.h"
#include "Output.h"
#include "Tables.h"

#include "procstatus/DosQProcStatus.h"

#include <csignal>
#include <cstdint>
#include <cstring>

using namespace qv;

namespace {

// The status buffer takes the rest of its data segment after segmentBase.
std::uint8_t dataSegment[STATUS_SEGMENT_SIZE];

[[noreturn]] void statusCallFailed() {
    outText("\n\nDosQProcStatus failed.\n");
    qvExit(1);
}

[[noreturn]] void listFailed(ListOutcome outcome) {
    if (outcome == ListOutcome::malformedChain)
        statusCallFailed();
    if (outcome == ListOutcome::pidNotFound) {
        outText("\nUnable to find PID in process list.\n");
        qvExit(3);
    }
    outText(allocationMessage(outcome));
    qvExit(2);
}

} // namespace

int main(int argc, char** argv) {
    // A closed pipe shows as EPIPE, so that qv ends through its own exit path.
    std::signal(SIGPIPE, SIG_IGN);
    reserveStandardDescriptors();

    // Beside the table switches: the version, asked for as Linux tools are.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        outText("qv " QV_VERSION "\n");
        qvExit(0);
    }
    if (argc > 2 || (argc == 2 && !parseArguments(argv[1]))) {
        printUsage();
        qvExit(1);
    }
    if (argc == 1)
        tableFlags = SHOW_PROCESSES;

    printBanner();
    // Out before the status call, so that its messages on standard error
    // follow the banner on a terminal.
    outFlush();
    // Kernel threads are listed, as ps -e lists them.
    procstatusIncludeKernelThreads(true);
    if (DosQProcStatus(FarPointer{dataSegment, STATUS_SEGMENT_BASE}, STATUS_BUFFER_SIZE) != 0)
        statusCallFailed();

    const StatusBufferView buffer{dataSegment + STATUS_SEGMENT_BASE, STATUS_BUFFER_SIZE,
                                  STATUS_SEGMENT_BASE};
    ListOutcome outcome = buildLists(buffer);
    if (outcome == ListOutcome::ok)
        outcome = countThreads();
    if (outcome != ListOutcome::ok)
        listFailed(outcome);
    nameProcesses(buffer);
    if (tableFlags & SHOW_THREADS)
        fillThreadOwners();

    if (tableFlags & SHOW_PROCESSES)
        printProcessTable();
    if (tableFlags & SHOW_THREADS)
        printThreadTable();
    freeLists();
    qvExit(0);
}
