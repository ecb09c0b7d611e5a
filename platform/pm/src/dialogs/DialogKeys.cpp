// Tab and Shift+Tab walk the WS_TABSTOP controls in template order, the
// arrows walk the controls of one group, Enter presses the focused push
// button (else the default one), Escape is the command DID_CANCEL, and a
// button's mnemonic letter presses it: with Alt from anywhere, alone while
// the focus is on a push button, a radio button or the dialog itself.
#include "dialogs/DialogKeys.h"
#include "pm/controls.h"
#include "pm/messages.h"
#include "pm/types.h"
#include "pm/windows.h"

#include "controls/ControlDrawing.h"
#include "controls/ControlWindows.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// The next control after the focus (before it, when `backwards`) that the
// test accepts, wrapping around; the first (last) one when the focus is not
// among the controls.
HWND nextControl(const std::vector<HWND>& controls, HWND focus, bool backwards,
                 bool (*accept)(HWND)) {
    LONG count = static_cast<LONG>(controls.size());
    if (count == 0)
        return NULLHANDLE;
    auto found = std::find(controls.begin(), controls.end(), focus);
    LONG start = found == controls.end() ? (backwards ? count : -1)
                                         : static_cast<LONG>(found - controls.begin());
    for (LONG step = 1; step <= count; ++step) {
        LONG at = ((start + (backwards ? -step : step)) % count + count) % count;
        HWND control = controls[static_cast<std::size_t>(at)];
        if (accept(control))
            return control;
    }
    return NULLHANDLE;
}

bool isTabStop(HWND control) {
    return (windowStyle(control) & WS_TABSTOP) && takesFocus(control);
}

// The dialog's control that holds the focus or contains it.
HWND focusedControl(HWND dialog) {
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    while (focus != NULLHANDLE && focus != HWND_DESKTOP) {
        HWND parent = WinQueryWindow(focus, QW_PARENT, FALSE);
        if (parent == dialog)
            return focus;
        focus = parent;
    }
    return NULLHANDLE;
}

void moveFocus(HWND control) {
    if (control == NULLHANDLE)
        return;
    WinSetFocus(HWND_DESKTOP, control);
    // Walking onto an automatic radio button selects it, as clicking would.
    if (hasClass(control, WC_BUTTON) && (windowStyle(control) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        WinSendMsg(control, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
}

void tab(HWND dialog, bool backwards) {
    HWND focus = focusedControl(dialog);
    HWND next = nextControl(childWindows(dialog), focus, backwards, isTabStop);
    if (next != NULLHANDLE)
        WinSetFocus(HWND_DESKTOP, next);
}

void arrow(HWND dialog, bool backwards) {
    HWND focus = focusedControl(dialog);
    if (focus == NULLHANDLE)
        return;
    HWND next = nextControl(groupOf(focus), focus, backwards, takesFocus);
    if (next != NULLHANDLE && next != focus)
        moveFocus(next);
}

bool isDefaultButton(HWND control) {
    return isPushButton(control) && (windowStyle(control) & BS_DEFAULT) && takesFocus(control);
}

void enter(HWND dialog) {
    HWND focus = focusedControl(dialog);
    HWND target = NULLHANDLE;
    if (focus != NULLHANDLE && isPushButton(focus)) {
        target = focus;
    } else {
        for (HWND control : childWindows(dialog)) {
            if (isDefaultButton(control)) {
                target = control;
                break;
            }
        }
    }
    if (target != NULLHANDLE)
        WinSendMsg(target, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
}

// A letter typed without Alt is a mnemonic only where it cannot be text:
// on a push button, a radio button or the dialog window itself.
bool lettersAreMnemonics(HWND dialog) {
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (focus == dialog)
        return true;
    if (focus == NULLHANDLE || !hasClass(focus, WC_BUTTON))
        return false;
    ULONG type = windowStyle(focus) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool mnemonic(HWND dialog, char letter) {
    char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (HWND control : childWindows(dialog)) {
        if (!hasClass(control, WC_BUTTON) || !takesFocus(control))
            continue;
        if (mnemonicOf(windowText(control)) != wanted)
            continue;
        if (!isPushButton(control))
            WinSetFocus(HWND_DESKTOP, control);
        WinSendMsg(control, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
        return true;
    }
    return false;
}

} // namespace

bool dialogKey(HWND dialog, MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    if (flags & KC_KEYUP)
        return false;
    USHORT character = SHORT1FROMMP(mp2);
    USHORT key = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
    if (key == 0 && (flags & KC_CHAR)) {
        // A bare control character stands for its key.
        if (character == '\r' || character == '\n')
            key = VK_NEWLINE;
        else if (character == 0x1B)
            key = VK_ESC;
        else if (character == '\t')
            key = VK_TAB;
    }
    switch (key) {
    case VK_TAB:
        tab(dialog, (flags & KC_SHIFT) != 0);
        return true;
    case VK_BACKTAB:
        tab(dialog, true);
        return true;
    case VK_UP:
    case VK_LEFT:
        arrow(dialog, true);
        return true;
    case VK_DOWN:
    case VK_RIGHT:
        arrow(dialog, false);
        return true;
    case VK_NEWLINE:
    case VK_ENTER:
        enter(dialog);
        return true;
    case VK_ESC:
        WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return true;
    default:
        break;
    }
    // A letter or digit with Alt, or alone where letters are not text.
    bool typed = (flags & KC_ALT) || ((flags & KC_CHAR) && lettersAreMnemonics(dialog));
    if (typed && !(flags & KC_CTRL) && character > ' ' && character < 0x7F &&
        std::isalnum(static_cast<unsigned char>(character)))
        return mnemonic(dialog, static_cast<char>(character));
    return false;
}
