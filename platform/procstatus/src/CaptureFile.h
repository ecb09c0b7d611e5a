// Reading capture files back into a status buffer.
#pragma once

#include "procstatus/DosQProcStatus.h"

#include <string>

// Replays the capture file at `path` as replayCapture does.
std::uint16_t replayCaptureFile(const char* path, FarPointer buffer, std::uint16_t size,
                                std::string* error);
