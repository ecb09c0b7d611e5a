// Any bytes as a capture file: replaying must either fail with a reason or
// give a chain that every reader can follow to its end.
#include "StatusChain.h"
#include "procstatus/DosQProcStatus.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Odd first byte: the rest is a segmentBase and a buffer, given a valid
// header here so that the fuzzer reaches the chain checks at once. Even: the
// rest is the whole file.
std::vector<std::uint8_t> captureFrom(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || (data[0] & 1) == 0)
        return std::vector<std::uint8_t>(data + (size > 0), data + size);
    std::vector<std::uint8_t> file(CAPTURE_MAGIC, CAPTURE_MAGIC + sizeof CAPTURE_MAGIC);
    file.resize(CAPTURE_HEADER_SIZE, 0);
    const std::size_t length = size >= 3 ? size - 3 : 0;
    if (size >= 3) {
        file[8] = data[1];
        file[9] = data[2] & 0x7F; // keep most bases low enough to hold the buffer
    }
    for (int i = 0; i < 4; ++i)
        file[12 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    if (size >= 3)
        file.insert(file.end(), data + 3, data + size);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::uint8_t> segment(65536);
    const std::vector<std::uint8_t> file = captureFrom(data, size);
    // Replayed where the programs keep their buffer, and at another base.
    for (const std::uint16_t base : {STATUS_SEGMENT_BASE, std::uint16_t{0x4000}}) {
        const std::uint16_t room = static_cast<std::uint16_t>(65536 - base);
        const ReplayResult replayed =
            replayCapture(file.data(), file.size(), FarPointer{segment.data(), base}, room);
        if (replayed.code != PROCSTATUS_NO_ERROR) {
            const std::string& error = replayed.status.reason;
            if (error.empty() || error.find('\n') != std::string::npos)
                __builtin_trap();
            continue;
        }
        if (!replayed.status.ok())
            __builtin_trap(); // success carries no reason
        const StatusBufferView buffer{segment.data() + base, room, base};
        const ChainEnd end = walkStatusChain(buffer, [&](const StatusRecord& record) {
            if (record.type != RECORD_MODULE)
                return;
            const std::uint16_t name = recordWord(record, ModuleRecord::nameOffset);
            if (name < base || name - base >= room ||
                std::memchr(buffer.data + (name - base), 0, room - (name - base)) == nullptr)
                __builtin_trap();
        });
        if (end != ChainEnd::endRecord)
            __builtin_trap();
    }
    return 0;
}
