/*
 * Checks the lists that buildSnapshotLists makes from hand-made status buffers: their order,
 * copied fields, thread chains, process names and lookups, and what malformed buffers and
 * freeSnapshot leave behind. A test appends records to a BufferBuilder, calls build(), which ends
 * the buffer and returns 0 on success, then reads the global lists. The tests share those lists,
 * so the fixture frees them before and after each one. The malformed cases bypass build(), since
 * they decide themselves how the buffer ends.
 */
#include "SnapshotFixture.h"

#include <cstring>
#include <ostream>
#include <string>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using SnapshotLists = SnapshotTest;

// Follows one of the two links a thread carries: nextInProcess stays within one process, next runs
// through all threads of the snapshot.
std::vector<std::uint16_t> tidsOf(const threadItem* thread, bool inProcess) {
    std::vector<std::uint16_t> tids;
    for (; thread != nullptr; thread = inProcess ? thread->nextInProcess : thread->next)
        tids.push_back(thread->tid);
    return tids;
}

std::size_t moduleCount() {
    std::size_t count = 0;
    for (const moduleItem* item = moduleList; item != nullptr; item = item->next)
        ++count;
    return count;
}

// New items go to the front of their list, so processes 5, 7 come out as 7, 5. The semaphore,
// shared memory and type 5 records in between must neither add items nor stop the walk.
TEST_F(SnapshotLists, RunInReverseBufferOrderAndSkipOtherRecords) {
    BufferBuilder buffer;
    buffer.process(5, 0, 1, 1);
    buffer.record(RECORD_SEMAPHORE, 12);
    buffer.record(5, 8);
    buffer.process(7, 5, 1, 2);
    buffer.record(RECORD_SHAREDMEM, 12);
    buffer.module(1, "A");
    buffer.module(2, "B");
    buffer.thread(5, 1, 0x200, 2);
    buffer.thread(7, 1, 0x200, 2);
    ASSERT_EQ(build(buffer), 0);

    EXPECT_EQ(processPids(), (std::vector<std::uint16_t>{7, 5}));
    ASSERT_EQ(moduleCount(), 2u);
    EXPECT_EQ(moduleList->moduleHandle, 2);
    EXPECT_EQ(threadList->pid, 7);
    EXPECT_EQ(threadList->next->pid, 5);
    EXPECT_EQ(threadList->next->next, nullptr);
}

TEST_F(SnapshotLists, ItemsHoldTheRecordHeadsWordByWord) {
    BufferBuilder buffer;
    const std::size_t process = buffer.process(0x1234, 0x0102, 0xA0B0, 0x00FE);
    const std::size_t thread = buffer.thread(0x1234, 0x0003, 0x0210, 0x0004);
    const std::size_t module = buffer.module(0x00FE, "X");
    // Fills bytes 12 to 23 with the words 0x110C, 0x110E and so on up to 0x1116, each telling its
    // own offset.
    for (std::size_t at = 12; at < 24; at += 2)
        buffer.setWord(process + at, static_cast<std::uint16_t>(0x1100 + at));
    buffer.setWord(thread + 4, 0xBEEF);
    buffer.setWord(thread + 14, 0x1516);
    buffer.setWord(thread + 16, 0x1718);
    buffer.setWord(module + 6, 0x0607);
    buffer.setWord(module + 8, 0x0809);
    buffer.setWord(module + 12, 0x1213);
    ASSERT_EQ(build(buffer), 0);

    const ProcessItem& p = *processList;
    EXPECT_EQ(p.type, RECORD_PROCESS);
    EXPECT_EQ(p.nextOffset, buffer.offsetOf(thread));
    EXPECT_EQ(p.pid, 0x1234);
    EXPECT_EQ(p.parentPid, 0x0102);
    EXPECT_EQ(p.sessionId, 0xA0B0);
    EXPECT_EQ(p.moduleHandle, 0x00FE);
    // Words lie low byte first, so 0x110C at offset 12 reads back as 0x0C, 0x11; at i = 2 the pair
    // is 0x0E, 0x11.
    for (std::size_t i = 0; i < sizeof p.unread; i += 2) {
        EXPECT_EQ(p.unread[i], 0x0C + i) << i;
        EXPECT_EQ(p.unread[i + 1], 0x11) << i;
    }

    const threadItem& t = *threadList;
    EXPECT_EQ(t.type, RECORD_THREAD);
    EXPECT_EQ(t.nextOffset, buffer.offsetOf(module));
    EXPECT_EQ(t.unreadWord, 0xBEEF);
    EXPECT_EQ(t.pid, 0x1234);
    EXPECT_EQ(t.tid, 3);
    EXPECT_EQ(t.priority, 0x0210);
    EXPECT_EQ(t.state, 4);
    EXPECT_EQ(0, std::memcmp(t.unread, "\x16\x15\x18\x17", 4));

    const moduleItem& m = *moduleList;
    EXPECT_EQ(m.type, RECORD_MODULE);
    EXPECT_EQ(m.moduleHandle, 0x00FE);
    EXPECT_EQ(0, std::memcmp(m.unread, "\x07\x06\x09\x08", 4));
    EXPECT_EQ(m.nameOffset, buffer.offsetOf(module + ModuleRecord::keptBytes));
    EXPECT_EQ(0, std::memcmp(m.unreadTail, "\x13\x12", 2));
}

struct ThreadCase {
    const char* name;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> threads; // pid, tid in buffer order
    std::vector<std::uint16_t> chainOf5;
    std::vector<std::uint16_t> chainOf7;
};

// GoogleTest finds this by the argument's type and prints the case name in place of a dump of its
// bytes.
void PrintTo(const ThreadCase& c, std::ostream* out) {
    *out << c.name;
}

class ThreadChains : public SnapshotTest, public testing::WithParamInterface<ThreadCase> {};

// Chains keep buffer order although threadList runs the other way. For {5,1}, {7,2}, {5,3} process
// 5 has the chain 1, 3 and threadCount 2, while threadList reads 3, 2, 1.
TEST_P(ThreadChains, RunInBufferOrderWithTheirCounts) {
    BufferBuilder buffer;
    buffer.process(5, 0, 0, 0);
    buffer.process(7, 0, 0, 0);
    for (const auto& [pid, tid] : GetParam().threads)
        buffer.thread(pid, tid, 0, 0);
    ASSERT_EQ(build(buffer), 0);

    const ProcessItem* p7 = findProcess(7);
    const ProcessItem* p5 = findProcess(5);
    EXPECT_EQ(tidsOf(p5->threads, true), GetParam().chainOf5);
    EXPECT_EQ(tidsOf(p7->threads, true), GetParam().chainOf7);
    EXPECT_EQ(p5->threadCount, GetParam().chainOf5.size());
    EXPECT_EQ(p7->threadCount, GetParam().chainOf7.size());

    std::vector<std::uint16_t> listed;
    for (auto it = GetParam().threads.rbegin(); it != GetParam().threads.rend(); ++it)
        listed.push_back(it->second);
    EXPECT_EQ(tidsOf(threadList, false), listed);
    // A thread of a missing process belongs to no chain.
    for (const threadItem* thread = threadList; thread != nullptr; thread = thread->next) {
        // In missingProcess this picks tids 2 and 4: they share pid 9, yet must not be linked to
        // each other.
        if (thread->pid != 5 && thread->pid != 7) {
            EXPECT_EQ(thread->nextInProcess, nullptr);
        }
    }
}

// The case names become part of the test names, so they must be unique and keep to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Snapshot, ThreadChains,
    testing::Values(
        ThreadCase{"interleaved", {{5, 1}, {7, 2}, {5, 3}}, {1, 3}, {2}},
        ThreadCase{"grouped", {{7, 1}, {7, 2}, {5, 3}, {5, 4}, {7, 5}}, {3, 4}, {1, 2, 5}},
        ThreadCase{"missingProcess", {{5, 1}, {9, 2}, {5, 3}, {9, 4}, {7, 5}}, {1, 3}, {5}},
        ThreadCase{"none", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    std::uint16_t segmentBase;
    std::vector<std::string> modules; // handle 1, 2, ... in buffer order
    std::uint16_t moduleHandle;
    std::uint16_t parentPid;
    std::string expected;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class Naming : public SnapshotTest, public testing::WithParamInterface<NameCase> {};

TEST_P(Naming, NamesEveryProcessAfterItsModule) {
    const NameCase& c = GetParam();
    BufferBuilder buffer;
    buffer.segmentBase = c.segmentBase;
    // A neighbour with another module first, so the lookup cannot just take the last one.
    buffer.process(40, 0, 0, 1);
    buffer.process(41, c.parentPid, 0, c.moduleHandle);
    for (std::size_t i = 0; i < c.modules.size(); ++i)
        buffer.module(static_cast<std::uint16_t>(i + 1), c.modules[i]);
    ASSERT_EQ(build(buffer), 0);
    EXPECT_EQ(std::string(findProcess(41)->name), c.expected);
}

// Longer than a name may get: of these 35 letters 29 are kept.
const std::string longName(35, 'N');

// A module that is found names the process, even with an empty string. When none is found the
// parent decides: handle 9 with parent 0 gives (kernel), with parent 3 -zombie-. Byte 0xC4 must
// pass unchanged, since lower-casing touches A to Z alone; the Q after it is no hex digit and so
// ends the escape.
INSTANTIATE_TEST_SUITE_P(
    Snapshot, Naming,
    testing::Values(NameCase{"lowerCased", 256, {"X", "CMD.EXE"}, 2, 1, "cmd.exe"},
                    NameCase{"onlyAsciiLetters", 256, {"X", "AZ09._\xC4Q"}, 2, 1, "az09._\xC4q"},
                    NameCase{"emptyModuleName", 256, {"X", ""}, 2, 1, ""},
                    NameCase{"longNameCut", 256, {"X", longName}, 2, 1, std::string(29, 'n')},
                    NameCase{"kernel", 256, {"X"}, 9, 0, "(kernel)"},
                    NameCase{"zombie", 256, {"X"}, 9, 3, "-zombie-"},
                    NameCase{"noModulesKernel", 256, {}, 1, 0, "(kernel)"},
                    NameCase{"noModulesZombie", 256, {}, 1, 3, "-zombie-"},
                    NameCase{"otherSegmentBase", 4000, {"X", "Y"}, 2, 1, "y"}),
    [](const auto& info) { return std::string(info.param.name); });

// Later records stand nearer the front, so with pid 5 present twice the second one is found and
// gets the thread. Module 1 is doubled as well, and NEW wins over OLD for the process that uses
// it.
TEST_F(SnapshotLists, LookupsTakeTheFirstMatchInListOrder) {
    BufferBuilder buffer;
    buffer.process(5, 0, 0, 1);
    buffer.process(5, 0, 0, 2);
    buffer.module(1, "OLD");
    buffer.module(1, "NEW");
    buffer.thread(5, 1, 0, 0);
    ASSERT_EQ(build(buffer), 0);

    ProcessItem* later = processList;
    ASSERT_EQ(later->moduleHandle, 2);
    EXPECT_EQ(findProcess(5), later);
    EXPECT_EQ(later->threadCount, 1);
    EXPECT_EQ(later->next->threadCount, 0);
    EXPECT_EQ(std::string(later->next->name), "new");
    EXPECT_EQ(findModule(1), moduleList);
    EXPECT_EQ(findProcess(6), nullptr);
    EXPECT_EQ(findModule(2), nullptr);

    // An item put on the list by other means is found all the same.
    ProcessItem* added = new ProcessItem{};
    added->pid = 5;
    // The old head must be linked before processList is overwritten, or the rest of the list is
    // lost. The lookup has to read the list as it stands now; an index made during the build would
    // miss this item.
    added->next = processList;
    processList = added;
    EXPECT_EQ(findProcess(5), added);
}

struct MalformedCase {
    const char* name;
    void (*spoil)(BufferBuilder&);
};

void PrintTo(const MalformedCase& c, std::ostream* out) {
    *out << c.name;
}

class MalformedChain : public SnapshotTest, public testing::WithParamInterface<MalformedCase> {};

// The first three records are good, so the fault can turn up after items have been made; none of
// them may stay on a list. build() is not used because it would end the buffer again after spoil
// has shaped its ending.
TEST_P(MalformedChain, FailsAndBuildsNothing) {
    BufferBuilder buffer;
    buffer.process(1, 0, 0, 1);
    buffer.module(1, "INIT");
    buffer.thread(1, 1, 0, 0);
    GetParam().spoil(buffer);
    EXPECT_NE(buildSnapshotLists(viewOf(buffer)), 0);
    EXPECT_EQ(processList, nullptr);
    EXPECT_EQ(threadList, nullptr);
    EXPECT_EQ(moduleList, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Snapshot, MalformedChain,
    testing::Values(MalformedCase{"runsOffTheEnd",
                                  [](BufferBuilder& b) {
                                      const std::size_t last = b.thread(1, 2, 0, 0);
                                      b.setWord(last + StatusRecordHeader::nextOffset,
                                                b.offsetOf(b.bytes.size()));
                                  }},
                    MalformedCase{"loopsBack",
                                  [](BufferBuilder& b) {
                                      // The chain returns to the first record and never reaches an
                                      // end record; following it blindly would hang the test.
                                      const std::size_t last = b.thread(1, 2, 0, 0);
                                      b.setWord(last + StatusRecordHeader::nextOffset,
                                                b.offsetOf(0));
                                  }},
                    MalformedCase{"pointsPastTheEnd",
                                  [](BufferBuilder& b) {
                                      const std::size_t last = b.thread(1, 2, 0, 0);
                                      b.setWord(last + StatusRecordHeader::nextOffset, 0xFFF0);
                                  }},
                    MalformedCase{"pointsBelowTheSegmentBase",
                                  [](BufferBuilder& b) {
                                      const std::size_t last = b.thread(1, 2, 0, 0);
                                      b.setWord(last + StatusRecordHeader::nextOffset, 12);
                                  }},
                    MalformedCase{"endRecordCutShort",
                                  [](BufferBuilder& b) {
                                      // The end record is present but three bytes short, so
                                      // arriving at it is not enough: it must fit in the buffer
                                      // whole.
                                      b.end();
                                      b.bytes.resize(b.bytes.size() - 3);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// The buffer holds nothing but its end record, which is a success with empty lists, unlike a
// malformed chain.
TEST_F(SnapshotLists, EndRecordFirstGivesEmptyLists) {
    BufferBuilder buffer;
    ASSERT_EQ(build(buffer), 0);
    EXPECT_EQ(processList, nullptr);
    EXPECT_EQ(threadList, nullptr);
    EXPECT_EQ(moduleList, nullptr);
}

TEST_F(SnapshotLists, FreeSnapshotEmptiesEverythingAndLeavesNothingAllocated) {
    freeSnapshot(); // on an empty snapshot: nothing to do
    EXPECT_EQ(processList, nullptr);
    EXPECT_EQ(treeRoots, nullptr);

    // The second round frees a full snapshot and builds anew, so anything the first one left
    // allocated would show in the leak check.
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        freeSnapshot();
        BufferBuilder buffer;
        buffer.process(1, 0, 0, 1);
        buffer.process(2, 1, 0, 1);
        // Parent 9 does not exist, so the tree has no place for this process. Like the thread of
        // the missing process 8 below, it hangs on its list alone and must be freed from there.
        buffer.process(3, 9, 0, 1);
        buffer.module(1, "INIT");
        buffer.thread(1, 1, 0, 0);
        buffer.thread(8, 1, 0, 0);
        ASSERT_EQ(build(buffer), 0);
        buildProcessTree();
        ASSERT_NE(treeRoots, nullptr);
    }
    freeSnapshot();
    EXPECT_EQ(processList, nullptr);
    EXPECT_EQ(threadList, nullptr);
    EXPECT_EQ(moduleList, nullptr);
    EXPECT_EQ(treeRoots, nullptr);
    EXPECT_EQ(findProcess(1), nullptr);
    EXPECT_EQ(findModule(1), nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // Returns non-zero when unreachable heap blocks are found, without ending the program. Builds
    // that do not define __SANITIZE_ADDRESS__ check just the pointers and lookups above.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

} // namespace
