/*
 * Finds a process's visible windows by asking the X server directly, and prepares shell commands
 * and key names for driving them with xdotool. The window, screen and focus queries each open
 * their own connection and close it on return, so no X state is kept between calls. For windows,
 * the root's children are walked, each is searched for a window carrying the wanted process id,
 * and its place is converted to screen coordinates. Without a reachable display these queries
 * return an empty list or 0.
 */
#include "RealScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/wait.h>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

DisplayHandle openDisplay() {
    // A null name makes Xlib take the display from the DISPLAY environment variable. On failure
    // the handle is empty, and unique_ptr then never runs the closer.
    return DisplayHandle(XOpenDisplay(nullptr));
}

long pidOf(Display* display, Window window) {
    // True means the atom is looked up but not created; if the server doesn't know it, no window
    // can carry the property.
    const Atom wmPid = XInternAtom(display, "_NET_WM_PID", True);
    if (wmPid == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // Xlib hands back format 32 items as an array of C long, even where long has 64 bits, so the
    // value must be read through a long pointer.
    if (XGetWindowProperty(display, window, wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data != nullptr)
        XFree(data);
    return pid;
}

std::string nameOf(Display* display, Window window) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(display, window, &name) && name != nullptr)
        text = name;
    if (name != nullptr)
        XFree(name);
    return text;
}

} // namespace

namespace {

// The window of `pid` at or below `window`: under a window manager a
// program's window lies inside the frame the manager put round it.
Window clientOf(Display* display, Window window, pid_t pid, int depth) {
    // The window itself is tested before the depth, so depth 0 still checks this window but none
    // of its children.
    if (pidOf(display, window) == pid)
        return window;
    if (depth == 0)
        return None;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return None;
    Window found = None;
    // Stops at the first match, so one top-level subtree yields at most one window.
    for (unsigned i = 0; i < count && found == None; ++i)
        found = clientOf(display, children[i], pid, depth - 1);
    if (children != nullptr)
        XFree(children);
    return found;
}

} // namespace

std::vector<ScreenWindow> windowsOf(pid_t pid) {
    std::vector<ScreenWindow> found;
    DisplayHandle display = openDisplay();
    if (!display)
        return found;
    const Window rootWindow = DefaultRootWindow(display.get());
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The server lists the children of the root from the bottom of the stack up.
    if (!XQueryTree(display.get(), rootWindow, &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes frame{};
        if (!XGetWindowAttributes(display.get(), children[i], &frame) ||
            frame.map_state != IsViewable)
            continue;
        // Depth 2 covers the root's child, its children and its grandchildren.
        const Window client = clientOf(display.get(), children[i], pid, 2);
        XWindowAttributes attributes{};
        // A mapped frame can hold an unmapped client, so the client's own state is checked too.
        if (client == None || !XGetWindowAttributes(display.get(), client, &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        int x = attributes.x, y = attributes.y;
        Window child = None;
        // The attributes give a position relative to the parent. Translating the client's origin
        // gives root coordinates: a borderless client at (4, 20) in a borderless frame at (100,
        // 50) becomes (104, 70).
        XTranslateCoordinates(display.get(), client, rootWindow, 0, 0, &x, &y, &child);
        found.push_back(ScreenWindow{client, nameOf(display.get(), client), x, y, attributes.width,
                                     attributes.height});
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

int screenHeight() {
    DisplayHandle display = openDisplay();
    return display ? DisplayHeight(display.get(), DefaultScreen(display.get())) : 0;
}

unsigned long focusedWindow() {
    DisplayHandle display = openDisplay();
    if (!display)
        return 0;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display.get(), &focus, &revert);
    // PointerRoot means focus follows the pointer, so no particular window has it; None is already
    // 0.
    return focus == PointerRoot ? 0 : focus;
}

int runCommand(const std::string& command, std::string* output, int timeoutSeconds) {
    int status = -1;
    std::string text = runShellCommand(command + " 2>&1", &status, timeoutSeconds);
    if (output != nullptr)
        *output = text;
    return status;
}

std::string xdotoolKey(const std::string& scriptKey) {
    static const std::map<std::string, std::string> names = {
        {"Enter", "Return"},
        {"Escape", "Escape"},
        {"Tab", "Tab"},
        {"Shift+Tab", "shift+Tab"},
        {"Backspace", "BackSpace"},
        {"Space", "space"},
        {"Up", "Up"},
        {"Down", "Down"},
        {"Left", "Left"},
        {"Right", "Right"},
        {"Home", "Home"},
        {"End", "End"},
        {"Delete", "Delete"},
    };
    // Names in the table win. Otherwise "Alt+" plus exactly one character is lowered, so "Alt+O"
    // becomes "alt+o"; the unsigned char cast keeps tolower's argument in its valid range.
    if (auto at = names.find(scriptKey); at != names.end())
        return at->second;
    // Alt with a letter is the unshifted letter, as scripts send it.
    if (scriptKey.rfind("Alt+", 0) == 0 && scriptKey.size() == 5)
        return "alt+" + std::string(1, static_cast<char>(
                                           std::tolower(static_cast<unsigned char>(scriptKey[4]))));
    return scriptKey; // a letter, a digit or F1 to F12: the same name
}
