#include "Painting.h"
#include "Window.h"
#include "pm/messages.h"
#include "pm/types.h"

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = windowOf(hwnd, true);
    if (w == nullptr)
        return nullptr;
    switch (msg) {
    case WM_PAINT:
        // Nothing is drawn, but the window is valid again, so no WM_PAINT follows.
        validateWindow(*w);
        return nullptr;
    case WM_FOCUSCHANGE:
        return WinSendMsg(hwnd, WM_SETFOCUS, mp1, MPFROMSHORT(SHORT1FROMMP(mp2)));
    case WM_CHAR: {
        // Keys a window does not take go on to its owner, else its parent.
        HWND next = windowOf(w->owner) != nullptr ? w->owner : w->parent;
        if (next == HWND_DESKTOP || next == HWND_OBJECT || windowOf(next) == nullptr)
            return MRFROMSHORT(FALSE);
        return WinSendMsg(next, WM_CHAR, mp1, mp2);
    }
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    default:
        return nullptr;
    }
}
