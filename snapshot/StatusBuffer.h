// The record format of the process-status buffer, shared by ormic and qv.
// Every field is a 16-bit little-endian word; offsets are relative to the
// start of the data segment that holds the buffer (its segmentBase).
#pragma once

#include <cstddef>
#include <cstdint>

// The buffer takes the rest of its 64 KiB segment: 16 KiB loses processes on
// today's systems, and 16-bit offsets cannot address more than one segment.
inline constexpr std::uint16_t STATUS_SEGMENT_BASE = 256;
inline constexpr std::size_t STATUS_SEGMENT_SIZE = 65536;
inline constexpr std::uint16_t STATUS_BUFFER_SIZE = STATUS_SEGMENT_SIZE - STATUS_SEGMENT_BASE;

inline constexpr std::uint16_t RECORD_PROCESS = 0;
inline constexpr std::uint16_t RECORD_THREAD = 1;
inline constexpr std::uint16_t RECORD_MODULE = 2;
inline constexpr std::uint16_t RECORD_SEMAPHORE = 3;
inline constexpr std::uint16_t RECORD_SHAREDMEM = 4;
inline constexpr std::uint16_t RECORD_END = 0xFFFF;

// Byte offsets of the fields within their records.
struct StatusRecordHeader {
    static constexpr std::size_t type = 0;
    static constexpr std::size_t nextOffset = 2;
    static constexpr std::size_t size = 4;
};

struct ProcessRecord {
    static constexpr std::size_t pid = 4;
    static constexpr std::size_t parentPid = 6;
    static constexpr std::size_t sessionId = 8;
    static constexpr std::size_t moduleHandle = 10;
    static constexpr std::size_t keptBytes = 24;
};

struct ThreadRecord {
    static constexpr std::size_t pid = 6;
    static constexpr std::size_t tid = 8;
    static constexpr std::size_t priority = 10;
    static constexpr std::size_t state = 12;
    static constexpr std::size_t keptBytes = 18;
};

struct ModuleRecord {
    static constexpr std::size_t moduleHandle = 4;
    static constexpr std::size_t nameOffset = 10;
    static constexpr std::size_t keptBytes = 14;
};

// Semaphore and shared-memory records: only the header is read.
inline constexpr std::size_t OTHER_RECORD_KEPT_BYTES = 12;

// How many leading bytes of a record of this type the readers use; a record of
// an unknown type is only its header.
inline constexpr std::size_t recordKeptBytes(std::uint16_t type) {
    switch (type) {
    case RECORD_PROCESS:
        return ProcessRecord::keptBytes;
    case RECORD_THREAD:
        return ThreadRecord::keptBytes;
    case RECORD_MODULE:
        return ModuleRecord::keptBytes;
    case RECORD_SEMAPHORE:
    case RECORD_SHAREDMEM:
        return OTHER_RECORD_KEPT_BYTES;
    default:
        return StatusRecordHeader::size;
    }
}

inline constexpr int THREAD_STATE_COUNT = 8;
extern const char* const ThreadStateNames[THREAD_STATE_COUNT];

// The display name of a thread state; codes past the table show as "Unknown".
const char* threadStateName(std::uint16_t state);

inline std::uint16_t readWord(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

inline void writeWord(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
