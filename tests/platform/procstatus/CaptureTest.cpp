/*
 * Replays saved status buffers and checks what arrives, both as decoded records and as raw bytes.
 * BufferBuilder makes a capture, replay() or DosQProcStatus puts it into a Segment at a chosen
 * base, and decodeChain reads the records back. A table of spoilt captures covers the failures,
 * and the CaptureReplay tests cover leaving out marked kernel threads. The environment variables
 * and the kernel thread setting are shared by the whole process, so what a test sets reaches later
 * tests until it is undone.
 */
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
    // The tests below patch and check this buffer by number: the two process records stand at 0
    // and 24 and the first module at 48. Adding, moving or resizing a record ahead of these breaks
    // them.
    BufferBuilder builder;
    builder.segmentBase = 0x1000;
    builder.process(0x2a, 3, 1, 7);
    builder.process(3, 0, 1, 8);
    builder.module(7, "CMD.EXE");
    builder.module(8, "");
    builder.thread(0x2a, 1, 0x200, 3);
    builder.record(RECORD_SEMAPHORE, 12);
    builder.record(RECORD_SHAREDMEM, 16);
    // Type 9 is one the decoder has no letter for; it appears as the question mark in the decoded
    // order.
    builder.record(9, 6);
    builder.end();
    return builder;
}

// A whole zeroed segment of 64 KiB. Offsets inside records count from the segment's start, not
// from the buffer's, so a view carries its base along: with base 256, offset 280 means byte 24 of
// the view.
struct Segment {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(65536, 0);
    FarPointer at(std::uint16_t base) { return FarPointer{bytes.data(), base}; }
    StatusBufferView view(std::uint16_t base, std::size_t size) {
        return StatusBufferView{bytes.data() + base, size, base};
    }
};

// Runs the replay without the environment or a file on disk. The reason is stored through error on
// success too, so the pointer must not be null.
std::uint16_t replay(const std::vector<std::uint8_t>& file, Segment& segment, std::uint16_t base,
                     std::uint16_t size, std::string* error) {
    const ReplayResult replayed = replayCapture(file.data(), file.size(), segment.at(base), size);
    *error = replayed.status.reason;
    return replayed.code;
}

TEST(Capture, ReplayRelocatesEveryOffsetToTheCallersSegmentBase) {
    const BufferBuilder builder = everyRecordKind();
    Segment segment;
    std::string error;
    ASSERT_EQ(replay(builder.capture(), segment, 256, STATUS_BUFFER_SIZE, &error),
              PROCSTATUS_NO_ERROR)
        << error;
    // The original is decoded under its own base of 0x1000 and the replay under 256. Equal
    // contents therefore mean that the links were moved along with the records.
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
    // The name follows its 14-byte module record. In the capture its offset is 4096 + 62 = 4158;
    // moved down by 4096 - 256 = 3840 it becomes 318, which is 256 + 48 + 14.
    EXPECT_EQ(readWord(segment.bytes.data() + 256 + 48 + ModuleRecord::nameOffset), 256 + 48 + 14);
}

// The end record is its type word alone; the two bytes after it need not exist.
TEST(Capture, AnEndRecordInTheLastTwoBytesEndsTheChain) {
    BufferBuilder builder = everyRecordKind();
    // The builder's end record takes four bytes. Dropping two leaves the type word as the very
    // last thing in the buffer, as the next line confirms.
    builder.bytes.resize(builder.bytes.size() - 2);
    ASSERT_EQ(readWord(&builder.bytes[builder.bytes.size() - 2]), RECORD_END);
    Segment segment;
    std::string error;
    ASSERT_EQ(replay(builder.capture(), segment, 256, STATUS_BUFFER_SIZE, &error),
              PROCSTATUS_NO_ERROR)
        << error;
    EXPECT_EQ(decodeChain(segment.view(256, STATUS_BUFFER_SIZE)).order, "PPMMTSH?");
}

// A buffer of a whole segment (filled under segment base 0) is longer than
// the 65280 bytes qv and ormic take: it replays when its chain lies in them.
TEST(Capture, ALongerBufferReplaysWhenItsChainLiesInTheCallersBytes) {
    const struct {
        const char* what;
        std::size_t length;
        std::size_t endAt; // where the chain's end record stands
        bool replays;
    } cases[] = {
        {"65536 bytes, chain at the start", 65536, 200, true},
        {"65281 bytes, chain at the start", 65281, 200, true},
        {"end record in the caller's last two bytes", 65536, 65278, true},
        {"end record one byte further", 65536, 65279, false},
        {"end record past the caller's bytes", 65536, 65400, false},
    };
    for (const auto& c : cases) {
        BufferBuilder builder;
        // Only base 0 leaves room for a buffer of 65536 bytes in one segment. It also makes each
        // offset equal to its position in the buffer.
        builder.segmentBase = 0;
        builder.process(0x2a, 0, 1, 7);
        builder.module(7, "LONG");
        // The last record leads to the end record where the case wants it.
        const std::size_t last = builder.record(RECORD_SEMAPHORE, 12);
        // The zeros between the last record and the end record are never visited, because the link
        // set below jumps over them. With 65280 bytes at the caller, an end record at 65278 fills
        // the last two; at 65279 its second byte would be number 65280, one too far.
        builder.bytes.resize(c.length, 0);
        builder.setWord(last + StatusRecordHeader::nextOffset, builder.offsetOf(c.endAt));
        builder.setWord(c.endAt, RECORD_END);
        Segment segment;
        std::string error;
        const std::uint16_t code =
            replay(builder.capture(), segment, 256, STATUS_BUFFER_SIZE, &error);
        if (!c.replays) {
            EXPECT_NE(code, PROCSTATUS_NO_ERROR) << c.what;
            EXPECT_NE(error.find("larger than the caller's"), std::string::npos) << error;
            // A refused replay has no chain to decode, so the checks below are for the cases that
            // succeed.
            continue;
        }
        ASSERT_EQ(code, PROCSTATUS_NO_ERROR) << c.what << ": " << error;
        const DecodedChain replayed = decodeChain(segment.view(256, STATUS_BUFFER_SIZE));
        EXPECT_EQ(replayed.end, ChainEnd::endRecord) << c.what;
        EXPECT_EQ(replayed.order, "PMS") << c.what;
        EXPECT_EQ(replayed.nameOf(0x2a), "LONG") << c.what;
    }
}

TEST(Capture, WrittenLiveSnapshotReplaysByteForByte) {
    FakeProcTree tree;
    tree.add({.pid = 1, .name = "init", .parentPid = 0, .threads = {{.tid = 1}, {.tid = 5}}});
    // The space and the closing parenthesis are there because /proc puts the name in parentheses
    // inside a line split by spaces, where a careless parser would end the name too early.
    tree.add({.pid = 9, .name = "odd name)", .parentPid = 1});
    setenv("PROCSTATUS_PROC", tree.root.c_str(), 1);
    unsetenv("PROCSTATUS_CAPTURE");
    Segment live;
    ASSERT_EQ(DosQProcStatus(live.at(256), STATUS_BUFFER_SIZE), PROCSTATUS_NO_ERROR);
    // The fake tree is out of use before the replays, so what they return has to come from the
    // capture file.
    unsetenv("PROCSTATUS_PROC");

    const TempFolder folder{"capture-live"};
    const std::string path = (folder / "live.cap").string();
    const Status written = writeCaptureFile(path, live.bytes.data() + 256, STATUS_BUFFER_SIZE, 256);
    ASSERT_TRUE(written.ok()) << written.reason;
    setenv("PROCSTATUS_CAPTURE", path.c_str(), 1);
    // One replay uses the base of the live call, so its bytes can be compared directly. The other
    // uses base 0, where the stored offsets must differ, so only the decoded contents are
    // compared.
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
    // Most cases offer the usual room. One passes 64 instead, which is too little for a chain
    // whose third record starts at 48 and has its name running on to byte 70.
    std::uint16_t callerSize = STATUS_BUFFER_SIZE;
};

// GoogleTest finds this function by its name and argument type and prints the description for a
// failing case, instead of the bytes of the struct.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.what;
}

// Writes four bytes with the lowest first: 65537 becomes 01 00 01 00. The file is not grown, so at
// + 3 must already lie inside it.
void setLong(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The capture of a builder after `spoil` changed its buffer.
std::vector<std::uint8_t> spoilt(const std::function<void(BufferBuilder&)>& spoil) {
    BufferBuilder builder = everyRecordKind();
    // The change is made before the capture is wrapped around the buffer, so the header fits the
    // spoilt buffer and the fault lies in the chain. Cases about the header itself change the
    // finished file instead.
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
             // The header takes 16 bytes, with the buffer's length at 12, so this file stops just
             // before the length.
             file.resize(12);
             return file;
         },
         "too short"},
        {"length over 65536",
         [] {
             auto file = everyRecordKind().capture();
             setLong(file, 12, 65537);
             // The file grows to match the false length. Otherwise the case could fail for a
             // length that does not match, and not for the limit.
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
             // The counterpart of the case above: the stored length stays as it was, and now the
             // file is one byte longer than it says.
             file.push_back(0);
             return file;
         },
         "does not match"},
        {"larger than the caller's buffer", [] { return everyRecordKind().capture(); },
         "larger than the caller's", 64},
        {"runs past the end of its segment",
         [] {
             return spoilt([](BufferBuilder& b) {
                 // From 0xFFF0 only 16 bytes are left before the segment ends at 65536, and the
                 // buffer has 64.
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
                 // The end record turns into an ordinary one of type 9, and its link points to the
                 // first byte after the buffer. The walk has to stop there and not read on.
                 b.setWord(end, 9);
                 b.setWord(end + 2, b.offsetOf(b.bytes.size()));
             });
         },
         "outside the buffer"},
        {"module name outside the buffer",
         [] {
             // Word 48 + 10 is the name offset of the first module, whose record starts at 48. The
             // links between records stay whole, so only the check of the name can fail.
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
                 // The name is now the last thing in the buffer with no zero byte after it, so a
                 // search for its end has to stop at the buffer's end.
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
                 // The cut record gets a valid link to the real end record, so the chain is sound
                 // apart from the eight bytes left for a process record. The first record is then
                 // linked to it so that the walk gets there.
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
    EXPECT_EQ(replay(c.make(), segment, 256, c.callerSize, &error), PROCSTATUS_ERROR_BAD_CAPTURE);
    EXPECT_FALSE(error.empty());
    // The reason must be free of line breaks because the status call reports a fault as a single
    // line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedCapture, testing::ValuesIn(malformedCases()),
                         [](const testing::TestParamInfo<MalformedCase>& info) {
                             std::string name = info.param.what;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "bad magic" becomes bad_magic. Names must also be unique:
                             // two descriptions that differ only in punctuation would clash.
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
    // The folder itself serves as the third path: on Linux it can be opened for reading, but
    // reading from it fails, which reaches the second message and not the first.
    const struct {
        std::string path;
        std::uint16_t code;
        const char* reason;
    } cases[] = {
        {bad, PROCSTATUS_ERROR_BAD_CAPTURE, "bad magic"},
        {(folder / "absent.cap").string(), PROCSTATUS_ERROR_READ, "cannot open: "},
        {folder.path.string(), PROCSTATUS_ERROR_READ, "cannot read: "},
    };
    for (const auto& c : cases) {
        setenv("PROCSTATUS_CAPTURE", c.path.c_str(), 1);
        // Capturing starts anew for each case, so the count of one line break holds for that call
        // alone.
        CaptureStderr();
        EXPECT_EQ(DosQProcStatus(segment.at(256), STATUS_BUFFER_SIZE), c.code) << c.path;
        const std::string err = GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.path), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
    unsetenv("PROCSTATUS_CAPTURE");
}

TEST(Capture, WriterReportsAnUnwritablePath) {
    const std::uint8_t buffer[4] = {0xFF, 0xFF, 0, 0};
    const Status missing = writeCaptureFile("/nonexistent-dir/x.cap", buffer, 4, 256);
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.reason.find("/nonexistent-dir/x.cap"), std::string::npos) << missing.reason;
    // /dev/full can be opened, but writing to it fails for lack of space. The writer must
    // therefore notice a failed write, not just a failed open as in the case before.
    const Status full = writeCaptureFile("/dev/full", buffer, 4, 256);
    EXPECT_FALSE(full.ok());
    EXPECT_NE(full.reason.find("/dev/full"), std::string::npos) << full.reason;
}

// Replays a capture through the status call, as the programs take it.
class CaptureReplay : public testing::Test {
  protected:
    TempFolder folder{"capture-replay"};
    std::string dir = folder.path.string();
    Segment segment;

    // Runs after a failed test as well, so neither the path nor the hidden kernel threads leak
    // into the next test.
    void TearDown() override {
        unsetenv("PROCSTATUS_CAPTURE");
        procstatusIncludeKernelThreads(true);
    }
    // Each call overwrites the same file and the same segment, so a test that needs the earlier
    // bytes must copy them first. The check inside is an EXPECT because GoogleTest's ASSERT macros
    // work only in functions that return void.
    DecodedChain replayed(const BufferBuilder& builder, bool kernelThreads) {
        builder.writeCapture(dir + "/snapshot.cap");
        setenv("PROCSTATUS_CAPTURE", (dir + "/snapshot.cap").c_str(), 1);
        procstatusIncludeKernelThreads(kernelThreads);
        EXPECT_EQ(DosQProcStatus(segment.at(256), STATUS_BUFFER_SIZE), PROCSTATUS_NO_ERROR);
        return decodeChain(segment.view(256, STATUS_BUFFER_SIZE));
    }
};

// init; kthreadd and a worker, both marked; a helper the worker started; a
// user program that shares the worker's module. Each with one thread.
BufferBuilder markedCapture(bool kthreaddFirst = false) {
    BufferBuilder b;
    // Wrapped in a lambda so that the same marked record can be placed either first or second in
    // the chain.
    auto kthreadd = [&] { b.markKernelThread(b.process(2, 0, 0, 2)); };
    if (kthreaddFirst)
        kthreadd();
    b.systemIds(b.process(1, 0, 1, 1), 1, 0, 1);
    if (!kthreaddFirst)
        kthreadd();
    const std::size_t worker = b.process(3, 2, 0, 3);
    b.markKernelThread(worker);
    b.systemIds(worker, 3, 2, 0);
    // The recorded id 400000 does not fit in 16 bits, so the record itself carries 40. The next
    // process gets no recorded ids, to cover the case where the record's own must serve.
    b.systemIds(b.process(40, 3, 0, 4), 400000, 3, 0);
    b.process(50, 1, 50, 3);
    b.module(1, "systemd");
    b.module(2, "kthreadd");
    b.module(3, "rcu_gp");
    b.module(4, "modprobe");
    for (std::uint16_t pid : {1, 2, 3, 40, 50})
        b.thread(pid, 1, 0x200, 3);
    b.end();
    return b;
}

std::vector<std::uint16_t> pidsOf(const DecodedChain& chain) {
    std::vector<std::uint16_t> pids;
    for (const DecodedProcess& p : chain.processes)
        pids.push_back(p.pid);
    return pids;
}

TEST_F(CaptureReplay, KeepsTheMarksAndLeavesMarkedRecordsOutWhenAsked) {
    const BufferBuilder capture = markedCapture();
    const DecodedChain all = replayed(capture, true);
    EXPECT_EQ(all.order, "PPPPPMMMMTTTTT");
    EXPECT_TRUE(all.extraOf(2).kernelThread);
    EXPECT_TRUE(all.extraOf(3).kernelThread);
    EXPECT_FALSE(all.extraOf(40).kernelThread);

    const DecodedChain hidden = replayed(capture, false);
    EXPECT_EQ(hidden.end, ChainEnd::endRecord);
    // Processes 2 and 3 go together with their threads, leaving three of each. Of the four modules
    // only number 2 goes: number 3 is still used by process 50.
    EXPECT_EQ(hidden.order, "PPPMMMTTT");
    EXPECT_EQ(pidsOf(hidden), (std::vector<std::uint16_t>{1, 40, 50}));
    std::vector<std::string> names;
    for (const DecodedModule& m : hidden.modules)
        names.push_back(m.name);
    // kthreadd's module goes; the one the user program shares stays.
    EXPECT_EQ(names, (std::vector<std::string>{"systemd", "rcu_gp", "modprobe"}));
    for (const DecodedThread& t : hidden.threads)
        EXPECT_TRUE(t.pid == 1 || t.pid == 40 || t.pid == 50) << t.pid;
    EXPECT_EQ(hidden.process(40)->parentPid, 0) << "its parent is left out: a root";
    EXPECT_EQ(hidden.process(50)->parentPid, 1);
}

TEST_F(CaptureReplay, AMarkedFirstRecordLeavesAChainThatStillStartsAtTheBuffersStart) {
    // With kthreadd first, dropping the record cannot be done by changing the link of an earlier
    // one, since there is none and readers begin at the buffer's first byte.
    const DecodedChain hidden = replayed(markedCapture(true), false);
    EXPECT_EQ(hidden.end, ChainEnd::endRecord);
    EXPECT_EQ(hidden.order, "?PPPMMMTTT") << "a record no reader knows stands in its place";
    EXPECT_EQ(pidsOf(hidden), (std::vector<std::uint16_t>{1, 40, 50}));
}

TEST_F(CaptureReplay, ACaptureWithoutMarksReplaysAsItStandsEitherWay) {
    const BufferBuilder capture = everyRecordKind();
    const DecodedChain shown = replayed(capture, true);
    // A copy is needed because the second replay fills the same segment.
    const std::vector<std::uint8_t> bytes = segment.bytes;
    const DecodedChain hidden = replayed(capture, false);
    EXPECT_EQ(shown.order, "PPMMTSH?");
    EXPECT_EQ(hidden.order, shown.order);
    EXPECT_EQ(segment.bytes, bytes) << "not one byte differs";
    // Without recorded ids, the ids shown are the records' own.
    SystemProcessIds ids{};
    ASSERT_TRUE(procstatusSystemIds(0x2a, &ids));
    EXPECT_EQ(ids.pid, 0x2a);
    EXPECT_EQ(ids.parentPid, 3);
    EXPECT_EQ(ids.sessionId, 1);
}

TEST_F(CaptureReplay, TheIdsShownAreThoseCaptured) {
    // The decoded chain is not needed here. The call is made for its snapshot, which the id
    // lookups below are answered from.
    replayed(markedCapture(), false);
    SystemProcessIds ids{};
    ASSERT_TRUE(procstatusSystemIds(40, &ids));
    EXPECT_EQ(ids.pid, 400000);
    EXPECT_EQ(ids.parentPid, 3) << "the real parent, though the tree shows a root";
    EXPECT_EQ(ids.sessionId, 0);
    ASSERT_TRUE(procstatusSystemIds(50, &ids)) << "a record without recorded ids";
    EXPECT_EQ(ids.pid, 50);
    // Process 3 does have recorded ids in the capture, so finding none shows that the lookup
    // follows the filtered snapshot and not the file.
    EXPECT_FALSE(procstatusSystemIds(3, &ids)) << "left out of this snapshot";
}

// Captures that a command streams are replayed the same way.
TEST_F(CaptureReplay, ACommandsCapturesLeaveTheirKernelThreadsOutToo) {
    markedCapture().writeCapture(dir + "/stream.cap");
    // The sleep keeps the command running after it has sent the capture, so the call sees a stream
    // that is still open and not a command that has ended.
    setenv("PROCSTATUS_COMMAND", ("cat " + dir + "/stream.cap; exec sleep 60").c_str(), 1);
    procstatusIncludeKernelThreads(false);
    const std::uint16_t code = DosQProcStatus(segment.at(256), STATUS_BUFFER_SIZE);
    // Removed before the result is asserted, because a failed ASSERT leaves the test at once and
    // TearDown clears only PROCSTATUS_CAPTURE.
    unsetenv("PROCSTATUS_COMMAND");
    ASSERT_EQ(code, PROCSTATUS_NO_ERROR);
    const DecodedChain hidden = decodeChain(segment.view(256, STATUS_BUFFER_SIZE));
    EXPECT_EQ(hidden.order, "PPPMMMTTT");
    SystemProcessIds ids{};
    ASSERT_TRUE(procstatusSystemIds(40, &ids));
    EXPECT_EQ(ids.pid, 400000);
}

} // namespace
