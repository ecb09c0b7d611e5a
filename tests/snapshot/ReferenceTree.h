// The tree build in its plainest form: recursive, linear searches, its own
// records. What the real build must agree with wherever this one ends.
#pragma once

#include "ProcessTree.h"

#include <cstdint>
#include <string>
#include <vector>

// Builds a second, independent tree from processList, to be compared by shape and marks. The
// constructor copies the list and hands each process not yet marked to place(), which climbs to
// the root first and adds nodes on the way back down. Nodes refer to each other by index into
// nodes, so the links stay valid when that vector grows. Once endless is set, building stops and
// the tree is left half built.
struct ReferenceTree {
    struct Process {
        std::uint16_t pid;
        std::uint16_t parentPid;
        // Set when a child is placed, on the first process with its pid; placing a root leaves it
        // false.
        bool inTree;
    };
    struct Node {
        std::uint16_t pid;
        std::vector<int> children; // chain order
    };

    std::vector<Process> processes; // processList order
    std::vector<Node> nodes;
    std::vector<int> roots; // chain order
    bool endless = false;   // the parent links loop: the plain build would not end

    // Takes processList as it is, before any tree is built.
    ReferenceTree() {
        for (const ProcessItem* item = processList; item != nullptr; item = item->next)
            processes.push_back({item->pid, item->parentPid, false});
        for (std::size_t i = 0; i < processes.size() && !endless; ++i) {
            if (!processes[i].inTree)
                place(static_cast<int>(i), 0);
        }
    }

    std::string shape() const {
        std::string text;
        for (int root : roots)
            append(root, text);
        return text;
    }

    std::vector<bool> marks() const {
        std::vector<bool> result;
        for (const Process& process : processes)
            result.push_back(process.inTree);
        return result;
    }

  private:
    int findProcess(std::uint16_t pid) const {
        for (std::size_t i = 0; i < processes.size(); ++i) {
            if (processes[i].pid == pid)
                return static_cast<int>(i);
        }
        return -1;
    }

    int search(const std::vector<int>& chain, std::uint16_t pid) const {
        for (int node : chain) {
            if (nodes[node].pid == pid)
                return node;
            const int below = search(nodes[node].children, pid);
            if (below >= 0)
                return below;
        }
        return -1;
    }

    // Starts below the roots, so a pid that exists just as a root gives -1.
    int findTreeNode(std::uint16_t pid) const {
        for (int root : roots) {
            const int found = search(nodes[root].children, pid);
            if (found >= 0)
                return found;
        }
        return -1;
    }

    int place(int process, std::size_t depth) {
        // A climb without a loop meets each process at most once, so going deeper than their
        // number proves a loop. With two processes naming each other as parent, depth 3 > 2 stops
        // it.
        if (depth > processes.size()) {
            endless = true;
            return -1;
        }
        const Process proc = processes[process];
        if (proc.parentPid == 0) {
            for (int root : roots) {
                if (nodes[root].pid == proc.pid)
                    return root;
            }
            nodes.push_back({proc.pid, {}});
            roots.insert(roots.begin(), static_cast<int>(nodes.size() - 1));
            return roots.front();
        }
        const int parentItem = findProcess(proc.parentPid);
        if (parentItem < 0)
            return -1;
        const int parentNode = place(parentItem, depth + 1);
        if (parentNode < 0)
            return -1;
        // True when a marked process is reached as the parent of another: its existing node is
        // returned instead of adding a second one.
        if (processes[process].inTree)
            return findTreeNode(proc.pid);
        nodes.push_back({proc.pid, {}});
        const int node = static_cast<int>(nodes.size() - 1);
        nodes[parentNode].children.insert(nodes[parentNode].children.begin(), node);
        // With duplicate pids this may mark another process than the one being placed.
        processes[findProcess(proc.pid)].inTree = true;
        return node;
    }

    void append(int node, std::string& text) const {
        if (!text.empty() && text.back() != '(')
            text += ' ';
        text += std::to_string(nodes[node].pid);
        if (nodes[node].children.empty())
            return;
        text += '(';
        for (int child : nodes[node].children)
            append(child, text);
        text += ')';
    }
};
