#include "ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool runningAsChild() {
    return std::getenv(CHILD_MARK) != nullptr;
}

int runChildTests(const std::string& filter, const std::vector<std::string>& settings) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool replaced = false;
        for (const std::string& setting : settings) {
            std::string name = setting.substr(0, setting.find('=') + 1);
            replaced = replaced || std::strncmp(*entry, name.c_str(), name.size()) == 0;
        }
        if (!replaced)
            environment.push_back(*entry);
    }
    for (const std::string& setting : settings)
        environment.push_back(setting);
    environment.push_back(std::string(CHILD_MARK) + "=1");

    std::string program = "/proc/self/exe";
    std::string filterArgument = "--gtest_filter=" + filter;
    std::vector<char*> argv{program.data(), filterArgument.data(), nullptr};
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // The child's report is shown only when it failed.
    char outputPath[] = "/tmp/pm-graphics-child-XXXXXX";
    int output = mkstemp(outputPath);
    if (output < 0)
        return -1;
    unlink(outputPath);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
    pid_t child = 0;
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    int result = -1;
    if (spawned == 0 && waitpid(child, &status, 0) == child)
        result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (result != 0) {
        lseek(output, 0, SEEK_SET);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(output, buffer, sizeof buffer)) > 0)
            std::fwrite(buffer, 1, static_cast<std::size_t>(n), stderr);
    }
    close(output);
    return result;
}
