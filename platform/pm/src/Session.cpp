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

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr HAB THE_ANCHOR_BLOCK = 1;
constexpr HMQ THE_QUEUE = 1;

// Why the last WinInitialize failed.
std::string startupError;

bool openBackend() {
    if (activeBackend() != BackendKind::sdl)
        return true;
    std::string error;
    if (sdlBackendOpen(&error))
        return true;
    startupError = "no display to open (" + (error.empty() ? "unknown reason" : error) +
                   "); to run without one, set PM_BACKEND=headless";
    return false;
}

} // namespace

HAB WinInitialize(ULONG) {
    if (windowSystem.initialised)
        return THE_ANCHOR_BLOCK;
    if (!checkPlatformEnvironment(&startupError))
        return NULLHANDLE;
    windowSystem.uiThread = std::this_thread::get_id();
    windowSystem.initialised = true;
    desktopWindow();
    registerFrameClass();
    registerTitleBarClass();
    registerMenuClass();
    registerControlClasses();
    if (!openBackend()) {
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
    releaseProfileLock();
    if (!windowSystem.initialised)
        return FALSE;
    if (activeBackend() == BackendKind::sdl)
        sdlBackendClose();
    return screenshotFailed() ? FALSE : TRUE;
}

HMQ WinCreateMsgQueue(HAB, LONG) {
    windowSystem.uiThread = std::this_thread::get_id();
    return THE_QUEUE;
}

BOOL WinDestroyMsgQueue(HMQ) {
    resetMessageQueue();
    return TRUE;
}
