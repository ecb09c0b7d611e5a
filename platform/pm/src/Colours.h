// The colours of the display: the default colour table and nearest-colour matching.
#pragma once

#include "pm/types.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t DEFAULT_COLOUR_COUNT = 16;
// The RGB values of the default colour table, CLR_BACKGROUND to CLR_PALEGRAY.
extern const std::uint32_t defaultColourTable[DEFAULT_COLOUR_COUNT];

// The index of the entry nearest to `rgb` (smallest squared RGB distance,
// ties to the lower index); -1 for an empty table.
LONG nearestColourIndex(const std::uint32_t* table, std::size_t count, std::uint32_t rgb);
