// Menus (WC_MENU): the menu bar of a frame and the pull-down it opens, a
// child window of the frame over its client.
#pragma once

#include "Window.h"
#include "pm/types.h"

#include <string>

void registerMenuClass();
// The pull-down that is open, or NULLHANDLE; it takes the keys while open.
HWND openPulldown();
// Alt+letter: opens the pull-down (or chooses the item) of the menu bar item
// with that mnemonic. False when the bar has none.
bool menuTakesMnemonic(HWND menuBar, char letter);
// The dump lines of a menu's items: `item N "TEXT"`, with " checked" for a
// checked item; separators are counted but not listed.
std::string menuDumpItems(HWND menu);
// Item rectangles, for hit tests and tests; empty for an index out of range.
RECTL menuItemRect(HWND menu, int index);
