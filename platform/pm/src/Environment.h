// The platform's settings in the environment, checked once before a program
// opens its first window, so that a mistyped value never silently gives
// another display.
#pragma once

#include "platform/Status.h"

// Succeeds when every PM_ variable that is set holds a value it accepts;
// else the reason is one line naming the variable and what it accepts.
Status checkPlatformEnvironment();
