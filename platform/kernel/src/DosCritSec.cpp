#include "ThreadGate.h"

APIRET DosEnterCritSec() {
    KernelState& state = kernelState();
    std::unique_lock held(state.lock);
    stopIfSuspended(state, held);
    if (holdsGate(state)) {
        // A created thread holds the gate already while it runs; entries nest.
        ++state.critSecDepth;
        return NO_ERROR;
    }
    ++state.critSecWaiters;
    state.changed.wait(held, [&] { return !state.gateHeld; });
    --state.critSecWaiters;
    state.gateHeld = true;
    state.gateOwner = std::this_thread::get_id();
    state.critSecDepth = 1;
    return NO_ERROR;
}

APIRET DosExitCritSec() {
    KernelState& state = kernelState();
    std::unique_lock held(state.lock);
    if (!holdsGate(state) || state.critSecDepth == 0) {
        return ERROR_CRITSEC_UNDERFLOW;
    }
    if (--state.critSecDepth != 0) {
        return NO_ERROR;
    }
    if (currentKernelThread() == nullptr) {
        releaseGate(state);
    } else {
        // A created thread goes on running its own code, so it keeps the
        // gate; a suspension that came during the critical section applies now.
        stopIfSuspended(state, held);
    }
    return NO_ERROR;
}
