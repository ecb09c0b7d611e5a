/*
 * Sleeps with the gate released, so that other created threads can run meanwhile, and takes it
 * back before returning.
 */
#include "ThreadGate.h"

#include <chrono>
#include <sched.h>

APIRET DosSleep(std::uint32_t milliseconds) {
    KernelState& state = kernelState();
    KernelThread* self = currentKernelThread();
    std::unique_lock held(state.lock);
    stopIfSuspended(state, held);

    // Inside a critical section the gate stays held: the others stay still.
    bool letGo = self != nullptr && holdsGate(state) && state.critSecDepth == 0;
    if (letGo) {
        releaseGate(state);
    }
    held.unlock();
    if (milliseconds == 0) {
        sched_yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    // Taking the gate back can outlast the requested time: it also waits for the current holder
    // and for a resume.
    if (letGo) {
        held.lock();
        takeGateAsCreatedThread(state, held, *self);
    }
    return NO_ERROR;
}
