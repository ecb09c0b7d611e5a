/*
 * Tests the DosQProcStatus call against made-up /proc trees and, at the end, against the running
 * system. A test fills a FakeProcTree, points PROCSTATUS_PROC at it, makes the call into a 64 KB
 * segment and decodes the written bytes with decodeChain, so expectations are about the records a
 * client would read. Lookups such as procstatusLiveIdentity and procstatusSystemIds are asked
 * after a snapshot, with the ids that it handed out. The environment variables, the kernel thread
 * switch and what the call remembers between snapshots belong to the whole process; tests that
 * need a fresh start or a lower descriptor limit therefore run in a child process.
 */
#include "DecodedChain.h"
#include "FakeProc.h"
#include "procstatus/DosQProcStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A fake /proc tree read through the status call.
class LiveSource : public testing::Test {
  protected:
    FakeProcTree tree;
    // A whole 16-bit segment, so that offset plus size can be tested up to its edge. The 0xEE
    // filling lets a test tell bytes that were written from bytes that were left alone.
    std::vector<std::uint8_t> segment = std::vector<std::uint8_t>(65536, 0xEE);

    // PROCSTATUS_CAPTURE is cleared so that a value from the developer's shell cannot reach the
    // test. Each test has a tree of its own, so the code under test has to follow the variable as
    // it stands at the call and may not hold on to the first path it saw.
    void SetUp() override {
        unsetenv("PROCSTATUS_CAPTURE");
        setenv("PROCSTATUS_PROC", tree.root.c_str(), 1);
    }
    // The switch is process-wide: a test that turned kernel threads off would otherwise change
    // what the following tests see. Restoring it here also covers tests that stop early at an
    // ASSERT.
    void TearDown() override {
        unsetenv("PROCSTATUS_PROC");
        procstatusIncludeKernelThreads(true);
    }

    // Returns the raw result code and leaves the segment undecoded, for tests that expect the call
    // to fail.
    std::uint16_t call(std::uint16_t size = STATUS_BUFFER_SIZE) {
        return DosQProcStatus(FarPointer{segment.data(), STATUS_SEGMENT_BASE}, size);
    }
    // A failed call is recorded with EXPECT, not ASSERT, because a function that returns a value
    // cannot use ASSERT. Decoding goes on with whatever the segment then holds.
    DecodedChain snapshot(std::uint16_t size = STATUS_BUFFER_SIZE) {
        EXPECT_EQ(call(size), PROCSTATUS_NO_ERROR);
        return decoded(size);
    }
    // The view starts at the same offset that call() passed in the far pointer. The base is given
    // as well as the address, since the decoder receives a plain pointer that does not show its
    // offset within the segment.
    DecodedChain decoded(std::uint16_t size = STATUS_BUFFER_SIZE) {
        return decodeChain(
            StatusBufferView{segment.data() + STATUS_SEGMENT_BASE, size, STATUS_SEGMENT_BASE});
    }
};

// Processes are added as 300, 42, 1 and must come back as 1, 42, 300. The order string has one
// letter per record: all processes, then all modules, then the threads grouped by process, here 1,
// 4 and 1 of them.
TEST_F(LiveSource, RecordsComeInOrderWithThreadsNumberedWithinTheirProcess) {
    tree.add({.pid = 300, .name = "late", .parentPid = 42});
    // Threads listed out of order, one with a Linux tid below its pid.
    tree.add({.pid = 42,
              .name = "server",
              .parentPid = 1,
              .threads = {{.tid = 50}, {.tid = 42}, {.tid = 10}, {.tid = 45}}});
    tree.add({.pid = 1, .name = "init", .parentPid = 0, .sessionId = 0});
    // These three names are not plain numbers, and "12a" merely starts like one. Taking its
    // leading digits would produce a fourth process, numbered 12.
    tree.addOther("self");
    tree.addOther("sys");
    tree.addOther("12a");

    const DecodedChain chain = snapshot();
    EXPECT_EQ(chain.end, ChainEnd::endRecord);
    EXPECT_EQ(chain.order, "PPP"
                           "MMM"
                           "T"
                           "TTTT"
                           "T");
    ASSERT_EQ(chain.processes.size(), 3u);
    // The module handle is copied from the record itself because its value is the call's own
    // choice; the comparison thus checks the other three fields.
    EXPECT_EQ(chain.processes[0], (DecodedProcess{1, 0, 0, chain.processes[0].moduleHandle}));
    EXPECT_EQ(chain.processes[1].pid, 42);
    EXPECT_EQ(chain.processes[1].parentPid, 1);
    EXPECT_EQ(chain.processes[2].pid, 300);
    EXPECT_EQ(chain.processes[2].parentPid, 42);

    // Process and thread number are packed into one value to compare the whole sequence at once:
    // process 42, thread 3 gives 4203. The largest, 300 * 100 + 1 = 30001, still fits in 16 bits.
    std::vector<std::uint16_t> order;
    for (const DecodedThread& t : chain.threads)
        order.push_back(static_cast<std::uint16_t>(t.pid * 100 + t.tid));
    // Main thread first, then 10, 45, 50.
    EXPECT_EQ(order, (std::vector<std::uint16_t>{101, 4201, 4202, 4203, 4204, 30001}));
    EXPECT_EQ(chain.nameOf(300), "late");
}

// Seven processes give five modules: the two bash processes share one, and the zombie has none.
TEST_F(LiveSource, OneModulePerCommandNameZombiesWithout) {
    tree.add({.pid = 2, .name = "kthreadd", .parentPid = 0, .sessionId = 0, .flags = 0x00208040});
    tree.add({.pid = 10,
              .name = "kworker/0:1-events",
              .state = 'I',
              .parentPid = 2,
              .sessionId = 0,
              .flags = 0x04208060});
    tree.add({.pid = 20, .name = "bash"});
    tree.add({.pid = 21, .name = "bash"});
    // The stat line puts the command name in parentheses, and the name may hold parentheses and
    // spaces itself. A reader that stops at the first closing one would cut this to "(sd-pam" and
    // misread every field after it; the last closing one ends the name.
    tree.add({.pid = 22, .name = "(sd-pam) x) y", .parentPid = 20});
    tree.add({.pid = 23, .name = "my prog", .parentPid = 20});
    tree.add({.pid = 24, .name = "defunct", .state = 'Z', .parentPid = 20});

    const DecodedChain chain = snapshot();
    ASSERT_EQ(chain.end, ChainEnd::endRecord);
    EXPECT_EQ(chain.modules.size(), 5u);
    EXPECT_EQ(chain.nameOf(2), "kthreadd");
    EXPECT_EQ(chain.nameOf(10), "kworker/0:1-events");
    EXPECT_EQ(chain.process(20)->moduleHandle, chain.process(21)->moduleHandle);
    EXPECT_EQ(chain.nameOf(21), "bash");
    EXPECT_EQ(chain.nameOf(22), "(sd-pam) x) y");
    EXPECT_EQ(chain.nameOf(23), "my prog");
    // A zombie names no module, and no module carries its name.
    const std::uint16_t zombieModule = chain.process(24)->moduleHandle;
    // The zombie's handle field is still filled with something, so the test makes sure that it
    // matches no module record, which a client following the handle could mistake for the zombie's
    // program.
    for (const DecodedModule& m : chain.modules) {
        EXPECT_NE(m.handle, zombieModule);
        EXPECT_NE(m.name, "defunct");
    }
    ASSERT_EQ(chain.threadsOf(24).size(), 1u);
    EXPECT_EQ(chain.threadsOf(24)[0].state, 1); // Zombie
}

// The leader's Z alone must not cost the process its module. Thread 31 is still running, so this
// differs from the zombie in the test above, which has no live thread.
TEST_F(LiveSource, AProcessWithALiveThreadBehindAZombieLeaderKeepsItsModule) {
    tree.add({.pid = 30,
              .name = "worker",
              .state = 'Z',
              .threads = {{.tid = 30, .state = 'Z'}, {.tid = 31, .state = 'R'}}});
    const DecodedChain chain = snapshot();
    EXPECT_EQ(chain.nameOf(30), "worker");
}

TEST_F(LiveSource, TaskStatesMapThroughOneTable) {
    const std::string letters = "RSDITtZXP";
    const std::vector<std::uint16_t> expected = {2, 3, 3, 3, 4, 4, 1, 1, 3};
    FakeProcess process{.pid = 5, .name = "states"};
    // Tids rise with the index, from 5 for R to 13 for P. Threads are reported by ascending tid
    // after the main one, so threads[i] is the thread with letters[i].
    for (std::size_t i = 0; i < letters.size(); ++i)
        process.threads.push_back({.tid = static_cast<pid_t>(5 + i), .state = letters[i]});
    tree.add(process);
    // The result is kept in a vector of its own, as the decoded chain is a temporary that is gone
    // after this statement.
    const std::vector<DecodedThread> threads = snapshot().threadsOf(5);
    ASSERT_EQ(threads.size(), letters.size());
    for (std::size_t i = 0; i < letters.size(); ++i)
        EXPECT_EQ(threads[i].state, expected[i]) << "state " << letters[i];
}

// The high byte is the class and the low byte a level from 0 to 31. 0x20F is thus class 2, level
// 15, or 2 * 256 + 15 = 527.
TEST_F(LiveSource, PriorityIsClassTimes256PlusLevel) {
    struct Case {
        int policy, nice, rtPriority;
        std::uint16_t expected;
    };
    // The regular levels agree with (19 - nice) * 31 / 39 in whole numbers: nice 0 gives 589 / 39
    // = 15, nice 10 gives 279 / 39 = 7, and the ends give 0 and 31. Real-time priorities 1 to 99
    // likewise span levels 0 to 31 of class 3.
    const std::vector<Case> cases = {
        {0, 0, 0, 0x20F},   // SCHED_OTHER, nice 0: regular, middle level
        {0, 19, 0, 0x200},  // lowest nice: regular level 0
        {0, -20, 0, 0x21F}, // highest nice: regular level 31
        {3, 10, 0, 0x207},  // SCHED_BATCH is regular too
        {5, 0, 0, 0x100},   // SCHED_IDLE: idle class
        {1, 0, 1, 0x300},   // SCHED_FIFO: time-critical by real-time priority
        {2, 0, 99, 0x31F},  // SCHED_RR
        {6, 0, 0, 0x31F},   // SCHED_DEADLINE: the top
        {42, 0, 0, 0x20F},  // an unknown policy reads as SCHED_OTHER
    };
    // One process carries all the cases, one thread per case, with tids rising from 100 so that
    // thread i of the result belongs to case i.
    FakeProcess process{.pid = 100, .name = "prio"};
    for (std::size_t i = 0; i < cases.size(); ++i)
        process.threads.push_back({.tid = static_cast<pid_t>(100 + i),
                                   .policy = cases[i].policy,
                                   .nice = cases[i].nice,
                                   .rtPriority = cases[i].rtPriority});
    tree.add(process);
    const std::vector<DecodedThread> threads = snapshot().threadsOf(100);
    ASSERT_EQ(threads.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(threads[i].priority, cases[i].expected)
            << "policy " << cases[i].policy << " nice " << cases[i].nice;
}

// Processes and threads can end between the listing and the reading of their files. A process that
// cannot be read fully must leave no trace: no process record, no thread and no module that nobody
// else names.
TEST_F(LiveSource, WhatVanishesWhileReadIsLeftOutWhole) {
    tree.add({.pid = 1, .name = "init", .parentPid = 0});
    tree.add({.pid = 7, .name = "nostat", .withoutStat = true});
    // Its stat says two threads, but the thread list is gone.
    tree.add({.pid = 8,
              .name = "notasks",
              .threads = {{.tid = 8}, {.tid = 80}},
              .withoutTaskDir = true});
    // Losing a thread is different from losing the process: the process stays and just the
    // unreadable thread is dropped.
    tree.add({.pid = 11,
              .name = "partial",
              .threads = {{.tid = 11}, {.tid = 12, .withoutStat = true}, {.tid = 13}}});
    const DecodedChain chain = snapshot();
    ASSERT_EQ(chain.end, ChainEnd::endRecord);
    ASSERT_EQ(chain.processes.size(), 2u);
    EXPECT_EQ(chain.processes[0].pid, 1);
    EXPECT_EQ(chain.processes[1].pid, 11);
    for (const DecodedThread& t : chain.threads)
        EXPECT_TRUE(t.pid == 1 || t.pid == 11) << "thread of vanished process " << t.pid;
    // Tids 11 and 13 remain and are numbered 1 and 2. The numbers are given after the unreadable
    // thread is dropped, so its absence leaves no gap.
    const std::vector<DecodedThread> partial = chain.threadsOf(11);
    ASSERT_EQ(partial.size(), 2u);
    EXPECT_EQ(partial[0].tid, 1);
    EXPECT_EQ(partial[1].tid, 2);
    for (const DecodedModule& m : chain.modules)
        EXPECT_TRUE(m.name == "init" || m.name == "partial") << m.name;
}

// Descriptors and other knowledge kept between snapshots must not show old data. Between the
// second and third snapshot a process is renamed, one ends, one arrives, and threads are swapped
// or added.
TEST_F(LiveSource, EverySnapshotIsFresh) {
    tree.add({.pid = 1, .name = "init", .parentPid = 0});
    tree.add({.pid = 20, .name = "server", .threads = {{.tid = 20}, {.tid = 21}, {.tid = 22}}});
    tree.add({.pid = 30, .name = "leaving"});
    snapshot();
    snapshot(); // descriptors kept from the first read are used now

    // Pid 20 keeps its thread count of three while tid 22 gives way to 23. A reader that trusted
    // an unchanged count would go on reporting the old thread.
    tree.add({.pid = 20,
              .name = "renamed",
              .threads = {{.tid = 20, .state = 'R'},
                          {.tid = 21, .state = 'T'},
                          {.tid = 23, .state = 'R'}}});
    tree.remove(30);
    tree.add({.pid = 40, .name = "arrived"});
    // Here the process and its name stay the same and just the thread count grows, from one to
    // two.
    tree.add({.pid = 1, .name = "init", .parentPid = 0, .threads = {{.tid = 1}, {.tid = 2}}});
    const DecodedChain chain = snapshot();
    ASSERT_EQ(chain.processes.size(), 3u);
    EXPECT_EQ(chain.processes[0].pid, 1);
    EXPECT_EQ(chain.processes[1].pid, 20);
    EXPECT_EQ(chain.processes[2].pid, 40);
    EXPECT_EQ(chain.nameOf(20), "renamed");
    EXPECT_EQ(chain.nameOf(40), "arrived");
    EXPECT_EQ(chain.threadsOf(1).size(), 2u);
    const std::vector<DecodedThread> server = chain.threadsOf(20);
    ASSERT_EQ(server.size(), 3u);
    EXPECT_EQ(server[0].state, 2); // main thread now ready
    EXPECT_EQ(server[1].state, 4); // 21 now frozen
    EXPECT_EQ(server[2].state, 2); // 23 took the place of 22, which was blocked
}

// The newest pid stays at 30 for the first two snapshots, which says that nothing new was started.
// Pid 30 must still disappear in the second one, so an unchanged newest pid does not excuse the
// call from reading the known processes again.
TEST_F(LiveSource, WhileNoPidIsHandedOutOnlyEndedProcessesChange) {
    tree.setNewestPid(30);
    tree.add({.pid = 1, .name = "init", .parentPid = 0});
    tree.add({.pid = 30, .name = "ending"});
    EXPECT_EQ(snapshot().processes.size(), 2u);

    writeTextFile(tree.root + "/30/stat", ""); // reads as gone, as /proc does
    const DecodedChain ended = snapshot();
    ASSERT_EQ(ended.processes.size(), 1u);
    EXPECT_EQ(ended.processes[0].pid, 1);

    // The arrival and the higher newest pid go together, as on a real system, and the very next
    // snapshot has to contain the new process.
    tree.add({.pid = 31, .name = "started"});
    tree.setNewestPid(31);
    const DecodedChain started = snapshot();
    ASSERT_EQ(started.processes.size(), 2u);
    EXPECT_EQ(started.nameOf(31), "started");
}

// A tree that cannot be opened is a read error, not an empty system.
TEST_F(LiveSource, AMissingTreeFailsWithOneLine) {
    setenv("PROCSTATUS_PROC", (tree.root + "/missing").c_str(), 1);
    CaptureStderr();
    EXPECT_EQ(call(), PROCSTATUS_ERROR_READ);
    const std::string err = GetCapturedStderr();
    // Counting line ends proves that the failure is reported once. The path must appear in the
    // message so that the user can see which directory was tried.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("missing"), std::string::npos) << err;
}

// No processes is a valid answer: the call succeeds and the chain consists of its end record
// alone.
TEST_F(LiveSource, AnEmptyTreeGivesAnEmptyChain) {
    const DecodedChain chain = snapshot();
    EXPECT_EQ(chain.end, ChainEnd::endRecord);
    EXPECT_EQ(chain.order, "");
}

// Both refusals have to come before anything is written. The captured text is dropped unchecked,
// but it must be fetched, because gtest allows just one stderr capture at a time and the next test
// may start its own.
TEST_F(LiveSource, ABufferOutsideItsSegmentIsRefused) {
    CaptureStderr();
    // 0x1000 + 0xF100 = 0x10100, which is 256 bytes past the 64 KB segment, although offset and
    // size both fit in 16 bits. The sum has to be taken in a wider type, or it would wrap to 0x100
    // and look valid.
    EXPECT_EQ(DosQProcStatus(FarPointer{segment.data(), 0x1000}, 0xF100), PROCSTATUS_ERROR_BUFFER);
    // The end record takes 4 bytes, so 3 bytes cannot hold even an empty chain.
    EXPECT_EQ(DosQProcStatus(FarPointer{segment.data(), 256}, 3), PROCSTATUS_ERROR_BUFFER);
    GetCapturedStderr();
}

// The size used comes to 72 + 51 + 4 + 90 + 10 = 227 bytes. The last 10 are too few for an 18-byte
// thread record, so 5 of the 30 threads fit and 25 are reported as left out.
TEST_F(LiveSource, AFullBufferKeepsEveryProcessAndItsModuleThenThreadsWhileTheyFit) {
    for (pid_t pid = 1; pid <= 3; ++pid) {
        FakeProcess process{.pid = pid * 100, .name = "p" + std::to_string(pid)};
        for (pid_t t = 0; t < 10; ++t)
            process.threads.push_back({.tid = pid * 100 + t});
        tree.add(process);
    }
    // Three process records, three modules with two-letter names, the end,
    // and room for five thread records and a few bytes.
    const std::uint16_t size = 3 * 24 + 3 * (14 + 3) + 4 + 5 * 18 + 10;
    CaptureStderr();
    const DecodedChain chain = snapshot(size);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(chain.end, ChainEnd::endRecord);
    EXPECT_EQ(chain.order, "PPPMMMTTTTT");
    // Threads are taken in process order, so the five that fit all belong to the first process;
    // they are not shared out among the three.
    for (const DecodedThread& t : chain.threads)
        EXPECT_EQ(t.pid, 100);
    EXPECT_NE(err.find("25 threads left out"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Nothing is written past the size given.
    EXPECT_EQ(segment[STATUS_SEGMENT_BASE + size], 0xEE);
}

// When not even the processes fit, those that are written still have their module and the chain
// still has its end, so a client can walk it as usual.
TEST_F(LiveSource, ABufferTooSmallForAllProcessesStillEndsWell) {
    for (pid_t pid = 1; pid <= 10; ++pid)
        tree.add({.pid = pid, .name = "same"});
    // All ten processes share the module "same", 14 bytes plus 5 for the name and its zero. That
    // makes 96 + 19 + 4 = 119 bytes for four processes; a fifth would need 24 more, so 6 are left
    // out and no thread fits.
    const std::uint16_t size = 4 * 24 + (14 + 5) + 4;
    CaptureStderr();
    const DecodedChain chain = snapshot(size);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(chain.end, ChainEnd::endRecord);
    EXPECT_EQ(chain.order, "PPPPM");
    EXPECT_NE(err.find("6 processes"), std::string::npos) << err;
}

// A pid can be used again by a later process, so the pid together with the start time is what
// tells one process from another.
TEST_F(LiveSource, LiveIdentityNamesTheRealProcessAndItsStartTime) {
    tree.add({.pid = 77, .name = "target", .startTime = 123456789});
    snapshot();
    LiveProcessIdentity identity{};
    ASSERT_TRUE(procstatusLiveIdentity(77, &identity));
    EXPECT_EQ(identity.pid, 77);
    EXPECT_EQ(identity.startTime, 123456789u);
    // An id that the snapshot did not give is refused, and so, below, is 77 once a later snapshot
    // has found its process gone.
    EXPECT_FALSE(procstatusLiveIdentity(78, &identity));
    tree.remove(77);
    snapshot();
    EXPECT_FALSE(procstatusLiveIdentity(77, &identity));
}

// The ids of a snapshot, each once.
void expectUniqueIds(const DecodedChain& chain) {
    std::set<std::uint16_t> ids;
    for (const DecodedProcess& p : chain.processes) {
        // Zero is ruled out because it stands for "no parent" in the records; a process with that
        // id could not be told from the absence of one. The set's insert reports false for a
        // repeated id.
        EXPECT_NE(p.pid, 0);
        EXPECT_TRUE(ids.insert(p.pid).second) << "id " << p.pid << " given twice";
    }
}

TEST_F(LiveSource, WideIdsGetStandInsThatAreFreeStableAndMapBack) {
    tree.add({.pid = 1, .name = "init", .parentPid = 0});
    tree.add({.pid = 65534, .name = "small", .parentPid = 1});
    tree.add(
        {.pid = 70000, .name = "leader", .parentPid = 1, .sessionId = 70000, .startTime = 555});
    tree.add({.pid = 4000000, .name = "child", .parentPid = 70000, .sessionId = 70000});
    CaptureStderr();
    const DecodedChain first = snapshot();
    GetCapturedStderr();
    expectUniqueIds(first);
    ASSERT_EQ(first.processes.size(), 4u);
    // Small ids stay as they are; the wide ones get ids of their own, used
    // consistently for parent and session.
    EXPECT_NE(first.process(65534), nullptr);
    std::uint16_t leader = 0, child = 0;
    for (const DecodedProcess& p : first.processes) {
        if (first.nameOf(p.pid) == "leader")
            leader = p.pid;
        if (first.nameOf(p.pid) == "child")
            child = p.pid;
    }
    ASSERT_NE(leader, 0);
    ASSERT_NE(child, 0);
    EXPECT_EQ(first.process(leader)->sessionId, leader);
    EXPECT_EQ(first.process(child)->parentPid, leader);
    EXPECT_EQ(first.process(child)->sessionId, leader);
    LiveProcessIdentity identity{};
    ASSERT_TRUE(procstatusLiveIdentity(leader, &identity));
    EXPECT_EQ(identity.pid, 70000);
    EXPECT_EQ(identity.startTime, 555u);

    // A real process now holds the number of a stand-in: the stand-in stays
    // with its process and the newcomer is given another id.
    tree.add({.pid = leader, .name = "newcomer", .parentPid = 1});
    tree.add({.pid = child, .name = "newcomer", .parentPid = 1});
    CaptureStderr();
    const DecodedChain second = snapshot();
    GetCapturedStderr();
    expectUniqueIds(second);
    EXPECT_EQ(second.nameOf(leader), "leader");
    EXPECT_EQ(second.nameOf(child), "child");
    EXPECT_EQ(second.process(child)->parentPid, leader);
    std::size_t newcomers = 0;
    for (const DecodedProcess& p : second.processes)
        newcomers += second.nameOf(p.pid) == "newcomer";
    EXPECT_EQ(newcomers, 2u);
    // The id must still lead to the wide process: a program that chose "leader" in the first
    // snapshot would otherwise act on the newcomer, whose real pid is that very number.
    ASSERT_TRUE(procstatusLiveIdentity(leader, &identity));
    EXPECT_EQ(identity.pid, 70000);
}

// Task flags as Linux shows them in field 9 of the stat line.
constexpr unsigned long USER_FLAGS = 0x00400100;
constexpr unsigned long KTHREADD_FLAGS = 0x00208040; // PF_KTHREAD among others
constexpr unsigned long WORKER_FLAGS = 0x04208060;   // PF_KTHREAD, PF_WQ_WORKER, ...

// A machine as Linux shows it: init and kthreadd at the roots, kernel
// workers below kthreadd, a helper program that a worker started, and the
// user's processes, some with pids above 65535. One user program shares its
// name with a kernel worker.
void addMachine(FakeProcTree& tree) {
    tree.add({.pid = 1, .name = "systemd", .parentPid = 0, .sessionId = 1});
    tree.add(
        {.pid = 2, .name = "kthreadd", .parentPid = 0, .sessionId = 0, .flags = KTHREADD_FLAGS});
    tree.add({.pid = 3,
              .name = "rcu_gp",
              .state = 'I',
              .parentPid = 2,
              .sessionId = 0,
              .flags = WORKER_FLAGS});
    tree.add({.pid = 15,
              .name = "kworker/0:1-events",
              .state = 'I',
              .parentPid = 2,
              .sessionId = 0,
              .flags = WORKER_FLAGS});
    // This one runs an ordinary program, so it has no kernel flags although its parent, 15, is a
    // kernel worker. It shows what becomes of a child whose parent is hidden.
    tree.add({.pid = 400, .name = "modprobe", .parentPid = 15, .sessionId = 0});
    tree.add({.pid = 900, .name = "sshd", .parentPid = 1, .sessionId = 900});
    tree.add({.pid = 70000,
              .name = "bash",
              .parentPid = 900,
              .sessionId = 70000,
              .threads = {{.tid = 70000}, {.tid = 70001}}});
    tree.add({.pid = 4000000, .name = "vim", .parentPid = 70000, .sessionId = 70000});
    // Shares its name with kernel thread 3. Hiding kernel threads must therefore not remove the
    // module "rcu_gp", which this process still needs.
    tree.add({.pid = 4000001, .name = "rcu_gp", .parentPid = 70000, .sessionId = 70000});
}

// The snapshot id that the chain gives the process with this system pid.
std::uint16_t idOf(const DecodedChain& chain, std::uint32_t systemPid) {
    // Relies on extras and processes running in parallel, entry i of both describing the same
    // process. If the pid is absent the test is marked as failed but goes on, with 0 as the id.
    for (std::size_t i = 0; i < chain.processes.size(); ++i)
        if (chain.extras[i].systemPid == systemPid)
            return chain.processes[i].pid;
    ADD_FAILURE() << "no record of pid " << systemPid;
    return 0;
}

TEST_F(LiveSource, KernelThreadsAreMarkedAndEveryRecordCarriesTheSystemsIds) {
    addMachine(tree);
    const DecodedChain chain = snapshot();
    ASSERT_EQ(chain.processes.size(), 9u);
    struct Expected {
        std::uint32_t pid, parentPid, sessionId;
        bool kernelThread;
    };
    const std::vector<Expected> expected = {
        {1, 0, 1, false},
        {2, 0, 0, true},
        {3, 2, 0, true},
        {15, 2, 0, true},
        {400, 15, 0, false},
        {900, 1, 900, false},
        {70000, 900, 70000, false},
        {4000000, 70000, 70000, false},
        {4000001, 70000, 70000, false},
    };
    for (const Expected& e : expected) {
        const DecodedExtra extra = chain.extraOf(idOf(chain, e.pid));
        EXPECT_EQ(extra, (DecodedExtra{e.pid, e.parentPid, e.sessionId, e.kernelThread}))
            << "pid " << e.pid;
    }
    // The ids the programs show come from those bytes, stand-ins or not.
    for (const Expected& e : expected) {
        SystemProcessIds ids{};
        ASSERT_TRUE(procstatusSystemIds(idOf(chain, e.pid), &ids)) << "pid " << e.pid;
        EXPECT_EQ(ids.pid, static_cast<pid_t>(e.pid));
        EXPECT_EQ(ids.parentPid, static_cast<pid_t>(e.parentPid));
        EXPECT_EQ(ids.sessionId, static_cast<pid_t>(e.sessionId));
    }
    // An id that no record carries gives false instead of a filled structure.
    SystemProcessIds none{};
    EXPECT_FALSE(procstatusSystemIds(4242, &none));
}

// The cases separate the signs that might mark a kernel thread: flag, name and parent. The bit
// 0x00200000 is set in KTHREADD_FLAGS and WORKER_FLAGS and clear in USER_FLAGS; without it, just
// the name "kthreadd" together with parent 0 is accepted.
TEST_F(LiveSource, TheFlagMarksAKernelThreadAndKthreaddIsKnownWithoutIt) {
    struct Case {
        unsigned long flags;
        const char* name;
        pid_t parentPid;
        bool kernelThread;
    };
    const std::vector<Case> cases = {
        {KTHREADD_FLAGS, "kthreadd", 0, true}, {WORKER_FLAGS, "kworker/u8:2", 2, true},
        {0x00200000, "odd", 5, true},          // the flag alone decides
        {USER_FLAGS, "kthreadd", 0, true},     // an older kernel's kthreadd
        {USER_FLAGS, "kthreadd", 1, false},    // a program of that name
        {USER_FLAGS, "kworker/0:0", 2, false}, // the parent does not make one
    };
    // The pid encodes the case, 100 + i, so each result can be found again without relying on the
    // record order or on names, one of which occurs three times.
    for (std::size_t i = 0; i < cases.size(); ++i)
        tree.add({.pid = static_cast<pid_t>(100 + i),
                  .name = cases[i].name,
                  .parentPid = cases[i].parentPid,
                  .flags = cases[i].flags});
    const DecodedChain chain = snapshot();
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(chain.extraOf(static_cast<std::uint16_t>(100 + i)).kernelThread,
                  cases[i].kernelThread)
            << cases[i].name << " flags " << std::hex << cases[i].flags;
}

// Hiding reaches every kind of record: processes, modules, threads and parent links must agree
// with each other afterwards.
TEST_F(LiveSource, KernelThreadsStayOutWhenTheProgramSaysSo) {
    addMachine(tree);
    procstatusIncludeKernelThreads(false);
    const DecodedChain hidden = snapshot();
    ASSERT_EQ(hidden.end, ChainEnd::endRecord);
    std::set<std::uint32_t> pids;
    for (const DecodedExtra& extra : hidden.extras) {
        pids.insert(extra.systemPid);
        EXPECT_FALSE(extra.kernelThread);
    }
    EXPECT_EQ(pids, (std::set<std::uint32_t>{1, 400, 900, 70000, 4000000, 4000001}));
    // No module that only kernel threads name, no thread of theirs.
    std::set<std::string> names;
    for (const DecodedModule& m : hidden.modules)
        names.insert(m.name);
    EXPECT_EQ(names,
              (std::set<std::string>{"systemd", "modprobe", "sshd", "bash", "vim", "rcu_gp"}));
    // Six processes remain and bash has two threads, which makes seven.
    EXPECT_EQ(hidden.threads.size(), 7u);
    // A thread whose process has no record would leave the client with a dangling owner.
    for (const DecodedThread& t : hidden.threads)
        EXPECT_NE(hidden.process(t.pid), nullptr);
    // The helper a worker started stands as a root; its real parent is still shown.
    const std::uint16_t helper = idOf(hidden, 400);
    EXPECT_EQ(hidden.process(helper)->parentPid, 0);
    // The record's parent is 0 because process 15 has no record to point to, while the lookup
    // keeps 15. The two answers differ on purpose: one keeps the tree in the buffer closed, the
    // other tells what the system says.
    SystemProcessIds ids{};
    ASSERT_TRUE(procstatusSystemIds(helper, &ids));
    EXPECT_EQ(ids.parentPid, 15);

    // Turning the switch back takes effect with the next snapshot, and the helper is attached to
    // its worker again.
    procstatusIncludeKernelThreads(true);
    const DecodedChain shown = snapshot();
    EXPECT_EQ(shown.processes.size(), 9u);
    EXPECT_EQ(shown.process(idOf(shown, 400))->parentPid, 15);
    EXPECT_EQ(shown.nameOf(2), "kthreadd");
}

// Processes u1 to u3 (pids 10, 20, 30) with three threads each, and kernel
// threads k1 and k2 (pids 2 and 5) with one each.
void addCrowd(FakeProcTree& tree) {
    for (pid_t pid : {10, 20, 30})
        tree.add({.pid = pid,
                  .name = "u" + std::to_string(pid / 10),
                  .threads = {{.tid = pid}, {.tid = pid + 1}, {.tid = pid + 2}}});
    tree.add({.pid = 2, .name = "k1", .parentPid = 0, .flags = WORKER_FLAGS});
    tree.add({.pid = 5, .name = "k2", .parentPid = 2, .flags = WORKER_FLAGS});
}

// Space is given out in the order user processes, kernel threads, user threads, threads of kernel
// threads. The records are nevertheless written by pid, so k1 (pid 2) precedes u1 although it was
// the last process to win a place in the first case.
TEST_F(LiveSource, AFullBufferKeepsUserProcessesThenKernelThreadsThenThreads) {
    addCrowd(tree);
    // Record sizes in bytes. A module is 14 plus its name with the closing zero, 3 for names such
    // as "u1". One process with a module of its own thus costs 24 + 17 = 41.
    constexpr std::uint16_t end = 4, process = 24, module = 14 + 3, thread = 18;
    struct Case {
        const char* what;
        std::uint16_t size;
        std::string order;
        std::vector<std::uint16_t> pids;
        std::vector<std::uint16_t> threadOwners;
        const char* note;
    };
    // The crowd has 9 user threads and 2 kernel ones, 11 in all. The first size is 4 + 4 * 41 + 10
    // = 178: four processes fit and the spare 10 bytes hold no thread. The third has room for ten
    // threads, which takes the nine of the users and one of pid 2.
    const std::vector<Case> cases = {
        {"every user process and one kernel thread",
         end + 4 * (process + module) + 10,
         "PPPPMMMM",
         {2, 10, 20, 30},
         {},
         "1 kernel thread and 11 threads left out"},
        {"every process and two threads of the first user process",
         end + 5 * (process + module) + 2 * thread + 10,
         "PPPPPMMMMMTT",
         {2, 5, 10, 20, 30},
         {10, 10},
         "9 threads left out"},
        {"the user's threads before the kernel's",
         end + 5 * (process + module) + 10 * thread,
         "PPPPPMMMMMTTTTTTTTTT",
         {2, 5, 10, 20, 30},
         {2, 10, 10, 10, 20, 20, 20, 30, 30, 30},
         "1 thread left out"},
        {"some user processes only",
         end + 2 * (process + module) + 10,
         "PPMM",
         {10, 20},
         {},
         "1 process, 2 kernel threads and 11 threads left out"},
    };
    // Every case expects its own note, even the second, which leaves out less than the first. The
    // buffer size changes from case to case here, unlike in the wavering test below.
    for (const Case& c : cases) {
        CaptureStderr();
        const DecodedChain chain = snapshot(c.size);
        const std::string err = GetCapturedStderr();
        EXPECT_EQ(chain.end, ChainEnd::endRecord) << c.what;
        EXPECT_EQ(chain.order, c.order) << c.what;
        std::vector<std::uint16_t> pids, owners;
        for (const DecodedProcess& p : chain.processes)
            pids.push_back(p.pid);
        for (const DecodedThread& t : chain.threads)
            owners.push_back(t.pid);
        EXPECT_EQ(pids, c.pids) << c.what;
        EXPECT_EQ(owners, c.threadOwners) << c.what;
        // The whole text is compared, which fixes the wording too: singular and plural, the comma
        // and "and" between parts, and that kinds with nothing left out go unmentioned.
        EXPECT_EQ(err, std::string("procstatus: the status buffer is full: ") + c.note + "\n")
            << c.what;
    }
}

// The size is exact: 4 + 123 + 162 = 289 bytes for three user processes with their modules and
// nine threads. Any byte set aside for the hidden kernel threads would push a thread out and
// produce a note.
TEST_F(LiveSource, KernelThreadsLeftOutByChoiceAreNoShortfall) {
    addCrowd(tree);
    procstatusIncludeKernelThreads(false);
    constexpr std::uint16_t size = 4 + 3 * (24 + 17) + 9 * 18;
    CaptureStderr();
    const DecodedChain chain = snapshot(size);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(chain.order, "PPPMMMTTTTTTTTT");
}

// Programs refresh again and again, so a note on every snapshot would flood standard error. Three
// equal snapshots give one line; u3's fourth thread raises the shortfall from 9 to 10, and three
// more snapshots add one further line.
TEST_F(LiveSource, TheShortfallIsToldOnceAndAgainOnlyWhenItChanges) {
    addCrowd(tree);
    constexpr std::uint16_t size = 4 + 5 * (24 + 17) + 2 * 18 + 10;
    CaptureStderr();
    for (int i = 0; i < 3; ++i)
        snapshot(size);
    tree.add(
        {.pid = 30, .name = "u3", .threads = {{.tid = 30}, {.tid = 31}, {.tid = 32}, {.tid = 33}}});
    tree.setNewestPid(33);
    for (int i = 0; i < 3; ++i)
        snapshot(size);
    EXPECT_EQ(GetCapturedStderr(), "procstatus: the status buffer is full: 9 threads left out\n"
                                   "procstatus: the status buffer is full: 10 threads left out\n");
}

// A live system that wavers around the buffer's limit: the note comes when
// more is left out than was told, not on every refresh that differs.
TEST_F(LiveSource, AWaveringShortfallIsToldOnlyWhenItGrows) {
    // Room for all five processes and two threads, 255 bytes. With 11, 12 or 13 threads in the
    // tree, 9, 10 or 11 are left out.
    addCrowd(tree);
    constexpr std::uint16_t size = 4 + 5 * (24 + 17) + 2 * 18 + 10;
    const FakeProcess three{
        .pid = 30, .name = "u3", .threads = {{.tid = 30}, {.tid = 31}, {.tid = 32}}};
    const FakeProcess four = [&] {
        FakeProcess p = three;
        p.threads.push_back({.tid = 33});
        return p;
    }();
    const FakeProcess five = [&] {
        FakeProcess p = four;
        p.threads.push_back({.tid = 34});
        return p;
    }();
    // Set once, to the highest tid used below, so the growing and shrinking of u3 has to be
    // noticed while the newest pid stands still.
    tree.setNewestPid(34);
    snapshot(STATUS_BUFFER_SIZE); // everything fits: nothing told so far
    CaptureStderr();
    // The shortfalls run 9, 10, 9, 10, 9, 11, 10. A line is due where the highest number so far is
    // passed, at the first, second and sixth step; falling back and returning to 10 stays silent.
    for (const FakeProcess* u3 : {&three, &four, &three, &four, &three, &five, &four}) {
        tree.add(*u3);
        snapshot(size);
    }
    EXPECT_EQ(GetCapturedStderr(), "procstatus: the status buffer is full: 9 threads left out\n"
                                   "procstatus: the status buffer is full: 10 threads left out\n"
                                   "procstatus: the status buffer is full: 11 threads left out\n");
}

// The descriptor that opendir uses is counted as well. It is there in every count, so it cancels
// out when two counts are compared. The dot test skips the "." and ".." entries.
int countOpenFds() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    while (dirent* entry = readdir(fds))
        count += entry->d_name[0] != '.';
    closedir(fds);
    return count;
}

// Snapshots of a tree whose processes and threads come and go, with the
// descriptor limit lowered; the exit status says what went wrong, if anything.
int snapshotsUnderALowDescriptorLimit() {
    // Just the soft limit is lowered, and it stays so for the rest of the process, which is why
    // this function runs in a child.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 300; // leaves 44 for kept stat files
    setrlimit(RLIMIT_NOFILE, &limit);
    FakeProcTree tree;
    setenv("PROCSTATUS_PROC", tree.root.c_str(), 1);
    unsetenv("PROCSTATUS_CAPTURE");
    // Taken before the first snapshot, so that later differences show what the call keeps open.
    const int before = countOpenFds();
    std::vector<std::uint8_t> segment(65536);
    for (int round = 0; round < 12; ++round) {
        for (pid_t pid = 100; pid < 130; ++pid) {
            FakeProcess process{.pid = pid, .name = "p"};
            // Thread counts cycle from 1 to 4 and the tids of helpers shift with the round. Pid
            // 100 has one thread in round 0, and in round 1 two, 100 and 100 * 10 + 1 + 1 = 1002.
            // Descriptors kept for old tids thus go stale all the time.
            for (pid_t t = 0; t < 1 + (pid + round) % 4; ++t)
                process.threads.push_back({.tid = t == 0 ? pid : pid * 10 + t + round});
            tree.add(process);
        }
        // Rounds 2, 5, 8 and 11 take away one process, such as 102 in round 2. The next round's
        // loop adds it again, so a pid also comes back after its descriptors should have been
        // given up.
        if (round % 3 == 2)
            tree.remove(100 + round);
        if (DosQProcStatus(FarPointer{segment.data(), 256}, STATUS_BUFFER_SIZE) != 0)
            return 2;
        const DecodedChain chain =
            decodeChain(StatusBufferView{segment.data() + 256, STATUS_BUFFER_SIZE, 256});
        // The expected number is counted from the tree's own task directories, so it stays right
        // for removed processes, whose directory is gone. Threads beyond the descriptor budget
        // must be reported too, just without a kept descriptor.
        std::size_t expectedThreads = 0;
        for (pid_t pid = 100; pid < 130; ++pid) {
            const std::string tasks = tree.root + "/" + std::to_string(pid) + "/task";
            if (std::filesystem::exists(tasks))
                expectedThreads += static_cast<std::size_t>(
                    std::distance(std::filesystem::directory_iterator(tasks),
                                  std::filesystem::directory_iterator{}));
        }
        if (chain.threads.size() != expectedThreads)
            return 3;
        // Upper bound: the budget of 44 kept files plus two descriptors of tolerance. A leak that
        // grew with the rounds would soon pass it.
        if (countOpenFds() > before + 44 + 2)
            return 4;
        // More stat files than the budget: from the second snapshot on (the
        // first keeps none) every round ends with it full, so a closed
        // descriptor always gives its place back.
        if (round > 0 && countOpenFds() < before + 44)
            return 5;
    }
    return 0;
}

// The child's exit status carries the result: 0 for success, 2 for a failed call, 3 for a wrong
// thread count, 4 for too many open descriptors and 5 for too few. The empty pattern accepts any
// standard error output.
TEST(LiveSourceDescriptors, StayWithinTheBudgetAcrossManySnapshots) {
    // The threadsafe style starts the test program anew for the child instead of merely forking.
    // The child therefore begins without the descriptors and memory that earlier tests left in the
    // call's state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a process of its own, whose descriptor limit can be lowered.
    EXPECT_EXIT(std::exit(snapshotsUnderALowDescriptorLimit()), testing::ExitedWithCode(0), "");
}

TEST(LiveSourceNotice, StandInsGoUnannounced) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The records carry the system's ids beside the stand-ins, and the
    // programs show those: nothing to say on standard error.
    EXPECT_EXIT(
        {
            FakeProcTree tree;
            tree.add({.pid = 1, .name = "init", .parentPid = 0});
            tree.add({.pid = 80000, .name = "wide"});
            setenv("PROCSTATUS_PROC", tree.root.c_str(), 1);
            unsetenv("PROCSTATUS_CAPTURE");
            std::vector<std::uint8_t> segment(65536);
            for (int i = 0; i < 3; ++i)
                if (DosQProcStatus(FarPointer{segment.data(), 256}, STATUS_BUFFER_SIZE) != 0)
                    std::exit(9);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^$");
}

} // namespace

namespace {

// Asks the kernel directly, giving a count that is independent of the code under test.
int countOwnThreads() {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = readdir(tasks))
        count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

// The threads the live snapshot gives this very process.
int ownThreadsInSnapshot(std::vector<std::uint8_t>& segment) {
    EXPECT_EQ(DosQProcStatus(FarPointer{segment.data(), 256}, STATUS_BUFFER_SIZE),
              PROCSTATUS_NO_ERROR);
    const DecodedChain chain =
        decodeChain(StatusBufferView{segment.data() + 256, STATUS_BUFFER_SIZE, 256});
    for (const DecodedProcess& p : chain.processes) {
        LiveProcessIdentity identity{};
        if (procstatusLiveIdentity(p.pid, &identity) && identity.pid == getpid())
            return static_cast<int>(chain.threadsOf(p.pid).size());
    }
    // Cannot be mistaken for a thread count, so a missing record fails the caller's comparison.
    return -1;
}

// With both variables unset the call reads the real /proc. The same process is looked at three
// times, before, during and after the life of three extra threads, so stale thread lists would
// show in either direction.
TEST(LiveSystem, RepeatedSnapshotsFollowThreadsComingAndGoing) {
    unsetenv("PROCSTATUS_CAPTURE");
    unsetenv("PROCSTATUS_PROC");
    std::vector<std::uint8_t> segment(65536);
    // Measured, not assumed to be 1, since the test program may already have other threads.
    const int alone = countOwnThreads();
    EXPECT_EQ(ownThreadsInSnapshot(segment), alone);

    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
    std::vector<std::thread> helpers;
    // The helpers do nothing but wait, which keeps them alive through the second snapshot. The
    // predicate guards against spurious wake-ups and also lets a helper that starts waiting late
    // see that done is already set.
    for (int i = 0; i < 3; ++i)
        helpers.emplace_back([&] {
            std::unique_lock<std::mutex> hold(lock);
            wake.wait(hold, [&] { return done; });
        });
    EXPECT_EQ(ownThreadsInSnapshot(segment), alone + 3);
    {
        // The flag is changed under the same mutex that the waiters use. Otherwise a helper could
        // test it, miss the notification and then sleep forever, and the join below would hang.
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    wake.notify_all();
    for (std::thread& helper : helpers)
        helper.join();
    EXPECT_EQ(ownThreadsInSnapshot(segment), alone);
}

} // namespace
