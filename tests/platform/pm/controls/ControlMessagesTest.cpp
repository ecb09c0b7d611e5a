// The controls' messages in this process: list box items and selection,
// the notifications and their order, and radio groups. The owner records
// what reaches it.
#include "pm/controls.h"
#include "pm/fonts.h"
#include "pm/messages.h"
#include "pm/painting.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Lines the owner's procedure appends in order of arrival. SetUp empties it before each test, and
// a test empties it again to leave out the reports of its own preparation.
std::vector<std::string> received;
// Set by makeList once creation has returned; the owner's procedure asks for the selection only
// when the report comes from this window.
HWND listUnderTest = NULLHANDLE;
// Makes the owner delete all items from inside the selection report. SetUp resets it, so one
// test's choice does not carry over to the next.
bool emptyListOnSelect = false;

// Turns each notification into one line of text, so that tests compare content and order at once.
// "control 40 1 selection 1" means control id 40, notification code 1, and item 1 selected at the
// moment of the report.
MRESULT recorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL) {
        HWND from = HWNDFROMMP(mp2);
        std::string line = "control " + std::to_string(SHORT1FROMMP(mp1)) + " " +
                           std::to_string(SHORT2FROMMP(mp1));
        // The window handle and the id in the message must name the same child. A mismatch
        // lengthens the line, and the exact comparison in the test then fails.
        if (from != WinWindowFromID(hwnd, SHORT1FROMMP(mp1)))
            line += " wrong-window";
        if (SHORT2FROMMP(mp1) == LN_SELECT && from == listUnderTest) {
            // Asked while the list is still reporting, so the line shows whether the list had
            // updated its selection before it told the owner. The cast to SHORT turns the 16-bit
            // answer for no selection into -1.
            SHORT selected = static_cast<SHORT>(
                SHORT1FROMMR(WinSendMsg(from, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
            line += " selection " + std::to_string(selected);
            if (emptyListOnSelect)
                WinSendMsg(from, LM_DELETEALL, MPVOID, MPVOID);
        }
        received.push_back(line);
        return nullptr;
    }
    if (msg == WM_COMMAND) {
        // The item or button id comes first, then the source of the command from the second
        // parameter.
        received.push_back("command " + std::to_string(SHORT1FROMMP(mp1)) + " " +
                           std::to_string(SHORT1FROMMP(mp2)));
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class ControlMessages : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Put in the environment before WinInitialize runs, so that the setting is there from the
        // first call into the library.
        setenv("PM_BACKEND", "headless", 1);
        hab = WinInitialize(0);
        queue = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "Recorder", recorderProc, 0, 0);
    }

    void SetUp() override {
        received.clear();
        emptyListOnSelect = false;
        owner = WinCreateWindow(HWND_DESKTOP, "Recorder", "", 0, 0, 0, 300, 200, NULLHANDLE,
                                HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(owner, NULLHANDLE);
    }

    void TearDown() override { WinDestroyWindow(owner); }

    // The recorder window is both parent and owner, so the list's notifications reach recorderProc
    // and the list is destroyed along with it. The id 40 is the number the expected lines begin
    // with.
    HWND makeList() {
        HWND list = WinCreateWindow(owner, WC_LISTBOX, "", WS_VISIBLE, 10, 10, 100, 60, owner,
                                    HWND_TOP, 40, nullptr, nullptr);
        listUnderTest = list;
        return list;
    }

    static LONG send(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        return static_cast<LONG>(LONGFROMMR(WinSendMsg(hwnd, msg, mp1, mp2)));
    }

    // The cast passes a negative position on as its 16-bit pattern: LIT_END, which is -1, travels
    // as 0xFFFF.
    static void insert(HWND list, SHORT at, const char* text) {
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(at)), MPFROMP(text));
    }

    // Reads the list back through its own messages, one item at a time. The 80 bytes include the
    // terminator, so a text of more than 79 characters would come back cut.
    static std::vector<std::string> items(HWND list) {
        std::vector<std::string> all;
        LONG count = send(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID);
        for (LONG i = 0; i < count; ++i) {
            char text[80];
            WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof text),
                       MPFROMP(text));
            all.push_back(text);
        }
        return all;
    }

    static SHORT selection(HWND list) {
        return static_cast<SHORT>(
            SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
    }

    static inline HAB hab = NULLHANDLE;
    static inline HMQ queue = NULLHANDLE;
    HWND owner = NULLHANDLE;
};

TEST_F(ControlMessages, ItemsGoAtTheEndOrAtAnIndexAndTheSelectionFollowsThem) {
    HWND list = makeList();
    insert(list, LIT_END, "b");
    insert(list, LIT_END, "d");
    // Inserting at 1 pushes "d" from 1 to 2, which gives b, c, d; inserting at 0 then moves all
    // three up by one.
    insert(list, 1, "c");
    insert(list, 0, "a");
    insert(list, 99, "e"); // past the end: appended
    EXPECT_EQ(items(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(selection(list), LIT_NONE);

    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
    // The selection just made was reported to the owner; that line has to go, because the check
    // below expects no report from inserting and deleting.
    received.clear();
    insert(list, 0, "first");
    EXPECT_EQ(selection(list), 3); // still "c"
    // Removes "a", which "first" had pushed to index 1. The result is the number of items left:
    // six less one is 5. "c" moves down from 3 to 2, and the selection with it.
    EXPECT_EQ(send(list, LM_DELETEITEM, MPFROMSHORT(1), MPVOID), 5);
    EXPECT_EQ(selection(list), 2);
    // Now the selected item itself goes. The selection is dropped rather than handed to a
    // neighbour.
    send(list, LM_DELETEITEM, MPFROMSHORT(2), MPVOID);
    EXPECT_EQ(selection(list), LIT_NONE);
    EXPECT_TRUE(received.empty()) << "changes of the items report nothing";

    send(list, LM_DELETEALL, MPVOID, MPVOID);
    EXPECT_EQ(send(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID), 0);
}

TEST_F(ControlMessages, SelectingReportsToTheOwnerBeforeTheMessageReturns) {
    HWND list = makeList();
    for (const char* text : {"one", "two", "three"})
        insert(list, LIT_END, text);

    EXPECT_EQ(send(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE)), TRUE);
    // Checked straight after the send with no message loop in between, so a notification that was
    // posted instead of sent would be missing here.
    ASSERT_EQ(received, (std::vector<std::string>{"control 40 1 selection 1"}));

    // No such item: nothing changes and nothing is reported.
    for (SHORT index : {SHORT{3}, SHORT{99}, SHORT{-5}}) {
        // With three items the valid indexes are 0 to 2: 3 is the first one past the end, and -5
        // covers a negative index passed as a 16-bit pattern.
        EXPECT_EQ(
            send(list, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(index)), MPFROMSHORT(TRUE)),
            FALSE);
    }
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(selection(list), 1);

    // Taking the selection away is reported with the same notification code as setting it; the
    // owner can tell the two apart only by asking for the selection.
    send(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(FALSE));
    EXPECT_EQ(received.back(), "control 40 1 selection -1");
    EXPECT_EQ(selection(list), LIT_NONE);
}

TEST_F(ControlMessages, AClickSelectsTheItemUnderThePointerAndADoubleClickEntersIt) {
    HWND list = makeList(); // 100 x 60 pels
    for (const char* text : {"one", "two", "three"})
        insert(list, LIT_END, text);
    RECTL rect;
    WinQueryWindowRect(list, &rect);
    LONG rowHeight = 0;
    {
        // The second row lies one row height below the top, inside the border.
        HPS ps = WinGetPS(list);
        POINTL box[TXTBOX_COUNT];
        GpiQueryTextBox(ps, 1, "X", TXTBOX_COUNT, box);
        rowHeight = box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y;
        WinReleasePS(ps);
    }
    // The origin is at the bottom, so rows are counted down from the top: one pel of border, one
    // whole row, then half of the second. With rows of 16 pels in a list 60 high this is 60 - 1 -
    // 16 - 8 = 35, the middle of the row from 27 to 43.
    USHORT y = static_cast<USHORT>(rect.yTop - 1 - rowHeight - rowHeight / 2);
    // A double click arrives as press, release, double click, release. The second press adds a
    // report with code 5 but does not report the selection again, as item 1 is already selected.
    WinSendMsg(list, WM_BUTTON1DOWN, MPFROM2SHORT(20, y), MPVOID);
    WinSendMsg(list, WM_BUTTON1UP, MPFROM2SHORT(20, y), MPVOID);
    WinSendMsg(list, WM_BUTTON1DBLCLK, MPFROM2SHORT(20, y), MPVOID);
    WinSendMsg(list, WM_BUTTON1UP, MPFROM2SHORT(20, y), MPVOID);
    EXPECT_EQ(received, (std::vector<std::string>{"control 40 1 selection 1", "control 40 5"}));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), list);
}

TEST_F(ControlMessages, AnOwnerMayEmptyTheListWhileTheSelectionIsReported) {
    HWND list = makeList();
    for (const char* text : {"one", "two"})
        insert(list, LIT_END, text);
    emptyListOnSelect = true;
    // The owner's deletion runs inside this call. When the list resumes, its item 1 no longer
    // exists, so nothing after the report may rely on the index or the count from before it.
    send(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    EXPECT_EQ(send(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID), 0);
    EXPECT_EQ(selection(list), LIT_NONE);
    WinUpdateWindow(list); // paints the emptied list
}

TEST_F(ControlMessages, ItemTextIsCutToTheLengthIncludingTheTerminator) {
    HWND list = makeList();
    insert(list, LIT_END, "12345678");
    // The length passed in counts the terminator, the result does not: 9 bytes hold all eight
    // characters, 8 bytes hold seven. An index without an item, 1 or -1 here, gives an empty
    // string and 0.
    struct Case {
        SHORT index;
        USHORT maxLength;
        const char* text;
        LONG result;
    } cases[] = {
        {0, 80, "12345678", 8}, {0, 9, "12345678", 8}, {0, 8, "1234567", 7}, {0, 5, "1234", 4},
        {0, 1, "", 0},          {1, 80, "", 0},        {-1, 80, "", 0},
    };
    for (const Case& c : cases) {
        char buffer[80];
        // Filled with a visible character, so that a terminator the list fails to write shows up
        // as extra text in the comparison.
        std::memset(buffer, 'X', sizeof buffer);
        LONG result =
            send(list, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(c.index), c.maxLength),
                 MPFROMP(buffer));
        EXPECT_EQ(result, c.result) << c.index << " " << c.maxLength;
        EXPECT_STREQ(buffer, c.text) << c.index << " " << c.maxLength;
    }
    char untouched[4] = "XYZ";
    // With room for nothing, not even the terminator may be written, so the buffer keeps its
    // content.
    EXPECT_EQ(send(list, LM_QUERYITEMTEXT, MPFROM2SHORT(0, 0), MPFROMP(untouched)), 0);
    EXPECT_STREQ(untouched, "XYZ");
}

TEST_F(ControlMessages, AClickedRadioButtonIsTheOnlyCheckedOneOfItsGroup) {
    auto button = [&](USHORT id, ULONG style) {
        return WinCreateWindow(owner, WC_BUTTON, "x", WS_VISIBLE | style, 0, 0, 40, 20, owner,
                               HWND_TOP, id, nullptr, nullptr);
    };
    // WS_GROUP opens a group that lasts until the next button with that style: buttons 1 to 3 form
    // one group, and button 4 starts another.
    HWND first = button(1, BS_AUTORADIOBUTTON | WS_GROUP);
    HWND second = button(2, BS_AUTORADIOBUTTON);
    HWND third = button(3, BS_AUTORADIOBUTTON);
    HWND otherGroup = button(4, BS_AUTORADIOBUTTON | WS_GROUP);
    HWND push = button(5, BS_PUSHBUTTON);
    auto checked = [](HWND b) { return send(b, BM_QUERYCHECK, MPVOID, MPVOID); };

    // Checks one button in each group, so that the click below has one to clear in its own group
    // and one to leave alone in the other.
    send(first, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    send(otherGroup, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    EXPECT_TRUE(received.empty()) << "BM_SETCHECK reports nothing";

    send(third, BM_CLICK, MPVOID, MPVOID);
    EXPECT_EQ(checked(first), 0);
    EXPECT_EQ(checked(second), 0);
    EXPECT_EQ(checked(third), 1);
    EXPECT_EQ(checked(otherGroup), 1);
    // A push button keeps no check state, and it reports with WM_COMMAND where the radio button
    // sends WM_CONTROL.
    send(push, BM_CLICK, MPVOID, MPVOID);
    EXPECT_EQ(checked(push), 0);
    EXPECT_EQ(received, (std::vector<std::string>{"control 3 1", "command 5 1"}));
}

} // namespace
