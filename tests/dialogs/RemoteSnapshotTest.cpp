// ormic on a snapshot from elsewhere (a capture file, or a command that
// streams captures): the dialogs show it as they show a local one, and
// "~Yes" ends nothing here, even where a process of the snapshot has the pid
// of a real one on this machine.
#include "COLOUR.h"
#include "OrmicRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Source {
    const char* what;
    bool command;
};

class RemoteSnapshot : public testing::TestWithParam<Source> {
  protected:
    OrmicRun ormic;
    const std::string name = "remote" + std::to_string(getpid() % 100000);
    pid_t sleeper = -1;

    void SetUp() override {
        // A copy of sleep under a name of its own, so that the test can see
        // whether it still runs; the snapshot lists it under its real pid.
        const fs::path program = ormic.folder / name;
        fs::copy_file(fs::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep", program);
        sleeper = startProgram(program.string(), {.arguments = {"120"}});
        ASSERT_GT(sleeper, 0);
        ASSERT_LE(sleeper, 0xFFFF) << "the pid does not fit a snapshot";

        BufferBuilder b;
        b.process(1, 0, 1, 1);
        b.process(static_cast<std::uint16_t>(sleeper), 1, 1, 2);
        b.module(1, "init");
        b.module(2, name);
        b.thread(1, 1, 0x200, 2);
        b.thread(static_cast<std::uint16_t>(sleeper), 1, 0x200, 2);
        b.thread(static_cast<std::uint16_t>(sleeper), 2, 0x31f, 1);
        b.end();
        b.writeCapture(ormic.path("remote.cap"));
        if (GetParam().command)
            ormic.environment["PROCSTATUS_COMMAND"] =
                "while cat '" + ormic.path("remote.cap") + "'; do sleep 1; done";
        else
            ormic.environment["PROCSTATUS_CAPTURE"] = ormic.path("remote.cap");
    }

    void TearDown() override {
        if (sleeper > 0) {
            kill(sleeper, SIGKILL);
            waitpid(sleeper, nullptr, 0);
        }
    }
};

TEST_P(RemoteSnapshot, DialogsShowItAndYesEndsNothing) {
    const std::string dump = "dump ";
    // After "~Yes", a menu dialog brings a fresh snapshot and a full
    // picture; the pause only leaves a wrongly signalled process time to end.
    ASSERT_EQ(ormic.run({"wait-paint", "click-text " + name, dump + ormic.path("info.txt"),
                         "click-dialog " + std::to_string(IDC_THREAD_INFO),
                         dump + ormic.path("threads.txt"), "click-dialog 1",
                         "click-dialog " + std::to_string(IDC_TERMINATE), "click-dialog 1",
                         dump + ormic.path("after.txt"), "sleep 300", "key Alt+O", "key a",
                         "key Enter", dump + ormic.path("end.txt"), "key F3"}),
              0)
        << ormic.output;

    const Dump info = ormic.dump("info.txt");
    ASSERT_NE(info.topmost(), nullptr);
    ASSERT_EQ(info.topmost()->id, IDD_PROCESSINFO);
    EXPECT_EQ(info.topmost()->control(IDC_PROCESS_NAME).text, name);
    EXPECT_EQ(info.topmost()->control(IDC_PID).text, std::to_string(sleeper));
    EXPECT_EQ(info.topmost()->control(IDC_PARENT_PID).text, "1");
    EXPECT_EQ(info.topmost()->control(IDC_THREAD_COUNT).text, "2");

    const Dump threads = ormic.dump("threads.txt");
    ASSERT_NE(threads.topmost(), nullptr);
    ASSERT_EQ(threads.topmost()->id, IDD_THREADS);
    EXPECT_EQ(threads.topmost()->control(IDC_THREAD_LIST).items,
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(threads.topmost()->control(IDC_OWNER_NAME).text, name);

    EXPECT_FALSE(ormic.dump("after.txt").hasWindow(IDD_PROCESSINFO));
    EXPECT_TRUE(programRunning(sleeper)) << "a process of a snapshot from elsewhere was signalled";
    EXPECT_EQ(ormic.output, "") << "the refusal is not reported";

    // The frame and the tree stay as on a local snapshot.
    const Dump end = ormic.dump("end.txt");
    ASSERT_FALSE(end.windows.empty());
    const std::vector<TracePass> passes = ormic.passes();
    ASSERT_FALSE(passes.empty());
    EXPECT_TRUE(passes.front().hasText(name));
    EXPECT_TRUE(passes.front().hasText("init"));
}

INSTANTIATE_TEST_SUITE_P(Sources, RemoteSnapshot,
                         testing::Values(Source{"capture", false}, Source{"command", true}),
                         [](const testing::TestParamInfo<Source>& info) {
                             return std::string(info.param.what);
                         });

} // namespace
