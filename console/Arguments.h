// qv's one argument: which tables to print.
#pragma once

#include <cstdint>

namespace qv {

inline constexpr std::uint16_t SHOW_PROCESSES = 1;
inline constexpr std::uint16_t SHOW_THREADS = 2;

extern std::uint16_t tableFlags;

// Reads the single argument into tableFlags. False when it is not a switch
// character followed by letters from n, N, t, T.
bool parseArguments(const char* argument);

} // namespace qv
