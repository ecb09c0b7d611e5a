// The paint pass of the main window: selects the chosen font, lays the tree
// out, and draws it unless a timed repaint finds the picture unchanged.
#pragma once

#include "ProcessTree.h"
#include "pm/pm.h"

#include <cstdint>
#include <vector>

// The previous pass's level signatures: MAX_LEVELS entries, more after a
// deeper tree; entries past the last pass's depth keep older values.
extern std::vector<std::uint32_t> previousSignature;
extern std::uint64_t previousContentSignature;
extern HPS drawingPS;
extern LONG backIndex;
extern LONG lineIndex;
extern LONG textIndex;

inline constexpr ULONG DEFAULT_TEXT_COLOUR = 0x49FF00; // more than 16 colours
inline constexpr ULONG DEFAULT_BACK_COLOUR = 0x492400;
inline constexpr ULONG PLAIN_TEXT_COLOUR = 0x00FF00; // 16 colours or fewer
inline constexpr ULONG PLAIN_BACK_COLOUR = 0x808080;

// `clientSize` holds the client's width in x and its height in y.
void paintTree(HPS ps, POINTL clientSize, const RECTL* clientRect);
// Resolves unset colours into the settings and sets the three colour indices.
void setUpColours(HPS ps);
// Draws a sibling list and all its descendants into drawingPS, each node
// after its descendants, with the line from its parent's label to its own.
void drawChildren(sortedItem* first);
