/*
 * Translates a task's state letter and its scheduling values into the 16-bit codes of a thread
 * record. Both functions look their input up in a constant table, fall back to a default when it
 * is not listed, and keep no state between calls.
 */
#include "TaskMapping.h"

#include <sched.h>

#ifndef SCHED_DEADLINE
// Some versions of sched.h leave this policy out; 6 is its number in the Linux kernel.
#define SCHED_DEADLINE 6
#endif

namespace {

struct StateRule {
    char letter;
    std::uint16_t code;
};

// Letters not listed (none in current kernels) read as blocked.
constexpr StateRule StateRules[] = {
    {'R', THREAD_STATE_READY},   {'S', THREAD_STATE_BLOCKED}, {'D', THREAD_STATE_BLOCKED},
    {'I', THREAD_STATE_BLOCKED}, {'P', THREAD_STATE_BLOCKED}, {'W', THREAD_STATE_BLOCKED},
    {'K', THREAD_STATE_BLOCKED}, {'T', THREAD_STATE_FROZEN},  {'t', THREAD_STATE_FROZEN},
    {'Z', THREAD_STATE_ZOMBIE},  {'X', THREAD_STATE_ZOMBIE},  {'x', THREAD_STATE_ZOMBIE},
};

// Where the level within the class comes from.
enum class LevelFrom {
    nice,       // nice 19 is level 0, nice -20 level 31
    rtPriority, // real-time priority 1 is level 0, 99 level 31
    lowest,
    highest,
};

struct PriorityRule {
    int policy;
    std::uint16_t priorityClass;
    LevelFrom level;
};

// Policies not listed are treated like SCHED_OTHER.
constexpr PriorityRule PriorityRules[] = {
    {SCHED_OTHER, PRIORITY_CLASS_REGULAR, LevelFrom::nice},
    {SCHED_BATCH, PRIORITY_CLASS_REGULAR, LevelFrom::nice},
    {SCHED_IDLE, PRIORITY_CLASS_IDLE, LevelFrom::lowest},
    {SCHED_FIFO, PRIORITY_CLASS_TIME_CRITICAL, LevelFrom::rtPriority},
    {SCHED_RR, PRIORITY_CLASS_TIME_CRITICAL, LevelFrom::rtPriority},
    {SCHED_DEADLINE, PRIORITY_CLASS_TIME_CRITICAL, LevelFrom::highest},
};

int clampLevel(int level) {
    return level < 0 ? 0 : level > PRIORITY_LEVEL_MAX ? PRIORITY_LEVEL_MAX : level;
}

} // namespace

std::uint16_t threadStateCode(char linuxState) {
    for (const StateRule& rule : StateRules)
        if (rule.letter == linuxState)
            return rule.code;
    return THREAD_STATE_BLOCKED;
}

std::uint16_t priorityWord(int policy, int nice, int rtPriority) {
    // The first row doubles as the default, so it has to stay the one for SCHED_OTHER.
    const PriorityRule* rule = &PriorityRules[0];
    for (const PriorityRule& candidate : PriorityRules)
        if (candidate.policy == policy)
            rule = &candidate;
    int level = 0;
    switch (rule->level) {
    case LevelFrom::nice:
        // Multiplying before dividing keeps the precision. Nice 0 gives 19 * 31 / 39 = 15, and
        // with the regular class the word becomes 2 * 256 + 15 = 527.
        level = (19 - nice) * PRIORITY_LEVEL_MAX / 39;
        break;
    case LevelFrom::rtPriority:
        // Spreads the 99 priorities over 32 levels: 50 gives 49 * 31 / 98 = 15. Priority 0 gives
        // -31 / 98, which integer division turns into 0.
        level = (rtPriority - 1) * PRIORITY_LEVEL_MAX / 98;
        break;
    case LevelFrom::lowest:
        level = 0;
        break;
    case LevelFrom::highest:
        level = PRIORITY_LEVEL_MAX;
        break;
    }
    // Without the clamp, a nice value or priority out of range could carry into the class in the
    // high byte: a level of 256 would read as the next class.
    return static_cast<std::uint16_t>(rule->priorityClass * 256 + clampLevel(level));
}
