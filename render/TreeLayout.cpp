/*
 * Turns the linked process tree into window positions in two walks, driven by layoutTree. The
 * first finds each node's depth and counts the nodes per level; the second divides the height by
 * those counts, sets x and y, and builds the signatures on the way. Both work on shared global
 * arrays, so the order is fixed: count, allocate, place, and release once the caller has read the
 * signatures.
 */
#include "TreeLayout.h"

#include "FindMatch.h"
#include "NodeLabel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

std::uint16_t maxDepth = 0;
std::vector<std::uint16_t> levelCounts(MAX_LEVELS);
std::uint16_t windowWidth = 0;
std::uint16_t usableHeight = 0;
std::uint16_t columnWidth = 0;
std::uint16_t* levelSlots = nullptr;
std::uint32_t* levelSignature = nullptr;
std::uint64_t contentSignature = 0;

namespace {

// The next node of a pre-order walk (a node before its children, its whole
// subtree before its next sibling, root after root). The walk follows the
// parent links instead of recursing, so no tree is too deep for the stack;
// `depth` follows the node.
sortedItem* nextInPreOrder(sortedItem* node, unsigned* depth) {
    if (node->firstChild != nullptr) {
        ++*depth;
        return node->firstChild;
    }
    // Climbs to the nearest ancestor that has a next sibling. After the last root the node becomes
    // null and the depth wraps below 0, a value the loops never use.
    while (node != nullptr && node->nextSibling == nullptr) {
        node = node->parent;
        --*depth;
    }
    return node == nullptr ? nullptr : node->nextSibling;
}

// FNV-1a, 64 bits.
constexpr std::uint64_t HASH_START = 0xcbf29ce484222325ull;

void hashBytes(std::uint64_t* hash, const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < length; ++i) {
        *hash ^= bytes[i];
        *hash *= 0x100000001b3ull;
    }
}

void hashWord(std::uint64_t* hash, std::uint32_t value) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    hashBytes(hash, bytes, sizeof bytes);
}

std::int32_t sixteenBits(std::uint32_t value) {
    return static_cast<std::int32_t>(value & 0xFFFF);
}

} // namespace

bool countLevels(sortedItem* firstRoot) {
    std::fill(levelCounts.begin(), levelCounts.end(), 0);
    unsigned depth = 0;
    for (sortedItem* node = firstRoot; node != nullptr; node = nextInPreOrder(node, &depth)) {
        if (depth >= levelCounts.size()) {
            try {
                // The walk goes down one level at a time, so doubling is enough: at depth 256 with
                // 256 entries the vector grows to 512, the new entries being 0.
                levelCounts.resize(std::max<std::size_t>(depth + 1, levelCounts.size() * 2));
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        if (maxDepth < depth)
            maxDepth = static_cast<std::uint16_t>(depth);
        ++levelCounts[depth];
        node->depth = static_cast<std::uint16_t>(depth);
    }
    return true;
}

void placeNodes(sortedItem* firstRoot) {
    std::uint64_t hash = HASH_START;
    hashWord(&hash, columnWidth);
    hashWord(&hash, usableHeight);
    unsigned depth = 0;
    for (sortedItem* node = firstRoot; node != nullptr; node = nextInPreOrder(node, &depth)) {
        const std::uint16_t d = node->depth;
        ++levelSlots[d];
        levelSignature[d] += node->pid;
        // Unsigned 16-bit arithmetic, the division first: never negative.
        const std::uint16_t spacing = static_cast<std::uint16_t>(usableHeight / levelCounts[d]);
        // With 800 pels and 4 levels a column is 200 wide, so a node of level 2 gets x = 2 * 200 +
        // 30 = 430.
        node->x = d == 0
                      ? ROOT_X
                      : sixteenBits(static_cast<std::uint32_t>(d) * columnWidth + COLUMN_X_OFFSET);
        // Slots count from 1, so the first node sits one spacing above the bottom. With
        // usableHeight 585 and 4 nodes the spacing is 146 and y runs 146, 292, 438, 584. When a
        // level has more nodes than pels, the spacing is 0 and they all share y = 0.
        node->y = sixteenBits(static_cast<std::uint32_t>(spacing) * levelSlots[d]);

        hashWord(&hash, node->pid);
        hashWord(&hash, d);
        hashWord(&hash, levelSlots[d]);
        hashWord(&hash, node->parent == nullptr ? 0x10000u : node->parent->pid);
        const NodeLabel label = nodeLabel(node);
        hashBytes(&hash, label.text, static_cast<std::size_t>(label.length));
        hashWord(&hash, isHighlighted(node) ? 1u : 0u);
    }
    contentSignature = hash;
}

std::uint32_t* layoutTree(std::uint16_t clientWidth, std::uint16_t clientHeight) {
    freeLevelArrays(); // a pass that did not release its arrays leaks nothing
    maxDepth = 0;
    if (!countLevels(treeRoots))
        return nullptr;
    windowWidth = clientWidth;
    usableHeight = static_cast<std::uint16_t>(clientHeight - TOP_MARGIN);

    // At least 1 even for an empty tree, so the division by levels below is defined and an empty
    // tree still yields a signature.
    const std::size_t levels = static_cast<std::size_t>(maxDepth) + 1;
    // placeNodes increments and adds to these entries, so both arrays must start at zero.
    levelSlots = static_cast<std::uint16_t*>(std::calloc(levels, sizeof *levelSlots));
    levelSignature = static_cast<std::uint32_t*>(std::calloc(levels, sizeof *levelSignature));
    if (levelSlots == nullptr || levelSignature == nullptr) {
        freeLevelArrays();
        return nullptr;
    }

    columnWidth = static_cast<std::uint16_t>(windowWidth / levels);
    placeNodes(treeRoots);
    return levelSignature;
}

// Freeing null does nothing and the pointers are cleared, so calling this twice in a row is
// harmless.
void freeLevelArrays() {
    std::free(levelSlots);
    std::free(levelSignature);
    levelSlots = nullptr;
    levelSignature = nullptr;
}
