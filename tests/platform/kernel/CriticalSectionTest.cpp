/*
 * Checks that a critical section holds the other created threads still, nests by count, and is
 * released when its owner ends. Stepper threads count their steps; a test enters the section,
 * notes a count, and expects it unchanged until the exit and growing afterwards.
 */
#include "Steppers.h"

namespace {

class CriticalSection : public ::testing::Test {
  protected:
    // Runs after a failed ASSERT too, so no stepper goes on into the next test.
    void TearDown() override {
        stopStepper<0>();
        stopStepper<1>();
    }
};

// Runs inside a created thread: its own critical section spans a sleep.
std::atomic<int> stepsSeenAtEntry{-1};
// -1 means not yet reached. This one is stored last, so once it is 0 or more both values are
// valid.
std::atomic<int> stepsSeenAtExit{-1};
void sleepInsideCriticalSection() {
    DosEnterCritSec();
    stepsSeenAtEntry = stepper<1>.steps.load();
    DosSleep(50);
    stepsSeenAtExit = stepper<1>.steps.load();
    DosExitCritSec();
}

std::atomic<bool> leaverDone{false};
// Returns on purpose without DosExitCritSec, so the thread ends as the owner.
void endInsideCriticalSection() {
    DosEnterCritSec();
    leaverDone = true;
}

TEST_F(CriticalSection, HoldsCreatedThreadsStillUntilExit) {
    startStepper<0>();
    ASSERT_TRUE(eventually([] { return stepper<0>.steps >= 2; }));

    ASSERT_EQ(DosEnterCritSec(), NO_ERROR);
    // Read only after the entry; read earlier, a last step could still slip in and fail the
    // comparison.
    int before = stepper<0>.steps;
    quietWindow();
    EXPECT_EQ(stepper<0>.steps, before);
    ASSERT_EQ(DosExitCritSec(), NO_ERROR);

    EXPECT_TRUE(eventually([&] { return stepper<0>.steps > before; }));
}

TEST_F(CriticalSection, NestsByCountAndRefusesAnExitWithoutEntry) {
    startStepper<0>();
    ASSERT_TRUE(eventually([] { return stepper<0>.steps >= 1; }));

    ASSERT_EQ(DosEnterCritSec(), NO_ERROR);
    ASSERT_EQ(DosEnterCritSec(), NO_ERROR);
    ASSERT_EQ(DosExitCritSec(), NO_ERROR);
    int before = stepper<0>.steps;
    quietWindow();
    EXPECT_EQ(stepper<0>.steps, before) << "one exit of two entries ended the exclusion";
    ASSERT_EQ(DosExitCritSec(), NO_ERROR);
    EXPECT_TRUE(eventually([&] { return stepper<0>.steps > before; }));

    // The refused exit must not disturb the count: the stepper has to keep going afterwards.
    EXPECT_EQ(DosExitCritSec(), ERROR_CRITSEC_UNDERFLOW);
    EXPECT_TRUE(eventually([&] { return stepper<0>.steps > before + 2; }));
}

TEST_F(CriticalSection, ThreadCreatedInsideStartsAfterExit) {
    ASSERT_EQ(DosEnterCritSec(), NO_ERROR);
    startStepper<0>();
    quietWindow();
    EXPECT_EQ(stepper<0>.steps, 0);
    ASSERT_EQ(DosExitCritSec(), NO_ERROR);
    EXPECT_TRUE(eventually([] { return stepper<0>.steps > 0; }));
}

TEST_F(CriticalSection, EntersAlthoughAThreadSleepsZeroInALoop) {
    startStepper<0>(0);
    ASSERT_TRUE(eventually([] { return stepper<0>.steps >= 1; }));
    // Repeated entries give the race with the looping thread many chances to show.
    for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(DosEnterCritSec(), NO_ERROR);
        int inside = stepper<0>.steps;
        std::this_thread::yield();
        ASSERT_EQ(stepper<0>.steps, inside);
        ASSERT_EQ(DosExitCritSec(), NO_ERROR);
    }
}

TEST_F(CriticalSection, SleepOfACreatedThreadLetsTheOthersRun) {
    startStepper<0>();
    startStepper<1>();
    EXPECT_TRUE(eventually([] { return stepper<0>.steps >= 5 && stepper<1>.steps >= 5; }));
}

TEST_F(CriticalSection, SleepInsideACreatedThreadsCriticalSectionKeepsOthersStill) {
    stepsSeenAtEntry = -1;
    stepsSeenAtExit = -1;
    startStepper<1>();
    ASSERT_TRUE(eventually([] { return stepper<1>.steps >= 1; }));
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(sleepInsideCriticalSection, &tid, nullptr), NO_ERROR);
    // The test thread waits outside the section, without a DosEnterCritSec of its own.
    ASSERT_TRUE(eventually([] { return stepsSeenAtExit >= 0; }));
    EXPECT_EQ(stepsSeenAtExit, stepsSeenAtEntry);
}

TEST_F(CriticalSection, ThreadThatEndsInsideItReleasesTheOthers) {
    startStepper<0>();
    leaverDone = false;
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(endInsideCriticalSection, &tid, nullptr), NO_ERROR);
    ASSERT_TRUE(eventually([] { return leaverDone.load(); }));
    int before = stepper<0>.steps;
    EXPECT_TRUE(eventually([&] { return stepper<0>.steps > before + 2; }));
    // An entry and exit that both succeed show that the ended thread left the section usable.
    ASSERT_EQ(DosEnterCritSec(), NO_ERROR);
    EXPECT_EQ(DosExitCritSec(), NO_ERROR);
}

} // namespace
