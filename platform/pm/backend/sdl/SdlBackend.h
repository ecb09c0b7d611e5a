// The SDL backend's operations, which its record holds; the window core
// reaches them only through the record.
#pragma once

#include "Backend.h"
#include "pm/types.h"

#include <string>

// Fails (with a one-line reason) when there is no display, SDL's offscreen
// fallback included. Opening an open backend succeeds.
Status sdlBackendOpen();
void sdlBackendClose();
SIZEL sdlDesktopSize();
void sdlBackendShow(const TopLevelView& view); // create, update, move, show or hide
void sdlBackendForget(HWND hwnd);              // the window was destroyed
// Waits up to `timeoutMs` (-1: no limit) for input and reports it. Returns
// early when sdlBackendWake is called, from any thread.
void sdlBackendWait(int timeoutMs);
void sdlBackendWake();
// Screen pels per pel of ours, each way: PM_SCALE, else 2 on a screen of 192
// dpi or more, else 1; chosen when the backend opens.
int sdlBackendScale();
