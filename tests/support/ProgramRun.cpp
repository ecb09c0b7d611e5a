/*
 * Starts child programs through one spawn helper and reaps them with waits bounded by a time
 * limit. startProgram redirects output as its ProgramStart says and returns a pid, which the
 * caller finishes with waitForProgram or stopProgram. runProgram makes its own pipes instead,
 * reads them until they close and only then collects the status. A pid can be reaped once, so the
 * first call to do so consumes the status and a later wait finds no child.
 */
#include "ProgramRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Follows the shell's convention: an exit with 3 gives 3, an end by SIGKILL (9) gives 137.
int statusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

std::vector<std::string> environmentFor(const ProgramStart& start) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        // Only inherited variables are filtered here; a PM_ variable named in `set` is still added
        // below.
        if (start.withoutPlatformSettings &&
            (variable.rfind("PM_", 0) == 0 || variable.rfind("PROCSTATUS_", 0) == 0))
            continue;
        const std::string name = variable.substr(0, variable.find('='));
        if (start.set.count(name) == 0 &&
            std::find(start.unset.begin(), start.unset.end(), name) == start.unset.end())
            variables.push_back(variable);
    }
    for (const auto& [name, value] : start.set)
        variables.push_back(name + "=" + value);
    return variables;
}

// The pointers lead into the strings themselves, so `strings` must outlive the result and stay
// unchanged. The closing null is the end mark posix_spawn needs.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// posix_spawn, not fork: the tests run threads, and a forked child of a
// threaded process may only make async-signal-safe calls.
pid_t spawn(const std::string& program, const ProgramStart& start,
            posix_spawn_file_actions_t* actions) {
    // The program's own path becomes argv[0]; the caller's arguments follow it.
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
    std::vector<std::string> variables = environmentFor(start);
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(variables);

    // The program must see signals as a shell leaves them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, pipeSignal;
    sigemptyset(&none);
    sigemptyset(&pipeSignal);
    // An ignored signal stays ignored across exec. Resetting SIGPIPE lets a write to a broken pipe
    // act on the program as usual, even if the test process ignores the signal.
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    // The mask and the default set take effect only when their flags are set.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);

    pid_t pid = -1;
    // posix_spawn returns the error number itself, so the message is built from that and not from
    // errno.
    const int failed =
        posix_spawn(&pid, program.c_str(), actions, &attributes, argv.data(), envp.data());
    // Both objects are destroyed before the failure check, so they are released on the throwing
    // path too. Callers must not use or destroy `actions` after this call.
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(actions);
    if (failed != 0)
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
    return pid;
}

// Does a single read, so the caller polls first and calls again for more. End of file or a real
// error clears `*open`; EINTR and EAGAIN leave it set for another try.
void drain(int fd, std::string* into, bool* open) {
    char chunk[65536];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0)
        into->append(chunk, static_cast<std::size_t>(got));
    else if (got == 0 || (errno != EINTR && errno != EAGAIN))
        *open = false;
}

} // namespace

pid_t startProgram(const std::string& program, const ProgramStart& start) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    constexpr int flags = O_WRONLY | O_CREAT | O_TRUNC;
    if (!start.outputFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, start.outputFile.c_str(), flags, 0644);
    else if (start.outputDescriptor >= 0)
        posix_spawn_file_actions_adddup2(&actions, start.outputDescriptor, 1);
    // Duplicating descriptor 1 shares one file offset, so output and errors interleave. Opening
    // the file twice would give two offsets that overwrite each other. Actions run in the order
    // added, so descriptor 1 is already redirected here.
    if (!start.errorFile.empty() && start.errorFile == start.outputFile)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else if (!start.errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, start.errorFile.c_str(), flags, 0644);
    return spawn(program, start, &actions);
}

// Polls every 10 ms because waitpid has no time limit of its own. The result is also -1 when the
// pid is not a child left to reap, for example after an earlier wait.
int waitForProgram(pid_t pid, int limitSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return statusOf(status);
        if (done < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            stopProgram(pid);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The check on pid matters because kill takes 0 and negative values as process groups or as every
// process it may signal.
void stopProgram(pid_t pid) {
    // Not one that has ended and been reaped: its pid may be another's by now.
    if (pid <= 0 || waitpid(pid, nullptr, WNOHANG) != 0)
        return;
    kill(pid, SIGTERM);
    // 250 waits of 20 ms give the program about 5 seconds to end by itself before SIGKILL.
    for (int i = 0; i < 250; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool programRunning(pid_t pid) {
    // WNOWAIT leaves an ended program unreaped, its status for waitForProgram.
    siginfo_t info{};
    // si_pid stays 0 while the child has not ended. For a pid already reaped waitid fails, which
    // counts as not running.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

// The condition is tested before the clock, so it is tried at least once even with a limit of 0.
bool waitUntil(const std::function<bool()>& condition, int limitSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

RunResult runProgram(const std::string& program, const ProgramStart& start, StdoutMode stdoutMode,
                     int limitSeconds) {
    if (!start.outputFile.empty() || !start.errorFile.empty() || start.outputDescriptor >= 0)
        throw std::invalid_argument("runProgram collects the output; name no output files");
    int outPipe[2] = {-1, -1};
    int errPipe[2];
    // Close-on-exec keeps the original pipe ends out of started programs, including those started
    // by other threads; a stray writing end would hold back end of file. The copies dup2 makes on
    // 1 and 2 do not carry the flag.
    if (pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const bool collect = stdoutMode == StdoutMode::pipe ||
                         stdoutMode == StdoutMode::fullNonBlockingPipe ||
                         stdoutMode == StdoutMode::brokenPipe;
    if (collect && pipe2(outPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    std::string prefill;
    if (stdoutMode == StdoutMode::fullNonBlockingPipe) {
        // The status flags belong to the open pipe, so the program inherits O_NONBLOCK.
        fcntl(outPipe[1], F_SETFL, fcntl(outPipe[1], F_GETFL) | O_NONBLOCK);
        const std::string block(4096, '#');
        // Writes until the pipe refuses more, recording exactly what went in so that it can be cut
        // from the output later. A pipe of 65536 bytes takes 16 blocks, and the 17th write fails.
        for (;;) {
            const ssize_t put = write(outPipe[1], block.data(), block.size());
            if (put <= 0)
                break;
            prefill.append(block, 0, static_cast<std::size_t>(put));
        }
    }
    if (stdoutMode == StdoutMode::brokenPipe) {
        close(outPipe[0]);
        // -1 marks the end as gone: the reading loop starts with output closed and the later
        // closes skip it.
        outPipe[0] = -1;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    switch (stdoutMode) {
    case StdoutMode::pipe:
    case StdoutMode::fullNonBlockingPipe:
    case StdoutMode::brokenPipe:
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        break;
    case StdoutMode::closed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    case StdoutMode::deviceFull:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    }
    pid_t child = -1;
    try {
        child = spawn(program, start, &actions);
    } catch (...) {
        // No program took over the pipes, so every open end is closed here before the exception
        // goes on.
        for (const int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            if (fd >= 0)
                close(fd);
        throw;
    }
    // The test must drop its own writing ends, or the reads below would never see end of file.
    close(errPipe[1]);
    if (outPipe[1] >= 0)
        close(outPipe[1]);

    if (stdoutMode == StdoutMode::fullNonBlockingPipe)
        usleep(100 * 1000); // let the program find the pipe full before it is drained

    RunResult result;
    bool outOpen = outPipe[0] >= 0;
    bool errOpen = true;
    bool stopped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    // Both pipes are read together, since a program blocked on a full error pipe would never
    // finish its output. The loop ends when the pipes close, not when the program exits.
    while (outOpen || errOpen) {
        if (std::chrono::steady_clock::now() > deadline) {
            // A guard against a hang: the program, or a child holding its pipes.
            stopProgram(child);
            stopped = true;
            break;
        }
        // poll skips negative descriptors, so a closed stream drops out. The 100 ms timeout brings
        // the loop back to the deadline check when nothing arrives.
        pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                         {errOpen ? errPipe[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, 100) < 0 && errno != EINTR)
            break;
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            drain(outPipe[0], &result.out, &outOpen);
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            drain(errPipe[0], &result.err, &errOpen);
    }
    if (outPipe[0] >= 0)
        close(outPipe[0]);
    close(errPipe[0]);
    if (stdoutMode == StdoutMode::fullNonBlockingPipe) {
        // The filler was first in the pipe, so it must come out first; otherwise the result is
        // marked so that a comparison in the test shows it.
        if (result.out.compare(0, prefill.size(), prefill) == 0)
            result.out.erase(0, prefill.size());
        else
            result.out = "<the pipe's earlier contents were lost>" + result.out;
    }
    // stopProgram has already reaped the child, so no status is left to collect and it stays -1.
    if (stopped)
        return result;
    // A program may close its output before it exits, so it gets the time left. Whole seconds are
    // cut down: 0.5 s left becomes 0 and is raised to 1.
    const int remaining = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(
                                               deadline - std::chrono::steady_clock::now())
                                               .count());
    result.status = waitForProgram(child, std::max(remaining, 1));
    return result;
}

// Counts newline characters, so "a\nb" gives 1: an unfinished last line is not included.
int countLines(const std::string& text) {
    int lines = 0;
    for (const char c : text)
        lines += c == '\n';
    return lines;
}
