// The command-line options, each as /X, /x, -X or -x.
#include "AppSettings.h"

namespace {

// The option bit of one whole argument, or 0 when it is no option.
BYTE optionBit(const char* argument) {
    if ((argument[0] != '/' && argument[0] != '-') || argument[1] == '\0' || argument[2] != '\0')
        return 0;
    switch (argument[1]) {
    case 'G':
    case 'g':
        return STARTUP_TIME_CRITICAL;
    case 'N':
    case 'n':
        return STARTUP_ALWAYS_REDRAW;
    case 'K':
    case 'k':
        return STARTUP_KERNEL_THREADS;
    default:
        return 0;
    }
}

} // namespace

void parseOptions(int argumentCount, char** arguments) {
    for (int i = 0; i < argumentCount; ++i) {
        const char* argument = arguments[i];
        if (argument[0] == '\0')
            continue;
        const BYTE bit = optionBit(argument);
        if (bit == 0)
            return;
        AppState.startupFlags |= bit;
    }
}
