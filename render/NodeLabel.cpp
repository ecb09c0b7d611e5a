/*
 * Copies the node's name into a fixed buffer, appends the id when the setting asks for it, then
 * terminates and measures the result.
 */
#include "NodeLabel.h"

#include "AppSettings.h"
#include "SystemPid.h"

#include <cstdio>
#include <cstring>

NodeLabel nodeLabel(const sortedItem* node) {
    NodeLabel label{};
    // The scan stops at the size of the field, so a name that fills it without a terminator is
    // still bounded.
    const std::size_t nameLength = strnlen(node->name, sizeof node->name);
    std::memcpy(label.text, node->name, nameLength);
    std::size_t length = nameLength;
    if (AppSettings.showIds != 0) {
        const int written = std::snprintf(label.text + length, sizeof label.text - length, " %lu",
                                          static_cast<unsigned long>(systemPid(node->pid)));
        if (written > 0)
            length += static_cast<std::size_t>(written);
    }
    label.text[length] = '\0';
    label.length = static_cast<LONG>(length);
    return label;
}
