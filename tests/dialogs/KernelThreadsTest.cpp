// The kernel's own threads in ormic's picture: out by default, in with the
// Options menu's "~Kernel Threads" (kept in the profile) or for one run with
// /K; on a /proc tree made by the test, and the toggle also on this machine's.
#include "FakeProc.h"
#include "OrmicRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned long PF_KTHREAD = 0x00200000;
constexpr unsigned long KERNEL_THREAD_FLAGS = 0x00208040;
const std::string MENU_ITEM = "~Kernel Threads";

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class KernelThreads : public testing::Test {
  protected:
    FakeProcTree tree;
    OrmicRun ormic;

    void SetUp() override {
        tree.add({.pid = 1, .name = "systemd", .parentPid = 0});
        tree.add({.pid = 2, .name = "kthreadd", .parentPid = 0, .flags = KERNEL_THREAD_FLAGS});
        tree.add({.pid = 3, .name = "ksoftirqd/0", .parentPid = 2, .flags = KERNEL_THREAD_FLAGS});
        // Started by a kernel worker: a root while the workers are hidden.
        tree.add({.pid = 40, .name = "modprobe", .parentPid = 3});
        tree.add({.pid = 50, .name = "bash", .parentPid = 1});
        ormic.environment["PROCSTATUS_PROC"] = tree.root;
        // No timed refresh: every pass comes from a step of the script.
        ormic.setProfile("INTERVAL", shortBytes(3600));
    }

    // Whether the kernel threads were drawn, pass by pass, each change once.
    std::vector<bool> shownInTurn() const {
        std::vector<bool> turns;
        for (const TracePass& pass : ormic.passes()) {
            if (!pass.hasText("systemd"))
                continue; // a pass that drew nothing
            EXPECT_TRUE(pass.hasText("bash"));
            EXPECT_TRUE(pass.hasText("modprobe"));
            const bool shown = pass.hasText("kthreadd");
            EXPECT_EQ(pass.hasText("ksoftirqd/0"), shown);
            if (turns.empty() || turns.back() != shown)
                turns.push_back(shown);
        }
        return turns;
    }
    std::string dumpTo(const std::string& name) const { return "dump " + ormic.path(name); }
    std::vector<std::string> toggle() const { return openMenuItem('k'); }
};

TEST_F(KernelThreads, TheMenuItemTogglesBothWaysAndIsKeptAcrossARestart) {
    ASSERT_EQ(ormic.run(std::vector<std::string>{"wait-paint", "key Alt+O", dumpTo("hidden.txt"),
                                                 "key Escape"} +
                        toggle() +
                        std::vector<std::string>{"key Alt+O", dumpTo("shown.txt"), "key Escape"} +
                        toggle() + toggle() + std::vector<std::string>{"key F3"}),
              0)
        << ormic.output;
    EXPECT_FALSE(ormic.menuItemChecked("hidden.txt", MENU_ITEM));
    EXPECT_TRUE(ormic.menuItemChecked("shown.txt", MENU_ITEM));
    EXPECT_EQ(shownInTurn(), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(ormic.profileValue("KERNELTHREADS"), shortBytes(1));

    // The next run starts with them shown, and hides them again on request.
    ASSERT_EQ(ormic.run(std::vector<std::string>{"wait-paint", "key Alt+O", dumpTo("next.txt"),
                                                 "key Escape"} +
                        toggle() + std::vector<std::string>{"key F3"}),
              0)
        << ormic.output;
    EXPECT_TRUE(ormic.menuItemChecked("next.txt", MENU_ITEM));
    EXPECT_EQ(shownInTurn(), (std::vector<bool>{true, false}));
    EXPECT_EQ(ormic.profileValue("KERNELTHREADS"), shortBytes(0));
}

TEST_F(KernelThreads, TheItemStandsBetweenRefreshAndTheSeparatorBeforeExit) {
    ASSERT_EQ(ormic.run({"wait-paint", "key Alt+O", dumpTo("menu.txt"), "key Escape", "key F3"}), 0)
        << ormic.output;
    std::vector<std::string> items;
    for (const DumpWindow& window : ormic.dump("menu.txt").windows)
        for (const DumpControl& control : window.controls)
            if (control.windowClass == "menu" && control.id == 0)
                items = control.items;
    // Show IDs follows it before the separator.
    EXPECT_EQ(items,
              (std::vector<std::string>{"~About Ormic...", "Fi~nd...\tCtrl+F", "~Colours", "~Font",
                                        "~Refresh", MENU_ITEM, "Show ~IDs", "E~xit \tF3"}));
    // Separators count in the positions: one stands before Exit.
    const std::string text = readFile(ormic.path("menu.txt"));
    EXPECT_NE(text.find("item 5 \"~Refresh\"\nitem 6 \"" + MENU_ITEM +
                        "\"\nitem 7 \"Show ~IDs\"\nitem 9 \"E~xit"),
              std::string::npos)
        << text;
}

TEST_F(KernelThreads, TheOptionShowsThemForThisRunOnly) {
    for (const char* option : {"/K", "/k", "-K", "-k"}) {
        SCOPED_TRACE(option);
        ormic.arguments = {option};
        ASSERT_EQ(
            ormic.run({"wait-paint", "key Alt+O", dumpTo("menu.txt"), "key Escape", "key F3"}), 0)
            << ormic.output;
        EXPECT_TRUE(ormic.menuItemChecked("menu.txt", MENU_ITEM));
        EXPECT_EQ(shownInTurn(), (std::vector<bool>{true}));
        EXPECT_EQ(ormic.profileValue("KERNELTHREADS"), shortBytes(0)) << "the setting stays";
    }
    ormic.arguments = {};
    ASSERT_EQ(ormic.run({"wait-paint", "key F3"}), 0) << ormic.output;
    EXPECT_EQ(shownInTurn(), (std::vector<bool>{false}));
}

// The pids of the kernel's own threads in this machine's /proc: PF_KTHREAD in
// field 9 of the stat line (kthreadd has it too).
std::set<unsigned> liveKernelThreads() {
    std::set<unsigned> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Empty when the process is gone; the name in brackets may hold blanks.
        const std::string stat = readFile(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 1));
        std::string field;
        for (int number = 3; number < 9 && fields >> field; ++number) {
        }
        unsigned long flags = 0;
        if (fields >> flags && (flags & PF_KTHREAD) != 0)
            pids.insert(static_cast<unsigned>(std::stoul(name)));
    }
    return pids;
}

// One run of ormic on the live system, between two looks at /proc: a kernel
// thread seen both times was in every snapshot of the run.
struct LiveRun {
    std::set<unsigned> seen, lasting; // kernel threads seen at either look, at both
    std::vector<TracePass> passes;
};

LiveRun runOnTheLiveSystem(OrmicRun& ormic, const std::vector<std::string>& script) {
    LiveRun live;
    const std::set<unsigned> before = liveKernelThreads();
    EXPECT_EQ(ormic.run(script), 0) << ormic.output;
    const std::set<unsigned> after = liveKernelThreads();
    std::set_union(before.begin(), before.end(), after.begin(), after.end(),
                   std::inserter(live.seen, live.seen.begin()));
    std::set_intersection(before.begin(), before.end(), after.begin(), after.end(),
                          std::inserter(live.lasting, live.lasting.begin()));
    live.passes = ormic.passes();
    return live;
}

// The pids of a pass's labels, which carry them while Show IDs is on.
std::set<unsigned> labelledPids(const TracePass& pass) {
    std::set<unsigned> pids;
    for (const TraceText& text : pass.texts) {
        const std::string id = text.text.substr(text.text.rfind(' ') + 1);
        if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos)
            pids.insert(static_cast<unsigned>(std::stoul(id)));
    }
    return pids;
}

// Whether the kernel threads were drawn, pass by pass, each change once.
// A pass that shows them draws every lasting one; one that hides them draws
// none seen during the run.
std::vector<bool> liveShownInTurn(const LiveRun& live) {
    std::vector<bool> turns;
    for (const TracePass& pass : live.passes) {
        const std::set<unsigned> drawn = labelledPids(pass);
        if (drawn.count(1) == 0)
            continue; // no tree in this pass: init is a root either way
        std::vector<unsigned> kernel;
        std::set_intersection(drawn.begin(), drawn.end(), live.seen.begin(), live.seen.end(),
                              std::back_inserter(kernel));
        const bool shown = !kernel.empty();
        if (shown) {
            for (const unsigned pid : live.lasting)
                EXPECT_EQ(drawn.count(pid), 1u) << "kernel thread " << pid << " not drawn";
        }
        if (turns.empty() || turns.back() != shown)
            turns.push_back(shown);
    }
    return turns;
}

TEST(KernelThreadsLive, TheMenuItemTogglesThemOnThisMachineAndARestartKeepsTheChoice) {
    if (liveKernelThreads().empty())
        GTEST_SKIP() << "this pid namespace shows no kernel threads (a container?)";
    OrmicRun ormic;
    // Labels with their pids tell a kernel worker from a user process of the
    // same name, and follow a worker that renames itself.
    ormic.setProfile("SHOWIDS", shortBytes(1));
    ormic.setProfile("INTERVAL", shortBytes(3600));
    const auto dumpTo = [&](const std::string& name) { return "dump " + ormic.path(name); };

    const LiveRun first = runOnTheLiveSystem(
        ormic,
        std::vector<std::string>{"wait-paint", "key Alt+O", dumpTo("hidden.txt"), "key Escape"} +
            openMenuItem('k') +
            std::vector<std::string>{"key Alt+O", dumpTo("shown.txt"), "key Escape", "key F3"});
    ASSERT_FALSE(first.lasting.empty()) << "no kernel thread lasted through the run";
    EXPECT_FALSE(ormic.menuItemChecked("hidden.txt", MENU_ITEM));
    EXPECT_TRUE(ormic.menuItemChecked("shown.txt", MENU_ITEM));
    EXPECT_EQ(liveShownInTurn(first), (std::vector<bool>{false, true}));
    EXPECT_EQ(ormic.profileValue("KERNELTHREADS"), shortBytes(1));

    // Started again on the same profile: shown from the first paint.
    const LiveRun next =
        runOnTheLiveSystem(ormic, std::vector<std::string>{"wait-paint", "key Alt+O",
                                                           dumpTo("next.txt"), "key Escape"} +
                                      openMenuItem('k') + std::vector<std::string>{"key F3"});
    EXPECT_TRUE(ormic.menuItemChecked("next.txt", MENU_ITEM));
    EXPECT_EQ(liveShownInTurn(next), (std::vector<bool>{true, false}));
    EXPECT_EQ(ormic.profileValue("KERNELTHREADS"), shortBytes(0));
}

// More than the status buffer holds: the user's processes come first, the
// kernel threads asked for with /K find no room, and standard error says so
// once, though every refresh meets the same shortfall.
TEST(KernelThreadsInAFullBuffer, GiveWayToTheUsersProcessesAndTheNoteComesOnce) {
    FakeProcTree tree;
    tree.add({.pid = 1, .name = "systemd", .parentPid = 0});
    tree.add({.pid = 2, .name = "kthreadd", .parentPid = 0, .flags = KERNEL_THREAD_FLAGS});
    for (pid_t pid = 3; pid < 40; ++pid)
        tree.add({.pid = pid,
                  .name = "kworker/" + std::to_string(pid),
                  .parentPid = 2,
                  .flags = KERNEL_THREAD_FLAGS});
    // Each with a module of its own: 24 + 20 bytes, so about 1,480 fit.
    constexpr pid_t FIRST = 1000, LAST = 2600;
    for (pid_t pid = FIRST; pid < LAST; ++pid)
        tree.add({.pid = pid, .name = "p" + std::to_string(pid)});
    OrmicRun ormic;
    ormic.environment["PROCSTATUS_PROC"] = tree.root;
    ormic.setProfile("INTERVAL", shortBytes(1));
    ormic.arguments = {"/K"};
    ASSERT_EQ(ormic.run({"wait-paint", "wait-paint", "wait-paint", "key F3"}), 0) << ormic.output;

    const std::vector<TracePass> passes = ormic.passes();
    ASSERT_FALSE(passes.empty());
    const TracePass& pass = passes.front();
    EXPECT_TRUE(pass.hasText("systemd"));
    pid_t below = FIRST;
    while (below < LAST && pass.hasText("p" + std::to_string(below)))
        ++below;
    EXPECT_GT(below, FIRST + 1400);
    EXPECT_LT(below, LAST) << "the tree is larger than the buffer";
    std::size_t labels = 0;
    for (const TraceText& text : pass.texts) {
        EXPECT_EQ(text.text.rfind("kworker/", 0), std::string::npos) << text.text;
        EXPECT_NE(text.text, "kthreadd");
        labels += text.text[0] == 'p';
    }
    EXPECT_EQ(labels, static_cast<std::size_t>(below - FIRST)) << "the lowest pids, none after";

    // Hardly a thread finds room after the processes.
    const std::string note =
        "procstatus: the status buffer is full: " + std::to_string(LAST - below) +
        " processes, 38 kernel threads and ";
    EXPECT_EQ(ormic.output.rfind(note, 0), 0u) << ormic.output;
    EXPECT_EQ(std::count(ormic.output.begin(), ormic.output.end(), '\n'), 1) << ormic.output;
    EXPECT_NE(ormic.output.find(" threads left out\n"), std::string::npos) << ormic.output;
}

} // namespace
