// The process-status call. Fills a buffer inside a data segment with the
// record chain of snapshot/StatusBuffer.h, every offset segment-relative.
//
// Environment, read by the call itself:
//   PROCSTATUS_CAPTURE=FILE  replay a capture file instead of the live system
//   PROCSTATUS_PROC=DIR      read another /proc tree (test fixtures)
//   PROCSTATUS_COMMAND=CMD   read a stream of captures from a command run by
//                            /bin/sh -c (ssh host procsnap --every 2 -); each
//                            call replays the newest one
// PROCSTATUS_CAPTURE goes before PROCSTATUS_COMMAND, which goes before the
// live system. Only a snapshot of the live system can end a process.
#pragma once

#include "platform/Status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <utility>

// A far pointer: the base of a 64 KiB data segment and an offset into it.
struct FarPointer {
    std::uint8_t* segment;
    std::uint16_t offset;
};

// Returns 0 when the buffer holds a complete chain ending in RECORD_END;
// otherwise a nonzero code, with a one-line reason on standard error.
std::uint16_t DosQProcStatus(FarPointer buffer, std::uint16_t size);

// Whether the snapshots this program takes hold the kernel's own threads
// (tasks flagged PF_KTHREAD, and kthreadd). They do until a program says
// otherwise. Left out, they go with their threads and with the modules that
// only they name; a process whose parent is one of them stands as a root
// (parentPid 0). Applies to live snapshots and to replayed captures whose
// records carry the mark below.
void procstatusIncludeKernelThreads(bool included);

// What the live source writes into the bytes of a process record that
// neither program reads, so that captures carry them too:
//   12  3  the system's pid, little-endian; 0: nothing recorded (the
//          record came from an older capture, and its ids are the system's)
//   15  1  flags: PROCESS_FLAG_KERNEL_THREAD
//   16  4  the system's parent pid, little-endian (the real parent, also
//          where parentPid says 0 because the parent was left out)
//   20  4  the system's session id, little-endian
struct ProcessRecordExtra {
    static constexpr std::size_t systemPid = 12;
    static constexpr std::size_t flags = 15;
    static constexpr std::size_t systemParentPid = 16;
    static constexpr std::size_t systemSessionId = 20;
};
inline constexpr std::uint8_t PROCESS_FLAG_KERNEL_THREAD = 0x01;

// The ids that the system gives a process, for showing to a user: record
// ids may be stand-ins for ids wider than 16 bits.
struct SystemProcessIds {
    pid_t pid;
    pid_t parentPid;
    pid_t sessionId;
};

// The system's ids of the process that snapshot id `pid` names in the latest
// snapshot, live or replayed; where the record recorded none, its own ids.
// False when the latest snapshot holds no process with that id.
bool procstatusSystemIds(std::uint16_t pid, SystemProcessIds* out);

// Checks PROCSTATUS_CAPTURE (set, and a capture that replays) and
// PROCSTATUS_PROC (set, and a folder), and that PROCSTATUS_COMMAND is not
// set but empty; a failure's reason is one line naming
// the variable and what it accepts. A program calls it before it starts;
// DosQProcStatus fails on the same settings.
Status procstatusCheckSettings();

// Return codes of DosQProcStatus.
inline constexpr std::uint16_t PROCSTATUS_NO_ERROR = 0;
inline constexpr std::uint16_t PROCSTATUS_ERROR_READ = 5;         // the source could not be read
inline constexpr std::uint16_t PROCSTATUS_ERROR_MEMORY = 8;       // no memory for the snapshot
inline constexpr std::uint16_t PROCSTATUS_ERROR_BAD_CAPTURE = 13; // the capture is malformed
inline constexpr std::uint16_t PROCSTATUS_ERROR_BUFFER = 87;      // the buffer cannot hold a chain

// What a snapshot id stands for on the live system, so that a process can be
// ended safely later: the real pid and the start time the snapshot saw.
struct LiveProcessIdentity {
    pid_t pid;
    unsigned long long startTime; // field 22 of /proc/PID/stat, in clock ticks
};

// Looks up the process that snapshot id `id` named in the latest live
// snapshot. False for ids the snapshot did not hold, and whenever the latest
// snapshot came from a capture or a command: those name no local process.
bool procstatusLiveIdentity(std::uint16_t id, LiveProcessIdentity* out);

// Where the live source reads from: PROCSTATUS_PROC or "/proc".
std::string procstatusProcRoot();

// Reads the start time that process `pid` has now (field 22 of its stat
// file under procstatusProcRoot()), with the parser the snapshots use. False
// when the process is gone or its stat line cannot be read.
bool procstatusCurrentStartTime(pid_t pid, unsigned long long* startTime);

// Capture file: the way a snapshot travels.
//   0  8  "PROCSNAP"
//   8  2  segmentBase under which the buffer was filled, little-endian
//  10  2  0
//  12  4  byte length N of the buffer, little-endian, at most 65536
//  16  N  the buffer
inline constexpr char CAPTURE_MAGIC[8] = {'P', 'R', 'O', 'C', 'S', 'N', 'A', 'P'};
inline constexpr std::size_t CAPTURE_HEADER_SIZE = 16;

// Writes the capture of the buffer (as filled under `segmentBase`) to the
// open descriptor `fd`, header and buffer, retrying short writes. A failure
// carries errno's text and value (EPIPE when the reader has gone).
Status writeCapture(int fd, const std::uint8_t* buffer, std::size_t length,
                    std::uint16_t segmentBase);

// Writes the buffer (as filled under `segmentBase`) to `path`; a failure's
// reason is one line.
Status writeCaptureFile(const std::string& path, const std::uint8_t* buffer, std::size_t length,
                        std::uint16_t segmentBase);

// The outcome of a replay: the status call's code, PROCSTATUS_NO_ERROR on
// success, and on failure a one-line reason for the caller to report.
struct [[nodiscard]] ReplayResult {
    std::uint16_t code = PROCSTATUS_NO_ERROR;
    Status status;

    bool ok() const { return code == PROCSTATUS_NO_ERROR; }
    explicit operator bool() const { return ok(); }

    static ReplayResult success() { return {}; }
    // `code` is nonzero; the reason is never empty.
    static ReplayResult failure(std::uint16_t code, std::string why) {
        return ReplayResult{code, Status::failure(std::move(why))};
    }
};

// Replays the capture file image `file` (`length` bytes) into the buffer, every
// offset relocated from the capture's segmentBase to buffer.offset, as
// DosQProcStatus does under PROCSTATUS_CAPTURE. A buffer longer than `size`
// replays when its whole chain (records, names, end record) lies in the first
// `size` bytes; only those are copied.
ReplayResult replayCapture(const std::uint8_t* file, std::size_t length, FarPointer buffer,
                           std::uint16_t size);
