#include "DecodedChain.h"
#include "FakeProc.h"
#include "ProgramRun.h"
#include "TempFolder.h"
#include "procstatus/DosQProcStatus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class Procsnap : public testing::Test {
  protected:
    FakeProcTree tree;
    TempFolder folder{"procsnap"};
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

    const std::vector<std::uint8_t> file = readFile(out);
    // Two processes, two modules, three threads and the end; nothing else.
    EXPECT_EQ(file.size(), 16u + 2 * 24 + (14 + 5) + (14 + 6) + 3 * 18 + 4);
    std::vector<std::uint8_t> segment(65536);
    std::string error;
    ASSERT_EQ(replayCapture(file.data(), file.size(), FarPointer{segment.data(), 256},
                            STATUS_BUFFER_SIZE, &error),
              PROCSTATUS_NO_ERROR)
        << error;
    const DecodedChain chain =
        decodeChain(StatusBufferView{segment.data() + 256, STATUS_BUFFER_SIZE, 256});
    EXPECT_EQ(chain.order, "PPMMTTT");
    EXPECT_EQ(chain.nameOf(40), "shell");
    ASSERT_EQ(chain.threadsOf(40).size(), 2u);
    EXPECT_EQ(chain.threadsOf(40)[1].state, 2);
}

TEST_F(Procsnap, FailuresExitWithOneAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        std::string proc;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, tree.root, "usage: procsnap FILE"},
        {{out, "extra"}, tree.root, "usage: procsnap FILE"},
        {{"/nonexistent-dir/snap.cap"}, tree.root, "/nonexistent-dir/snap.cap"},
        {{out}, tree.root + "/missing", "status call failed"},
    };
    for (const Case& c : cases) {
        const RunResult run = runProgram(PROCSNAP_PATH, {.arguments = c.args,
                                                         .set = {{"PROCSTATUS_PROC", c.proc}},
                                                         .withoutPlatformSettings = true});
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
