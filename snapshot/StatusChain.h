// Walking the record chain of a status buffer. Every reader goes through here,
// so no reader ever looks outside the buffer, whatever the buffer holds.
#pragma once

#include "StatusBuffer.h"

#include <bitset>
#include <cstddef>
#include <cstdint>

// A buffer as filled by the status call: `data` is its first byte and
// `segmentBase` the segment offset at which that byte lies.
struct StatusBufferView {
    const std::uint8_t* data;
    std::size_t size;
    std::uint16_t segmentBase;
};

// One record met on the walk. `bytes` points at the record's first byte;
// `available` says how many of its bytes lie inside the buffer.
struct StatusRecord {
    std::uint16_t type;
    const std::uint8_t* bytes;
    std::size_t available;
};

enum class ChainEnd {
    endRecord,     // reached RECORD_END: the chain is well formed
    outOfBounds,   // a record or its header lies outside the buffer
    loop,          // the chain returns to a record it has already passed
    tooManyRecords // more records than a buffer of this size can hold
};

// No well-formed chain in a buffer of `size` bytes holds more records than this.
inline constexpr std::size_t maxChainRecords(std::size_t size) {
    return size / StatusRecordHeader::size + 1;
}

// Calls `visit(const StatusRecord&)` for each record before the end marker,
// in chain order. Stops at the buffer's bounds, at a record met twice and
// after maxChainRecords.
template <typename Visit> ChainEnd walkStatusChain(const StatusBufferView& buffer, Visit&& visit) {
    std::size_t position = 0;
    // Positions come from 16-bit offsets, so one bit per segment byte covers
    // every buffer; nothing is allocated, so the walk cannot run out of memory.
    static thread_local std::bitset<65536> visited;
    visited.reset();
    const std::size_t limit = maxChainRecords(buffer.size);
    for (std::size_t count = 0; count < limit; ++count) {
        // The end record is only its type word: it may be the buffer's last two bytes.
        if (position + 2 > buffer.size)
            return ChainEnd::outOfBounds;
        if (visited[position])
            return ChainEnd::loop;
        visited[position] = true;
        const std::uint8_t* record = buffer.data + position;
        const std::uint16_t type = readWord(record + StatusRecordHeader::type);
        if (type == RECORD_END)
            return ChainEnd::endRecord;
        if (position + StatusRecordHeader::size > buffer.size)
            return ChainEnd::outOfBounds;
        visit(StatusRecord{type, record, buffer.size - position});
        const std::uint16_t next = readWord(record + StatusRecordHeader::nextOffset);
        if (next < buffer.segmentBase)
            return ChainEnd::outOfBounds;
        position = static_cast<std::size_t>(next - buffer.segmentBase);
    }
    return ChainEnd::tooManyRecords;
}

// Reads a word of a record; a word that lies outside the buffer reads as 0.
inline std::uint16_t recordWord(const StatusRecord& record, std::size_t offset) {
    return offset + 2 <= record.available ? readWord(record.bytes + offset) : 0;
}

// Copies the first `count` bytes of a record into `out`, zero-filling what lies
// outside the buffer.
void copyRecordBytes(const StatusRecord& record, std::size_t count, std::uint8_t* out);

// Copies the NUL-terminated string at segment offset `nameOffset` into `out`
// (capacity `outSize`, at least 1), cut to fit and always terminated. A name
// that starts outside the buffer, or runs to its end, is cut there.
void copyBufferString(const StatusBufferView& buffer, std::uint16_t nameOffset, char* out,
                      std::size_t outSize);

const char* chainEndReason(ChainEnd end);
