// The confirmation before a process is terminated. "~Yes" asks the system to
// end the clicked process, and only it; the answer reaches the Process
// Information dialog through processKilled.
#include "AppSettings.h"
#include "COLOUR.h"
#include "DialogProcs.h"
#include "ProcessTree.h"
#include "SystemIds.h"

#include <cstdio>

MRESULT confirmKillDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        WinSetFocus(HWND_DESKTOP, dialog);
        const sortedItem* item = AppState.selectedItem;
        char question[80];
        std::snprintf(question, sizeof question, "Are you sure you want to kill process %s (0x%x)?",
                      item->name, systemPidOf(item->pid));
        WinSetDlgItemText(dialog, IDC_CONFIRM_TEXT, question);
        return MRFROMLONG(TRUE);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            WinDismissDlg(dialog, 1);
            // The kernel makes sure the id still names the process that was
            // clicked, so a reused id is never hit. A refusal is not reported:
            // the Process Information dialog closes either way.
            DosKillProcess(DKP_PROCESS, AppState.selectedItem->pid);
            AppState.processKilled = 1;
            break;
        case DID_CANCEL:
            WinDismissDlg(dialog, 1);
            AppState.processKilled = 0;
            break;
        default:
            break;
        }
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}
