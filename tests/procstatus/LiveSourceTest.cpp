/*
 * Checks the status call from end to end against a made-up process tree. A test fills the tree,
 * the fixture points PROCSTATUS_PROC at it, DosQProcStatus writes its records into a 64 KiB
 * segment, and decodeChain turns those bytes back into processes, modules and threads to compare.
 * The tree has to be filled before the snapshot that should show it. Later tests cover buffers
 * that are too small, the way back from a reported id to the real process, and ids too wide for 16
 * bits.
 */
#include "DecodedChain.h"
#include "FakeProc.h"
#include "procstatus/DosQProcStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A fake /proc tree read through the status call.
class LiveSource : public testing::Test {
  protected:
    FakeProcTree tree;
    // Covers every 16-bit offset. The 0xEE filling makes a write beyond the buffer visible, which
    // the full-buffer test relies on.
    std::vector<std::uint8_t> segment = std::vector<std::uint8_t>(65536, 0xEE);

    void SetUp() override {
        // The environment belongs to the whole test process, so a value inherited from the shell
        // is removed before each test.
        unsetenv("PROCSTATUS_CAPTURE");
        setenv("PROCSTATUS_PROC", tree.root.c_str(), 1);
    }
    void TearDown() override { unsetenv("PROCSTATUS_PROC"); }

    std::uint16_t call(std::uint16_t size = STATUS_BUFFER_SIZE) {
        return DosQProcStatus(FarPointer{segment.data(), STATUS_SEGMENT_BASE}, size);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // call the segment is therefore still decoded, and the test goes on.
    DecodedChain snapshot(std::uint16_t size = STATUS_BUFFER_SIZE) {
        EXPECT_EQ(call(size), PROCSTATUS_NO_ERROR);
        return decoded(size);
    }
    // The size must be the one given to the call, so that the decoder is bounded by the same
    // buffer as the writer.
    DecodedChain decoded(std::uint16_t size = STATUS_BUFFER_SIZE) {
        return decodeChain(
            StatusBufferView{segment.data() + STATUS_SEGMENT_BASE, size, STATUS_SEGMENT_BASE});
    }
};

// Processes are added as 300, 42, 1 and must come out by ascending pid. The entries "self", "sys"
// and "12a" are no pids and must give no record; "12a" would slip in as 12 if only its leading
// digits were read.
TEST_F(LiveSource, RecordsComeInOrderWithThreadsNumberedWithinTheirProcess) {
    tree.add({.pid = 300, .name = "late", .parentPid = 42});
    // Threads listed out of order, one with a Linux tid below its pid.
    tree.add({.pid = 42,
              .name = "server",
              .parentPid = 1,
              .threads = {{.tid = 50}, {.tid = 42}, {.tid = 10}, {.tid = 45}}});
    tree.add({.pid = 1, .name = "init", .parentPid = 0, .sessionId = 0});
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
    // The expected handle is taken from the record itself, so this compares the other fields only.
    EXPECT_EQ(chain.processes[0], (DecodedProcess{1, 0, 0, chain.processes[0].moduleHandle}));
    EXPECT_EQ(chain.processes[1].pid, 42);
    EXPECT_EQ(chain.processes[1].parentPid, 1);
    EXPECT_EQ(chain.processes[2].pid, 300);
    EXPECT_EQ(chain.processes[2].parentPid, 42);

    std::vector<std::uint16_t> order;
    // Packs both ids into one number: thread 2 of process 42 gives 4202. The largest, 30001, still
    // fits in 16 bits.
    for (const DecodedThread& t : chain.threads)
        order.push_back(static_cast<std::uint16_t>(t.pid * 100 + t.tid));
    // Main thread first, then 10, 45, 50.
    EXPECT_EQ(order, (std::vector<std::uint16_t>{101, 4201, 4202, 4203, 4204, 30001}));
    EXPECT_EQ(chain.nameOf(300), "late");
}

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
    tree.add({.pid = 22, .name = "(sd-pam) x) y", .parentPid = 20});
    tree.add({.pid = 23, .name = "my prog", .parentPid = 20});
    tree.add({.pid = 24, .name = "defunct", .state = 'Z', .parentPid = 20});

    const DecodedChain chain = snapshot();
    ASSERT_EQ(chain.end, ChainEnd::endRecord);
    // Seven processes give five modules: 20 and 21 share "bash", and the zombie 24 adds none.
    EXPECT_EQ(chain.modules.size(), 5u);
    EXPECT_EQ(chain.nameOf(2), "kthreadd");
    EXPECT_EQ(chain.nameOf(10), "kworker/0:1-events");
    EXPECT_EQ(chain.process(20)->moduleHandle, chain.process(21)->moduleHandle);
    EXPECT_EQ(chain.nameOf(21), "bash");
    EXPECT_EQ(chain.nameOf(22), "(sd-pam) x) y");
    EXPECT_EQ(chain.nameOf(23), "my prog");
    // A zombie names no module, and no module carries its name.
    const std::uint16_t zombieModule = chain.process(24)->moduleHandle;
    // The zombie's record still holds a handle value, so it must differ from that of every module
    // present.
    for (const DecodedModule& m : chain.modules) {
        EXPECT_NE(m.handle, zombieModule);
        EXPECT_NE(m.name, "defunct");
    }
    ASSERT_EQ(chain.threadsOf(24).size(), 1u);
    EXPECT_EQ(chain.threadsOf(24)[0].state, 1); // Zombie
}

// The leader alone does not decide: its state is Z, but thread 31 still runs, so the process must
// keep its name, unlike the plain zombie in the test before.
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
    // The first tid equals the pid and the rest ascend, so the thread records come back in the
    // order of the letters and can be compared by index.
    for (std::size_t i = 0; i < letters.size(); ++i)
        process.threads.push_back({.tid = static_cast<pid_t>(5 + i), .state = letters[i]});
    tree.add(process);
    const std::vector<DecodedThread> threads = snapshot().threadsOf(5);
    ASSERT_EQ(threads.size(), letters.size());
    for (std::size_t i = 0; i < letters.size(); ++i)
        EXPECT_EQ(threads[i].state, expected[i]) << "state " << letters[i];
}

// The high byte is the class and the low byte the level, so 0x207 is 2 * 256 + 7. The regular
// levels listed agree with (19 - nice) * 31 / 39 rounded down: nice 10 gives 279 / 39, which is 7.
TEST_F(LiveSource, PriorityIsClassTimes256PlusLevel) {
    struct Case {
        int policy, nice, rtPriority;
        std::uint16_t expected;
    };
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

// Processes 7, 8 and 9 each lack something essential: the stat file, the task directory, or the
// main thread's stat. Thread 90 of process 9 is readable but does not save it. Process 11 loses
// only a secondary thread, so it stays.
TEST_F(LiveSource, WhatVanishesWhileReadIsLeftOutWhole) {
    tree.add({.pid = 1, .name = "init", .parentPid = 0});
    tree.add({.pid = 7, .name = "nostat", .withoutStat = true});
    tree.add({.pid = 8, .name = "notasks", .withoutTaskDir = true});
    tree.add(
        {.pid = 9, .name = "mainless", .threads = {{.tid = 9, .withoutStat = true}, {.tid = 90}}});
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
    const std::vector<DecodedThread> partial = chain.threadsOf(11);
    // Thread 12 is gone and the numbering closes the gap: 11 becomes 1 and 13 becomes 2.
    ASSERT_EQ(partial.size(), 2u);
    EXPECT_EQ(partial[0].tid, 1);
    EXPECT_EQ(partial[1].tid, 2);
    for (const DecodedModule& m : chain.modules)
        EXPECT_TRUE(m.name == "init" || m.name == "partial") << m.name;
}

TEST_F(LiveSource, AMissingTreeFailsWithOneLine) {
    // Overrides the path from SetUp for this test only, since SetUp sets it again for the next
    // one.
    setenv("PROCSTATUS_PROC", (tree.root + "/missing").c_str(), 1);
    CaptureStderr();
    EXPECT_EQ(call(), PROCSTATUS_ERROR_READ);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("missing"), std::string::npos) << err;
}

// A tree that exists but holds no process is a success with just the end record, unlike the
// missing tree above.
TEST_F(LiveSource, AnEmptyTreeGivesAnEmptyChain) {
    const DecodedChain chain = snapshot();
    EXPECT_EQ(chain.end, ChainEnd::endRecord);
    EXPECT_EQ(chain.order, "");
}

TEST_F(LiveSource, ABufferOutsideItsSegmentIsRefused) {
    CaptureStderr();
    // 0x1000 + 0xF100 is 0x10100, which runs 0x100 bytes past the 64 KiB segment. The second call
    // fits its segment, but 3 bytes cannot hold even the 4-byte end record.
    EXPECT_EQ(DosQProcStatus(FarPointer{segment.data(), 0x1000}, 0xF100), PROCSTATUS_ERROR_BUFFER);
    EXPECT_EQ(DosQProcStatus(FarPointer{segment.data(), 256}, 3), PROCSTATUS_ERROR_BUFFER);
    GetCapturedStderr();
}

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
    // The five that fit all belong to the first process; room is not shared out among the
    // processes.
    for (const DecodedThread& t : chain.threads)
        EXPECT_EQ(t.pid, 100);
    EXPECT_NE(err.find("25 threads left out"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Nothing is written past the size given.
    EXPECT_EQ(segment[STATUS_SEGMENT_BASE + size], 0xEE);
}

TEST_F(LiveSource, ABufferTooSmallForAllProcessesStillEndsWell) {
    for (pid_t pid = 1; pid <= 10; ++pid)
        tree.add({.pid = pid, .name = "same"});
    // Room for four process records, the one module that all ten share (14 bytes plus "same" and
    // one more) and the end record: 96 + 19 + 4 = 119. Nothing remains for threads, and six
    // processes are left out.
    const std::uint16_t size = 4 * 24 + (14 + 5) + 4;
    CaptureStderr();
    const DecodedChain chain = snapshot(size);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(chain.end, ChainEnd::endRecord);
    EXPECT_EQ(chain.order, "PPPPM");
    EXPECT_NE(err.find("6 processes"), std::string::npos) << err;
}

TEST_F(LiveSource, LiveIdentityNamesTheRealProcessAndItsStartTime) {
    tree.add({.pid = 77, .name = "target", .startTime = 123456789});
    snapshot();
    LiveProcessIdentity identity{};
    ASSERT_TRUE(procstatusLiveIdentity(77, &identity));
    EXPECT_EQ(identity.pid, 77);
    EXPECT_EQ(identity.startTime, 123456789u);
    EXPECT_FALSE(procstatusLiveIdentity(78, &identity));
    tree.remove(77);
    // A new snapshot is taken between the removal and the lookup, so the answer has to follow the
    // newer one.
    snapshot();
    EXPECT_FALSE(procstatusLiveIdentity(77, &identity));
}

// The ids of a snapshot, each once.
void expectUniqueIds(const DecodedChain& chain) {
    std::set<std::uint16_t> ids;
    for (const DecodedProcess& p : chain.processes) {
        // Zero is ruled out too: init reports 0 as its parent, so a process with that id would
        // appear to be it.
        EXPECT_NE(p.pid, 0);
        EXPECT_TRUE(ids.insert(p.pid).second) << "id " << p.pid << " given twice";
    }
}

// Reported ids have 16 bits. 65534 fits and is kept, while 70000 and 4000000 do not; merely
// cutting 70000 down would give 4464, a number a real process may hold.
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
    // The newcomers' new ids are unknown as well, so they are counted by the name they share.
    // Finding both shows that neither was dropped when its own number was taken.
    std::size_t newcomers = 0;
    for (const DecodedProcess& p : second.processes)
        newcomers += second.nameOf(p.pid) == "newcomer";
    EXPECT_EQ(newcomers, 2u);
    ASSERT_TRUE(procstatusLiveIdentity(leader, &identity));
    EXPECT_EQ(identity.pid, 70000);
}

// Three snapshots with one wide pid must leave exactly one line on standard error. The pattern is
// anchored at both ends and allows a newline only as the last character, so a second notice would
// fail it. Exit code 9 marks a status call that failed.
TEST(LiveSourceNotice, StandInsAreAnnouncedOncePerRun) {
    // The threadsafe style runs the test binary afresh for the child, where a plain fork would
    // copy the state left by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a process of its own, so that no other test has given the notice.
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
        testing::ExitedWithCode(0), "^procstatus: [^\n]*stand-in[^\n]*\n$");
}

} // namespace
