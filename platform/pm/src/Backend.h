// Between the window core and the backend that shows its top-level windows.
// The core composes each visible top-level window into one surface (its own
// pixels and its children's); the backend shows it and reports input back
// through the pmInput* calls, all on the user-interface thread.
#pragma once

#include "Surface.h"
#include "platform/Status.h"
#include "pm/resources.h"
#include "pm/types.h"

#include <string>
#include <vector>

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

// The operations the core calls on the backend it runs on. Each backend is
// one record of them; the core asks the record, never which backend it is.
struct Backend {
    const char* name; // as PM_BACKEND names it
    // Opens the display; fails (with a one-line reason) when there is none.
    Status (*open)();
    void (*close)();
    SIZEL (*desktopSize)();
    // Creates, updates, moves, shows or hides a top-level window. nullptr:
    // nothing is shown as it changes; the desktop is composed only when a
    // picture of it is asked for.
    void (*show)(const TopLevelView& view);
    void (*forget)(HWND hwnd); // the window was destroyed
    // Waits up to `timeoutMs` (-1: no limit) for input and reports it,
    // returning early when `wake` is called (from any thread). nullptr: the
    // backend has no input of its own and the core sleeps on its queue.
    void (*wait)(int timeoutMs);
    void (*wake)();
    // Screen pels (or desktop-picture pels) per pel of ours, each way, 1 to
    // 4, chosen when the backend opens. Our windows, the desktop size and all
    // input stay in our own pels; the backend enlarges what it shows and
    // divides what it reports.
    int (*scale)();
    // A window manager draws the title bars and borders of frames that have
    // one; otherwise the frames draw their own.
    bool managerDecorates;
};

// A real window per top-level window (SDL2). Its open fails when there is no
// display, SDL's offscreen fallback included.
extern const Backend sdlBackend;
// No display: the desktop is a picture in memory (PM_DESKTOP=WxH, else
// 1024x768); PM_SCALE enlarges the pictures taken of it.
extern const Backend headlessBackend;

// The backend of that name; nullptr when there is none.
const Backend* backendNamed(const char* name);
// PM_BACKEND=sdl|headless, else sdl (a program wants a real window; without
// a display opening it fails and says how to run headless).
const Backend& chooseBackend();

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
