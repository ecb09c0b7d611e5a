// The About box: the program's name and version and a few lines about it.
#include "COLOUR.h"
#include "DialogProcs.h"

MRESULT aboutDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        WinSetFocus(HWND_DESKTOP, dialog);
        return MRFROMLONG(TRUE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:     // "~OK" and Enter
        case DID_CANCEL: // Escape
            WinDismissDlg(dialog, 1);
            break;
        default:
            break;
        }
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}
