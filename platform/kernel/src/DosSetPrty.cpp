// Priorities map to nice values, the one priority knob every Linux user has.
// Real-time scheduling is not used: a time-critical viewer must not be able
// to starve the system it shows.
//
//   class          nice
//   idle time      19 - level * 4 / 31        (19 to 15)
//   regular        -(level * 10 / 31)          (0 to -10)
//   time-critical  the lowest the system allows (-20 when permitted)
//   no change      current nice - delta * 10 / 31
//
// With a class given, the level is the delta from 0, clamped to 0 to 31.
#include "ThreadGate.h"
#include "platform/Owned.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int NICE_HIGHEST = -20;
constexpr int NICE_LOWEST = 19;

std::vector<pid_t> tasksOfThisProcess() {
    std::vector<pid_t> tasks;
    const UniqueDir dir(opendir("/proc/self/task"));
    if (!dir) {
        tasks.push_back(gettid());
        return tasks;
    }
    while (dirent* entry = readdir(dir.get())) {
        char* end = nullptr;
        long tid = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && tid > 0) {
            tasks.push_back(static_cast<pid_t>(tid));
        }
    }
    return tasks;
}

// The lowest nice an unprivileged thread may take, from RLIMIT_NICE.
int lowestNiceByLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) {
        return NICE_LOWEST + 1;
    }
    if (limit.rlim_cur == RLIM_INFINITY) {
        return NICE_HIGHEST;
    }
    return 20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40));
}

int targetNice(std::uint16_t priorityClass, std::int16_t delta, int currentNice) {
    int level = std::clamp<int>(delta, 0, 31);
    switch (priorityClass) {
    case PRTYC_IDLETIME:
        return NICE_LOWEST - level * 4 / 31;
    case PRTYC_REGULAR:
        return -(level * 10 / 31);
    case PRTYC_TIMECRITICAL:
        return NICE_HIGHEST;
    default:
        return std::clamp(currentNice - delta * 10 / 31, NICE_HIGHEST, NICE_LOWEST);
    }
}

// True when the task got the nice it was asked for (or has ended). A raise
// that is refused falls back to the best the limit allows.
bool setTaskNice(pid_t task, std::uint16_t priorityClass, std::int16_t delta) {
    errno = 0;
    int current = getpriority(PRIO_PROCESS, static_cast<id_t>(task));
    if (current == -1 && errno != 0) {
        return errno == ESRCH;
    }
    int wanted = targetNice(priorityClass, delta, current);
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(task), wanted) == 0 || errno == ESRCH) {
        return true;
    }
    int allowed = std::max(wanted, lowestNiceByLimit());
    if (allowed < current) {
        setpriority(PRIO_PROCESS, static_cast<id_t>(task), allowed);
    }
    return false;
}

bool linuxTidOf(TID threadId, pid_t* task) {
    if (threadId == 0) {
        *task = gettid();
        return true;
    }
    if (threadId == 1) {
        *task = getpid();
        return true;
    }
    KernelState& state = kernelState();
    std::lock_guard held(state.lock);
    auto found = state.threads.find(threadId);
    if (found == state.threads.end() || found->second->linuxTid == 0) {
        return false;
    }
    *task = found->second->linuxTid;
    return true;
}

} // namespace

APIRET DosSetPrty(std::uint16_t scope, std::uint16_t priorityClass, std::int16_t delta,
                  std::uint16_t id) {
    if (priorityClass > PRTYC_TIMECRITICAL || delta < PRTYD_MINIMUM || delta > PRTYD_MAXIMUM) {
        return ERROR_INVALID_PARAMETER;
    }
    {
        KernelState& state = kernelState();
        std::unique_lock held(state.lock);
        stopIfSuspended(state, held);
    }

    std::vector<pid_t> tasks;
    if (scope == PRTYS_PROCESS) {
        // Only our own process: 0, or our pid where it fits the 16-bit id.
        if (id != 0 && static_cast<pid_t>(id) != getpid()) {
            return ERROR_INVALID_PROCID;
        }
        tasks = tasksOfThisProcess();
    } else if (scope == PRTYS_THREAD) {
        pid_t task = 0;
        if (!linuxTidOf(id, &task)) {
            return ERROR_INVALID_THREADID;
        }
        tasks.push_back(task);
    } else {
        // Our descendants are not ours to change.
        return ERROR_INVALID_PARAMETER;
    }

    bool all = true;
    for (pid_t task : tasks) {
        all = setTaskNice(task, priorityClass, delta) && all;
    }
    return all ? NO_ERROR : ERROR_ACCESS_DENIED;
}
