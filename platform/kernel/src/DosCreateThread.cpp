#include "ThreadGate.h"

#include <system_error>
#include <unistd.h>

namespace {

// The next free id after the last one given, 2 to 65535, wrapping; 0 when
// every id is taken.
TID nextFreeThreadId(const KernelState& state) {
    TID id = state.lastThreadId;
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
        id = id >= 0xFFFF ? 2 : static_cast<TID>(id + 1);
        if (!state.threads.contains(id)) {
            return id;
        }
    }
    return 0;
}

void runCreatedThread(std::shared_ptr<KernelThread> self, void (*function)()) {
    KernelState& state = kernelState();
    {
        std::unique_lock held(state.lock);
        self->linuxTid = gettid();
        takeGateAsCreatedThread(state, held, *self);
    }
    setCurrentKernelThread(self.get());
    function();
    setCurrentKernelThread(nullptr);

    // A thread that ends leaves the gate, and a critical section it forgot.
    std::lock_guard held(state.lock);
    if (holdsGate(state)) {
        state.critSecDepth = 0;
        releaseGate(state);
    }
    state.threads.erase(self->id);
    state.changed.notify_all();
}

} // namespace

APIRET DosCreateThread(void (*function)(), TID* threadId, std::uint8_t* /*stackTop*/) {
    if (function == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    KernelState& state = kernelState();
    std::unique_lock held(state.lock);
    // Every kernel call is a point where a suspended thread stops.
    stopIfSuspended(state, held);

    TID id = nextFreeThreadId(state);
    if (id == 0) {
        return ERROR_TOO_MANY_THREADS;
    }
    auto record = std::make_shared<KernelThread>();
    record->id = id;
    try {
        // The thread blocks on the lock we hold until the record is filed.
        std::thread(runCreatedThread, record, function).detach();
    } catch (const std::system_error&) {
        return ERROR_TOO_MANY_THREADS;
    }
    state.threads.emplace(id, record);
    state.lastThreadId = id;
    if (threadId != nullptr) {
        *threadId = id;
    }
    return NO_ERROR;
}
