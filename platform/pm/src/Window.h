// The window records of the window core: every window, its class, its place
// in the tree, its own pixels and its invalid area. Used on the
// user-interface thread only.
#pragma once

#include "Backend.h"
#include "Surface.h"
#include "controls/ControlState.h"
#include "dialogs/DialogRecords.h"
#include "pm/types.h"

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct WindowClass {
    std::string name;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG windowWords = 0;
    bool programClass = false; // registered by the program: its paint passes are traced
};

struct FrameData; // Frame.h

struct Window {
    HWND handle = NULLHANDLE;
    const WindowClass* windowClass = nullptr;
    PFNWP proc = nullptr;
    HWND parent = NULLHANDLE;
    HWND owner = NULLHANDLE;
    std::vector<HWND> children; // creation order; a later child lies above an earlier one
    LONG x = 0, y = 0;          // lower-left corner in the parent's coordinates
    LONG cx = 0, cy = 0;
    ULONG style = 0;
    USHORT id = 0;
    std::string text;
    void* user = nullptr;    // QWP_USER
    std::vector<BYTE> words; // the class's window words
    Surface surface;         // the window's own pixels
    bool invalid = false;
    RECTL invalidRect{}; // bounding box of the invalid area
    bool destroying = false;
    std::unique_ptr<FrameData> frame;   // frames only
    ControlState control;               // list boxes, entry fields, buttons and menus
    std::optional<DialogRecord> dialog; // frames the dialog manager made
    std::vector<HPS> spaces;            // presentation spaces lent out on this window
    // Top-level windows: the composed picture and whether it is out of date.
    Surface composed;
    bool composeDirty = true;
    bool everPresented = false;
};

struct WindowSystem {
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<std::unique_ptr<WindowClass>> classes;
    HWND nextHandle = 0x1001;
    HWND focus = NULLHANDLE;
    HWND capture = NULLHANDLE;
    HWND active = NULLHANDLE;     // the active top-level window
    HWND mainClient = NULLHANDLE; // the client of the first standard window
    std::thread::id uiThread;
    bool initialised = false;
    // The backend WinInitialize chose; until then the in-memory desktop.
    const Backend* backend = &headlessBackend;
    int invalidCount = 0; // windows with an invalid area
    bool anyComposeDirty = true;
};

extern WindowSystem windowSystem;

// The background of frames, dialogs and menus, and the fill of new surfaces.
inline constexpr std::uint32_t WINDOW_BACKGROUND = 0xCCCCCC;

bool onUiThread();
// nullptr for a handle that names no window (or a window being destroyed,
// when `evenDestroying` is false).
Window* windowOf(HWND hwnd, bool evenDestroying = false);
Window& desktopWindow();
const WindowClass* findClass(PCSZ name);
bool isFrame(const Window& w);
// A top-level WC_FRAME with FS_DLGBORDER.
bool isDialog(const Window& w);
// The ancestor whose parent is the desktop (the window itself when it is one);
// nullptr for the desktop.
Window* topLevelOf(Window& w);
// Visible itself and every ancestor up to the desktop, and not inside a
// minimised frame (its title bar excepted).
bool isShowing(const Window& w);
// Enabled itself and every ancestor up to the desktop.
bool isEnabledChain(const Window& w);
bool isDescendant(const Window& w, HWND ancestor); // true for the window itself
// The lower-left corner of the window in desktop coordinates.
POINTL desktopOrigin(const Window& w);
RECTL windowRect(const Window& w); // {0, 0, cx, cy}

// The composed picture of the top-level window holding `w` is out of date.
void markChanged(Window& w);
