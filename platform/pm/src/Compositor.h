// Builds each top-level window's picture from its own surface and its
// descendants' (children above parents, each clipped to its parent), and
// hands changed pictures to the backend.
#pragma once

#include "Surface.h"
#include "Window.h"
#include "pm/types.h"

// The desktop's size, as the backend gives it.
SIZEL desktopSize();
// Brings the composed picture of a top-level window up to date.
void composeTopLevel(Window& top);
// Hands the top-level windows that changed to a backend that shows them.
void presentChangedWindows();
// Every showing top-level window, bottom to top, onto the desktop picture.
void composeDesktop(Surface& desktop);
// The desktop as a PNG file, each pel enlarged to the backend's scale.
Status writeDesktopPng(const std::string& path);
