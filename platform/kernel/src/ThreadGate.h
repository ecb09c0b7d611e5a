// The gate behind the critical section and thread suspension.
//
// Linux has no call that stops the other threads of a process, so the
// exclusion is cooperative: every thread started by DosCreateThread holds the
// gate whenever it runs its own code, and lets go of it only inside blocking
// kernel calls (DosSleep, and while it is suspended). DosEnterCritSec on a
// thread that does not hold the gate takes it, so while the critical section
// is held no created thread takes a step, and the thread entering waits for at
// most the one step a created thread is in. Threads that DosCreateThread did
// not start (the main thread, threads of libraries) never hold the gate
// outside a critical section.
//
// A consequence: the created threads run their own code one at a time.
#pragma once

#include "kernel/kernel.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>

struct KernelThread {
    TID id = 0;
    pid_t linuxTid = 0;
    bool suspended = false; // guarded by KernelState::lock
};

struct KernelState {
    std::mutex lock;
    std::condition_variable changed;

    bool gateHeld = false;
    std::thread::id gateOwner;
    unsigned critSecDepth = 0;   // entries of the owner not yet left
    unsigned critSecWaiters = 0; // threads in DosEnterCritSec: they go before created threads

    std::map<TID, std::shared_ptr<KernelThread>> threads; // live created threads
    TID lastThreadId = 1;                                 // 1 is the main thread
};

// Lives for the whole process and is never destroyed, so created threads that
// still run while the process exits find it intact.
KernelState& kernelState();

// The record of the calling thread when DosCreateThread started it, else null.
KernelThread* currentKernelThread();
void setCurrentKernelThread(KernelThread* thread);

bool holdsGate(const KernelState& state);

// For a created thread: waits until the gate is free, no DosEnterCritSec is
// waiting and the thread is not suspended, then takes the gate.
void takeGateAsCreatedThread(KernelState& state, std::unique_lock<std::mutex>& held,
                             KernelThread& self);
void releaseGate(KernelState& state);

// A created thread that was suspended while it held the gate outside a
// critical section stops here until it is resumed.
void stopIfSuspended(KernelState& state, std::unique_lock<std::mutex>& held);
