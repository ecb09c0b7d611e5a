// Input from a backend or the script, turned into queued messages.
#pragma once

#include "pm/types.h"

// Button 1 at a point of a top-level window. `detectDoubleClick` is false
// for the script's clicks, which are never double clicks.
void inputButton(HWND topLevel, LONG x, LONG y, bool down, bool doubleClick,
                 bool detectDoubleClick);
// The window a mouse event at a point of a top-level window goes to: the
// capture window, else the deepest showing window there. Sets `local` to the
// point in that window's coordinates.
HWND mouseTarget(HWND topLevel, LONG x, LONG y, POINTL* local);
// The window a key taken from the queue goes to, or NULLHANDLE when no window takes it.
HWND routeKey(MPARAM mp1, MPARAM mp2);
