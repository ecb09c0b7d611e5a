/*
 * Hands one gate from thread to thread under KernelState::lock: a release wakes the waiters, and
 * each rechecks its own condition before taking it.
 */
#include "ThreadGate.h"

namespace {
thread_local KernelThread* currentThread = nullptr;
}

KernelState& kernelState() {
    static KernelState* state = new KernelState;
    return *state;
}

KernelThread* currentKernelThread() {
    return currentThread;
}

void setCurrentKernelThread(KernelThread* thread) {
    currentThread = thread;
}

bool holdsGate(const KernelState& state) {
    return state.gateHeld && state.gateOwner == std::this_thread::get_id();
}

void takeGateAsCreatedThread(KernelState& state, std::unique_lock<std::mutex>& held,
                             KernelThread& self) {
    state.changed.wait(
        held, [&] { return !state.gateHeld && state.critSecWaiters == 0 && !self.suspended; });
    // critSecDepth is 0 here and stays so: the owner runs ordinary code and can still be
    // suspended.
    state.gateHeld = true;
    state.gateOwner = std::this_thread::get_id();
}

void releaseGate(KernelState& state) {
    state.gateHeld = false;
    state.gateOwner = std::thread::id();
    // Waiters have different conditions, so waking just one could pick a suspended thread and
    // leave the free gate unused.
    state.changed.notify_all();
}

void stopIfSuspended(KernelState& state, std::unique_lock<std::mutex>& held) {
    KernelThread* self = currentKernelThread();
    if (self == nullptr || !self->suspended || !holdsGate(state) || state.critSecDepth != 0) {
        return;
    }
    releaseGate(state);
    takeGateAsCreatedThread(state, held, *self);
}
