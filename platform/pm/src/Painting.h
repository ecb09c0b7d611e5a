// Invalid areas, WM_PAINT and the presentation spaces the window core lends.
#pragma once

#include "PresentationSpace.h"
#include "Window.h"
#include "pm/types.h"

#include <vector>

// Adds `rect` (nullptr: the whole window) to the window's invalid area.
void invalidateWindow(Window& w, const RECTL* rect, bool includeChildren);
void validateWindow(Window& w);
// The first showing window with an invalid area, parents before children;
// NULLHANDLE when nothing is to paint.
HWND nextWindowToPaint(HWND filter);
bool paintPending();
// Lends no more: drops every presentation space of a window going away.
void releaseWindowSpaces(Window& w);
// The surfaces of a window and its presentation spaces follow a size change.
void resizeWindowSurface(Window& w);

// What the script and the screenshot need of paint passes.
struct PaintRecord {
    unsigned programPassesEnded = 0;  // passes of windows of the program's classes
    bool mainPainted = false;         // the main window's first pass has ended
    std::vector<DrawnText> mainTexts; // texts of the main window's last pass that drew any
};
extern PaintRecord paintRecord;
