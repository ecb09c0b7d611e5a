// Stand-ins until the dialogs are written: default processing only.
#include "DialogProcs.h"

// Each procedure here passes its message and both parameters unchanged to WinDefDlgProc and
// returns that result, so none of them fills a control or writes to AppState or AppSettings
// itself.
MRESULT coloursDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

MRESULT aboutDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

MRESULT refreshDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

MRESULT fontDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

MRESULT processInfoDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

// Does not set AppState.processKilled, which processInfoDialogProc reads as soon as this dialog
// ends: a nonzero value left from earlier would close that dialog too.
MRESULT confirmKillDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

MRESULT threadsDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}
