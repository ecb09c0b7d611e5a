// Starting the real programs for end-to-end tests.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// A folder of its own for one test, removed with everything in it.
struct TempFolder {
    std::filesystem::path path;
    TempFolder();
    ~TempFolder();
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

// Starts `program` with the arguments and the test's environment, less every
// PM_ and PROCSTATUS_ setting, plus `environment`. Standard output and error
// go to `outputFile` when it is given.
pid_t startProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment,
                   const std::string& outputFile = "");
// The exit status, or -1 when the program had to be killed after
// `limitSeconds` (a guard against hangs, not a measurement).
int waitForProgram(pid_t pid, int limitSeconds = 60);
// Ends the program (SIGTERM, then SIGKILL) and reaps it.
void stopProgram(pid_t pid);
bool programRunning(pid_t pid);

// Polls `condition` until it holds; false when it still does not after
// `limitSeconds`.
bool waitUntil(const std::function<bool()>& condition, int limitSeconds = 30);

std::string readFile(const std::filesystem::path& path);
void writeFileAtomically(const std::filesystem::path& path, const std::string& text);
