/*
 * Runs procsnap and qv as child processes against a fake /proc tree and checks their exit status,
 * their output and the captures passed between them. PROCSTATUS_PROC points the children at the
 * fixture's tree, so the machine's real processes do not matter. Captures are checked by replaying
 * them into a 64 KiB segment and decoding the record chain, or by comparing what qv prints from
 * them with what it prints from the tree. For the endless --every mode, a helper holds the read
 * end of a pipe and cuts the stream into captures by the length in their headers.
 */
#include "DecodedChain.h"
#include "FakeProc.h"
#include "ProgramRun.h"
#include "TempFolder.h"
#include "procstatus/DosQProcStatus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The stream-buffer iterators take raw bytes without skipping white space. A file that cannot
    // be opened reads as empty.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class Procsnap : public testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so the tree starts without processes and a
    // test adds what it needs.
    FakeProcTree tree;
    TempFolder folder{"procsnap"};
    // Built from folder, so it has to stay declared after it.
    std::string out = (folder / "snap.cap").string();
};

TEST_F(Procsnap, WritesTheSnapshotAsACompactCapture) {
    tree.add({.pid = 1, .name = "init", .parentPid = 0});
    tree.add({.pid = 40, .name = "shell", .threads = {{.tid = 40}, {.tid = 41, .state = 'R'}}});
    const RunResult run = runProgram(PROCSNAP_PATH, {.arguments = {out},
                                                     .set = {{"PROCSTATUS_PROC", tree.root}},
                                                     .withoutPlatformSettings = true});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    // The sum below is 16 + 48 + 19 + 20 + 54 + 4 = 161 bytes. The 5 and 6 are "init" and "shell"
    // with their terminating zeros, and the third thread belongs to init, which is added without a
    // thread list.
    const std::vector<std::uint8_t> file = readFile(out);
    // Two processes, two modules, three threads and the end; nothing else.
    EXPECT_EQ(file.size(), 16u + 2 * 24 + (14 + 5) + (14 + 6) + 3 * 18 + 4);
    std::vector<std::uint8_t> segment(65536);
    // Offsets in the chain count from the start of the segment, so the buffer begins at 256 both
    // here and in the view decoded below. A different base would make the links point at the wrong
    // bytes.
    const ReplayResult replayed = replayCapture(
        file.data(), file.size(), FarPointer{segment.data(), 256}, STATUS_BUFFER_SIZE);
    ASSERT_EQ(replayed.code, PROCSTATUS_NO_ERROR) << replayed.status.reason;
    const DecodedChain chain =
        decodeChain(StatusBufferView{segment.data() + 256, STATUS_BUFFER_SIZE, 256});
    // Records come grouped by kind, processes before modules before threads, not process by
    // process.
    EXPECT_EQ(chain.order, "PPMMTTT");
    EXPECT_EQ(chain.nameOf(40), "shell");
    ASSERT_EQ(chain.threadsOf(40).size(), 2u);
    // The 'R' given to thread 41 arrives as state 2.
    EXPECT_EQ(chain.threadsOf(40)[1].state, 2);
}

TEST_F(Procsnap, FailuresExitWithOneAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        // Doubles as a marker: a root other than tree.root means the status call itself fails,
        // which adds a second line to standard error.
        std::string proc;
        std::string message;
    };
    // Wrong arguments are refused before a snapshot is taken. The unwritable path fails only after
    // one, so even a tree without processes has to give a complete chain. Among the intervals,
    // 0.05 and 1e9 lie outside 0.1 to 86400, "2s" leaves text after the number and "nan" is not
    // finite.
    const std::vector<Case> cases = {
        {{}, tree.root, "usage: procsnap FILE"},
        {{out, "extra"}, tree.root, "usage: procsnap FILE"},
        {{"/nonexistent-dir/snap.cap"}, tree.root, "/nonexistent-dir/snap.cap"},
        {{out}, tree.root + "/missing", "status call failed"},
        {{"-", "extra"}, tree.root, "usage: procsnap FILE"},
        {{"--every"}, tree.root, "usage: procsnap FILE"},
        {{"--every", "2"}, tree.root, "usage: procsnap FILE"},
        {{"--every", "2", out}, tree.root, "usage: procsnap FILE"},
        {{"--evry", "2", "-"}, tree.root, "usage: procsnap FILE"},
        {{"-x"}, tree.root, "usage: procsnap FILE"},
        {{"--every", "0", "-"}, tree.root, "--every takes a number of seconds"},
        {{"--every", "0.05", "-"}, tree.root, "--every takes a number of seconds"},
        {{"--every", "2s", "-"}, tree.root, "--every takes a number of seconds"},
        {{"--every", "nan", "-"}, tree.root, "--every takes a number of seconds"},
        {{"--every", "1e9", "-"}, tree.root, "--every takes a number of seconds"},
        {{"--every", "", "-"}, tree.root, "--every takes a number of seconds"},
        {{"-"}, tree.root + "/missing", "status call failed"},
        {{"--every", "1", "-"}, tree.root + "/missing", "status call failed"},
    };
    for (const Case& c : cases) {
        const RunResult run = runProgram(PROCSNAP_PATH, {.arguments = c.args,
                                                         .set = {{"PROCSTATUS_PROC", c.proc}},
                                                         .withoutPlatformSettings = true});
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // One line; a failed status call has said why in a line of its own.
        EXPECT_EQ(countLines(run.err), c.proc == tree.root ? 1 : 2) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The tables qv prints from a source given by one environment variable.
RunResult qvOn(const std::string& variable, const std::string& value, const FakeProcTree& tree) {
    return runProgram(QV_PATH, {.arguments = {"-nt"},
                                .set = {{variable, value}, {"PROCSTATUS_PROC", tree.root}},
                                .withoutPlatformSettings = true});
}

TEST_F(Procsnap, StandardOutputAndStreamsRoundTripThroughQv) {
    tree.add({.pid = 1, .name = "init", .parentPid = 0});
    tree.add({.pid = 40, .name = "shell", .threads = {{.tid = 40}, {.tid = 41, .state = 'R'}}});
    // Linux's /proc/PID/stat puts the name in parentheses, so a name with a space and parentheses
    // of its own catches a reader that stops at the first closing one.
    tree.add({.pid = 77, .name = "odd (name)", .parentPid = 40});
    const RunResult local = runProgram(QV_PATH, {.arguments = {"-nt"},
                                                 .set = {{"PROCSTATUS_PROC", tree.root}},
                                                 .withoutPlatformSettings = true});
    ASSERT_EQ(local.status, 0) << local.err;
    // Without this, the comparisons below could agree on tables that both lack the awkward name.
    ASSERT_NE(local.out.find("odd (name)"), std::string::npos) << local.out;

    // procsnap - gives the bytes that procsnap FILE writes.
    const RunResult piped = runProgram(PROCSNAP_PATH, {.arguments = {"-"},
                                                       .set = {{"PROCSTATUS_PROC", tree.root}},
                                                       .withoutPlatformSettings = true});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    ASSERT_EQ(runProgram(PROCSNAP_PATH, {.arguments = {out},
                                         .set = {{"PROCSTATUS_PROC", tree.root}},
                                         .withoutPlatformSettings = true})
                  .status,
              0);
    const std::vector<std::uint8_t> file = readFile(out);
    // The two runs can be compared byte for byte because the tree stays unchanged between them.
    EXPECT_EQ(piped.out, std::string(file.begin(), file.end()));

    // The command inherits PROCSTATUS_PROC; qv itself reads only the stream.
    const std::string procsnap = std::string("'") + PROCSNAP_PATH + "'";
    struct Case {
        const char* variable;
        std::string value;
    };
    // In the --every row, qv has to print from one capture and exit although the command would go
    // on writing.
    for (const Case& c :
         {Case{"PROCSTATUS_CAPTURE", out}, Case{"PROCSTATUS_COMMAND", procsnap + " -"},
          Case{"PROCSTATUS_COMMAND", procsnap + " --every 0.1 -"},
          Case{"PROCSTATUS_COMMAND", "cat '" + out + "'"}}) {
        const RunResult run = qvOn(c.variable, c.value, tree);
        EXPECT_EQ(run.status, 0) << c.value << ": " << run.err;
        EXPECT_EQ(run.out, local.out) << c.value;
        EXPECT_EQ(run.err, "") << c.value;
    }
}

// procsnap --every 0.1 -, its standard output a pipe to this test.
struct Stream {
    pid_t pid = -1;
    int output = -1;
    Stream(const std::string& procRoot, const std::string& errors) {
        int ends[2];
        // Close-on-exec keeps the read end out of the started program. If the child held it too,
        // closing it here would not leave the pipe without a reader, and closeAndWait would wait
        // forever.
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        pid = startProgram(PROCSNAP_PATH, {.arguments = {"--every", "0.1", "-"},
                                           .set = {{"PROCSTATUS_PROC", procRoot}},
                                           .withoutPlatformSettings = true,
                                           .errorFile = errors,
                                           .outputDescriptor = ends[1]});
        // While this copy of the write end stayed open, read would block instead of reporting the
        // end once procsnap exits.
        close(ends[1]);
        output = ends[0];
    }
    ~Stream() {
        // After closeAndWait the descriptor is -1 and is not closed twice; stopProgram still runs,
        // with -1 as its pid.
        if (output >= 0)
            close(output);
        stopProgram(pid);
    }
    bool readExactly(std::uint8_t* into, std::size_t count) {
        // A pipe may deliver a capture in pieces, so reading goes on until count bytes are in. End
        // of stream and a read error both give false.
        while (count > 0) {
            const ssize_t got = read(output, into, count);
            if (got <= 0)
                return false;
            into += got;
            count -= static_cast<std::size_t>(got);
        }
        return true;
    }
    // The next capture of the stream, header and buffer; empty at its end.
    std::vector<std::uint8_t> next() {
        std::vector<std::uint8_t> capture(CAPTURE_HEADER_SIZE);
        if (!readExactly(capture.data(), CAPTURE_HEADER_SIZE))
            return {};
        // Bytes 12 to 15 hold the buffer length, lowest byte first. With only init in the tree it
        // is 24 + 19 + 18 + 4 = 65, stored as 41 00 00 00 in hexadecimal. The top byte is widened
        // before the shift because 128 or more would overflow a signed int.
        const std::uint32_t length = capture[12] | capture[13] << 8 | capture[14] << 16 |
                                     static_cast<std::uint32_t>(capture[15]) << 24;
        // The buffer lies within one 64 KiB segment, so a larger length means the stream is out of
        // step; stopping here also avoids a huge allocation.
        if (length > 65536)
            return {};
        capture.resize(CAPTURE_HEADER_SIZE + length);
        if (!readExactly(capture.data() + CAPTURE_HEADER_SIZE, length))
            return {};
        return capture;
    }
    // Closes the pipe as a viewer that goes away; the exit status.
    int closeAndWait() {
        // The close has to come before the wait, since losing its reader is what ends procsnap.
        close(output);
        output = -1;
        const int status = waitForProgram(pid);
        pid = -1;
        return status;
    }
};

DecodedChain replayed(const std::vector<std::uint8_t>& capture) {
    std::vector<std::uint8_t> segment(65536);
    const ReplayResult replayed = replayCapture(
        capture.data(), capture.size(), FarPointer{segment.data(), 256}, STATUS_BUFFER_SIZE);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(replayed.code, PROCSTATUS_NO_ERROR) << replayed.status.reason;
    return decodeChain(StatusBufferView{segment.data() + 256, STATUS_BUFFER_SIZE, 256});
}

TEST_F(Procsnap, EveryWritesCompleteCapturesOfTheLiveTreeUntilTheOutputCloses) {
    tree.add({.pid = 1, .name = "init", .parentPid = 0});
    Stream stream(tree.root, out + ".errors");
    // Reading one capture before the tree changes proves that the newcomer comes from a later
    // snapshot.
    const std::vector<std::uint8_t> first = stream.next();
    ASSERT_FALSE(first.empty()) << "the stream ended at once";
    EXPECT_EQ(replayed(first).nameOf(1), "init");

    // A process started meanwhile shows in a later capture.
    tree.add({.pid = 50, .name = "newcomer"});
    bool seen = false;
    // Captures taken before the change may still wait in the pipe, so several may pass without the
    // newcomer. At 0.1 seconds apart, 200 of them bound the wait to roughly 20 seconds.
    for (int i = 0; i < 200 && !seen; ++i) {
        const std::vector<std::uint8_t> capture = stream.next();
        ASSERT_FALSE(capture.empty()) << "the stream ended";
        seen = replayed(capture).nameOf(50) == "newcomer";
    }
    EXPECT_TRUE(seen);

    const int status = stream.closeAndWait();
    EXPECT_EQ(status, 0);
    // Losing the reader is the normal end of a stream, so nothing may be reported.
    const std::vector<std::uint8_t> errors = readFile(out + ".errors");
    EXPECT_EQ(std::string(errors.begin(), errors.end()), "");
}

TEST_F(Procsnap, AClosedOutputEndsTheStreamQuietlyAndTheSingleCaptureWithAnError) {
    tree.add({.pid = 1, .name = "init", .parentPid = 0});
    const RunResult stream = runProgram(PROCSNAP_PATH,
                                        {.arguments = {"--every", "1", "-"},
                                         .set = {{"PROCSTATUS_PROC", tree.root}},
                                         .withoutPlatformSettings = true},
                                        StdoutMode::brokenPipe);
    // The same failed write counts differently by mode: a stream treats a broken pipe as its
    // reader leaving and returns 0, while a single capture that did not arrive is a failure with
    // status 1.
    EXPECT_EQ(stream.status, 0);
    EXPECT_EQ(stream.err, "");
    const RunResult single = runProgram(PROCSNAP_PATH,
                                        {.arguments = {"-"},
                                         .set = {{"PROCSTATUS_PROC", tree.root}},
                                         .withoutPlatformSettings = true},
                                        StdoutMode::brokenPipe);
    EXPECT_EQ(single.status, 1);
    EXPECT_NE(single.err.find("cannot write to standard output"), std::string::npos) << single.err;
}

} // namespace
