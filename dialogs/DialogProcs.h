// The dialog procedures of ormic, run modally with WinDlgBox.
#pragma once

#include "pm/pm.h"

MRESULT coloursDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT aboutDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT refreshDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT fontDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT processInfoDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT confirmKillDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT threadsDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
// Ends with DID_OK once a text that names a process, or an empty one, is in
// AppState.findText; with DID_CANCEL leaving it as it was.
MRESULT findDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
