#include "BufferBuilder.h"
#include "StatusBuffer.h"
#include "kernel/kernel.h"
#include "procstatus/DosQProcStatus.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A child started from real programs, killed and reaped when the test ends.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Ends the child's life as ours to reap; the status tells how it ended.
    int reap() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
    bool running() const {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) == 0;
    }
};

// Starts `argv`; with `output`, the child's standard output is a pipe to it.
void spawnChild(Child* child, std::vector<const char*> argv, int* output = nullptr) {
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    if (output != nullptr) {
        ASSERT_EQ(pipe(pipeEnds), 0);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    }
    int failed = posix_spawnp(&child->pid, argv[0], &actions, nullptr,
                              const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        close(pipeEnds[1]);
        *output = pipeEnds[0];
    }
    ASSERT_EQ(failed, 0);
}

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
    Child parent;
    int output = -1;
    spawnChild(&parent, {"sh", "-c", "sleep 300 & echo $!; exec sleep 301"}, &output);
    char text[32] = {};
    ASSERT_GT(read(output, text, sizeof text - 1), 0);
    close(output);
    Child grandchild; // reparented once its parent ends; not ours to reap
    grandchild.pid = static_cast<pid_t>(std::atoi(text));
    ASSERT_GT(grandchild.pid, 1);
    Child sibling;
    spawnChild(&sibling, {"sleep", "302"});

    takeSnapshot();
    PID id = snapshotIdOf(parent.pid);
    ASSERT_NE(id, 0);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, id), NO_ERROR);

    int status = parent.reap();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(alive(grandchild.pid));
    EXPECT_TRUE(sibling.running());
    kill(grandchild.pid, SIGKILL);
    grandchild.pid = -1;
}

TEST(KillProcess, RefusesWhatIsNotAProcessOfTheSnapshot) {
    Child target;
    spawnChild(&target, {"sleep", "303"});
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
    Child target;
    spawnChild(&target, {"sleep", "305"});
    if (target.pid > 0xFFFF) {
        GTEST_SKIP() << "pid " << target.pid << " does not fit a capture";
    }
    const PID id = static_cast<PID>(target.pid);
    BufferBuilder builder;
    builder.process(id, 1, 1, 1);
    builder.module(1, "sleep");
    builder.thread(id, 1, 0x200, 2);
    builder.end();
    const fs::path capture =
        fs::temp_directory_path() / ("kill-capture-" + std::to_string(getpid()) + ".cap");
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
    fs::remove(capture);

    takeSnapshot();
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, id), NO_ERROR);
    const int status = target.reap();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

// A /proc tree that shows the real child under a stat line of our choosing:
// the snapshot is taken from it, then its start time is changed as if the
// child had ended and its pid had been given to another process.
class KillReusedPid : public ::testing::Test {
  protected:
    void SetUp() override {
        spawnChild(&target, {"sleep", "304"});
        root = fs::temp_directory_path() / ("kill-fixture-" + std::to_string(getpid()));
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
    void TearDown() override {
        unsetenv("PROCSTATUS_PROC");
        fs::remove_all(root);
    }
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

    Child target;
    fs::path root;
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
    int status = target.reap();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

} // namespace
