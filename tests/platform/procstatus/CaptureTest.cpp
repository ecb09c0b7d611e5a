#include "BufferBuilder.h"
#include "DecodedChain.h"
#include "FakeProc.h"
#include "TempFolder.h"
#include "procstatus/DosQProcStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A chain with every kind of record, filled under segmentBase 0x1000.
BufferBuilder everyRecordKind() {
    BufferBuilder builder;
    builder.segmentBase = 0x1000;
    builder.process(0x2a, 3, 1, 7);
    builder.process(3, 0, 1, 8);
    builder.module(7, "CMD.EXE");
    builder.module(8, "");
    builder.thread(0x2a, 1, 0x200, 3);
    builder.record(RECORD_SEMAPHORE, 12);
    builder.record(RECORD_SHAREDMEM, 16);
    builder.record(9, 6);
    builder.end();
    return builder;
}

struct Segment {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(65536, 0);
    FarPointer at(std::uint16_t base) { return FarPointer{bytes.data(), base}; }
    StatusBufferView view(std::uint16_t base, std::size_t size) {
        return StatusBufferView{bytes.data() + base, size, base};
    }
};

std::uint16_t replay(const std::vector<std::uint8_t>& file, Segment& segment, std::uint16_t base,
                     std::uint16_t size, std::string* error) {
    return replayCapture(file.data(), file.size(), segment.at(base), size, error);
}

TEST(Capture, ReplayRelocatesEveryOffsetToTheCallersSegmentBase) {
    const BufferBuilder builder = everyRecordKind();
    Segment segment;
    std::string error;
    ASSERT_EQ(replay(builder.capture(), segment, 256, STATUS_BUFFER_SIZE, &error),
              PROCSTATUS_NO_ERROR)
        << error;
    const DecodedChain original = decodeChain(
        StatusBufferView{builder.bytes.data(), builder.bytes.size(), builder.segmentBase});
    const DecodedChain replayed = decodeChain(segment.view(256, STATUS_BUFFER_SIZE));
    EXPECT_EQ(replayed.end, ChainEnd::endRecord);
    EXPECT_EQ(replayed.order, "PPMMTSH?");
    EXPECT_EQ(replayed.order, original.order);
    EXPECT_EQ(replayed.processes, original.processes);
    EXPECT_EQ(replayed.threads, original.threads);
    EXPECT_EQ(replayed.modules, original.modules);
    EXPECT_EQ(replayed.nameOf(0x2a), "CMD.EXE");
    // The offsets themselves, not just what they lead to.
    EXPECT_EQ(readWord(segment.bytes.data() + 256 + StatusRecordHeader::nextOffset), 256 + 24);
    EXPECT_EQ(readWord(segment.bytes.data() + 256 + 48 + ModuleRecord::nameOffset), 256 + 48 + 14);
}

TEST(Capture, WrittenLiveSnapshotReplaysByteForByte) {
    FakeProcTree tree;
    tree.add({.pid = 1, .name = "init", .parentPid = 0, .threads = {{.tid = 1}, {.tid = 5}}});
    tree.add({.pid = 9, .name = "odd name)", .parentPid = 1});
    setenv("PROCSTATUS_PROC", tree.root.c_str(), 1);
    unsetenv("PROCSTATUS_CAPTURE");
    Segment live;
    ASSERT_EQ(DosQProcStatus(live.at(256), STATUS_BUFFER_SIZE), PROCSTATUS_NO_ERROR);
    unsetenv("PROCSTATUS_PROC");

    const TempFolder folder{"capture-live"};
    const std::string path = (folder / "live.cap").string();
    std::string error;
    ASSERT_TRUE(writeCaptureFile(path, live.bytes.data() + 256, STATUS_BUFFER_SIZE, 256, &error))
        << error;
    setenv("PROCSTATUS_CAPTURE", path.c_str(), 1);
    Segment same, other;
    EXPECT_EQ(DosQProcStatus(same.at(256), STATUS_BUFFER_SIZE), PROCSTATUS_NO_ERROR);
    EXPECT_EQ(DosQProcStatus(other.at(0), STATUS_BUFFER_SIZE), PROCSTATUS_NO_ERROR);
    LiveProcessIdentity identity{};
    EXPECT_FALSE(procstatusLiveIdentity(1, &identity)) << "a capture names no live process";
    unsetenv("PROCSTATUS_CAPTURE");

    EXPECT_TRUE(std::equal(live.bytes.begin() + 256, live.bytes.end(), same.bytes.begin() + 256));
    const DecodedChain expected = decodeChain(live.view(256, STATUS_BUFFER_SIZE));
    const DecodedChain moved = decodeChain(other.view(0, STATUS_BUFFER_SIZE));
    EXPECT_EQ(moved.order, expected.order);
    EXPECT_EQ(moved.processes, expected.processes);
    EXPECT_EQ(moved.modules, expected.modules);
    EXPECT_EQ(moved.threads, expected.threads);
}

struct MalformedCase {
    const char* what;
    std::function<std::vector<std::uint8_t>()> make; // the spoilt capture
    const char* reason;                              // part of the message
    std::uint16_t callerSize = STATUS_BUFFER_SIZE;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.what;
}

void setLong(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The capture of a builder after `spoil` changed its buffer.
std::vector<std::uint8_t> spoilt(const std::function<void(BufferBuilder&)>& spoil) {
    BufferBuilder builder = everyRecordKind();
    spoil(builder);
    return builder.capture();
}

const std::vector<MalformedCase>& malformedCases() {
    static const std::vector<MalformedCase> cases = {
        {"bad magic",
         [] {
             auto file = everyRecordKind().capture();
             file[3] = 'X';
             return file;
         },
         "bad magic"},
        {"shorter than the header",
         [] {
             auto file = everyRecordKind().capture();
             file.resize(12);
             return file;
         },
         "too short"},
        {"length over 65536",
         [] {
             auto file = everyRecordKind().capture();
             setLong(file, 12, 65537);
             file.resize(16 + 65537, 0);
             return file;
         },
         "exceeds 65536"},
        {"buffer cut short",
         [] {
             auto file = everyRecordKind().capture();
             file.resize(file.size() - 3);
             return file;
         },
         "does not match"},
        {"bytes after the buffer",
         [] {
             auto file = everyRecordKind().capture();
             file.push_back(0);
             return file;
         },
         "does not match"},
        {"larger than the caller's buffer", [] { return everyRecordKind().capture(); },
         "larger than the caller's", 64},
        {"runs past the end of its segment",
         [] {
             return spoilt([](BufferBuilder& b) {
                 b.segmentBase = 0xFFF0;
                 b.bytes.resize(64, 0);
             });
         },
         "past the end of its segment"},
        {"next record outside the buffer",
         [] { return spoilt([](BufferBuilder& b) { b.setWord(2, b.offsetOf(5000)); }); },
         "outside the buffer"},
        {"next record below the segment base",
         [] { return spoilt([](BufferBuilder& b) { b.setWord(2, 0x10); }); }, "outside the buffer"},
        {"chain loops",
         [] { return spoilt([](BufferBuilder& b) { b.setWord(24 + 2, b.offsetOf(0)); }); },
         "returns to an earlier record"},
        {"chain without an end",
         [] {
             return spoilt([](BufferBuilder& b) {
                 const std::size_t end = b.bytes.size() - 4;
                 b.setWord(end, 9);
                 b.setWord(end + 2, b.offsetOf(b.bytes.size()));
             });
         },
         "outside the buffer"},
        {"module name outside the buffer",
         [] {
             return spoilt(
                 [](BufferBuilder& b) { b.setWord(48 + 10, b.offsetOf(b.bytes.size() + 10)); });
         },
         "module name of the record at 48 lies outside"},
        {"module name without a NUL",
         [] {
             return spoilt([](BufferBuilder& b) {
                 const std::size_t name = b.bytes.size();
                 for (const char c : std::string("RUNAWAY"))
                     b.bytes.push_back(static_cast<std::uint8_t>(c));
                 b.setWord(48 + 10, b.offsetOf(name));
             });
         },
         "no terminating NUL"},
        {"record cut by the buffer's end",
         [] {
             return spoilt([](BufferBuilder& b) {
                 const std::size_t end = b.bytes.size() - 4;
                 const std::size_t cut = b.bytes.size();
                 b.bytes.resize(cut + 8, 0);
                 b.setWord(cut, RECORD_PROCESS);
                 b.setWord(cut + 2, b.offsetOf(end));
                 b.setWord(2, b.offsetOf(cut));
             });
         },
         "runs past the buffer"},
    };
    return cases;
}

class MalformedCapture : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedCapture, FailsWithAReason) {
    const MalformedCase& c = GetParam();
    Segment segment;
    std::string error;
    EXPECT_NE(replay(c.make(), segment, 256, c.callerSize, &error), PROCSTATUS_NO_ERROR);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedCapture, testing::ValuesIn(malformedCases()),
                         [](const testing::TestParamInfo<MalformedCase>& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(Capture, ThroughTheEnvironmentAFaultIsOneLineOnStandardError) {
    const TempFolder folder{"capture-fault"};
    const std::string bad = (folder / "bad.cap").string();
    auto file = everyRecordKind().capture();
    file[0] = 'X';
    writeTextFile(bad, std::string(file.begin(), file.end()));
    Segment segment;
    for (const std::string& path : {bad, (folder / "absent.cap").string()}) {
        setenv("PROCSTATUS_CAPTURE", path.c_str(), 1);
        CaptureStderr();
        EXPECT_NE(DosQProcStatus(segment.at(256), STATUS_BUFFER_SIZE), PROCSTATUS_NO_ERROR);
        const std::string err = GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(path), std::string::npos) << err;
    }
    unsetenv("PROCSTATUS_CAPTURE");
}

TEST(Capture, WriterReportsAnUnwritablePath) {
    std::string error;
    const std::uint8_t buffer[4] = {0xFF, 0xFF, 0, 0};
    EXPECT_FALSE(writeCaptureFile("/nonexistent-dir/x.cap", buffer, 4, 256, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.cap"), std::string::npos) << error;
    EXPECT_FALSE(writeCaptureFile("/dev/full", buffer, 4, 256, &error));
}

} // namespace
