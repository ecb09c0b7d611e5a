/*
 * Implements the frame window class: it creates the title bar and menu, arranges them around the
 * client, paints the border, and minimises, maximises and restores the frame. frameProc receives
 * the messages; layoutFrame places the parts, using frameBorderWidth and frameClientRect, and must
 * run after a change of size or state. Whether the frame draws its own title bar or leaves that to
 * the window manager changes several of these steps. Child windows are kept as handles and looked
 * up with windowOf before use, since a window may be gone by then. Coordinates start at the bottom
 * left.
 */
#include "Frame.h"
#include "pm/messages.h"
#include "pm/painting.h"
#include "pm/resources.h"
#include "pm/types.h"
#include "pm/windows.h"

#include "Backend.h"
#include "Compositor.h"
#include "Controls.h"
#include "Menu.h"
#include "MessageQueue.h"
#include "Painting.h"
#include "PlatformDrawing.h"
#include "TitleBar.h"
#include "WindowPos.h"

#include <algorithm>

namespace {

constexpr LONG SIZE_BORDER = 4;
constexpr LONG DIALOG_BORDER = 3;
constexpr LONG MINIMISED_WIDTH = 160;

// Returns a pointer into the resource table, or nullptr for an unknown id, in which case the frame
// simply gets no menu.
const MenuTemplate* findMenu(USHORT id) {
    for (USHORT i = 0; i < pmResources.menuCount; ++i)
        if (pmResources.menus[i].id == id)
            return &pmResources.menus[i];
    return nullptr;
}

const AccelTableTemplate* findAccelerators(USHORT id) {
    for (USHORT i = 0; i < pmResources.accelTableCount; ++i)
        if (pmResources.accelTables[i].id == id)
            return &pmResources.accelTables[i];
    return nullptr;
}

const PointerTemplate* findPointer(USHORT id) {
    for (USHORT i = 0; i < pmResources.pointerCount; ++i)
        if (pmResources.pointers[i].id == id)
            return &pmResources.pointers[i];
    return nullptr;
}

// Runs during WM_CREATE. The controls are created with no size, because layoutFrame places them
// straight afterwards. Without creation data the flags and resource id stay as they were.
void createFrameControls(Window& frame, const FRAMECDATA* data) {
    FrameData& f = *frame.frame;
    if (data != nullptr) {
        f.flags = data->flCreateFlags;
        f.resourceId = data->idResources;
    }
    HWND hwnd = frame.handle;
    if ((f.flags & FCF_TITLEBAR) != 0 && frameHasOwnTitleBar(frame)) {
        HWND title = WinCreateWindow(hwnd, WC_TITLEBAR, nullptr, WS_VISIBLE, 0, 0, 0, 0, hwnd,
                                     HWND_TOP, FID_TITLEBAR, nullptr, nullptr);
        // The frame is looked up again by its handle after the creation call, and the new control
        // is stored only if the frame still resolves.
        if (Window* w = windowOf(hwnd))
            w->frame->titleBar = title;
    }
    if ((f.flags & FCF_MENU) != 0) {
        if (const MenuTemplate* menu = findMenu(f.resourceId)) {
            HWND bar =
                WinCreateWindow(hwnd, WC_MENU, nullptr, WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP,
                                FID_MENU, const_cast<MenuTemplate*>(menu), nullptr);
            if (Window* w = windowOf(hwnd))
                w->frame->menu = bar;
        }
    }
    if (Window* w = windowOf(hwnd)) {
        if ((f.flags & FCF_ACCELTABLE) != 0)
            w->frame->accelerators = findAccelerators(f.resourceId);
        if ((f.flags & FCF_ICON) != 0)
            w->frame->icon = findPointer(f.resourceId);
    }
}

// Draws the border as nested one-pixel rings from the outside in. A dialog border of 3 is one
// outer ring and two inner ones; a size border of 4 is an outline, two rings of background and a
// bevel; a border of 1 is the outline alone.
void paintFrame(Window& frame) {
    HPS ps = WinBeginPaint(frame.handle, NULLHANDLE, nullptr);
    RECTL all = windowRect(frame);
    platformFill(ps, all, WINDOW_BACKGROUND);
    LONG border = frameBorderWidth(frame);
    if ((frame.style & FS_DLGBORDER) != 0) {
        platformOutline(ps, all, 0x000000);
        for (LONG i = 1; i < border; ++i)
            platformOutline(ps, RECTL{i, i, all.xRight - i, all.yTop - i}, 0x000080);
    } else if (border > 0) {
        platformOutline(ps, all, 0x404040);
        for (LONG i = 1; i < border - 1; ++i)
            platformOutline(ps, RECTL{i, i, all.xRight - i, all.yTop - i}, WINDOW_BACKGROUND);
        if (border > 1)
            platformBevel(
                ps, RECTL{border - 1, border - 1, all.xRight - border + 1, all.yTop - border + 1},
                false);
    }
    WinEndPaint(ps);
}

MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* frame = windowOf(hwnd, true);
    if (frame == nullptr || !frame->frame)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    FrameData& f = *frame->frame;
    switch (msg) {
    case WM_CREATE:
        createFrameControls(*frame, static_cast<const FRAMECDATA*>(mp1));
        // Looked up again because creating the controls ran other window code in between.
        if (Window* w = windowOf(hwnd))
            layoutFrame(*w);
        return nullptr;
    case WM_PAINT:
        paintFrame(*frame);
        return nullptr;
    case WM_ACTIVATE:
        // Only the title bar is redrawn on activation; without one there is nothing to do.
        if (Window* title = windowOf(f.titleBar))
            invalidateWindow(*title, nullptr, false);
        return nullptr;
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case SC_CLOSE:
            // Posted, not sent, so the close is handled after this message has returned. It goes
            // to the client if there is one, which can then decide about closing.
            WinPostMsg(frameCommandTarget(*frame), WM_CLOSE, nullptr, nullptr);
            break;
        case SC_MINIMIZE:
            frameMinMax(*frame, SWP_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            frameMinMax(*frame, SWP_MAXIMIZE);
            break;
        case SC_RESTORE:
            frameMinMax(*frame, SWP_RESTORE);
            break;
        default:
            break;
        }
        return nullptr;
    // These belong to the client, whose answer is passed back to the sender. Without a client they
    // are dropped.
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_MINMAXFRAME:
        if (windowOf(f.client) != nullptr)
            return WinSendMsg(f.client, msg, mp1, mp2);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void registerFrameClass() {
    registerPlatformClass(WC_FRAME, frameProc, 0);
}

// The answer comes from the backend and is the same for every frame, so the window itself is not
// looked at.
bool frameHasOwnTitleBar(const Window&) {
    return !windowSystem.backend->managerDecorates;
}

// The order of the tests matters: a dialog border applies even when the window manager decorates,
// while the other borders give way to the manager if the frame asked for a title bar. After that a
// size border is 4, a title bar alone 1, and neither 0.
LONG frameBorderWidth(const Window& frame) {
    if ((frame.style & FS_DLGBORDER) != 0)
        return DIALOG_BORDER;
    if (!frame.frame)
        return 0;
    ULONG flags = frame.frame->flags;
    if ((flags & FCF_TITLEBAR) != 0 && !frameHasOwnTitleBar(frame))
        return 0; // the window manager draws the border
    if ((flags & FCF_SIZEBORDER) != 0)
        return SIZE_BORDER;
    return (flags & FCF_TITLEBAR) != 0 ? 1 : 0;
}

LONG titleBarHeight() {
    // Text height plus 6, at least 16: an ascent of 11 and a descent of 3 give 20.
    return std::max<LONG>(16, platformAscent() + platformDescent() + 6);
}
LONG menuBarHeight() {
    return std::max<LONG>(14, platformAscent() + platformDescent() + 6);
}

// What remains inside the border below the title bar and menu. A 400 by 300 frame with a border of
// 4 and two bars of 20 gives left 4, bottom 4, right 396 and top 300 - 4 - 20 - 20 = 256.
RECTL frameClientRect(const Window& frame) {
    LONG border = frameBorderWidth(frame);
    LONG top = frame.cy - border;
    if (frame.frame) {
        if (windowOf(frame.frame->titleBar) != nullptr)
            top -= titleBarHeight();
        if (windowOf(frame.frame->menu) != nullptr)
            top -= menuBarHeight();
    }
    // Right and top are held at the border or above, so a frame too small for its parts gives an
    // empty rectangle, not an inverted one.
    LONG right = std::max<LONG>(frame.cx - border, border);
    return RECTL{border, border, right, std::max<LONG>(top, border)};
}

// Stacks the parts from the top down: title bar, menu, client. The heights must agree with those
// subtracted in frameClientRect, or the parts overlap or leave a gap.
void layoutFrame(Window& frame) {
    if (!frame.frame)
        return;
    HWND hwnd = frame.handle;
    FrameData& f = *frame.frame;
    LONG border = frameBorderWidth(frame);
    LONG width = std::max<LONG>(frame.cx - 2 * border, 0);
    LONG top = frame.cy - border;
    // Handles and the client rectangle are taken before any window is moved, so the later steps do
    // not read the frame again.
    HWND titleBar = f.titleBar, menu = f.menu, client = f.client;
    bool minimised = f.minMax == SWP_MINIMIZE;
    RECTL clientRect = frameClientRect(frame);
    if (Window* title = windowOf(titleBar)) {
        LONG h = titleBarHeight();
        setWindowGeometry(*title, border, top - h, width, h);
        top -= h;
    }
    if (minimised)
        return; // the client and the menu keep their size while hidden
    if (windowOf(hwnd) == nullptr)
        return;
    if (Window* bar = windowOf(menu)) {
        LONG h = menuBarHeight();
        setWindowGeometry(*bar, border, top - h, width, h);
    }
    if (Window* c = windowOf(client))
        setWindowGeometry(*c, clientRect.xLeft, clientRect.yBottom,
                          clientRect.xRight - clientRect.xLeft,
                          clientRect.yTop - clientRect.yBottom);
}

// Five eighths of the desktop each way, a sixteenth in from the left and from the top. On 1024 by
// 768 that is 640 by 480 at x = 64, y = 768 - 480 - 48 = 240. Multiplying before dividing keeps
// the rounding error below one pixel.
RECTL shellPosition() {
    SIZEL desk = desktopSize();
    LONG cx = desk.cx * 5 / 8;
    LONG cy = desk.cy * 5 / 8;
    LONG x = desk.cx / 16;
    LONG y = desk.cy - cy - desk.cy / 16;
    return RECTL{x, y, x + cx, y + cy};
}

HWND frameCommandTarget(const Window& frame) {
    if (frame.frame && windowOf(frame.frame->client) != nullptr)
        return frame.frame->client;
    return frame.handle;
}

// Changes the frame to minimised, maximised or normal, after offering the change to the client.
// Asking for the state it is already in does nothing, so restoring a normal frame sends no
// message.
void frameMinMax(Window& frame, ULONG swpFlag) {
    if (!frame.frame)
        return;
    HWND hwnd = frame.handle;
    FrameData& f = *frame.frame;
    ULONG newState = swpFlag == SWP_RESTORE ? 0 : swpFlag;
    if (newState == f.minMax)
        return;
    bool ownTitle = frameHasOwnTitleBar(frame);

    SWP swp{};
    swp.fl = static_cast<USHORT>(swpFlag);
    swp.hwnd = hwnd;
    LONG x = frame.x, y = frame.y, cx = frame.cx, cy = frame.cy;
    // The position is saved only when leaving the normal state. A frame that is maximised, then
    // minimised, then restored therefore returns to its normal size, not to the maximised one.
    if (f.minMax == 0) {
        f.restoreX = frame.x;
        f.restoreY = frame.y;
        f.restoreCx = frame.cx;
        f.restoreCy = frame.cy;
    }
    // When the window manager decorates, the geometry is left as it is here and only the state
    // changes.
    if (ownTitle) {
        if (swpFlag == SWP_MINIMIZE) {
            x = 0;
            y = 0;
            cx = MINIMISED_WIDTH;
            // Just the border and title bar remain: 2 * 4 + 20 = 28 with a size border and a bar
            // of 20.
            cy = 2 * frameBorderWidth(frame) + (f.titleBar != NULLHANDLE ? titleBarHeight() : 0);
        } else if (swpFlag == SWP_MAXIMIZE) {
            SIZEL desk = desktopSize();
            x = 0;
            y = 0;
            cx = desk.cx;
            cy = desk.cy;
        } else {
            x = f.restoreX;
            y = f.restoreY;
            cx = f.restoreCx;
            cy = f.restoreCy;
        }
    }
    swp.x = static_cast<SHORT>(x);
    swp.y = static_cast<SHORT>(y);
    swp.cx = static_cast<SHORT>(cx);
    swp.cy = static_cast<SHORT>(cy);
    // The client sees the proposed geometry before anything is applied. A non-null answer leaves
    // state and size unchanged. swp is a local, so the pointer is good only during the call.
    if (windowOf(f.client) != nullptr &&
        WinSendMsg(f.client, WM_MINMAXFRAME, MPFROMP(&swp), nullptr) != nullptr)
        return; // the client did it its own way
    Window* w = windowOf(hwnd);
    if (w == nullptr)
        return;
    bool wasMinimised = w->frame->minMax == SWP_MINIMIZE;
    // The state must be set before layoutFrame runs, because layoutFrame reads it to decide
    // whether to place the menu and client.
    w->frame->minMax = newState;
    if (ownTitle)
        setWindowGeometry(*w, x, y, cx, cy);
    if ((w = windowOf(hwnd)) == nullptr)
        return;
    layoutFrame(*w);
    if (wasMinimised)
        invalidateWindow(*w, nullptr, true); // its parts show again
    markChanged(*w);
    windowSystem.anyComposeDirty = true;
}
