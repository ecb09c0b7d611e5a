/*
 * Starts real programs as child processes, waits for them or ends them, and gives tests temporary
 * folders and small file helpers. A pid from startProgram belongs to the caller, who passes it to
 * waitForProgram for the exit status or to stopProgram; both reap it. Waiting polls every 20 ms
 * against a steady-clock deadline, so a hung program ends as a failure instead of blocking the
 * test run.
 */
#include "ProgramRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

TempFolder::TempFolder() {
    // mkdtemp overwrites the six X in place, so it needs a writable string, and path is taken only
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "ormic-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

pid_t startProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment,
                   const std::string& outputFile) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        // rfind at position 0 is a starts-with test: PM_X=1 is dropped, MY_PM_X=1 stays.
        if (variable.rfind("PM_", 0) == 0 || variable.rfind("PROCSTATUS_", 0) == 0)
            continue;
        const std::string name = variable.substr(0, variable.find('='));
        // A name the caller sets is left out here, so the child sees it once, with the caller's
        // value.
        if (environment.count(name) == 0)
            variables.push_back(variable);
    }
    for (const auto& [name, value] : environment)
        variables.push_back(name + "=" + value);

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These point into the strings of argv and variables, which must not change before the spawn.
    std::vector<char*> argPointers, envPointers;
    for (std::string& argument : argv)
        argPointers.push_back(argument.data());
    argPointers.push_back(nullptr);
    for (std::string& variable : variables)
        envPointers.push_back(variable.data());
    envPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 must be opened before 2 is duplicated from it; sharing one file offset, they do
    // not overwrite each other.
    if (!outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argPointers.data(),
                                   envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself.
    if (failed != 0)
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
    return pid;
}

int waitForProgram(pid_t pid, int limitSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // A signal death follows the shell's convention: SIGTERM (15) gives 143.
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0)
            return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            stopProgram(pid);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void stopProgram(pid_t pid) {
    kill(pid, SIGTERM);
    // 250 rounds of 20 ms give the program about 5 seconds to end by itself.
    for (int i = 0; i < 250; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// waitpid gives 0 only while the child still runs. A call that finds it ended also reaps it, so
// its exit status is then gone for waitForProgram.
bool programRunning(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

bool waitUntil(const std::function<bool()>& condition, int limitSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    // The condition is tested before the deadline, so it gets at least one try even with a limit
    // of 0.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFileAtomically(const std::filesystem::path& path, const std::string& text) {
    // The temporary file lies in the same folder, so the rename stays within one file system and a
    // reader sees the old text or the new, not a part. The inner block closes, and so flushes, the
    // file before the rename.
    const std::filesystem::path temporary = path.string() + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
    }
    std::filesystem::rename(temporary, path);
}
