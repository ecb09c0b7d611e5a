#include "Input.h"
#include "pm/messages.h"
#include "pm/resources.h"
#include "pm/types.h"
#include "pm/windows.h"

#include "Backend.h"
#include "Focus.h"
#include "Frame.h"
#include "Menu.h"
#include "MessageQueue.h"
#include "Window.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr ULONG DOUBLE_CLICK_MS = 400;
constexpr LONG DOUBLE_CLICK_PELS = 4;

struct LastDown {
    HWND hwnd = NULLHANDLE;
    POINTL at{};
    ULONG time = 0;
    bool valid = false;
};
LastDown lastDown;

HWND deepestAt(Window& w, LONG x, LONG y) {
    // Later children lie above earlier ones.
    for (auto at = w.children.rbegin(); at != w.children.rend(); ++at) {
        Window* c = windowOf(*at);
        if (c == nullptr || !isShowing(*c))
            continue;
        if (x >= c->x && x < c->x + c->cx && y >= c->y && y < c->y + c->cy)
            return deepestAt(*c, x - c->x, y - c->y);
    }
    return w.handle;
}

MPARAM pointParam(const POINTL& p) {
    return MPFROM2SHORT(static_cast<USHORT>(static_cast<SHORT>(p.x)),
                        static_cast<USHORT>(static_cast<SHORT>(p.y)));
}

bool acceleratorMatches(const AccelEntry& e, USHORT flags, USHORT character, USHORT vk) {
    USHORT wantedModifiers = e.flags & (AF_SHIFT | AF_CONTROL | AF_ALT);
    USHORT modifiers = 0;
    if (flags & KC_SHIFT)
        modifiers |= AF_SHIFT;
    if (flags & KC_CTRL)
        modifiers |= AF_CONTROL;
    if (flags & KC_ALT)
        modifiers |= AF_ALT;
    if ((e.flags & AF_VIRTUALKEY) != 0)
        return vk != 0 && e.key == vk && modifiers == wantedModifiers;
    if (character == 0)
        return false;
    // A character accelerator ignores Shift, which only chose the character.
    if ((modifiers & ~AF_SHIFT) != (wantedModifiers & ~AF_SHIFT))
        return false;
    return std::tolower(e.key) == std::tolower(character);
}

// Accelerators, Alt+F4 and menu mnemonics, before the key reaches the focus.
bool translateKey(Window& top, USHORT flags, USHORT character, USHORT vk) {
    if (!top.frame)
        return false;
    FrameData& f = *top.frame;
    if (const AccelTableTemplate* table = f.accelerators) {
        for (USHORT i = 0; i < table->count; ++i) {
            const AccelEntry& e = table->entries[i];
            if (acceleratorMatches(e, flags, character, vk)) {
                WinPostMsg(frameCommandTarget(top), WM_COMMAND, MPFROMSHORT(e.cmd),
                           MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
                return true;
            }
        }
    }
    if ((flags & KC_ALT) != 0 && vk == VK_F4) {
        WinPostMsg(top.handle, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
                   MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return true;
    }
    if ((flags & KC_ALT) != 0 && character != 0 && std::isalnum(character) &&
        windowOf(f.menu) != nullptr)
        return menuTakesMnemonic(f.menu, static_cast<char>(character));
    return false;
}

Window* topLevelRecord(HWND topLevel) {
    Window* top = windowOf(topLevel);
    if (top == nullptr || top->parent != HWND_DESKTOP)
        return nullptr;
    return top;
}

} // namespace

HWND mouseTarget(HWND topLevel, LONG x, LONG y, POINTL* local) {
    Window* top = windowOf(topLevel);
    if (top == nullptr)
        return NULLHANDLE;
    POINTL origin = desktopOrigin(*top);
    POINTL desk{origin.x + x, origin.y + y};
    Window* capture = windowOf(windowSystem.capture);
    if (capture != nullptr) {
        POINTL c = desktopOrigin(*capture);
        *local = POINTL{desk.x - c.x, desk.y - c.y};
        return capture->handle;
    }
    if (!isShowing(*top) || x < 0 || y < 0 || x >= top->cx || y >= top->cy)
        return NULLHANDLE;
    HWND target = deepestAt(*top, x, y);
    Window* w = windowOf(target);
    POINTL o = desktopOrigin(*w);
    *local = POINTL{desk.x - o.x, desk.y - o.y};
    return target;
}

void inputButton(HWND topLevel, LONG x, LONG y, bool down, bool doubleClick,
                 bool detectDoubleClick) {
    POINTL local{};
    HWND target = mouseTarget(topLevel, x, y, &local);
    Window* w = windowOf(target);
    if (w == nullptr)
        return;
    // A disabled window, or any window of a disabled top-level window, takes
    // no input: that is how a modal dialog's owner stays still.
    if (!isEnabledChain(*w))
        return;
    ULONG msg = down ? WM_BUTTON1DOWN : WM_BUTTON1UP;
    if (down) {
        ULONG now = messageTime();
        Window* top = windowOf(topLevel);
        POINTL desk = desktopOrigin(*top);
        desk.x += x;
        desk.y += y;
        bool isDouble = doubleClick;
        if (detectDoubleClick && lastDown.valid && lastDown.hwnd == target &&
            now - lastDown.time <= DOUBLE_CLICK_MS &&
            std::labs(desk.x - lastDown.at.x) <= DOUBLE_CLICK_PELS &&
            std::labs(desk.y - lastDown.at.y) <= DOUBLE_CLICK_PELS)
            isDouble = true;
        if (isDouble) {
            msg = WM_BUTTON1DBLCLK;
            lastDown.valid = false;
        } else {
            lastDown = LastDown{target, desk, now, detectDoubleClick};
        }
        // A press activates its top-level window.
        if (Window* t = topLevelOf(*w);
            t != nullptr && windowSystem.active != t->handle && openPulldown() == NULLHANDLE)
            activateTopLevel(*t, true);
    }
    postToQueue(target, msg, pointParam(local), MPFROM2SHORT(0, 0));
}

void pmInputButton(HWND topLevel, LONG x, LONG y, bool down, bool doubleClick) {
    inputButton(topLevel, x, y, down, doubleClick, true);
}

void pmInputMouseMove(HWND topLevel, LONG x, LONG y) {
    POINTL local{};
    HWND target = mouseTarget(topLevel, x, y, &local);
    Window* w = windowOf(target);
    if (w == nullptr || !isEnabledChain(*w))
        return;
    postMouseMove(target, pointParam(local), MPFROM2SHORT(0, 0));
}

// The window keys go to now: an open pulldown, else the focus, else the
// active window; nullptr when that one takes no input.
static Window* keyTarget() {
    if (Window* pulldown = windowOf(openPulldown()))
        return pulldown;
    Window* target = windowOf(windowSystem.focus);
    if (target == nullptr)
        target = windowOf(windowSystem.active);
    if (target == nullptr || !isEnabledChain(*target))
        return nullptr;
    return target;
}

void pmInputKey(USHORT flags, USHORT character, USHORT virtualKey) {
    if (keyTarget() == nullptr)
        return;
    // Routed when the program reads it, to the focus of that moment.
    postToQueue(NULLHANDLE, WM_CHAR, MPFROM2SHORT(flags, 1), MPFROM2SHORT(character, virtualKey));
}

HWND routeKey(MPARAM mp1, MPARAM mp2) {
    Window* target = keyTarget();
    if (target == nullptr)
        return NULLHANDLE;
    if (target->handle == openPulldown())
        return target->handle;
    if (Window* top = topLevelOf(*target)) {
        if (translateKey(*top, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)))
            return NULLHANDLE;
    }
    return target->handle;
}

void pmInputClose(HWND topLevel) {
    Window* top = topLevelRecord(topLevel);
    if (top == nullptr || !isEnabledChain(*top))
        return;
    WinPostMsg(topLevel, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
}

void pmInputMinMax(HWND topLevel, ULONG swpFlag) {
    Window* top = topLevelRecord(topLevel);
    if (top == nullptr || !top->frame)
        return;
    USHORT command = swpFlag == SWP_MINIMIZE   ? SC_MINIMIZE
                     : swpFlag == SWP_MAXIMIZE ? SC_MAXIMIZE
                                               : SC_RESTORE;
    // Sent, not posted: a window manager reports the new size right after
    // the new state, and the frame must record its normal geometry before
    // that size reaches it.
    WinSendMsg(topLevel, WM_SYSCOMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
}

void pmInputMoved(HWND topLevel, LONG x, LONG y) {
    Window* top = topLevelRecord(topLevel);
    if (top == nullptr)
        return;
    WinSetWindowPos(topLevel, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
}

void pmInputResized(HWND topLevel, LONG cx, LONG cy) {
    Window* top = topLevelRecord(topLevel);
    if (top == nullptr)
        return;
    WinSetWindowPos(topLevel, NULLHANDLE, 0, 0, cx, cy, SWP_SIZE);
}

void pmInputExposed(HWND topLevel) {
    if (Window* top = topLevelRecord(topLevel))
        markChanged(*top);
}

namespace {

// The top-level window whose owner's top-level window is `top`, the topmost
// first; nullptr for none.
Window* ownedTopLevel(const Window& top) {
    const std::vector<HWND>& order = desktopWindow().children;
    for (auto at = order.rbegin(); at != order.rend(); ++at) {
        Window* w = windowOf(*at);
        if (w == nullptr || w == &top || !isShowing(*w) || !isDialog(*w))
            continue;
        if (Window* owner = windowOf(w->owner); owner != nullptr && topLevelOf(*owner) == &top)
            return w;
    }
    return nullptr;
}

// A window that a modal dialog keeps disabled takes no activation: the
// dialog (the innermost of nested ones) takes it in its place.
Window* activationTarget(Window& top) {
    Window* target = &top;
    for (int depth = 0; depth < 16 && !isEnabledChain(*target); ++depth) {
        Window* owned = ownedTopLevel(*target);
        if (owned == nullptr)
            break;
        target = owned;
    }
    return target;
}

} // namespace

void pmInputActivated(HWND topLevel, bool active) {
    Window* top = topLevelRecord(topLevel);
    if (top != nullptr && active) {
        top = activationTarget(*top);
        if (top->handle != topLevel)
            markChanged(*top); // shown again, so the backend moves the keyboard to it
        topLevel = top->handle;
    }
    if (top == nullptr || (windowSystem.active == topLevel) == active)
        return;
    // A loss matters only for the active window: a window that lost its
    // activation to another of ours has been dealt with already.
    if (!active)
        deactivateTopLevels();
    else
        activateTopLevel(*top, false);
}
