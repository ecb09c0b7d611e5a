#include "StatLine.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <sched.h>

namespace {

// Reads the next blank-separated signed integer; false at the end of the text
// or at a field that is not a number.
inline bool nextNumber(const char*& at, const char* end, long long* value) {
    while (at < end && *at == ' ')
        ++at;
    const bool negative = at < end && *at == '-';
    at += negative;
    const char* digits = at;
    unsigned long long magnitude = 0;
    // One unsigned comparison tells a digit.
    for (unsigned digit; at < end && (digit = static_cast<unsigned char>(*at) - 48u) < 10; ++at)
        magnitude = magnitude * 10 + digit;
    if (at == digits)
        return false;
    *value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return at == end || *at == ' ';
}

constexpr std::uint64_t LOW_SEVEN_BITS = 0x7f7f7f7f7f7f7f7full;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ull;
constexpr std::uint64_t BLANKS = 0x2020202020202020ull;

// The high bit of every byte of `word` that is a blank, and no other bit.
std::uint64_t blankBytes(std::uint64_t word) {
    const std::uint64_t x = word ^ BLANKS; // a blank becomes a zero byte
    return ~(((x & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | x | LOW_SEVEN_BITS);
}

// Where the count-th field after `at` begins (a non-blank that follows a
// blank), not counting `at` itself; nullptr when the text ends first. Most of
// a stat line is fields nobody here needs, so they are counted eight bytes at
// a time.
const char* fieldStart(const char* at, const char* end, int count) {
    bool lastBlank = false;
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t carry = 0; // the high bit of byte 0 when the byte before was blank
        while (end - at >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, at, sizeof word);
            const std::uint64_t blanks = blankBytes(word);
            std::uint64_t starts = ~blanks & HIGH_BITS & ((blanks << 8) | carry);
            for (; starts != 0; starts &= starts - 1) {
                if (--count == 0)
                    return at + std::countr_zero(starts) / 8;
            }
            carry = blanks >> 56;
            at += 8;
        }
        lastBlank = carry != 0;
    }
    for (; at < end; ++at) {
        const bool blank = *at == ' ';
        if (!blank && lastBlank && --count == 0)
            return at;
        lastBlank = blank;
    }
    return nullptr;
}

// The fields of proc(5) that StatFields keeps, by their numbers, in order.
constexpr int KEPT_FIELDS[] = {4, 6, 9, 19, 20, 22, 40, 41};
// Fields up to this one must be there; later ones came with later kernels.
constexpr int LAST_REQUIRED_FIELD = 22;

} // namespace

bool parseStatLine(const char* text, std::size_t length, StatFields* out) {
    const char* end = text + length;
    const char* open = static_cast<const char*>(std::memchr(text, '(', length));
    if (open == nullptr)
        return false;
    const char* close =
        static_cast<const char*>(memrchr(open + 1, ')', static_cast<std::size_t>(end - open - 1)));
    if (close == nullptr)
        return false;
    // The fields end with the line.
    if (const void* newline = std::memchr(close, '\n', static_cast<std::size_t>(end - close)))
        end = static_cast<const char*>(newline);

    const char* at = text;
    long long value = 0;
    if (!nextNumber(at, open, &value))
        return false;
    out->pid = static_cast<pid_t>(value);

    std::size_t nameLength = static_cast<std::size_t>(close - open - 1);
    if (nameLength > STAT_NAME_MAX)
        nameLength = STAT_NAME_MAX;
    std::memcpy(out->name, open + 1, nameLength);
    out->name[nameLength] = '\0';
    out->nameLength = nameLength;

    at = close + 1;
    while (at < end && *at == ' ')
        ++at;
    if (at == end)
        return false;
    out->state = *at++;
    if (at < end && *at != ' ')
        return false;

    out->rtPriority = 0;
    out->policy = SCHED_OTHER;
    int field = 3; // the state's
    for (const int kept : KEPT_FIELDS) {
        at = fieldStart(at, end, kept - field);
        field = kept;
        if (at == nullptr || !nextNumber(at, end, &value))
            return field > LAST_REQUIRED_FIELD;
        switch (field) {
        case 4:
            out->parentPid = static_cast<pid_t>(value);
            break;
        case 6:
            out->sessionId = static_cast<pid_t>(value);
            break;
        case 9:
            out->flags = static_cast<unsigned long>(value);
            break;
        case 19:
            out->nice = static_cast<int>(value);
            break;
        case 20:
            out->threadCount = static_cast<int>(value);
            break;
        case 22:
            out->startTime = static_cast<unsigned long long>(value);
            break;
        case 40:
            out->rtPriority = static_cast<int>(value);
            break;
        case 41:
            out->policy = static_cast<int>(value);
            break;
        default:
            break;
        }
    }
    return true;
}
