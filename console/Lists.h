// qv's own lists, built from one status buffer. Every new item goes to the
// head of its list, so each list runs in the reverse of the buffer's order.
#pragma once

#include "StatusChain.h"

#include <cstdint>

// qv shares these names with the viewer; the namespace keeps the two apart.
namespace qv {

inline constexpr int ITEM_NAME_SIZE = 30; // 29 characters and the NUL

// The leading bytes of each record, as the items keep them.
struct ProcessRecordHead {
    std::uint16_t type;
    std::uint16_t nextOffset;
    std::uint16_t pid;
    std::uint16_t parentPid;
    std::uint16_t sessionId;
    std::uint16_t moduleHandle;
    std::uint8_t unread[12];
};

struct ThreadRecordHead {
    std::uint16_t type;
    std::uint16_t nextOffset;
    std::uint16_t unread1;
    std::uint16_t pid;
    std::uint16_t tid;
    std::uint16_t priority;
    std::uint16_t state;
    std::uint8_t unread2[4];
};

struct ModuleRecordHead {
    std::uint16_t type;
    std::uint16_t nextOffset;
    std::uint16_t moduleHandle;
    std::uint8_t unread1[4];
    std::uint16_t nameOffset;
    std::uint8_t unread2[2];
};

// Semaphore and shared-memory records: kept, never looked at.
struct OtherRecordHead {
    std::uint16_t type;
    std::uint16_t nextOffset;
    std::uint8_t unread[8];
};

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
