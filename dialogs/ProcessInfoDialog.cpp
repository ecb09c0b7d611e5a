// The Process Information dialog: name, ids and counts of the process the
// user clicked, with the way on to terminating it or listing its threads.
#include "AppSettings.h"
#include "COLOUR.h"
#include "DialogProcs.h"
#include "DialogState.h"
#include "ProcessTree.h"
#include "SystemIds.h"

#include <cstdio>

namespace {

void runNestedDialog(PFNWP procedure, USHORT dialogId) {
    WinDlgBox(HWND_DESKTOP, AppState.frameWindow, procedure, NULLHANDLE, dialogId, nullptr);
}

} // namespace

MRESULT processInfoDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        ThreadsDialog.threadSelection = 0; // a new process: the Threads list starts at the top
        WinSetFocus(HWND_DESKTOP, dialog);
        const sortedItem* item = AppState.selectedItem;
        WinSetDlgItemShort(dialog, IDC_CHILD_COUNT, item->childCount, FALSE);
        WinSetDlgItemShort(dialog, IDC_THREAD_COUNT, item->threadCount, FALSE);
        // The parent as the system knows it, also for a process that stands
        // as a root because its parent is not in the picture.
        const SystemProcessIds ids = systemIdsOf(*item);
        char text[16];
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(ids.pid));
        WinSetDlgItemText(dialog, IDC_PID, text);
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(ids.parentPid));
        WinSetDlgItemText(dialog, IDC_PARENT_PID, text);
        WinSetDlgItemText(dialog, IDC_PROCESS_NAME, item->name);
        return MRFROMLONG(TRUE);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_CANCEL:
            WinDismissDlg(dialog, 1);
            break;
        case IDC_TERMINATE:
            runNestedDialog(confirmKillDialogProc, IDD_CONFIRMKILL);
            if (AppState.processKilled != 0)
                WinDismissDlg(dialog, 1);
            break;
        case IDC_THREAD_INFO:
            runNestedDialog(threadsDialogProc, IDD_THREADS);
            break;
        default:
            break;
        }
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}
