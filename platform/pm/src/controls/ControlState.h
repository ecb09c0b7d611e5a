// What each control class keeps between messages. It lives on the control's
// window record and goes with it.
#pragma once

#include "pm/controls.h"
#include "pm/types.h"

#include <string>
#include <variant>
#include <vector>

struct ListBoxState {
    std::vector<std::string> items;
    LONG selected = LIT_NONE;
    LONG top = 0; // first item shown
};

struct EntryFieldState {
    LONG cursor = 0;       // characters before the cursor
    LONG anchor = 0;       // the other end of the selection; the cursor itself for none
    LONG firstVisible = 0; // first character shown at the left edge
};

struct ButtonState {
    bool checked = false;
    bool tracking = false; // button 1 went down here and the pointer is captured
    bool pressed = false;  // drawn pushed in: tracking with the pointer inside
    bool templateDefault =
        false; // created with BS_DEFAULT: the default while no push button has the focus
};

// Statics and the window classes that are not controls keep none.
using ControlState = std::variant<std::monostate, ListBoxState, EntryFieldState, ButtonState>;

// The state of the control `hwnd`, made when first asked for. A handle that
// names no window gets a scratch record, so a late message changes nothing.
template <class State> State& controlStateOf(HWND hwnd);
