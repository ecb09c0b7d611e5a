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
    return DisplayHandle(XOpenDisplay(nullptr));
}

long pidOf(Display* display, Window window) {
    const Atom wmPid = XInternAtom(display, "_NET_WM_PID", True);
    if (wmPid == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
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

std::vector<ScreenWindow> windowsOf(pid_t pid) {
    std::vector<ScreenWindow> found;
    DisplayHandle display = openDisplay();
    if (!display)
        return found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The server lists the children of the root from the bottom of the stack up.
    if (!XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children,
                    &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display.get(), children[i], &attributes) ||
            attributes.map_state != IsViewable || pidOf(display.get(), children[i]) != pid)
            continue;
        found.push_back(ScreenWindow{children[i], nameOf(display.get(), children[i]), attributes.x,
                                     attributes.y, attributes.width, attributes.height});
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
    if (auto at = names.find(scriptKey); at != names.end())
        return at->second;
    // Alt with a letter is the unshifted letter, as scripts send it.
    if (scriptKey.rfind("Alt+", 0) == 0 && scriptKey.size() == 5)
        return "alt+" + std::string(1, static_cast<char>(
                                           std::tolower(static_cast<unsigned char>(scriptKey[4]))));
    return scriptKey; // a letter, a digit or F1 to F12: the same name
}
