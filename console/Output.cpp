#include "Output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr std::size_t OUTPUT_BUFFER_SIZE = 65536;
// No single write of qv is longer; a formatted line that would not fit in
// what is left first empties the buffer.
constexpr std::size_t LONGEST_WRITE = 256;

char outputBuffer[OUTPUT_BUFFER_SIZE];
std::size_t outputUsed = 0;

[[noreturn]] void failWrite(int error) {
    // A reader that has seen enough (qv -nt | head) is normal use, as for ps:
    // the rest of the output has nobody to go to.
    if (error == EPIPE)
        std::_Exit(0);
    const char* reason = std::strerror(error);
    char message[160];
    const int length =
        std::snprintf(message, sizeof message, "qv: cannot write standard output: %s\n", reason);
    if (length > 0) {
        const ssize_t ignored = write(STDERR_FILENO, message, static_cast<std::size_t>(length));
        (void)ignored;
    }
    std::_Exit(1);
}

void flushOutput() {
    std::size_t done = 0;
    while (done < outputUsed) {
        const ssize_t put = write(STDOUT_FILENO, outputBuffer + done, outputUsed - done);
        if (put >= 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A non-blocking pipe that is full: wait until the reader makes room.
            pollfd wait{STDOUT_FILENO, POLLOUT, 0};
            if (poll(&wait, 1, -1) >= 0 || errno == EINTR)
                continue;
        }
        failWrite(errno);
    }
    outputUsed = 0;
}

// Empties the buffer when what is left of it could not take one write.
void makeRoomForOneWrite() {
    if (OUTPUT_BUFFER_SIZE - outputUsed < LONGEST_WRITE)
        flushOutput();
}

} // namespace

void reserveStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // Read-only, so that writes to a closed standard output still fail.
        const int stand = open("/dev/null", O_RDONLY);
        if (stand >= 0 && stand != fd) {
            dup2(stand, fd);
            close(stand);
        }
    }
}

void outText(const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0) {
        if (outputUsed == OUTPUT_BUFFER_SIZE)
            flushOutput();
        std::size_t part = OUTPUT_BUFFER_SIZE - outputUsed;
        if (part > length)
            part = length;
        std::memcpy(outputBuffer + outputUsed, text, part);
        outputUsed += part;
        text += part;
        length -= part;
    }
}

void outBytes(const char* bytes, std::size_t count) {
    makeRoomForOneWrite();
    std::memcpy(outputBuffer + outputUsed, bytes, count);
    outputUsed += count;
}

void outFormat(const char* format, ...) {
    makeRoomForOneWrite();
    std::va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(outputBuffer + outputUsed, OUTPUT_BUFFER_SIZE - outputUsed,
                                      format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    if (static_cast<std::size_t>(length) >= OUTPUT_BUFFER_SIZE - outputUsed) {
        // Longer than any line qv makes: empty the buffer and format again.
        flushOutput();
        va_start(arguments, format);
        const int again = std::vsnprintf(outputBuffer, OUTPUT_BUFFER_SIZE, format, arguments);
        va_end(arguments);
        if (again > 0)
            outputUsed = static_cast<std::size_t>(again) < OUTPUT_BUFFER_SIZE
                             ? static_cast<std::size_t>(again)
                             : OUTPUT_BUFFER_SIZE - 1;
        return;
    }
    outputUsed += static_cast<std::size_t>(length);
}

void outFlush() {
    flushOutput();
}

void qvExit(int status) {
    flushOutput();
    std::exit(status);
}

} // namespace qv
