// Runs in its own executable: it replaces the allocation the snapshot uses.
#include "SnapshotFixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>

namespace {

// Allocations left before the next one fails; negative: none fails.
int allocationsBeforeFailure = -1;

} // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (allocationsBeforeFailure == 0)
        return nullptr;
    if (allocationsBeforeFailure > 0)
        --allocationsBeforeFailure;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

struct FailureCase {
    const char* name;
    void (*fill)(BufferBuilder&);
    bool failInTree; // the lists build; the tree's first node fails
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class AllocationFailure : public SnapshotTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(AllocationFailure, SaysWhichItemAndEndsWithStatus2) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    BufferBuilder buffer;
    buffer.process(1, 0, 0, 1); // every case gets this far
    GetParam().fill(buffer);
    buffer.end();
    const auto run = [&] {
        // Standard output is what carries the message; catch it on the error stream.
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        allocationsBeforeFailure = GetParam().failInTree ? -1 : 1;
        buildSnapshotLists(viewOf(buffer));
        allocationsBeforeFailure = 0;
        buildProcessTree();
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(2), testing::Eq(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Snapshot, AllocationFailure,
    testing::Values(FailureCase{"process", [](BufferBuilder& b) { b.process(2, 1, 0, 1); }, false,
                                "\nUnable to allocate new ProcessItem\n"},
                    FailureCase{"thread", [](BufferBuilder& b) { b.thread(1, 1, 0, 0); }, false,
                                "\nUnable to allocate new threadItem\n"},
                    FailureCase{"module", [](BufferBuilder& b) { b.module(1, "INIT"); }, false,
                                "\nUnable to allocate new moduleItem\n"},
                    FailureCase{"treeNode", [](BufferBuilder&) {}, true,
                                "\nUnable to allocate new sortedItem\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
