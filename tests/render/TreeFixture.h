// Process trees made by hand, for the layout, paint and hit tests.
#pragma once

#include "ProcessTree.h"

#include <cstring>
#include <deque>
#include <string>

struct TreeFixture {
    std::deque<sortedItem> nodes;

    // A node appended as the last root, or as the last child of `parent`.
    sortedItem* add(std::uint16_t pid, const std::string& name, sortedItem* parent = nullptr) {
        sortedItem& node = nodes.emplace_back();
        std::memset(&node, 0, sizeof node);
        node.pid = pid;
        std::strncpy(node.name, name.c_str(), sizeof node.name - 1);
        node.parent = parent;
        sortedItem** link = parent == nullptr ? &treeRoots : &parent->firstChild;
        while (*link != nullptr)
            link = &(*link)->nextSibling;
        *link = &node;
        if (parent != nullptr)
            ++parent->childCount;
        return &node;
    }

    TreeFixture() { treeRoots = nullptr; }
    ~TreeFixture() { treeRoots = nullptr; }
};
