// qv's lists, built from hand-made buffers.
#include "Lists.h"
#include "BufferBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;

namespace {

// The view borrows the builder's bytes, so the builder must outlive it and must not grow while the
// view is in use.
StatusBufferView viewOf(const BufferBuilder& b) {
    return StatusBufferView{b.bytes.data(), b.bytes.size(), b.segmentBase};
}

class QvLists : public testing::Test {
  protected:
    // The lists hang on global heads, so they are freed here, which also runs after a failed
    // ASSERT, and no test sees another's items.
    void TearDown() override { freeLists(); }
};

TEST_F(QvLists, ListsRunInReverseAndLookupsTakeTheFirstMatch) {
    BufferBuilder b;
    b.process(1, 0, 0, 7);
    b.process(2, 1, 0, 7);
    b.process(3, 1, 0, 8);
    b.module(7, "EARLIER");
    b.module(7, "LATER"); // same handle: the head of the list, so found first
    b.thread(2, 1, 0x200, 2);
    b.thread(1, 1, 0x200, 2);
    b.thread(2, 2, 0x200, 2); // threads of one process need not be together
    b.end();
    ASSERT_EQ(buildLists(viewOf(b)), ListOutcome::ok);
    ASSERT_EQ(countThreads(), ListOutcome::ok);
    nameProcesses(viewOf(b));
    fillThreadOwners();

    std::vector<std::string> rows;
    for (const ProcessItem* p = processList; p != nullptr; p = p->next)
        rows.push_back(std::to_string(p->record.pid) + ":" + std::to_string(p->threadCount) + ":" +
                       p->name);
    EXPECT_EQ(rows, (std::vector<std::string>{"3:0:(kernal)", "2:2:LATER", "1:1:LATER"}));
    std::vector<std::string> threads;
    for (const threadItem* t = threadList; t != nullptr; t = t->next)
        threads.push_back(std::to_string(t->record.pid) + "." + std::to_string(t->record.tid) +
                          ":" + std::to_string(t->ownerParentPid) + ":" + t->ownerName);
    EXPECT_EQ(threads, (std::vector<std::string>{"2.2:1:LATER", "1.1:0:LATER", "2.1:1:LATER"}));
}

TEST_F(QvLists, AMalformedChainIsReportedAfterTheWalk) {
    BufferBuilder b;
    b.process(1, 0, 0, 7);
    const std::size_t last = b.process(2, 0, 0, 7);
    // Without an end record the chain would go round for ever; the walk has to notice the record
    // it already passed.
    b.setWord(last + StatusRecordHeader::nextOffset, b.offsetOf(0)); // back to the first
    EXPECT_EQ(buildLists(viewOf(b)), ListOutcome::malformedChain);
}

TEST_F(QvLists, ItemsKeepTheRecordsLeadingBytes) {
    BufferBuilder b;
    const std::size_t at = b.process(0x1234, 0x5678, 0x9abc, 0xdef0);
    // Six words fill bytes 0 to 11, so byte 23 is unread[23 - 12], the element 11 checked below.
    b.bytes[at + 23] = 0x77; // the last byte kept
    b.end();
    ASSERT_EQ(buildLists(viewOf(b)), ListOutcome::ok);
    ASSERT_NE(processList, nullptr);
    EXPECT_EQ(processList->record.type, RECORD_PROCESS);
    // The link is kept as the segment offset found in the record, not as a position in the buffer.
    EXPECT_EQ(processList->record.nextOffset, b.offsetOf(24));
    EXPECT_EQ(processList->record.pid, 0x1234);
    EXPECT_EQ(processList->record.parentPid, 0x5678);
    EXPECT_EQ(processList->record.sessionId, 0x9abc);
    EXPECT_EQ(processList->record.moduleHandle, 0xdef0);
    EXPECT_EQ(processList->record.unread[11], 0x77);
    EXPECT_EQ(processList->threadCount, 0);
}

} // namespace
