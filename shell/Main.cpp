// ormic: the process tree in a window, refreshed every few seconds.
#include "AppSettings.h"
#include "CloseSignals.h"
#include "ResourceIds.h"
#include "WindowPlace.h"

#include <procstatus/DosQProcStatus.h>

#include <cstdio>
#include <string>

MRESULT clientWindowProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);
void refreshThread();

namespace {

constexpr PCSZ CLIENT_CLASS = "MyWindow";
constexpr ULONG FRAME_FLAGS = 0xCC3F;
constexpr ULONG PLACE_AND_SHOW = 0x008F; // size, move, z-order, show, activate

LONG lowSixteen(LONG value) {
    return static_cast<SHORT>(value & 0xFFFF);
}

} // namespace

int main(int argc, char** argv) {
    if (answerInformationOption(argc - 1, argv + 1))
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    holdCloseSignals();
    parseOptions(argc - 1, argv + 1);
    // Set-up mistakes are said before any window opens.
    if (Status usable = procstatusCheckSettings(); !usable) {
        std::fprintf(stderr, "ormic: %s\n", usable.reason.c_str());
        return 1;
    }
    AppState.anchorBlock = WinInitialize(0);
    if (AppState.anchorBlock == NULLHANDLE) {
        std::fprintf(stderr, "ormic: %s\n", pmStartupError());
        return 1;
    }
    AppState.messageQueue = WinCreateMsgQueue(AppState.anchorBlock, 0);
    WinRegisterClass(AppState.anchorBlock, CLIENT_CLASS, clientWindowProc, CS_SIZEREDRAW, 0);

    const bool savedGeometry = loadSettings();
    AppState.kernelThreadsShown =
        AppSettings.kernelThreads != 0 || (AppState.startupFlags & STARTUP_KERNEL_THREADS) != 0;
    ULONG frameFlags = FRAME_FLAGS;
    AppState.frameWindow =
        WinCreateStdWindow(HWND_DESKTOP, savedGeometry ? 0 : WS_VISIBLE, &frameFlags, CLIENT_CLASS,
                           "", 0, NULLHANDLE, IDR_MAIN, &AppState.clientWindow);
    if (savedGeometry) {
        // The frame stands at the shell's place: the fallback for a saved
        // geometry that would leave the window unusable.
        SWP shellPlace{};
        WinQueryWindowPos(AppState.frameWindow, &shellPlace);
        POINTL position{lowSixteen(AppSettings.windowPos.x), lowSixteen(AppSettings.windowPos.y)};
        SIZEL size{lowSixteen(AppSettings.windowSize.cx), lowSixteen(AppSettings.windowSize.cy)};
        keepWindowReachable(&position, &size, shellPlace,
                            SIZEL{WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                                  WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)});
        WinSetWindowPos(AppState.frameWindow, HWND_TOP, position.x, position.y, size.cx, size.cy,
                        PLACE_AND_SHOW);
    }
    closeOnSignals(AppState.clientWindow);

    applyKernelThreadChoice();

    if ((AppState.startupFlags & STARTUP_TIME_CRITICAL) != 0)
        DosSetPrty(PRTYS_PROCESS, PRTYC_TIMECRITICAL, PRTYD_MAXIMUM, 0);
    DosCreateThread(refreshThread, &AppState.refreshThreadId,
                    AppState.refreshThreadStack + sizeof AppState.refreshThreadStack);

    QMSG message;
    while (WinGetMsg(AppState.anchorBlock, &message, NULLHANDLE, 0, 0))
        WinDispatchMsg(AppState.anchorBlock, &message);

    // The refresh thread ends with the process. Holding the exclusion from
    // here on keeps it from invalidating a window that is being torn down.
    DosEnterCritSec();
    WinDestroyWindow(AppState.frameWindow);
    WinDestroyMsgQueue(AppState.messageQueue);
    return WinTerminate(AppState.anchorBlock) ? 0 : 1;
}
