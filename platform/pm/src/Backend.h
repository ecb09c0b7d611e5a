// Between the window core and the backend that shows its top-level windows.
// The core composes each visible top-level window into one surface (its own
// pixels and its children's); the backend shows it and reports input back
// through the pmInput* calls, all on the user-interface thread.
#pragma once

#include "Surface.h"
#include "pm/pm.h"

#include <string>
#include <vector>

enum class BackendKind { headless, sdl };

// Chosen once: PM_BACKEND=sdl|headless, else sdl when a display exists.
BackendKind activeBackend();

struct TopLevelView {
    HWND hwnd;
    const Surface* pixels; // the composed window
    LONG x, y;             // lower-left corner in desktop coordinates
    bool visible;
    bool decorated; // a frame with a title bar: the window manager draws it
    std::string title;
    const PointerTemplate* icon; // nullptr for none
    // 0, SWP_MINIMIZE or SWP_MAXIMIZE: the state the window is to be in. In
    // the sdl backend the window manager then does it; a size it gives the
    // window comes back through pmInputResized.
    ULONG minMax = 0;
    // The window system's active top-level window: in the sdl backend it is
    // raised and gets the keyboard when it becomes so.
    bool active = false;
    // A dialog's owner's top-level window (NULLHANDLE for none): the window
    // manager keeps the dialog above it.
    HWND owner = NULLHANDLE;
};

// SDL backend. sdlBackendOpen fails (with a one-line reason) when there is no
// display, SDL's offscreen fallback included.
bool sdlBackendOpen(std::string* error);
void sdlBackendClose();
SIZEL sdlDesktopSize();
void sdlBackendShow(const TopLevelView& view); // create, update, move, show or hide
void sdlBackendForget(HWND hwnd);              // the window was destroyed
// Waits up to `timeoutMs` (-1: no limit) for input and reports it. Returns
// early when sdlBackendWake is called, from any thread.
void sdlBackendWait(int timeoutMs);
void sdlBackendWake();

// Headless backend: the desktop is a picture in memory.
SIZEL headlessDesktopSize(); // PM_DESKTOP=WxH, else 1024x768
// Fills the desktop and lays the views on it, bottom to top.
void headlessComposeDesktop(Surface& desktop, SIZEL size, const std::vector<TopLevelView>& views);

// Input reported by a backend. Points are in the top-level window's own
// coordinates (PM orientation); `topLevel` is the window the input is for.
void pmInputButton(HWND topLevel, LONG x, LONG y, bool down, bool doubleClick);
void pmInputMouseMove(HWND topLevel, LONG x, LONG y);
// A key press: KC_* flags, the character (0 for none) and the virtual key (0 for none).
void pmInputKey(USHORT flags, USHORT character, USHORT virtualKey);
void pmInputClose(HWND topLevel);
void pmInputMinMax(HWND topLevel, ULONG swpFlag); // SWP_MINIMIZE, SWP_MAXIMIZE or SWP_RESTORE
void pmInputMoved(HWND topLevel, LONG x, LONG y); // desktop coordinates
void pmInputResized(HWND topLevel, LONG cx, LONG cy);
void pmInputExposed(HWND topLevel);
// The window system gave a top-level window the keyboard (active) or took it
// away (the user went to another program, when it was ours that had it).
void pmInputActivated(HWND topLevel, bool active);
