// Keyboard focus, the active top-level window and the mouse capture.
#pragma once

#include "Window.h"
#include "pm/types.h"

// Moves the focus, sending WM_FOCUSCHANGE to the window losing it and then
// to the window gaining it; the top-level window of the new focus becomes
// the active one.
void setFocusWindow(HWND hwnd);
// Makes a top-level window the active one (optionally the topmost) and gives
// the focus to where it last was inside it, else to its client, else to itself.
void activateTopLevel(Window& top, bool raise);
// The user went to another program: the focus window loses the focus and
// the active window its activation, so that coming back (activateTopLevel)
// gives the focus anew. The frame remembers where the focus was.
void deactivateTopLevels();
// Moves a top-level window to the top of the desktop's z-order.
void raiseTopLevel(Window& top);
