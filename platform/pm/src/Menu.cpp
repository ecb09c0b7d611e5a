/*
 * Menu bars and their pull-downs, both windows of the one class WC_MENU and told apart by
 * MenuState::pulldown. A press or a mnemonic on the bar leads to openPulldownAt, which creates the
 * pull-down as a sibling of the bar, owned by it, and gives it the mouse capture. The pull-down
 * then handles mouse and keys until choose or closePulldown destroys it; choose posts WM_COMMAND
 * to the frame's command target. Changed item attributes live in the bar, and painting and hit
 * testing both take their geometry from menuItemRect.
 */
#include "Menu.h"
#include "pm/messages.h"
#include "pm/painting.h"
#include "pm/resources.h"
#include "pm/types.h"
#include "pm/windows.h"

#include "Controls.h"
#include "Frame.h"
#include "InternalMessages.h"
#include "Painting.h"
#include "PlatformDrawing.h"
#include "Trace.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <variant>

namespace {

constexpr std::uint32_t HIGHLIGHT = 0x000080;
constexpr std::uint32_t DISABLED_TEXT = 0x808080;
// These distances are shared by sizing, painting and hit testing, so a change here moves all three
// together.
constexpr LONG BAR_PADDING = 8;
constexpr LONG PULLDOWN_MARGIN = 12;
constexpr LONG SEPARATOR_HEIGHT = 6;
constexpr LONG KEY_GAP = 24;

// Creation data for a pull-down. It lives on the stack of openPulldownAt, so menuProc copies its
// fields during WM_CREATE and keeps no pointer to it. The items it points at are not copied and
// must outlive the menu.
struct PulldownData {
    const MenuItemTemplate* items;
    USHORT count;
    HWND bar;
    int barIndex;
};

// The open pull-down, shared by all menu bars. Input.cpp asks for it through openPulldown() to
// send keys there before the focus window.
HWND currentPulldown = NULLHANDLE;

// nullptr for a handle that names no menu; asking makes nothing.
MenuState* stateOf(HWND hwnd) {
    Window* w = windowOf(hwnd, true);
    return w != nullptr ? std::get_if<MenuState>(&w->control) : nullptr;
}

// The attributes of an item as they stand now.
USHORT attributeOf(const MenuState& m, const MenuItemTemplate& item) {
    // Changes are kept by item id in the bar, because a pull-down's own state is lost each time it
    // closes. Items with the same id therefore share one changed attribute. An item without an
    // entry uses its template's value.
    const MenuState* bar = m.pulldown ? stateOf(m.bar) : &m;
    if (bar != nullptr && (item.style & MIS_SEPARATOR) == 0) {
        auto found = bar->attributes.find(item.id);
        if (found != bar->attributes.end())
            return found->second;
    }
    return item.attribute;
}

// Whether an item can be highlighted or chosen. Since text must be present, callers may pass
// item.text on once this holds.
bool selectable(const MenuState& m, const MenuItemTemplate& item) {
    return (item.style & MIS_SEPARATOR) == 0 && (attributeOf(m, item) & MIA_DISABLED) == 0 &&
           item.text != nullptr;
}

// The item with this id, in the bar or (when asked) in its pull-downs.
const MenuItemTemplate* findItem(const MenuItemTemplate* items, USHORT count, USHORT id,
                                 bool inPulldowns) {
    for (USHORT i = 0; i < count; ++i) {
        if ((items[i].style & MIS_SEPARATOR) == 0 && items[i].id == id)
            return &items[i];
        // Depth first: an item's whole submenu is searched before the next item, and the first
        // match wins.
        if (inPulldowns && items[i].submenu != nullptr)
            if (const MenuItemTemplate* found =
                    findItem(items[i].submenu, items[i].submenuCount, id, true))
                return found;
    }
    return nullptr;
}

LONG itemHeight() {
    return platformAscent() + platformDescent() + 6;
}

// The text of an item split at its tab: the label and the key name.
std::pair<std::string_view, std::string_view> splitAtTab(PCSZ text) {
    // A null text becomes an empty one, so callers get two empty parts instead of having to test.
    std::string_view all = text != nullptr ? text : "";
    std::size_t tab = all.find('\t');
    if (tab == std::string_view::npos)
        return {all, {}};
    return {all.substr(0, tab), all.substr(tab + 1)};
}

LONG barItemWidth(const MenuItemTemplate& item) {
    return platformTextWidth(item.text != nullptr ? item.text : "") + 2 * BAR_PADDING;
}

SIZEL pulldownSize(const MenuItemTemplate* items, USHORT count) {
    // The 4 pels are the 2 left free above and the 2 below the items in menuItemRect; both places
    // must agree or the last item leaves the window.
    LONG labels = 0, keys = 0, height = 4;
    for (USHORT i = 0; i < count; ++i) {
        if ((items[i].style & MIS_SEPARATOR) != 0) {
            height += SEPARATOR_HEIGHT;
            continue;
        }
        auto [label, key] = splitAtTab(items[i].text);
        labels = std::max(labels, platformTextWidth(label));
        keys = std::max(keys, platformTextWidth(key));
        height += itemHeight();
    }
    // Labels and key names form two columns, each as wide as its widest entry. Widths 60 and 40
    // give 60 + 24 + 40 + 24 = 148; without key names the gap is dropped as well.
    LONG width = labels + (keys > 0 ? KEY_GAP + keys : 0) + 2 * PULLDOWN_MARGIN;
    return SIZEL{width, height};
}

int itemAt(HWND hwnd, LONG x, LONG y) {
    MenuState* m = stateOf(hwnd);
    if (m == nullptr)
        return -1;
    for (int i = 0; i < m->count; ++i) {
        RECTL r = menuItemRect(hwnd, i);
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop)
            return i;
    }
    return -1;
}

void invalidate(HWND hwnd) {
    if (Window* w = windowOf(hwnd))
        invalidateWindow(*w, nullptr, false);
}

// Closes the bar's pull-down, if it has one. Destroying the window also destroys its MenuState, so
// a caller working for that pull-down must not touch its state afterwards.
void closePulldown(HWND bar) {
    MenuState* m = stateOf(bar);
    if (m == nullptr || m->open == NULLHANDLE)
        return;
    HWND pulldown = m->open;
    // The bar's state, the capture and the shared handle are cleared before the window is
    // destroyed, so WM_DESTROY in menuProc finds nothing left to undo.
    m->open = NULLHANDLE;
    m->openIndex = -1;
    if (windowSystem.capture == pulldown)
        windowSystem.capture = NULLHANDLE;
    if (currentPulldown == pulldown)
        currentPulldown = NULLHANDLE;
    WinDestroyWindow(pulldown);
    invalidate(bar);
}

// The bar's parent is normally a frame, whose client gets the commands if there is one; a parent
// that is no frame gets them itself.
HWND commandTarget(HWND bar) {
    Window* barWindow = windowOf(bar);
    Window* frame = barWindow != nullptr ? windowOf(barWindow->parent) : nullptr;
    if (frame == nullptr)
        return NULLHANDLE;
    return frame->frame ? frameCommandTarget(*frame) : frame->handle;
}

// The id is taken by value since closing the pull-down destroys the state a caller read it from.
// The command is posted, so the program handles it after the menu has gone.
void choose(HWND bar, USHORT id) {
    HWND target = commandTarget(bar);
    closePulldown(bar);
    if (target != NULLHANDLE)
        WinPostMsg(target, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

// Steps through the items with wrap-around and returns the first selectable one, or -1 when there
// is none. From -1 with step 1 it starts at item 0. The starting item is tried last, so a lone
// selectable item finds itself.
int nextSelectable(const MenuState& m, int from, int step) {
    if (m.count == 0)
        return -1;
    int at = from;
    for (int tries = 0; tries < m.count; ++tries) {
        // Adding the count keeps the remainder from going negative: from 0 with step -1 and five
        // items, (0 - 1 + 5) % 5 is 4.
        at = (at + step + m.count) % m.count;
        if (selectable(m, m.items[at]))
            return at;
    }
    return -1;
}

void openPulldownAt(HWND bar, int index) {
    MenuState* m = stateOf(bar);
    Window* barWindow = windowOf(bar);
    if (m == nullptr || barWindow == nullptr || index < 0 || index >= m->count)
        return;
    closePulldown(bar);
    const MenuItemTemplate& item = m->items[index];
    // An item without a submenu acts as a command straight away, whether reached by mouse or
    // mnemonic.
    if ((item.style & MIS_SUBMENU) == 0 || item.submenu == nullptr) {
        if (selectable(*m, item))
            choose(bar, item.id);
        return;
    }
    SIZEL size = pulldownSize(item.submenu, item.submenuCount);
    RECTL itemRect = menuItemRect(bar, index);
    LONG x = barWindow->x + itemRect.xLeft;
    // y grows upwards, so the pull-down hangs below the bar when its bottom edge lies its own
    // height under the bar's.
    LONG y = barWindow->y - size.cy;
    PulldownData data{item.submenu, item.submenuCount, bar, index};
    HWND pulldown = WinCreateWindow(barWindow->parent, WC_MENU, nullptr, WS_VISIBLE, x, y, size.cx,
                                    size.cy, bar, HWND_TOP, 0, &data, nullptr);
    // Creating a window runs window procedures, so the bar's state is looked up again instead of
    // trusting the earlier pointer.
    m = stateOf(bar);
    if (pulldown == NULLHANDLE || m == nullptr)
        return;
    m->open = pulldown;
    m->openIndex = index;
    currentPulldown = pulldown;
    // With the capture, presses anywhere in our windows reach the pull-down, which is how it
    // learns of a click outside and closes.
    windowSystem.capture = pulldown;
    if (MenuState* p = stateOf(pulldown))
        p->highlighted = nextSelectable(*p, -1, 1);
    invalidate(bar);
}

void paintBar(HWND hwnd, const Window& w, const MenuState& m) {
    HPS ps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    platformFill(ps, windowRect(w), WINDOW_BACKGROUND);
    platformFill(ps, RECTL{0, 0, w.cx, 1}, 0x808080);
    LONG baseline = (w.cy - platformAscent() - platformDescent()) / 2 + platformDescent();
    for (int i = 0; i < m.count; ++i) {
        RECTL r = menuItemRect(hwnd, i);
        const MenuItemTemplate& item = m.items[i];
        std::uint32_t ink = (attributeOf(m, item) & MIA_DISABLED) ? DISABLED_TEXT : 0x000000;
        // The item whose pull-down is open is drawn highlighted; its white ink replaces even the
        // disabled grey.
        if (i == m.openIndex) {
            platformFill(ps, r, HIGHLIGHT);
            ink = 0xFFFFFF;
        }
        platformMnemonicText(ps, r.xLeft + BAR_PADDING, baseline, ink,
                             item.text != nullptr ? item.text : "");
    }
    WinEndPaint(ps);
}

// A tick in the margin left of an item's label, standing on its baseline.
void drawCheckMark(HPS ps, LONG x, LONG baseline, std::uint32_t ink) {
    const POINTL corners[3] = {{x, baseline + 3}, {x + 2, baseline + 1}, {x + 6, baseline + 7}};
    // Two strokes join the three corners, each drawn twice one pel apart to make it thicker.
    for (int line = 0; line < 2; ++line)
        for (LONG thick = 0; thick < 2; ++thick)
            platformLine(ps, POINTL{corners[line].x, corners[line].y + thick},
                         POINTL{corners[line + 1].x, corners[line + 1].y + thick}, ink);
}

// Sets or asks an item's attributes; a pull-down hands the message to its bar.
MRESULT itemAttributes(HWND hwnd, MenuState& m, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The attributes live in the bar, so a pull-down must not store them itself: they would be
    // lost on closing.
    if (m.pulldown)
        return WinSendMsg(m.bar, msg, mp1, mp2);
    const USHORT id = SHORT1FROMMP(mp1);
    // The high half of mp1 asks for the pull-downs to be searched too; otherwise only the bar's
    // own items are.
    const MenuItemTemplate* item = findItem(m.items, m.count, id, SHORT2FROMMP(mp1) != 0);
    if (item == nullptr)
        return msg == MM_SETITEMATTR ? MRFROMSHORT(FALSE) : MRFROMSHORT(0);
    const USHORT mask = SHORT1FROMMP(mp2);
    const USHORT current = attributeOf(m, *item);
    if (msg == MM_QUERYITEMATTR)
        return MRFROMSHORT(current & mask);
    // Only bits in the mask change. With current 0x4000 and both mask and new value 0x2000 the
    // result is 0x6000; a new value of 0 would leave 0x4000.
    m.attributes[id] = static_cast<USHORT>((current & ~mask) | (SHORT2FROMMP(mp2) & mask));
    invalidate(hwnd);
    // An open pull-down may be showing the changed item and is a separate window, so it needs its
    // own repaint.
    if (m.open != NULLHANDLE)
        invalidate(m.open);
    return MRFROMSHORT(TRUE);
}

void paintPulldown(HWND hwnd, const Window& w, const MenuState& m) {
    HPS ps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL all = windowRect(w);
    platformFill(ps, all, WINDOW_BACKGROUND);
    platformOutline(ps, all, 0x000000);
    for (int i = 0; i < m.count; ++i) {
        RECTL r = menuItemRect(hwnd, i);
        const MenuItemTemplate& item = m.items[i];
        if ((item.style & MIS_SEPARATOR) != 0) {
            // A separator is two one-pel lines at mid-height, a dark one with a light one beneath
            // it.
            LONG y = (r.yBottom + r.yTop) / 2;
            platformFill(ps, RECTL{r.xLeft + 4, y, r.xRight - 4, y + 1}, 0x808080);
            platformFill(ps, RECTL{r.xLeft + 4, y - 1, r.xRight - 4, y}, 0xFFFFFF);
            continue;
        }
        const USHORT attribute = attributeOf(m, item);
        std::uint32_t ink = (attribute & MIA_DISABLED) ? DISABLED_TEXT : 0x000000;
        if (i == m.highlighted) {
            platformFill(ps, r, HIGHLIGHT);
            ink = 0xFFFFFF;
        }
        // itemHeight() adds 6 pels to the font's height, so 3 stay free below the text and 3
        // above.
        LONG baseline = r.yBottom + 3 + platformDescent();
        if ((attribute & MIA_CHECKED) != 0)
            drawCheckMark(ps, r.xLeft + 2, baseline, ink);
        auto [label, key] = splitAtTab(item.text);
        // The item rectangle already starts 2 pels inside the window; taking 2 off again puts the
        // label exactly PULLDOWN_MARGIN from the edge. The key name mirrors this on the right, and
        // the tick fits in the left margin.
        platformMnemonicText(ps, r.xLeft + PULLDOWN_MARGIN - 2, baseline, ink, label);
        if (!key.empty())
            platformMnemonicText(ps, r.xRight - PULLDOWN_MARGIN + 2 - platformTextWidth(key),
                                 baseline, ink, key);
    }
    WinEndPaint(ps);
}

void highlight(HWND hwnd, MenuState& m, int index) {
    if (m.highlighted != index) {
        m.highlighted = index;
        invalidate(hwnd);
    }
}

MRESULT pulldownInput(HWND hwnd, MenuState& m, ULONG msg, MPARAM mp1) {
    Window* w = windowOf(hwnd);
    if (w == nullptr)
        return nullptr;
    // Copied because closing the pull-down destroys m; after closePulldown or choose only this
    // copy may be used.
    HWND bar = m.bar;
    // The capture delivers points outside the window, so coordinates can be negative: 65531 in the
    // message becomes -5 through SHORT.
    LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
    LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    bool inside = x >= 0 && y >= 0 && x < w->cx && y < w->cy;
    int at = inside ? itemAt(hwnd, x, y) : -1;
    switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        if (!inside) {
            closePulldown(bar);
            return nullptr;
        }
        m.pressed = at;
        if (at >= 0 && selectable(m, m.items[at]))
            highlight(hwnd, m, at);
        return nullptr;
    case WM_BUTTON1UP:
        // An item is chosen only when press and release fall on the same one. Any other release
        // forgets the press but leaves the pull-down open.
        if (at >= 0 && selectable(m, m.items[at]) && m.pressed == at)
            choose(bar, m.items[at].id);
        else
            m.pressed = -1;
        return nullptr;
    case WM_MOUSEMOVE:
        if (at >= 0 && selectable(m, m.items[at]))
            highlight(hwnd, m, at);
        return nullptr;
    default:
        return nullptr;
    }
}

// Consumes every key while the pull-down is open, whether or not it does something with it.
// Releases are swallowed too, so only presses act.
MRESULT pulldownKey(HWND hwnd, MenuState& m, MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    if ((flags & KC_KEYUP) != 0)
        return MRFROMSHORT(TRUE);
    HWND bar = m.bar;
    USHORT vk = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
    char c = static_cast<char>(SHORT1FROMMP(mp2) & 0xFF);
    switch (vk) {
    case VK_UP:
        // With nothing highlighted the search starts from 0, so that Up wraps to the last item;
        // starting from -1 would skip it.
        highlight(hwnd, m, nextSelectable(m, m.highlighted < 0 ? 0 : m.highlighted, -1));
        return MRFROMSHORT(TRUE);
    case VK_DOWN:
        highlight(hwnd, m, nextSelectable(m, m.highlighted, 1));
        return MRFROMSHORT(TRUE);
    case VK_NEWLINE:
    case VK_ENTER:
        if (m.highlighted >= 0 && selectable(m, m.items[m.highlighted]))
            choose(bar, m.items[m.highlighted].id);
        return MRFROMSHORT(TRUE);
    case VK_ESC:
        closePulldown(bar);
        return MRFROMSHORT(TRUE);
    case VK_LEFT:
    case VK_RIGHT: {
        MenuState* b = stateOf(bar);
        if (b == nullptr || b->count == 0)
            return MRFROMSHORT(TRUE);
        int step = vk == VK_LEFT ? -1 : 1;
        int at = m.barIndex;
        // Left and right visit the bar's selectable items that have a submenu and pass over plain
        // commands. If only the present one qualifies, the search comes back to it and it stays
        // open.
        for (int tries = 0; tries < b->count; ++tries) {
            at = (at + step + b->count) % b->count;
            const MenuItemTemplate& item = b->items[at];
            if (selectable(*b, item) && (item.style & MIS_SUBMENU) != 0) {
                if (at != m.barIndex)
                    openPulldownAt(bar, at); // closes this one
                break;
            }
        }
        return MRFROMSHORT(TRUE);
    }
    default:
        break;
    }
    // Ctrl with a letter is a shortcut key, not the letter.
    if ((flags & KC_CHAR) != 0 && (flags & KC_CTRL) == 0 && c != 0) {
        char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (int i = 0; i < m.count; ++i) {
            if (selectable(m, m.items[i]) && mnemonicOf(m.items[i].text) == wanted) {
                choose(bar, m.items[i].id);
                break;
            }
        }
    }
    return MRFROMSHORT(TRUE);
}

MRESULT menuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The window procedure of both kinds of menu. It first builds the MenuState on WM_CREATE;
    // until that exists, messages take the default path.
    Window* w = windowOf(hwnd, true);
    if (w == nullptr)
        return nullptr;
    if (msg == WM_CREATE) {
        MenuState state;
        // A pull-down is recognised by its owner being a menu itself. The test decides how mp1 is
        // cast, so any menu window created with a menu as owner and id 0 must pass a PulldownData.
        if (w->parent != HWND_DESKTOP && w->id == 0 && mp1 != nullptr &&
            windowOf(w->owner) != nullptr && stateOf(w->owner) != nullptr) {
            const auto* data = static_cast<const PulldownData*>(mp1);
            state.pulldown = true;
            state.items = data->items;
            state.count = data->count;
            state.bar = data->bar;
            state.barIndex = data->barIndex;
        } else if (mp1 != nullptr) {
            const auto* menu = static_cast<const MenuTemplate*>(mp1);
            state.items = menu->items;
            state.count = menu->count;
        }
        w->control = std::move(state);
        return nullptr;
    }
    MenuState* m = stateOf(hwnd);
    if (m == nullptr)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        // Covers a pull-down destroyed by some way other than closePulldown: the bar must not keep
        // a handle to a dead window. The comparison leaves the bar alone if it has moved on to
        // another pull-down.
        if (m->pulldown) {
            if (currentPulldown == hwnd)
                currentPulldown = NULLHANDLE;
            if (MenuState* bar = stateOf(m->bar); bar != nullptr && bar->open == hwnd) {
                bar->open = NULLHANDLE;
                bar->openIndex = -1;
            }
        } else if (m->open != NULLHANDLE) {
            // openPulldown() checks only that the window exists, so without this it could still
            // report a pull-down whose bar is going away.
            if (currentPulldown == m->open)
                currentPulldown = NULLHANDLE;
        }
        return nullptr; // the state goes with the window record
    case WM_PAINT:
        if (m->pulldown)
            paintPulldown(hwnd, *w, *m);
        else
            paintBar(hwnd, *w, *m);
        return nullptr;
    case WM_PM_OPENMENU:
        if (!m->pulldown)
            openPulldownAt(hwnd, static_cast<int>(LONGFROMMP(mp1)));
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
    case WM_MOUSEMOVE:
        if (m->pulldown)
            return pulldownInput(hwnd, *m, msg, mp1);
        if (msg == WM_BUTTON1DOWN) {
            int at = itemAt(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1)),
                            static_cast<SHORT>(SHORT2FROMMP(mp1)));
            // A press beside the items, or on the one already open, closes; a press on another
            // selectable item switches to it. Disabled items leave things as they are.
            if (at < 0 || at == m->openIndex)
                closePulldown(hwnd);
            else if (selectable(*m, m->items[at]))
                openPulldownAt(hwnd, at);
        }
        return nullptr;
    case WM_CHAR:
        if (m->pulldown)
            return pulldownKey(hwnd, *m, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case MM_SETITEMATTR:
    case MM_QUERYITEMATTR:
        return itemAttributes(hwnd, *m, msg, mp1, mp2);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void registerMenuClass() {
    registerPlatformClass(WC_MENU, menuProc, CS_SIZEREDRAW);
}

HWND openPulldown() {
    // The handle is checked against the live windows, so callers get either an existing pull-down
    // or NULLHANDLE.
    return windowOf(currentPulldown) != nullptr ? currentPulldown : NULLHANDLE;
}

// Takes a letter for the bar if a selectable item has it as mnemonic, ignoring case. True tells
// translateKey in Input.cpp that the key is used up, so the focus window never sees it.
bool menuTakesMnemonic(HWND menuBar, char letter) {
    MenuState* m = stateOf(menuBar);
    if (m == nullptr || m->pulldown)
        return false;
    char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (int i = 0; i < m->count; ++i) {
        if (selectable(*m, m->items[i]) && mnemonicOf(m->items[i].text) == wanted) {
            // Posted, so the menu opens from the message loop after the key has been routed. The
            // index travels in mp1 and is checked again in openPulldownAt.
            WinPostMsg(menuBar, WM_PM_OPENMENU, MPFROMLONG(static_cast<ULONG>(i)), nullptr);
            return true;
        }
    }
    return false;
}

std::string menuDumpItems(HWND menu) {
    std::string out;
    const MenuState* m = stateOf(menu);
    if (m == nullptr)
        return out;
    for (int i = 0; i < m->count; ++i) {
        const MenuItemTemplate& item = m->items[i];
        if ((item.style & MIS_SEPARATOR) != 0 || item.text == nullptr)
            continue;
        // The number is the item's index in the menu, so skipped separators leave gaps in the
        // sequence.
        out += "item " + std::to_string(i) + " " + traceQuoted(item.text);
        if ((attributeOf(*m, item) & MIA_CHECKED) != 0)
            out += " checked";
        out += '\n';
    }
    return out;
}

// The one source of item positions, in the menu's own coordinates. A bad handle or index gives an
// empty rectangle, which no point can hit.
RECTL menuItemRect(HWND menu, int index) {
    MenuState* m = stateOf(menu);
    Window* w = windowOf(menu);
    if (m == nullptr || w == nullptr || index < 0 || index >= m->count)
        return RECTL{0, 0, 0, 0};
    if (!m->pulldown) {
        // Bar items run from the left, each as wide as its text plus padding, starting after 4
        // pels. Their bottom is 1, since paintBar draws a line in row 0.
        LONG x = 4;
        for (int i = 0; i < index; ++i)
            x += barItemWidth(m->items[i]);
        return RECTL{x, 1, x + barItemWidth(m->items[index]), w->cy};
    }
    // Pull-down items are stacked from the top down. In a window 50 high, with items of 20 around
    // a separator of 6, they span 28 to 48, 22 to 28 and 2 to 22.
    LONG top = w->cy - 2;
    for (int i = 0; i < m->count; ++i) {
        LONG h = (m->items[i].style & MIS_SEPARATOR) ? SEPARATOR_HEIGHT : itemHeight();
        if (i == index)
            return RECTL{2, top - h, w->cx - 2, top};
        top -= h;
    }
    return RECTL{0, 0, 0, 0};
}
