// "~Yes" in the confirmation ends a real process: two copies of sleep that
// this test starts, one of them clicked and terminated, the other left alone.
//
// ormic reads a view of the live /proc that holds only this test's line of
// ancestors and the two sleepers (links to their real entries), so that the
// click can only find the process it names and nothing else on the machine
// is ever in reach. The termination itself is the real one.
#include "COLOUR.h"
#include "OrmicRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

pid_t parentOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

// A copy of sleep under its own name, which becomes its command name.
pid_t startSleeper(const fs::path& program) {
    fs::copy_file(fs::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep", program);
    return startProgram(program.string(), {.arguments = {"120"}});
}

class TerminateLive : public testing::Test {
  protected:
    OrmicRun ormic;
    const std::string suffix = std::to_string(getpid() % 100000);
    const std::string victimName = "victim" + suffix;
    const std::string bystanderName = "bystand" + suffix;
    pid_t victim = -1, bystander = -1;
    int victimStatus = -1;
    std::atomic<bool> victimReaped{false};
    std::thread reaper;

    void SetUp() override {
        victim = startSleeper(ormic.folder / victimName);
        bystander = startSleeper(ormic.folder / bystanderName);
        ASSERT_GT(victim, 0);
        ASSERT_GT(bystander, 0);
        // Reaped the moment it ends, so that it leaves the process table
        // rather than lingering there as a zombie.
        reaper = std::thread([this] {
            int status = 0;
            if (waitpid(victim, &status, 0) == victim)
                victimStatus = status;
            victimReaped = true;
        });

        const fs::path view = ormic.folder / "proc";
        fs::create_directory(view);
        fs::create_symlink("/proc/loadavg", view / "loadavg");
        std::vector<pid_t> shown{victim, bystander};
        for (pid_t p = getpid(); p > 0; p = parentOf(p))
            shown.push_back(p);
        for (pid_t p : shown)
            fs::create_symlink("/proc/" + std::to_string(p), view / std::to_string(p));
        ormic.environment["PROCSTATUS_PROC"] = view.string();
    }

    void TearDown() override {
        // Until it is reaped, a pid cannot name another process.
        if (victim > 0 && !victimReaped)
            kill(victim, SIGKILL);
        if (bystander > 0 && programRunning(bystander))
            kill(bystander, SIGKILL);
        if (reaper.joinable())
            reaper.join();
        if (bystander > 0)
            waitpid(bystander, nullptr, 0);
    }
};

TEST_F(TerminateLive, YesEndsTheClickedProcessAndNoOther) {
    // After the termination, two menu dialogs each bring a fresh snapshot and
    // a full picture; the pause before each only leaves the system time to
    // end the process.
    const std::vector<std::string> aboutRoundTrip{"sleep 300", "key Alt+O", "key a", "key Enter"};
    std::vector<std::string> script{"wait-paint",
                                    "click-text " + victimName,
                                    "dump " + ormic.path("info.txt"),
                                    "click-dialog " + std::to_string(IDC_TERMINATE),
                                    "dump " + ormic.path("confirm.txt"),
                                    "click-dialog " + std::to_string(DID_OK),
                                    "dump " + ormic.path("after.txt")};
    for (int i = 0; i < 2; ++i)
        script.insert(script.end(), aboutRoundTrip.begin(), aboutRoundTrip.end());
    script.push_back("key F3");
    ASSERT_EQ(ormic.run(script), 0) << ormic.output;

    const Dump info = ormic.dump("info.txt");
    ASSERT_NE(info.topmost(), nullptr);
    ASSERT_EQ(info.topmost()->id, IDD_PROCESSINFO);
    EXPECT_EQ(info.topmost()->control(IDC_PROCESS_NAME).text, victimName);
    // Pids that do not fit 16 bits are shown by a stand-in id.
    const unsigned shownId =
        static_cast<unsigned>(std::stoul(info.topmost()->control(IDC_PID).text));
    if (victim <= 0xFFFF) {
        EXPECT_EQ(shownId, static_cast<unsigned>(victim));
    }
    const Dump confirm = ormic.dump("confirm.txt");
    ASSERT_NE(confirm.topmost(), nullptr);
    char question[80];
    std::snprintf(question, sizeof question, "Are you sure you want to kill process %s (0x%x)?",
                  victimName.c_str(), shownId);
    EXPECT_EQ(confirm.topmost()->control(IDC_CONFIRM_TEXT).text, question);
    EXPECT_FALSE(ormic.dump("after.txt").hasWindow(IDD_PROCESSINFO));

    // A guard against a process that was never asked to end, not a measurement.
    for (int i = 0; i < 500 && !victimReaped; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(victimReaped) << victimName << " is still running";
    EXPECT_TRUE(WIFSIGNALED(victimStatus) && WTERMSIG(victimStatus) == SIGTERM)
        << "status " << victimStatus;
    EXPECT_TRUE(programRunning(bystander));

    const std::vector<TracePass> passes = ormic.passes();
    ASSERT_FALSE(passes.empty());
    EXPECT_TRUE(passes.front().hasText(victimName));
    // A timed refresh of an unchanged tree draws nothing: the last picture
    // is the last pass that drew labels.
    auto last = std::find_if(passes.rbegin(), passes.rend(),
                             [](const TracePass& p) { return !p.texts.empty(); });
    ASSERT_NE(last, passes.rend());
    EXPECT_TRUE(last->hasText(bystanderName));
    EXPECT_FALSE(last->hasText(victimName));
}

} // namespace
