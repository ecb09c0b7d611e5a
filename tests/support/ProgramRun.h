// Starting the real programs, as a user would, and waiting for them. Every
// test that starts a program starts it here, its environment described by
// one ProgramStart.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// How a program starts. Its environment is the test's own, less every
// inherited PM_ and PROCSTATUS_ variable when `withoutPlatformSettings`, less
// `unset`, plus `set`. Standard input is /dev/null.
struct ProgramStart {
    std::vector<std::string> arguments = {};
    std::map<std::string, std::string> set = {};
    std::vector<std::string> unset = {};
    bool withoutPlatformSettings = false;
    // Standard output and error go to these files when named; the same name
    // for both makes one file, in order.
    std::string outputFile = {};
    std::string errorFile = {};
    // Without an output file, standard output goes to this descriptor when
    // there is one (the writing end of a pipe the test reads as it runs).
    int outputDescriptor = -1;
};

// Throws when the program cannot be started.
pid_t startProgram(const std::string& program, const ProgramStart& start = {});
// The exit status (128 + the signal when one ended it), or -1 when it had to
// be stopped after `limitSeconds` (a guard against hangs, not a measurement).
int waitForProgram(pid_t pid, int limitSeconds = 60);
// Ends the program if it still runs (SIGTERM, then SIGKILL) and reaps it.
void stopProgram(pid_t pid);
// Leaves an ended program to be reaped by waitForProgram or stopProgram.
bool programRunning(pid_t pid);

// Polls `condition` until it holds; false when it still does not after
// `limitSeconds`.
bool waitUntil(const std::function<bool()>& condition, int limitSeconds = 30);

enum class StdoutMode {
    pipe,                // collected into RunResult::out
    closed,              // descriptor 1 closed
    deviceFull,          // /dev/full: every write fails with ENOSPC
    brokenPipe,          // a pipe whose reading end is closed: EPIPE
    fullNonBlockingPipe, // a non-blocking pipe filled to the brim, drained once the program runs
};

struct RunResult {
    std::string out;
    std::string err;
    int status = -1; // exit status, or 128 + signal; -1 when it had to be stopped
};

// Runs the program to its end, started as `start` says, and collects what it
// printed; `stdoutMode` says where its standard output goes (its standard
// error is always collected), so `start` names no output files. A program
// still running after `limitSeconds` is stopped (a guard against hangs).
RunResult runProgram(const std::string& program, const ProgramStart& start,
                     StdoutMode stdoutMode = StdoutMode::pipe, int limitSeconds = 60);

// The number of lines in `text`.
int countLines(const std::string& text);
