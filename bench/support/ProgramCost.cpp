/*
 * Starts a program, waits for it to end and turns the kernel's usage record into seconds. The wall
 * time is the difference of two monotonic clock readings taken around both spawn and wait, so it
 * includes the cost of starting the process. A failed start returns the cost still at its zero
 * defaults, with ok false.
 */
#include "ProgramCost.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

ProgramCost runProgram(const std::vector<std::string>& command) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    ProgramCost cost;
    const double start = monotonicSeconds();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        return cost;
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage for this child, where getrusage with RUSAGE_CHILDREN would add up
    // earlier runs too.
    wait4(child, &status, 0, &usage);
    cost.wall = monotonicSeconds() - start;
    cost.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    posix_spawn_file_actions_destroy(&actions);
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!cost.ok)
        std::fprintf(stderr, "%s ended with status %d\n", argv[0], status);
    return cost;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Three values give index 1, four give index 2.
    return values[values.size() / 2];
}
