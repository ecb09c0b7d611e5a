// WC_LISTBOX: a single-selection list of text items in insertion order, with
// a scroll bar when they do not all fit. Every change of the selection, by
// the user or by LM_SELECTITEM, is reported with WM_CONTROL(LN_SELECT) before
// the message that made it returns; Enter and a double click report LN_ENTER.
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
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps and draws a list of text rows and turns mouse, keyboard and LM_ messages into changes of
// one ListBoxState per window, made at WM_CREATE. Messages enter at listBoxWindowProc, and the
// helpers change the items, the selection and the top index, then only invalidate; the drawing
// happens in paintListBox. Layout is not stored: geometryOf works it out afresh from the window's
// size and the item count. Rows count downwards while y grows upwards, so row positions are
// subtracted from yTop.
constexpr LONG SCROLL_BAR_WIDTH = 14;

ListBoxState& stateOf(HWND hwnd) {
    return controlStateOf<ListBoxState>(hwnd);
}

bool hasFocus(HWND hwnd) {
    return WinQueryFocus(HWND_DESKTOP) == hwnd;
}

LONG itemCount(const ListBoxState& state) {
    return static_cast<LONG>(state.items.size());
}

// Indices travel as signed 16-bit values in the low word.
LONG indexFrom(MPARAM mp) {
    // The cast to SHORT restores the sign, so 0xFFFF arrives as -1 and not as item 65535.
    return static_cast<SHORT>(SHORT1FROMMP(mp));
}
MRESULT indexResult(LONG index) {
    return MRFROMLONG(static_cast<ULONG>(index));
}

struct ListGeometry {
    RECTL inner;    // inside the border
    RECTL items;    // where the rows go
    RECTL scroller; // empty without a scroll bar
    LONG rowHeight;
    LONG rows; // whole rows that fit
};

// The scroll bar appears only when the items outnumber the whole rows. With an inner height of 100
// and rows of 16, 6 rows fit, so a seventh item brings the bar and narrows the rows by 14.
ListGeometry geometryOf(HWND hwnd, const ListBoxState& state) {
    ListGeometry g{};
    RECTL rect;
    WinQueryWindowRect(hwnd, &rect);
    g.inner = RECTL{rect.xLeft + 1, rect.yBottom + 1, rect.xRight - 1, rect.yTop - 1};
    // Both minimums of 1 matter: the row height is a divisor here and in itemAt, and a window
    // lower than one row still counts as showing one.
    g.rowHeight = std::max<LONG>(1, lineHeight(systemFont()));
    g.rows = std::max<LONG>(1, (g.inner.yTop - g.inner.yBottom) / g.rowHeight);
    g.items = g.inner;
    if (itemCount(state) > g.rows) {
        g.items.xRight = std::max(g.inner.xLeft, g.inner.xRight - SCROLL_BAR_WIDTH);
        g.scroller = RECTL{g.items.xRight, g.inner.yBottom, g.inner.xRight, g.inner.yTop};
    }
    return g;
}

bool hasScrollBar(const ListGeometry& g) {
    return g.scroller.xRight > g.scroller.xLeft;
}

// The highest top index that still leaves the last page full: 10 items in 4 rows give 6. It is 0
// when everything fits.
LONG lastTop(const ListBoxState& state, const ListGeometry& g) {
    return std::max<LONG>(0, itemCount(state) - g.rows);
}

// Callers may pass any index, such as top - 1 at the very start, because the clamp lives here. A
// position that comes out unchanged causes no repaint.
void scrollTo(HWND hwnd, LONG top) {
    ListBoxState& state = stateOf(hwnd);
    ListGeometry g = geometryOf(hwnd, state);
    top = std::clamp<LONG>(top, 0, lastTop(state, g));
    if (top != state.top) {
        state.top = top;
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
}

// Scrolls by the least amount that shows the item. With 5 rows and top 0, item 7 moves the top to
// 3, so it becomes the last row; an item above the top becomes the first row.
void makeVisible(HWND hwnd, LONG index) {
    ListBoxState& state = stateOf(hwnd);
    ListGeometry g = geometryOf(hwnd, state);
    if (index < state.top)
        scrollTo(hwnd, index);
    else if (index >= state.top + g.rows)
        scrollTo(hwnd, index - g.rows + 1);
}

// Selects an existing item and reports it. The owner may change this very
// list while it handles the report, so nothing is held across it.
void selectItem(HWND hwnd, LONG index) {
    ListBoxState& state = stateOf(hwnd);
    if (index < 0 || index >= itemCount(state))
        return;
    state.selected = index;
    makeVisible(hwnd, index);
    // Needed although makeVisible may have invalidated already: it does so only when the list
    // scrolls, and the highlight moves in any case.
    WinInvalidateRect(hwnd, nullptr, FALSE);
    // Stays last, when the new selection is already stored, so that an owner that queries the list
    // during the report sees it.
    notifyOwner(hwnd, LN_SELECT);
}

// LIT_NONE clears whatever is selected, while a real index clears the selection only if it is that
// item. When nothing changes, nothing is reported.
void deselect(HWND hwnd, LONG index) {
    ListBoxState& state = stateOf(hwnd);
    if (state.selected == LIT_NONE || (index != LIT_NONE && index != state.selected))
        return;
    state.selected = LIT_NONE;
    WinInvalidateRect(hwnd, nullptr, FALSE);
    notifyOwner(hwnd, LN_SELECT);
}

// Stacks one-pel rows from the bottom up, so an upward arrow starts with its widest row. A box of
// 14 by 14 gives 4 rows, 8, 6, 4 and 2 pels wide.
void fillTriangle(HPS ps, const RECTL& box, bool up) {
    LONG width = box.xRight - box.xLeft, height = box.yTop - box.yBottom;
    LONG rows = std::max<LONG>(1, std::min(width, height) / 3);
    LONG middle = box.xLeft + width / 2;
    LONG base = box.yBottom + (height - rows) / 2;
    for (LONG row = 0; row < rows; ++row) {
        LONG half = up ? rows - 1 - row : row;
        fillBox(ps, middle - half - 1, base + row, middle + half + 1, base + row + 1, CONTROL_TEXT);
    }
}

void paintScrollBar(HPS ps, const ListBoxState& state, const ListGeometry& g) {
    const RECTL& s = g.scroller;
    fillBox(ps, s.xLeft, s.yBottom, s.xRight, s.yTop, CONTROL_FACE);
    // Half the height is the limit, so that the two arrow buttons do not overlap in a very low
    // list. clickScrollBar repeats this and the thumb arithmetic; change both together, or clicks
    // will not match the picture.
    LONG arrow = std::min<LONG>(SCROLL_BAR_WIDTH, (s.yTop - s.yBottom) / 2);
    RECTL upBox{s.xLeft, s.yTop - arrow, s.xRight, s.yTop};
    RECTL downBox{s.xLeft, s.yBottom, s.xRight, s.yBottom + arrow};
    drawBevel(ps, upBox, true);
    drawBevel(ps, downBox, true);
    fillTriangle(ps, upBox, true);
    fillTriangle(ps, downBox, false);
    LONG track = upBox.yBottom - downBox.yTop;
    LONG count = itemCount(state);
    if (track <= 4 || count <= g.rows)
        return;
    LONG thumb = std::clamp<LONG>(track * g.rows / count, 6, track);
    LONG travel = track - thumb;
    // Maps top 0 to the upper end of the track and the last top to the lower end. With a track of
    // 100, 40 items and 10 rows, the thumb is 25 and the travel 75, so top 30 gives offset 75.
    LONG offset = travel * state.top / std::max<LONG>(1, count - g.rows);
    RECTL thumbBox{s.xLeft, upBox.yBottom - offset - thumb, s.xRight, upBox.yBottom - offset};
    fillBox(ps, thumbBox.xLeft, thumbBox.yBottom, thumbBox.xRight, thumbBox.yTop, CONTROL_FACE);
    drawBevel(ps, thumbBox, true);
}

void paintListBox(HWND hwnd) {
    HPS ps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    const Font* font = systemFont();
    RECTL rect;
    WinQueryWindowRect(hwnd, &rect);
    ListBoxState& state = stateOf(hwnd);
    ListGeometry g = geometryOf(hwnd, state);
    // Deleting items or enlarging the window can leave the top index too far down, as neither
    // adjusts it. It is corrected here before the rows are drawn.
    state.top = std::clamp<LONG>(state.top, 0, lastTop(state, g));

    // The background goes first and the outline last, so that the row highlights and the scroll
    // bar lie between them and cannot cover the border.
    fillBox(ps, rect.xLeft, rect.yBottom, rect.xRight, rect.yTop, FIELD_BACKGROUND);
    bool disabled = windowStyle(hwnd) & WS_DISABLED;
    LONG pad = std::max<LONG>(2, fontAverageWidth(font) / 3);
    // Only whole rows are drawn; a remainder at the bottom stays blank, and itemAt ignores clicks
    // there.
    for (LONG row = 0; row < g.rows && state.top + row < itemCount(state); ++row) {
        LONG index = state.top + row;
        LONG rowTop = g.items.yTop - row * g.rowHeight;
        LONG rowBottom = rowTop - g.rowHeight;
        bool selected = index == state.selected;
        if (selected)
            fillBox(ps, g.items.xLeft, rowBottom, g.items.xRight, rowTop, SELECTION_BACKGROUND);
        LONG colour = selected ? SELECTION_TEXT : disabled ? CONTROL_DISABLED_TEXT : CONTROL_TEXT;
        drawLabel(ps, font, Label{state.items[static_cast<std::size_t>(index)], -1},
                  g.items.xLeft + pad, rowBottom + fontDescent(font), colour);
        if (selected && hasFocus(hwnd))
            drawFocusMark(ps, RECTL{g.items.xLeft, rowBottom, g.items.xRight, rowTop});
    }
    // With no selection the mark goes on the first row, so that even an empty list shows that it
    // has the focus.
    if (hasFocus(hwnd) && state.selected == LIT_NONE)
        drawFocusMark(
            ps, RECTL{g.items.xLeft, g.items.yTop - g.rowHeight, g.items.xRight, g.items.yTop});
    if (hasScrollBar(g))
        paintScrollBar(ps, state, g);
    else
        fillBox(ps, g.items.xRight, g.inner.yBottom, g.inner.xRight, g.inner.yTop,
                FIELD_BACKGROUND);
    drawOutline(ps, rect, 1, CONTROL_SHADOW);
    WinEndPaint(ps);
}

// The left and bottom edges belong to the rectangle, the right and top edges do not. The rows and
// the scroll bar share an edge, and a point on it counts for the bar alone.
bool inRect(const RECTL& r, LONG x, LONG y) {
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

void clickScrollBar(HWND hwnd, const ListGeometry& g, LONG y) {
    const ListBoxState& state = stateOf(hwnd);
    LONG arrow = std::min<LONG>(SCROLL_BAR_WIDTH, (g.scroller.yTop - g.scroller.yBottom) / 2);
    if (y >= g.scroller.yTop - arrow)
        scrollTo(hwnd, state.top - 1);
    else if (y < g.scroller.yBottom + arrow)
        scrollTo(hwnd, state.top + 1);
    else {
        // Above or below the thumb: a page at a time.
        LONG count = itemCount(state);
        LONG track = g.scroller.yTop - g.scroller.yBottom - 2 * arrow;
        LONG thumb = std::clamp<LONG>(track * g.rows / std::max<LONG>(1, count), 6, track);
        LONG offset = (track - thumb) * state.top / std::max<LONG>(1, count - g.rows);
        LONG thumbTop = g.scroller.yTop - arrow - offset;
        scrollTo(hwnd, y >= thumbTop ? state.top - g.rows : state.top + g.rows);
    }
}

// The item under a point of the rows, or LIT_NONE.
LONG itemAt(HWND hwnd, const ListGeometry& g, LONG x, LONG y) {
    const ListBoxState& state = stateOf(hwnd);
    if (!inRect(g.items, x, y))
        return LIT_NONE;
    // yTop itself lies outside the rows, hence the - 1. With yTop 100 and rows of 16, y 99 to 84
    // is row 0 and y 83 starts row 1.
    LONG row = (g.items.yTop - 1 - y) / g.rowHeight;
    LONG index = state.top + row;
    return row < g.rows && index < itemCount(state) ? index : LIT_NONE;
}

// Takes the focus wherever the press lands, even on blank space. The coordinates are signed 16-bit
// values.
void pointerDown(HWND hwnd, MPARAM mp1, bool doubleClick) {
    WinSetFocus(HWND_DESKTOP, hwnd);
    LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    ListGeometry g = geometryOf(hwnd, stateOf(hwnd));
    if (hasScrollBar(g) && inRect(g.scroller, x, y)) {
        clickScrollBar(hwnd, g, y);
        return;
    }
    LONG index = itemAt(hwnd, g, x, y);
    if (index == LIT_NONE)
        return;
    // A double click does not select by itself: the first press of the pair has come as
    // WM_BUTTON1DOWN and done that.
    if (doubleClick)
        notifyOwner(hwnd, LN_ENTER);
    else
        selectItem(hwnd, index);
}

// A character typed into the list moves the selection to the next item
// that starts with it, case-blind, wrapping round. The list keeps the key
// even when no item matches: it is never a dialog's mnemonic.
bool listCharacter(HWND hwnd, USHORT flags, USHORT character) {
    if (!(flags & KC_CHAR) || (flags & (KC_KEYUP | KC_ALT | KC_CTRL)) || character <= ' ' ||
        character == 0x7F || character > 0xFF)
        return false;
    const ListBoxState& state = stateOf(hwnd);
    LONG count = itemCount(state);
    // Taking unsigned char matters for characters above 0x7F, since std::tolower is undefined for
    // negative values other than EOF.
    auto folded = [](unsigned char c) { return std::tolower(c); };
    int wanted = folded(static_cast<unsigned char>(character));
    // Starting at -1 makes the first step look at item 0 when nothing is selected.
    LONG from = state.selected == LIT_NONE ? -1 : state.selected;
    // The search ends on the selected item itself: with 4 items and item 2 selected it tries 3, 0,
    // 1, 2. If that is the only match, the selection stays and no report is sent. An empty list
    // skips the loop, and so the division by count.
    for (LONG step = 1; step <= count; ++step) {
        LONG at = (from + step) % count;
        const std::string& text = state.items[static_cast<std::size_t>(at)];
        if (!text.empty() && folded(static_cast<unsigned char>(text[0])) == wanted) {
            if (at != state.selected)
                selectItem(hwnd, at);
            // The search must stop here, because the owner may have changed the list during the
            // report, leaving count and text out of date.
            break;
        }
    }
    return true;
}

// True means the key is used up, even when the list is empty and nothing moves. Keys with Alt or
// Ctrl are left to others.
bool listKey(HWND hwnd, USHORT flags, USHORT key) {
    if (!(flags & KC_VIRTUALKEY) || (flags & (KC_KEYUP | KC_ALT | KC_CTRL)))
        return false;
    const ListBoxState& state = stateOf(hwnd);
    LONG count = itemCount(state);
    LONG selected = state.selected;
    LONG rows = geometryOf(hwnd, state).rows;
    // Without a selection, movement starts from the first visible item: Up and Down select that
    // item, and the page keys count from it.
    LONG from = selected == LIT_NONE ? state.top : selected;
    switch (key) {
    case VK_UP:
        if (count > 0)
            selectItem(hwnd, selected == LIT_NONE ? from : std::max<LONG>(0, selected - 1));
        return true;
    case VK_DOWN:
        if (count > 0)
            selectItem(hwnd, selected == LIT_NONE ? from : std::min(count - 1, selected + 1));
        return true;
    case VK_PAGEUP:
        if (count > 0)
            selectItem(hwnd, std::max<LONG>(0, from - rows));
        return true;
    case VK_PAGEDOWN:
        // The target is cut to the last item because selectItem ignores an index out of range.
        // From item 3 of 7 with 5 rows, this selects item 6 instead of doing nothing.
        if (count > 0)
            selectItem(hwnd, std::min(count - 1, from + rows));
        return true;
    case VK_HOME:
        if (count > 0)
            selectItem(hwnd, 0);
        return true;
    case VK_END:
        if (count > 0)
            selectItem(hwnd, count - 1);
        return true;
    case VK_NEWLINE:
    case VK_ENTER:
        notifyOwner(hwnd, LN_ENTER);
        return true;
    default:
        return false;
    }
}

// Returns the index the item really got, which tells the caller where an item added at the end
// went.
MRESULT insertItem(HWND hwnd, LONG index, PCSZ text) {
    ListBoxState& state = stateOf(hwnd);
    LONG count = itemCount(state);
    if (index < 0 || index > count)
        index = count; // LIT_END, and any place past the end
    state.items.insert(state.items.begin() + index, text != nullptr ? text : "");
    // The selection stays with its item, not its position: with item 2 selected, an insertion at 2
    // makes it 3. The owner gets no report, since the same item is still selected.
    if (state.selected != LIT_NONE && state.selected >= index)
        ++state.selected;
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return indexResult(index);
}

// Returns the number of items left, also when the index was invalid and nothing was deleted.
MRESULT deleteItem(HWND hwnd, LONG index) {
    ListBoxState& state = stateOf(hwnd);
    if (index >= 0 && index < itemCount(state)) {
        state.items.erase(state.items.begin() + index);
        // Deleting the selected item leaves no selection and sends no LN_SELECT. A selection
        // further down moves up with its item: 5 becomes 4 when item 2 goes.
        if (state.selected == index)
            state.selected = LIT_NONE;
        else if (state.selected > index)
            --state.selected;
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
    return indexResult(itemCount(state));
}

// Copies at most maxLength - 1 characters and a terminator; returns the
// characters copied.
MRESULT queryItemText(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const ListBoxState& state = stateOf(hwnd);
    LONG index = indexFrom(mp1);
    LONG maxLength = SHORT2FROMMP(mp1);
    char* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
    if (buffer == nullptr || maxLength <= 0)
        return indexResult(0);
    // A bad index still leaves a terminated, empty string in the buffer. The result 0 is the same
    // as for an item without text.
    if (index < 0 || index >= itemCount(state)) {
        buffer[0] = '\0';
        return indexResult(0);
    }
    const std::string& text = state.items[static_cast<std::size_t>(index)];
    // One place is kept for the terminator: "Hello" with maxLength 4 yields "Hel" and the result
    // 3.
    LONG copied = std::min<LONG>(static_cast<LONG>(text.size()), maxLength - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(copied));
    buffer[copied] = '\0';
    return indexResult(copied);
}

} // namespace

MRESULT listBoxWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        // The state has to exist before the other messages are handled, since their handlers fetch
        // it through stateOf.
        makeControlState<ListBoxState>(hwnd);
        break;
    case WM_PAINT:
        paintListBox(hwnd);
        return nullptr;
    case WM_BUTTON1DOWN:
        pointerDown(hwnd, mp1, false);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
        pointerDown(hwnd, mp1, true);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
        return MRFROMLONG(TRUE);
    // The focus mark, the disabled text colour and the number of rows depend on these, so the
    // whole list is redrawn. WM_SETFOCUS comes for gaining and for losing the focus.
    case WM_SETFOCUS:
    case WM_ENABLE:
    case WM_SIZE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_CHAR:
        // The virtual key is tried first, from the high word of mp2, then the character, from the
        // low word. What neither takes goes on to WinDefWindowProc.
        if (listKey(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp2)) ||
            listCharacter(hwnd, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2)))
            return MRFROMLONG(TRUE);
        break;
    case LM_QUERYITEMCOUNT:
        return indexResult(itemCount(stateOf(hwnd)));
    case LM_INSERTITEM:
        return insertItem(hwnd, indexFrom(mp1), static_cast<PCSZ>(PVOIDFROMMP(mp2)));
    case LM_DELETEITEM:
        return deleteItem(hwnd, indexFrom(mp1));
    case LM_DELETEALL: {
        ListBoxState& state = stateOf(hwnd);
        // Items, selection and top index are reset together, so no index outlives its items. No
        // LN_SELECT is sent.
        state = ListBoxState{};
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case LM_SELECTITEM: {
        LONG index = indexFrom(mp1);
        bool select = LONGFROMMP(mp2) != 0;
        LONG count = itemCount(stateOf(hwnd));
        // Must come before the range check, which would refuse LIT_NONE as a negative index.
        if (!select && index == LIT_NONE) {
            deselect(hwnd, LIT_NONE);
            return MRFROMLONG(TRUE);
        }
        if (index < 0 || index >= count)
            return MRFROMLONG(FALSE); // no such item: nothing changes, nothing is reported
        if (select)
            selectItem(hwnd, index);
        else
            deselect(hwnd, index);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYSELECTION:
        return indexResult(stateOf(hwnd).selected);
    case LM_SETITEMTEXT: {
        ListBoxState& state = stateOf(hwnd);
        LONG index = indexFrom(mp1);
        if (index < 0 || index >= itemCount(state))
            return MRFROMLONG(FALSE);
        PCSZ text = static_cast<PCSZ>(PVOIDFROMMP(mp2));
        state.items[static_cast<std::size_t>(index)] = text != nullptr ? text : "";
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    // The length leaves out the terminator, so a buffer for LM_QUERYITEMTEXT needs one more. A bad
    // index gives LIT_NONE, which differs from the 0 of an empty item.
    case LM_QUERYITEMTEXTLENGTH: {
        const ListBoxState& state = stateOf(hwnd);
        LONG index = indexFrom(mp1);
        if (index < 0 || index >= itemCount(state))
            return indexResult(LIT_NONE);
        return indexResult(static_cast<LONG>(state.items[static_cast<std::size_t>(index)].size()));
    }
    case LM_QUERYITEMTEXT:
        return queryItemText(hwnd, mp1, mp2);
    case LM_SETTOPINDEX:
        scrollTo(hwnd, indexFrom(mp1));
        return MRFROMLONG(TRUE);
    case LM_QUERYTOPINDEX: {
        const ListBoxState& state = stateOf(hwnd);
        return indexResult(state.items.empty() ? LIT_NONE : state.top);
    }
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
