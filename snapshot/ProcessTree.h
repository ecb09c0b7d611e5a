// The process tree: one node per placed process, below the process that
// started it; processes without a parent are the roots.
#pragma once

#include "SnapshotLists.h"

#include <cstdint>

// The record head, threads, count and name are copied from the ProcessItem.
struct sortedItem : ProcessRecordHead {
    threadItem* threads; // owned by threadList
    std::uint16_t threadCount;
    char name[30];

    std::uint16_t childCount; // length of the firstChild chain
    std::uint16_t depth;      // written by the layout
    std::int32_t x;           // label centre; x and y form one point
    std::int32_t y;           // label baseline
    sortedItem* parent;       // null for a root
    sortedItem* firstChild;
    sortedItem* nextSibling; // for a root: the next root
};

// The first root; the roots are chained through nextSibling.
extern sortedItem* treeRoots;

// Places every ProcessItem not yet in the tree.
void buildProcessTree();

// Finds or creates the node of a process, placing its ancestors first. Null
// when an ancestor is missing from processList. A chain of parent links that
// comes back to a process on it makes that process a root.
sortedItem* placeProcess(ProcessItem* process);

// Depth-first search of all nodes below the roots (the roots themselves are
// not compared); the first match in that order, or null.
sortedItem* findTreeNode(std::uint16_t pid);

// Frees the sibling chain that starts at `node` and every descendant of it.
void freeTree(sortedItem* node);
