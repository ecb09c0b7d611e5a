/*
 * Copies bounded pieces of a status buffer to the caller and puts text to thread states and walk
 * results, keeping no state of its own. The copying functions clip at the buffer's end, so a short
 * record or string needs no check by the caller.
 */
#include "StatusChain.h"

#include <cstring>

const char* const ThreadStateNames[THREAD_STATE_COUNT] = {
    "Start", "Zombie", "Ready", "Blocked", "Frozen", "Crit. sect.", "Background", "Boost",
};

const char* threadStateName(std::uint16_t state) {
    return state < THREAD_STATE_COUNT ? ThreadStateNames[state] : "Unknown";
}

void copyRecordBytes(const StatusRecord& record, std::size_t count, std::uint8_t* out) {
    const std::size_t inside = count < record.available ? count : record.available;
    std::memcpy(out, record.bytes, inside);
    std::memset(out + inside, 0, count - inside);
}

void copyBufferString(const StatusBufferView& buffer, std::uint16_t nameOffset, char* out,
                      std::size_t outSize) {
    std::size_t length = 0;
    // An offset below the base would give a negative start, so it yields an empty string.
    if (nameOffset >= buffer.segmentBase) {
        const std::size_t start = static_cast<std::size_t>(nameOffset - buffer.segmentBase);
        // The extra 1 reserves the terminator: an outSize of 30 takes at most 29 characters.
        while (start + length < buffer.size && length + 1 < outSize &&
               buffer.data[start + length] != 0) {
            out[length] = static_cast<char>(buffer.data[start + length]);
            ++length;
        }
    }
    out[length] = '\0';
}

const char* chainEndReason(ChainEnd end) {
    switch (end) {
    case ChainEnd::endRecord:
        return "well formed";
    case ChainEnd::outOfBounds:
        return "a record lies outside the buffer";
    case ChainEnd::loop:
        return "the record chain returns to an earlier record";
    case ChainEnd::tooManyRecords:
        return "the record chain does not end";
    }
    return "unknown";
}
