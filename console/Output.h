// Everything qv prints goes through one buffer and write(2), so a write error
// is never lost: it is reported on standard error and ends qv with status 1.
// A reader that closed the pipe early ends qv quietly with status 0.
#pragma once

#include <cstddef>

namespace qv {

// Makes sure descriptors 0 to 2 are open, so nothing qv opens later takes
// their numbers; a closed standard output then fails on the first write.
void reserveStandardDescriptors();

void outText(const char* text);
// Puts `count` bytes as they are; `count` may be at most 256.
void outBytes(const char* bytes, std::size_t count);
void outFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes out what is buffered now; on a write error ends qv with status 1.
void outFlush();

// Writes out what is buffered and ends qv with `status`, or with 1 when
// standard output cannot take it.
[[noreturn]] void qvExit(int status);

} // namespace qv
