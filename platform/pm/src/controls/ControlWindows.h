// What the controls and the dialog manager ask of windows: class, style,
// siblings in creation order, groups, and notifications to the owner.
#pragma once

#include "controls/ControlState.h"
#include "pm/types.h"

#include <string>
#include <vector>

bool hasClass(HWND hwnd, PCSZ className);
ULONG windowStyle(HWND hwnd);
std::string windowText(HWND hwnd);
// The children of a window in creation order (template order in a dialog).
std::vector<HWND> childWindows(HWND parent);
// The siblings of `control` from the nearest WS_GROUP control at or before it
// up to the next WS_GROUP control, in creation order.
std::vector<HWND> groupOf(HWND control);
// A button, entry field or list box whose own style is visible and enabled:
// one that the keyboard can reach.
bool takesFocus(HWND hwnd);
bool isPushButton(HWND hwnd);
// Where a control's notifications go: its owner, else its parent.
HWND notifyTarget(HWND control);
// Sends WM_CONTROL(id, code) with mp2 = the control to the owner.
MRESULT notifyOwner(HWND control, USHORT code);
