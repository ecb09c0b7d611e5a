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
// The same for the throwing form, which throws std::bad_alloc; and how many
// calls of that form there were.
int throwingBeforeFailure = -1;
long throwingCalls = 0;

void* allocate(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (allocationsBeforeFailure == 0)
        return nullptr;
    if (allocationsBeforeFailure > 0)
        --allocationsBeforeFailure;
    return allocate(size);
}

void* operator new(std::size_t size) {
    ++throwingCalls;
    if (throwingBeforeFailure == 0)
        throw std::bad_alloc();
    if (throwingBeforeFailure > 0)
        --throwingBeforeFailure;
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}

// Everything comes from malloc, so every form of delete is free; GCC cannot
// see that the replaced new is malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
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

// Every throwing allocation on the snapshot path in turn fails: each gives
// the item message and status 2, or is not needed at all; none ends the
// program with an uncaught exception.
TEST_F(SnapshotTest, NoAllocationOnTheSnapshotPathThrows) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A long line of descent and wide families, so that the climb and the
    // search have work.
    BufferBuilder buffer;
    for (std::uint16_t pid = 1; pid <= 300; ++pid)
        buffer.process(pid, static_cast<std::uint16_t>(pid - 1), 0, 1);
    for (std::uint16_t pid = 301; pid <= 600; ++pid)
        buffer.process(pid, static_cast<std::uint16_t>(pid % 7 + 1), 0, 1);
    buffer.thread(1, 1, 0, 0);
    buffer.module(1, "INIT");
    buffer.end();
    const auto snapshot = [&] {
        buildSnapshotLists(viewOf(buffer));
        buildProcessTree();
        return findTreeNode(300) != nullptr && findTreeNode(600) != nullptr;
    };
    // Each run is a fresh process (the lists keep their room between calls);
    // more turns than the path has allocations.
    constexpr long TURNS = 64;
    for (long n = 0; n < TURNS; ++n) {
        const auto run = [&] {
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            throwingBeforeFailure = static_cast<int>(n);
            const bool found = snapshot();
            throwingBeforeFailure = -1;
            std::exit(found ? 0 : 1);
        };
        EXPECT_EXIT(
            run(),
            [](int status) {
                return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2);
            },
            "^(\nUnable to allocate new sortedItem\n)?$")
            << "allocation " << n;
    }
    throwingCalls = 0;
    ASSERT_TRUE(snapshot());
    EXPECT_LT(throwingCalls, TURNS) << "every allocation of the path was made to fail";
}

} // namespace
