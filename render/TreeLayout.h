// The layout of the process tree in the client window: one column per level,
// the nodes of a level spread evenly over the height in the order of a
// depth-first walk, the first at the bottom. Each pass also yields the shape
// signatures that tell the paint pass whether the picture changed.
#pragma once

#include "ProcessTree.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::size_t MAX_LEVELS = 256;
inline constexpr std::uint16_t TOP_MARGIN = 15;
inline constexpr std::uint16_t ROOT_X = 45;
inline constexpr std::uint16_t COLUMN_X_OFFSET = 30;

// Deepest level of the last pass; 0 when every node is a root.
extern std::uint16_t maxDepth;
// Nodes per level. Holds MAX_LEVELS entries, more when a tree is deeper, so a
// crafted deep tree never counts past its end; entries past maxDepth are 0.
extern std::vector<std::uint16_t> levelCounts;
extern std::uint16_t windowWidth;
extern std::uint16_t usableHeight;
extern std::uint16_t columnWidth;
// Per pass, maxDepth + 1 entries each, from the heap; freed by freeLevelArrays.
extern std::uint16_t* levelSlots;
extern std::uint32_t* levelSignature; // sum of the pids of each level
// A hash of what the pass would draw: every node's pid, label, highlight,
// level, slot and parent, in walk order, and the geometry. It catches the changes that the
// pid sums miss, such as a process replaced by another under the same pid.
extern std::uint64_t contentSignature;

// Lays out the tree at treeRoots for a client area of this size. Returns
// levelSignature, or null when the per-pass arrays cannot be had (positions
// are then left as they were).
std::uint32_t* layoutTree(std::uint16_t clientWidth, std::uint16_t clientHeight);

// The depth pass: sets every node's depth, maxDepth and levelCounts. Expects
// maxDepth to be 0. False only when levelCounts cannot grow to the tree's depth.
bool countLevels(sortedItem* firstRoot);

// The position pass: sets every node's x and y and fills levelSignature and
// contentSignature. Expects countLevels on the same tree, usableHeight and
// columnWidth set, and levelSlots and levelSignature zeroed.
void placeNodes(sortedItem* firstRoot);

// Releases levelSlots and levelSignature.
void freeLevelArrays();
