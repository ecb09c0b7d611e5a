// Reading the snapshot back in a form that tests and the fuzz target compare.
#pragma once

#include "ProcessTree.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// The tree as text: each chain in order, blank-separated, a node's children in
// parentheses after its pid: "1(3 2(4)) 9". Walks without recursion.
inline std::string treeShape(const sortedItem* first) {
    std::string text;
    std::vector<const sortedItem*> resume; // next siblings, one per open level
    const sortedItem* node = first;
    while (node != nullptr || !resume.empty()) {
        if (node == nullptr) {
            text += ')';
            node = resume.back();
            resume.pop_back();
            continue;
        }
        if (!text.empty() && text.back() != '(')
            text += ' ';
        text += std::to_string(node->pid);
        if (node->firstChild != nullptr) {
            text += '(';
            resume.push_back(node->nextSibling);
            node = node->firstChild;
        } else {
            node = node->nextSibling;
        }
    }
    return text;
}

// Every node of the tree, pre-order, without recursion.
inline std::vector<const sortedItem*> treeNodes() {
    std::vector<const sortedItem*> nodes;
    std::vector<const sortedItem*> resume;
    const sortedItem* node = treeRoots;
    while (node != nullptr || !resume.empty()) {
        if (node == nullptr) {
            node = resume.back();
            resume.pop_back();
            continue;
        }
        nodes.push_back(node);
        if (node->firstChild != nullptr) {
            resume.push_back(node->nextSibling);
            node = node->firstChild;
        } else {
            node = node->nextSibling;
        }
    }
    return nodes;
}

// Checks what must hold of any tree built from processList; returns the first
// fault found, or an empty string.
inline std::string treeFault() {
    std::multimap<std::uint16_t, const ProcessItem*> itemsByPid;
    std::size_t items = 0;
    for (const ProcessItem* item = processList; item != nullptr; item = item->next, ++items)
        itemsByPid.emplace(item->pid, item);

    // Bounded walk first, so that a link cycle in the tree cannot hang us.
    std::size_t reachable = 0;
    std::vector<const sortedItem*> pending = {treeRoots};
    while (!pending.empty()) {
        const sortedItem* node = pending.back();
        pending.pop_back();
        for (; node != nullptr; node = node->nextSibling) {
            if (++reachable > items)
                return "more nodes than processes";
            pending.push_back(node->firstChild);
        }
    }

    std::map<std::uint16_t, int> nodesPerPid;
    std::set<std::uint16_t> rootPids;
    for (const sortedItem* root = treeRoots; root != nullptr; root = root->nextSibling) {
        if (root->parent != nullptr)
            return "root " + std::to_string(root->pid) + " has a parent";
        if (!rootPids.insert(root->pid).second)
            return "two roots with pid " + std::to_string(root->pid);
    }
    for (const sortedItem* node : treeNodes()) {
        std::size_t chain = 0;
        for (const sortedItem* child = node->firstChild; child != nullptr;
             child = child->nextSibling, ++chain) {
            if (child->parent != node)
                return "child " + std::to_string(child->pid) + " has the wrong parent";
        }
        if (chain != node->childCount)
            return "childCount of " + std::to_string(node->pid) + " is not its chain length";
        if (node->depth != 0 || node->x != 0 || node->y != 0)
            return "layout fields of " + std::to_string(node->pid) + " are not 0";
        if (++nodesPerPid[node->pid] > static_cast<int>(itemsByPid.count(node->pid)))
            return "process " + std::to_string(node->pid) + " placed more than once";
        bool copied = false;
        const auto [from, to] = itemsByPid.equal_range(node->pid);
        for (auto it = from; it != to; ++it) {
            const ProcessItem* item = it->second;
            copied =
                copied ||
                (item->parentPid == node->parentPid && item->threads == node->threads &&
                 item->threadCount == node->threadCount && std::string(item->name) == node->name);
        }
        if (!copied)
            return "node " + std::to_string(node->pid) + " is no copy of a process";
    }

    // Each process has a node, or following its parents meets a missing one.
    for (const ProcessItem* item = processList; item != nullptr; item = item->next) {
        if (item->inTree && nodesPerPid.count(item->pid) == 0)
            return "process " + std::to_string(item->pid) + " marked but not in the tree";
        if (nodesPerPid.count(item->pid) != 0)
            continue;
        const ProcessItem* step = item;
        for (std::size_t hops = 0; step != nullptr && step->parentPid != 0 && hops <= items; ++hops)
            step = findProcess(step->parentPid);
        if (step != nullptr)
            return "process " + std::to_string(item->pid) + " vanished from the tree";
    }
    return "";
}
