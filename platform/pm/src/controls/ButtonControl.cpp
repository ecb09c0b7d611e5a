// WC_BUTTON: push buttons (the default one drawn heavier), automatic radio buttons
// that keep one checked per group, and check boxes. A click, Space or BM_CLICK
// presses a button: a push button sends WM_COMMAND to its owner, the others
// report BN_CLICKED with WM_CONTROL.
#include "Fonts.h"
#include "controls/ControlDrawing.h"
#include "controls/ControlProcs.h"
#include "controls/ControlWindows.h"
#include "pm/controls.h"
#include "pm/messages.h"
#include "pm/painting.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <algorithm>

namespace {

ButtonState& stateOf(HWND hwnd) {
    return controlStateOf<ButtonState>(hwnd);
}

ULONG buttonType(HWND hwnd) {
    return windowStyle(hwnd) & BS_TYPEMASK;
}

bool isChecking(ULONG type) {
    return type != BS_PUSHBUTTON;
}

bool hasFocus(HWND hwnd) {
    return WinQueryFocus(HWND_DESKTOP) == hwnd;
}

bool inside(HWND hwnd, MPARAM mp1) {
    RECTL rect;
    WinQueryWindowRect(hwnd, &rect);
    // The casts to SHORT bring back the sign. Under capture, points left of or below the button
    // arrive too: 65533 becomes -3.
    POINTL point{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    return WinPtInRect(NULLHANDLE, &rect, &point);
}

void setCheck(HWND hwnd, bool checked) {
    ButtonState& state = stateOf(hwnd);
    // Without a change there is no repaint, for instance when a checked radio button is pressed
    // again.
    if (state.checked == checked)
        return;
    state.checked = checked;
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Everything that presses a button ends here. Nothing of the button's state
// is held across the message sent, which may run a whole modal dialog.
void pressButton(HWND hwnd, bool byPointer) {
    ULONG type = buttonType(hwnd);
    if (type == BS_PUSHBUTTON) {
        USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
        WinSendMsg(notifyTarget(hwnd), WM_COMMAND, MPFROMSHORT(id),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, byPointer ? TRUE : FALSE));
        return;
    }
    if (type == BS_AUTORADIOBUTTON) {
        for (HWND sibling : groupOf(hwnd)) {
            // The others are cleared with BM_SETCHECK, which reports nothing to the owner, so one
            // press yields a single BN_CLICKED. The group may hold other controls and button
            // types; those are left alone.
            if (sibling != hwnd && hasClass(sibling, WC_BUTTON) &&
                buttonType(sibling) == BS_AUTORADIOBUTTON)
                WinSendMsg(sibling, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
        }
        setCheck(hwnd, true);
    } else if (type == BS_AUTOCHECKBOX) {
        setCheck(hwnd, !stateOf(hwnd).checked);
    }
    // Types that are not automatic come here with their check unchanged; the owner can set it with
    // BM_SETCHECK.
    notifyOwner(hwnd, BN_CLICKED);
}

void setDefault(HWND hwnd, bool isDefault) {
    WinSendMsg(hwnd, BM_SETDEFAULT, MPFROMSHORT(isDefault ? TRUE : FALSE), MPVOID);
}

// The default push button follows the focus: a push button that gets it is
// the one Enter presses and the one drawn heavier; when the focus goes
// elsewhere than another of its sibling push buttons, the template's
// default takes both back.
void defaultFollowsFocus(HWND hwnd, bool gained, HWND other) {
    HWND parent = WinQueryWindow(hwnd, QW_PARENT, FALSE);
    if (!gained && other != NULLHANDLE && isPushButton(other) &&
        WinQueryWindow(other, QW_PARENT, FALSE) == parent)
        return; // the one that gets the focus takes over
    // With OK as the template's default, focus on Cancel makes Cancel the default and clears OK.
    // When the focus then moves to an entry field, each button gets its templateDefault back, so
    // OK is the default again.
    for (HWND sibling : childWindows(parent)) {
        if (isPushButton(sibling))
            setDefault(sibling, gained ? sibling == hwnd : stateOf(sibling).templateDefault);
    }
}

void paintPushButton(HPS ps, HWND hwnd, const RECTL& rect, ULONG style, const ButtonState& state) {
    const Font* font = systemFont();
    fillBox(ps, rect.xLeft, rect.yBottom, rect.xRight, rect.yTop, CONTROL_FACE);
    LONG border = (style & BS_DEFAULT) ? 2 : 1;
    drawOutline(ps, rect, border, CONTROL_TEXT);
    // The bevel lies inside the outline, so the heavier border of a default button makes its face
    // smaller, not the button larger.
    RECTL face{rect.xLeft + border, rect.yBottom + border, rect.xRight - border,
               rect.yTop - border};
    drawBevel(ps, face, !state.pressed);

    Label label = parseLabel(windowText(hwnd));
    LONG width = textWidth(font, label.text.data(), static_cast<LONG>(label.text.size()));
    LONG shift = state.pressed ? 1 : 0;
    // An 80 wide button with a 30 wide label starts it 25 from the left, or 26 while pressed. As y
    // grows upwards, subtracting the shift from the baseline moves the label down, so a pressed
    // label goes right and down by one.
    LONG x = rect.xLeft + (rect.xRight - rect.xLeft - width) / 2 + shift;
    LONG baseline = centredBaseline(font, rect.yBottom, rect.yTop) - shift;
    drawLabel(ps, font, label, x, baseline,
              (style & WS_DISABLED) ? CONTROL_DISABLED_TEXT : CONTROL_TEXT);
    if (hasFocus(hwnd)) {
        // Leaves 3 beside the text, but is held at least 1 inside the face, since a label wider
        // than the button would push it over the border.
        RECTL mark{std::max(face.xLeft + 1, x - 3),
                   std::max(face.yBottom + 1, baseline - fontDescent(font) - 1),
                   std::min(face.xRight - 1, x + width + 3),
                   std::min(face.yTop - 1, baseline + fontAscent(font) + 1)};
        drawFocusMark(ps, mark);
    }
}

void paintCheckingButton(HPS ps, HWND hwnd, const RECTL& rect, ULONG style, ULONG type,
                         const ButtonState& state) {
    const Font* font = systemFont();
    fillBox(ps, rect.xLeft, rect.yBottom, rect.xRight, rect.yTop, CONTROL_FACE);
    LONG height = rect.yTop - rect.yBottom;
    // The box is as tall as the font's ascent, within 6 and the height less 2: ascent 12 gives 12
    // in a height of 20, but 8 in a height of 10. The inner max keeps the upper limit from falling
    // below 6, because std::clamp needs its limits in order.
    LONG box = std::clamp<LONG>(fontAscent(font), 6, std::max<LONG>(6, height - 2));
    LONG left = rect.xLeft + 1;
    LONG bottom = rect.yBottom + (height - box) / 2;
    bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    LONG ring = state.pressed ? CONTROL_TEXT : CONTROL_SHADOW;
    if (radio) {
        // The ring is what remains of a full disc after a second one, smaller by 1 on every side,
        // is laid over it.
        fillDisc(ps, left, bottom, box, ring);
        fillDisc(ps, left + 1, bottom + 1, box - 2, FIELD_BACKGROUND);
        if (state.checked) {
            // A box of 12 gets a dot of 6, starting 3 in from its left and bottom; the dot is
            // never smaller than 2.
            LONG dot = std::max<LONG>(2, box / 2);
            fillDisc(ps, left + (box - dot) / 2, bottom + (box - dot) / 2, dot, CONTROL_TEXT);
        }
    } else {
        RECTL square{left, bottom, left + box, bottom + box};
        fillBox(ps, left, bottom, left + box, bottom + box, FIELD_BACKGROUND);
        drawOutline(ps, square, 1, ring);
        if (state.checked) {
            // A box of 12 is inset by 3, which leaves a filled square of 6 in the middle.
            LONG inset = std::max<LONG>(2, box / 4);
            fillBox(ps, left + inset, bottom + inset, left + box - inset, bottom + box - inset,
                    CONTROL_TEXT);
        }
    }

    Label label = parseLabel(windowText(hwnd));
    LONG width = textWidth(font, label.text.data(), static_cast<LONG>(label.text.size()));
    LONG x = left + box + std::max<LONG>(3, fontAverageWidth(font) / 2);
    LONG baseline = centredBaseline(font, rect.yBottom, rect.yTop);
    drawLabel(ps, font, label, x, baseline,
              (style & WS_DISABLED) ? CONTROL_DISABLED_TEXT : CONTROL_TEXT);
    if (hasFocus(hwnd)) {
        // Goes round the label and not the box, and is cut at the button's top, bottom and right
        // edges.
        RECTL mark{x - 2, std::max(rect.yBottom, baseline - fontDescent(font) - 1),
                   std::min(rect.xRight, x + width + 2),
                   std::min(rect.yTop, baseline + fontAscent(font) + 1)};
        drawFocusMark(ps, mark);
    }
}

void paintButton(HWND hwnd) {
    HPS ps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL rect;
    WinQueryWindowRect(hwnd, &rect);
    ULONG style = windowStyle(hwnd);
    ULONG type = style & BS_TYPEMASK;
    const ButtonState state = stateOf(hwnd);
    if (type == BS_PUSHBUTTON)
        paintPushButton(ps, hwnd, rect, style, state);
    else
        paintCheckingButton(ps, hwnd, rect, style, type, state);
    WinEndPaint(ps);
}

void pointerDown(HWND hwnd) {
    // The focus moves first, since that runs message handlers, among them the one that passes the
    // default on; the state is fetched only afterwards.
    WinSetFocus(HWND_DESKTOP, hwnd);
    ButtonState& state = stateOf(hwnd);
    state.tracking = true;
    state.pressed = true;
    // Under capture the pointer's messages keep coming here after it leaves the button, so a
    // release outside is noticed as well.
    WinSetCapture(HWND_DESKTOP, hwnd);
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void pointerUp(HWND hwnd, MPARAM mp1) {
    ButtonState& state = stateOf(hwnd);
    // A release without a press that began on this button is ignored.
    if (!state.tracking)
        return;
    // Tracking and capture end before pressButton, because the message it sends may run a modal
    // dialog, which must not find the pointer still captured here.
    state.tracking = false;
    state.pressed = false;
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    // Letting go outside the button cancels the press.
    if (inside(hwnd, mp1))
        pressButton(hwnd, true);
}

bool isSpace(MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    // Key releases are dropped so that one stroke does not press twice, and so is Space together
    // with Alt or Ctrl.
    if (flags & (KC_KEYUP | KC_ALT | KC_CTRL))
        return false;
    // Space may arrive as a virtual key, in the upper half of mp2, or as a character in the lower
    // half; either will do.
    if ((flags & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_SPACE)
        return true;
    return (flags & KC_CHAR) && SHORT1FROMMP(mp2) == ' ';
}

} // namespace

MRESULT buttonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        makeControlState<ButtonState>(hwnd);
        // Recorded at creation because BS_DEFAULT in the style later moves with the focus and no
        // longer tells what the template asked for.
        stateOf(hwnd).templateDefault = isPushButton(hwnd) && (windowStyle(hwnd) & BS_DEFAULT);
        break;
    case WM_PAINT:
        paintButton(hwnd);
        return nullptr;
    case WM_BUTTON1DOWN:
    // The second press of a double click counts as a press of its own, so quick clicking loses
    // none.
    case WM_BUTTON1DBLCLK:
        pointerDown(hwnd);
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE: {
        ButtonState& state = stateOf(hwnd);
        // While tracking, the button looks pressed only with the pointer over it; it is redrawn
        // just when the pointer crosses its edge.
        if (state.tracking && state.pressed != inside(hwnd, mp1)) {
            state.pressed = !state.pressed;
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
    }
    case WM_BUTTON1UP:
        pointerUp(hwnd, mp1);
        return MRFROMLONG(TRUE);
    case WM_CHAR:
        if (isSpace(mp1, mp2)) {
            pressButton(hwnd, false);
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_SETFOCUS:
        // mp2 tells whether the focus is gained or lost, and mp1 names the other window involved.
        // The repaint below adds or removes the focus mark.
        if (isPushButton(hwnd))
            defaultFollowsFocus(hwnd, SHORT1FROMMP(mp2) != 0, HWNDFROMMP(mp1));
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_ENABLE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case BM_CLICK:
        pressButton(hwnd, false);
        return nullptr;
    case BM_QUERYCHECK:
        return MRFROMSHORT(isChecking(buttonType(hwnd)) && stateOf(hwnd).checked ? 1 : 0);
    case BM_SETCHECK: {
        // The reply is the check before the message. A push button ignores the new value.
        bool was = stateOf(hwnd).checked;
        if (isChecking(buttonType(hwnd)))
            setCheck(hwnd, SHORT1FROMMP(mp1) != 0);
        return MRFROMSHORT(was ? 1 : 0);
    }
    case BM_SETDEFAULT: {
        ULONG style = windowStyle(hwnd);
        ULONG wanted = SHORT1FROMMP(mp1) ? (style | BS_DEFAULT) : (style & ~BS_DEFAULT);
        // Skipping an unchanged style spares the siblings a repaint, as defaultFollowsFocus sends
        // this to every push button of the parent.
        if (wanted != style) {
            WinSetWindowULong(hwnd, QWL_STYLE, wanted);
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return MRFROMLONG(TRUE);
    }
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
