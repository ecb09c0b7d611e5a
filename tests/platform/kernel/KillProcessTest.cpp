#include "BufferBuilder.h"
#include "ProgramRun.h"
#include "StatusBuffer.h"
#include "TempFolder.h"
#include "kernel/kernel.h"
#include "procstatus/DosQProcStatus.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A child started from real programs, stopped and reaped when the test ends.
struct Child {
    pid_t pid = -1;

    Child(const std::string& program, const ProgramStart& start)
        : pid(startProgram(program, start)) {}
    ~Child() { stopProgram(pid); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Ends the child's life as ours to reap: its exit status, 128 + the
    // signal when one ended it.
    int reap() {
        const int status = waitForProgram(pid);
        pid = -1;
        return status;
    }
    bool running() const { return programRunning(pid); }
};

// A process that is not our child, killed when the test ends.
struct Stray {
    pid_t pid = -1;
    ~Stray() {
        if (pid > 1)
            kill(pid, SIGKILL);
    }
};

std::string readAll(const fs::path& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

// A process that exists and is not a zombie.
bool alive(pid_t pid) {
    std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
    std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

alignas(16) std::uint8_t segment[STATUS_SEGMENT_SIZE];

void takeSnapshot() {
    ASSERT_EQ(DosQProcStatus(FarPointer{segment, STATUS_SEGMENT_BASE}, STATUS_BUFFER_SIZE),
              PROCSTATUS_NO_ERROR);
}

// The snapshot id under which the latest snapshot holds `pid`, or 0.
PID snapshotIdOf(pid_t pid) {
    for (unsigned id = 1; id <= 0xFFFF; ++id) {
        LiveProcessIdentity identity{};
        if (procstatusLiveIdentity(static_cast<std::uint16_t>(id), &identity) &&
            identity.pid == pid) {
            return static_cast<PID>(id);
        }
    }
    return 0;
}

TEST(KillProcess, EndsTheOneLiveProcessButNotItsChildNorItsSibling) {
    // The shell leaves a child behind and becomes a sleep itself.
    const TempFolder folder{"kill-process"};
    const fs::path output = folder / "output.txt";
    Child parent("/bin/sh", {.arguments = {"-c", "sleep 300 & echo $!; exec sleep 301"},
                             .outputFile = output.string()});
    ASSERT_TRUE(waitUntil([&] { return readAll(output).find('\n') != std::string::npos; }));
    Stray grandchild; // reparented once its parent ends; not ours to reap
    grandchild.pid = static_cast<pid_t>(std::atoi(readAll(output).c_str()));
    ASSERT_GT(grandchild.pid, 1);
    Child sibling("/bin/sleep", {.arguments = {"302"}});

    takeSnapshot();
    PID id = snapshotIdOf(parent.pid);
    ASSERT_NE(id, 0);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, id), NO_ERROR);

    EXPECT_EQ(parent.reap(), 128 + SIGTERM);
    EXPECT_TRUE(alive(grandchild.pid));
    EXPECT_TRUE(sibling.running());
}

TEST(KillProcess, RefusesWhatIsNotAProcessOfTheSnapshot) {
    Child target("/bin/sleep", {.arguments = {"303"}});
    takeSnapshot();
    PID id = snapshotIdOf(target.pid);
    ASSERT_NE(id, 0);

    EXPECT_EQ(DosKillProcess(DKP_PROCESSTREE, id), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosKillProcess(7, id), ERROR_INVALID_PARAMETER);
    // An id that the snapshot does not hold: the first free one.
    PID unknown = 2;
    LiveProcessIdentity identity{};
    while (procstatusLiveIdentity(unknown, &identity)) {
        ++unknown;
    }
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, unknown), ERROR_INVALID_PROCID);
    EXPECT_TRUE(target.running());
}

// A snapshot that did not come from this machine's /proc names no process
// here, even when one of its ids is the pid of a real one.
TEST(KillProcess, RefusesEveryProcessOfACaptureOrOfACommand) {
    Child target("/bin/sleep", {.arguments = {"305"}});
    if (target.pid > 0xFFFF) {
        GTEST_SKIP() << "pid " << target.pid << " does not fit a capture";
    }
    const PID id = static_cast<PID>(target.pid);
    BufferBuilder builder;
    builder.process(id, 1, 1, 1);
    builder.module(1, "sleep");
    builder.thread(id, 1, 0x200, 2);
    builder.end();
    const TempFolder folder{"kill-capture"};
    const fs::path capture = folder / "snapshot.cap";
    builder.writeCapture(capture.string());

    struct Case {
        const char* variable;
        std::string value;
    };
    for (const Case& c :
         {Case{"PROCSTATUS_CAPTURE", capture.string()},
          Case{"PROCSTATUS_COMMAND", "cat '" + capture.string() + "'; exec sleep 600"}}) {
        SCOPED_TRACE(c.variable);
        takeSnapshot(); // live: the id names the process now
        ASSERT_EQ(snapshotIdOf(target.pid), id);
        setenv(c.variable, c.value.c_str(), 1);
        takeSnapshot();
        unsetenv(c.variable);
        EXPECT_EQ(DosKillProcess(DKP_PROCESS, id), ERROR_INVALID_PROCID);
        EXPECT_TRUE(target.running());
    }

    takeSnapshot();
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, id), NO_ERROR);
    EXPECT_EQ(target.reap(), 128 + SIGTERM);
}

// A /proc tree that shows the real child under a stat line of our choosing:
// the snapshot is taken from it, then its start time is changed as if the
// child had ended and its pid had been given to another process.
class KillReusedPid : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::path task = root / std::to_string(target.pid) / "task" / std::to_string(target.pid);
        fs::create_directories(task);
        realStat = readAll("/proc/" + std::to_string(target.pid) + "/stat");
        ASSERT_FALSE(realStat.empty());
        writeStat(realStat);
        std::ofstream(task / "stat") << realStat;
        setenv("PROCSTATUS_PROC", root.c_str(), 1);
        takeSnapshot();
        id = snapshotIdOf(target.pid);
        ASSERT_NE(id, 0);
    }
    void TearDown() override { unsetenv("PROCSTATUS_PROC"); }
    void writeStat(const std::string& line) {
        std::ofstream(root / std::to_string(target.pid) / "stat", std::ios::trunc) << line;
    }
    // Where the start time (field 22) stands in the real stat line.
    std::size_t startTimeAt() const {
        std::size_t at = realStat.rfind(')') + 1;
        for (int field = 3; field < 22; ++field) {
            at = realStat.find(' ', at + 1);
        }
        return at + 1;
    }
    unsigned long long startTime() const { return std::stoull(realStat.substr(startTimeAt())); }
    std::string withStartTime(const std::string& value) const {
        std::size_t at = startTimeAt();
        return realStat.substr(0, at) + value + realStat.substr(realStat.find(' ', at));
    }

    Child target{"/bin/sleep", {.arguments = {"304"}}};
    TempFolder folder{"kill-fixture"};
    fs::path root = folder.path;
    std::string realStat;
    PID id = 0;
};

TEST_F(KillReusedPid, RefusesWhenThePidNoLongerNamesTheSnapshotsProcess) {
    struct Case {
        const char* what;
        std::string stat;
    };
    unsigned long long start = startTime();
    for (const Case& c :
         {Case{"later start", withStartTime(std::to_string(start + 1))},
          Case{"earlier start", withStartTime(std::to_string(start - 1))}, Case{"process gone", ""},
          Case{"stat cut short", realStat.substr(0, realStat.rfind(')') + 8)},
          Case{"start not a number", withStartTime("12x")}}) {
        SCOPED_TRACE(c.what);
        writeStat(c.stat);
        EXPECT_EQ(DosKillProcess(DKP_PROCESS, id), ERROR_INVALID_PROCID);
        EXPECT_TRUE(target.running());
    }

    // The same check lets the signal through while the start time matches.
    writeStat(realStat);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, id), NO_ERROR);
    EXPECT_EQ(target.reap(), 128 + SIGTERM);
}

} // namespace
