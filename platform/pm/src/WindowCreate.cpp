/*
 * Makes and destroys windows. Creation enters the record in the handle map and in the parent's
 * list before it sends WM_CREATE, so the procedure can already use its own handle; a nonzero reply
 * takes the window down again. Destruction first moves the focus and the capture out of the doomed
 * subtree, then tears it down from the top: a window gets WM_DESTROY before its children do, and
 * its record is erased after theirs.
 */
#include "Backend.h"
#include "Focus.h"
#include "Frame.h"
#include "Painting.h"
#include "Window.h"
#include "pm/messages.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <algorithm>

namespace {

Window* parentRecord(HWND parent) {
    if (parent == HWND_DESKTOP || parent == NULLHANDLE)
        return &desktopWindow();
    if (parent == HWND_OBJECT) {
        // Object windows hang under a root that is never shown.
        Window* root = windowOf(HWND_OBJECT, true);
        // Made on first use, without a class or a procedure. WinDestroyWindow refuses its handle.
        if (root == nullptr) {
            auto record = std::make_unique<Window>();
            record->handle = HWND_OBJECT;
            root = record.get();
            windowSystem.windows[HWND_OBJECT] = std::move(record);
        }
        return root;
    }
    return windowOf(parent);
}

void destroyTree(Window& w) {
    // Set before the message goes out: from here a plain windowOf no longer finds the window, so a
    // nested WinDestroyWindow on it returns FALSE instead of tearing it down twice.
    w.destroying = true;
    WinSendMsg(w.handle, WM_DESTROY, nullptr, nullptr);
    // A copy, because each child erases itself from w.children on its way out. The topmost child,
    // last in the list, goes first; one that a handler has destroyed meanwhile is no longer found.
    std::vector<HWND> children = w.children;
    for (auto at = children.rbegin(); at != children.rend(); ++at) {
        Window* c = windowOf(*at, true);
        if (c != nullptr && !c->destroying)
            destroyTree(*c);
    }
    releaseWindowSpaces(w);
    validateWindow(w);
    // In the recursive calls the parent is itself being destroyed, so the lookup has to include
    // such windows.
    if (Window* parent = windowOf(w.parent, true)) {
        std::erase(parent->children, w.handle);
        markChanged(*parent);
    }
    if (w.parent == HWND_DESKTOP) {
        windowSystem.anyComposeDirty = true;
        if (w.everPresented)
            windowSystem.backend->forget(w.handle);
    }
    if (windowSystem.active == w.handle)
        windowSystem.active = NULLHANDLE;
    // Windows owned by this one outlive it and merely lose their owner. Clearing both links keeps
    // a dead handle out of the records.
    for (auto& [handle, other] : windowSystem.windows) {
        if (other->owner == w.handle)
            other->owner = NULLHANDLE;
        if (other->frame && other->frame->lastFocus == w.handle)
            other->frame->lastFocus = NULLHANDLE;
    }
    // Frees the record, so `w` dangles from here on.
    windowSystem.windows.erase(w.handle);
}

} // namespace

HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, HWND owner, HWND insertBehind, USHORT id, void* ctlData,
                     void* presParams) {
    Window* parentWindow = parentRecord(parent);
    const WindowClass* windowClass = findClass(className);
    if (parentWindow == nullptr || windowClass == nullptr)
        return NULLHANDLE;

    auto record = std::make_unique<Window>();
    Window& w = *record;
    w.handle = windowSystem.nextHandle++;
    w.windowClass = windowClass;
    w.proc = windowClass->proc;
    w.parent = parentWindow->handle;
    w.owner = windowOf(owner) != nullptr ? owner : NULLHANDLE;
    w.x = x;
    w.y = y;
    w.cx = std::max<LONG>(cx, 0);
    w.cy = std::max<LONG>(cy, 0);
    w.style = style;
    w.id = id;
    w.text = text != nullptr ? text : "";
    w.words.assign(windowClass->windowWords, 0);
    resizeSurface(w.surface, w.cx, w.cy, WINDOW_BACKGROUND);
    if (isFrame(w))
        w.frame = std::make_unique<FrameData>();
    // Copied out because the WM_CREATE handler may destroy the window, and `w` with it.
    HWND handle = w.handle;
    windowSystem.windows[handle] = std::move(record);
    // The front of the list is the bottom of the stack. Any other value of insertBehind, a
    // sibling's handle included, puts the new window on top.
    if (insertBehind == HWND_BOTTOM)
        parentWindow->children.insert(parentWindow->children.begin(), handle);
    else
        parentWindow->children.push_back(handle);

    if (WinSendMsg(handle, WM_CREATE, ctlData, presParams) != nullptr) {
        // The procedure refused the window.
        WinDestroyWindow(handle);
        return NULLHANDLE;
    }
    // The procedure may have destroyed its own window and still have accepted it, so it is looked
    // up again.
    Window* created = windowOf(handle);
    if (created == nullptr)
        return NULLHANDLE;
    invalidateWindow(*created, nullptr, false);
    markChanged(*created);
    if (created->parent == HWND_DESKTOP)
        windowSystem.anyComposeDirty = true;
    return handle;
}

BOOL WinDestroyWindow(HWND hwnd) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT)
        return FALSE;
    if (Window* focus = windowOf(windowSystem.focus);
        focus != nullptr && isDescendant(*focus, hwnd)) {
        // A top-level window hands the focus back to its owner.
        HWND next = NULLHANDLE;
        // A child hands the focus to its parent instead, and a window under HWND_OBJECT to nobody.
        if (w->parent == HWND_DESKTOP) {
            if (Window* owner = windowOf(w->owner))
                next = owner->handle;
        } else if (w->parent != HWND_OBJECT) {
            next = w->parent;
        }
        if (next != NULLHANDLE && w->parent == HWND_DESKTOP)
            activateTopLevel(*windowOf(next), false);
        else
            setFocusWindow(next);
    }
    if (Window* capture = windowOf(windowSystem.capture);
        capture != nullptr && isDescendant(*capture, hwnd))
        windowSystem.capture = NULLHANDLE;
    destroyTree(*w);
    return TRUE;
}
