/*
 * Keeps the focus, active and capture handles in windowSystem and tells windows about changes by
 * message. Focus and activation pull on each other: focusing a window activates its top-level
 * window, and activating a top-level window picks a place inside it for the focus. Message
 * handlers may destroy windows or move the focus again, so the shared state is updated before
 * anything is sent and handles are looked up again afterwards.
 */
#include "Focus.h"
#include "pm/messages.h"
#include "pm/types.h"
#include "pm/windows.h"

#include "Frame.h"
#include "Painting.h"

#include <algorithm>

namespace {

// The new handle is stored first, so a handler that asks sees the new state and a nested call for
// the same window returns at once. Either handle may be null or stale; then its message is
// skipped.
void changeActive(HWND top) {
    HWND old = windowSystem.active;
    if (old == top)
        return;
    windowSystem.active = top;
    if (windowOf(old) != nullptr)
        WinSendMsg(old, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(top));
    if (windowOf(top) != nullptr)
        WinSendMsg(top, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(old));
}

} // namespace

void setFocusWindow(HWND hwnd) {
    HWND old = windowSystem.focus;
    if (old == hwnd)
        return;
    windowSystem.focus = hwnd;
    // Activation comes before both focus messages. A handle without a window skips this block, so
    // clearing the focus leaves the active window as it was.
    if (Window* w = windowOf(hwnd)) {
        if (Window* top = topLevelOf(*w)) {
            if (top->frame)
                top->frame->lastFocus = hwnd;
            changeActive(top->handle);
        }
    }
    if (windowOf(old) != nullptr)
        WinSendMsg(old, WM_FOCUSCHANGE, MPFROMHWND(hwnd), MPFROM2SHORT(FALSE, 0));
    // The losing window may have moved the focus on in its turn.
    if (windowSystem.focus == hwnd && windowOf(hwnd) != nullptr)
        WinSendMsg(hwnd, WM_FOCUSCHANGE, MPFROMHWND(old), MPFROM2SHORT(TRUE, 0));
}

void raiseTopLevel(Window& top) {
    Window& desktop = desktopWindow();
    auto& order = desktop.children;
    auto at = std::find(order.begin(), order.end(), top.handle);
    // The last child is the topmost, so a window already there is neither moved nor marked for
    // composing.
    if (at == order.end() || at + 1 == order.end())
        return;
    order.erase(at);
    order.push_back(top.handle);
    windowSystem.anyComposeDirty = true;
    markChanged(top);
}

void activateTopLevel(Window& top, bool raise) {
    if (raise)
        raiseTopLevel(top);
    HWND target = top.handle;
    if (top.frame) {
        // The remembered handle may belong to a window that is gone or now sits elsewhere, so it
        // must both exist and lie inside this top-level window.
        Window* last = windowOf(top.frame->lastFocus);
        if (last != nullptr && isDescendant(*last, top.handle))
            target = last->handle;
        else if (windowOf(top.frame->client) != nullptr)
            target = top.frame->client;
    }
    if (Window* focus = windowOf(windowSystem.focus);
        focus != nullptr && isDescendant(*focus, top.handle)) {
        changeActive(top.handle);
        return; // the focus is inside already
    }
    setFocusWindow(target);
    // Does nothing if setFocusWindow has already made this window active; it matters when a
    // handler moved the activation elsewhere meanwhile.
    changeActive(top.handle);
}

void deactivateTopLevels() {
    // Clearing the focus does not deactivate anything, hence the separate second step.
    setFocusWindow(NULLHANDLE);
    changeActive(NULLHANDLE);
}

BOOL WinSetFocus(HWND, HWND hwnd) {
    if (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP) {
        setFocusWindow(NULLHANDLE);
        return TRUE;
    }
    if (windowOf(hwnd) == nullptr)
        return FALSE;
    setFocusWindow(hwnd);
    return TRUE;
}

HWND WinQueryFocus(HWND) {
    // The stored handle can outlive its window; a stale one is reported as no focus.
    return windowOf(windowSystem.focus) ? windowSystem.focus : NULLHANDLE;
}

BOOL WinSetCapture(HWND, HWND hwnd) {
    if (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP) {
        windowSystem.capture = NULLHANDLE;
        return TRUE;
    }
    if (windowOf(hwnd) == nullptr)
        return FALSE;
    windowSystem.capture = hwnd;
    return TRUE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL enable) {
    Window* w = windowOf(hwnd);
    if (w == nullptr)
        return FALSE;
    bool wasEnabled = (w->style & WS_DISABLED) == 0;
    // Any nonzero `enable` counts as TRUE. When the state is already right, no WM_ENABLE is sent
    // and nothing is redrawn.
    if (wasEnabled == (enable != FALSE))
        return TRUE;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    WinSendMsg(hwnd, WM_ENABLE, MPFROMSHORT(enable ? TRUE : FALSE), nullptr);
    // Only the window itself is drawn anew: disabling a modal dialog's owner
    // must not repaint the owner's client.
    if (Window* still = windowOf(hwnd))
        invalidateWindow(*still, nullptr, false);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
    Window* w = windowOf(hwnd);
    return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}
