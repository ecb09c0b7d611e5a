#include "StatLine.h"

#include <cstring>
#include <sched.h>

namespace {

// Reads the next blank-separated signed integer; false at the end of the text
// or at a field that is not a number.
bool nextNumber(const char*& at, const char* end, long long* value) {
    while (at < end && *at == ' ')
        ++at;
    if (at == end)
        return false;
    bool negative = false;
    if (*at == '-') {
        negative = true;
        ++at;
    }
    if (at == end || *at < '0' || *at > '9')
        return false;
    unsigned long long magnitude = 0;
    while (at < end && *at >= '0' && *at <= '9') {
        magnitude = magnitude * 10 + static_cast<unsigned long long>(*at - '0');
        ++at;
    }
    *value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return at == end || *at == ' ' || *at == '\n';
}

} // namespace

bool parseStatLine(const char* text, std::size_t length, StatFields* out) {
    const char* end = text + length;
    const char* open = static_cast<const char*>(std::memchr(text, '(', length));
    if (open == nullptr)
        return false;
    const char* close = end;
    while (close > open && *--close != ')') {
    }
    if (close == open)
        return false;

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

    out->rtPriority = 0;
    out->policy = SCHED_OTHER;
    // Fields 4 to 41 by their numbers in proc(5); the state was field 3.
    for (int field = 4; field <= 41; ++field) {
        if (!nextNumber(at, end, &value))
            return field > 22;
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
