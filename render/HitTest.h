// Finds the process label under a point of the client window.
#pragma once

#include "ProcessTree.h"
#include "pm/pm.h"

extern POINTL clickPoint;
extern RECTL hitRect;

// The node whose label rectangle holds the point, nodes tested in the order of
// a depth-first walk (a node before its descendants); null when none does.
// `ps` serves only to measure the labels, in whatever font it holds.
sortedItem* findItemAt(HPS ps, POINTL point);
// The same search over one sibling list and its descendants.
sortedItem* findInSubtree(HPS ps, sortedItem* first);
