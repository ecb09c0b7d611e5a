// The control classes: static, button, entry field and list box.
#pragma once

#include "pm/types.h"

// Registers WC_STATIC, WC_BUTTON, WC_ENTRYFIELD and WC_LISTBOX. Called once by
// WinInitialize.
void registerControlClasses();

// Registers a class of the platform's own: its drawing is never traced. The
// window core provides it.
BOOL registerPlatformClass(PCSZ className, PFNWP proc, ULONG classStyle);
