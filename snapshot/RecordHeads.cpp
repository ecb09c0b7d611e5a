/*
 * Turns the leading bytes of process, thread, module and other status records into head structs.
 * Each reader copies a fixed number of bytes into a local buffer, picks the known words out by
 * offset, and carries the remaining bytes along unchanged. The readers share no state and can be
 * called in any order.
 */
#include "RecordHeads.h"

#include <cstring>

// A head must be exactly as large as the bytes kept for it, so a field added to one side alone
// stops the build. Only total sizes are compared: two swapped fields of equal size would pass.
static_assert(sizeof(ProcessRecordHead) == ProcessRecord::keptBytes);
static_assert(sizeof(ThreadRecordHead) == ThreadRecord::keptBytes);
static_assert(sizeof(ModuleRecordHead) == ModuleRecord::keptBytes);
static_assert(sizeof(OtherRecordHead) == OTHER_RECORD_KEPT_BYTES);

ProcessRecordHead readProcessRecordHead(const StatusRecord& record) {
    std::uint8_t bytes[ProcessRecord::keptBytes];
    copyRecordBytes(record, sizeof bytes, bytes);
    ProcessRecordHead head{};
    head.type = readWord(bytes + StatusRecordHeader::type);
    head.nextOffset = readWord(bytes + StatusRecordHeader::nextOffset);
    head.pid = readWord(bytes + ProcessRecord::pid);
    head.parentPid = readWord(bytes + ProcessRecord::parentPid);
    head.sessionId = readWord(bytes + ProcessRecord::sessionId);
    head.moduleHandle = readWord(bytes + ProcessRecord::moduleHandle);
    // The six words above take 2 bytes each, so the raw rest starts at byte 12.
    std::memcpy(head.unread, bytes + 12, sizeof head.unread);
    return head;
}

ThreadRecordHead readThreadRecordHead(const StatusRecord& record) {
    std::uint8_t bytes[ThreadRecord::keptBytes];
    copyRecordBytes(record, sizeof bytes, bytes);
    ThreadRecordHead head{};
    head.type = readWord(bytes + StatusRecordHeader::type);
    head.nextOffset = readWord(bytes + StatusRecordHeader::nextOffset);
    head.unreadWord = readWord(bytes + 4);
    head.pid = readWord(bytes + ThreadRecord::pid);
    head.tid = readWord(bytes + ThreadRecord::tid);
    head.priority = readWord(bytes + ThreadRecord::priority);
    head.state = readWord(bytes + ThreadRecord::state);
    // Seven words come first here, unreadWord among them: 7 * 2 = 14.
    std::memcpy(head.unread, bytes + 14, sizeof head.unread);
    return head;
}

ModuleRecordHead readModuleRecordHead(const StatusRecord& record) {
    std::uint8_t bytes[ModuleRecord::keptBytes];
    copyRecordBytes(record, sizeof bytes, bytes);
    ModuleRecordHead head{};
    head.type = readWord(bytes + StatusRecordHeader::type);
    head.nextOffset = readWord(bytes + StatusRecordHeader::nextOffset);
    head.moduleHandle = readWord(bytes + ModuleRecord::moduleHandle);
    // The raw bytes come in two pieces because nameOffset lies between them.
    std::memcpy(head.unread, bytes + 6, sizeof head.unread);
    head.nameOffset = readWord(bytes + ModuleRecord::nameOffset);
    std::memcpy(head.unreadTail, bytes + 12, sizeof head.unreadTail);
    return head;
}

OtherRecordHead readOtherRecordHead(const StatusRecord& record) {
    std::uint8_t bytes[OTHER_RECORD_KEPT_BYTES];
    copyRecordBytes(record, sizeof bytes, bytes);
    OtherRecordHead head{};
    head.type = readWord(bytes + StatusRecordHeader::type);
    head.nextOffset = readWord(bytes + StatusRecordHeader::nextOffset);
    // Only the two header words are decoded, so the raw bytes start at 4.
    std::memcpy(head.unread, bytes + 4, sizeof head.unread);
    return head;
}
