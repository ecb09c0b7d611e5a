// WC_ENTRYFIELD: one line of text that the user types into, with a cursor
// and a selection while it has the focus. The text is the window text; the
// field keeps only the cursor, the selection's other end and how far the
// text is scrolled.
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

EntryFieldState& stateOf(HWND hwnd) {
    return controlStateOf<EntryFieldState>(hwnd);
}

bool hasFocus(HWND hwnd) {
    return WinQueryFocus(HWND_DESKTOP) == hwnd;
}

// The area the text is drawn in, inside the border.
RECTL textArea(HWND hwnd) {
    RECTL rect;
    WinQueryWindowRect(hwnd, &rect);
    LONG inset = (windowStyle(hwnd) & ES_MARGIN) ? ENTRY_FIELD_MARGIN : 1;
    return RECTL{rect.xLeft + inset, rect.yBottom + inset, rect.xRight - inset, rect.yTop - inset};
}

LONG widthBetween(const std::string& text, LONG from, LONG to) {
    return textWidth(systemFont(), text.data() + from, to - from);
}

// Scrolls so that the cursor is inside the area and as much text as fits shows.
void keepCursorVisible(EntryFieldState& state, const std::string& text, LONG areaWidth) {
    LONG length = static_cast<LONG>(text.size());
    state.cursor = std::clamp<LONG>(state.cursor, 0, length);
    state.firstVisible = std::clamp<LONG>(state.firstVisible, 0, state.cursor);
    LONG room = std::max<LONG>(1, areaWidth - 2);
    while (state.firstVisible < state.cursor &&
           widthBetween(text, state.firstVisible, state.cursor) > room)
        ++state.firstVisible;
    while (state.firstVisible > 0 && widthBetween(text, state.firstVisible - 1, length) <= room)
        --state.firstVisible;
}

void changeText(HWND hwnd, const std::string& text) {
    WinSetWindowText(hwnd, text.c_str());
    notifyOwner(hwnd, EN_CHANGE);
}

// The selection as [from, to), inside the text; empty when there is none.
struct Span {
    LONG from, to;
    bool empty() const { return from == to; }
};

Span selectionOf(const EntryFieldState& state, LONG length) {
    LONG cursor = std::clamp<LONG>(state.cursor, 0, length);
    LONG anchor = std::clamp<LONG>(state.anchor, 0, length);
    return Span{std::min(cursor, anchor), std::max(cursor, anchor)};
}

// Moves the cursor; with `extend` the selection grows or shrinks with it,
// else it goes.
void moveCursor(HWND hwnd, LONG to, bool extend) {
    EntryFieldState& state = stateOf(hwnd);
    state.cursor = to;
    if (!extend)
        state.anchor = to;
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void selectAll(HWND hwnd) {
    EntryFieldState& state = stateOf(hwnd);
    state.anchor = 0;
    state.cursor = WinQueryWindowTextLength(hwnd);
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Takes the selected characters out of `text` and leaves the cursor where
// they were.
void eraseSelection(HWND hwnd, std::string& text, Span selected) {
    text.erase(static_cast<std::size_t>(selected.from),
               static_cast<std::size_t>(selected.to - selected.from));
    EntryFieldState& state = stateOf(hwnd);
    state.cursor = state.anchor = selected.from;
}

void paintEntryField(HWND hwnd) {
    HPS ps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    const Font* font = systemFont();
    RECTL rect;
    WinQueryWindowRect(hwnd, &rect);
    RECTL area = textArea(hwnd);
    std::string text = windowText(hwnd);
    EntryFieldState& state = stateOf(hwnd);
    keepCursorVisible(state, text, area.xRight - area.xLeft);

    fillBox(ps, rect.xLeft, rect.yBottom, rect.xRight, rect.yTop, FIELD_BACKGROUND);
    LONG x = area.xLeft + 1;
    LONG baseline = centredBaseline(font, area.yBottom, area.yTop);
    bool disabled = windowStyle(hwnd) & WS_DISABLED;
    Label shown{text.substr(static_cast<std::size_t>(state.firstVisible)), -1};
    drawLabel(ps, font, shown, x, baseline, disabled ? CONTROL_DISABLED_TEXT : CONTROL_TEXT);
    Span selected = selectionOf(state, static_cast<LONG>(text.size()));
    selected.from = std::max(selected.from, state.firstVisible);
    if (hasFocus(hwnd) && selected.to > selected.from) {
        LONG left = x + widthBetween(text, state.firstVisible, selected.from);
        LONG right = left + widthBetween(text, selected.from, selected.to);
        fillBox(ps, left, area.yBottom, std::min(right, area.xRight), area.yTop,
                SELECTION_BACKGROUND);
        Label part{text.substr(static_cast<std::size_t>(selected.from),
                               static_cast<std::size_t>(selected.to - selected.from)),
                   -1};
        drawLabel(ps, font, part, left, baseline, SELECTION_TEXT);
    }
    if (hasFocus(hwnd)) {
        LONG at = x + widthBetween(text, state.firstVisible, state.cursor);
        fillBox(ps, at, std::max(area.yBottom, baseline - fontDescent(font)), at + 1,
                std::min(area.yTop, baseline + fontAscent(font)), CONTROL_TEXT);
    }
    // Whatever ran past the area is covered by the margin again.
    fillBox(ps, area.xRight, rect.yBottom, rect.xRight, rect.yTop, FIELD_BACKGROUND);
    if (windowStyle(hwnd) & ES_MARGIN)
        drawOutline(ps, rect, 1, CONTROL_SHADOW);
    WinEndPaint(ps);
}

// The character boundary nearest to x (window coordinates).
LONG cursorAt(HWND hwnd, LONG x) {
    std::string text = windowText(hwnd);
    RECTL area = textArea(hwnd);
    EntryFieldState& state = stateOf(hwnd);
    keepCursorVisible(state, text, area.xRight - area.xLeft);
    LONG left = area.xLeft + 1;
    LONG length = static_cast<LONG>(text.size());
    for (LONG i = state.firstVisible; i < length; ++i) {
        LONG middle =
            left + widthBetween(text, state.firstVisible, i) + widthBetween(text, i, i + 1) / 2;
        if (x < middle)
            return i;
    }
    return length;
}

bool editKey(HWND hwnd, USHORT flags, USHORT character, USHORT key) {
    std::string text = windowText(hwnd);
    LONG length = static_cast<LONG>(text.size());
    const EntryFieldState& state = stateOf(hwnd);
    LONG cursor = std::clamp<LONG>(state.cursor, 0, length);
    Span selected = selectionOf(state, length);
    bool shift = (flags & KC_SHIFT) != 0;
    if (flags & KC_VIRTUALKEY) {
        switch (key) {
        case VK_BACKSPACE:
        case VK_DELETE:
            if (!selected.empty()) {
                eraseSelection(hwnd, text, selected);
                changeText(hwnd, text);
            } else if (key == VK_BACKSPACE && cursor > 0) {
                eraseSelection(hwnd, text, Span{cursor - 1, cursor});
                changeText(hwnd, text);
            } else if (key == VK_DELETE && cursor < length) {
                eraseSelection(hwnd, text, Span{cursor, cursor + 1});
                changeText(hwnd, text);
            }
            return true;
        case VK_LEFT:
            // Without Shift, a selection collapses to its left end first.
            if (!shift && !selected.empty())
                moveCursor(hwnd, selected.from, false);
            else
                moveCursor(hwnd, std::max<LONG>(0, cursor - 1), shift);
            return true;
        case VK_RIGHT:
            if (!shift && !selected.empty())
                moveCursor(hwnd, selected.to, false);
            else
                moveCursor(hwnd, std::min(length, cursor + 1), shift);
            return true;
        case VK_HOME:
            moveCursor(hwnd, 0, shift);
            return true;
        case VK_END:
            moveCursor(hwnd, length, shift);
            return true;
        default:
            break;
        }
    }
    if ((flags & KC_CHAR) && !(flags & (KC_CTRL | KC_ALT)) && character >= 0x20 &&
        character != 0x7F && character <= 0xFF) {
        // A typed character replaces the selection.
        LONG kept = length - (selected.to - selected.from);
        if (kept < ENTRY_FIELD_TEXT_LIMIT) {
            eraseSelection(hwnd, text, selected);
            text.insert(static_cast<std::size_t>(selected.from), 1, static_cast<char>(character));
            EntryFieldState& now = stateOf(hwnd);
            now.cursor = now.anchor = selected.from + 1;
            changeText(hwnd, text);
        }
        return true;
    }
    return false;
}

} // namespace

MRESULT entryFieldWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        makeControlState<EntryFieldState>(hwnd);
        break;
    case WM_PAINT:
        paintEntryField(hwnd);
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        // A click that brings the focus in selects the text, as Tab does; a
        // click inside the focused field places the cursor.
        if (!hasFocus(hwnd))
            WinSetFocus(HWND_DESKTOP, hwnd);
        else
            moveCursor(hwnd, cursorAt(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1))), false);
        return MRFROMLONG(TRUE);
    case WM_SETFOCUS:
        // Coming in, the whole text is selected: typing replaces it.
        if (SHORT1FROMMP(mp2))
            selectAll(hwnd);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_ENABLE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_CHAR: {
        USHORT flags = SHORT1FROMMP(mp1);
        if (!(flags & KC_KEYUP) && editKey(hwnd, flags, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)))
            return MRFROMLONG(TRUE);
        break;
    }
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
