// qv run as a user runs it, on captures made by hand and on the live system.
#include "BufferBuilder.h"
#include "FakeProc.h"
#include "ProgramRun.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The banner comes out before the snapshot is taken or an argument is refused, so the usage and
// failure texts begin with it too.
const std::string BANNER = "\nQV v1.1\n";
const std::string USAGE = "\nQV v1.1\n\n\nDisplay process status (qv)\n\nUsage: qv [- nt]\n\n";
const std::string FAILED = "\nQV v1.1\n\n\nDosQProcStatus failed.\n";

// Four processes (two without a module, one of them without a parent), two
// modules, four threads (one in a state past the table), and records that
// change nothing: a semaphore, shared memory, an unknown type.
BufferBuilder basicSnapshot() {
    // Handles 99 and 0 match no module record, which is what leaves processes 0x50 and 0x51
    // without a name of their own. The records of other kinds sit between the rest, so a reader
    // has to follow the links past them.
    BufferBuilder b;
    b.process(0x2a, 3, 1, 7);
    b.process(3, 0, 1, 8);
    b.record(RECORD_SEMAPHORE, 12);
    b.process(0x50, 0x2a, 2, 99);
    b.process(0x51, 0, 0, 0);
    b.module(7, "CMD.EXE");
    b.record(RECORD_SHAREDMEM, 12);
    b.module(8, "PMSHELL");
    b.thread(0x2a, 1, 0x200, 3);
    b.thread(0x2a, 2, 0x31f, 2);
    b.record(9, 8);
    b.thread(3, 1, 0x100, 4);
    // State 9 lies past the eight names of the table and must print as "Unknown".
    b.thread(0x50, 1, 0x200, 9);
    b.end();
    return b;
}

const std::string PROCESS_TABLE = "\nSID     PID    PPID   THR   CMD\n"
                                  "  0      51       0     0   (kernal)\n"
                                  "  2      50      2a     1   (kernal)\n"
                                  "  1       3       0     1   PMSHELL\n"
                                  "  1      2a       3     2   CMD.EXE\n"
                                  "\n\n";
// The state codes 9, 4, 2 and 3 appear as Unknown, Frozen, Ready and Blocked. PPID and CMD belong
// to the owning process: the thread of 0x50 shows parent 2a, which its own record does not hold.
const std::string THREAD_TABLE = "S            PID   PPID   TID    PRI    CMD\n"
                                 "Unknown       50    2a      1    200    (kernal)\n"
                                 "Frozen         3     0      1    100    PMSHELL\n"
                                 "Ready         2a     3      2    31f    CMD.EXE\n"
                                 "Blocked       2a     3      1    200    CMD.EXE\n"
                                 "\n\n";

// Gives every test its own folder. A test writes a capture there with capture() and hands the
// returned path to run(), which starts qv as a separate program on it.
class Qv : public testing::Test {
  protected:
    TempFolder folder{"qv"};
    std::string dir = folder.path.string();

    // Two captures in one test need different names, because the path depends on the name alone
    // and both would otherwise be snap.cap.
    std::string capture(const BufferBuilder& builder, const std::string& name = "snap.cap") {
        const std::string path = dir + "/" + name;
        builder.writeCapture(path);
        return path;
    }
    RunResult run(const std::vector<std::string>& args, const std::string& capturePath,
                  StdoutMode mode = StdoutMode::pipe, std::map<std::string, std::string> set = {},
                  const char* program = QV_PATH) {
        // The map was taken by value, so this entry is added to a copy. It also replaces any
        // capture path the caller put in, which is why tests of another source call runProgram
        // themselves.
        set["PROCSTATUS_CAPTURE"] = capturePath;
        return runProgram(program, {.arguments = args, .set = set, .withoutPlatformSettings = true},
                          mode);
    }
};

// One command line and what it must print. Where usage is set, the other two flags are not looked
// at.
struct ArgumentCase {
    std::vector<std::string> args;
    bool processes;
    bool threads;
    bool usage;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the type's namespace. The quotes tell an empty argument from none: qv '' against qv.
void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << "qv";
    for (const std::string& a : c.args)
        *os << " '" << a << "'";
}

class QvArguments : public Qv, public testing::WithParamInterface<ArgumentCase> {};

TEST_P(QvArguments, PrintExactlyTheTablesAsked) {
    const ArgumentCase& c = GetParam();
    const RunResult result = run(c.args, capture(basicSnapshot()));
    std::string expected;
    if (c.usage) {
        expected = USAGE;
    } else {
        // The process table comes first whatever the order of the letters, so "-tn" and "-nt"
        // expect the same text.
        expected = BANNER + (c.processes ? PROCESS_TABLE : "") + (c.threads ? THREAD_TABLE : "");
    }
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.status, c.usage ? 1 : 0);
    // The usage text goes to standard output; standard error stays empty even when the status is
    // 1.
    EXPECT_EQ(result.err, "");
}

// No letters at all, with or without a switch sign, means the process table. Letters may repeat
// and may be in either case, but one unknown letter spoils the whole group. Letters without a
// sign, an empty argument and a second argument, even a valid one, all lead to the usage text.
INSTANTIATE_TEST_SUITE_P(
    Forms, QvArguments,
    testing::Values(
        ArgumentCase{{}, true, false, false}, ArgumentCase{{"-"}, true, false, false},
        ArgumentCase{{"/"}, true, false, false}, ArgumentCase{{"/N"}, true, false, false},
        ArgumentCase{{"-n"}, true, false, false}, ArgumentCase{{"-t"}, false, true, false},
        ArgumentCase{{"/T"}, false, true, false}, ArgumentCase{{"-tn"}, true, true, false},
        ArgumentCase{{"-nt"}, true, true, false}, ArgumentCase{{"-NTn"}, true, true, false},
        ArgumentCase{{"/tTtN"}, true, true, false}, ArgumentCase{{"?"}, false, false, true},
        ArgumentCase{{"-?"}, false, false, true}, ArgumentCase{{"/?"}, false, false, true},
        ArgumentCase{{"-x"}, false, false, true}, ArgumentCase{{"-nx"}, false, false, true},
        ArgumentCase{{"nt"}, false, false, true}, ArgumentCase{{""}, false, false, true},
        ArgumentCase{{"-n", "-t"}, false, false, true},
        ArgumentCase{{"-n", "x"}, false, false, true}));

TEST_F(Qv, RowsFollowTheColumnLayout) {
    BufferBuilder b;
    b.process(0x2a, 3, 1, 7);
    b.module(7, "CMD.EXE");
    // Twelve threads show the number base of each column: THR counts them in decimal as 12, while
    // the last TID is hexadecimal c.
    for (std::uint16_t tid = 1; tid <= 12; ++tid)
        b.thread(0x2a, tid, 0x200, 3);
    b.end();
    const RunResult result = run({"-nt"}, capture(b));
    ASSERT_EQ(result.status, 0) << result.err;
    // The newline in front ties the match to the start of a line, so padding missing or added in
    // the first column would be noticed.
    EXPECT_NE(result.out.find("\n  1      2a       3    12   CMD.EXE\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\nBlocked       2a     3      c    200    CMD.EXE\n"),
              std::string::npos)
        << result.out;
}

TEST_F(Qv, NamesAreKeptAsStoredAndCutAt29) {
    BufferBuilder b;
    b.process(1, 0, 0, 1);
    b.process(2, 1, 0, 2);
    b.module(1, "MixedCase.EXE");
    // 34 characters, of which the first 29 must appear in both tables. The newline right after
    // them in the searches below proves the cut.
    b.module(2, std::string(29, 'a') + "bcdef");
    b.thread(2, 1, 0x200, 2);
    b.end();
    const RunResult result = run({"-nt"}, capture(b));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("     0   MixedCase.EXE\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("     1   " + std::string(29, 'a') + "\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("    200    " + std::string(29, 'a') + "\n"), std::string::npos)
        << result.out;
    // The tail must not turn up anywhere, for instance spilled into another field.
    EXPECT_EQ(result.out.find("bcdef"), std::string::npos);
}

TEST_F(Qv, SemaphoreAndSharedMemoryRecordsChangeNothing) {
    BufferBuilder plain;
    plain.process(5, 0, 1, 1);
    plain.module(1, "A");
    plain.thread(5, 1, 0x200, 2);
    plain.end();
    BufferBuilder extra;
    // A semaphore record comes first here, so the chain does not begin with a process. The added
    // records also shift the offsets of those after them, and nothing of that may show.
    extra.record(RECORD_SEMAPHORE, 20);
    extra.process(5, 0, 1, 1);
    extra.record(RECORD_SHAREDMEM, 20);
    extra.module(1, "A");
    extra.record(RECORD_SEMAPHORE, 12);
    extra.thread(5, 1, 0x200, 2);
    extra.end();
    const RunResult a = run({"-nt"}, capture(plain, "plain.cap"));
    const RunResult b = run({"-nt"}, capture(extra, "extra.cap"));
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    // The two runs are compared with each other, not with a fixed text, so this test survives a
    // change of layout.
    EXPECT_EQ(a.out, b.out);
}

TEST_F(Qv, AThreadWithoutItsProcessEndsWithStatus3) {
    BufferBuilder b;
    b.process(1, 0, 0, 1);
    b.module(1, "A");
    b.thread(1, 1, 0x200, 2);
    // No process record has pid 9, while the thread before it is in order.
    b.thread(9, 1, 0x200, 2);
    b.end();
    // Asking for the process table alone fails in the same way. The expected text has no table in
    // it, so the owners must be checked before the first row is written.
    for (const std::string arg : {"-n", "-t"}) {
        const RunResult result = run({arg}, capture(b));
        EXPECT_EQ(result.out, BANNER + "\nUnable to find PID in process list.\n") << arg;
        EXPECT_EQ(result.status, 3) << arg;
    }
}

TEST_F(Qv, AFailedStatusCallEndsWithStatus1) {
    auto file = basicSnapshot().capture();
    // Changing the first byte is enough for the file to be refused as a capture.
    file[0] = 'X';
    const std::string bad = dir + "/bad.cap";
    writeTextFile(bad, std::string(file.begin(), file.end()));

    const RunResult malformed = run({"-nt"}, bad);
    EXPECT_EQ(malformed.out, FAILED);
    EXPECT_EQ(malformed.status, 1);
    // Standard output carries the fixed message, and the particular reason goes to standard error
    // as exactly one line.
    EXPECT_EQ(countLines(malformed.err), 1) << malformed.err;

    // Started without run(), which would set a capture path; here the source is a process folder
    // that does not exist.
    const RunResult missing =
        runProgram(QV_PATH, {.set = {{"PROCSTATUS_PROC", dir + "/no-such-proc"}},
                             .withoutPlatformSettings = true});
    EXPECT_EQ(missing.out, FAILED);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(countLines(missing.err), 1) << missing.err;
}

TEST_F(Qv, AnItemThatCannotBeAllocatedEndsWithStatus2) {
    // One record of each kind, in this order: the Nth allocation is the Nth kind.
    BufferBuilder b;
    b.process(1, 0, 0, 1);
    b.thread(1, 1, 0x200, 2);
    b.module(1, "A");
    b.record(RECORD_SEMAPHORE, 12);
    b.record(RECORD_SHAREDMEM, 12);
    b.end();
    const std::string path = capture(b);
    // Must follow the order of the records above, because the position in this list selects the
    // allocation that fails.
    const std::vector<std::string> kinds = {"ProcessItem", "threadItem", "moduleItem",
                                            "semaphoreItem", "sharedmemItem"};
    for (std::size_t n = 0; n < kinds.size(); ++n) {
        // The allocator counts from 1 and treats an unset variable as 0, which no call matches;
        // hence n + 1.
        const RunResult result =
            run({"-nt"}, path, StdoutMode::pipe, {{"FAIL_NOTHROW_NEW_AT", std::to_string(n + 1)}},
                QV_FAILING_NEW_PATH);
        // The whole output is compared: after a failed allocation no part of a table may have been
        // written.
        EXPECT_EQ(result.out, BANNER + "\nUnable to allocate new " + kinds[n] + "\n") << kinds[n];
        EXPECT_EQ(result.status, 2) << kinds[n] << ": " << result.err;
    }
    // The failing allocator itself changes nothing when no allocation fails.
    const RunResult untouched = run({"-n"}, path, StdoutMode::pipe, {}, QV_FAILING_NEW_PATH);
    EXPECT_EQ(untouched.status, 0) << untouched.err;
}

// Every allocation of the throwing form that qv makes, in turn, fails: on
// the live source and on a capture. Each run ends as qv's own exit paths do
// (a failed status call: status 1; an item: status 2), or does not need the
// allocation at all; none ends with an uncaught exception.
TEST_F(Qv, NoFailedAllocationEndsItWithAnUncaughtException) {
    FakeProcTree tree;
    tree.add({.pid = 1, .name = "init", .parentPid = 0});
    tree.add({.pid = 40, .name = "shell", .threads = {{.tid = 40}, {.tid = 41}}});
    // This pid is above 65535 and does not fit the 16-bit id of a record.
    tree.add({.pid = 70000, .name = "big pid", .parentPid = 40});
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> sources = {
        {"live", {"PROCSTATUS_PROC", tree.root}},
        {"capture", {"PROCSTATUS_CAPTURE", capture(basicSnapshot())}},
    };
    for (const auto& [what, source] : sources) {
        const RunResult counted =
            runProgram(QV_FAILING_NEW_PATH, {.arguments = {"-nt"},
                                             .set = {source, {"FAIL_NEW_REPORT", "1"}},
                                             .withoutPlatformSettings = true});
        ASSERT_EQ(counted.status, 0) << what << ": " << counted.err;
        const std::size_t at = counted.err.rfind("throwing allocations: ");
        ASSERT_NE(at, std::string::npos) << counted.err;
        // 22 is the length of the label searched for, its trailing space included, so the number
        // starts right there. Changing the label means changing this too.
        const long calls = std::stol(counted.err.substr(at + 22));
        ASSERT_GT(calls, 0) << what;
        for (long n = 1; n <= calls; ++n) {
            const RunResult result = runProgram(
                QV_FAILING_NEW_PATH, {.arguments = {"-nt"},
                                      .set = {source, {"FAIL_NEW_AT", std::to_string(n)}},
                                      .withoutPlatformSettings = true});
            const std::string where = what + ", allocation " + std::to_string(n) + ": ";
            ASSERT_TRUE(result.status == 0 || result.status == 1 || result.status == 2)
                << where << result.status << " " << result.err;
            // The C++ runtime of GCC starts its message about an uncaught exception with this
            // word.
            EXPECT_EQ(result.err.find("terminate"), std::string::npos) << where << result.err;
            if (result.status == 1) {
                EXPECT_EQ(result.out, FAILED) << where;
            } else if (result.status == 2) {
                EXPECT_NE(result.out.find("\nUnable to allocate new "), std::string::npos)
                    << where << result.out;
            }
        }
    }
}

// The reason is the system's own text for the error: EBADF for a closed descriptor, ENOSPC for a
// full device.
struct WriteFailure {
    StdoutMode mode;
    const char* reason;
};

class QvWriteErrors : public Qv, public testing::WithParamInterface<WriteFailure> {};

TEST_P(QvWriteErrors, AreReportedOnStandardErrorWithStatus1) {
    const RunResult result = run({"-nt"}, capture(basicSnapshot()), GetParam().mode);
    EXPECT_EQ(result.status, 1);
    // The comparison is exact, so a second message, such as one for another failed write, would
    // break it.
    EXPECT_EQ(result.err,
              std::string("qv: cannot write standard output: ") + GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Targets, QvWriteErrors,
    testing::Values(WriteFailure{StdoutMode::closed, "Bad file descriptor"},
                    WriteFailure{StdoutMode::deviceFull, "No space left on device"}),
    [](const testing::TestParamInfo<WriteFailure>& info) {
        // The names must differ from one another. A third mode would need its own branch here,
        // since it would be called deviceFull as well.
        return std::string(info.param.mode == StdoutMode::closed ? "closed" : "deviceFull");
    });

// A reader that has seen enough is normal use: no message, status 0.
TEST_F(Qv, AReaderThatClosesThePipeEarlyEndsItQuietly) {
    const RunResult closed = run({"-nt"}, capture(basicSnapshot()), StdoutMode::brokenPipe);
    EXPECT_EQ(closed.status, 0);
    EXPECT_EQ(closed.err, "");
}

// More output than one buffer holds, so it is written in several parts.
struct LargeSnapshot {
    BufferBuilder builder;
    std::string expected;
};

LargeSnapshot largeSnapshot() {
    LargeSnapshot large;
    BufferBuilder& b = large.builder;
    // At 24 bytes a process and 18 a thread, 1000 of each take 42000 bytes, inside the 65280 of
    // STATUS_BUFFER_SIZE. The count cannot grow much past 1500 before 16-bit offsets run out.
    const int processes = 1000;
    for (int pid = 1; pid <= processes; ++pid)
        b.process(static_cast<std::uint16_t>(pid), static_cast<std::uint16_t>(pid - 1), 1,
                  static_cast<std::uint16_t>(pid % 3 + 1));
    b.module(1, "one");
    b.module(2, "two");
    b.module(3, "three");
    for (int pid = 1; pid <= processes; ++pid)
        b.thread(static_cast<std::uint16_t>(pid), 1, 0x20f, 3);
    b.end();
    // The handle is pid % 3 + 1, so the name is at pid % 3: pid 1000 has handle 2 and is "two",
    // element 1 here.
    const char* names[] = {"one", "two", "three"};
    std::ostringstream out;
    out << BANNER << "\nSID     PID    PPID   THR   CMD\n";
    char line[128];
    // Counts down because the lists reverse the record order. Each parent is the pid one lower, so
    // pid 1 ends with parent 0.
    for (int pid = processes; pid >= 1; --pid) {
        std::snprintf(line, sizeof line, "%3x   %5x   %5x   %3d   %s\n", 1, pid, pid - 1, 1,
                      names[pid % 3]);
        out << line;
    }
    out << "\n\nS            PID   PPID   TID    PRI    CMD\n";
    for (int pid = processes; pid >= 1; --pid) {
        std::snprintf(line, sizeof line, "%-11s%5x %5x  %5x  %5x    %-s\n", "Blocked", pid, pid - 1,
                      1, 0x20f, names[pid % 3]);
        out << line;
    }
    out << "\n\n";
    large.expected = out.str();
    return large;
}

TEST_F(Qv, LongOutputArrivesWholeThroughAPipe) {
    const LargeSnapshot large = largeSnapshot();
    // 65536 bytes is the usual capacity of a Linux pipe. The text is about 77000 bytes, so the
    // writer has to go on after the pipe has filled.
    ASSERT_GT(large.expected.size(), 65536u);
    const std::string path = capture(large.builder);
    // On a non-blocking pipe a write may take just a part or fail with EAGAIN, and the rest must
    // still arrive, in order and once.
    for (const StdoutMode mode : {StdoutMode::pipe, StdoutMode::fullNonBlockingPipe}) {
        const RunResult result = run({"-nt"}, path, mode);
        EXPECT_EQ(result.status, 0) << result.err;
        // Compared inside EXPECT_TRUE so that a failure reports the two sizes instead of printing
        // both long texts.
        EXPECT_TRUE(result.out == large.expected) << "output differs; " << result.out.size()
                                                  << " bytes, expected " << large.expected.size();
    }
}

TEST_F(Qv, ShowsTheSystemsIdsAndListsKernelThreads) {
    FakeProcTree tree;
    tree.add({.pid = 1, .name = "init", .parentPid = 0, .sessionId = 1});
    tree.add({.pid = 2, .name = "kthreadd", .parentPid = 0, .sessionId = 0, .flags = 0x00208040});
    tree.add({.pid = 70000, .name = "bash", .parentPid = 1, .sessionId = 70000});
    // In hexadecimal 4000000 is 3d0900 and 70000 is 11170. The thread ids are not shown as the
    // system has them: 4000000 and 4000007 appear as 1 and 2, numbered within their process.
    tree.add({.pid = 4000000,
              .name = "vim",
              .parentPid = 70000,
              .sessionId = 70000,
              .threads = {{.tid = 4000000}, {.tid = 4000007}}});
    const RunResult result = runProgram(QV_PATH, {.arguments = {"-nt"},
                                                  .set = {{"PROCSTATUS_PROC", tree.root}},
                                                  .withoutPlatformSettings = true});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "") << "nothing to say about stand-ins";
    // Columns grow where an id needs more digits.
    for (const std::string row :
         {"  0       2       0     1   kthreadd\n", "11170   3d0900   11170     2   vim\n",
          "11170   11170       1     1   bash\n", "Blocked    3d0900 11170      2    20f    vim\n",
          "Blocked    3d0900 11170      1    20f    vim\n",
          "Blocked    11170     1      1    20f    bash\n"})
        EXPECT_NE(result.out.find("\n" + row), std::string::npos) << row << result.out;
}

TEST_F(Qv, ACaptureShowsTheIdsItCarries) {
    BufferBuilder b;
    b.process(1, 0, 1, 1);
    // 0xfffe is the id inside the snapshot, and the thread below refers to its process by it. The
    // rows must show the attached id instead: 123456 is 1e240, as session and as process.
    b.systemIds(b.process(0xfffe, 1, 0xfffe, 2), 123456, 1, 123456);
    b.module(1, "init");
    b.module(2, "server");
    b.thread(0xfffe, 1, 0x200, 2);
    b.end();
    const RunResult result = run({"-nt"}, capture(b));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\n1e240   1e240       1     1   server\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\nReady      1e240     1      1    200    server\n"),
              std::string::npos)
        << result.out;
}

// The shell's own pipe into head, which leaves after two lines while qv has
// more than a pipe holds still to write.
TEST_F(Qv, PipedIntoHeadItEndsQuietly) {
    const LargeSnapshot large = largeSnapshot();
    const std::string path = capture(large.builder);
    // pipefail lets a failure of qv show in the status, where head's 0 would otherwise hide it.
    // The argument after the script becomes $0, so the quoted path needs no escaping.
    const RunResult result = runProgram(
        "/bin/bash", {.arguments = {"-c", "set -o pipefail; \"$0\" -nt | head -2", QV_PATH},
                      .set = {{"PROCSTATUS_CAPTURE", path}},
                      .withoutPlatformSettings = true});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Cuts after the second newline. The text begins with a newline at 0 and has the next at 8, so
    // these nine characters are the banner.
    EXPECT_EQ(result.out, large.expected.substr(
                              0, large.expected.find('\n', large.expected.find('\n') + 1) + 1));
}

// Process folders in /proc are named by pid, which has no leading zero, so a first character from
// 1 to 9 marks one.
int countProcEntries() {
    int count = 0;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc))
        count += entry->d_name[0] >= '1' && entry->d_name[0] <= '9';
    closedir(proc);
    return count;
}

TEST(QvLive, ListsEveryProcessOfTheSystem) {
    const int before = countProcEntries();
    const RunResult result =
        runProgram(QV_PATH, {.arguments = {"-nt"}, .withoutPlatformSettings = true});
    const int after = countProcEntries();
    ASSERT_EQ(result.status, 0) << result.err;

    std::istringstream lines(result.out);
    std::string line;
    std::getline(lines, line); // blank
    std::getline(lines, line);
    EXPECT_EQ(line, "QV v1.1");
    std::getline(lines, line); // blank
    std::getline(lines, line);
    EXPECT_EQ(line, "SID     PID    PPID   THR   CMD");
    int rows = 0;
    int threadSum = 0;
    bool sawItself = false;
    // The blank line that ends the table is consumed here, which leaves the second one to be
    // skipped before the next heading.
    while (std::getline(lines, line) && !line.empty()) {
        ++rows;
        unsigned sid = 0, pid = 0, ppid = 0;
        int threads = 0;
        char name[64] = "";
        // Four fields are enough, because a name may be empty. The scan set reads to the end of
        // the line, so a name with spaces stays whole, and 63 leaves room for the terminator.
        ASSERT_GE(
            std::sscanf(line.c_str(), "%x %x %x %d %63[^\n]", &sid, &pid, &ppid, &threads, name), 4)
            << line;
        threadSum += threads;
        sawItself = sawItself || std::string(name) == "qv";
    }
    // qv itself runs while it looks, and other processes come and go meanwhile.
    const int low = std::min(before, after) - std::max(before, after) / 10 - 2;
    // With 200 entries before and 210 after, between 177 and 233 rows pass: a tenth of the larger
    // count plus 2 on either side.
    const int high = std::max(before, after) + std::max(before, after) / 10 + 2;
    EXPECT_GE(rows, low);
    EXPECT_LE(rows, high);
    EXPECT_TRUE(sawItself) << result.out;

    std::getline(lines, line); // second blank
    std::getline(lines, line);
    EXPECT_EQ(line, "S            PID   PPID   TID    PRI    CMD");
    int threadRows = 0;
    while (std::getline(lines, line) && !line.empty())
        ++threadRows;
    // Exact in spite of processes that come and go, since both tables of a run describe the same
    // snapshot.
    EXPECT_EQ(threadRows, threadSum);
    // Holds if every listed process has at least one thread.
    EXPECT_GE(threadRows, rows);
}

} // namespace
