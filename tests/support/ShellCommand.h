// Running a shell command line from a test: the X tools, ImageMagick.
#pragma once

#include <string>

// The text quoted for /bin/sh.
std::string shellQuote(const std::string& text);

// Runs `command` through /bin/sh with standard input from /dev/null, killed
// after `timeoutSeconds` (a guard against hangs); returns its standard output
// and stores its exit status (124 when it ran out of time, -1 when it did
// not end normally).
std::string runShellCommand(const std::string& command, int* status = nullptr,
                            int timeoutSeconds = 20);
