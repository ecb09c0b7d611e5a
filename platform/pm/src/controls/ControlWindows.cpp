/*
 * Answers what the controls need to know about windows and gives access to the state kept on each
 * Window record. Sibling order comes from childWindows, and groupOf cuts its range out of that
 * list. Notifications go through notifyTarget to the owner or parent. A control's state has to be
 * made with makeControlState before controlStateOf can find it.
 */
#include "controls/ControlWindows.h"
#include "pm/controls.h"
#include "pm/messages.h"
#include "pm/types.h"
#include "pm/windows.h"

#include "Window.h"

#include <algorithm>
#include <cstring>
#include <variant>

bool hasClass(HWND hwnd, PCSZ className) {
    char name[32];
    if (!WinQueryClassName(hwnd, sizeof name, name))
        return false;
    return std::strcmp(name, className) == 0;
}

ULONG windowStyle(HWND hwnd) {
    return WinQueryWindowULong(hwnd, QWL_STYLE);
}

std::string windowText(HWND hwnd) {
    LONG length = WinQueryWindowTextLength(hwnd);
    if (length <= 0)
        return {};
    // One character more than the length leaves room for the terminating null; the resize below
    // drops it again and also copes with a shorter copy.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    LONG copied = WinQueryWindowText(hwnd, length + 1, text.data());
    text.resize(static_cast<std::size_t>(std::clamp<LONG>(copied, 0, length)));
    return text;
}

std::vector<HWND> childWindows(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = WinQueryWindow(parent, QW_TOP, FALSE); child != NULLHANDLE;
         child = WinQueryWindow(child, QW_NEXT, FALSE))
        children.push_back(child);
    return children;
}

std::vector<HWND> groupOf(HWND control) {
    std::vector<HWND> siblings = childWindows(WinQueryWindow(control, QW_PARENT, FALSE));
    auto at = std::find(siblings.begin(), siblings.end(), control);
    if (at == siblings.end())
        return {control};
    // The search back tests the control itself first, and the search forward starts after it, so a
    // control with WS_GROUP opens its own group. If only the first and fourth siblings have the
    // style, asking for the third returns the first three.
    auto first = at;
    while (first != siblings.begin() && !(windowStyle(*first) & WS_GROUP))
        --first;
    auto last = at + 1;
    while (last != siblings.end() && !(windowStyle(*last) & WS_GROUP))
        ++last;
    return {first, last};
}

bool takesFocus(HWND hwnd) {
    ULONG style = windowStyle(hwnd);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED))
        return false;
    return hasClass(hwnd, WC_BUTTON) || hasClass(hwnd, WC_ENTRYFIELD) || hasClass(hwnd, WC_LISTBOX);
}

bool isPushButton(HWND hwnd) {
    // The button type is a value within the style, so it is masked out and compared whole rather
    // than tested as a flag.
    return hasClass(hwnd, WC_BUTTON) && (windowStyle(hwnd) & BS_TYPEMASK) == BS_PUSHBUTTON;
}

HWND notifyTarget(HWND control) {
    HWND owner = WinQueryWindow(control, QW_OWNER, FALSE);
    return owner != NULLHANDLE ? owner : WinQueryWindow(control, QW_PARENT, FALSE);
}

MRESULT notifyOwner(HWND control, USHORT code) {
    USHORT id = WinQueryWindowUShort(control, QWS_ID);
    // WinSendMsg returns only after the target has handled the message, so the control's text or
    // state may have changed by then.
    return WinSendMsg(notifyTarget(control), WM_CONTROL, MPFROM2SHORT(id, code),
                      MPFROMHWND(control));
}

// emplace destroys whatever state the window held, so references obtained earlier must not be used
// afterwards.
template <class State> State& makeControlState(HWND hwnd) {
    if (Window* w = windowOf(hwnd, true))
        return w->control.emplace<State>();
    static State scratch;
    scratch = State{};
    return scratch;
}

template <class State> State& controlStateOf(HWND hwnd) {
    if (Window* w = windowOf(hwnd, true))
        if (State* state = std::get_if<State>(&w->control))
            return *state;
    static State scratch;
    // The scratch record is shared by all callers asking for this type, and resetting it on each
    // call keeps stray writes from reaching the next one.
    scratch = State{};
    return scratch;
}

// The template bodies are visible only in this source file, so a state type used from elsewhere
// needs its instantiation here to link.
template ListBoxState& makeControlState<ListBoxState>(HWND);
template EntryFieldState& makeControlState<EntryFieldState>(HWND);
template ButtonState& makeControlState<ButtonState>(HWND);
template ListBoxState& controlStateOf<ListBoxState>(HWND);
template EntryFieldState& controlStateOf<EntryFieldState>(HWND);
template ButtonState& controlStateOf<ButtonState>(HWND);
