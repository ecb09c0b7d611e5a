/*
 * Answers the program's questions about windows and makes the small changes that go straight into
 * the record: text, style, window words, user pointer and procedure. Handles are resolved with
 * windowOf, which does not find a window being destroyed, and a failed lookup gives zero, FALSE or
 * a null result. Changes that can alter the picture, those of the text and of the visibility, also
 * invalidate the window and mark its composed picture out of date.
 */
#include "Compositor.h"
#include "Frame.h"
#include "Painting.h"
#include "Window.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <algorithm>
#include <cstring>

namespace {

bool readWord(const Window& w, LONG index, void* value, std::size_t size) {
    // The index is a byte offset and the whole value must fit: with 8 bytes of words, a 4-byte
    // value can start at 0 to 4. Negative indexes are refused before the cast, which would turn
    // them into huge offsets.
    if (index < 0 || static_cast<std::size_t>(index) + size > w.words.size())
        return false;
    // Copied bytewise because the offset need not be aligned for the type.
    std::memcpy(value, w.words.data() + index, size);
    return true;
}

bool writeWord(Window& w, LONG index, const void* value, std::size_t size) {
    if (index < 0 || static_cast<std::size_t>(index) + size > w.words.size())
        return false;
    std::memcpy(w.words.data() + index, value, size);
    return true;
}

} // namespace

BOOL WinIsWindow(HAB, HWND hwnd) {
    // The object root has a record of its own once it is made, but does not count as a window
    // here.
    return windowOf(hwnd) != nullptr && hwnd != HWND_OBJECT ? TRUE : FALSE;
}

HWND WinQueryWindow(HWND hwnd, LONG relation, BOOL) {
    Window* w = windowOf(hwnd);
    if (w == nullptr)
        return NULLHANDLE;
    switch (relation) {
    case QW_PARENT:
        return w->parent;
    case QW_OWNER:
        // The link is cleared only near the end of the owner's destruction, so an owner on its way
        // out is filtered here.
        return windowOf(w->owner) != nullptr ? w->owner : NULLHANDLE;
    case QW_TOP:
        return w->children.empty() ? NULLHANDLE : w->children.front();
    case QW_BOTTOM:
        return w->children.empty() ? NULLHANDLE : w->children.back();
    case QW_NEXT:
    case QW_PREV: {
        // Found even while it is being destroyed, so its remaining children can still be walked.
        Window* parent = windowOf(w->parent, true);
        if (parent == nullptr)
            return NULLHANDLE;
        auto& siblings = parent->children;
        auto at = std::find(siblings.begin(), siblings.end(), hwnd);
        if (at == siblings.end())
            return NULLHANDLE;
        if (relation == QW_NEXT)
            return at + 1 == siblings.end() ? NULLHANDLE : *(at + 1);
        return at == siblings.begin() ? NULLHANDLE : *(at - 1);
    }
    default:
        return NULLHANDLE;
    }
}

BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || rect == nullptr)
        return FALSE;
    *rect = windowRect(*w);
    return TRUE;
}

HWND WinWindowFromID(HWND parent, USHORT id) {
    // desktopWindow makes the desktop's record if there is none yet, where windowOf would find
    // nothing.
    Window* w = parent == HWND_DESKTOP ? &desktopWindow() : windowOf(parent);
    if (w == nullptr)
        return NULLHANDLE;
    // Looks at direct children only. When ids repeat, the first in the list wins, which is the
    // lowest in the stack.
    for (HWND child : w->children) {
        Window* c = windowOf(child);
        if (c != nullptr && c->id == id)
            return child;
    }
    return NULLHANDLE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
    Window* w = windowOf(hwnd);
    return w != nullptr && isShowing(*w) ? TRUE : FALSE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ text) {
    Window* w = windowOf(hwnd);
    if (w == nullptr)
        return FALSE;
    w->text = text != nullptr ? text : "";
    invalidateWindow(*w, nullptr, false);
    if (w->frame) {
        // The title bar is a window of its own with its own invalid area, so it is invalidated
        // separately.
        if (Window* title = windowOf(w->frame->titleBar))
            invalidateWindow(*title, nullptr, false);
    }
    markChanged(*w);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG bufferLength, PSZ buffer) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || buffer == nullptr || bufferLength <= 0)
        return 0;
    // The count returned leaves out the terminator: "Hello" in a buffer of 4 gives "Hel" and 3.
    std::size_t n =
        std::min<std::size_t>(w->text.size(), static_cast<std::size_t>(bufferLength - 1));
    std::memcpy(buffer, w->text.data(), n);
    buffer[n] = '\0';
    return static_cast<LONG>(n);
}

LONG WinQueryWindowTextLength(HWND hwnd) {
    Window* w = windowOf(hwnd);
    return w != nullptr ? static_cast<LONG>(w->text.size()) : 0;
}

LONG WinQuerySysValue(HWND desktop, LONG index) {
    if (desktop != HWND_DESKTOP)
        return 0;
    SIZEL size = desktopSize();
    return index == SV_CXSCREEN ? size.cx : index == SV_CYSCREEN ? size.cy : 0;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    Window* w = windowOf(hwnd);
    if (w == nullptr)
        return 0;
    if (index == QWS_ID)
        return w->id;
    // The four restore indexes are tested as one range, which relies on QWS_XRESTORE being the
    // highest of them and QWS_CYRESTORE the lowest.
    if (index <= QWS_XRESTORE && index >= QWS_CYRESTORE) {
        // A minimised or maximised frame reports the place it would return to, any other window
        // its present one. The cast wraps negative positions: with a 16-bit USHORT, -5 comes back
        // as 65531.
        bool saved = w->frame && w->frame->minMax != 0;
        LONG value = index == QWS_XRESTORE    ? (saved ? w->frame->restoreX : w->x)
                     : index == QWS_YRESTORE  ? (saved ? w->frame->restoreY : w->y)
                     : index == QWS_CXRESTORE ? (saved ? w->frame->restoreCx : w->cx)
                                              : (saved ? w->frame->restoreCy : w->cy);
        return static_cast<USHORT>(value);
    }
    // Stays 0 when readWord refuses the index.
    USHORT value = 0;
    readWord(*w, index, &value, sizeof value);
    return value;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    Window* w = windowOf(hwnd);
    if (w == nullptr)
        return 0;
    if (index == QWL_STYLE)
        return w->style;
    ULONG value = 0;
    readWord(*w, index, &value, sizeof value);
    return value;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value) {
    Window* w = windowOf(hwnd);
    if (w == nullptr)
        return FALSE;
    if (index == QWL_STYLE) {
        // Only a change in whether the window shows leads to repainting. Callers that change other
        // style bits must invalidate it themselves, and unlike showWindow this sends no WM_SHOW.
        bool wasShowing = isShowing(*w);
        w->style = value;
        if (isShowing(*w) != wasShowing) {
            invalidateWindow(*w, nullptr, true);
            markChanged(*w);
            windowSystem.anyComposeDirty = true;
        }
        return TRUE;
    }
    return writeWord(*w, index, &value, sizeof value) ? TRUE : FALSE;
}

void* WinQueryWindowPtr(HWND hwnd, LONG index) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || index != QWP_USER)
        return nullptr;
    return w->user;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, void* pointer) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || index != QWP_USER)
        return FALSE;
    w->user = pointer;
    return TRUE;
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP proc) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || proc == nullptr)
        return nullptr;
    // Changes this window alone; its class keeps its procedure. The caller needs the old one to
    // pass on messages it does not handle.
    PFNWP old = w->proc;
    w->proc = proc;
    return old;
}
