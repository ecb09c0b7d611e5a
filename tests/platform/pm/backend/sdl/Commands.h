// Small helpers for the real-window tests: commands, pictures and X11 requests.
#pragma once

#include "Files.h"
#include "Picture.h"
#include "ProgramRun.h"
#include "ShellCommand.h"
#include "TempFolder.h"

#include <functional>
#include <string>
#include <vector>

// The id of the first window whose name is exactly `name`, waiting for one up
// to `timeoutSeconds` (0: looking once); 0 when there is none. `onlyVisible`
// counts mapped windows only.
unsigned long findWindowByName(const std::string& name, int timeoutSeconds,
                               bool onlyVisible = true);
// The same with an extended regular expression for the name.
unsigned long findWindowMatching(const std::string& pattern, int timeoutSeconds,
                                 bool onlyVisible = true);

// A text property of the window as its bytes ("" when it has none).
std::string windowProperty(unsigned long window, const std::string& property);
// Binds the key symbol (by its X name) to a key code that has none, unless a
// key already has it.
bool bindKeysym(const std::string& name);
// Creates the atom as a window manager would have at start.
bool makeAtomKnown(const std::string& atom);

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};
// Position on the screen (top-left) and size of the window, from the server.
Geometry windowGeometry(unsigned long window);

// The window's contents as the X server holds them.
bool captureWindow(unsigned long window, const std::string& path, Picture* picture,
                   std::string* error);

// Asks the window to close as a window manager's close button does.
bool sendDeleteWindow(unsigned long window);

// Waits up to `timeoutSeconds` until the file holds a line for which `wanted`
// holds; true when it did.
bool waitForLine(const std::string& path, const std::function<bool(const std::string&)>& wanted,
                 int timeoutSeconds);
