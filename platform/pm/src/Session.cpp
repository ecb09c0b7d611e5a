#include "Backend.h"
#include "Controls.h"
#include "Frame.h"
#include "Menu.h"
#include "MessageQueue.h"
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

void openBackend() {
    windowSystem.backend = &chooseBackend();
    const Status opened = windowSystem.backend->open();
    if (opened)
        return;
    std::fprintf(stderr,
                 "%s: no display to open (%s); to run without one, set PM_BACKEND=headless\n",
                 program_invocation_short_name, opened.reason.c_str());
    std::exit(1);
}

} // namespace

HAB WinInitialize(ULONG) {
    if (windowSystem.initialised)
        return THE_ANCHOR_BLOCK;
    windowSystem.uiThread = std::this_thread::get_id();
    windowSystem.initialised = true;
    desktopWindow();
    registerFrameClass();
    registerTitleBarClass();
    registerMenuClass();
    registerControlClasses();
    openBackend();
    startScript();
    return THE_ANCHOR_BLOCK;
}

BOOL WinTerminate(HAB) {
    if (!windowSystem.initialised)
        return FALSE;
    windowSystem.backend->close();
    return TRUE;
}

HMQ WinCreateMsgQueue(HAB, LONG) {
    windowSystem.uiThread = std::this_thread::get_id();
    return THE_QUEUE;
}

BOOL WinDestroyMsgQueue(HMQ) {
    resetMessageQueue();
    return TRUE;
}
