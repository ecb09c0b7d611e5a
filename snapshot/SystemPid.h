// The id the system knows a process by, for wherever an id is shown to the
// user or typed by them. Snapshot records carry 16-bit ids; this is the one
// place that turns such an id into the system's.
#pragma once

#include <cstdint>

// The system's process id of the process that snapshot id `pid` names in
// the current snapshot.
std::uint32_t systemPid(std::uint16_t pid);
