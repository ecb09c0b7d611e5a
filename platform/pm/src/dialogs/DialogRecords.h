// What the dialog manager keeps about each dialog it has made.
#pragma once

#include "pm/types.h"

struct DialogRecord {
    PFNWP frameProc = nullptr; // the frame's own procedure, for what dialogs leave to it
    bool dismissed = false;
    ULONG result = 0;
    HWND focusBefore = NULLHANDLE; // where the focus goes back to
};

// nullptr for a window that is not a dialog of ours.
DialogRecord* dialogRecord(HWND dialog);
// A fresh record, replacing any left by an earlier window of the same handle.
DialogRecord& addDialogRecord(HWND dialog);
void forgetDialogRecord(HWND dialog);
