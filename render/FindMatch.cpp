/*
 * Decides whether a text names a process, by part of its name or by its whole id, and counts such
 * processes over the tree. Counting and highlighting both go through findMatches, so for the same
 * text they agree. Nothing is cached: each call reads the nodes and links as they are at that
 * moment.
 */
#include "FindMatch.h"

#include "AppSettings.h"
#include "SystemPid.h"

#include <cstdint>
#include <cstring>

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Tries the text at each position of the name. The bound is written as a sum because nameLength -
// textLength would wrap around when the text is the longer one.
bool nameHolds(const sortedItem* node, const char* text) {
    // The limit keeps the read inside the array even when a name fills it without a terminator.
    const std::size_t nameLength = strnlen(node->name, sizeof node->name);
    const std::size_t textLength = std::strlen(text);
    for (std::size_t start = 0; start + textLength <= nameLength; ++start) {
        std::size_t i = 0;
        while (i < textLength && lowerAscii(node->name[start + i]) == lowerAscii(text[i]))
            ++i;
        if (i == textLength)
            return true;
    }
    return false;
}

int digitValue(char c, unsigned base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (lowerAscii(c) >= 'a' && lowerAscii(c) <= 'f')
        value = lowerAscii(c) - 'a' + 10;
    // Letters get values from 10 up, so this comparison is what rejects them in decimal.
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// The number the whole text spells in this base; false for anything else,
// or for a number no process id can be.
bool parseId(const char* text, unsigned base, std::uint32_t* id) {
    std::uint64_t value = 0;
    // Also turns away a bare "0x", which would otherwise read as id 0.
    if (*text == '\0')
        return false;
    for (; *text != '\0'; ++text) {
        const int digit = digitValue(*text, base);
        if (digit < 0)
            return false;
        value = value * base + static_cast<unsigned>(digit);
        // Checked after each digit, so value is below 2^32 before the next multiplication and 64
        // bits cannot overflow.
        if (value > UINT32_MAX)
            return false;
    }
    *id = static_cast<std::uint32_t>(value);
    return true;
}

bool idNamed(const sortedItem* node, const char* text) {
    std::uint32_t id = 0;
    // Hexadecimal needs the prefix: "1f" is no id, while "0x1f" is 31.
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (!(hex ? parseId(text + 2, 16, &id) : parseId(text, 10, &id)))
        return false;
    return systemPid(node->pid) == id;
}

// Pre-order over the parent links, as the layout walks: no recursion.
sortedItem* nextInWalk(sortedItem* node) {
    if (node->firstChild != nullptr)
        return node->firstChild;
    // Climbs to the nearest node that still has a sibling to visit. After the last root the climb
    // reaches null and ends the walk, so roots must have a null parent.
    while (node != nullptr && node->nextSibling == nullptr)
        node = node->parent;
    return node == nullptr ? nullptr : node->nextSibling;
}

} // namespace

bool findMatches(const char* text, const sortedItem* node) {
    // nameHolds would find an empty text in every name, so it is turned away first.
    if (text[0] == '\0')
        return false;
    return nameHolds(node, text) || idNamed(node, text);
}

std::size_t countFindMatches(const char* text, sortedItem** first) {
    std::size_t count = 0;
    if (first != nullptr)
        *first = nullptr;
    for (sortedItem* node = treeRoots; node != nullptr; node = nextInWalk(node)) {
        if (!findMatches(text, node))
            continue;
        if (count == 0 && first != nullptr)
            *first = node;
        ++count;
    }
    return count;
}

bool isHighlighted(const sortedItem* node) {
    return findMatches(AppState.findText, node);
}
