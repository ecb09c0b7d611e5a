// The title bar that frames draw themselves on the headless desktop: the
// title, and the minimise, maximise and close boxes at its right end.
#pragma once

#include "Window.h"
#include "pm/types.h"

enum class TitleBox { none, minimise, maximise, close };

void registerTitleBarClass();
// The box of the title bar at a point of its own coordinates.
TitleBox titleBoxAt(const Window& titleBar, LONG x, LONG y);
// Where a box lies in the title bar; empty when the frame has no such box.
RECTL titleBoxRect(const Window& titleBar, TitleBox box);
