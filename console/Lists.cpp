/*
 * Turns the records of a status buffer into five linked lists and then joins them. buildLists
 * copies each record's head into a new item; countThreads matches threads to processes by pid,
 * nameProcesses matches processes to modules by handle, and fillThreadOwners copies the results
 * back onto the threads. The list heads are globals shared by all these steps, so the order
 * matters: build, count, name, fill owners, and free last. Lookups start from the previous match,
 * which avoids a search from the head for most neighbours.
 */
#include "Lists.h"

#include <cstring>
#include <new>

namespace qv {

ProcessItem* processList = nullptr;
threadItem* threadList = nullptr;
moduleItem* moduleList = nullptr;
semaphoreItem* semaphoreList = nullptr;
sharedmemItem* sharedMemList = nullptr;

namespace {

// The readHead overloads let push stay one template: the type of the item's record field picks the
// reader.
void readHead(const StatusRecord& record, ProcessRecordHead* head) {
    *head = readProcessRecordHead(record);
}
void readHead(const StatusRecord& record, ThreadRecordHead* head) {
    *head = readThreadRecordHead(record);
}
void readHead(const StatusRecord& record, ModuleRecordHead* head) {
    *head = readModuleRecordHead(record);
}
void readHead(const StatusRecord& record, OtherRecordHead* head) {
    *head = readOtherRecordHead(record);
}

template <typename Item> bool push(const StatusRecord& record, Item** list) {
    Item* item = new (std::nothrow) Item;
    if (item == nullptr)
        return false;
    // Later steps rely on these zeros: threadCount is incremented from 0, and a thread without an
    // owner keeps an empty ownerName. Clearing by memset requires the item types to stay plain
    // data, so a std::string member would break it.
    std::memset(item, 0, sizeof *item);
    readHead(record, &item->record);
    item->next = *list;
    *list = item;
    return true;
}

template <typename Item> void freeList(Item** list) {
    while (*list != nullptr) {
        // The link is read before the delete, since the item is gone afterwards. The head ends as
        // null, so a second call does nothing.
        Item* next = (*list)->next;
        delete *list;
        *list = next;
    }
}

} // namespace

ListOutcome buildLists(const StatusBufferView& buffer) {
    ListOutcome outcome = ListOutcome::ok;
    const ChainEnd end = walkStatusChain(buffer, [&](const StatusRecord& record) {
        // The callback returns nothing and so cannot end the walk. After a failure it skips the
        // remaining records, which keeps the first outcome from being overwritten.
        if (outcome != ListOutcome::ok)
            return;
        switch (record.type) {
        case RECORD_PROCESS:
            if (!push(record, &processList))
                outcome = ListOutcome::noProcessItem;
            break;
        case RECORD_THREAD:
            if (!push(record, &threadList))
                outcome = ListOutcome::noThreadItem;
            break;
        case RECORD_MODULE:
            if (!push(record, &moduleList))
                outcome = ListOutcome::noModuleItem;
            break;
        case RECORD_SEMAPHORE:
            if (!push(record, &semaphoreList))
                outcome = ListOutcome::noSemaphoreItem;
            break;
        case RECORD_SHAREDMEM:
            if (!push(record, &sharedMemList))
                outcome = ListOutcome::noSharedmemItem;
            break;
        // Records of other types make no item and are no error.
        default:
            break;
        }
    });
    // An allocation failure takes precedence over how the chain ended. Items pushed before it stay
    // in their lists until freeLists.
    if (outcome != ListOutcome::ok)
        return outcome;
    return end == ChainEnd::endRecord ? ListOutcome::ok : ListOutcome::malformedChain;
}

ProcessItem* findProcess(std::uint16_t pid) {
    for (ProcessItem* process = processList; process != nullptr; process = process->next)
        if (process->record.pid == pid)
            return process;
    return nullptr;
}

moduleItem* findModule(std::uint16_t moduleHandle) {
    for (moduleItem* module = moduleList; module != nullptr; module = module->next)
        if (module->record.moduleHandle == moduleHandle)
            return module;
    return nullptr;
}

namespace {

// The thread list runs in the order of the process list, so a thread's owner
// is most often the last one found or the process after it.
ProcessItem* ownerOf(const threadItem* thread, ProcessItem* last) {
    // Both guesses are checked against the pid, so a poor hint costs only the search from the
    // head. The hint is null when the process list is empty or the previous thread had no owner.
    if (last != nullptr) {
        if (last->record.pid == thread->record.pid)
            return last;
        if (last->next != nullptr && last->next->record.pid == thread->record.pid)
            return last->next;
    }
    return findProcess(thread->record.pid);
}

// Modules are listed in the order their processes first name them, so a
// process's module is most often the last one found or the one after it.
moduleItem* moduleOf(const ProcessItem* process, moduleItem* last) {
    if (last != nullptr) {
        if (last->record.moduleHandle == process->record.moduleHandle)
            return last;
        if (last->next != nullptr &&
            last->next->record.moduleHandle == process->record.moduleHandle)
            return last->next;
    }
    return findModule(process->record.moduleHandle);
}

} // namespace

ListOutcome countThreads() {
    ProcessItem* current = processList;
    for (threadItem* thread = threadList; thread != nullptr; thread = thread->next) {
        current = ownerOf(thread, current);
        // Stops at the first thread without a process; counts added before it remain. An empty
        // process list ends here on the first thread, while an empty thread list gives ok.
        if (current == nullptr)
            return ListOutcome::pidNotFound;
        ++current->threadCount;
    }
    return ListOutcome::ok;
}

void nameProcesses(const StatusBufferView& buffer) {
    moduleItem* last = moduleList;
    for (ProcessItem* process = processList; process != nullptr; process = process->next) {
        moduleItem* found = moduleOf(process, last);
        if (found == nullptr) {
            std::strcpy(process->name, "(kernal)");
            // A miss leaves no position to go on from, so the hint returns to the head of the
            // module list.
            last = moduleList;
            continue;
        }
        last = found;
        // nameOffset refers into the buffer, so this must be the same buffer the lists were built
        // from, still unchanged.
        copyBufferString(buffer, last->record.nameOffset, process->name, ITEM_NAME_SIZE);
    }
}

void fillThreadOwners() {
    ProcessItem* current = processList;
    for (threadItem* thread = threadList; thread != nullptr; thread = thread->next) {
        current = ownerOf(thread, current);
        // current is now null, so the next thread is looked up from the head of the process list.
        if (current == nullptr)
            continue;
        // Copies the whole 30-byte array, NUL included. The name must already have been set by
        // nameProcesses, or the thread gets an empty one.
        std::memcpy(thread->ownerName, current->name, ITEM_NAME_SIZE);
        thread->ownerParentPid = current->record.parentPid;
    }
}

void freeLists() {
    freeList(&processList);
    freeList(&threadList);
    freeList(&moduleList);
    freeList(&semaphoreList);
    freeList(&sharedMemList);
}

const char* allocationMessage(ListOutcome outcome) {
    switch (outcome) {
    case ListOutcome::noProcessItem:
        return "\nUnable to allocate new ProcessItem\n";
    case ListOutcome::noThreadItem:
        return "\nUnable to allocate new threadItem\n";
    case ListOutcome::noModuleItem:
        return "\nUnable to allocate new moduleItem\n";
    case ListOutcome::noSemaphoreItem:
        return "\nUnable to allocate new semaphoreItem\n";
    case ListOutcome::noSharedmemItem:
        return "\nUnable to allocate new sharedmemItem\n";
    // Callers must handle malformedChain and pidNotFound themselves before printing the result, as
    // both come back as null here.
    default:
        return nullptr;
    }
}

} // namespace qv
