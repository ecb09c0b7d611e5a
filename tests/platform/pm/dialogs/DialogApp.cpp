// A small program that opens one of its test dialogs and writes what its
// dialog procedures receive to a log, one line a message, so that scripts
// can drive the dialogs and tests can check what reached the program.
//
//   pm_dialogapp SCENARIO LOGFILE [stay]
//
// SCENARIO: statics, entry, buttons, nocancel, lists, nested, missing.
// After the dialog returns the program ends, or with "stay" waits for F3.
#include "DialogAppIds.h"

#include "pm/controls.h"
#include "pm/messages.h"
#include "pm/painting.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Opened once in main. It stays null when the file cannot be opened, and logLine then drops its
// lines.
std::FILE* logFile = nullptr;
HWND frameWindow = NULLHANDLE;
HWND clientWindow = NULLHANDLE;
const char* scenario = "";
bool stay = false;

void logLine(const std::string& line) {
    if (logFile == nullptr)
        return;
    std::fprintf(logFile, "%s\n", line.c_str());
    // Flushed line by line, so the log is complete up to the last event even if the program is
    // ended early.
    std::fflush(logFile);
}

std::string number(long value) {
    return std::to_string(value);
}

// "control ID CODE" and whether mp2 names the reporting control.
void logControl(const char* who, HWND dialog, MPARAM mp1, MPARAM mp2) {
    USHORT id = SHORT1FROMMP(mp1);
    // The suffix appears only on a mismatch, so an expected line such as "buttons control 227 1"
    // also proves that mp2 held the right window handle.
    bool fromControl = HWNDFROMMP(mp2) == WinWindowFromID(dialog, id);
    logLine(std::string(who) + " control " + number(id) + " " + number(SHORT2FROMMP(mp1)) +
            (fromControl ? "" : " wrong-window"));
}

// The low half of mp1 is the command id, the low half of mp2 its source: the tests see 1 for a
// pressed button and 0 for Escape.
void logCommand(const char* who, MPARAM mp1, MPARAM mp2) {
    logLine(std::string(who) + " command " + number(SHORT1FROMMP(mp1)) + " source " +
            number(SHORT1FROMMP(mp2)));
}

void logPosition(const char* what, HWND hwnd) {
    // Zeroed first, so a query that fills nothing in logs zeros rather than indeterminate values.
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    logLine(std::string("pos ") + what + " " + number(swp.x) + " " + number(swp.y) + " " +
            number(swp.cx) + " " + number(swp.cy));
}

// Passes every message on, commands included, so WinDefDlgProc dismisses
// with the command id.
MRESULT staticsDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        logLine("statics initdlg");
        logPosition("dialog", dialog);
        // Controls are logged under their decimal ids and the dialog under "dialog";
        // loggedPosition in the tests searches for exactly these names.
        for (USHORT id : {IDC_LEFT_TEXT, IDC_CENTRED_TEXT, IDC_WRAPPED_TEXT, IDC_FILLED_RECT})
            logPosition(std::to_string(id).c_str(), WinWindowFromID(dialog, id));
    } else if (msg == WM_COMMAND) {
        logCommand("statics", mp1, mp2);
    }
    // WM_INITDLG goes to the default handling too, so the procedure claims no focus and the first
    // tab stop gets it.
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

void logField(HWND dialog, USHORT id, BOOL isSigned) {
    // A marker for a failed conversion: text that is no number leaves it alone and the line reads
    // "99 FALSE".
    SHORT value = 99;
    BOOL ok = WinQueryDlgItemShort(dialog, id, &value, isSigned);
    char text[64];
    WinQueryDlgItemText(dialog, id, sizeof text, text);
    // The query fills a SHORT in either case. An unsigned 65535 arrives there as -1, and the cast
    // to USHORT turns it back into 65535 before printing.
    logLine("field " + number(id) + " " + number(isSigned ? value : static_cast<USHORT>(value)) +
            (ok ? " TRUE" : " FALSE") + " \"" + text + "\"");
}

MRESULT entryDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        logLine("entry initdlg");
        // Focus on the dialog itself means no field has it yet, so the first Tab of a script
        // enters the first field. Returning TRUE below tells the dialog manager that the focus is
        // already set; with FALSE it would pick the first tab stop.
        WinSetFocus(HWND_DESKTOP, dialog);
        WinSetDlgItemShort(dialog, IDC_UNSIGNED_FIELD, 65535, FALSE);
        // The parameter is unsigned, so -2 travels as 65534; the TRUE makes it show as "-2" again.
        WinSetDlgItemShort(dialog, IDC_SIGNED_FIELD, static_cast<USHORT>(-2), TRUE);
        return MRFROMLONG(TRUE);
    case WM_CONTROL:
        return nullptr; // EN_CHANGE for every key: not worth a line
    case WM_COMMAND:
        logCommand("entry", mp1, mp2);
        // The fields are read before WinDismissDlg, while the dialog is still up. Escape or Cancel
        // closes it without any field lines.
        if (SHORT1FROMMP(mp1) == DID_OK) {
            logField(dialog, IDC_UNSIGNED_FIELD, FALSE);
            logField(dialog, IDC_SIGNED_FIELD, TRUE);
            logField(dialog, IDC_TEXT_FIELD, FALSE);
            logField(dialog, IDC_EMPTY_FIELD, FALSE);
        }
        WinDismissDlg(dialog, SHORT1FROMMP(mp1));
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}

MRESULT buttonsDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        logLine("buttons initdlg");
        WinSetFocus(HWND_DESKTOP, dialog);
        // Posted, not sent, so the click is handled after WM_INITDLG has returned, and its
        // WM_CONTROL line follows "buttons initdlg".
        WinPostMsg(WinWindowFromID(dialog, IDC_BLUE), BM_CLICK, MPVOID, MPVOID);
        // Sets the state directly instead of clicking, so each radio group starts with one checked
        // button, reached by a different route.
        WinSendDlgItemMsg(dialog, IDC_SMALL, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
        return MRFROMLONG(TRUE);
    case WM_CONTROL:
        logControl("buttons", dialog, mp1, mp2);
        return nullptr;
    case WM_COMMAND:
        logCommand("buttons", mp1, mp2);
        // Other commands are logged but leave the dialog open, so one script can press several
        // buttons in a row.
        if (SHORT1FROMMP(mp1) == DID_CANCEL)
            WinDismissDlg(dialog, DID_CANCEL);
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}

// Only its OK button closes it: the cancel command of Escape is ignored.
MRESULT noCancelDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        logLine("nocancel initdlg");
        WinSetFocus(HWND_DESKTOP, dialog);
        return MRFROMLONG(TRUE);
    case WM_COMMAND:
        logCommand("nocancel", mp1, mp2);
        if (SHORT1FROMMP(mp1) == DID_OK)
            WinDismissDlg(dialog, DID_OK);
        // Commands must not fall through to WinDefDlgProc, which would dismiss the dialog with the
        // command id, Escape's included.
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}

// maxLength counts the terminating zero: 5 turns "Entry 2" into "Entr". It must not exceed the 80
// bytes of the buffer, which starts empty so that a failed query gives "".
std::string itemText(HWND dialog, USHORT list, SHORT index, USHORT maxLength) {
    char text[80] = "";
    WinSendDlgItemMsg(dialog, list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, maxLength),
                      MPFROMP(text));
    return text;
}

SHORT selectionOf(HWND dialog, USHORT list) {
    // SHORT1FROMMR yields an unsigned value; the cast restores the negative LIT_NONE that
    // mainListSelected compares with.
    return static_cast<SHORT>(SHORT1FROMMR(
        WinSendDlgItemMsg(dialog, list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
}

// Selecting in the main list refills the detail list and selects its first
// item, the way a face list drives a size list.
void mainListSelected(HWND dialog) {
    SHORT selected = selectionOf(dialog, IDC_MAIN_LIST);
    SHORT top = static_cast<SHORT>(
        SHORT1FROMMR(WinSendDlgItemMsg(dialog, IDC_MAIN_LIST, LM_QUERYTOPINDEX, MPVOID, MPVOID)));
    logLine("main selected " + number(selected) + " top " + number(top) + " \"" +
            itemText(dialog, IDC_MAIN_LIST, selected, 80) + "\" cut \"" +
            itemText(dialog, IDC_MAIN_LIST, selected, 5) + "\"");
    // The lack of a selection is still logged above, but the detail list keeps its contents.
    if (selected == LIT_NONE)
        return;
    WinSendDlgItemMsg(dialog, IDC_DETAIL_LIST, LM_DELETEALL, MPVOID, MPVOID);
    for (const char* suffix : {" a", " b", " c"}) {
        std::string text = "detail " + number(selected) + suffix;
        WinSendDlgItemMsg(dialog, IDC_DETAIL_LIST, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                          MPFROMP(text.c_str()));
    }
    // Sent, so the detail list reports LN_SELECT before this call returns: "detail selected 0" is
    // logged while the main list's notification is still being handled. The nesting ends there,
    // because the detail branch of listsDialogProc only logs.
    WinSendDlgItemMsg(dialog, IDC_DETAIL_LIST, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
}

// The "begins" and "returns" lines bracket the call, so notifications logged between them are
// known to have arrived during it.
void selectLogged(HWND dialog, SHORT index) {
    logLine("select " + number(index) + " begins");
    MRESULT done = WinSendDlgItemMsg(dialog, IDC_MAIN_LIST, LM_SELECTITEM, MPFROMSHORT(index),
                                     MPFROMSHORT(TRUE));
    logLine("select " + number(index) + " returns " + number(LONGFROMMR(done)));
}

MRESULT listsDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        logLine("lists initdlg");
        WinSetFocus(HWND_DESKTOP, dialog);
        for (int i = 0; i < 11; ++i) {
            std::string text = "Entry " + number(i);
            WinSendDlgItemMsg(dialog, IDC_MAIN_LIST, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                              MPFROMP(text.c_str()));
        }
        // Goes in after the eleven entries and shifts those from index 2 on: "Entry 2" moves to
        // index 3 and "Entry 10" to 11, twelve items in all.
        WinSendDlgItemMsg(dialog, IDC_MAIN_LIST, LM_INSERTITEM, MPFROMSHORT(2),
                          MPFROMP("Inserted"));
        selectLogged(dialog, 3);
        // An index past the last item: the tests expect a return of 0 and no notification.
        selectLogged(dialog, 99);
        return MRFROMLONG(TRUE);
    case WM_CONTROL:
        logControl("lists", dialog, mp1, mp2);
        if (SHORT2FROMMP(mp1) == LN_SELECT &&
            HWNDFROMMP(mp2) == WinWindowFromID(dialog, IDC_MAIN_LIST))
            mainListSelected(dialog);
        if (SHORT2FROMMP(mp1) == LN_SELECT &&
            HWNDFROMMP(mp2) == WinWindowFromID(dialog, IDC_DETAIL_LIST)) {
            SHORT selected = selectionOf(dialog, IDC_DETAIL_LIST);
            logLine("detail selected " + number(selected) + " \"" +
                    itemText(dialog, IDC_DETAIL_LIST, selected, 80) + "\"");
        }
        return nullptr;
    case WM_COMMAND:
        logCommand("lists", mp1, mp2);
        if (SHORT1FROMMP(mp1) == DID_OK || SHORT1FROMMP(mp1) == DID_CANCEL)
            WinDismissDlg(dialog, SHORT1FROMMP(mp1));
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}

USHORT focusId() {
    return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID);
}

// Set by the outer dialog's WM_INITDLG, which runs before an inner dialog can be opened, and read
// by the inner one to log whether its opener is enabled.
HWND outerDialog = NULLHANDLE;

MRESULT innerDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        // mp2 of WM_INITDLG carries the last argument of WinDlgBox, here a pointer to the caller's
        // local variable. A null pointer is logged as -1.
        const int* parameter = static_cast<const int*>(PVOIDFROMMP(mp2));
        logLine("inner initdlg parameter " + number(parameter != nullptr ? *parameter : -1));
        WinSetFocus(HWND_DESKTOP, dialog);
        return MRFROMLONG(TRUE);
    }
    case WM_COMMAND:
        // While it runs, neither the dialog it came from nor the main window takes input.
        logLine("inner command " + number(SHORT1FROMMP(mp1)) + " source " +
                number(SHORT1FROMMP(mp2)) + " outer enabled " +
                number(WinIsWindowEnabled(outerDialog)) + " main enabled " +
                number(WinIsWindowEnabled(frameWindow)));
        // The results 7 and 8 differ from the command ids 1 and 2, so the log shows that the value
        // given to WinDismissDlg is what came back. The quit button dismisses nothing and ends the
        // message loops instead.
        if (SHORT1FROMMP(mp1) == DID_OK)
            WinDismissDlg(dialog, 7);
        else if (SHORT1FROMMP(mp1) == DID_CANCEL)
            WinDismissDlg(dialog, 8);
        else if (SHORT1FROMMP(mp1) == IDC_QUIT)
            WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}

// Leaves the focus to the platform: the first tab stop gets it.
MRESULT outerDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        outerDialog = dialog;
        // mp1 of WM_INITDLG names the window that is to receive the focus; the tests expect the id
        // of the Open button, 251.
        logLine("outer initdlg first " + number(WinQueryWindowUShort(HWNDFROMMP(mp1), QWS_ID)));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        logCommand("outer", mp1, mp2);
        if (SHORT1FROMMP(mp1) == IDC_OPEN) {
            // A local is enough, since WinDlgBox does not return until the inner dialog has ended.
            int parameter = 42;
            ULONG result = WinDlgBox(HWND_DESKTOP, frameWindow, innerDialogProc, NULLHANDLE,
                                     IDD_INNER, &parameter);
            // Taken after the inner dialog is gone: the focus should be back on the button that
            // opened it and this dialog enabled, but the main window still disabled, because this
            // dialog is itself modal.
            logLine("inner returned " + number(static_cast<long>(result)) + " focus " +
                    number(focusId()) + " outer enabled " + number(WinIsWindowEnabled(dialog)) +
                    " main enabled " + number(WinIsWindowEnabled(frameWindow)));
        } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinDismissDlg(dialog, 5);
        }
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}

struct Scenario {
    const char* name;
    ULONG dialogId;
    PFNWP proc;
};

// The "missing" entry pairs a real procedure with an id that no template has, so its WinDlgBox
// call fails before the procedure sees a message.
const Scenario scenarios[] = {
    {"statics", IDD_STATICS, staticsDialogProc},  {"entry", IDD_ENTRY, entryDialogProc},
    {"buttons", IDD_BUTTONS, buttonsDialogProc},  {"nocancel", IDD_NOCANCEL, noCancelDialogProc},
    {"lists", IDD_LISTS, listsDialogProc},        {"nested", IDD_OUTER, outerDialogProc},
    {"missing", IDD_MISSING, noCancelDialogProc},
};

void runScenario() {
    for (const Scenario& s : scenarios) {
        if (std::strcmp(s.name, scenario) != 0)
            continue;
        // Blocks until the dialog ends. The null module handle selects the program's own
        // resources.
        ULONG result =
            WinDlgBox(HWND_DESKTOP, frameWindow, s.proc, NULLHANDLE, s.dialogId, nullptr);
        // Logged once the dialog has ended, to show that the focus and the enabled state were
        // handed back to the main window.
        logLine("result " + number(static_cast<long>(result)) + " focus on client " +
                number(WinQueryFocus(HWND_DESKTOP) == clientWindow) + " main enabled " +
                number(WinIsWindowEnabled(frameWindow)));
        break;
    }
    // Also reached for an unknown scenario name, which therefore logs only "quit". With "stay" the
    // main loop runs on until F3.
    if (!stay)
        WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
}

MRESULT clientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_USER:
        runScenario();
        return nullptr;
    case WM_PAINT: {
        RECTL all;
        HPS ps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        WinQueryWindowRect(hwnd, &all);
        WinFillRect(ps, &all, CLR_WHITE);
        WinEndPaint(ps);
        return nullptr;
    }
    case WM_BUTTON1DOWN:
        logLine("client click");
        return MRFROMLONG(TRUE);
    case WM_CHAR:
        // The key code in mp2 counts only when KC_VIRTUALKEY is set, and releases are skipped so
        // that one press of F3 gives one line.
        if (!(SHORT1FROMMP(mp1) & KC_KEYUP) && (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) &&
            SHORT2FROMMP(mp2) == VK_F3) {
            logLine("client F3");
            WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
            return MRFROMLONG(TRUE);
        }
        break;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pm_dialogapp SCENARIO LOGFILE [stay]\n");
        return 2;
    }
    scenario = argv[1];
    logFile = std::fopen(argv[2], "w");
    stay = argc > 3 && std::strcmp(argv[3], "stay") == 0;

    HAB hab = WinInitialize(0);
    if (hab == NULLHANDLE) {
        std::fprintf(stderr, "dialogapp: %s\n", pmStartupError());
        return 1;
    }
    HMQ queue = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "DialogApp", clientWindowProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    frameWindow = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "DialogApp", "Dialog test",
                                     0, NULLHANDLE, 0, &clientWindow);
    WinSetWindowPos(frameWindow, HWND_TOP, 600, 300, 400, 300,
                    SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    // runScenario later checks that the focus has returned to this window.
    WinSetFocus(HWND_DESKTOP, clientWindow);
    // Posted rather than called, so the scenario starts from inside the message loop below.
    WinPostMsg(clientWindow, WM_USER, MPVOID, MPVOID);

    QMSG message;
    while (WinGetMsg(hab, &message, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &message);
    // The tests require this as the last line of the log, so nothing may be logged during the
    // teardown that follows.
    logLine("quit");

    WinDestroyWindow(frameWindow);
    WinDestroyMsgQueue(queue);
    WinTerminate(hab);
    if (logFile != nullptr)
        std::fclose(logFile);
    return 0;
}
