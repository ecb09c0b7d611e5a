// In-process tests of the window core on the headless desktop (800x600):
// messages, focus, input routing, painting, frames, menus and the compositor.
#include "Backend.h"
#include "Compositor.h"
#include "Focus.h"
#include "Frame.h"
#include "Input.h"
#include "Menu.h"
#include "MessageQueue.h"
#include "Painting.h"
#include "Script.h"
#include "TitleBar.h"
#include "Window.h"
#include "dialogs/DialogRecords.h"
#include "pm/controls.h"
#include "pm/messages.h"
#include "pm/painting.h"
#include "pm/resources.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One id serves the menu, the accelerator table and the standard window's resources, so creating
// the window with this id brings in both.
constexpr USHORT IDR_FRAME = 7;
constexpr USHORT IDM_BAR = 10, IDM_FIRST = 11, IDM_OFF = 12, IDM_LAST = 13;

// Positions matter as well as ids: the tests click by index, and the separator counts. First is 0,
// the separator 1, Off 2 and Last 3.
const MenuItemTemplate pulldownItems[] = {
    {IDM_FIRST, "~First", MIS_TEXT, 0, nullptr, 0},
    {0xFFFF, nullptr, MIS_SEPARATOR, MIA_DISABLED, nullptr, 0},
    {IDM_OFF, "~Off", MIS_TEXT, MIA_DISABLED, nullptr, 0},
    {IDM_LAST, "~Last\tF9", MIS_TEXT, 0, nullptr, 0},
};
// The trailing 4 is the length of pulldownItems and has to change along with it.
const MenuItemTemplate barItems[] = {
    {IDM_BAR, "~Bar", MIS_TEXT | MIS_SUBMENU, 0, pulldownItems, 4}};
const MenuTemplate menus[] = {{IDR_FRAME, 437, barItems, 1}};
// F9 leads to the same command id as choosing Last from the menu, so that only the source in
// WM_COMMAND tells the two ways apart.
const AccelEntry accelEntries[] = {{AF_VIRTUALKEY, VK_F9, IDM_LAST}};
const AccelTableTemplate accelTables[] = {{IDR_FRAME, 437, accelEntries, 1}};
constexpr USHORT IDD_PLAIN = 20;
const DialogTemplate dialogs[] = {
    {IDD_PLAIN, FS_DLGBORDER, 0, "Plain", 10, 10, 100, 60, nullptr, 0}};

} // namespace

// Defined outside the unnamed namespaces, under its global name. Each array is followed by its
// length, and a kind of resource that is not used is given as null with 0.
const ResourceTable pmResources = {menus, 1, accelTables, 1, nullptr, 0, dialogs, 1};

namespace {

// One message as the procedure got it. The parameters are kept as raw values, so a pointer among
// them may be dead by the time a test looks; what is needed from behind it must be copied on
// arrival, as swpFlags is.
struct Received {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    USHORT swpFlags = 0; // WM_MINMAXFRAME: the flags of the SWP, which lives only for the call
};

// Shared by both window procedures and by all windows of a test, in order of arrival. messagesOf
// picks out one window and one message.
std::vector<Received> received;
// What recorderProc answers to WM_CREATE; a value other than 0 refuses the window. SetUp puts it
// back to 0.
ULONG createResult = 0;
// The update rectangle of the latest paint handled by recorderProc. Windows of the class Passer
// leave it as it was.
RECTL lastUpdate{};

// Records before it acts, so a message caused by the handling of another one comes after its
// cause. Apart from WM_FOCUSCHANGE nothing reaches the default processing, which keeps default
// effects out of the tests.
MRESULT recorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    received.push_back({hwnd, msg, mp1, mp2});
    if (msg == WM_MINMAXFRAME)
        received.back().swpFlags = static_cast<const SWP*>(PVOIDFROMMP(mp1))->fl;
    switch (msg) {
    case WM_CREATE:
        return MRFROMLONG(createResult);
    case WM_PAINT: {
        // Beginning the paint also validates the window; without that it would stay due for
        // painting and pump would keep going round. The rectangle is far larger than any window
        // here, and the clipping cuts the red down to the invalid area.
        HPS ps = WinBeginPaint(hwnd, NULLHANDLE, &lastUpdate);
        RECTL all{0, 0, 10000, 10000};
        WinFillRect(ps, &all, CLR_RED);
        WinEndPaint(ps);
        return nullptr;
    }
    case WM_FOCUSCHANGE:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
        return nullptr;
    }
}

// Records like recorderProc but leaves painting, keys and focus to the default processing.
// Unhandled keys therefore travel on to other windows, and the window paints nothing of its own,
// so tests can put their own colours on its surface.
MRESULT keyPassingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    received.push_back({hwnd, msg, mp1, mp2});
    if (msg == WM_PAINT || msg == WM_CHAR || msg == WM_FOCUSCHANGE)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    return nullptr;
}

// Windows made on the desktop are remembered and destroyed after each test, while the message
// queue and the window classes are shared by all tests in the process.
class Core : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // StdWindow derives from this class, so the function runs once for each of the two suites.
        // The static local lets the initialisation and the registering happen the first time only.
        static bool once = [] {
            WinInitialize(0);
            WinCreateMsgQueue(1, 0);
            // The 8 is the number of bytes of window words, which the test of the window words
            // relies on: a ULONG fits at offset 4 but not at 6.
            WinRegisterClass(1, "Recorder", recorderProc, 0, 8);
            WinRegisterClass(1, "Redraw", recorderProc, CS_SIZEREDRAW, 0);
            WinRegisterClass(1, "Passer", keyPassingProc, 0, 0);
            return true;
        }();
        (void)once;
    }
    void SetUp() override {
        received.clear();
        createResult = 0;
    }
    void TearDown() override {
        for (HWND hwnd : made)
            WinDestroyWindow(hwnd);
        // Runs after the destroying, so that messages and paints still waiting are used up here
        // and do not turn up in the next test.
        pump();
        // Frees the mouse in case a test stopped before it released the capture itself.
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    }

    // Remembers only windows placed directly on the desktop, since children are destroyed with
    // their parent. A standard window is not made through here and has to be added to made by its
    // test.
    HWND make(HWND parent, LONG x, LONG y, LONG cx, LONG cy, PCSZ cls = "Recorder",
              ULONG style = WS_VISIBLE, USHORT id = 0, HWND owner = NULLHANDLE) {
        HWND hwnd = WinCreateWindow(parent, cls, "", style, x, y, cx, cy, owner, HWND_TOP, id,
                                    nullptr, nullptr);
        if (parent == HWND_DESKTOP)
            made.push_back(hwnd);
        return hwnd;
    }

    // Handles everything that is waiting, paints included, and returns.
    static void pump() {
        // Looks for work before asking for a message, because WinGetMsg would wait when there is
        // none. The limit of 1000 rounds ends the loop even if a window never validates itself.
        for (int i = 0; i < 1000 && (!queueIsEmpty() || paintPending()); ++i) {
            QMSG m;
            // WinGetMsg answers FALSE for WM_QUIT; that message is dropped and the loop goes on
            // with the rest.
            if (!WinGetMsg(1, &m, NULLHANDLE, 0, 0))
                continue;
            WinDispatchMsg(1, &m);
        }
    }

    static std::vector<Received> messagesOf(HWND hwnd, ULONG msg) {
        std::vector<Received> kept;
        for (const Received& r : received)
            if (r.hwnd == hwnd && r.msg == msg)
                kept.push_back(r);
        return kept;
    }

    std::vector<HWND> made;
};

TEST_F(Core, CreateIsSentDuringCreationWithTheControlData) {
    int data = 5;
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, "Recorder", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP,
                                1, &data, nullptr);
    made.push_back(hwnd);
    // Exactly one message: creating a window that is not visible sends WM_CREATE and nothing else
    // to it before the call returns.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg, WM_CREATE);
    EXPECT_EQ(received[0].hwnd, hwnd);
    EXPECT_EQ(received[0].mp1, &data);
}

TEST_F(Core, CreateRefusedByTheProcedureMakesNoWindow) {
    createResult = 1;
    HWND hwnd = make(HWND_DESKTOP, 0, 0, 10, 10);
    EXPECT_EQ(hwnd, NULLHANDLE);
    ASSERT_GE(received.size(), 1u);
    // The procedure was given a handle during creation, but the refusal ends that window, so the
    // handle noted then must no longer be valid.
    EXPECT_FALSE(WinIsWindow(1, received[0].hwnd));
}

// The first child made is answered as QW_TOP and the last as QW_BOTTOM, and QW_NEXT runs from the
// one to the other, although make passes HWND_TOP for each of them.
TEST_F(Core, RelationsFollowCreationOrder) {
    HWND parent = make(HWND_DESKTOP, 0, 0, 100, 100);
    HWND a = make(parent, 0, 0, 10, 10, "Recorder", WS_VISIBLE, 1);
    HWND b = make(parent, 0, 0, 10, 10, "Recorder", WS_VISIBLE, 2);
    HWND c = make(parent, 0, 0, 10, 10, "Recorder", WS_VISIBLE, 3);
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP, FALSE), a);
    EXPECT_EQ(WinQueryWindow(parent, QW_BOTTOM, FALSE), c);
    EXPECT_EQ(WinQueryWindow(a, QW_NEXT, FALSE), b);
    EXPECT_EQ(WinQueryWindow(b, QW_NEXT, FALSE), c);
    EXPECT_EQ(WinQueryWindow(c, QW_NEXT, FALSE), NULLHANDLE);
    EXPECT_EQ(WinQueryWindow(b, QW_PREV, FALSE), a);
    EXPECT_EQ(WinQueryWindow(b, QW_PARENT, FALSE), parent);
    EXPECT_EQ(WinQueryWindow(parent, QW_PARENT, FALSE), HWND_DESKTOP);
    EXPECT_EQ(WinWindowFromID(parent, 2), b);
    EXPECT_EQ(WinWindowFromID(parent, 9), NULLHANDLE);
    EXPECT_EQ(WinQueryWindowUShort(c, QWS_ID), 3);
}

TEST_F(Core, WindowWordsTextAndClassName) {
    HWND hwnd = make(HWND_DESKTOP, 0, 0, 10, 10);
    EXPECT_TRUE(WinSetWindowULong(hwnd, 4, 0xDEADBEEF));
    EXPECT_EQ(WinQueryWindowULong(hwnd, 4), 0xDEADBEEFu);
    // A ULONG at offset 6 would take bytes 6 to 9 and the class has only 0 to 7, so the call is
    // refused.
    EXPECT_FALSE(WinSetWindowULong(hwnd, 6, 1)) << "past the class's 8 bytes";
    int user = 0;
    EXPECT_TRUE(WinSetWindowPtr(hwnd, QWP_USER, &user));
    EXPECT_EQ(WinQueryWindowPtr(hwnd, QWP_USER), &user);
    EXPECT_EQ(WinQueryWindowULong(hwnd, QWL_STYLE) & WS_VISIBLE, WS_VISIBLE);

    // Gets the first paint out of the way, so that the single WM_PAINT counted below comes from
    // the new text.
    pump();
    received.clear();
    WinSetWindowText(hwnd, "Hello");
    char text[4];
    // The size counts the terminator: four bytes hold "Hel", and 3 is returned. The length asked
    // for next is that of the whole text, 5.
    EXPECT_EQ(WinQueryWindowText(hwnd, sizeof text, text), 3);
    EXPECT_STREQ(text, "Hel");
    EXPECT_EQ(WinQueryWindowTextLength(hwnd), 5);
    pump();
    EXPECT_EQ(messagesOf(hwnd, WM_PAINT).size(), 1u) << "new text repaints";

    char name[32];
    ASSERT_TRUE(WinQueryClassName(hwnd, sizeof name, name));
    EXPECT_STREQ(name, "Recorder");
}

TEST_F(Core, PaintsAreCoalescedAndParentsComeFirst) {
    HWND parent = make(HWND_DESKTOP, 0, 0, 100, 100);
    HWND child = make(parent, 10, 10, 20, 20);
    pump();
    received.clear();
    // The child is made invalid twice and before its parent, and the message is posted last. Even
    // so the posted message comes first, as paints wait until the queue is empty; then the parent
    // paints, then the child, once each.
    WinInvalidateRect(child, nullptr, FALSE);
    WinInvalidateRect(parent, nullptr, FALSE);
    WinInvalidateRect(child, nullptr, FALSE);
    WinPostMsg(child, WM_USER, nullptr, nullptr);
    pump();
    std::vector<std::pair<HWND, ULONG>> order;
    for (const Received& r : received)
        order.emplace_back(r.hwnd, r.msg);
    EXPECT_EQ(order, (std::vector<std::pair<HWND, ULONG>>{
                         {child, WM_USER}, {parent, WM_PAINT}, {child, WM_PAINT}}));
}

TEST_F(Core, DefaultProcessingOfPaintValidates) {
    HWND hwnd = make(HWND_DESKTOP, 0, 0, 30, 30, "Passer");
    pump();
    EXPECT_EQ(messagesOf(hwnd, WM_PAINT).size(), 1u);
    // A paint still due here would mean that the default processing had not validated the window,
    // and pump would have repeated WM_PAINT up to its limit.
    EXPECT_FALSE(paintPending());
}

TEST_F(Core, BeginPaintIsClippedToTheInvalidArea) {
    HWND hwnd = make(HWND_DESKTOP, 0, 0, 40, 40);
    pump();
    Window* w = windowOf(hwnd);
    // Repaint a picture we can tell apart from the red of the procedure.
    std::fill(w->surface.pixels.begin(), w->surface.pixels.end(), 0x000000u);
    // The right and top edges do not belong to the rectangle: it covers x from 10 to 19 and y from
    // 5 to 14. The pixels checked below are its two opposite corners and the nearest ones outside
    // it.
    RECTL part{10, 5, 20, 15};
    WinInvalidateRect(hwnd, &part, FALSE);
    pump();
    EXPECT_EQ(lastUpdate.xLeft, 10);
    EXPECT_EQ(lastUpdate.yBottom, 5);
    EXPECT_EQ(lastUpdate.xRight, 20);
    EXPECT_EQ(lastUpdate.yTop, 15);
    EXPECT_EQ(pixelAt(w->surface, 10, 5), 0xFF0000u);
    EXPECT_EQ(pixelAt(w->surface, 19, 14), 0xFF0000u);
    EXPECT_EQ(pixelAt(w->surface, 20, 14), 0x000000u);
    EXPECT_EQ(pixelAt(w->surface, 9, 5), 0x000000u);
    EXPECT_EQ(pixelAt(w->surface, 10, 15), 0x000000u);
}

// Growing from 30 to 50 wide at the same height leaves only the strip from x 30 to 50 new. A class
// with CS_SIZEREDRAW is painted whole all the same, from x 0.
TEST_F(Core, SizeChangesInvalidateByClassStyle) {
    struct Case {
        PCSZ cls;
        RECTL expected; // the update rectangle of the paint that follows
    };
    const Case cases[] = {
        {"Redraw", {0, 0, 50, 40}}, {"Recorder", {30, 0, 50, 40}}, // only what is new
    };
    for (const Case& c : cases) {
        HWND hwnd = make(HWND_DESKTOP, 0, 0, 30, 40, c.cls);
        pump();
        received.clear();
        // With SWP_SIZE alone, only the width and height count. WM_SIZE arrives within the call,
        // the old size in its first parameter and the new one in the second.
        WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 50, 40, SWP_SIZE);
        auto sizes = messagesOf(hwnd, WM_SIZE);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(LONGFROMMP(sizes[0].mp1), LONGFROMMP(MPFROM2SHORT(30, 40)));
        EXPECT_EQ(LONGFROMMP(sizes[0].mp2), LONGFROMMP(MPFROM2SHORT(50, 40)));
        pump();
        EXPECT_EQ(messagesOf(hwnd, WM_PAINT).size(), 1u) << c.cls;
        EXPECT_EQ(lastUpdate.xLeft, c.expected.xLeft) << c.cls;
        EXPECT_EQ(lastUpdate.xRight, c.expected.xRight) << c.cls;
        EXPECT_EQ(lastUpdate.yTop, c.expected.yTop) << c.cls;
    }
}

TEST_F(Core, FocusChangeGoesToTheLosingThenTheGainingWindow) {
    HWND top = make(HWND_DESKTOP, 0, 0, 100, 100);
    HWND a = make(top, 0, 0, 10, 10);
    HWND b = make(top, 20, 0, 10, 10);
    // Gives the focus to the first child beforehand, so that the change under test has a window to
    // lose it; the messages of this first step are then cleared.
    WinSetFocus(HWND_DESKTOP, a);
    received.clear();
    WinSetFocus(HWND_DESKTOP, b);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
    // Window, message, the other window concerned, and 1 for gaining or 0 for losing. The losing
    // window gets both its messages before the gaining one gets any.
    std::vector<std::tuple<HWND, ULONG, HWND, ULONG>> got;
    for (const Received& r : received)
        if (r.msg == WM_FOCUSCHANGE || r.msg == WM_SETFOCUS)
            got.emplace_back(r.hwnd, r.msg, HWNDFROMMP(r.mp1), LONGFROMMP(r.mp2));
    using T = std::tuple<HWND, ULONG, HWND, ULONG>;
    EXPECT_EQ(got, (std::vector<T>{T{a, WM_FOCUSCHANGE, b, 0}, T{a, WM_SETFOCUS, b, 0},
                                   T{b, WM_FOCUSCHANGE, a, 1}, T{b, WM_SETFOCUS, a, 1}}));
}

TEST_F(Core, UnhandledKeysGoToTheOwnerElseTheParent) {
    HWND top = make(HWND_DESKTOP, 0, 0, 100, 100, "Passer");
    HWND owner = make(top, 50, 50, 10, 10, "Passer");
    HWND owned = make(top, 0, 0, 10, 10, "Passer", WS_VISIBLE, 0, owner);
    HWND orphan = make(top, 20, 0, 10, 10, "Passer");
    struct Case {
        HWND focus;
        std::vector<HWND> reached;
    };
    // A key that nobody handles goes from the focus window to its owner and from there to the
    // owner's parent. A window without an owner passes it straight to its parent.
    const Case cases[] = {{owned, {owned, owner, top}}, {orphan, {orphan, top}}};
    for (const Case& c : cases) {
        WinSetFocus(HWND_DESKTOP, c.focus);
        pump();
        received.clear();
        pmInputKey(KC_CHAR, 'q', 0);
        pump();
        std::vector<HWND> reached;
        for (const Received& r : received)
            if (r.msg == WM_CHAR)
                reached.push_back(r.hwnd);
        EXPECT_EQ(reached, c.reached);
    }
}

TEST_F(Core, ButtonsGoToTheDeepestEnabledWindowUnderThePoint) {
    HWND top = make(HWND_DESKTOP, 100, 100, 200, 200);
    HWND child = make(top, 10, 10, 100, 100);
    HWND grandChild = make(child, 20, 20, 30, 30);
    make(top, 150, 150, 40, 40, "Recorder", 0);                       // hidden
    make(top, 150, 10, 40, 40, "Recorder", WS_VISIBLE | WS_DISABLED); // disabled
    pump();
    struct Case {
        LONG x, y;
        HWND target; // NULLHANDLE: nobody
        LONG localX, localY;
    };
    // Points are given in the top window and expected in the target. The grandchild begins at 10 +
    // 20 = 30, so (35, 40) is its (5, 10) and (59, 59) its last pel. One pel further the child
    // gets the press at 60 - 10 = 50. The disabled child at (160, 20) swallows the press instead
    // of letting its parent have it.
    const Case cases[] = {
        {5, 5, top, 5, 5},           {15, 15, child, 5, 5},
        {35, 40, grandChild, 5, 10}, {59, 59, grandChild, 29, 29},
        {60, 60, child, 50, 50},     {160, 160, top, 160, 160}, // the hidden child is passed over
        {160, 20, NULLHANDLE, 0, 0},
    };
    for (const Case& c : cases) {
        received.clear();
        pmInputButton(top, c.x, c.y, true, false);
        pump();
        std::vector<Received> downs;
        for (const Received& r : received)
            if (r.msg == WM_BUTTON1DOWN)
                downs.push_back(r);
        if (c.target == NULLHANDLE) {
            EXPECT_TRUE(downs.empty()) << c.x << "," << c.y;
            continue;
        }
        ASSERT_EQ(downs.size(), 1u) << c.x << "," << c.y;
        EXPECT_EQ(downs[0].hwnd, c.target) << c.x << "," << c.y;
        EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(downs[0].mp1)), c.localX);
        EXPECT_EQ(static_cast<SHORT>(SHORT2FROMMP(downs[0].mp1)), c.localY);
        // Releases the button before the next point is tried, so that each press starts with the
        // button up.
        pmInputButton(top, c.x, c.y, false, false);
        pump();
    }
}

TEST_F(Core, DisabledTopLevelWindowTakesNoInput) {
    HWND top = make(HWND_DESKTOP, 0, 0, 100, 100);
    HWND child = make(top, 10, 10, 50, 50);
    // The child is enabled and has the focus; being inside a disabled top-level window is enough
    // to keep both the mouse and the keys from it.
    WinSetFocus(HWND_DESKTOP, child);
    WinEnableWindow(top, FALSE);
    pump();
    received.clear();
    pmInputButton(top, 20, 20, true, false);
    pmInputButton(top, 20, 20, false, false);
    pmInputKey(KC_CHAR, 'a', 0);
    pump();
    EXPECT_TRUE(received.empty());
    WinEnableWindow(top, TRUE);
    pump();
    received.clear();
    // The focus is not set again: it stayed with the child while the window was disabled, so the
    // key reaches it at once.
    pmInputKey(KC_CHAR, 'a', 0);
    pump();
    EXPECT_EQ(messagesOf(child, WM_CHAR).size(), 1u);
}

TEST_F(Core, CaptureTakesTheMouseWherever) {
    HWND top = make(HWND_DESKTOP, 0, 0, 100, 100);
    HWND a = make(top, 10, 10, 20, 20);
    HWND other = make(HWND_DESKTOP, 300, 300, 50, 50);
    pump();
    WinSetCapture(HWND_DESKTOP, a);
    received.clear();
    // Pressed over another top-level window, yet the capturing child gets the message, with
    // coordinates that may lie far outside its own area.
    pmInputButton(other, 5, 5, true, false);
    pump();
    auto downs = messagesOf(a, WM_BUTTON1DOWN);
    ASSERT_EQ(downs.size(), 1u);
    // (305, 305) on the desktop is (295, 295) from a's corner at (10, 10).
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(downs[0].mp1)), 295);
    EXPECT_EQ(static_cast<SHORT>(SHORT2FROMMP(downs[0].mp1)), 295);
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
}

TEST_F(Core, SecondPressCloseByIsADoubleClick) {
    HWND top = make(HWND_DESKTOP, 0, 0, 100, 100);
    pump();
    struct Case {
        LONG secondX;
        ULONG secondDown;
    };
    // The first press is at x 10. A second one 2 pels away counts as a double click, one 10 pels
    // away as a new single press.
    for (Case c : {Case{12, WM_BUTTON1DBLCLK}, Case{20, WM_BUTTON1DOWN}}) {
        received.clear();
        pmInputButton(top, 10, 10, true, false);
        pmInputButton(top, 10, 10, false, false);
        pmInputButton(top, c.secondX, 10, true, false);
        pmInputButton(top, c.secondX, 10, false, false);
        pump();
        std::vector<ULONG> order;
        // The range runs from press through release to double click and leaves out whatever else
        // the window receives.
        for (const Received& r : received)
            if (r.msg >= WM_BUTTON1DOWN && r.msg <= WM_BUTTON1DBLCLK)
                order.push_back(r.msg);
        EXPECT_EQ(order,
                  (std::vector<ULONG>{WM_BUTTON1DOWN, WM_BUTTON1UP, c.secondDown, WM_BUTTON1UP}));
        // A press elsewhere, so that the next case starts afresh.
        inputButton(top, 50, 50, true, false, true);
        inputButton(top, 50, 50, false, false, true);
        pump();
    }
}

TEST_F(Core, DestroySendsDestroyToTheWindowBeforeItsChildren) {
    HWND top = make(HWND_DESKTOP, 0, 0, 100, 100);
    HWND child = make(top, 0, 0, 10, 10);
    HWND grandChild = make(child, 0, 0, 5, 5);
    WinSetFocus(HWND_DESKTOP, grandChild);
    received.clear();
    // The test destroys the window itself, so TearDown must not be left with the dead handle.
    made.clear();
    EXPECT_TRUE(WinDestroyWindow(top));
    std::vector<HWND> destroyed;
    for (const Received& r : received)
        if (r.msg == WM_DESTROY)
            destroyed.push_back(r.hwnd);
    // Each window hears of its end before those inside it, so a procedure handling WM_DESTROY can
    // still count on its children being there.
    EXPECT_EQ(destroyed, (std::vector<HWND>{top, child, grandChild}));
    for (HWND hwnd : {top, child, grandChild})
        EXPECT_FALSE(WinIsWindow(1, hwnd));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), NULLHANDLE);
    EXPECT_FALSE(WinPostMsg(child, WM_USER, nullptr, nullptr));
}

TEST_F(Core, ChildrenAreComposedOverTheirParentAndClippedToIt) {
    HWND top = make(HWND_DESKTOP, 0, 0, 40, 40, "Passer");
    // Sticks out of its parent by 10 pels to the right and to the top: only the part from 30 to 39
    // may show, and the composed picture must stay 40 wide.
    HWND child = make(top, 30, 30, 20, 20, "Passer");
    pump();
    Window* t = windowOf(top);
    Window* c = windowOf(child);
    std::fill(t->surface.pixels.begin(), t->surface.pixels.end(), 0x111111u);
    std::fill(c->surface.pixels.begin(), c->surface.pixels.end(), 0x222222u);
    // The surfaces were filled directly, without any drawing call, so the compositor has to be
    // told that the picture is out of date.
    markChanged(*t);
    composeTopLevel(*t);
    ASSERT_EQ(t->composed.width, 40);
    EXPECT_EQ(pixelAt(t->composed, 29, 29), 0x111111u);
    EXPECT_EQ(pixelAt(t->composed, 30, 30), 0x222222u);
    EXPECT_EQ(pixelAt(t->composed, 39, 39), 0x222222u);
}

TEST_F(Core, DrawingOnAParentOutsidePaintShowsOverItsChildren) {
    // As a dialog fills a sample rectangle where a static control lies.
    HWND top = make(HWND_DESKTOP, 0, 0, 40, 40, "Passer");
    HWND child = make(top, 10, 10, 10, 10, "Passer");
    pump();
    Window* c = windowOf(child);
    std::fill(c->surface.pixels.begin(), c->surface.pixels.end(), 0x222222u);
    HPS ps = WinGetPS(top);
    // From 12 to 15 in the parent is 2 to 5 in the child, which begins at 10. The fill must land
    // in the child's own surface: (2, 2) and (4, 4) turn red, and (5, 5) lies just outside.
    RECTL sample{12, 12, 15, 15};
    WinFillRect(ps, &sample, CLR_RED);
    WinReleasePS(ps);
    EXPECT_EQ(pixelAt(c->surface, 2, 2), 0xFF0000u);
    EXPECT_EQ(pixelAt(c->surface, 4, 4), 0xFF0000u);
    EXPECT_EQ(pixelAt(c->surface, 5, 5), 0x222222u);
    Window* t = windowOf(top);
    // The composed picture lays children over their parent, so the red shows here only because it
    // was drawn into the child as well.
    composeTopLevel(*t);
    EXPECT_EQ(pixelAt(t->composed, 13, 13), 0xFF0000u);
}

// A backend of the test's own: the core reaches it only through its record.
std::vector<std::pair<HWND, bool>> shownViews; // window, visible
// Handles in the order in which the core told the backend that they are gone. Like shownViews it
// lives at file level, where functions without captures can reach it.
std::vector<HWND> forgotten;

const Backend recordingBackend{
    .name = "recording",
    .open = [] { return Status::success(); },
    .close = [] {},
    .desktopSize =
        [] {
            // Differs from the 800 by 600 of the headless desktop, so that the width shows which
            // backend answered.
            return SIZEL{640, 480};
        },
    .show = [](const TopLevelView& view) { shownViews.emplace_back(view.hwnd, view.visible); },
    .forget = [](HWND hwnd) { forgotten.push_back(hwnd); },
    .wait = nullptr,
    .wake = nullptr,
    .scale = [] { return 1; },
    .managerDecorates = true,
};

TEST_F(Core, AnotherBackendRecordIsShownEveryChangeAndToldOfDestroyedWindows) {
    // Put back at the end, before TearDown destroys and pumps. The checks in between are all
    // EXPECT, which carry on after a failure; an ASSERT would return early and leave the recording
    // backend in place.
    const Backend* before = windowSystem.backend;
    windowSystem.backend = &recordingBackend;
    shownViews.clear();
    forgotten.clear();
    EXPECT_EQ(desktopSize().cx, 640);
    HWND top = make(HWND_DESKTOP, 0, 0, 40, 40, "Passer");
    HWND hidden = make(HWND_DESKTOP, 50, 50, 40, 40, "Passer", 0);
    pump();
    presentChangedWindows();
    EXPECT_NE(std::find(shownViews.begin(), shownViews.end(), std::pair{top, true}),
              shownViews.end());
    for (const auto& [hwnd, visible] : shownViews)
        EXPECT_NE(hwnd, hidden); // never shown, so never made
    // Hiding counts as a change too: the backend is shown the window once more, now with visible
    // false.
    WinShowWindow(top, FALSE);
    presentChangedWindows();
    EXPECT_EQ(shownViews.back(), (std::pair{top, false}));
    // This window never appeared, so the backend holds nothing for it and must not be told of its
    // end.
    WinDestroyWindow(hidden);
    WinDestroyWindow(top);
    made.clear();
    EXPECT_EQ(forgotten, std::vector<HWND>{top}); // only what the backend was shown
    windowSystem.backend = before;
}

constexpr USHORT IDC_DESTROY_DIALOG = 30;

// Destroys its own dialog on a command, and keeps WM_DESTROY to itself
// rather than passing it on to WinDefDlgProc.
MRESULT selfDestroyingDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == IDC_DESTROY_DIALOG) {
        // The handle is dead once this returns, so the procedure leaves at once and does not pass
        // the message on to WinDefDlgProc.
        WinDestroyWindow(dialog);
        return nullptr;
    }
    if (msg == WM_DESTROY)
        return nullptr;
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

// WinDefDlgProc never sees WM_DESTROY here, so the removal of the dialog's record must not depend
// on it. Tried twice: with a message sent directly, and with one handled inside the modal loop.
TEST_F(Core, ADialogsRecordGoesWithItsWindowThoughItsProcedureKeepsTheDestroy) {
    const MPARAM destroy = MPFROMSHORT(IDC_DESTROY_DIALOG);
    const MPARAM source = MPFROM2SHORT(CMDSRC_OTHER, FALSE);
    HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, selfDestroyingDialogProc, NULLHANDLE,
                             IDD_PLAIN, nullptr);
    ASSERT_NE(dialog, NULLHANDLE);
    ASSERT_NE(dialogRecord(dialog), nullptr);
    // Sent, so the dialog has been destroyed by its own procedure by the time the call returns.
    WinSendMsg(dialog, WM_COMMAND, destroy, source);
    EXPECT_FALSE(WinIsWindow(1, dialog));
    ASSERT_EQ(dialogRecord(dialog), nullptr) << "a record kept would hold the loop below";

    // Destroyed under its modal loop: the loop ends with the window.
    dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, selfDestroyingDialogProc, NULLHANDLE, IDD_PLAIN,
                        nullptr);
    ASSERT_NE(dialog, NULLHANDLE);
    // Posted rather than sent: it waits in the queue until WinProcessDlg is running, so that the
    // dialog disappears under its loop.
    WinPostMsg(dialog, WM_COMMAND, destroy, source);
    // Nobody dismissed the dialog with a result, so the loop has none to hand back and reports
    // DID_ERROR.
    EXPECT_EQ(WinProcessDlg(dialog), DID_ERROR);
    EXPECT_FALSE(WinIsWindow(1, dialog));
    EXPECT_EQ(dialogRecord(dialog), nullptr);
}

// Adds a visible standard window to the fixture. Its client is of the class Recorder, so commands
// and frame messages that reach the client can be looked up in received.
class StdWindow : public Core {
  protected:
    void SetUp() override {
        Core::SetUp();
        ULONG flags = 0xCC3F;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Recorder", "Std", 0,
                                   NULLHANDLE, IDR_FRAME, &client);
        // Not created through make, so it is added by hand for TearDown to destroy; the parts
        // inside the frame go with it.
        made.push_back(frame);
        pump();
    }
    // Clicks at a point of a window, through the input path.
    void clickAt(HWND hwnd, LONG x, LONG y) {
        Window* w = windowOf(hwnd);
        Window* top = topLevelOf(*w);
        POINTL o = desktopOrigin(*w);
        POINTL t = desktopOrigin(*top);
        // The input path takes points relative to the top-level window, so the distance between
        // the two origins is added. A window at desktop (60, 200) inside one at (50, 188), clicked
        // at (5, 5), gives (15, 17).
        inputButton(top->handle, o.x - t.x + x, o.y - t.y + y, true, false, false);
        inputButton(top->handle, o.x - t.x + x, o.y - t.y + y, false, false, false);
        pump();
    }
    void clickItem(HWND menu, int index) {
        // Clicks the middle of the item, which keeps the point clear of the neighbouring items.
        RECTL r = menuItemRect(menu, index);
        clickAt(menu, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
    }
    // Pairs of command id and source, from the client's messages alone and in order of arrival.
    std::vector<std::pair<USHORT, USHORT>> commands() {
        std::vector<std::pair<USHORT, USHORT>> got;
        for (const Received& r : messagesOf(client, WM_COMMAND))
            got.emplace_back(SHORT1FROMMP(r.mp1), SHORT1FROMMP(r.mp2));
        return got;
    }
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
};

TEST_F(StdWindow, FrameHoldsItsPartsAtTheShellPosition) {
    ASSERT_NE(client, NULLHANDLE);
    EXPECT_EQ(WinQueryWindow(client, QW_PARENT, FALSE), frame);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_NE(WinWindowFromID(frame, FID_MENU), NULLHANDLE);
    EXPECT_NE(WinWindowFromID(frame, FID_TITLEBAR), NULLHANDLE);
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
    EXPECT_EQ(swp.cx, 500); // 5/8 of 800 by 600, 1/16 in from the top left
    EXPECT_EQ(swp.cy, 375);
    EXPECT_EQ(swp.x, 50);
    // The origin is at the bottom, so the distance from the top is taken off the height: 600 - 375
    // - 37 = 188. The 37 is a sixteenth of 600, 37.5, cut to a whole number.
    EXPECT_EQ(swp.y, 600 - 375 - 37);
    // Creating a visible standard window gives the focus to its client and not to the frame.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    RECTL r;
    WinQueryWindowRect(client, &r);
    EXPECT_EQ(r.xRight, 500 - 8);
}

TEST_F(StdWindow, MenuItemChosenWithTheMouse) {
    HWND bar = WinWindowFromID(frame, FID_MENU);
    clickItem(bar, 0);
    HWND pulldown = openPulldown();
    ASSERT_NE(pulldown, NULLHANDLE);
    // Neither of these two clicks may choose anything or close the pull-down; the handle compared
    // below must still be the same one.
    clickItem(pulldown, 1); // the separator
    clickItem(pulldown, 2); // disabled
    EXPECT_EQ(openPulldown(), pulldown);
    EXPECT_TRUE(commands().empty());
    clickItem(pulldown, 3);
    // Choosing closes the pull-down, and its window is destroyed rather than kept hidden for the
    // next time.
    EXPECT_EQ(openPulldown(), NULLHANDLE);
    EXPECT_EQ(commands(), (std::vector<std::pair<USHORT, USHORT>>{{IDM_LAST, CMDSRC_MENU}}));
    EXPECT_FALSE(WinIsWindow(1, pulldown));
}

// Pels of an item's left margin that differ from its corner's: the check mark.
int markPels(HWND pulldown, int index) {
    const RECTL r = menuItemRect(pulldown, index);
    const Window* w = windowOf(pulldown);
    // One pel in from the lower left corner, where no mark is expected, so the count does not
    // depend on the actual background colour.
    const std::uint32_t background = pixelAt(w->surface, r.xLeft + 1, r.yBottom + 1);
    int count = 0;
    for (LONG x = r.xLeft; x < r.xLeft + 10; ++x)
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            count += pixelAt(w->surface, x, y) != background;
    return count;
}

TEST_F(StdWindow, ItemAttributesAreSetAskedDrawnAndDumped) {
    HWND bar = WinWindowFromID(frame, FID_MENU);
    // The TRUE beside the id lets the bar look in its pull-downs too. The answer holds just those
    // attributes of the mask that are set.
    auto query = [&](USHORT id, USHORT mask) {
        return SHORT1FROMMR(
            WinSendMsg(bar, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(mask, 0)));
    };
    // The mask says which attributes to change and the value what they become, so a mask with
    // value 0 clears them. The result tells whether the item was found.
    auto set = [&](USHORT id, BOOL inPulldowns, USHORT mask, USHORT value) {
        return SHORT1FROMMR(WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(id, inPulldowns),
                                       MPFROM2SHORT(mask, value)));
    };
    EXPECT_EQ(query(IDM_FIRST, MIA_CHECKED), 0);
    EXPECT_EQ(query(IDM_OFF, MIA_DISABLED | MIA_CHECKED), MIA_DISABLED) << "as the template says";
    // With FALSE only the bar's own items are looked at, and IDM_BAR is the only one there.
    EXPECT_FALSE(set(IDM_FIRST, FALSE, MIA_CHECKED, MIA_CHECKED)) << "not in the bar itself";
    EXPECT_FALSE(set(99, TRUE, MIA_CHECKED, MIA_CHECKED)) << "no such item";
    EXPECT_TRUE(set(IDM_FIRST, TRUE, MIA_CHECKED, MIA_CHECKED));
    EXPECT_EQ(query(IDM_FIRST, MIA_CHECKED | MIA_DISABLED), MIA_CHECKED);

    clickItem(bar, 0);
    HWND pulldown = openPulldown();
    ASSERT_NE(pulldown, NULLHANDLE);
    EXPECT_GT(markPels(pulldown, 0), 4);
    EXPECT_EQ(markPels(pulldown, 3), 0);
    // The separator is left out but still counted, so the numbers go 0, 2, 3 and match the indexes
    // used by clickItem.
    EXPECT_EQ(menuDumpItems(pulldown), "item 0 \"~First\" checked\n"
                                       "item 2 \"~Off\"\n"
                                       "item 3 \"~Last\tF9\"\n");
    // Changed while the pull-down is open, it is drawn anew; the pull-down
    // hands the message to its bar.
    EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(pulldown, MM_SETITEMATTR, MPFROM2SHORT(IDM_FIRST, TRUE),
                                        MPFROM2SHORT(MIA_CHECKED, 0))));
    pump();
    EXPECT_EQ(markPels(pulldown, 0), 0);
    // Attributes decide what can be chosen.
    EXPECT_TRUE(set(IDM_LAST, TRUE, MIA_DISABLED, MIA_DISABLED));
    // Last has just been disabled, so the click does nothing and the pull-down stays open for the
    // next one.
    clickItem(pulldown, 3);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(set(IDM_OFF, TRUE, MIA_DISABLED, 0));
    clickItem(pulldown, 2);
    EXPECT_EQ(commands(), (std::vector<std::pair<USHORT, USHORT>>{{IDM_OFF, CMDSRC_MENU}}));
}

TEST_F(StdWindow, ControlWithALetterIsNoMnemonicInAnOpenPulldown) {
    HWND bar = WinWindowFromID(frame, FID_MENU);
    clickItem(bar, 0);
    ASSERT_NE(openPulldown(), NULLHANDLE);
    received.clear();
    // The letter is the mnemonic of Last, but with Ctrl held it must neither choose the item nor
    // close the pull-down. The same key without Ctrl then chooses it, small letter or not.
    pmInputKey(KC_CHAR | KC_CTRL, 'l', 0);
    pump();
    EXPECT_TRUE(commands().empty());
    EXPECT_NE(openPulldown(), NULLHANDLE);
    pmInputKey(KC_CHAR, 'l', 0);
    pump();
    EXPECT_EQ(commands(), (std::vector<std::pair<USHORT, USHORT>>{{IDM_LAST, CMDSRC_MENU}}));
}

TEST_F(StdWindow, PressOutsideThePulldownClosesIt) {
    HWND bar = WinWindowFromID(frame, FID_MENU);
    clickItem(bar, 0);
    ASSERT_NE(openPulldown(), NULLHANDLE);
    received.clear();
    // The client lies under this point, yet the press is used up by closing the menu and does not
    // reach it.
    clickAt(client, 300, 20);
    EXPECT_EQ(openPulldown(), NULLHANDLE);
    EXPECT_TRUE(messagesOf(client, WM_BUTTON1DOWN).empty()) << "the press only closed the menu";
    EXPECT_TRUE(commands().empty());
}

TEST_F(StdWindow, AcceleratorComesBeforeTheFocusWindow) {
    received.clear();
    // The client has the focus but gets no WM_CHAR: the accelerator table turns the key into a
    // command first.
    pmInputKey(KC_VIRTUALKEY, 0, VK_F9);
    pump();
    EXPECT_EQ(commands(), (std::vector<std::pair<USHORT, USHORT>>{{IDM_LAST, CMDSRC_ACCELERATOR}}));
    EXPECT_TRUE(messagesOf(client, WM_CHAR).empty());
}

TEST_F(StdWindow, TitleBarBoxesMinimiseMaximiseRestoreAndClose) {
    Window* title = windowOf(WinWindowFromID(frame, FID_TITLEBAR));
    ASSERT_NE(title, nullptr);
    // Finds the title bar and works out the box anew on each press, because every change of the
    // frame's size moves the boxes.
    auto press = [&](TitleBox box) {
        Window* t = windowOf(WinWindowFromID(frame, FID_TITLEBAR));
        RECTL r = titleBoxRect(*t, box);
        ASSERT_FALSE(rectIsEmpty(r));
        clickAt(t->handle, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
    };
    // The messages add up over the steps, so the last one belongs to the latest press; 0 means
    // that none has come.
    auto lastMinMax = [&]() -> USHORT {
        auto all = messagesOf(client, WM_MINMAXFRAME);
        return all.empty() ? 0 : all.back().swpFlags;
    };
    SWP before;
    WinQueryWindowPos(frame, &before);

    press(TitleBox::maximise);
    EXPECT_EQ(lastMinMax(), SWP_MAXIMIZE);
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    EXPECT_EQ(swp.cx, 800);
    EXPECT_EQ(swp.cy, 600);
    EXPECT_EQ(swp.fl, SWP_MAXIMIZE);

    press(TitleBox::maximise); // now the restore box
    EXPECT_EQ(lastMinMax(), SWP_RESTORE);
    WinQueryWindowPos(frame, &swp);
    EXPECT_EQ(swp.cx, before.cx);
    EXPECT_EQ(swp.y, before.y);

    press(TitleBox::minimise);
    EXPECT_EQ(lastMinMax(), SWP_MINIMIZE);
    EXPECT_FALSE(WinIsWindowVisible(client));
    // The normal place stays known while minimised.
    EXPECT_EQ(static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_XRESTORE)), before.x);
    EXPECT_EQ(static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_YRESTORE)), before.y);
    EXPECT_EQ(static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_CXRESTORE)), before.cx);
    EXPECT_EQ(static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_CYRESTORE)), before.cy);
    WinQueryWindowPos(frame, &swp);
    EXPECT_EQ(swp.fl, SWP_MINIMIZE);
    EXPECT_LT(swp.cy, 40);
    // Cleared so that the single WM_PAINT counted below is the one caused by showing the client
    // again.
    received.clear();
    press(TitleBox::minimise); // restores
    EXPECT_EQ(lastMinMax(), SWP_RESTORE);
    EXPECT_TRUE(WinIsWindowVisible(client));
    EXPECT_EQ(messagesOf(client, WM_PAINT).size(), 1u) << "shown again, so painted";

    received.clear();
    press(TitleBox::close);
    // The request goes to the client, whose procedure answers it without destroying anything, so
    // the window is still there for TearDown.
    EXPECT_EQ(messagesOf(client, WM_CLOSE).size(), 1u);
}

TEST_F(Core, HiddenStandardWindowIsPlacedShownAndActivatedInOneStep) {
    ULONG flags = 0xCC3F;
    HWND hiddenClient = NULLHANDLE;
    HWND hidden = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Recorder", "", 0, NULLHANDLE,
                                     IDR_FRAME, &hiddenClient);
    made.push_back(hidden);
    pump();
    EXPECT_FALSE(WinIsWindowVisible(hiddenClient));
    // The client was created, but nothing is painted while the window is hidden.
    EXPECT_TRUE(messagesOf(hiddenClient, WM_PAINT).empty());
    EXPECT_EQ(messagesOf(hiddenClient, WM_CREATE).size(), 1u);

    // One call has to place, size, show and activate the window. The client is then painted once,
    // at its final size, and not once for each step.
    EXPECT_TRUE(WinSetWindowPos(hidden, HWND_TOP, 30, 40, 300, 200, 0x008F));
    pump();
    SWP swp;
    WinQueryWindowPos(hidden, &swp);
    EXPECT_EQ(swp.x, 30);
    EXPECT_EQ(swp.y, 40);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
    EXPECT_TRUE(WinIsWindowVisible(hiddenClient));
    EXPECT_EQ(messagesOf(hiddenClient, WM_PAINT).size(), 1u);
    // The call names the frame, but the focus ends up in the client.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), hiddenClient);
    EXPECT_EQ(desktopWindow().children.back(), hidden) << "on top";
}

// Needs no window, so it stands outside the fixtures. A name gives the flags, the character and
// the virtual key that a real key press would carry.
TEST(ScriptKeys, NamesMapToKeys) {
    struct Case {
        const char* name;
        USHORT flags, character, virtualKey;
    };
    // Letters with Alt or Ctrl come out small however they are written, while a capital alone is
    // kept and sets the shift flag. Enter and Escape carry both a character and a virtual key, and
    // Shift+Tab becomes a key of its own.
    const Case cases[] = {
        {"F1", KC_VIRTUALKEY, 0, VK_F1},
        {"F12", KC_VIRTUALKEY, 0, VK_F12},
        {"Enter", KC_VIRTUALKEY | KC_CHAR, '\r', VK_NEWLINE},
        {"Escape", KC_VIRTUALKEY | KC_CHAR, 0x1B, VK_ESC},
        {"Shift+Tab", KC_VIRTUALKEY | KC_SHIFT, 0, VK_BACKTAB},
        {"Down", KC_VIRTUALKEY, 0, VK_DOWN},
        {"Alt+O", KC_CHAR | KC_ALT, 'o', 0},
        {"Alt+F4", KC_VIRTUALKEY | KC_ALT, 0, VK_F4},
        {"Ctrl+F", KC_CHAR | KC_CTRL, 'f', 0},
        {"Ctrl+c", KC_CHAR | KC_CTRL, 'c', 0},
        {"q", KC_CHAR, 'q', 0},
        {"Q", KC_CHAR | KC_SHIFT, 'Q', 0},
        {"7", KC_CHAR, '7', 0},
    };
    for (const Case& c : cases) {
        KeyPress key;
        ASSERT_TRUE(keyFromName(c.name, &key)) << c.name;
        EXPECT_EQ(key.flags, c.flags) << c.name;
        EXPECT_EQ(key.character, c.character) << c.name;
        EXPECT_EQ(key.virtualKey, c.virtualKey) << c.name;
    }
    // Refused are function keys outside 1 to 12, a modifier without a key and more than one
    // letter. Names are case-sensitive, so "enter" fails where "Enter" works, and Ctrl takes
    // neither digits nor function keys although "7" and "Alt+F4" are valid.
    for (const char* bad :
         {"", "F13", "F0", "Fx", "Alt+", "ab", "Ctrl+", "Ctrl+1", "Ctrl+ab", "Ctrl+F3", "enter"}) {
        KeyPress key;
        EXPECT_FALSE(keyFromName(bad, &key)) << bad;
    }
}

} // namespace
