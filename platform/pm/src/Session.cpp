/*
 * Starts and ends the window system for the program. WinInitialize checks the environment,
 * registers the built-in window classes, opens the backend and then loads the script; when it
 * fails, the reason stays in startupError for pmStartupError.
 */
#include "Backend.h"
#include "Controls.h"
#include "Environment.h"
#include "Frame.h"
#include "Menu.h"
#include "MessageQueue.h"
#include "Profile.h"
#include "Script.h"
#include "TitleBar.h"
#include "Window.h"
#include "pm/messages.h"
#include "pm/types.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr HAB THE_ANCHOR_BLOCK = 1;
constexpr HMQ THE_QUEUE = 1;

// Why the last WinInitialize failed.
std::string startupError;

bool openBackend() {
    windowSystem.backend = &chooseBackend();
    const Status opened = windowSystem.backend->open();
    if (opened)
        return true;
    startupError =
        "no display to open (" + opened.reason + "); to run without one, set PM_BACKEND=headless";
    return false;
}

} // namespace

HAB WinInitialize(ULONG) {
    // A repeated call changes nothing, so classes are not registered and the script is not loaded
    // twice.
    if (windowSystem.initialised)
        return THE_ANCHOR_BLOCK;
    if (Status usable = checkPlatformEnvironment(); !usable) {
        startupError = usable.reason;
        return NULLHANDLE;
    }
    windowSystem.uiThread = std::this_thread::get_id();
    windowSystem.initialised = true;
    desktopWindow();
    registerFrameClass();
    registerTitleBarClass();
    registerMenuClass();
    registerControlClasses();
    if (!openBackend()) {
        // Taken back so that a later call tries again instead of reporting success without a
        // display.
        windowSystem.initialised = false;
        return NULLHANDLE;
    }
    startScript();
    return THE_ANCHOR_BLOCK;
}

PCSZ pmStartupError() {
    return startupError.c_str();
}

BOOL WinTerminate(HAB) {
    // Before the check, so that the lock is given up even after a failed start.
    releaseProfileLock();
    if (!windowSystem.initialised)
        return FALSE;
    windowSystem.backend->close();
    return screenshotFailed() ? FALSE : TRUE;
}

HMQ WinCreateMsgQueue(HAB, LONG) {
    // The thread that makes the queue becomes the UI thread, whichever one called WinInitialize.
    windowSystem.uiThread = std::this_thread::get_id();
    return THE_QUEUE;
}

BOOL WinDestroyMsgQueue(HMQ) {
    resetMessageQueue();
    return TRUE;
}
