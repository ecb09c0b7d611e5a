// Parsing one line of /proc/PID/stat or /proc/PID/task/TID/stat in place,
// without allocating.
#pragma once

#include <cstddef>
#include <sys/types.h>

inline constexpr std::size_t STAT_NAME_MAX = 127;

struct StatFields {
    pid_t pid;
    char name[STAT_NAME_MAX + 1]; // cut at STAT_NAME_MAX, always terminated
    std::size_t nameLength;
    char state;
    pid_t parentPid;
    pid_t sessionId;
    unsigned long flags; // the kernel's PF_* bits of the task
    int nice;
    int threadCount;              // of the whole process, in /proc/PID/stat
    unsigned long long startTime; // clock ticks after boot
    int rtPriority;               // 0 when the kernel does not report it
    int policy;                   // SCHED_OTHER when the kernel does not report it
};

// False when the line is not a stat line: no name in parentheses, or fewer
// fields than the start time. The name lies between the first "(" and the
// last ")", so it may hold blanks and parentheses.
bool parseStatLine(const char* text, std::size_t length, StatFields* out);
