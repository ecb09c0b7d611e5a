/*
 * Checks that DosSuspendThread holds a thread back and DosResumeThread lets it go on. One test
 * watches the step count of a thread that calls the kernel all the time, another a thread that
 * spins without calls and must stop at its next one, whichever that is. The last passes ids that
 * both functions must refuse.
 */
#include "Steppers.h"

namespace {

class Suspend : public ::testing::Test {
  protected:
    // Runs also when an ASSERT left the test early; stopStepper resumes the thread before waiting,
    // so one still suspended can end.
    void TearDown() override { stopStepper<0>(); }
};

TEST_F(Suspend, SuspendedThreadTakesNoStepUntilResumed) {
    startStepper<0>();
    ASSERT_TRUE(eventually([] { return stepper<0>.steps >= 1; }));

    // Suspended while it cannot be in a step, as the paint pass does it.
    ASSERT_EQ(DosEnterCritSec(), NO_ERROR);
    ASSERT_EQ(DosSuspendThread(stepper<0>.tid), NO_ERROR);
    ASSERT_EQ(DosExitCritSec(), NO_ERROR);
    // Read only after the suspension: a step taken before it would otherwise count as a failure.
    int before = stepper<0>.steps;
    quietWindow();
    EXPECT_EQ(stepper<0>.steps, before);

    ASSERT_EQ(DosResumeThread(stepper<0>.tid), NO_ERROR);
    EXPECT_TRUE(eventually([&] { return stepper<0>.steps > before; }));
}

// A thread that runs its own code for a while, then makes one kernel call.
struct NextCall {
    const char* name;
    void (*call)();
};
const NextCall NEXT_CALLS[] = {
    {"DosSleep", [] { DosSleep(0); }},
    {"DosEnterCritSec",
     [] {
         DosEnterCritSec();
         DosExitCritSec();
     }},
    {"DosSetPrty", [] { DosSetPrty(PRTYS_THREAD, PRTYC_NOCHANGE, 0, 0); }},
    {"DosResumeThread", [] { DosResumeThread(65000); }},
};
// The created thread gets no argument, so the test steers and watches it through these globals.
std::atomic<int> nextCall{0};
std::atomic<bool> spinning{false};
std::atomic<bool> go{false};
std::atomic<bool> pastKernelCall{false};
void spinThenCall() {
    spinning = true;
    // No kernel call in this loop, so the suspension is still pending when `go` ends it.
    while (!go) {
    }
    NEXT_CALLS[nextCall].call();
    pastKernelCall = true;
}

TEST(SuspendRunning, RunningThreadStopsAtItsNextKernelCall) {
    for (int which = 0; which < static_cast<int>(std::size(NEXT_CALLS)); ++which) {
        SCOPED_TRACE(NEXT_CALLS[which].name);
        // Everything is reset before the thread exists, or the last round's values would satisfy
        // the waits at once.
        nextCall = which;
        spinning = false;
        go = false;
        pastKernelCall = false;
        TID tid = 0;
        ASSERT_EQ(DosCreateThread(spinThenCall, &tid, nullptr), NO_ERROR);
        ASSERT_TRUE(eventually([] { return spinning.load(); }));
        ASSERT_EQ(DosSuspendThread(tid), NO_ERROR);
        go = true;
        quietWindow();
        EXPECT_FALSE(pastKernelCall);
        ASSERT_EQ(DosResumeThread(tid), NO_ERROR);
        // This wait also keeps the rounds apart: the thread has finished with the globals before
        // they are reset.
        EXPECT_TRUE(eventually([] { return pastKernelCall.load(); }));
    }
}

TEST(SuspendIds, OnlyLiveCreatedThreadsAreKnown) {
    // 1 is the main thread, which has no gate to be stopped at.
    for (TID id : {TID{0}, TID{1}, TID{65000}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(DosSuspendThread(id), ERROR_INVALID_THREADID);
        EXPECT_EQ(DosResumeThread(id), ERROR_INVALID_THREADID);
    }
}

} // namespace
