/*
 * Builds a frame window and, if a class is given, its client, then shows and activates the frame.
 * Creating and showing windows runs window procedures that may destroy the frame, so it is looked
 * up again by handle after such steps.
 */
#include "Focus.h"
#include "Frame.h"
#include "WindowPos.h"
#include "pm/types.h"
#include "pm/windows.h"

HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* frameFlags, PCSZ clientClass,
                        PCSZ title, ULONG clientStyle, HMODULE module, USHORT resourceId,
                        HWND* client) {
    ULONG flags = frameFlags != nullptr ? *frameFlags : 0;
    RECTL place{0, 0, 0, 0};
    if ((flags & FCF_SHELLPOSITION) != 0)
        place = shellPosition();
    FRAMECDATA data{sizeof(FRAMECDATA), flags, module, resourceId};
    // Created hidden even if WS_VISIBLE was asked for; it is shown at the end, with its client in
    // place.
    HWND frame =
        WinCreateWindow(parent, WC_FRAME, title, frameStyle & ~WS_VISIBLE, place.xLeft,
                        place.yBottom, place.xRight - place.xLeft, place.yTop - place.yBottom,
                        NULLHANDLE, HWND_TOP, resourceId, &data, nullptr);
    // Set early so that the caller has a null handle on each failure path.
    if (client != nullptr)
        *client = NULLHANDLE;
    if (frame == NULLHANDLE)
        return NULLHANDLE;

    if (clientClass != nullptr && *clientClass != '\0') {
        // The client is made at its place, so that it has its size in WM_CREATE.
        RECTL inside = frameClientRect(*windowOf(frame));
        HWND made = WinCreateWindow(frame, clientClass, nullptr, clientStyle | WS_VISIBLE,
                                    inside.xLeft, inside.yBottom, inside.xRight - inside.xLeft,
                                    inside.yTop - inside.yBottom, frame, HWND_BOTTOM, FID_CLIENT,
                                    nullptr, nullptr);
        Window* w = windowOf(frame);
        if (w == nullptr)
            return NULLHANDLE;
        w->frame->client = made;
        if (made != NULLHANDLE) {
            // The first client made becomes the main one; later windows do not replace it.
            if (windowSystem.mainClient == NULLHANDLE)
                windowSystem.mainClient = made;
            layoutFrame(*w);
        }
        if (client != nullptr)
            *client = made;
    }
    Window* w = windowOf(frame);
    if (w == nullptr)
        return NULLHANDLE;
    if ((frameStyle & WS_VISIBLE) != 0) {
        showWindow(*w, true);
        if ((w = windowOf(frame)) != nullptr)
            activateTopLevel(*w, true);
    }
    // A client that could not be made does not fail the call: the frame is returned and `*client`
    // is null.
    return frame;
}
