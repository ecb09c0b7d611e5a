// "~Yes" in the confirmation ends a real process: two copies of sleep that
// this test starts, one of them clicked and terminated, the other left alone.
// And "~Yes" ends nothing where it must not: a pid that another process took
// after the snapshot, a process of another user that the system will not let
// us end, a process of a replayed capture.
//
// ormic reads a view of the live /proc that holds only this test's line of
// ancestors and the sleepers (links to their real entries), so that the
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

// A view of /proc that shows only `shown` and this test's line of ancestors.
fs::path makeProcView(const fs::path& folder, std::vector<pid_t> shown) {
    const fs::path view = folder / "proc";
    fs::create_directory(view);
    fs::create_symlink("/proc/loadavg", view / "loadavg");
    for (pid_t p = getpid(); p > 0; p = parentOf(p))
        shown.push_back(p);
    for (pid_t p : shown)
        fs::create_symlink("/proc/" + std::to_string(p), view / std::to_string(p));
    return view;
}

// The first of the usual places that holds `program`, or "".
std::string systemProgram(const std::string& program) {
    for (const char* folder : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"})
        if (fs::exists(folder + program))
            return folder + program;
    return "";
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

        ormic.environment["PROCSTATUS_PROC"] =
            makeProcView(ormic.folder, {victim, bystander}).string();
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

// The terminating steps of a script, with dumps before and after "~Yes";
// then a menu dialog brings a fresh snapshot and a full picture (the pause
// only leaves a wrongly signalled process time to end).
std::vector<std::string> yesSteps(const OrmicRun& ormic, const std::string& name) {
    return {"wait-paint",
            "click-text " + name,
            "dump " + ormic.path("info.txt"),
            "click-dialog " + std::to_string(IDC_TERMINATE),
            "click-dialog " + std::to_string(DID_OK),
            "dump " + ormic.path("after.txt"),
            "sleep 300",
            "key Alt+O",
            "key a",
            "key Enter",
            "key F3"};
}

TEST_F(TerminateLive, YesOnACaptureOfThisMachineEndsNothing) {
    // The capture holds the very pids and start times of the live sleepers,
    // so only the kind of snapshot tells the two apart.
    const std::string procsnap = PROCSNAP_PATH;
    const std::string capture = ormic.path("here.cap");
    const pid_t writer =
        startProgram(procsnap, {.arguments = {capture},
                                .set = {{"PROCSTATUS_PROC", ormic.environment["PROCSTATUS_PROC"]}},
                                .withoutPlatformSettings = true});
    ASSERT_EQ(waitForProgram(writer), 0);
    ormic.environment.erase("PROCSTATUS_PROC");
    ormic.environment["PROCSTATUS_CAPTURE"] = capture;

    ASSERT_EQ(ormic.run(yesSteps(ormic, victimName)), 0) << ormic.output;
    const Dump info = ormic.dump("info.txt");
    ASSERT_NE(info.topmost(), nullptr);
    ASSERT_EQ(info.topmost()->id, IDD_PROCESSINFO);
    EXPECT_EQ(info.topmost()->control(IDC_PROCESS_NAME).text, victimName);
    EXPECT_FALSE(ormic.dump("after.txt").hasWindow(IDD_PROCESSINFO));
    EXPECT_FALSE(victimReaped) << victimName << " was ended from a capture";
    EXPECT_TRUE(programRunning(victim));
    EXPECT_TRUE(programRunning(bystander));
}

// A process of another user (nobody), clicked in an ormic that runs under a
// third uid that is not root: the system refuses the signal, the dialogs
// close as after any "~Yes", and the process runs on.
TEST(TerminateOtherUser, YesOnAProcessTheSystemWillNotEndLeavesItRunning) {
    const std::string setpriv = systemProgram("setpriv");
    if (getuid() != 0 || setpriv.empty())
        GTEST_SKIP() << "needs root and setpriv to run two other users";
    const std::string ormicUid = "61001", nobody = "65534";
    const std::vector<std::string> asOrmicUser{"--reuid=" + ormicUid, "--regid=" + ormicUid,
                                               "--clear-groups"};

    OrmicRun ormic;
    // The folder must be ormic's to write and everyone's to read.
    ASSERT_EQ(chown(ormic.folder.c_str(), 61001, 61001), 0);
    fs::permissions(ormic.folder, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    const std::string name = "other" + std::to_string(getpid() % 100000);
    fs::copy_file(fs::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep", ormic.folder / name);
    const pid_t victim = startProgram(
        setpriv, {.arguments = {"--reuid=" + nobody, "--regid=" + nobody, "--clear-groups",
                                (ormic.folder / name).string(), "120"}});
    struct Reap {
        pid_t pid;
        ~Reap() { stopProgram(pid); }
    } reap{victim};
    ASSERT_TRUE(waitUntil([&] {
        std::ifstream status("/proc/" + std::to_string(victim) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Uid:", 0) == 0)
                return line.find(nobody) != std::string::npos;
        return false;
    }));
    // The refusal is the system's: ormic's user may not signal nobody.
    std::vector<std::string> probe = asOrmicUser;
    probe.insert(probe.end(), {systemProgram("kill"), "-0", std::to_string(victim)});
    if (probe[3].empty())
        GTEST_SKIP() << "no kill program to check the refusal with";
    ASSERT_NE(waitForProgram(startProgram(setpriv, {.arguments = probe})), 0);

    for (const char* file : {"profile.ini", "trace.txt", "script.txt"}) {
        std::ofstream(ormic.path(file)).flush();
        ASSERT_EQ(chown(ormic.path(file).c_str(), 61001, 61001), 0);
    }
    ormic.environment["PROCSTATUS_PROC"] = makeProcView(ormic.folder, {victim}).string();
    ormic.launcher = {setpriv};
    ormic.launcher.insert(ormic.launcher.end(), asOrmicUser.begin(), asOrmicUser.end());
    ASSERT_EQ(ormic.run(yesSteps(ormic, name)), 0) << ormic.output;

    const Dump info = ormic.dump("info.txt");
    ASSERT_NE(info.topmost(), nullptr);
    ASSERT_EQ(info.topmost()->id, IDD_PROCESSINFO);
    EXPECT_EQ(info.topmost()->control(IDC_PROCESS_NAME).text, name);
    EXPECT_FALSE(ormic.dump("after.txt").hasWindow(IDD_PROCESSINFO));
    EXPECT_TRUE(programRunning(victim)) << name << " was ended";
    EXPECT_EQ(ormic.output, "") << "the refusal is not reported";
}

// In a pid namespace of its own, where the test hands out pids itself: the
// clicked process ends after the snapshot and a new process takes its pid
// (under the same name) before "~Yes". The new process must not be signalled.
TEST(TerminateReusedPid, YesAfterThePidWasTakenByAnotherProcessEndsNothing) {
    const std::string unshare = systemProgram("unshare");
    if (getuid() != 0 || unshare.empty())
        GTEST_SKIP() << "needs root and unshare for a pid namespace";
    TempFolder probeFolder("pidns");
    const pid_t probe =
        startProgram(unshare, {.arguments = {"--pid", "--fork", "--mount-proc", "/bin/sh", "-c",
                                             "echo 41 > /proc/sys/kernel/ns_last_pid"},
                               .outputFile = (probeFolder / "probe.txt").string(),
                               .errorFile = (probeFolder / "probe.txt").string()});
    if (waitForProgram(probe) != 0)
        GTEST_SKIP() << "a pid namespace with its own ns_last_pid is refused here: "
                     << readFile(probeFolder / "probe.txt");

    OrmicRun ormic;
    const std::string name = "reused" + std::to_string(getpid() % 100000);
    fs::copy_file(fs::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep", ormic.folder / name);
    // Runs as the namespace's first process; the swap takes no pid between
    // the end of the clicked process and the start of the new one.
    const std::string swap = R"(
folder=$1; program=$2; ormic=$3
"$program" 120 &
victim=$!
echo $victim > "$folder/victim.pid"
"$ormic" &
ormic=$!
i=0
while [ ! -s "$folder/confirm.txt" ] && [ $i -lt 1200 ] && ! grep -q ') Z' /proc/$ormic/stat; do
  sleep 0.1
  i=$((i + 1))
done
kill -KILL $victim
wait $victim
echo $((victim - 1)) > /proc/sys/kernel/ns_last_pid
"$program" 121 &
new=$!
: > "$folder/swapped"
echo $new > "$folder/new.pid"
wait $ormic
echo $? > "$folder/ormic.status"
if kill -0 $new && ! grep -q ') Z' /proc/$new/stat; then echo running; else echo ended; fi > "$folder/new.txt"
kill -KILL $new
wait $new
echo $? >> "$folder/new.txt"
exit 0
)";
    writeFileAtomically(ormic.folder / "swap.sh", swap);
    ormic.launcher = {unshare,
                      "--pid",
                      "--fork",
                      "--mount-proc",
                      "/bin/sh",
                      ormic.path("swap.sh"),
                      ormic.folder.string(),
                      ormic.path(name)};
    // The script leaves the swap plenty of time between the confirmation and
    // "~Yes"; the order is checked afterwards, not assumed.
    ASSERT_EQ(
        ormic.run({"wait-paint", "click-text " + name, "dump " + ormic.path("info.txt"),
                   "click-dialog " + std::to_string(IDC_TERMINATE),
                   "dump " + ormic.path("confirm.txt"), "sleep 4000",
                   "click-dialog " + std::to_string(DID_OK), "dump " + ormic.path("after.txt"),
                   "sleep 300", "key Alt+O", "key a", "key Enter", "key F3"},
                  180),
        0)
        << ormic.output;

    const std::string victim = readFile(ormic.folder / "victim.pid");
    ASSERT_FALSE(victim.empty());
    ASSERT_EQ(readFile(ormic.folder / "new.pid"), victim) << "the pid was not handed out again";
    const Dump info = ormic.dump("info.txt");
    ASSERT_NE(info.topmost(), nullptr);
    ASSERT_EQ(info.topmost()->id, IDD_PROCESSINFO);
    EXPECT_EQ(info.topmost()->control(IDC_PROCESS_NAME).text, name);
    EXPECT_EQ(info.topmost()->control(IDC_PID).text + "\n", victim);
    ASSERT_TRUE(ormic.dump("confirm.txt").hasWindow(IDD_CONFIRMKILL));
    // "~Yes" came after the swap.
    ASSERT_LT(fs::last_write_time(ormic.folder / "swapped"),
              fs::last_write_time(ormic.folder / "after.txt"));
    EXPECT_FALSE(ormic.dump("after.txt").hasWindow(IDD_PROCESSINFO));
    EXPECT_EQ(readFile(ormic.folder / "ormic.status"), "0\n") << ormic.output;
    // Still running when ormic ended, then ended by our SIGKILL: 128 + 9.
    EXPECT_EQ(readFile(ormic.folder / "new.txt"), "running\n137\n");
}

} // namespace
