// qv's own lists, built from one status buffer. Every new item goes to the
// head of its list, so each list runs in the reverse of the buffer's order.
#pragma once

#include "RecordHeads.h"
#include "StatusChain.h"

#include <cstdint>

// qv shares these names with the viewer; the namespace keeps the two apart.
namespace qv {

inline constexpr int ITEM_NAME_SIZE = 30; // 29 characters and the NUL

struct ProcessItem {
    ProcessRecordHead record;
    std::int16_t threadCount;
    char name[ITEM_NAME_SIZE];
    ProcessItem* next;
};

struct threadItem {
    ThreadRecordHead record;
    char ownerName[ITEM_NAME_SIZE];
    std::uint16_t ownerParentPid;
    threadItem* next;
};

struct moduleItem {
    ModuleRecordHead record;
    moduleItem* next;
};

struct semaphoreItem {
    OtherRecordHead record;
    semaphoreItem* next;
};

struct sharedmemItem {
    OtherRecordHead record;
    sharedmemItem* next;
};

extern ProcessItem* processList;
extern threadItem* threadList;
extern moduleItem* moduleList;
extern semaphoreItem* semaphoreList;
extern sharedmemItem* sharedMemList;

enum class ListOutcome {
    ok,
    malformedChain, // the buffer is not a chain that ends: treated as a failed call
    noProcessItem,  // an item of that kind could not be allocated
    noThreadItem,
    noModuleItem,
    noSemaphoreItem,
    noSharedmemItem,
    pidNotFound, // a thread names a process the snapshot does not hold
};

// One item per record of the chain, pushed on the head of its list. Stops
// making items at the first that cannot be allocated.
ListOutcome buildLists(const StatusBufferView& buffer);

// First match in list order, or none.
ProcessItem* findProcess(std::uint16_t pid);
moduleItem* findModule(std::uint16_t moduleHandle);

// Counts every thread against its process.
ListOutcome countThreads();

// Names every process after its module, or "(kernal)" when it has none.
void nameProcesses(const StatusBufferView& buffer);

// Gives every thread its process's name and parent; after countThreads.
void fillThreadOwners();

void freeLists();

// The message for an allocation failure; none for other outcomes.
const char* allocationMessage(ListOutcome outcome);

} // namespace qv
