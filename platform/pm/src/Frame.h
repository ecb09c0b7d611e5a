// Frame windows (WC_FRAME): the border, our own title bar, the menu bar and
// the client, laid out inside the frame; minimise, maximise and restore.
#pragma once

#include "Window.h"
#include "pm/resources.h"
#include "pm/types.h"

struct FrameData {
    ULONG flags = 0; // FCF_*
    USHORT resourceId = 0;
    HWND titleBar = NULLHANDLE;
    HWND menu = NULLHANDLE;
    HWND client = NULLHANDLE;
    const AccelTableTemplate* accelerators = nullptr;
    const PointerTemplate* icon = nullptr;
    ULONG minMax = 0; // 0, SWP_MINIMIZE or SWP_MAXIMIZE
    LONG restoreX = 0, restoreY = 0, restoreCx = 0, restoreCy = 0;
    HWND lastFocus = NULLHANDLE; // where the focus goes when the frame is activated
};

void registerFrameClass();

// The frame draws its own title bar (the window manager does not).
bool frameHasOwnTitleBar(const Window& frame);
// Width of the frame's border in pels.
LONG frameBorderWidth(const Window& frame);
LONG titleBarHeight();
LONG menuBarHeight();
// Where the client goes inside the frame, in the frame's coordinates.
RECTL frameClientRect(const Window& frame);
// Places the title bar, menu and client inside the frame after a size change.
void layoutFrame(Window& frame);
// Sends WM_MINMAXFRAME to the client, then minimises, maximises or restores.
void frameMinMax(Window& frame, ULONG swpFlag);
// Where a new standard window goes: the default place and size of the shell.
RECTL shellPosition();

// The client of a frame, or the frame itself when it has none.
HWND frameCommandTarget(const Window& frame);
