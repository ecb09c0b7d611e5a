#include "sdl/SdlX11Errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler replaced = nullptr;

int onX11Error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    // A focus we give a window that stopped being viewable under way.
    if (error->error_code == BadMatch && error->request_code == X_SetInputFocus)
        return 0;
    return replaced != nullptr ? replaced(display, error) : 0;
}

} // namespace

void ignoreStaleX11WakeUps() {
    XErrorHandler previous = XSetErrorHandler(onX11Error);
    if (previous != onX11Error)
        replaced = previous;
}
