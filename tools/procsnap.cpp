// procsnap FILE: writes a snapshot of the system as a capture file, the way a
// snapshot travels into bug reports and test fixtures. procsnap - writes it
// to standard output, and procsnap --every SECONDS - one capture after
// another until the reader goes, so that a viewer on another machine can
// watch this one over one connection (PROCSTATUS_COMMAND). The snapshot
// comes from DosQProcStatus, so PROCSTATUS_PROC and PROCSTATUS_CAPTURE apply.

#include "StatusChain.h"
#include "procstatus/DosQProcStatus.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

std::uint8_t dataSegment[STATUS_SEGMENT_SIZE];

const char USAGE_LINE[] = "usage: procsnap FILE | procsnap - | procsnap --every SECONDS -\n";

void printHelp() {
    std::fputs(USAGE_LINE, stdout);
    std::fputs("Writes a snapshot of the running processes as a capture file: to FILE, or\n"
               "with - to standard output. With --every SECONDS (0.1 to 86400), writes one\n"
               "capture after another to standard output until it is closed, for a viewer\n"
               "elsewhere: PROCSTATUS_COMMAND=\"ssh HOST procsnap --every 2 -\" ormic\n"
               "PROCSTATUS_PROC=DIR reads another /proc tree; PROCSTATUS_CAPTURE=FILE\n"
               "copies an existing capture.\n",
               stdout);
}

// The bytes of the buffer that the chain uses: everything after them is
// left out of the capture. Zero when the chain does not end.
std::size_t chainLength(const StatusBufferView& buffer) {
    std::size_t length = 0;
    std::size_t endRecord = 0; // where the record after the last one read lies
    auto reach = [&](std::size_t end) { length = end > length ? end : length; };
    const ChainEnd end = walkStatusChain(buffer, [&](const StatusRecord& record) {
        const std::size_t at = static_cast<std::size_t>(record.bytes - buffer.data);
        reach(at + recordKeptBytes(record.type));
        endRecord = static_cast<std::size_t>(recordWord(record, StatusRecordHeader::nextOffset) -
                                             buffer.segmentBase);
        if (record.type == RECORD_MODULE) {
            const std::uint16_t name = recordWord(record, ModuleRecord::nameOffset);
            const std::size_t start = static_cast<std::size_t>(name - buffer.segmentBase);
            if (name >= buffer.segmentBase && start < buffer.size)
                reach(start +
                      strnlen(reinterpret_cast<const char*>(buffer.data + start),
                              buffer.size - start) +
                      1);
        }
    });
    if (end != ChainEnd::endRecord)
        return 0;
    reach(endRecord + StatusRecordHeader::size);
    return length > buffer.size ? buffer.size : length;
}

// The interval of --every, or a negative value when `text` is not a number
// of seconds in the range.
double parseInterval(const char* text) {
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds < 0.1 ||
        seconds > 86400)
        return -1;
    return seconds;
}

// Takes one snapshot; its buffer and the length its chain uses, or 0 after
// saying why there is none.
std::size_t takeSnapshot(StatusBufferView* buffer) {
    if (DosQProcStatus(FarPointer{dataSegment, STATUS_SEGMENT_BASE}, STATUS_BUFFER_SIZE) != 0) {
        std::fprintf(stderr, "procsnap: the status call failed; nothing written\n");
        return 0;
    }
    *buffer = StatusBufferView{dataSegment + STATUS_SEGMENT_BASE, STATUS_BUFFER_SIZE,
                               STATUS_SEGMENT_BASE};
    const std::size_t length = chainLength(*buffer);
    if (length == 0)
        std::fprintf(stderr, "procsnap: the status buffer holds no complete record chain\n");
    return length;
}

int writeFile(const char* path) {
    StatusBufferView buffer{};
    const std::size_t length = takeSnapshot(&buffer);
    if (length == 0)
        return 1;
    if (Status written = writeCaptureFile(path, buffer.data, length, STATUS_SEGMENT_BASE);
        !written) {
        std::fprintf(stderr, "procsnap: %s\n", written.reason.c_str());
        return 1;
    }
    return 0;
}

// Waits until `due` on the monotonic clock; false as soon as the reader of
// standard output has gone, so that a closed connection ends procsnap at
// once rather than at its next write.
bool waitWhileReaderStays(const timespec& due) {
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long left =
            (due.tv_sec - now.tv_sec) * 1000LL + (due.tv_nsec - now.tv_nsec) / 1000000;
        if (left <= 0)
            return true;
        pollfd output{STDOUT_FILENO, 0, 0};
        const int ready = poll(&output, 1, static_cast<int>(left < 1000000 ? left : 1000000));
        if (ready < 0 && errno != EINTR)
            return true; // the next write will tell
        if (ready > 0 && (output.revents & (POLLERR | POLLHUP)) != 0)
            return false;
    }
}

// One capture after another until standard output is closed: that is the
// normal end, with status 0.
int writeStream(double seconds) {
    std::signal(SIGPIPE, SIG_IGN);
    const long long step = std::llround(seconds * 1e9);
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (;;) {
        StatusBufferView buffer{};
        const std::size_t length = takeSnapshot(&buffer);
        if (length == 0)
            return 1;
        if (Status written = writeCapture(STDOUT_FILENO, buffer.data, length, STATUS_SEGMENT_BASE);
            !written) {
            if (written.systemError == EPIPE)
                return 0;
            std::fprintf(stderr, "procsnap: cannot write to standard output: %s\n",
                         written.reason.c_str());
            return 1;
        }
        // Steady steps; after a stall the next snapshot is taken at once
        // rather than in a burst of missed ones.
        const long long next = (due.tv_sec * 1000000000LL + due.tv_nsec) + step;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long nowNs = now.tv_sec * 1000000000LL + now.tv_nsec;
        const long long at = next > nowNs ? next : nowNs;
        due =
            timespec{static_cast<time_t>(at / 1000000000LL), static_cast<long>(at % 1000000000LL)};
        if (!waitWhileReaderStays(due))
            return 0;
    }
}

int writeStandardOutput() {
    StatusBufferView buffer{};
    const std::size_t length = takeSnapshot(&buffer);
    if (length == 0)
        return 1;
    std::signal(SIGPIPE, SIG_IGN);
    if (Status written = writeCapture(STDOUT_FILENO, buffer.data, length, STATUS_SEGMENT_BASE);
        !written) {
        std::fprintf(stderr, "procsnap: cannot write to standard output: %s\n",
                     written.reason.c_str());
        return 1;
    }
    return 0;
}

bool outputIsATerminal() {
    if (isatty(STDOUT_FILENO) == 0)
        return false;
    std::fputs("procsnap: standard output is a terminal; send it to a file or a pipe "
               "(procsnap - > FILE)\n",
               stderr);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        printHelp();
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--every") == 0 && std::strcmp(argv[3], "-") == 0) {
        const double seconds = parseInterval(argv[2]);
        if (seconds < 0) {
            std::fprintf(
                stderr,
                "procsnap: --every takes a number of seconds from 0.1 to 86400, not \"%s\"\n",
                argv[2]);
            return 1;
        }
        return outputIsATerminal() ? 1 : writeStream(seconds);
    }
    if (argc == 2 && std::strcmp(argv[1], "-") == 0)
        return outputIsATerminal() ? 1 : writeStandardOutput();
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fputs(USAGE_LINE, stderr);
        return 1;
    }
    return writeFile(argv[1]);
}
