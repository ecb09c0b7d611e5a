// The platform's settings in the environment, checked once before a program
// opens its first window, so that a mistyped value never silently gives
// another display.
#pragma once

#include "platform/Status.h"

// Succeeds when every PM_ variable that is set holds a value it accepts;
// else the reason is one line naming the variable and what it accepts.
Status checkPlatformEnvironment();

// The largest width or height PM_DESKTOP takes, in pels.
inline constexpr long DESKTOP_SIDE_MAX = 16384;
// WIDTHxHEIGHT: digits only, each 1 to DESKTOP_SIDE_MAX; false for anything
// else (a sign, blanks, a number too large to hold).
bool parseDesktopSize(const char* text, long* width, long* height);
