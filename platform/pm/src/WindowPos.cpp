/*
 * Changes the place, size, visibility and stacking of windows. WinSetWindowPos takes a request
 * apart into steps in a fixed order: minimise, maximise or restore, then geometry, stacking,
 * showing or hiding, and activation. New geometry is stored before WM_SIZE and WM_MOVE go out, so
 * their handlers see the new values. Those handlers may destroy the window, which is why it is
 * looked up by handle again after the state and geometry steps.
 */
#include "WindowPos.h"
#include "pm/messages.h"
#include "pm/types.h"
#include "pm/windows.h"

#include "Focus.h"
#include "Frame.h"
#include "Painting.h"

#include <algorithm>

namespace {

// Empty rectangles are left out, since their corners would otherwise stretch the result, for
// instance down to {0, 0}.
RECTL unionOf(const RECTL& a, const RECTL& b) {
    if (rectIsEmpty(a))
        return b;
    if (rectIsEmpty(b))
        return a;
    return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
                 std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

void restack(Window& w, HWND behind) {
    Window* parent = windowOf(w.parent, true);
    if (parent == nullptr)
        return;
    auto& order = parent->children;
    // Taken out before the search, so a window told to go behind itself is not found and ends up
    // on top.
    std::erase(order, w.handle);
    if (behind == HWND_BOTTOM) {
        order.insert(order.begin(), w.handle);
    } else {
        auto at = std::find(order.begin(), order.end(), behind);
        // Just below the sibling named, or on top for HWND_TOP and unknown windows.
        order.insert(at, w.handle);
    }
    markChanged(*parent);
    windowSystem.anyComposeDirty = true;
}

} // namespace

void setWindowGeometry(Window& w, LONG x, LONG y, LONG cx, LONG cy) {
    cx = std::max<LONG>(cx, 0);
    cy = std::max<LONG>(cy, 0);
    bool moved = x != w.x || y != w.y;
    bool sized = cx != w.cx || cy != w.cy;
    if (!moved && !sized)
        return;
    // The handle and the old size are saved now: the fields are about to be overwritten, and `w`
    // may be gone after WM_SIZE.
    HWND hwnd = w.handle;
    LONG oldCx = w.cx;
    LONG oldCy = w.cy;
    w.x = x;
    w.y = y;
    w.cx = cx;
    w.cy = cy;
    markChanged(w);
    if (w.parent == HWND_DESKTOP)
        windowSystem.anyComposeDirty = true;
    if (sized) {
        resizeWindowSurface(w);
        if ((w.windowClass->style & CS_SIZEREDRAW) != 0) {
            invalidateWindow(w, nullptr, false);
        } else {
            // The origin is the lower-left corner, so growth appears at the right and at the top.
            // Widening 100x50 to 120x50 exposes {100, 0, 120, 50}. Growing to 120x60 gives {100,
            // 0, 120, 60} and {0, 50, 120, 60}, whose bounding box is the whole window. Shrinking
            // exposes nothing.
            RECTL exposed{0, 0, 0, 0};
            if (cx > oldCx)
                exposed = unionOf(exposed, RECTL{oldCx, 0, cx, cy});
            if (cy > oldCy)
                exposed = unionOf(exposed, RECTL{0, oldCy, cx, cy});
            if (!rectIsEmpty(exposed))
                invalidateWindow(w, &exposed, false);
        }
        // The old size travels in the first parameter and the new one in the second, each side cut
        // to a USHORT.
        WinSendMsg(hwnd, WM_SIZE,
                   MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
                   MPFROM2SHORT(static_cast<USHORT>(cx), static_cast<USHORT>(cy)));
        if (Window* still = windowOf(hwnd); still != nullptr && still->frame)
            layoutFrame(*still);
    }
    if (moved && windowOf(hwnd) != nullptr)
        WinSendMsg(hwnd, WM_MOVE, nullptr, nullptr);
}

void showWindow(Window& w, bool show) {
    // Two different questions: WS_VISIBLE is the window's own bit, while isShowing also asks the
    // ancestors. A window shown inside a hidden parent gets WM_SHOW but is not invalidated yet.
    bool wasShowing = isShowing(w);
    bool wasVisible = (w.style & WS_VISIBLE) != 0;
    if (show)
        w.style |= WS_VISIBLE;
    else
        w.style &= ~WS_VISIBLE;
    if (!wasShowing && isShowing(w))
        invalidateWindow(w, nullptr, true);
    markChanged(w);
    windowSystem.anyComposeDirty = true;
    if (wasVisible != show)
        WinSendMsg(w.handle, WM_SHOW, MPFROMSHORT(show ? TRUE : FALSE), nullptr);
}

BOOL WinShowWindow(HWND hwnd, BOOL show) {
    Window* w = windowOf(hwnd);
    if (w == nullptr)
        return FALSE;
    showWindow(*w, show != FALSE);
    return TRUE;
}

BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || hwnd == HWND_DESKTOP)
        return FALSE;
    if (w->frame) {
        ULONG state = fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE);
        // Acts only when exactly one of the three bits is set; a combination of them is ignored.
        if (state == SWP_MINIMIZE || state == SWP_MAXIMIZE || state == SWP_RESTORE)
            frameMinMax(*w, state);
        if ((w = windowOf(hwnd)) == nullptr)
            return FALSE;
    }
    if ((fl & (SWP_MOVE | SWP_SIZE)) != 0) {
        // Whatever is not asked for keeps its current value, read after the state change above and
        // so including what that has altered.
        LONG nx = (fl & SWP_MOVE) ? x : w->x;
        LONG ny = (fl & SWP_MOVE) ? y : w->y;
        LONG ncx = (fl & SWP_SIZE) ? cx : w->cx;
        LONG ncy = (fl & SWP_SIZE) ? cy : w->cy;
        setWindowGeometry(*w, nx, ny, ncx, ncy);
        if ((w = windowOf(hwnd)) == nullptr)
            return FALSE;
    }
    if ((fl & SWP_ZORDER) != 0)
        restack(*w, insertBehind);
    // Showing wins when both flags are set.
    if ((fl & SWP_SHOW) != 0)
        showWindow(*w, true);
    else if ((fl & SWP_HIDE) != 0)
        showWindow(*w, false);
    if ((fl & SWP_ACTIVATE) != 0) {
        if (Window* top = topLevelOf(*w))
            activateTopLevel(*top, true);
    }
    return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, SWP* swp) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || swp == nullptr)
        return FALSE;
    *swp = SWP{};
    // Reports a frame's minimised or maximised state; for other windows fl stays 0. The
    // coordinates below are narrowed to SHORT.
    if (w->frame)
        swp->fl = static_cast<USHORT>(w->frame->minMax);
    swp->x = static_cast<SHORT>(w->x);
    swp->y = static_cast<SHORT>(w->y);
    swp->cx = static_cast<SHORT>(w->cx);
    swp->cy = static_cast<SHORT>(w->cy);
    swp->hwnd = hwnd;
    return TRUE;
}
