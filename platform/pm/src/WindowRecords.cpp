/*
 * Holds the one table of windows and the lookups and tree walks built on it. Windows refer to each
 * other by handle, so a walk climbs from parent to parent through windowOf. It asks for windows
 * being destroyed too, because the tree must stay climbable while an ancestor is torn down. The
 * walks end at the desktop, whose own style and position are not taken into account.
 */
#include "Frame.h"
#include "Window.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <cstring>

WindowSystem windowSystem;

bool onUiThread() {
    // Until initialisation there is no user-interface thread to compare with, so every thread
    // passes.
    return !windowSystem.initialised || std::this_thread::get_id() == windowSystem.uiThread;
}

Window* windowOf(HWND hwnd, bool evenDestroying) {
    auto found = windowSystem.windows.find(hwnd);
    if (found == windowSystem.windows.end())
        return nullptr;
    Window* w = found->second.get();
    return (w->destroying && !evenDestroying) ? nullptr : w;
}

Window& desktopWindow() {
    Window* desktop = windowOf(HWND_DESKTOP, true);
    if (desktop == nullptr) {
        auto record = std::make_unique<Window>();
        record->handle = HWND_DESKTOP;
        record->style = WS_VISIBLE;
        desktop = record.get();
        windowSystem.windows[HWND_DESKTOP] = std::move(record);
    }
    return *desktop;
}

bool isFrame(const Window& w) {
    // The desktop and the object root are made without a class, hence the null check.
    return w.windowClass != nullptr && w.windowClass->name == WC_FRAME;
}

bool isDialog(const Window& w) {
    return isFrame(w) && w.parent == HWND_DESKTOP && (w.style & FS_DLGBORDER) != 0;
}

Window* topLevelOf(Window& w) {
    Window* at = &w;
    while (at != nullptr && at->handle != HWND_DESKTOP) {
        if (at->parent == HWND_DESKTOP)
            return at;
        at = windowOf(at->parent, true);
    }
    // Reached for the desktop itself and for chains that never get to it, such as those of object
    // windows.
    return nullptr;
}

bool isShowing(const Window& w) {
    const Window* at = &w;
    const Window* child = nullptr;
    while (at != nullptr && at->handle != HWND_DESKTOP) {
        if ((at->style & WS_VISIBLE) == 0)
            return false;
        // `child` is the window just below `at` on the way up. The minimised frame itself
        // therefore still shows, and so do its title bar and whatever lies inside that.
        if (child != nullptr && at->frame && at->frame->minMax == SWP_MINIMIZE &&
            child->handle != at->frame->titleBar)
            return false;
        child = at;
        at = windowOf(at->parent, true);
    }
    // A chain that breaks off before the desktop is not showing.
    return at != nullptr;
}

bool isEnabledChain(const Window& w) {
    for (const Window* at = &w; at != nullptr && at->handle != HWND_DESKTOP;
         at = windowOf(at->parent, true)) {
        if ((at->style & WS_DISABLED) != 0)
            return false;
    }
    return true;
}

bool isDescendant(const Window& w, HWND ancestor) {
    for (const Window* at = &w; at != nullptr; at = windowOf(at->parent, true)) {
        // Compared before the stop at the desktop, so that the desktop counts as an ancestor too.
        if (at->handle == ancestor)
            return true;
        if (at->handle == HWND_DESKTOP)
            break;
    }
    return false;
}

POINTL desktopOrigin(const Window& w) {
    POINTL origin{0, 0};
    for (const Window* at = &w; at != nullptr && at->handle != HWND_DESKTOP;
         at = windowOf(at->parent, true)) {
        // Positions are relative to the parent, so they add up: a child at (5, 5) in a frame at
        // (100, 40) starts at (105, 45).
        origin.x += at->x;
        origin.y += at->y;
    }
    return origin;
}

RECTL windowRect(const Window& w) {
    return RECTL{0, 0, w.cx, w.cy};
}

void markChanged(Window& w) {
    if (Window* top = topLevelOf(w)) {
        top->composeDirty = true;
        windowSystem.anyComposeDirty = true;
    }
}
