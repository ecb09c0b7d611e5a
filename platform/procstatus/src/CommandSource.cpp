#include "CommandSource.h"

#include "CaptureFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::size_t CAPTURE_MAX = CAPTURE_HEADER_SIZE + 65536;

// A command that closed its output gets this long to end by itself, and one
// asked to end this long before it is killed.
constexpr std::chrono::milliseconds EXIT_GRACE{1000};

// Moves a descriptor above the standard three, so that the child's own
// standard descriptors can never be one of them.
Status aboveStandard(UniqueFd* fd, const char* what) {
    if (fd->get() > STDERR_FILENO)
        return Status::success();
    UniqueFd moved(fcntl(fd->get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    if (!moved)
        return Status::fromErrno(what);
    *fd = std::move(moved);
    return Status::success();
}

// A pipe whose ends are both above the standard three; `what` leads a
// failure's reason.
Status makePipe(const char* what, UniqueFd* readEnd, UniqueFd* writeEnd) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return Status::fromErrno(what);
    UniqueFd reading(ends[0]), writing(ends[1]);
    if (Status moved = aboveStandard(&reading, what); !moved)
        return moved;
    if (Status moved = aboveStandard(&writing, what); !moved)
        return moved;
    *readEnd = std::move(reading);
    *writeEnd = std::move(writing);
    return Status::success();
}

// The file actions and attributes of one start of the command, released
// once it has started.
struct SpawnSettings {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

// True once `pid` has ended, without reaping it (so that its pid cannot be
// given to another process while anyone may still signal it); false when it
// still runs after `limit`.
bool waitForExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        siginfo_t info{};
        const int result =
            waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (result == 0 && info.si_pid == pid)
            return true;
        if (result != 0 && errno != EINTR)
            return true; // not ours to wait for any more (SIGCHLD ignored)
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string describeEnd(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0
                   ? "ended"
                   : "ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const char* name = sigabbrev_np(WTERMSIG(status));
        return "was ended by signal " + std::to_string(WTERMSIG(status)) +
               (name != nullptr ? std::string(" (SIG") + name + ")" : std::string());
    }
    return "ended";
}

} // namespace

struct CommandSource::Run {
    bool sentCapture = false;
    bool badData = false;
    std::string reason; // of its end
};

CommandSource::CommandSource(std::string command, CommandTiming timing)
    : command_(std::move(command)), timing_(timing) {
    static const char skipped[] = "PROCSTATUS_COMMAND=";
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, skipped, sizeof skipped - 1) != 0)
            environmentText_.emplace_back(*entry);
    }
    for (std::string& entry : environmentText_)
        environment_.push_back(entry.data());
    environment_.push_back(nullptr);
    newest_.resize(CAPTURE_MAX);
    pending_.resize(CAPTURE_MAX);

    if (Status piped = makePipe("cannot be read", &wakeRead_, &wakeWrite_); !piped) {
        fail(piped.reason, PROCSTATUS_ERROR_READ);
        return;
    }
    // The reader takes no signal meant for the program.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    try {
        reader_ = std::thread([this] { readerLoop(); });
    } catch (const std::system_error& error) {
        fail(std::string("cannot be read: ") + error.what(), PROCSTATUS_ERROR_READ);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

CommandSource::~CommandSource() {
    endCommand();
    if (reader_.joinable())
        reader_.join();
}

void CommandSource::endCommand() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!stopping_) {
        stopping_ = true;
        if (wakeWrite_) {
            const char byte = 0;
            (void)!write(wakeWrite_.get(), &byte, 1);
        }
    }
    if (child_ > 0)
        kill(-child_, SIGTERM);
    changed_.notify_all();
}

void CommandSource::fail(const std::string& reason, std::uint16_t code) {
    std::lock_guard<std::mutex> hold(lock_);
    failure_ = reason;
    failureCode_ = code;
    changed_.notify_all();
}

ReplayResult CommandSource::replay(FarPointer buffer, std::uint16_t size) {
    std::unique_lock<std::mutex> hold(lock_);
    if (firstCall_) {
        firstCall_ = false;
        changed_.wait_for(hold, timing_.firstCapture,
                          [&] { return newestLength_ > 0 || !failure_.empty(); });
    }
    std::string reason;
    std::uint16_t code = PROCSTATUS_ERROR_READ;
    if (newestLength_ > 0 && (fresh_ || failure_.empty())) {
        fresh_ = false;
        ReplayResult replayed = replayCapture(newest_.data(), newestLength_, buffer, size);
        if (replayed)
            return replayed;
        code = replayed.code;
        reason = "sent a capture that cannot be replayed: " + replayed.status.reason;
    } else if (!failure_.empty()) {
        reason = failure_;
        code = failureCode_;
    } else {
        const long long wait = timing_.firstCapture.count();
        reason = "sent no capture within " + (wait % 1000 == 0 ? std::to_string(wait / 1000) + " s"
                                                               : std::to_string(wait) + " ms");
    }
    return ReplayResult::failure(code, "the command \"" + command_ + "\" " + reason);
}

bool CommandSource::pauseUnlessStopped(std::chrono::milliseconds delay) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait_for(hold, delay, [&] { return stopping_; });
    return !stopping_;
}

void CommandSource::readerLoop() {
    std::chrono::milliseconds delay = timing_.firstRestart;
    for (;;) {
        UniqueFd output, input;
        pid_t pid = -1;
        bool started = false;
        Run run;
        if (Status made = makePipe("cannot be started", &output, &input); !made) {
            run.reason = made.reason;
        } else {
            SpawnSettings spawn;
            posix_spawn_file_actions_addopen(&spawn.actions, STDIN_FILENO, "/dev/null", O_RDONLY,
                                             0);
            posix_spawn_file_actions_adddup2(&spawn.actions, input.get(), STDOUT_FILENO);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
            posix_spawn_file_actions_addclosefrom_np(&spawn.actions, STDERR_FILENO + 1);
#endif
            sigset_t none, piped;
            sigemptyset(&none);
            sigemptyset(&piped);
            sigaddset(&piped, SIGPIPE); // ignored here perhaps, but not in the command
            posix_spawnattr_setsigmask(&spawn.attributes, &none);
            posix_spawnattr_setsigdefault(&spawn.attributes, &piped);
            // A session of its own: whatever the command starts can be ended
            // with it, and nothing in it waits on this terminal (ssh fails at
            // once rather than stopping at a password prompt).
            posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETSIGMASK |
                                                            POSIX_SPAWN_SETSIGDEF |
                                                            POSIX_SPAWN_SETSID);
            // "--": a command that starts with a dash is still the command.
            char shell[] = "sh", dashC[] = "-c", endOfOptions[] = "--";
            std::string text = command_;
            char* arguments[] = {shell, dashC, endOfOptions, text.data(), nullptr};
            const int spawnError = posix_spawn(&pid, "/bin/sh", &spawn.actions, &spawn.attributes,
                                               arguments, environment_.data());
            // Only the command writes to the pipe: its end shows when it stops.
            input.reset();
            started = spawnError == 0;
            if (!started)
                run.reason = std::string("cannot be started: ") + std::strerror(spawnError);
        }

        if (started) {
            bool stopped = false;
            {
                std::lock_guard<std::mutex> hold(lock_);
                child_ = pid;
                stopped = stopping_;
            }
            if (!stopped)
                run = runOnce(output.get());
            output.reset();
            {
                std::lock_guard<std::mutex> hold(lock_);
                stopped = stopping_;
            }
            // A command that closed its output gets a moment to end by itself.
            const std::string end = endChild(pid, stopped || run.badData);
            if (run.reason.empty())
                run.reason = end;
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (stopping_)
                return;
        }
        fail(run.reason + "; starting it again",
             run.badData ? PROCSTATUS_ERROR_BAD_CAPTURE : PROCSTATUS_ERROR_READ);
        if (run.sentCapture)
            delay = timing_.firstRestart;
        if (!pauseUnlessStopped(delay))
            return;
        delay = std::min(delay * 2, timing_.longestRestart);
    }
}

// Reads captures until the output ends, bad data arrives or the source
// stops. The reason stays empty when the output ended between two captures
// (the command's exit status tells the rest) or the source stopped.
CommandSource::Run CommandSource::runOnce(int output) {
    Run run;
    for (;;) {
        const std::size_t header = readFully(output, pending_.data(), CAPTURE_HEADER_SIZE);
        if (header == 0)
            return run;
        if (header < CAPTURE_HEADER_SIZE) {
            // A short line of text (a message, the wrong command's output) is
            // no capture; only the start of one is a capture cut short.
            const std::size_t compared = std::min(header, sizeof CAPTURE_MAGIC);
            if (std::memcmp(pending_.data(), CAPTURE_MAGIC, compared) != 0) {
                run.badData = true;
                run.reason = "sent something that is not a capture: not a capture file (bad magic)";
            } else {
                run.reason = "ended in the middle of a capture";
            }
            return run;
        }
        std::uint16_t base = 0;
        std::uint32_t length = 0;
        if (Status header = checkCaptureHeader(pending_.data(), &base, &length); !header) {
            run.badData = true;
            run.reason = "sent something that is not a capture: " + header.reason;
            return run;
        }
        if (readFully(output, pending_.data() + CAPTURE_HEADER_SIZE, length) < length) {
            run.reason = "ended in the middle of a capture";
            return run;
        }
        const std::size_t total = CAPTURE_HEADER_SIZE + length;
        if (Status capture = checkCapture(pending_.data(), total); !capture) {
            run.badData = true;
            run.reason = "sent a malformed capture: " + capture.reason;
            return run;
        }
        run.sentCapture = true;
        std::lock_guard<std::mutex> hold(lock_);
        if (stopping_)
            return run;
        newest_.swap(pending_);
        newestLength_ = total;
        fresh_ = true;
        failure_.clear();
        changed_.notify_all();
    }
}

// Reads `count` bytes, fewer when the output ends or the source stops.
std::size_t CommandSource::readFully(int fd, std::uint8_t* into, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return got;
        }
        if (watched[1].revents != 0)
            return got;
        const ssize_t read_ = read(fd, into + got, count - got);
        if (read_ < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return got;
        }
        if (read_ == 0)
            return got;
        got += static_cast<std::size_t>(read_);
    }
    return got;
}

// Ends the command if it does not end by itself, reaps it, and says how it
// ended. Only this thread reaps; child_ is cleared first, so that no one
// signals a pid that may have been given to another process.
std::string CommandSource::endChild(pid_t pid, bool askFirst) {
    // The command's process group is the shell's pid, which stays taken until
    // the shell is reaped: signals to the group before that reach no other.
    bool ended = !askFirst && waitForExit(pid, EXIT_GRACE);
    if (!ended) {
        kill(-pid, SIGTERM);
        ended = waitForExit(pid, EXIT_GRACE);
    }
    // What the shell left running ends with it.
    kill(-pid, ended ? SIGTERM : SIGKILL);
    {
        std::lock_guard<std::mutex> hold(lock_);
        child_ = -1;
    }
    int status = 0;
    pid_t reaped;
    do
        reaped = waitpid(pid, &status, 0);
    while (reaped < 0 && errno == EINTR);
    return reaped == pid ? describeEnd(status) : "ended";
}

namespace {

// The status call's command source. Never destroyed: a reader thread may
// run while the program exits.
struct CommandSourceSlot {
    std::mutex lock;
    std::unique_ptr<CommandSource> source; // guarded by lock
    std::string reported;                  // the reason its calls last reported
};

CommandSourceSlot& commandSourceSlot() {
    static CommandSourceSlot* slot = new CommandSourceSlot;
    return *slot;
}

void endCommandAtExit() {
    CommandSourceSlot& slot = commandSourceSlot();
    std::lock_guard<std::mutex> hold(slot.lock);
    if (slot.source)
        slot.source->endCommand();
}

} // namespace

std::uint16_t replayCommandCapture(const char* command, FarPointer buffer, std::uint16_t size) {
    CommandSourceSlot& slot = commandSourceSlot();
    std::lock_guard<std::mutex> hold(slot.lock);
    if (!slot.source || slot.source->command() != command) {
        slot.source.reset();
        slot.source = std::make_unique<CommandSource>(command);
        slot.reported.clear();
        static const bool hooked = std::atexit(endCommandAtExit) == 0;
        (void)hooked;
    }
    // Each reason once, until a call succeeds again.
    ReplayResult replayed = slot.source->replay(buffer, size);
    if (replayed) {
        slot.reported.clear();
    } else if (replayed.status.reason != slot.reported) {
        slot.reported = replayed.status.reason;
        std::fprintf(stderr, "procstatus: %s\n", replayed.status.reason.c_str());
    }
    return replayed.code;
}
