// Which processes a Find text names. The window procedure counts them after
// the Find dialog, and the paint pass highlights them in every snapshot.
#pragma once

#include "ProcessTree.h"

#include <cstddef>

// Whether the text names this process: a part of its name, ASCII case
// ignored; or its system process id in decimal; or that id in hexadecimal
// after "0x". An empty text names nothing.
bool findMatches(const char* text, const sortedItem* node);

// How many nodes of the tree at treeRoots the text names; `first` (when not
// null) gets the first of them in a depth-first walk, or null.
std::size_t countFindMatches(const char* text, sortedItem** first);

// Whether the paint pass draws the node highlighted: the Find in force
// (AppState.findText) names it.
bool isHighlighted(const sortedItem* node);
