#include "ThreadGate.h"

namespace {

KernelThread* findCreatedThread(KernelState& state, TID threadId) {
    auto found = state.threads.find(threadId);
    return found == state.threads.end() ? nullptr : found->second.get();
}

} // namespace

// Only threads started by DosCreateThread can be suspended. A suspended thread
// cannot take the gate again, so one that waits for it or sleeps stays put; one
// that runs stops at its next kernel call, or when it leaves its critical
// section. Suspension is a state, not a count: one resume undoes any number of
// suspends.
APIRET DosSuspendThread(TID threadId) {
    KernelState& state = kernelState();
    std::unique_lock held(state.lock);
    KernelThread* thread = findCreatedThread(state, threadId);
    if (thread == nullptr) {
        return ERROR_INVALID_THREADID;
    }
    thread->suspended = true;
    // A thread that suspends itself stops at once.
    stopIfSuspended(state, held);
    return NO_ERROR;
}

APIRET DosResumeThread(TID threadId) {
    KernelState& state = kernelState();
    std::unique_lock held(state.lock);
    stopIfSuspended(state, held);
    KernelThread* thread = findCreatedThread(state, threadId);
    if (thread == nullptr) {
        return ERROR_INVALID_THREADID;
    }
    thread->suspended = false;
    state.changed.notify_all();
    return NO_ERROR;
}
