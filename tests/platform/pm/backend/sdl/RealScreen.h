// The X server the tests run under: a program's windows as the server holds
// them, and input that goes through the server as a user's would.
#pragma once

#include "ShellCommand.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct ScreenWindow {
    unsigned long id = 0;
    std::string name;
    int x = 0, y = 0; // top-left corner on the screen
    int width = 0, height = 0;
};

// The mapped top-level windows of process `pid`, bottom of the stack first.
std::vector<ScreenWindow> windowsOf(pid_t pid);
int screenHeight();
// The window with the keyboard focus; 0 for none.
unsigned long focusedWindow();

// runShellCommand with standard error joined to the output, for callers that
// test the status: returns it (124 when it ran out of time) and stores the output.
int runCommand(const std::string& command, std::string* output = nullptr, int timeoutSeconds = 20);

// xdotool's name of a key named as a script names it ("Enter" is "Return").
std::string xdotoolKey(const std::string& scriptKey);
