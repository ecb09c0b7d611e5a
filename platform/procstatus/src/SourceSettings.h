// Checks of the variables that choose the status call's source.
#pragma once

#include "platform/Status.h"

// Fails, with one line, when PROCSTATUS_CAPTURE or PROCSTATUS_PROC is set to
// something unusable, or PROCSTATUS_COMMAND is set but empty; the capture's
// contents are read only when `readCapture` (the call itself replays it
// anyway, with its own reason).
Status sourceSettingsUsable(bool readCapture);
