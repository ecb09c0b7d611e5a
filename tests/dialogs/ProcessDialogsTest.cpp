// The Process Information dialog, the confirmation before termination and
// the Threads dialog, on the real ormic with a hand-made snapshot.
#include "COLOUR.h"
#include "FakeProc.h"
#include "OrmicRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads differently in the two bases, so a test can tell the decimal field "31" from the
// hexadecimal "0x1f" in the titles and the question.
constexpr unsigned WORKER_PID = 31; // 0x1f

// init (1) with one child, worker (31), which has three threads and two
// children: lonely (40), without threads, and helper (41), whose one thread
// has a five-digit id and the state given.
BufferBuilder workerSnapshot(std::uint16_t helperState = 2) {
    BufferBuilder b;
    // The last number leads to the module that carries the name: process 31 has 2, and module 2 is
    // "worker".
    b.process(1, 0, 0, 1);
    b.process(WORKER_PID, 1, 1, 2);
    b.process(40, WORKER_PID, 1, 3);
    b.process(41, WORKER_PID, 1, 4);
    b.module(1, "init");
    b.module(2, "worker");
    b.module(3, "lonely");
    b.module(4, "helper");
    b.thread(1, 1, 0x200, 2);
    // The three threads differ in both priority and state, so the details on display tell which of
    // them is shown. The tests expect 3 to read "Blocked", 2 "Ready" and 4 "Frozen".
    b.thread(WORKER_PID, 1, 0x200, 3);
    b.thread(WORKER_PID, 2, 0x21f, 2);
    b.thread(WORKER_PID, 3, 0x31f, 4);
    b.thread(41, 12345, 0x100, helperState);
    b.end();
    return b;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    // The left operand is a copy, so chaining several lists of steps changes none of them.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ProcessDialogs : public testing::Test {
  protected:
    // googletest builds a new fixture for each test, so a test starts with a folder and profile of
    // its own; repeated runs inside one test share them.
    OrmicRun ormic;
    void SetUp() override { ormic.useSnapshot(workerSnapshot()); }

    // Clicks the label, runs the steps, and closes the program.
    void runOn(const std::string& label, const std::vector<std::string>& steps) {
        // The first wait-paint makes sure the label has been drawn before it is clicked. The lists
        // name their type because a bare braced list cannot be an operand of +. The steps have to
        // close the dialogs they open, so that F3 comes when none is left.
        const std::vector<std::string> script =
            std::vector<std::string>{"wait-paint", "click-text " + label} + steps +
            std::vector<std::string>{"key F3"};
        // A failed ASSERT leaves this helper but not the test that called it, which is one reason
        // why the tests check topmost() for null before using it.
        ASSERT_EQ(ormic.run(script), 0) << ormic.output;
    }
    // Takes the bare name that ormic.dump() is given later; both look in the run's folder.
    std::string dumpTo(const std::string& name) { return "dump " + ormic.path(name); }
};

TEST_F(ProcessDialogs, AClickOnALabelShowsThatProcess) {
    // The number after click-dialog is a control's id. In this dialog 2 is the button that closes
    // it, which the second dump confirms.
    runOn("worker", {dumpTo("info.txt"), "screenshot " + screenshotPath("process-info.png"),
                     "click-dialog 2", dumpTo("after.txt")});
    // topmost() points into this object, so the Dump is kept in a variable for as long as the
    // dialog is examined.
    const Dump info = ormic.dump("info.txt");
    ASSERT_NE(info.topmost(), nullptr);
    const DumpWindow& dialog = *info.topmost();
    EXPECT_EQ(dialog.id, IDD_PROCESSINFO);
    EXPECT_EQ(dialog.control(IDC_PROCESS_NAME).text, "worker");
    EXPECT_EQ(dialog.control(IDC_PID).text, "31");
    EXPECT_EQ(dialog.control(IDC_PARENT_PID).text, "1");
    EXPECT_EQ(dialog.control(IDC_THREAD_COUNT).text, "3");
    // Lonely and helper; the count of threads above takes in worker's own three, not helper's.
    EXPECT_EQ(dialog.control(IDC_CHILD_COUNT).text, "2");
    EXPECT_FALSE(ormic.dump("after.txt").hasWindow(IDD_PROCESSINFO));
}

// The texts as the Threads dialog shows them, in the order the braced values below rely on:
// priority in hexadecimal, ids in decimal.
struct Details {
    std::string priority, tid, ownerPid, ownerName, state;
};

void expectDetails(const DumpWindow& threads, const Details& d) {
    // EXPECT rather than ASSERT, so one wrong field does not hide the others. A missing control
    // fails as well and then compares as empty text.
    EXPECT_EQ(threads.control(IDC_PRIORITY).text, d.priority);
    EXPECT_EQ(threads.control(IDC_TID).text, d.tid);
    EXPECT_EQ(threads.control(IDC_OWNER_PID).text, d.ownerPid);
    EXPECT_EQ(threads.control(IDC_OWNER_NAME).text, d.ownerName);
    EXPECT_EQ(threads.control(IDC_STATE).text, d.state);
}

const Details firstWorkerThread{"0x200", "1", "31", "worker", "Blocked"};
const Details thirdWorkerThread{"0x31f", "3", "31", "worker", "Frozen"};
// What the dialog shows when the lookup finds no thread: zeros in the number fields and the same
// message for owner and state.
const Details notFound{"0", "0", "0", "Can't find thread", "Can't find thread"};

TEST_F(ProcessDialogs, TheConfirmationNamesTheIdInHexAndNoKeepsTheInformation) {
    // "~No", Escape and the mnemonic all answer no.
    for (const char* no : {"click-dialog 2", "key Escape", "key n"}) {
        SCOPED_TRACE(no);
        // The second dump is taken after the answer and before the last click, which closes the
        // information dialog that a "no" has left open.
        runOn("worker", {"click-dialog " + std::to_string(IDC_TERMINATE), dumpTo("confirm.txt"),
                         "screenshot " + screenshotPath("confirm-kill.png"), no,
                         dumpTo("after.txt"), "click-dialog 2"});
        const Dump confirm = ormic.dump("confirm.txt");
        ASSERT_NE(confirm.topmost(), nullptr);
        EXPECT_EQ(confirm.topmost()->id, IDD_CONFIRMKILL);
        // The same process id appears as 31 in the information dialog and as 0x1f here.
        EXPECT_EQ(confirm.topmost()->control(IDC_CONFIRM_TEXT).text,
                  "Are you sure you want to kill process worker (0x1f)?");
        const Dump after = ormic.dump("after.txt");
        ASSERT_NE(after.topmost(), nullptr);
        // Looks through every window of the dump, so a confirmation left open beneath another
        // window would be found too.
        EXPECT_FALSE(after.hasWindow(IDD_CONFIRMKILL));
        EXPECT_EQ(after.topmost()->id, IDD_PROCESSINFO);
        EXPECT_EQ(after.topmost()->control(IDC_PROCESS_NAME).text, "worker");
        EXPECT_EQ(after.topmost()->control(IDC_PID).text, "31");
    }
}

// A replayed snapshot names no live process, so the system refuses every
// termination: the dialogs close all the same, and nothing else is hit.
TEST_F(ProcessDialogs, YesClosesBothDialogsEvenWhenTheSystemRefuses) {
    for (const char* yes : {"click-dialog 1", "key Enter", "key y"}) {
        SCOPED_TRACE(yes);
        // No click closes the information dialog here: the answer itself has to take both dialogs
        // away before F3.
        runOn("worker",
              {"click-dialog " + std::to_string(IDC_TERMINATE), yes, dumpTo("after.txt")});
        const Dump after = ormic.dump("after.txt");
        EXPECT_FALSE(after.hasWindow(IDD_CONFIRMKILL));
        EXPECT_FALSE(after.hasWindow(IDD_PROCESSINFO));
    }
}

TEST_F(ProcessDialogs, EscapeAndEnterCancelTheInformation) {
    for (const char* key : {"key Escape", "key Enter"}) {
        SCOPED_TRACE(key);
        // The key is the one step before the dump, so nothing else can have closed the dialog.
        runOn("worker", {key, dumpTo("after.txt")});
        EXPECT_FALSE(ormic.dump("after.txt").hasWindow(IDD_PROCESSINFO));
    }
}

TEST_F(ProcessDialogs, ThreadsListInChainOrderAndRememberTheLastDisplayed) {
    const std::string threadInfo = "click-dialog " + std::to_string(IDC_THREAD_INFO);
    const std::string displayButton = "click-dialog " + std::to_string(IDC_DISPLAY);
    // In the Threads dialog button 1 closes it, and button 2 then closes the information dialog.
    // The first reopening comes from the same information dialog, the second after a new click on
    // the label; the two must differ in what is preselected.
    runOn("worker",
          {threadInfo, dumpTo("opened.txt"), "screenshot " + screenshotPath("threads.png"),
           // The focus is on the dialog itself: Tab reaches the list.
           "key Tab", "key Down", "key Down", dumpTo("moved.txt"), displayButton,
           dumpTo("displayed.txt"), "click-dialog 1", threadInfo, dumpTo("reopened.txt"),
           // Enter on the list displays, as a double click does.
           "key Tab", "key Enter", dumpTo("entered.txt"), "click-dialog 1", "click-dialog 2",
           "wait-paint", "click-text worker", threadInfo, dumpTo("again.txt"), "click-dialog 1",
           "click-dialog 2"});

    const Dump opened = ormic.dump("opened.txt");
    ASSERT_NE(opened.topmost(), nullptr);
    const DumpWindow& threads = *opened.topmost();
    EXPECT_EQ(threads.id, IDD_THREADS);
    EXPECT_EQ(threads.control(IDC_THREADS_TITLE).text, "Threads running in worker (0x1f):");
    // The ids in the order in which workerSnapshot() adds the threads.
    EXPECT_EQ(threads.control(IDC_THREAD_LIST).items, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(threads.control(IDC_THREAD_LIST).selected, 0);
    expectDetails(threads, firstWorkerThread);

    // Moving the selection alone changes no detail.
    const Dump moved = ormic.dump("moved.txt");
    ASSERT_NE(moved.topmost(), nullptr);
    // Positions count from zero: two steps down from 0 reach 2, the item "3".
    EXPECT_EQ(moved.topmost()->control(IDC_THREAD_LIST).selected, 2);
    expectDetails(*moved.topmost(), firstWorkerThread);

    const Dump displayed = ormic.dump("displayed.txt");
    ASSERT_NE(displayed.topmost(), nullptr);
    // The display button takes over the selected item, so the details now follow the selection.
    expectDetails(*displayed.topmost(), thirdWorkerThread);

    // Reopened from the same information dialog: the third item is
    // preselected, the details are the first thread's.
    const Dump reopened = ormic.dump("reopened.txt");
    ASSERT_NE(reopened.topmost(), nullptr);
    // The remembered position and the details come apart here: item 2 is selected while thread 1
    // is described, until something is displayed again.
    EXPECT_EQ(reopened.topmost()->control(IDC_THREAD_LIST).selected, 2);
    expectDetails(*reopened.topmost(), firstWorkerThread);

    const Dump entered = ormic.dump("entered.txt");
    ASSERT_NE(entered.topmost(), nullptr);
    // Enter came without any move in the list, so it was the remembered third item that was
    // displayed.
    expectDetails(*entered.topmost(), thirdWorkerThread);

    // A new click on the process starts the list at the top again.
    const Dump again = ormic.dump("again.txt");
    ASSERT_NE(again.topmost(), nullptr);
    EXPECT_EQ(again.topmost()->id, IDD_THREADS);
    // Had the position outlived the information dialog, this would be 2 again.
    EXPECT_EQ(again.topmost()->control(IDC_THREAD_LIST).selected, 0);
}

// A letter typed into the list is the list's: it is no mnemonic of
// "~Display", and a digit selects the thread whose id starts with it. Alt
// with the letter presses the button from the list.
TEST_F(ProcessDialogs, CharactersTypedIntoTheThreadListSelectAndPressNoButton) {
    runOn("worker", {"click-dialog " + std::to_string(IDC_THREAD_INFO), "key Tab", "key Down",
                     "key Down", "type d", dumpTo("letter.txt"), "type 2", dumpTo("digit.txt"),
                     "key Alt+D", dumpTo("alt.txt"), "click-dialog 1", "click-dialog 2"});
    const Dump letter = ormic.dump("letter.txt");
    ASSERT_NE(letter.topmost(), nullptr);
    EXPECT_EQ(letter.topmost()->id, IDD_THREADS);
    // The selection stays on the third item, and the details below still describe the first
    // thread; a "d" taken as the mnemonic would have displayed thread 3.
    EXPECT_EQ(letter.topmost()->control(IDC_THREAD_LIST).selected, 2);
    expectDetails(*letter.topmost(), firstWorkerThread);
    const Dump digit = ormic.dump("digit.txt");
    ASSERT_NE(digit.topmost(), nullptr);
    // "2" is the second item, at position 1. Typing moves the selection without displaying it, so
    // the details are still those of the first thread.
    EXPECT_EQ(digit.topmost()->control(IDC_THREAD_LIST).selected, 1);
    expectDetails(*digit.topmost(), firstWorkerThread);
    const Dump alt = ormic.dump("alt.txt");
    ASSERT_NE(alt.topmost(), nullptr);
    EXPECT_EQ(alt.topmost()->id, IDD_THREADS);
    // Alt+D displays what the digit selected: thread 2, with priority 0x21f and state 2.
    expectDetails(*alt.topmost(), Details{"0x21f", "2", "31", "worker", "Ready"});
}

TEST_F(ProcessDialogs, EscapeLeavesTheThreadsOpenAndEnterClosesThem) {
    // Enter is sent to the dialog that Escape failed to close, and the last click closes the
    // information dialog underneath.
    runOn("worker", {"click-dialog " + std::to_string(IDC_THREAD_INFO), "key Escape",
                     dumpTo("escaped.txt"), "key Enter", dumpTo("entered.txt"), "click-dialog 2"});
    const Dump escaped = ormic.dump("escaped.txt");
    ASSERT_NE(escaped.topmost(), nullptr);
    EXPECT_EQ(escaped.topmost()->id, IDD_THREADS);
    const Dump entered = ormic.dump("entered.txt");
    ASSERT_NE(entered.topmost(), nullptr);
    // The information dialog is on top again, so Enter closed one dialog and not both.
    EXPECT_EQ(entered.topmost()->id, IDD_PROCESSINFO);
}

TEST_F(ProcessDialogs, AProcessWithoutThreadsShowsTheNotFoundDisplay) {
    runOn("lonely", {dumpTo("info.txt"), "click-dialog " + std::to_string(IDC_THREAD_INFO),
                     dumpTo("opened.txt"), "click-dialog " + std::to_string(IDC_DISPLAY),
                     dumpTo("displayed.txt"), "click-dialog 1", "click-dialog 2"});
    ASSERT_NE(ormic.dump("info.txt").topmost(), nullptr);
    // The temporary Dump lives to the end of the full expression, long enough for the pointer and
    // the text taken from it.
    EXPECT_EQ(ormic.dump("info.txt").topmost()->control(IDC_THREAD_COUNT).text, "0");
    // Opening the dialog and pressing the display button must give the same picture when there is
    // nothing to select.
    for (const char* name : {"opened.txt", "displayed.txt"}) {
        SCOPED_TRACE(name);
        const Dump dump = ormic.dump(name);
        ASSERT_NE(dump.topmost(), nullptr);
        EXPECT_EQ(dump.topmost()->id, IDD_THREADS);
        EXPECT_TRUE(dump.topmost()->control(IDC_THREAD_LIST).items.empty());
        // -1 is what the dump reports for an empty selection; -2, the default of DumpControl,
        // would mean that no selection was reported at all.
        EXPECT_EQ(dump.topmost()->control(IDC_THREAD_LIST).selected, -1);
        expectDetails(*dump.topmost(), notFound);
    }
}

// The item text is read back in five characters with the terminator, so a
// five-digit id does not lead back to its thread.
TEST_F(ProcessDialogs, AFiveDigitThreadIdIsNotFoundAgain) {
    runOn("helper", {"click-dialog " + std::to_string(IDC_THREAD_INFO), dumpTo("opened.txt"),
                     "click-dialog " + std::to_string(IDC_DISPLAY), dumpTo("displayed.txt"),
                     "click-dialog 1", "click-dialog 2"});
    const Dump opened = ormic.dump("opened.txt");
    ASSERT_NE(opened.topmost(), nullptr);
    EXPECT_EQ(opened.topmost()->control(IDC_THREAD_LIST).items, std::vector<std::string>{"12345"});
    // On opening, the five-digit thread is described in full; it is the display button that goes
    // by the item's text.
    expectDetails(*opened.topmost(), {"0x100", "12345", "41", "helper", "Ready"});
    const Dump displayed = ormic.dump("displayed.txt");
    ASSERT_NE(displayed.topmost(), nullptr);
    // Four characters and the terminator leave "1234" of "12345", and no thread has that id.
    expectDetails(*displayed.topmost(), notFound);
}

struct StateCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::uint16_t state;
    const char* shown;
};

class ThreadStates : public testing::TestWithParam<StateCase> {};

TEST_P(ThreadStates, ShowTheirNameAndUnknownPastTheTable) {
    // Makes its own run instead of using ProcessDialogs, whose snapshot always gives helper the
    // default state.
    OrmicRun ormic;
    ormic.useSnapshot(workerSnapshot(GetParam().state));
    ASSERT_EQ(ormic.run({"wait-paint", "click-text helper",
                         "click-dialog " + std::to_string(IDC_THREAD_INFO),
                         "dump " + ormic.path("threads.txt"), "click-dialog 1", "click-dialog 2",
                         "key F3"}),
              0)
        << ormic.output;
    const Dump threads = ormic.dump("threads.txt");
    ASSERT_NE(threads.topmost(), nullptr);
    // Helper has a single thread, which is described as soon as the dialog opens, so no display
    // step is needed.
    EXPECT_EQ(threads.topmost()->control(IDC_STATE).text, GetParam().shown);
}

// Both ends of the named states, 0 and 7, then the first value past them and the largest that 16
// bits hold.
INSTANTIATE_TEST_SUITE_P(Codes, ThreadStates,
                         testing::Values(StateCase{"First", 0, "Start"},
                                         StateCase{"Last", 7, "Boost"},
                                         StateCase{"PastTheTable", 8, "Unknown"},
                                         StateCase{"Largest", 0xFFFF, "Unknown"}),
                         [](const testing::TestParamInfo<StateCase>& info) {
                             // Without this function the tests would be numbered instead of named.
                             return std::string(info.param.name);
                         });

// The system's own ids, wherever a dialog shows an id, on a /proc tree with
// ids wider than 16 bits, which the records key by stand-ins.
TEST(ProcessDialogIds, AreTheSystemsOwn) {
    FakeProcTree tree;
    tree.add({.pid = 1, .name = "systemd", .parentPid = 0});
    tree.add({.pid = 2, .name = "kthreadd", .parentPid = 0, .flags = 0x00208040});
    tree.add({.pid = 15, .name = "kworker/0:1", .parentPid = 2, .flags = 0x04208060});
    // Its parent, 15, has the kernel thread flag set and is not drawn by default, which the last
    // checks of this test rely on.
    tree.add({.pid = 400, .name = "modprobe", .parentPid = 15});
    tree.add({.pid = 70000, .name = "bash", .parentPid = 1, .sessionId = 70000});
    // Cut to 16 bits, 4000000 would read 2304 and its parent 70000 would read 4464, so a shortened
    // id cannot pass the checks below.
    tree.add({.pid = 4000000,
              .name = "vim",
              .parentPid = 70000,
              .sessionId = 70000,
              .threads = {{.tid = 4000000}, {.tid = 4000009}}});
    OrmicRun ormic;
    // The run reads this tree and no snapshot, so the ids come by way of the /proc reader.
    ormic.environment["PROCSTATUS_PROC"] = tree.root;
    auto dumpTo = [&](const std::string& name) { return "dump " + ormic.path(name); };
    // Only "~No" is ever answered: these pids may name real processes here.
    ASSERT_EQ(ormic.run({"wait-paint", "click-text vim", dumpTo("info.txt"),
                         "click-dialog " + std::to_string(IDC_TERMINATE), dumpTo("confirm.txt"),
                         "click-dialog 2", "click-dialog " + std::to_string(IDC_THREAD_INFO),
                         dumpTo("threads.txt"), "click-dialog 1", "click-dialog 2", "wait-paint",
                         "click-text modprobe", dumpTo("helper.txt"), "click-dialog 2", "key F3"}),
              0)
        << ormic.output;
    EXPECT_EQ(ormic.output.find("stand-in"), std::string::npos) << ormic.output;

    const Dump info = ormic.dump("info.txt");
    ASSERT_NE(info.topmost(), nullptr);
    EXPECT_EQ(info.topmost()->control(IDC_PID).text, "4000000");
    EXPECT_EQ(info.topmost()->control(IDC_PARENT_PID).text, "70000");
    const Dump confirm = ormic.dump("confirm.txt");
    ASSERT_NE(confirm.topmost(), nullptr);
    // 0x3d0900 is 4000000: the question takes the full id too, not just the decimal fields.
    EXPECT_EQ(confirm.topmost()->control(IDC_CONFIRM_TEXT).text,
              "Are you sure you want to kill process vim (0x3d0900)?");
    const Dump threads = ormic.dump("threads.txt");
    ASSERT_NE(threads.topmost(), nullptr);
    EXPECT_EQ(threads.topmost()->control(IDC_THREADS_TITLE).text,
              "Threads running in vim (0x3d0900):");
    EXPECT_EQ(threads.topmost()->control(IDC_OWNER_PID).text, "4000000");
    // A root in the picture, its parent being a hidden kernel worker, and
    // still the parent the system names.
    const Dump helper = ormic.dump("helper.txt");
    ASSERT_NE(helper.topmost(), nullptr);
    EXPECT_EQ(helper.topmost()->control(IDC_PID).text, "400");
    EXPECT_EQ(helper.topmost()->control(IDC_PARENT_PID).text, "15");
}

TEST(ProcessDialogIds, OfACaptureAreThoseItCarries) {
    BufferBuilder b;
    b.process(1, 0, 1, 1);
    // The record is keyed by 0xfffe, which the thread below uses to name its owner, and carries
    // 2345678 as the id to show. Process 1 is given no such ids.
    b.systemIds(b.process(0xfffe, 1, 1, 2), 2345678, 1, 1);
    b.module(1, "init");
    b.module(2, "server");
    b.thread(0xfffe, 1, 0x200, 2);
    b.end();
    OrmicRun ormic;
    ormic.useSnapshot(b);
    ASSERT_EQ(ormic.run({"wait-paint", "click-text server", "dump " + ormic.path("info.txt"),
                         "click-dialog 2", "key F3"}),
              0)
        << ormic.output;
    const Dump info = ormic.dump("info.txt");
    ASSERT_NE(info.topmost(), nullptr);
    // The carried id and not the key, which would read 65534.
    EXPECT_EQ(info.topmost()->control(IDC_PID).text, "2345678");
    EXPECT_EQ(info.topmost()->control(IDC_PARENT_PID).text, "1");
}

} // namespace
