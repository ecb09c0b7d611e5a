// The checker of qv's tables, on small hand-written outputs: it must pass
// tables that agree and name every way in which two tables can disagree.
#include "QvTables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The process table's header closes the banner, so a case built on it already has that table; the
// "no tables" case therefore writes out its own text.
const std::string banner = "\nQV v1.1\n\nSID     PID    PPID   THR   CMD\n";
// The leading newlines put blank lines between the last process row and this header.
const std::string threadHeader = "\n\nS            PID   PPID   TID    PRI    CMD\n";

// Rows are passed in with their own newline at the end, and an empty string gives a table that has
// its header but no rows.
std::string output(const std::string& processes, const std::string& threads) {
    return banner + processes + threadHeader + threads + "\n\n";
}

// PIDs are hexadecimal: 2a is the process 42 that the expected problems name. THR adds up to 2 + 1
// = 3, the number of rows in threeThreads, and the space in "init (x)" makes a CMD of more than
// one word.
const std::string twoProcesses = "  1      2a       1     2   make\n"
                                 "  0       1       0     1   init (x)\n";
// PID 2a has TIDs 1 and 2, and PID 1 has TID 1, matching THR; each row repeats its process's PPID
// and CMD.
const std::string threeThreads = "Blocked       2a     1      1    200    make\n"
                                 "Ready         2a     1      2    31f    make\n"
                                 "Blocked        1     0      1    200    init (x)\n";

TEST(QvTables, TablesThatAgreePass) {
    const QvTablesCheck check = checkQvTables(output(twoProcesses, threeThreads));
    EXPECT_EQ(check.problem, "");
    EXPECT_EQ(check.processes, 2u);
    EXPECT_EQ(check.threads, 3u);
    // A process without a name, and no threads at all.
    EXPECT_EQ(checkQvTables(output("  0       5       1     0   \n", "")).problem, "");
}

// Most cases change one thing in the agreeing tables. One change can break several rules: a
// repeated thread row also makes four rows against a THR sum of 3. The expected text thus also
// fixes which problem is reported.
TEST(QvTables, EveryDisagreementIsNamed) {
    struct Case {
        const char* what;
        std::string output;
        const char* problem; // how the problem begins
    };
    const Case cases[] = {
        {"no tables", "\nQV v1.1\n\n\nDosQProcStatus failed.\n", "no process table"},
        {"no thread table", banner + twoProcesses + "\n\n", "no thread table"},
        {"a thread of a missing process",
         output(twoProcesses, threeThreads + "Ready         77     1      1    200    make\n"),
         "thread of a process not in the table"},
        {"a count that does not add up",
         output("  1      2a       1     3   make\n  0       1       0     1   init (x)\n",
                threeThreads),
         "process 42 counts 3 threads"},
        {"a process twice",
         output(twoProcesses + "  1      2a       1     2   make\n", threeThreads),
         "process listed twice"},
        {"a thread twice",
         output(twoProcesses, threeThreads + "Ready         2a     1      2    31f    make\n"),
         "thread listed twice"},
        {"a thread under another name",
         output(twoProcesses, "Blocked       2a     1      1    200    cc\n"
                              "Ready         2a     1      2    31f    make\n"
                              "Blocked        1     0      1    200    init (x)\n"),
         "thread row differs"},
        {"a thread under another parent",
         output(twoProcesses, "Blocked       2a     7      1    200    make\n"
                              "Ready         2a     1      2    31f    make\n"
                              "Blocked        1     0      1    200    init (x)\n"),
         "thread row differs"},
        {"thread numbers with a gap",
         output(twoProcesses, "Blocked       2a     1      1    200    make\n"
                              "Ready         2a     1      3    31f    make\n"
                              "Blocked        1     0      1    200    init (x)\n"),
         "process 42 has thread numbers"},
        {"a row cut short", output(twoProcesses + "  1      2b\n", threeThreads),
         "unreadable process row"},
    };
    for (const Case& c : cases) {
        // The cases share one assertion, so the trace tells which of them failed.
        SCOPED_TRACE(c.what);
        const std::string problem = checkQvTables(c.output).problem;
        // Searching back from position 0 can match only at the start, so 0 means the problem
        // begins with the expected words and the rest may vary. An empty problem gives npos and
        // fails the case.
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}

} // namespace
