/*
 * Turns a filled status buffer into three linked lists, joins their items by pid and module
 * handle, and answers lookups by those keys. buildSnapshotLists checks the chain first, then adds
 * an item per process, thread and module record, and last names the processes and hangs the
 * threads on them, when the items they refer to exist. The list heads are shared state; beside
 * them, two direct tables give the item that a scan from the head would meet first. freeSnapshot
 * releases the lists and clears their table entries, so that the next build starts from nothing.
 */
#include "SnapshotLists.h"

#include "ProcessTree.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

ProcessItem* processList = nullptr;
threadItem* threadList = nullptr;
moduleItem* moduleList = nullptr;

namespace {

// Direct tables from pid and module handle to the first item in list order,
// so that the lookups of a rebuild do not scan. A table answers only for the
// list it was built with; any other list is scanned.
ProcessItem* processByPid[65536];
moduleItem* moduleByHandle[65536];
ProcessItem* indexedProcessList = nullptr;
moduleItem* indexedModuleList = nullptr;

template <typename Item> Item* newItem(const char* kind) {
    // The braces zero the whole item, so threads, threadCount, inTree and next need no further
    // setup. A null result ends the program below, so callers use the item unchecked.
    Item* item = new (std::nothrow) Item{};
    if (item == nullptr)
        snapshotAllocationFailed(kind);
    return item;
}

void addProcess(const StatusRecord& record) {
    ProcessItem* item = newItem<ProcessItem>("ProcessItem");
    static_cast<ProcessRecordHead&>(*item) = readProcessRecordHead(record);
    item->next = processList;
    processList = item;
    // A repeated pid overwrites the entry, which leaves the item nearest the head, the same one a
    // scan finds.
    processByPid[item->pid] = item;
}

void addThread(const StatusRecord& record) {
    threadItem* item = newItem<threadItem>("threadItem");
    static_cast<ThreadRecordHead&>(*item) = readThreadRecordHead(record);
    item->next = threadList;
    threadList = item;
}

void addModule(const StatusRecord& record) {
    moduleItem* item = newItem<moduleItem>("moduleItem");
    static_cast<ModuleRecordHead&>(*item) = readModuleRecordHead(record);
    item->next = moduleList;
    moduleList = item;
    moduleByHandle[item->moduleHandle] = item;
}

void lowerCaseAscii(char* name) {
    for (; *name != '\0'; ++name) {
        if (*name >= 'A' && *name <= 'Z')
            *name = static_cast<char>(*name + ('a' - 'A'));
    }
}

void nameProcesses(const StatusBufferView& buffer) {
    moduleItem* lastModule = moduleList;
    for (ProcessItem* process = processList; process != nullptr; process = process->next) {
        moduleItem* module = lastModule;
        // Processes in a row with the same handle reuse the module found last and skip the lookup.
        if (module == nullptr || module->moduleHandle != process->moduleHandle)
            module = findModule(process->moduleHandle);
        if (module != nullptr) {
            lastModule = module;
            copyBufferString(buffer, module->nameOffset, process->name, sizeof process->name);
        } else {
            std::strcpy(process->name, process->parentPid == 0 ? "(kernel)" : "-zombie-");
            lastModule = moduleList;
        }
        lowerCaseAscii(process->name);
    }
}

// The thread list runs backwards through the buffer, and pushing each thread at the front of its
// process turns it round again: records 1, 2, 3 are met as 3, 2, 1 and end up as 1, 2, 3.
void linkThreads() {
    ProcessItem* current = processList;
    for (threadItem* thread = threadList; thread != nullptr; thread = thread->next) {
        if (current == nullptr || current->pid != thread->pid)
            current = findProcess(thread->pid);
        // A thread whose pid has no process stays in threadList but is linked and counted nowhere.
        if (current == nullptr)
            continue;
        ++current->threadCount;
        thread->nextInProcess = current->threads;
        current->threads = thread;
    }
}

} // namespace

std::uint16_t buildSnapshotLists(const StatusBufferView& buffer) {
    // The whole chain is walked once before any item is made, so that a
    // malformed one leaves nothing behind; walking it twice allocates nothing,
    // where a list of its records could run out of memory.
    if (walkStatusChain(buffer, [](const StatusRecord&) {}) != ChainEnd::endRecord)
        return SNAPSHOT_ERROR_MALFORMED_CHAIN;

    // Asked before the second walk, because adding an item moves the heads away from the indexed
    // ones.
    const bool processesIndexed = processList == indexedProcessList;
    const bool modulesIndexed = moduleList == indexedModuleList;
    walkStatusChain(buffer, [](const StatusRecord& record) {
        switch (record.type) {
        case RECORD_PROCESS:
            addProcess(record);
            break;
        case RECORD_THREAD:
            addThread(record);
            break;
        case RECORD_MODULE:
            addModule(record);
            break;
        default:
            break;
        }
    });
    // New items went to the heads and into the tables, so a table that
    // described the old list describes the new one.
    if (processesIndexed)
        indexedProcessList = processList;
    if (modulesIndexed)
        indexedModuleList = moduleList;

    nameProcesses(buffer);
    linkThreads();
    return 0;
}

void freeSnapshot() {
    while (processList != nullptr) {
        ProcessItem* next = processList->next;
        // Of two items with one pid the table holds just the one nearer the head, so an entry is
        // cleared only by the item it names.
        if (processByPid[processList->pid] == processList)
            processByPid[processList->pid] = nullptr;
        delete processList;
        processList = next;
    }
    while (threadList != nullptr) {
        threadItem* next = threadList->next;
        delete threadList;
        threadList = next;
    }
    while (moduleList != nullptr) {
        moduleItem* next = moduleList->next;
        if (moduleByHandle[moduleList->moduleHandle] == moduleList)
            moduleByHandle[moduleList->moduleHandle] = nullptr;
        delete moduleList;
        moduleList = next;
    }
    // Null equals the heads of the emptied lists, so the next build counts as indexed again.
    indexedProcessList = nullptr;
    indexedModuleList = nullptr;
    freeTree(treeRoots);
    treeRoots = nullptr;
}

ProcessItem* findProcess(std::uint16_t pid) {
    if (processList == indexedProcessList)
        return processList == nullptr ? nullptr : processByPid[pid];
    for (ProcessItem* item = processList; item != nullptr; item = item->next) {
        if (item->pid == pid)
            return item;
    }
    return nullptr;
}

moduleItem* findModule(std::uint16_t moduleHandle) {
    if (moduleList == indexedModuleList)
        return moduleList == nullptr ? nullptr : moduleByHandle[moduleHandle];
    for (moduleItem* item = moduleList; item != nullptr; item = item->next) {
        if (item->moduleHandle == moduleHandle)
            return item;
    }
    return nullptr;
}

void snapshotAllocationFailed(const char* kind) {
    std::printf("\nUnable to allocate new %s\n", kind);
    std::fflush(stdout);
    // _Exit does not promise to flush streams, hence the flush before it.
    std::_Exit(2);
}
