// Builds each top-level window's picture from its own surface and its
// descendants' (children above parents, each clipped to its parent), and
// hands changed pictures to the backend.
#pragma once

#include "Surface.h"
#include "Window.h"
#include "pm/pm.h"

// The desktop's size: PM_DESKTOP for headless, the display's for sdl.
SIZEL desktopSize();
// Brings the composed picture of a top-level window up to date.
void composeTopLevel(Window& top);
// Shows the top-level windows that changed (sdl; headless composes lazily).
void presentChangedWindows();
// Every showing top-level window, bottom to top, onto the desktop picture.
void composeDesktop(Surface& desktop);
// The desktop as a PNG file; on failure `error` says why.
bool writeDesktopPng(const std::string& path, std::string* error);
