// Fuzz input laid out as a well-formed status buffer, so that the readers'
// later stages are reached far more often than from raw bytes.
#pragma once

#include "StatusBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Six input bytes per record; pids and handles from small ranges, so that
// they repeat, go missing and form loops.
inline std::vector<std::uint8_t> layOut(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> buffer;
    auto append = [&](std::uint16_t type, std::size_t length) {
        const std::size_t at = buffer.size();
        buffer.resize(at + length, 0);
        writeWord(&buffer[at], type);
        writeWord(&buffer[at + 2], static_cast<std::uint16_t>(STATUS_SEGMENT_BASE + at + length));
        return at;
    };
    for (std::size_t i = 0; i + 6 <= size && buffer.size() < STATUS_BUFFER_SIZE - 64; i += 6) {
        const std::uint8_t* in = data + i;
        const std::uint16_t pid = in[1] % 48;
        const std::uint16_t other = in[2] % 3 == 0 ? 0 : in[3] % 52;
        switch (in[0] % 4) {
        case 0: {
            const std::size_t at = append(RECORD_PROCESS, ProcessRecord::keptBytes);
            writeWord(&buffer[at + ProcessRecord::pid], pid);
            writeWord(&buffer[at + ProcessRecord::parentPid], other);
            writeWord(&buffer[at + ProcessRecord::moduleHandle], in[4] % 8);
            break;
        }
        case 1: {
            const std::size_t at = append(RECORD_THREAD, ThreadRecord::keptBytes);
            writeWord(&buffer[at + ThreadRecord::pid], pid);
            writeWord(&buffer[at + ThreadRecord::tid], in[4]);
            writeWord(&buffer[at + ThreadRecord::state], in[5]);
            break;
        }
        case 2: {
            const std::size_t length = in[5] % 40;
            const std::size_t at = append(RECORD_MODULE, ModuleRecord::keptBytes + length + 1);
            writeWord(&buffer[at + ModuleRecord::moduleHandle], in[4] % 8);
            writeWord(
                &buffer[at + ModuleRecord::nameOffset],
                static_cast<std::uint16_t>(STATUS_SEGMENT_BASE + at + ModuleRecord::keptBytes));
            for (std::size_t c = 0; c < length; ++c)
                buffer[at + ModuleRecord::keptBytes + c] =
                    static_cast<std::uint8_t>('A' + (in[1] + c) % 60);
            break;
        }
        default:
            append(static_cast<std::uint16_t>(3 + in[1] % 4), 12);
            break;
        }
    }
    append(RECORD_END, StatusRecordHeader::size);
    return buffer;
}

// The status buffer a fuzz input stands for: its first byte chooses between
// the rest laid out as records (odd) and the rest as raw bytes (even), cut to
// a buffer's size. `size` is at least 1.
inline std::vector<std::uint8_t> fuzzedBuffer(const std::uint8_t* data, std::size_t size) {
    if (data[0] & 1)
        return layOut(data + 1, size - 1);
    return std::vector<std::uint8_t>(data + 1,
                                     data + std::min<std::size_t>(size, STATUS_BUFFER_SIZE + 1));
}
