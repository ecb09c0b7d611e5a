// The Threads dialog: the ids of the clicked process's threads, and the
// details of one of them. Moving the selection changes nothing until
// "~Display" (or a double click) asks for the selected thread.
#include "AppSettings.h"
#include "COLOUR.h"
#include "DialogProcs.h"
#include "DialogState.h"
#include "LeadingNumber.h"
#include "ProcessTree.h"
#include "StatusBuffer.h"
#include "SystemIds.h"

#include <cstdio>

ThreadsDialogRecord ThreadsDialog;

namespace {

// Item texts are read back into five characters, terminator included, so
// thread ids of up to four digits come back whole.
constexpr USHORT THREAD_ITEM_TEXT_SIZE = 5;

// Null shows the display for a thread that is not there.
void showThreadDetails(HWND dialog, const threadItem* thread) {
    if (thread == nullptr) {
        WinSetDlgItemShort(dialog, IDC_PRIORITY, 0, FALSE);
        WinSetDlgItemShort(dialog, IDC_TID, 0, FALSE);
        WinSetDlgItemShort(dialog, IDC_OWNER_PID, 0, FALSE);
        WinSetDlgItemText(dialog, IDC_OWNER_NAME, "Can't find thread");
        WinSetDlgItemText(dialog, IDC_STATE, "Can't find thread");
        return;
    }
    char text[80];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(thread->priority));
    WinSetDlgItemText(dialog, IDC_PRIORITY, text);
    WinSetDlgItemShort(dialog, IDC_TID, thread->tid, FALSE);
    std::snprintf(text, sizeof text, "%u", systemPidOf(thread->pid));
    WinSetDlgItemText(dialog, IDC_OWNER_PID, text);
    WinSetDlgItemText(dialog, IDC_OWNER_NAME, AppState.selectedItem->name);
    std::snprintf(text, sizeof text, "%s", threadStateName(thread->state));
    WinSetDlgItemText(dialog, IDC_STATE, text);
}

const threadItem* findThread(unsigned tid) {
    for (const threadItem* t = AppState.selectedItem->threads; t != nullptr; t = t->nextInProcess) {
        if (t->tid == tid)
            return t;
    }
    return nullptr;
}

void display(HWND dialog) {
    const SHORT selected = static_cast<SHORT>(
        SHORT1FROMMR(WinSendDlgItemMsg(dialog, IDC_THREAD_LIST, LM_QUERYSELECTION,
                                       MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), MPVOID)));
    if (selected == LIT_NONE)
        return;
    char text[THREAD_ITEM_TEXT_SIZE] = {};
    WinSendDlgItemMsg(dialog, IDC_THREAD_LIST, LM_QUERYITEMTEXT,
                      MPFROM2SHORT(static_cast<USHORT>(selected), THREAD_ITEM_TEXT_SIZE), text);
    showThreadDetails(dialog, findThread(leadingNumber(text)));
    ThreadsDialog.threadSelection = static_cast<USHORT>(selected);
}

void initialise(HWND dialog) {
    const sortedItem* item = AppState.selectedItem;
    char text[80];
    std::snprintf(text, sizeof text, "Threads running in %s (0x%x):", item->name,
                  systemPidOf(item->pid));
    WinSetDlgItemText(dialog, IDC_THREADS_TITLE, text);
    for (const threadItem* t = item->threads; t != nullptr; t = t->nextInProcess) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(t->tid));
        WinSendDlgItemMsg(dialog, IDC_THREAD_LIST, LM_INSERTITEM,
                          MPFROMSHORT(static_cast<USHORT>(LIT_END)), text);
    }
    WinSendDlgItemMsg(dialog, IDC_THREAD_LIST, LM_SELECTITEM,
                      MPFROMSHORT(ThreadsDialog.threadSelection), MPFROMLONG(TRUE));
    // The first thread, whichever item is preselected; a process without
    // threads gets the not-found display.
    showThreadDetails(dialog, item->threads);
}

} // namespace

MRESULT threadsDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        WinSetFocus(HWND_DESKTOP, dialog);
        initialise(dialog);
        return MRFROMLONG(TRUE);
    case WM_CONTROL:
        if (SHORT2FROMMP(mp1) == LN_ENTER)
            WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(IDC_DISPLAY),
                       MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        return nullptr;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: // the only way out: Escape's DID_CANCEL is ignored
            WinDismissDlg(dialog, 1);
            break;
        case IDC_DISPLAY:
            display(dialog);
            break;
        default:
            break;
        }
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}
