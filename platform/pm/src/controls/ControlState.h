// What each control class keeps between messages. It lives on the control's
// window record and goes with it.
#pragma once

#include "pm/controls.h"
#include "pm/resources.h"
#include "pm/types.h"

#include <string>
#include <unordered_map>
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

// A menu bar, or a pull-down it opened (WC_MENU).
struct MenuState {
    bool pulldown = false;
    const MenuItemTemplate* items = nullptr;
    USHORT count = 0;
    HWND bar = NULLHANDLE; // a pull-down's menu bar
    int barIndex = -1;     // a pull-down's item in the bar
    int highlighted = -1;
    int pressed = -1;
    HWND open = NULLHANDLE; // a bar's open pull-down
    int openIndex = -1;
    // A bar's items, its pull-downs' too, whose attributes were set since the
    // templates gave them: item id to attributes.
    std::unordered_map<USHORT, USHORT> attributes;
};

// Statics and the window classes that are not controls keep none.
using ControlState =
    std::variant<std::monostate, ListBoxState, EntryFieldState, ButtonState, MenuState>;

// A fresh state on the window `hwnd`, made when the control is created. A
// handle that names no window gets a scratch record.
template <class State> State& makeControlState(HWND hwnd);
// The state of the control `hwnd`; asking makes nothing. A handle that names
// no window, or a window that holds no such state, gets a scratch record, so
// a late or stray message changes nothing.
template <class State> State& controlStateOf(HWND hwnd);
