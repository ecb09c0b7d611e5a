// Timing whole programs for the benchmarks: each run started afresh, its
// output thrown away, its wall and processor time taken by the kernel's count.
#pragma once

#include <string>
#include <vector>

// What one run of a program cost.
struct ProgramCost {
    double wall = 0; // seconds from the start to its end
    double cpu = 0;  // user and system seconds of the program itself
    bool ok = false; // started, and ended with status 0
};

// Seconds on the monotonic clock.
double monotonicSeconds();

// Runs `command` (looked up on PATH) with standard output and error to
// /dev/null; says on standard error when it cannot start or fails.
ProgramCost runProgram(const std::vector<std::string>& command);

// The middle value of `values` (the upper middle of an even count); 0 when empty.
double median(std::vector<double> values);
