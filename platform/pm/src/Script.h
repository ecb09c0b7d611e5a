// PM_SCRIPT=FILE: input fed from a script, one command a line, each run when
// the program is idle. PM_SCREENSHOT=FILE: the desktop as PNG after the
// main window's first paint, then WM_QUIT.
#pragma once

#include "platform/Status.h"
#include "pm/types.h"

#include <string>

// A key as the script names it: F1-F12, Enter, Escape, Tab, Shift+Tab,
// Backspace, Space, Up, Down, Left, Right, Home, End, Delete, Shift+Left,
// Shift+Right, Shift+Home, Shift+End, Alt+<letter or F-key>, or a single
// letter or digit.
struct KeyPress {
    USHORT flags = 0; // KC_*
    USHORT character = 0;
    USHORT virtualKey = 0;
};
bool keyFromName(const std::string& name, KeyPress* key);

// One script line read into its command: `verb` names it, and what it takes
// is in `x` and `y` (numbers), `key` or `text` (the rest of the line, or one
// word for a file name or a frame change).
struct ScriptLine {
    std::string verb; // empty for a blank line or a comment
    LONG x = 0;
    LONG y = 0;
    KeyPress key;
    std::string text;
};
// Reads one line without running it; fails with the reason when the line is
// not a command or its arguments are wrong, and then leaves no command.
Status parseScriptLine(const std::string& line, ScriptLine* command);

// The exit status of a run whose script cannot be read or has a bad line:
// the error is on standard error and the program ends at once.
inline constexpr int SCRIPT_FAILURE_STATUS = 2;

void startScript(); // reads PM_SCRIPT, once
// At an idle point: runs the next command when its turn has come. Returns 0
// when it did something (look at the queue again), else how long the queue
// may sleep before the script wants to run again (-1: no limit).
int scriptAtIdle();
// At an idle point: writes PM_SCREENSHOT once the main window has been
// painted, and posts WM_QUIT. True when it did.
bool screenshotAtIdle();
// True once the PM_SCREENSHOT picture could not be written.
bool screenshotFailed();

// One line per showing window and control, topmost window first.
Status writeDump(const std::string& path);
