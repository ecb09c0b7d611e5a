/*
 * Ties the static, button, entry field and list box class names to the window procedures that
 * handle their messages.
 */
#include "Controls.h"
#include "controls/ControlProcs.h"
#include "pm/windows.h"

void registerControlClasses() {
    registerPlatformClass(WC_STATIC, staticWindowProc, 0);
    registerPlatformClass(WC_BUTTON, buttonWindowProc, 0);
    registerPlatformClass(WC_ENTRYFIELD, entryFieldWindowProc, 0);
    registerPlatformClass(WC_LISTBOX, listBoxWindowProc, 0);
}
