// Reading capture files back into a status buffer.
#pragma once

#include "procstatus/DosQProcStatus.h"

#include <cstddef>
#include <cstdint>

// Replays the capture file at `path` as replayCapture does; a file that
// cannot be opened or read fails with PROCSTATUS_ERROR_READ.
ReplayResult replayCaptureFile(const char* path, FarPointer buffer, std::uint16_t size);

// Checks the 16-byte capture header at `header`: the magic, and a buffer
// length that fits its segment. On success stores the capture's segmentBase
// and buffer length; on failure says why in one line.
Status checkCaptureHeader(const std::uint8_t* header, std::uint16_t* segmentBase,
                          std::uint32_t* bufferLength);

// Checks the capture image `file` (`length` bytes) as replayCapture does,
// without copying it anywhere; a failure says why in one line.
Status checkCapture(const std::uint8_t* file, std::size_t length);
