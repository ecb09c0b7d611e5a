/*
 * Finds, inspects, captures and closes windows on the X display, and prepares its atoms and key
 * codes for tests. Searches and captures run xdotool and import through the shell; the other
 * requests each open an Xlib connection of their own and close it again, so no connection is
 * shared between calls. The window id that a search returns is what the window functions take.
 * Failure shows as 0, an empty value or false.
 */
#include "Commands.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Turns the name into an anchored expression with its special characters escaped: "Save (1)"
// becomes "^Save \(1\)$", so "Save (1) copy" does not match.
unsigned long findWindowByName(const std::string& name, int timeoutSeconds, bool onlyVisible) {
    std::string pattern = "^";
    for (char c : name) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    pattern += "$";
    return findWindowMatching(pattern, timeoutSeconds, onlyVisible);
}

unsigned long findWindowMatching(const std::string& pattern, int timeoutSeconds, bool onlyVisible) {
    // With --sync xdotool waits for a match, so it is added only when the caller wants to wait.
    const std::string command = std::string("xdotool search ") +
                                (onlyVisible ? "--onlyvisible " : "") +
                                (timeoutSeconds > 0 ? "--sync " : "") + "--name " +
                                shellQuote(pattern) + " 2>/dev/null | head -n1";
    int status = 0;
    const std::string output = runShellCommand(command, &status, std::max(timeoutSeconds, 5));
    // The text decides, not `status`, which in a pipeline is that of head. Without digits strtoul
    // gives 0, which is no window's id.
    return std::strtoul(output.c_str(), nullptr, 10);
}

Geometry windowGeometry(unsigned long window) {
    Geometry geometry;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return geometry;
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // XGetGeometry counts x and y from the parent, which may be a window manager's frame, so the
    // window's own 0,0 is translated to the root. In a frame at 100,50 a window at 4,24 gives
    // 104,74. The order matters: the first call supplies `root`. If either fails, the geometry
    // stays all zero.
    if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) &&
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        geometry = {x, y, static_cast<int>(width), static_cast<int>(height)};
    XCloseDisplay(display);
    return geometry;
}

bool captureWindow(unsigned long window, const std::string& path, Picture* picture,
                   std::string* error) {
    int status = 0;
    // The error stream is joined to the output so that `error` can carry import's own message;
    // "png:" sets the format whatever the path ends in.
    const std::string output = runShellCommand(
        "import -window " + std::to_string(window) + " png:" + shellQuote(path) + " 2>&1", &status);
    if (status != 0) {
        *error = "import failed: " + output;
        return false;
    }
    *picture = readPng(path, error);
    return !picture->empty();
}

// True means that the message was sent, not that the window has closed: the program decides what
// to do with it.
bool sendDeleteWindow(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0;
}

std::string windowProperty(unsigned long window, const std::string& property) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    std::string value;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // True asks only for an existing atom: a name unknown to the server gives None, and the lookup
    // does not create it.
    const Atom name = XInternAtom(display, property.c_str(), True);
    // The length is in units of 32 bits, so at most 16384 bytes are read. Only format 8 is taken,
    // where `count` is the number of bytes.
    if (name != None &&
        XGetWindowProperty(display, window, name, 0, 4096, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
        value.assign(reinterpret_cast<const char*>(data), count);
    // Outside the condition above, since data of a rejected format must be freed too.
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return value;
}

bool makeAtomKnown(const std::string& atom) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // False creates the atom if need be, and it outlives this connection, so a later lookup of
    // existing atoms finds it.
    const Atom made = XInternAtom(display, atom.c_str(), False);
    XCloseDisplay(display);
    return made != None;
}

bool bindKeysym(const std::string& name) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const KeySym keysym = XStringToKeysym(name.c_str());
    bool bound = keysym != NoSymbol && XKeysymToKeycode(display, keysym) != 0;
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(display, &low, &high);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
    // Searches from the highest code down and stops at the first spare one; skipped when a key
    // already has the symbol or the name is unknown.
    for (int code = high; keysym != NoSymbol && !bound && map && code >= low; --code) {
        // The map holds `perCode` symbols for each code from `low` on: with low 8 and perCode 7,
        // code 10 starts at index 14.
        const KeySym* syms = map + static_cast<std::ptrdiff_t>(code - low) * perCode;
        bool spare = true;
        for (int i = 0; i < perCode; ++i)
            spare = spare && syms[i] == NoSymbol;
        if (!spare)
            continue;
        // Unshifted and shifted alike, so the state of Shift does not change the symbol.
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(display, code, 2, both, 1);
        XSync(display, False);
        bound = true;
    }
    if (map)
        XFree(map);
    XCloseDisplay(display);
    return bound;
}

// Reads the whole file again each round, so `wanted` sees earlier lines repeatedly and may see a
// last line still being written. The file is searched before the clock is checked, so a timeout of
// 0 still looks once.
bool waitForLine(const std::string& path, const std::function<bool(const std::string&)>& wanted,
                 int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (true) {
        std::istringstream lines(readFile(path));
        for (std::string line; std::getline(lines, line);)
            if (wanted(line))
                return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
