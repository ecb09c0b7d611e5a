/*
 * Checks the ids that DosCreateThread hands out and its refusal of a null function. Exact ids are
 * checked only in a fresh process; in the shared one, tests ask for distinct ids from 2 up.
 */
#include "Steppers.h"

#include <cstdlib>

namespace {

std::atomic<int> ranCount{0};
void countRun() {
    ++ranCount;
}

// In a fresh process, so that no earlier test has used ids.
TEST(CreateThread, IdsCountFromTwoInAFreshProcess) {
    // This style runs the test binary anew for the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TID first = 0;
            TID second = 0;
            if (DosCreateThread(countRun, &first, nullptr) != NO_ERROR ||
                DosCreateThread(countRun, &second, nullptr) != NO_ERROR) {
                // Exit codes tell the failed step: 1 creating, 2 running, 3 ids.
                std::exit(1);
            }
            if (!eventually([] { return ranCount == 2; })) {
                std::exit(2);
            }
            std::exit(first == 2 && second == 3 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(CreateThread, RefusesAMissingFunction) {
    TID tid = 77;
    EXPECT_EQ(DosCreateThread(nullptr, &tid, nullptr), ERROR_INVALID_PARAMETER);
    // The refused call must leave the caller's variable alone.
    EXPECT_EQ(tid, 77);
}

TEST(CreateThread, LiveThreadsHaveDistinctIds) {
    startStepper<0>();
    startStepper<1>();
    EXPECT_NE(stepper<0>.tid, stepper<1>.tid);
    EXPECT_GE(stepper<0>.tid, 2);
    EXPECT_GE(stepper<1>.tid, 2);
    stopStepper<0>();
    stopStepper<1>();
}

} // namespace
