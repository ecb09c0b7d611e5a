// The keyboard of a dialog: what WinDefDlgProc does with the keys that the
// focus window leaves to it.
#pragma once

#include "pm/types.h"

// Handles a WM_CHAR; false when the key means nothing to a dialog.
bool dialogKey(HWND dialog, MPARAM mp1, MPARAM mp2);
