// Snapshots read from the output of a command: a stream of capture files,
// the newest one answering each status call.
#pragma once

#include "platform/Owned.h"
#include "procstatus/DosQProcStatus.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// How long a command source waits. The defaults are those of
// PROCSTATUS_COMMAND; tests shorten them.
struct CommandTiming {
    // The first call waits at most this long for the first capture.
    std::chrono::milliseconds firstCapture{2000};
    // The delay before a restart after a run that sent a good capture; it
    // doubles after each run that sent none, up to longestRestart.
    std::chrono::milliseconds firstRestart{500};
    std::chrono::milliseconds longestRestart{30000};
};

// Runs `command` through /bin/sh -c in a session of its own (standard input
// /dev/null, standard error shared with this process, no other descriptor
// inherited, PROCSTATUS_COMMAND left out of its environment) and reads captures from its standard
// output on a thread of its own. Whenever the command ends or sends something that is not a
// well-formed capture, it is ended and, after a growing delay, started again. At most two captures
// are held: the newest, and the one being read.
class CommandSource {
  public:
    explicit CommandSource(std::string command, CommandTiming timing = {});
    // Ends the command, reaps it and ends the reader thread.
    ~CommandSource();
    CommandSource(const CommandSource&) = delete;
    CommandSource& operator=(const CommandSource&) = delete;

    const std::string& command() const { return command_; }

    // Replays the newest capture into the buffer, relocated as replayCapture
    // does. Only the first call waits, at most timing.firstCapture, for a
    // capture to arrive; no call waits on the command otherwise. A capture
    // that no call has returned yet is returned even when a failure came
    // after it; otherwise, once the command has ended or sent bad data, the
    // call fails until the next good capture. A failure's reason names the
    // command and says in one line what it did.
    ReplayResult replay(FarPointer buffer, std::uint16_t size);

    // Asks the running command, all of its process group, to end (SIGTERM)
    // and starts no other, without
    // waiting: for a process on its way out, whose reader is never joined.
    void endCommand();

  private:
    struct Run; // what one run of the command ended with

    void readerLoop();
    Run runOnce(int output);
    std::size_t readFully(int fd, std::uint8_t* into, std::size_t count);
    std::string endChild(pid_t pid, bool askFirst);
    void fail(const std::string& reason, std::uint16_t code);
    bool pauseUnlessStopped(std::chrono::milliseconds delay);

    const std::string command_;
    const CommandTiming timing_;
    std::vector<std::string> environmentText_; // this process's, less PROCSTATUS_COMMAND
    std::vector<char*> environment_;

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::uint8_t> newest_; // guarded by lock_
    std::size_t newestLength_ = 0;     // 0: no capture yet
    bool fresh_ = false;               // newest_ not yet returned by a call
    std::string failure_;              // the latest word of the command is a failure
    std::uint16_t failureCode_ = 0;
    bool firstCall_ = true;
    pid_t child_ = -1; // running and not yet reaped
    bool stopping_ = false;

    std::vector<std::uint8_t> pending_; // the capture being read; reader thread only
    UniqueFd wakeRead_;                 // readable once the source stops
    UniqueFd wakeWrite_;
    std::thread reader_;
};

// The status call's source for PROCSTATUS_COMMAND: one CommandSource for
// `command`, made on the first call (a new one when the command changes)
// and never destroyed; at exit its command is asked to end. Reasons go to
// standard error, once each.
std::uint16_t replayCommandCapture(const char* command, FarPointer buffer, std::uint16_t size);
