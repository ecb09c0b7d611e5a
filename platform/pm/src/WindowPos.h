// Moving, sizing, showing and stacking windows.
#pragma once

#include "Window.h"
#include "pm/types.h"

// Moves and sizes a window, sending WM_SIZE and WM_MOVE, invalidating what
// the size change calls for and laying out a frame's parts.
void setWindowGeometry(Window& w, LONG x, LONG y, LONG cx, LONG cy);
void showWindow(Window& w, bool show);
