/*
 * Checks the process tree that buildProcessTree makes from the lists of a snapshot. Each test
 * fills a buffer, builds the lists from it and then the tree, in that order, and looks at the
 * result through the shared globals processList and treeRoots. Small tables fix the order of
 * siblings and the handling of shared pids, missing parents and rings. A chain thousands of levels
 * deep runs on a small stack, and random buffers are compared with ReferenceTree.
 */
#include "ReferenceTree.h"
#include "SnapshotFixture.h"
#include "TreeShape.h"

#include <pthread.h>

#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace {

using Pids = std::vector<std::pair<std::uint16_t, std::uint16_t>>; // pid, parentPid

struct TreeCase {
    const char* name;
    Pids processes; // buffer order
    // Children stand in brackets after their parent: "1(3 2(4))" is root 1 with children 3 and 2,
    // and 4 below 2.
    std::string shape;
    // Roots are in the tree but carry no mark, so "1 9" goes with an empty set.
    std::set<std::uint16_t> marked; // pids whose ProcessItem has inTree set
};

void PrintTo(const TreeCase& c, std::ostream* out) {
    *out << c.name;
}

class TreeBuild : public SnapshotTest, public testing::WithParamInterface<TreeCase> {};

TEST_P(TreeBuild, PlacesEveryProcessOnceInChainOrder) {
    BufferBuilder buffer;
    for (const auto& [pid, parentPid] : GetParam().processes)
        buffer.process(pid, parentPid, 0, 0);
    ASSERT_EQ(build(buffer), 0);
    buildProcessTree();

    EXPECT_EQ(treeShape(treeRoots), GetParam().shape);
    EXPECT_EQ(treeFault(), "");
    // A set of pids counts two processes with one pid once, so it cannot show that only one of
    // them is marked; the shape shows both.
    std::set<std::uint16_t> marked;
    for (const ProcessItem* item = processList; item != nullptr; item = item->next) {
        if (item->inTree)
            marked.insert(item->pid);
    }
    EXPECT_EQ(marked, GetParam().marked);
}

// In lastDescendantOrdersSiblings 3 comes before 2, because 4, the child of 2, is stored after 3.
// In missingParent no process 12 exists, so 5 and also its child 6 stay out of the tree, unmarked.
// In ringReachedFromItsTail the climb from 20 goes 10, 11 and back to 10, so 10 becomes the root
// and 11 its child.
INSTANTIATE_TEST_SUITE_P(
    Snapshot, TreeBuild,
    testing::Values(
        TreeCase{"empty", {}, "", {}},
        TreeCase{"lastDescendantOrdersSiblings",
                 {{1, 0}, {2, 1}, {3, 1}, {4, 2}},
                 "1(3 2(4))",
                 {2, 3, 4}},
        TreeCase{"leafSiblingsInBufferOrder", {{1, 0}, {2, 1}, {3, 1}}, "1(2 3)", {2, 3}},
        TreeCase{"rootsInBufferOrder", {{1, 0}, {9, 0}}, "1 9", {}},
        TreeCase{"rootMetFirstAsAncestor", {{1, 0}, {5, 1}, {6, 5}}, "1(5(6))", {5, 6}},
        TreeCase{"missingParent", {{1, 0}, {5, 12}, {6, 5}, {2, 1}}, "1(2)", {2}},
        // Two processes with one pid: the later one in the buffer is found first.
        TreeCase{"sharedPid", {{1, 0}, {5, 1}, {5, 1}, {7, 5}}, "1(5 5(7))", {5, 7}},
        TreeCase{"sharedPidFirstInDepthFirstOrder",
                 {{8, 5}, {1, 0}, {5, 1}, {5, 1}, {7, 5}},
                 "1(5(8) 5(7))",
                 {5, 7, 8}},
        // Parent links that come back: the process where that shows becomes a root.
        TreeCase{"ownParent", {{1, 0}, {3, 3}, {4, 3}}, "1 3(4)", {4}},
        TreeCase{"parentsOfEachOther", {{4, 5}, {5, 4}}, "5(4)", {4}},
        TreeCase{"ringOfThree", {{10, 12}, {11, 10}, {12, 11}}, "12(10(11))", {10, 11}},
        TreeCase{"ringReachedFromItsTail",
                 {{1, 0}, {10, 11}, {11, 10}, {20, 10}},
                 "1 10(20 11)",
                 {11, 20}},
        TreeCase{"tailReachesPlacedRing",
                 {{1, 0}, {20, 10}, {10, 11}, {11, 10}},
                 "1 11(10(20))",
                 {10, 20}},
        TreeCase{"tailReachesRingRoot", {{30, 11}, {10, 11}, {11, 10}}, "11(30 10)", {10, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

using ProcessTree = SnapshotTest;

TEST_F(ProcessTree, NodesShareTheThreadChainsOfTheirProcesses) {
    BufferBuilder buffer;
    buffer.process(1, 0, 0, 1);
    buffer.process(2, 1, 0, 1);
    buffer.module(1, "INIT");
    buffer.thread(2, 1, 0, 0);
    buffer.thread(1, 1, 0, 0);
    buffer.thread(2, 2, 0, 0);
    ASSERT_EQ(build(buffer), 0);
    buildProcessTree();

    const sortedItem* child = treeRoots->firstChild;
    ASSERT_NE(child, nullptr);
    // The pointers are equal: the node refers to the process's own chain, not to a copy of it.
    EXPECT_EQ(child->threads, findProcess(2)->threads);
    EXPECT_EQ(child->threadCount, 2);
    // Thread 2 follows thread 1 directly, although a thread of process 1 is stored between them.
    EXPECT_EQ(child->threads->nextInProcess->tid, 2);
    EXPECT_EQ(std::string(child->name), "init");
    EXPECT_EQ(treeRoots->threadCount, 1);
}

// The pid at depth d of the crafted chain.
std::uint16_t chainPid(std::size_t depth) {
    // Offsets have 16 bits, so records 8 bytes apart number at most 8192 and the pids stay
    // distinct after the cast. None is 0, which stands for no parent.
    return static_cast<std::uint16_t>(depth + 100);
}

// The deepest chain a buffer holds: process records overlap, 8 bytes apart, each
// one's session and module words being the next one's header. Pids 100, 101, ...
// each the child of the one before, stored root first or root last.
BufferBuilder deepChain(std::size_t levels, bool rootFirst) {
    BufferBuilder buffer;
    // The 24 bytes beyond the records match the 24 that DeepTree subtracts from
    // STATUS_BUFFER_SIZE. Type words are never set for the records: the zero filling already makes
    // them process records.
    buffer.bytes.assign(levels * 8 + 4 + 20, 0);
    for (std::size_t i = 0; i < levels; ++i) {
        // For three levels, root first stores 100, 101, 102 and root last stores 102, 101, 100.
        const std::size_t depth = rootFirst ? i : levels - 1 - i;
        buffer.setWord(i * 8 + 2, buffer.offsetOf((i + 1) * 8));
        buffer.setWord(i * 8 + 4, chainPid(depth));
        buffer.setWord(i * 8 + 6, depth == 0 ? 0 : chainPid(depth - 1));
    }
    buffer.setWord(levels * 8, RECORD_END);
    return buffer;
}

// Runs `work` on a thread whose stack is far too small for one frame per level.
void onSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // At 8192 levels this would leave 32 bytes of stack for each.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // A failed assertion here leaves only this helper, so the caller goes on without `work` having
    // run.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
              0);
    // The thread uses `work` and the caller's locals by reference, so it must finish before this
    // function returns.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

class DeepTree : public SnapshotTest, public testing::WithParamInterface<bool> {};

TEST_P(DeepTree, ThousandsOfLevelsNeedNoDeepStack) {
    const std::size_t levels = (STATUS_BUFFER_SIZE - 24) / 8;
    BufferBuilder buffer = deepChain(levels, GetParam());
    // Starts as a failure, so that the check after the thread also catches a thread that never
    // ran.
    std::uint16_t result = 1;
    std::size_t depth = 0;
    const sortedItem* bottom = nullptr;
    const sortedItem* twinNode = nullptr;
    const sortedItem* found = nullptr;
    onSmallStack([&] {
        result = buildSnapshotLists(viewOf(buffer));
        buildProcessTree();
        // Following first children alone counts the levels, as each level holds one node until the
        // twin is placed.
        for (const sortedItem* node = treeRoots; node != nullptr; node = node->firstChild) {
            bottom = node;
            ++depth;
        }
        // A second process with the bottom pid makes the lookup search the whole depth.
        ProcessItem twin = *findProcess(chainPid(levels - 1));
        // The copy brought along the mark and list link of a process already placed; cleared, it
        // counts as one still to be placed and belongs to no list.
        twin.inTree = 0;
        twin.next = nullptr;
        twinNode = placeProcess(&twin);
        found = findTreeNode(chainPid(levels - 1));
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(depth, levels);
    EXPECT_EQ(treeRoots->pid, chainPid(0));
    EXPECT_EQ(treeRoots->nextSibling, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->pid, chainPid(levels - 1));
    ASSERT_NE(twinNode, nullptr);
    EXPECT_EQ(twinNode->parent, bottom->parent);
    EXPECT_EQ(bottom->parent->childCount, 2);
    EXPECT_EQ(found, twinNode); // first in depth-first order
    // Freeing must also do without a stack frame per level, so it gets the small stack too.
    onSmallStack([] { freeSnapshot(); });
    EXPECT_EQ(treeRoots, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Snapshot, DeepTree, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "rootFirst" : "rootLast"; });

TEST_F(ProcessTree, AgreesWithThePlainBuildOnRandomBuffers) {
    // The fixed seed repeats the same buffers on each run, so a reported round can be reproduced.
    std::mt19937 random(20240611);
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        // The fixture cleans up between tests, not between rounds, so the last round's lists and
        // tree go here.
        freeSnapshot();
        BufferBuilder buffer;
        const int count = std::uniform_int_distribution<int>(1, 30)(random);
        for (int i = 0; i < count; ++i) {
            // Up to 30 processes share 20 pids, so duplicates are common. Parents range from 0 to
            // 23, and 21 to 23 never exist, which gives missing parents besides rings and
            // processes that are their own parent.
            const auto pid = static_cast<std::uint16_t>(random() % 20 + 1);
            const auto parent = static_cast<std::uint16_t>(random() % 3 == 0 ? 0 : random() % 24);
            buffer.process(pid, parent, 0, 0);
        }
        ASSERT_EQ(build(buffer), 0);
        // Made before buildProcessTree, while the items do not yet carry the marks that call sets.
        const ReferenceTree reference;
        buildProcessTree();
        ASSERT_EQ(treeFault(), "") << "round " << round;
        // Without a finished reference there is no shape to compare, but treeFault() has already
        // checked the round.
        if (reference.endless)
            continue;
        ++compared;
        ASSERT_EQ(treeShape(treeRoots), reference.shape()) << "round " << round;
        // One mark per list position, so processes with the same pid are told apart.
        std::vector<bool> marks;
        for (const ProcessItem* item = processList; item != nullptr; item = item->next)
            marks.push_back(item->inTree != 0);
        ASSERT_EQ(marks, reference.marks()) << "round " << round;
    }
    // Keeps the test from passing when nearly all of the 400 rounds were skipped.
    EXPECT_GT(compared, 100);
}

} // namespace
