// The leading bytes of each record as the items of both programs keep them:
// the words decoded from the little-endian buffer, the unread bytes as they are.
#pragma once

#include "StatusChain.h"

#include <cstdint>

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
    std::uint16_t unreadWord;
    std::uint16_t pid;
    std::uint16_t tid;
    std::uint16_t priority;
    std::uint16_t state;
    std::uint8_t unread[4];
};

struct ModuleRecordHead {
    std::uint16_t type;
    std::uint16_t nextOffset;
    std::uint16_t moduleHandle;
    std::uint8_t unread[4];
    std::uint16_t nameOffset;
    std::uint8_t unreadTail[2];
};

// Semaphore and shared-memory records: kept, never looked at.
struct OtherRecordHead {
    std::uint16_t type;
    std::uint16_t nextOffset;
    std::uint8_t unread[8];
};

// Bytes of a record that lie outside the buffer read as zero.
ProcessRecordHead readProcessRecordHead(const StatusRecord& record);
ThreadRecordHead readThreadRecordHead(const StatusRecord& record);
ModuleRecordHead readModuleRecordHead(const StatusRecord& record);
OtherRecordHead readOtherRecordHead(const StatusRecord& record);
