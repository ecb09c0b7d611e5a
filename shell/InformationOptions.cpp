// --help and --version: answered before the window system starts, so they
// work without a display.
#include "AppSettings.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* HELP_TEXT =
    "Usage: ormic [/G] [/N] [/K]\n"
    "Shows every process of the system as a live tree in a window.\n"
    "\n"
    "  /G, /g, -G, -g  run at the highest priority the system allows\n"
    "  /N, /n, -N, -n  redraw on every paint, not only when the tree changed\n"
    "  /K, /k, -K, -k  show the kernel's threads too, in this run\n"
    "  --help          print this text and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "Environment: PROCSTATUS_CAPTURE=FILE replays a capture;\n"
    "PROCSTATUS_COMMAND=\"ssh HOST procsnap --every 2 -\" shows another machine;\n"
    "PM_BACKEND=headless runs without a display; PM_SCREENSHOT=FILE writes the\n"
    "window as PNG and ends.\n"
    "The manual page ormic(1) lists them all.\n";

} // namespace

// Looks at the first argument only, so /G followed by --help is not answered here. A true result
// makes main exit before any window set-up; main also flushes stdout and turns a failed write into
// exit code 1.
bool answerInformationOption(int argumentCount, char** arguments) {
    // Started without arguments, main passes a count of 0, and arguments[0] is then the null that
    // ends argv, which strcmp must not be given.
    if (argumentCount < 1)
        return false;
    if (std::strcmp(arguments[0], "--help") == 0) {
        std::fputs(HELP_TEXT, stdout);
        return true;
    }
    if (std::strcmp(arguments[0], "--version") == 0) {
        std::printf("ormic %s\n", ORMIC_VERSION);
        return true;
    }
    return false;
}
