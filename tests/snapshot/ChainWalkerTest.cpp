/*
 * Builds small status buffers, by hand or with BufferBuilder, and checks how walkStatusChain
 * follows the next offsets through them and which ChainEnd it reports. The chain tests go through
 * walk(), which turns the visitor's calls into lists of types and positions that a test can
 * compare. Other tests take the helpers that copy names, name thread states and read record words
 * to the edge of their input. Several buffers are sized to the byte, because the bounds are what
 * is being tested.
 */
#include "BufferBuilder.h"
#include "StatusChain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The view points into the builder's bytes, so take it once the buffer is complete: a record added
// later may move the storage.
StatusBufferView viewOf(const BufferBuilder& builder) {
    return StatusBufferView{builder.bytes.data(), builder.bytes.size(), builder.segmentBase};
}

struct Walk {
    std::vector<std::uint16_t> types;
    std::vector<std::size_t> positions;
    ChainEnd end;
};

Walk walk(const StatusBufferView& view) {
    Walk result;
    result.end = walkStatusChain(view, [&](const StatusRecord& record) {
        result.types.push_back(record.type);
        // A position counts from the start of the buffer, not from the segment base, so the first
        // record is at 0 under any base.
        result.positions.push_back(static_cast<std::size_t>(record.bytes - view.data));
    });
    return result;
}

TEST(ChainWalker, EndRecordFirstYieldsNoRecords) {
    BufferBuilder builder;
    builder.end();
    const Walk result = walk(viewOf(builder));
    EXPECT_EQ(result.end, ChainEnd::endRecord);
    EXPECT_TRUE(result.types.empty());
}

TEST(ChainWalker, UnknownTypesAreVisitedAndPassedOver) {
    BufferBuilder builder;
    builder.process(1, 0, 0, 1);
    builder.record(5, 10);
    builder.record(0x1234, 4);
    builder.process(2, 1, 0, 1);
    builder.end();
    const Walk result = walk(viewOf(builder));
    EXPECT_EQ(result.end, ChainEnd::endRecord);
    // The end record stops the walk without being visited, so its type is missing here; process
    // records have type 0.
    EXPECT_EQ(result.types, (std::vector<std::uint16_t>{0, 5, 0x1234, 0}));
}

TEST(ChainWalker, OffsetsCountFromTheSegmentBase) {
    // segmentBase 256: a nextOffset of 296 is buffer position 40.
    std::vector<std::uint8_t> bytes(64, 0);
    writeWord(&bytes[0], RECORD_PROCESS);
    writeWord(&bytes[2], 296);
    writeWord(&bytes[40], RECORD_END);
    const Walk result = walk(StatusBufferView{bytes.data(), bytes.size(), 256});
    EXPECT_EQ(result.end, ChainEnd::endRecord);
    EXPECT_EQ(result.positions, (std::vector<std::size_t>{0}));

    // The former end at 40 becomes a thread record whose offset 316 leads to position 60, so the
    // second walk visits one record more before it ends.
    writeWord(&bytes[40], RECORD_THREAD);
    writeWord(&bytes[42], 256 + 60);
    writeWord(&bytes[60], RECORD_END);
    EXPECT_EQ(walk(StatusBufferView{bytes.data(), bytes.size(), 256}).positions,
              (std::vector<std::size_t>{0, 40}));
}

TEST(ChainWalker, AnEndRecordInTheLastTwoBytesIsAWellFormedEnd) {
    std::vector<std::uint8_t> bytes(42, 0); // exactly: no bytes after the end's type word
    writeWord(&bytes[0], RECORD_PROCESS);
    writeWord(&bytes[2], 256 + 40);
    writeWord(&bytes[40], RECORD_END);
    const Walk result = walk(StatusBufferView{bytes.data(), bytes.size(), 256});
    EXPECT_EQ(result.end, ChainEnd::endRecord);
    EXPECT_EQ(result.positions, (std::vector<std::size_t>{0}));
    // One byte of the type word outside the buffer is no end.
    bytes.resize(41);
    // Position 40 is still inside the 41 bytes, but the second byte of the type word would be at
    // 41.
    EXPECT_EQ(walk(StatusBufferView{bytes.data(), bytes.size(), 256}).end, ChainEnd::outOfBounds);
}

struct MalformedCase {
    const char* what;
    std::uint16_t firstNext; // nextOffset of the only record
    std::size_t size;
    ChainEnd expected;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.what;
}

class MalformedChain : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedChain, StopsInsideTheBuffer) {
    const MalformedCase& c = GetParam();
    // Exactly `size` bytes, so a sanitizer sees any read past them.
    std::vector<std::uint8_t> bytes(c.size, 0);
    writeWord(&bytes[0], RECORD_PROCESS);
    writeWord(&bytes[2], c.firstNext);
    const Walk result = walk(StatusBufferView{bytes.data(), bytes.size(), 256});
    EXPECT_EQ(result.end, c.expected) << c.what;
}

// With base 256 and 32 bytes, the positions inside are 0 to 31. Offset 356 is position 100, and
// offset 100 lies below the base. Offset 286 is position 30, where the two bytes left hold type 0,
// a process record whose next offset would lie outside. Offset 256 is position 0, the record
// itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedChain,
    testing::Values(MalformedCase{"next past the end", 256 + 100, 32, ChainEnd::outOfBounds},
                    MalformedCase{"next below segmentBase", 100, 32, ChainEnd::outOfBounds},
                    MalformedCase{"header straddles the end", 256 + 30, 32, ChainEnd::outOfBounds},
                    MalformedCase{"record points at itself", 256, 32, ChainEnd::loop}),
    [](const testing::TestParamInfo<MalformedCase>& info) {
        // GoogleTest takes no spaces in parameter names, so "next past the end" becomes
        // next_past_the_end.
        std::string name = info.param.what;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(ChainWalker, LoopThroughEarlierRecordStops) {
    BufferBuilder builder;
    builder.process(1, 0, 0, 1);
    const std::size_t second = builder.process(2, 0, 0, 1);
    const std::size_t third = builder.thread(2, 1, 0x200, 3);
    // Replaces the third record's link with one back to the second. The walk visits all three
    // records once and must stop on the return, as no end record follows.
    builder.setWord(third + StatusRecordHeader::nextOffset, builder.offsetOf(second));
    const Walk result = walk(viewOf(builder));
    EXPECT_EQ(result.end, ChainEnd::loop);
    EXPECT_EQ(result.types.size(), 3u);
}

TEST(ChainWalker, OverlappingRecordsAreCutAtTheRecordBound) {
    // Word k holds k: the record at 2k has its next record 2 bytes on, so the
    // records overlap, never repeat, and would run on for size / 2 records.
    std::vector<std::uint8_t> bytes(4096, 0);
    // With base 0 an offset is a position: the record at 0 finds its link at 2, which holds 2, and
    // the record there finds 4 at position 4. Every step goes forward, so looking for a repeated
    // position would not stop this walk early.
    for (std::size_t at = 0; at < bytes.size(); at += 2)
        writeWord(&bytes[at], static_cast<std::uint16_t>(at));
    const Walk result = walk(StatusBufferView{bytes.data(), bytes.size(), 0});
    EXPECT_EQ(result.end, ChainEnd::tooManyRecords);
    EXPECT_EQ(result.types.size(), maxChainRecords(bytes.size()));
}

struct NameCase {
    const char* what;
    // Cases with a NUL inside pass the length to std::string, which would otherwise stop at that
    // NUL.
    std::string stored; // bytes at the name position; no terminator added
    std::size_t outSize;
    std::string expected;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.what;
}

class ModuleName : public testing::TestWithParam<NameCase> {};

TEST_P(ModuleName, IsCopiedCutAndTerminated) {
    const NameCase& c = GetParam();
    std::vector<std::uint8_t> bytes(c.stored.begin(), c.stored.end());
    // The X filling holds no zero byte, so the string can end properly only where copyBufferString
    // wrote a terminator.
    std::vector<char> out(c.outSize, 'X');
    copyBufferString(StatusBufferView{bytes.data(), bytes.size(), 256}, 256, out.data(),
                     out.size());
    EXPECT_EQ(std::string(out.data()), c.expected) << c.what;
}

// An output of 30 bytes leaves room for 29 characters and the NUL, hence 29 of the 40 letters.
// Upper case survives this copy.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleName,
    testing::Values(NameCase{"empty", std::string("\0rest", 5), 30, ""},
                    NameCase{"kept as stored", std::string("PMSHELL\0", 8), 30, "PMSHELL"},
                    NameCase{"no NUL before the buffer ends", "RUNAWAY", 30, "RUNAWAY"},
                    NameCase{"cut to fit", std::string(40, 'a') + '\0', 30, std::string(29, 'a')}));

TEST(ModuleName, OffsetOutsideTheBufferGivesEmptyName) {
    std::vector<std::uint8_t> bytes(16, 'a');
    char out[30];
    // Offset 272 is position 16, one past the last byte; offset 10 further down lies below the
    // base, where a plain unsigned subtraction would wrap round.
    copyBufferString(StatusBufferView{bytes.data(), bytes.size(), 256}, 256 + 16, out, sizeof out);
    EXPECT_STREQ(out, "");
    copyBufferString(StatusBufferView{bytes.data(), bytes.size(), 256}, 10, out, sizeof out);
    EXPECT_STREQ(out, "");
}

TEST(ThreadStates, NamesAndUnknownCodes) {
    EXPECT_STREQ(threadStateName(0), "Start");
    EXPECT_STREQ(threadStateName(3), "Blocked");
    EXPECT_STREQ(threadStateName(7), "Boost");
    EXPECT_STREQ(threadStateName(8), "Unknown");
    EXPECT_STREQ(threadStateName(0xFFFF), "Unknown");
}

TEST(RecordWords, OutsideTheBufferReadAsZero) {
    std::vector<std::uint8_t> bytes = {1, 0, 0x28, 0x01, 7};
    const StatusRecord record{1, bytes.data(), bytes.size()};
    EXPECT_EQ(recordWord(record, 2), 0x128);
    // Words are little-endian, so 0x28, 0x01 reads as 0x128. A word that is only half inside gives
    // 0, not 7, whereas copyRecordBytes works by the byte: it keeps the 7 and fills the rest with
    // zeros.
    EXPECT_EQ(recordWord(record, 4), 0); // one byte of it lies inside
    std::uint8_t copy[8];
    copyRecordBytes(record, sizeof copy, copy);
    EXPECT_EQ(copy[4], 7);
    EXPECT_EQ(copy[5], 0);
    EXPECT_EQ(copy[7], 0);
}

} // namespace
