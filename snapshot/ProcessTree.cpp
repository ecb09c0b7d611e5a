#include "ProcessTree.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

sortedItem* treeRoots = nullptr;

namespace {

// What the tree knows per pid, so that no placement has to search the tree.
// Kept up to date by node creation and freeTree.
struct PidSlot {
    sortedItem* root;            // the root with this pid
    sortedItem* nonRoot;         // a node below a parent; the only one when nonRootCount is 1
    sortedItem* placedFirstItem; // the node findProcess(pid) was placed as
    std::uint32_t nonRootCount;
    std::uint32_t climbMark; // on the chain of the climb with this number
};

PidSlot pidSlots[65536];
std::uint32_t climbNumber = 0;

// The processes of one climb, from the one being placed up to the last
// ancestor without a node. Kept between calls to spare allocations.
std::vector<ProcessItem*> climb;

bool isFirstOfPid(const ProcessItem* process) {
    return findProcess(process->pid) == process;
}

sortedItem* createNode(const ProcessItem* process) {
    sortedItem* node = new (std::nothrow) sortedItem{};
    if (node == nullptr)
        snapshotAllocationFailed("sortedItem");
    static_cast<ProcessRecordHead&>(*node) = *process;
    node->threads = process->threads;
    node->threadCount = process->threadCount;
    std::memcpy(node->name, process->name, sizeof node->name);
    return node;
}

// A root is found again by its pid; otherwise it goes to the head of the roots.
sortedItem* rootNode(ProcessItem* process) {
    PidSlot& slot = pidSlots[process->pid];
    if (slot.root == nullptr) {
        sortedItem* node = createNode(process);
        node->nextSibling = treeRoots;
        treeRoots = node;
        slot.root = node;
    }
    if (isFirstOfPid(process))
        slot.placedFirstItem = slot.root;
    return slot.root;
}

// Places a process whose parent has its node. One placed earlier is found again.
sortedItem* attachProcess(ProcessItem* process, sortedItem* parentNode) {
    if (process->inTree)
        return findTreeNode(process->pid);
    sortedItem* node = createNode(process);
    node->parent = parentNode;
    node->nextSibling = parentNode->firstChild;
    parentNode->firstChild = node;
    ++parentNode->childCount;

    PidSlot& slot = pidSlots[process->pid];
    slot.nonRoot = node;
    ++slot.nonRootCount;
    if (ProcessItem* first = findProcess(process->pid)) {
        first->inTree = 1;
        if (first == process)
            slot.placedFirstItem = node;
    }
    return node;
}

// The node of an ancestor that has been placed itself. Climbing on from it
// would only find the nodes of its ancestors again, so the climb stops here.
bool placedNode(const ProcessItem* process, sortedItem** node) {
    const sortedItem* placed = pidSlots[process->pid].placedFirstItem;
    if (placed == nullptr || !isFirstOfPid(process))
        return false;
    *node = placed->parent == nullptr ? pidSlots[process->pid].root : findTreeNode(process->pid);
    return true;
}

void markOnClimb(ProcessItem* process) {
    if (isFirstOfPid(process))
        pidSlots[process->pid].climbMark = climbNumber;
    // The climb belongs to placing nodes: no room for it is no room for them.
    try {
        climb.push_back(process);
    } catch (const std::bad_alloc&) {
        snapshotAllocationFailed("sortedItem");
    }
}

void startClimb() {
    climb.clear();
    if (++climbNumber == 0) {
        for (PidSlot& slot : pidSlots)
            slot.climbMark = 0;
        climbNumber = 1;
    }
}

// Attaches climb[from - 1] down to climb[to] below `node`, each below the one
// before. Null when a process placed earlier cannot be found again.
sortedItem* attachDown(std::size_t from, std::size_t to, sortedItem* node) {
    for (std::size_t i = from; i > to && node != nullptr; --i)
        node = attachProcess(climb[i - 1], node);
    return node;
}

// Frees one node and forgets it in the pid table.
void deleteNode(sortedItem* node) {
    PidSlot& slot = pidSlots[node->pid];
    if (slot.root == node)
        slot.root = nullptr;
    if (slot.nonRoot == node)
        slot.nonRoot = nullptr;
    if (slot.placedFirstItem == node)
        slot.placedFirstItem = nullptr;
    if (node->parent != nullptr && slot.nonRootCount > 0)
        --slot.nonRootCount;
    delete node;
}

// Depth first through the parent links, so the search needs no stack and
// cannot run out of memory.
sortedItem* searchBelowRoots(std::uint16_t pid) {
    for (sortedItem* root = treeRoots; root != nullptr; root = root->nextSibling) {
        sortedItem* node = root->firstChild;
        while (node != nullptr) {
            if (node->pid == pid)
                return node;
            if (node->firstChild != nullptr) {
                node = node->firstChild;
                continue;
            }
            while (node != root && node->nextSibling == nullptr)
                node = node->parent;
            node = node == root ? nullptr : node->nextSibling;
        }
    }
    return nullptr;
}

} // namespace

void buildProcessTree() {
    for (ProcessItem* process = processList; process != nullptr; process = process->next) {
        if (!process->inTree)
            placeProcess(process);
    }
}

sortedItem* placeProcess(ProcessItem* process) {
    startClimb();
    // Climb the parent links until a process with a node, a root, a missing
    // parent or a process met before on this climb.
    sortedItem* top = nullptr;
    for (ProcessItem* current = process;;) {
        if (current->parentPid == 0) {
            top = rootNode(current);
            break;
        }
        if (placedNode(current, &top)) {
            if (top == nullptr)
                return nullptr;
            break;
        }
        markOnClimb(current);
        ProcessItem* parent = findProcess(current->parentPid);
        if (parent == nullptr)
            return nullptr;
        if (pidSlots[parent->pid].climbMark == climbNumber) {
            // The parent links come back to `parent`: it becomes a root, and
            // both the rest of the ring and the processes that led to it hang
            // below it as usual.
            std::size_t ring = climb.size();
            while (climb[ring - 1] != parent)
                --ring;
            sortedItem* root = rootNode(parent);
            if (attachDown(climb.size(), ring, root) == nullptr)
                return nullptr;
            return ring == 1 ? root : attachDown(ring - 1, 0, root);
        }
        current = parent;
    }
    return attachDown(climb.size(), 0, top);
}

sortedItem* findTreeNode(std::uint16_t pid) {
    const PidSlot& slot = pidSlots[pid];
    if (slot.nonRootCount == 0)
        return nullptr;
    if (slot.nonRootCount == 1 && slot.nonRoot != nullptr)
        return slot.nonRoot;
    // Several nodes share the pid: the first in depth-first order.
    return searchBelowRoots(pid);
}

void freeTree(sortedItem* node) {
    // Rotates each first child up into the sibling chain, so that the whole
    // subtree is freed in one loop, whatever its depth.
    while (node != nullptr) {
        if (sortedItem* child = node->firstChild) {
            node->firstChild = child->nextSibling;
            child->nextSibling = node;
            node = child;
        } else {
            sortedItem* next = node->nextSibling;
            deleteNode(node);
            node = next;
        }
    }
}
