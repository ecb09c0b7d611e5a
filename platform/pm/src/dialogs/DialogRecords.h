// What the dialog manager keeps about each dialog it has made. The record
// lives on the dialog's window record and goes with the window.
#pragma once

#include "pm/types.h"

struct DialogRecord {
    PFNWP frameProc = nullptr; // the frame's own procedure, for what dialogs leave to it
    bool dismissed = false;
    ULONG result = 0;
    HWND focusBefore = NULLHANDLE; // where the focus goes back to
};

// nullptr for a window that is not a dialog of ours; asking makes nothing.
DialogRecord* dialogRecord(HWND dialog);
// A fresh record on the window `dialog`, which becomes a dialog of ours;
// nullptr when the handle names no window.
DialogRecord* addDialogRecord(HWND dialog);
