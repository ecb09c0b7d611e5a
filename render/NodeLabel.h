// The text of a process's label in the tree: its name, and while the user
// asks for ids, a blank and the system's process id after it. The layout's
// content signature, the paint pass and the hit test all take the label from
// here, so what is drawn, measured and clicked is one text.
#pragma once

#include "ProcessTree.h"
#include "pm/pm.h"

#include <cstddef>

// A name of at most 29 characters, a blank and ten digits, and the terminator.
inline constexpr std::size_t NODE_LABEL_SIZE = 48;

struct NodeLabel {
    char text[NODE_LABEL_SIZE]; // NUL-terminated
    LONG length;                // characters before the terminator
};

// The label of a node as AppSettings.showIds asks for it now.
NodeLabel nodeLabel(const sortedItem* node);
