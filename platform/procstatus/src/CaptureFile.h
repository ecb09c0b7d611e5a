// Reading capture files back into a status buffer.
#pragma once

#include "procstatus/DosQProcStatus.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Replays the capture file at `path` as replayCapture does.
std::uint16_t replayCaptureFile(const char* path, FarPointer buffer, std::uint16_t size,
                                std::string* error);

// Checks the 16-byte capture header at `header`: the magic, and a buffer
// length that fits its segment. On success stores the capture's segmentBase
// and buffer length; on failure sets `error` to a one-line reason.
bool checkCaptureHeader(const std::uint8_t* header, std::uint16_t* segmentBase,
                        std::uint32_t* bufferLength, std::string* error);

// Checks the capture image `file` (`length` bytes) as replayCapture does,
// without copying it anywhere. On failure sets `error` to a one-line reason.
bool checkCapture(const std::uint8_t* file, std::size_t length, std::string* error);
