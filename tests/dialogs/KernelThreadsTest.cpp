// The kernel's own threads in ormic's picture: out by default, in with the
// Options menu's "~Kernel Threads" (kept in the profile) or for one run with
// /K; on a /proc tree made by the test.
#include "FakeProc.h"
#include "OrmicRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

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
