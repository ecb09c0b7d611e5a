// WinDefDlgProc: what a dialog procedure passes on. Commands dismiss the
// dialog, the keyboard is handled as dialogs do, and the rest goes to the
// frame's own procedure (painting the background and the border).
#include "dialogs/DialogKeys.h"
#include "dialogs/DialogRecords.h"
#include "pm/controls.h"
#include "pm/messages.h"
#include "pm/types.h"

MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        WinDismissDlg(dialog, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CONTROL:
        return nullptr;
    case WM_CLOSE:
        WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    case WM_CHAR:
        // Keys stop at the dialog: its owner is disabled while it runs.
        return MRFROMLONG(dialogKey(dialog, mp1, mp2) ? TRUE : FALSE);
    default:
        break;
    }
    DialogRecord* record = dialogRecord(dialog);
    PFNWP frameProc = record != nullptr ? record->frameProc : nullptr;
    return frameProc != nullptr ? frameProc(dialog, msg, mp1, mp2)
                                : WinDefWindowProc(dialog, msg, mp1, mp2);
}
