// The viewer's snapshot: processes, threads and program modules read from one
// status buffer into singly linked lists that outlive the buffer.
#pragma once

#include "RecordHeads.h"
#include "StatusChain.h"

#include <cstdint>

struct threadItem;

// Each item begins with its record's leading bytes.
struct ProcessItem : ProcessRecordHead {
    threadItem* threads; // first thread of this process, in buffer order
    std::uint16_t threadCount;
    char name[30];
    std::uint8_t inTree; // placed below a parent in the process tree
    ProcessItem* next;
};

struct threadItem : ThreadRecordHead {
    threadItem* nextInProcess;
    threadItem* next;
};

struct moduleItem : ModuleRecordHead {
    moduleItem* next;
};

// List heads; each list runs in the reverse of the buffer's record order.
extern ProcessItem* processList;
extern threadItem* threadList;
extern moduleItem* moduleList;

// What the lists report for a buffer whose record chain is malformed.
inline constexpr std::uint16_t SNAPSHOT_ERROR_MALFORMED_CHAIN = 13;

// Takes a fresh snapshot from the status call and builds the lists from it.
// 0 on success; otherwise the call's code (or SNAPSHOT_ERROR_MALFORMED_CHAIN)
// and nothing is built. The lists must be empty on entry.
std::uint16_t readProcessStatus();

// Builds the lists from a buffer already filled: creates the items, names the
// processes and links every thread to its process. A chain that does not end
// in RECORD_END within the buffer builds nothing.
std::uint16_t buildSnapshotLists(const StatusBufferView& buffer);

// Frees every item of the three lists and the whole process tree.
void freeSnapshot();

// The first item in list order with this pid or handle, or null.
ProcessItem* findProcess(std::uint16_t pid);
moduleItem* findModule(std::uint16_t moduleHandle);

// Allocation of a snapshot item or tree node failed: writes
// "\nUnable to allocate new <kind>\n" to standard output and ends the program
// with status 2, freeing nothing.
[[noreturn]] void snapshotAllocationFailed(const char* kind);
