// The Refresh dialog: automatic refresh on or off, and its interval in
// seconds. The radio buttons take effect as they are clicked, so "~Cancel"
// keeps what they set; the interval changes only with "~OK". Escape is
// ignored.
#include "AppSettings.h"
#include "COLOUR.h"
#include "DialogProcs.h"

MRESULT refreshDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        WinSetFocus(HWND_DESKTOP, dialog);
        WinSetDlgItemShort(dialog, IDC_INTERVAL, AppSettings.refreshInterval, FALSE);
        // The click selects the button and reports it, which sets
        // refreshEnabled to the value it already has.
        WinPostMsg(WinWindowFromID(dialog,
                                   AppState.refreshEnabled != 0 ? IDC_REFRESH_ON : IDC_REFRESH_OFF),
                   BM_CLICK, MPVOID, MPVOID);
        return MRFROMLONG(TRUE);
    case WM_CONTROL:
        if (SHORT2FROMMP(mp1) == BN_CLICKED) {
            if (SHORT1FROMMP(mp1) == IDC_REFRESH_ON)
                AppState.refreshEnabled = 1;
            else if (SHORT1FROMMP(mp1) == IDC_REFRESH_OFF)
                AppState.refreshEnabled = 0;
            return nullptr;
        }
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: {
            // The success flag is not looked at: a field that holds no
            // number keeps the interval as it was.
            SHORT interval = static_cast<SHORT>(AppSettings.refreshInterval);
            WinQueryDlgItemShort(dialog, IDC_INTERVAL, &interval, FALSE);
            AppSettings.refreshInterval = static_cast<USHORT>(interval);
            WinDismissDlg(dialog, 1);
            break;
        }
        case IDC_REFRESH_CANCEL:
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
