// SIGTERM, SIGINT and SIGHUP close the viewer the way its Exit does: the
// settings are saved and the window is torn down in order. A second one ends
// the process at once.
#pragma once

#include "pm/pm.h"

// Holds the three signals back from every thread; call first in main, before
// any thread starts, so that every later thread inherits the mask.
void holdCloseSignals();

// Starts a thread that waits for the held signals: the first posts WM_CLOSE to
// `window`, the next ends the process by its default action.
void closeOnSignals(HWND window);
