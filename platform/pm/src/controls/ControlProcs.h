// The window procedures of the four control classes.
#pragma once

#include "pm/types.h"

MRESULT staticWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT buttonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT entryFieldWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT listBoxWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// An entry field with ES_MARGIN draws its border in this many pels around
// the text area that a dialog template gives it.
inline constexpr LONG ENTRY_FIELD_MARGIN = 3;
// Typing stops at this many characters.
inline constexpr LONG ENTRY_FIELD_TEXT_LIMIT = 32;
