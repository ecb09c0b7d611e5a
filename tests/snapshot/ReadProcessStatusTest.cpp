// The snapshot taken through the status call: replayed captures and the live system.
#include "SnapshotFixture.h"
#include "TempFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct ReadProcessStatus : SnapshotTest {
    TempFolder folder{"snapshot-capture"};
    // Initialised from `folder`, so it must stay declared after it.
    std::string capturePath = (folder / "snap.cap").string();

    void TearDown() override {
        // The environment belongs to the whole program: left set, the variable would make later
        // tests replay this capture.
        unsetenv("PROCSTATUS_CAPTURE");
        SnapshotTest::TearDown();
    }
    void replay(const std::string& path) { setenv("PROCSTATUS_CAPTURE", path.c_str(), 1); }
};

TEST_F(ReadProcessStatus, ReplaysACaptureTakenUnderAnotherSegmentBase) {
    BufferBuilder buffer;
    // Set before the first record, because the offsets stored in the records count from this base.
    buffer.segmentBase = 3000;
    buffer.process(1, 0, 0, 1);
    buffer.process(2, 1, 0, 2);
    buffer.module(1, "INIT");
    buffer.module(2, "Shell");
    buffer.thread(2, 1, 0x200, 3);
    buffer.end();
    buffer.writeCapture(capturePath);
    replay(capturePath);

    ASSERT_EQ(readProcessStatus(), 0);
    // The list runs against buffer order: process 2 was stored last and comes first.
    EXPECT_EQ(processPids(), (std::vector<std::uint16_t>{2, 1}));
    EXPECT_EQ(std::string(findProcess(1)->name), "init");
    EXPECT_EQ(std::string(findProcess(2)->name), "shell");
    EXPECT_EQ(findProcess(2)->threadCount, 1);
    buildProcessTree();
    EXPECT_EQ(treeRoots->firstChild->pid, 2);
}

TEST_F(ReadProcessStatus, AFailedCallBuildsNothing) {
    for (const char* content : {"", "PROCSNAP but not a capture"}) {
        // The temporary stream closes at the end of this statement, so the content is on file
        // before the replay reads it.
        std::ofstream(capturePath, std::ios::binary) << content;
        replay(capturePath);
        EXPECT_NE(readProcessStatus(), 0);
        EXPECT_EQ(processList, nullptr);
        EXPECT_EQ(threadList, nullptr);
        EXPECT_EQ(moduleList, nullptr);
    }
    // No file has this name, so here opening the capture fails, not reading its content.
    replay(capturePath + ".missing");
    EXPECT_NE(readProcessStatus(), 0);
    EXPECT_EQ(processList, nullptr);
    // A tree built after a failed call finds empty lists and must leave no roots.
    buildProcessTree();
    EXPECT_EQ(treeRoots, nullptr);
}

TEST_F(ReadProcessStatus, FindsThisProcessOnTheLiveSystem) {
    // A capture named in the environment the test was started with would otherwise replace the
    // live system.
    unsetenv("PROCSTATUS_CAPTURE");
    ASSERT_EQ(readProcessStatus(), 0);
    buildProcessTree();
    // Our own pid may have been given a stand-in; the command name has not.
    std::string command;
    std::ifstream("/proc/self/comm") >> command;
    const ProcessItem* self = nullptr;
    for (const ProcessItem* item = processList; item != nullptr; item = item->next) {
        // Compares at most 29 characters of the command, the most a 30-byte name field holds
        // besides its NUL.
        if (command.compare(0, 29, item->name) == 0)
            self = item;
    }
    ASSERT_NE(self, nullptr) << command;
    EXPECT_GE(self->threadCount, 1);
    // A root carries no mark, so an unmarked process is accepted only if it has no parent.
    EXPECT_TRUE(self->inTree || self->parentPid == 0);
}

} // namespace
