// The kernel calls of the viewer: threads, the critical section, priorities
// and ending a process.
#pragma once

#include <cstdint>

using APIRET = std::uint16_t;
using TID = std::uint16_t;
using PID = std::uint16_t;

inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_ACCESS_DENIED = 5;
inline constexpr APIRET ERROR_INVALID_PARAMETER = 87;
inline constexpr APIRET ERROR_INVALID_THREADID = 309;
inline constexpr APIRET ERROR_INVALID_PROCID = 303;
inline constexpr APIRET ERROR_NOT_DESCENDANT = 306;
inline constexpr APIRET ERROR_CRITSEC_UNDERFLOW = 312;
inline constexpr APIRET ERROR_TOO_MANY_THREADS = 164;

// A second thread of the process starts at `function`; its id is stored
// (1 is the main thread, created threads get 2, 3, ...). The stack argument is
// the classic one and is not used: 4096 bytes cannot carry a Linux thread, so
// the thread runs on a stack of its own of the system's default size. A
// thread created inside a critical section starts when it ends.
APIRET DosCreateThread(void (*function)(), TID* threadId, std::uint8_t* stackTop);
// Waits that long; 0 gives up the processor. A created thread lets the others
// run while it sleeps, unless it is inside a critical section.
APIRET DosSleep(std::uint32_t milliseconds);

inline constexpr std::uint16_t PRTYS_PROCESS = 0;
inline constexpr std::uint16_t PRTYS_PROCESSTREE = 1;
inline constexpr std::uint16_t PRTYS_THREAD = 2;
inline constexpr std::uint16_t PRTYC_NOCHANGE = 0;
inline constexpr std::uint16_t PRTYC_IDLETIME = 1;
inline constexpr std::uint16_t PRTYC_REGULAR = 2;
inline constexpr std::uint16_t PRTYC_TIMECRITICAL = 3;
inline constexpr std::int16_t PRTYD_MINIMUM = -31;
inline constexpr std::int16_t PRTYD_MAXIMUM = 31;
// PRTYS_PROCESS (id 0: this process) changes every thread of the process,
// PRTYS_THREAD (id 0: the calling thread) one thread. Priorities map to nice
// values; time-critical is the lowest nice the system allows us. When the
// system refuses part of a raise the threads go as far as allowed and the
// result is ERROR_ACCESS_DENIED.
APIRET DosSetPrty(std::uint16_t scope, std::uint16_t priorityClass, std::int16_t delta,
                  std::uint16_t id);

// Between the two no other thread created with DosCreateThread takes a step;
// entries nest by count and the exclusion ends when the count is back at 0.
// Created threads run their own code only while they hold a process-wide
// gate, which they let go of in DosSleep and while suspended; entering takes
// that gate, so it waits for at most the step a created thread is in.
// DosExitCritSec without an entry is ERROR_CRITSEC_UNDERFLOW.
APIRET DosEnterCritSec();
APIRET DosExitCritSec();

// Only threads started by DosCreateThread; other ids are
// ERROR_INVALID_THREADID. A thread that is running when it is suspended stops
// at its next kernel call (after its critical section, if it is in one).
// Suspension is a state, not a count.
APIRET DosSuspendThread(TID threadId);
APIRET DosResumeThread(TID threadId);

inline constexpr std::uint16_t DKP_PROCESSTREE = 0;
inline constexpr std::uint16_t DKP_PROCESS = 1;
// Asks the system to end the process that snapshot id `pid` named, and only if
// that id still names the same process (its start time); SIGTERM, never its
// descendants. ERROR_INVALID_PROCID when the id is unknown or now names
// another process, ERROR_ACCESS_DENIED when the system refuses;
// DKP_PROCESSTREE is ERROR_INVALID_PARAMETER.
APIRET DosKillProcess(std::uint16_t action, PID pid);
