// Leaves the marked kernel threads out of a status buffer that is already
// filled, such as a replayed capture, keeping the chain well formed.
#pragma once

#include <cstddef>
#include <cstdint>

// `buffer` holds `size` bytes filled under `segmentBase` with a chain that
// ends. Unlinks the process records marked as kernel threads, their thread
// records and the module records that only they name; a process whose parent
// is unlinked gets parentPid 0. The unlinked bytes stay where they are. A
// chain without marks is left as it is.
void leaveOutKernelThreads(std::uint8_t* buffer, std::size_t size, std::uint16_t segmentBase);
