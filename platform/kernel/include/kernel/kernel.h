// The kernel calls of the viewer: threads, the critical section, priorities
// and ending a process.
#pragma once

#include <cstdint>

using APIRET = std::uint16_t;
using TID = std::uint16_t;
using PID = std::uint16_t;

inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_INVALID_PARAMETER = 87;
inline constexpr APIRET ERROR_INVALID_THREADID = 309;
inline constexpr APIRET ERROR_INVALID_PROCID = 303;
inline constexpr APIRET ERROR_NOT_DESCENDANT = 306;
inline constexpr APIRET ERROR_CRITSEC_UNDERFLOW = 312;
inline constexpr APIRET ERROR_TOO_MANY_THREADS = 164;

// A second thread of the process starts at `function`; its id is stored.
// The stack argument is the classic one; a Linux thread needs more than
// 4096 bytes, so the thread gets a stack of its own of the minimum size.
APIRET DosCreateThread(void (*function)(), TID* threadId, std::uint8_t* stackTop);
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
APIRET DosSetPrty(std::uint16_t scope, std::uint16_t priorityClass, std::int16_t delta,
                  std::uint16_t id);

// Between the two no other thread created with DosCreateThread takes a step;
// entries nest by count.
APIRET DosEnterCritSec();
APIRET DosExitCritSec();

APIRET DosSuspendThread(TID threadId);
APIRET DosResumeThread(TID threadId);

inline constexpr std::uint16_t DKP_PROCESSTREE = 0;
inline constexpr std::uint16_t DKP_PROCESS = 1;
// Asks the system to end the process that snapshot id `pid` named, and only if
// that id still names the same process (its start time); SIGTERM, never its
// descendants.
APIRET DosKillProcess(std::uint16_t action, PID pid);
