// Builds status buffers and capture files by hand, for tests and benchmarks.
#pragma once

#include "StatusBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

struct BufferBuilder {
    std::uint16_t segmentBase = STATUS_SEGMENT_BASE;
    std::vector<std::uint8_t> bytes;

    // Each call appends a record and links the record before it to the new one.
    // All return the buffer position of the record.
    std::size_t process(std::uint16_t pid, std::uint16_t parentPid, std::uint16_t sessionId,
                        std::uint16_t moduleHandle);
    std::size_t thread(std::uint16_t pid, std::uint16_t tid, std::uint16_t priority,
                       std::uint16_t state);
    // What the live source records in the unread bytes of the process record
    // at `process`: the system's ids, and the kernel-thread mark.
    void systemIds(std::size_t process, std::uint32_t pid, std::uint32_t parentPid,
                   std::uint32_t sessionId);
    void markKernelThread(std::size_t process);
    // The name is stored right after the record.
    std::size_t module(std::uint16_t moduleHandle, const std::string& name);
    // A record of any type with `size` bytes, zero but for its header.
    std::size_t record(std::uint16_t type, std::size_t size);
    // Appends the end record; the buffer is then complete.
    std::size_t end();

    // The segment offset of a buffer position.
    std::uint16_t offsetOf(std::size_t position) const;
    void setWord(std::size_t position, std::uint16_t value);

    // The capture file of the buffer (see procstatus/DosQProcStatus.h).
    std::vector<std::uint8_t> capture() const;
    void writeCapture(const std::string& path) const;

  private:
    std::size_t last = SIZE_MAX;
    std::size_t append(std::uint16_t type, std::size_t size);
};
