// The tables' columns, written as printf writes "%*x", "%*d", "%-*s" and
// "%s", into a row in memory: a table row costs a copy, not a format string
// read again for every process and thread. Inline, so that a row is written
// without a call per column.
#pragma once

#include <cstddef>
#include <cstring>

namespace qv {

// Each writes at `at` and returns where the row goes on; the caller's row has
// room for the widest column and the text.

// "%s": the text as it is.
inline char* putText(char* at, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(at, text, length);
    return at + length;
}

// "%-*s": the text, then blanks up to `width` columns.
inline char* putLeft(char* at, const char* text, int width) {
    char* start = at;
    at = putText(at, text);
    while (at - start < width)
        *at++ = ' ';
    return at;
}

// The `count` characters at `digits`, right-aligned in `width` columns.
inline char* putRightAligned(char* at, const char* digits, int count, int width) {
    for (int pad = width - count; pad > 0; --pad)
        *at++ = ' ';
    std::memcpy(at, digits, static_cast<std::size_t>(count));
    return at + count;
}

// "%*x": lower-case hexadecimal, right-aligned in `width` columns.
inline char* putHex(char* at, unsigned value, int width) {
    char digits[16];
    char* first = digits + sizeof digits;
    do {
        *--first = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value != 0);
    return putRightAligned(at, first, static_cast<int>(digits + sizeof digits - first), width);
}

// "%*d": signed decimal, right-aligned in `width` columns.
inline char* putDecimal(char* at, int value, int width) {
    char digits[16];
    char* first = digits + sizeof digits;
    // In unsigned, so that the most negative int has a magnitude too.
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--first = '-';
    return putRightAligned(at, first, static_cast<int>(digits + sizeof digits - first), width);
}

} // namespace qv
