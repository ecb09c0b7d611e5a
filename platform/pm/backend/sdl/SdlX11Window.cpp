/*
 * Edits properties of the X window beneath an SDL window through Xlib, using the display
 * connection and window id that SDL hands out.
 */
#include "sdl/SdlX11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <string>

void setX11WindowClass(SDL_Window* window, const char* name) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills `info`; unset, the query fails.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    // XClassHint wants writable strings, hence the copy.
    std::string text = name;
    XClassHint hint{text.data(), text.data()};
    XSetClassHint(info.info.x11.display, info.info.x11.window, &hint);
}

void clearX11TransientFor(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    XDeleteProperty(info.info.x11.display, info.info.x11.window, XA_WM_TRANSIENT_FOR);
}
