// bench_scale [--processes N] [--threads T] [--rounds R]
//
// Makes the live system large: spawns N idle processes (3,000 unless given)
// of T threads each (10, the main one included, on small stacks), as far as
// pid_max and threads-max leave room for the rest of the machine. Then
// measures, side by side:
//   qv -nt, ps -eLf, ps -e, top -b -n 1   each a whole run, output to /dev/null
//   one snapshot                          DosQProcStatus, the first (cold) one
//                                         and then repeated ones
//   one refresh                           ormic's timed refresh (bench_ormic_paint)
// and ends every process it spawned before it exits.
#include "ProgramCost.h"
#include "StatusBuffer.h"
#include "procstatus/DosQProcStatus.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

long readNumber(const char* path) {
    FILE* file = std::fopen(path, "r");
    long value = -1;
    if (file != nullptr) {
        if (std::fscanf(file, "%ld", &value) != 1)
            value = -1;
        std::fclose(file);
    }
    return value;
}

// Processes and threads on the system now.
long tasksNow() {
    long tasks = 0;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return 0;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        char path[300];
        std::snprintf(path, sizeof path, "/proc/%s/task", entry->d_name);
        if (DIR* task = opendir(path)) {
            while (dirent* t = readdir(task))
                tasks += t->d_name[0] != '.';
            closedir(task);
        }
    }
    closedir(proc);
    return tasks;
}

// One idle process: T - 1 threads that wait for ever, then a byte on `ready`.
[[noreturn]] void idleProcess(int threads, int ready) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Small stacks, but room for the static TLS that the runtime asks for.
    pthread_attr_setstacksize(&attr, 64 * 1024);
    for (int t = 1; t < threads; ++t) {
        pthread_t thread;
        const int failed = pthread_create(
            &thread, &attr,
            [](void*) -> void* {
                for (;;)
                    pause();
            },
            nullptr);
        if (failed != 0) {
            std::fprintf(stderr, "bench_scale: an idle process has %d of its %d threads: %s\n", t,
                         threads, std::strerror(failed));
            break;
        }
    }
    const char byte = 1;
    if (write(ready, &byte, 1) != 1)
        _exit(1);
    for (;;)
        pause();
}

struct Spawned {
    std::vector<pid_t> pids;
    ~Spawned() {
        for (pid_t pid : pids)
            kill(pid, SIGKILL);
        for (pid_t pid : pids)
            waitpid(pid, nullptr, 0);
    }
};

// The median wall and processor time of `rounds` runs of `command`.
ProgramCost medianCost(const std::vector<std::string>& command, int rounds) {
    std::vector<double> walls, cpus;
    for (int round = 0; round < rounds; ++round) {
        const ProgramCost cost = runProgram(command);
        walls.push_back(cost.wall);
        cpus.push_back(cost.cpu);
    }
    return {median(walls), median(cpus), true};
}

} // namespace

int main(int argc, char** argv) {
    int processes = 3000, threads = 10, rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--processes") == 0)
            processes = std::max(0, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    unsetenv("PROCSTATUS_CAPTURE");
    unsetenv("PROCSTATUS_PROC");
    unsetenv("PROCSTATUS_COMMAND");

    // Every thread takes a pid: leave the rest of the machine room to work.
    const long pidMax = readNumber("/proc/sys/kernel/pid_max");
    const long threadsMax = readNumber("/proc/sys/kernel/threads-max");
    const long before = tasksNow();
    const long reserve = 8000;
    const long room = std::min(pidMax, threadsMax) - before - reserve;
    const long asked = static_cast<long>(processes) * threads;
    if (asked > room) {
        threads = std::max(1L, room / std::max(processes, 1));
        if (static_cast<long>(processes) * threads > room)
            processes = static_cast<int>(std::max(0L, room));
        std::printf("pid_max %ld, threads-max %ld, %ld tasks running: room for %ld more; "
                    "spawning %d processes of %d threads instead of %ld tasks\n",
                    pidMax, threadsMax, before, room, processes, threads, asked);
    }

    Spawned spawned;
    int ready[2];
    if (pipe(ready) != 0)
        return 1;
    const double spawnStart = monotonicSeconds();
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            idleProcess(threads, ready[1]);
        }
        if (pid < 0) {
            std::fprintf(stderr, "bench_scale: fork refused after %d processes\n", p);
            break;
        }
        spawned.pids.push_back(pid);
    }
    close(ready[1]);
    for (std::size_t started = 0; started < spawned.pids.size();) {
        char bytes[256];
        const ssize_t got = read(ready[0], bytes, sizeof bytes);
        if (got <= 0)
            break;
        started += static_cast<std::size_t>(got);
    }
    close(ready[0]);
    const long during = tasksNow();
    std::printf("system: %ld tasks before, %ld with %zu idle processes of %d threads "
                "(spawned in %.2f s)\n",
                before, during, spawned.pids.size(), threads, monotonicSeconds() - spawnStart);

    static std::uint8_t segment[STATUS_SEGMENT_SIZE];
    double start = monotonicSeconds();
    const std::uint16_t code =
        DosQProcStatus(FarPointer{segment, STATUS_SEGMENT_BASE}, STATUS_BUFFER_SIZE);
    const double cold = monotonicSeconds() - start;
    std::vector<double> warm;
    for (int round = 0; round < rounds * 4; ++round) {
        start = monotonicSeconds();
        DosQProcStatus(FarPointer{segment, STATUS_SEGMENT_BASE}, STATUS_BUFFER_SIZE);
        warm.push_back(monotonicSeconds() - start);
    }
    std::printf("one snapshot (DosQProcStatus, code %u): first %.1f ms, then %.1f ms (median)\n",
                code, cold * 1e3, median(warm) * 1e3);

    const struct {
        const char* label;
        std::vector<std::string> command;
    } programs[] = {
        {"qv -nt", {QV_PATH, "-nt"}},
        {"qv -n", {QV_PATH, "-n"}},
        {"ps -eLf", {"ps", "-eLf"}},
        {"ps -e", {"ps", "-e"}},
        {"top -b -n 1", {"top", "-b", "-n", "1"}},
    };
    std::printf("%d rounds each, medians:\n", rounds);
    for (const auto& program : programs) {
        const ProgramCost cost = medianCost(program.command, rounds);
        std::printf("  %-12s %8.1f ms wall %8.1f ms processor\n", program.label, cost.wall * 1e3,
                    cost.cpu * 1e3);
    }
    std::fflush(stdout);

    // ormic's refresh, measured by its own benchmark on the same system.
    const std::string filter = "--benchmark_filter=TimedRefreshOfTheUnchangedLiveTree|"
                               "LiveSnapshotRebuild";
    const char* paint[] = {PAINT_BENCH_PATH, filter.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, PAINT_BENCH_PATH, nullptr, nullptr, const_cast<char**>(paint),
                    environ) == 0)
        waitpid(child, nullptr, 0);
    return 0;
}
