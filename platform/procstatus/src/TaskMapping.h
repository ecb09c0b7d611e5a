// How a Linux task's state and scheduling show in a thread record.
#pragma once

#include <cstdint>

// Thread state codes of the record format (indices into ThreadStateNames).
inline constexpr std::uint16_t THREAD_STATE_ZOMBIE = 1;
inline constexpr std::uint16_t THREAD_STATE_READY = 2;
inline constexpr std::uint16_t THREAD_STATE_BLOCKED = 3;
inline constexpr std::uint16_t THREAD_STATE_FROZEN = 4;

// The state code for a task state letter of /proc/PID/stat.
std::uint16_t threadStateCode(char linuxState);

// Priority classes of the record format; the word is class * 256 + level.
inline constexpr std::uint16_t PRIORITY_CLASS_IDLE = 1;
inline constexpr std::uint16_t PRIORITY_CLASS_REGULAR = 2;
inline constexpr std::uint16_t PRIORITY_CLASS_TIME_CRITICAL = 3;
inline constexpr int PRIORITY_LEVEL_MAX = 31;

// The priority word for a scheduling policy, nice value and real-time priority.
std::uint16_t priorityWord(int policy, int nice, int rtPriority);
