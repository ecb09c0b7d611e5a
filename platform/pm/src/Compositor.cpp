/*
 * Composes top-level windows on demand and passes them on in one of two ways. Drawing elsewhere
 * leaves pixels in each window's surface and marks it dirty; here the surface is copied and the
 * descendants' surfaces are laid over it. One path then pushes changed windows to a backend that
 * shows them, the other gathers all showing windows into a desktop picture that can be saved as
 * PNG. Both share the dirty flags in the windows and in windowSystem, so clearing one decides what
 * the next call skips.
 */
#include "Compositor.h"
#include "pm/types.h"
#include "pm/windows.h"

#include "Backend.h"
#include "Frame.h"

namespace {

// The colour of the desktop behind the windows.
constexpr std::uint32_t DESKTOP_COLOUR = 0x008080;

// Looks at the child's own visible bit only; a hidden parent needs no test because the recursion
// never reaches its children. A minimised frame keeps just its title bar.
bool drawnInFrame(const Window& parent, const Window& child) {
    if ((child.style & WS_VISIBLE) == 0)
        return false;
    return !(parent.frame && parent.frame->minMax == SWP_MINIMIZE &&
             child.handle != parent.frame->titleBar);
}

void composeChildren(Surface& target, const Window& w, LONG ox, LONG oy, const RECTL& clip) {
    for (HWND child : w.children) {
        const Window* c = windowOf(child);
        if (c == nullptr || !drawnInFrame(w, *c))
            continue;
        // Child positions are relative to the parent, so origins add up on the way down: a child
        // at (10,20) holding one at (5,5) puts the latter at (15,25).
        LONG cx0 = ox + c->x;
        LONG cy0 = oy + c->y;
        RECTL childClip = intersectRect(clip, RECTL{cx0, cy0, cx0 + c->cx, cy0 + c->cy});
        // Descendants are clipped to this rectangle too, so an empty one rules out the whole
        // subtree.
        if (rectIsEmpty(childClip))
            continue;
        blitSurface(target, cx0, cy0, c->surface, childClip);
        composeChildren(target, *c, cx0, cy0, childClip);
    }
}

TopLevelView viewOf(Window& top) {
    TopLevelView view{};
    view.hwnd = top.handle;
    // Points into the window, not to a copy, so the view must not outlive it.
    view.pixels = &top.composed;
    view.x = top.x;
    view.y = top.y;
    view.visible = isShowing(top);
    view.decorated = top.frame && (top.frame->flags & FCF_TITLEBAR) != 0;
    view.title = top.text;
    view.icon = top.frame ? top.frame->icon : nullptr;
    view.minMax = top.frame ? top.frame->minMax : 0;
    view.active = top.handle == windowSystem.active;
    // The owner may be a control deep inside another window, so the search climbs to its top
    // level; a window is never named as its own owner.
    if (Window* owner = isDialog(top) ? windowOf(top.owner) : nullptr)
        if (Window* ownerTop = topLevelOf(*owner); ownerTop != nullptr && ownerTop != &top)
            view.owner = ownerTop->handle;
    return view;
}

HWND presentedActive = NULLHANDLE; // the active window as the backend last saw it

} // namespace

SIZEL desktopSize() {
    return windowSystem.backend->desktopSize();
}

void composeTopLevel(Window& top) {
    // The size test catches a resized window even when its dirty flag is clear.
    if (!top.composeDirty && top.composed.width == top.cx && top.composed.height == top.cy)
        return;
    top.composeDirty = false;
    top.composed = top.surface;
    composeChildren(top.composed, top, 0, 0, windowRect(top));
}

void presentChangedWindows() {
    // A change of the active window alone goes to the backend too: it moves
    // the keyboard focus.
    const bool activeChanged = windowSystem.active != presentedActive;
    if (!windowSystem.anyComposeDirty && !activeChanged)
        return;
    windowSystem.anyComposeDirty = false;
    presentedActive = windowSystem.active;
    if (windowSystem.backend->show == nullptr)
        return; // the desktop is composed when a picture is asked for
    // A copy, with each handle looked up again below, so the loop survives a change to the window
    // list during show.
    std::vector<HWND> order = desktopWindow().children;
    for (HWND hwnd : order) {
        Window* top = windowOf(hwnd);
        if (top == nullptr)
            continue;
        bool showing = isShowing(*top);
        // A window that has never been presented stays unknown to the backend while hidden; one
        // presented before is still reported, so that it can be hidden.
        if (!showing && !top->everPresented)
            continue;
        // On a change of active window alone, only the newly active one is sent; presentedActive
        // already holds it here.
        if (!top->composeDirty && top->everPresented && !(activeChanged && hwnd == presentedActive))
            continue;
        if (showing)
            composeTopLevel(*top);
        top->composeDirty = false;
        top->everPresented = true;
        windowSystem.backend->show(viewOf(*top));
    }
}

void composeDesktop(Surface& desktop) {
    SIZEL size = desktopSize();
    desktop = Surface{};
    resizeSurface(desktop, size.cx, size.cy, DESKTOP_COLOUR);
    const RECTL all = surfaceRect(desktop);
    for (HWND hwnd : desktopWindow().children) {
        Window* top = windowOf(hwnd);
        if (top == nullptr || !isShowing(*top))
            continue;
        composeTopLevel(*top);
        blitSurface(desktop, top->x, top->y, top->composed, all);
    }
}

Status writeDesktopPng(const std::string& path) {
    Surface desktop;
    composeDesktop(desktop);
    // At scale 2, a 1024x768 desktop gives a 2048x1536 file.
    return writePng(enlargedSurface(desktop, windowSystem.backend->scale()), path);
}
