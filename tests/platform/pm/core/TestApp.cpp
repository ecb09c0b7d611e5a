// A small program on our Presentation Manager, run by the end-to-end tests:
// a frame with a menu and the accelerator F3, and a client that paints a
// fill, lines and two strings and logs the messages it receives, one a line,
// to TESTAPP_LOG (else standard error).
//
// Modes (first argument):
//   post-order  in WM_CREATE: post, invalidate three times, post again;
//               closes after the first paint
//   thread      after the first paint, a second thread invalidates the client
//               and posts a message; closes after the second paint
//   quiet       the second paint pass draws nothing; closes after it
//   linger      closes itself 700 ms after it starts
//   once        quits as soon as the first paint pass has ended
//   idle        a second thread invalidates the client every 2 seconds
#include "TestAppIds.h"
#include "pm/controls.h"
#include "pm/messages.h"
#include "pm/painting.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <pm/pm.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::FILE* logFile = stderr;
std::string mode;
int paints = 0;

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(logFile, format, args);
    va_end(args);
    std::fputc('\n', logFile);
    std::fflush(logFile);
}

void paint(HWND hwnd) {
    ++paints;
    logLine("paint %d", paints);
    RECTL rect;
    HPS ps = WinBeginPaint(hwnd, NULLHANDLE, &rect);
    bool quiet = mode == "quiet" && paints == 2;
    if (!quiet) {
        WinQueryWindowRect(hwnd, &rect);
        GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(ps, &rect, TESTAPP_BACKGROUND);
        GpiSetColor(ps, TESTAPP_LINE);
        POINTL from{10, 10};
        POINTL to{rect.xRight - 10, 10};
        GpiMove(ps, &from);
        GpiLine(ps, &to);
        GpiSetColor(ps, TESTAPP_TEXT);
        POINTL alpha{20, 40};
        GpiCharStringAt(ps, &alpha, 5, "Alpha");
        POINTL beta{120, 40};
        GpiCharStringAt(ps, &beta, 4, "Beta");
    }
    WinEndPaint(ps);

    if (mode == "once")
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
    if (mode == "post-order" && paints == 1)
        WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
    if (mode == "thread" && paints == 1)
        WinPostMsg(hwnd, WM_USER + 4, nullptr, nullptr);
    if ((mode == "thread" || mode == "quiet") && paints == 2)
        WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
    if (mode == "quiet" && paints == 1)
        WinInvalidateRegion(hwnd, NULLHANDLE, FALSE);
}

MRESULT dialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        for (const char* item : {"One", "Two", "Three"})
            WinSendDlgItemMsg(dialog, IDC_LIST, LM_INSERTITEM,
                              MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(item));
        WinSendDlgItemMsg(dialog, IDC_LIST, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        WinSendDlgItemMsg(dialog, IDC_BLUE, BM_SETCHECK, MPFROMSHORT(1), nullptr);
        WinSetDlgItemText(dialog, IDC_ENTRY, "typed");
        return MRFROMSHORT(FALSE);
    case WM_COMMAND:
        logLine("dialog command %u", SHORT1FROMMP(mp1));
        WinDismissDlg(dialog, SHORT1FROMMP(mp1));
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}

MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: {
        HPS ps = WinGetPS(hwnd);
        RECTL rect;
        WinQueryWindowRect(hwnd, &rect);
        logLine("create ps=%d cx=%d cy=%d", ps != NULLHANDLE ? 1 : 0, rect.xRight, rect.yTop);
        WinReleasePS(ps);
        if (mode == "idle") {
            std::thread([hwnd] {
                for (;;) {
                    std::this_thread::sleep_for(std::chrono::seconds(2));
                    WinInvalidateRegion(hwnd, NULLHANDLE, FALSE);
                }
            }).detach();
        }
        if (mode == "linger") {
            std::thread([hwnd] {
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
            }).detach();
        }
        if (mode == "post-order") {
            WinPostMsg(hwnd, WM_USER + 1, nullptr, nullptr);
            WinInvalidateRegion(hwnd, NULLHANDLE, FALSE);
            WinInvalidateRegion(hwnd, NULLHANDLE, FALSE);
            WinInvalidateRegion(hwnd, NULLHANDLE, FALSE);
            WinPostMsg(hwnd, WM_USER + 2, nullptr, nullptr);
        }
        return nullptr;
    }
    case WM_PAINT:
        paint(hwnd);
        return nullptr;
    case WM_USER + 4: {
        // The second thread runs while this thread is busy here, so all it
        // asks for is waiting when the queue is next looked at.
        std::thread other([hwnd] {
            for (int i = 0; i < 3; ++i)
                WinInvalidateRegion(hwnd, NULLHANDLE, FALSE);
            WinPostMsg(hwnd, WM_USER + 3, nullptr, nullptr);
        });
        other.join();
        return nullptr;
    }
    case WM_COMMAND:
        logLine("command %u %u", SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
        if (SHORT1FROMMP(mp1) == IDM_EXIT)
            WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
        if (SHORT1FROMMP(mp1) == IDM_DIALOG) {
            ULONG result = WinDlgBox(HWND_DESKTOP, WinQueryWindow(hwnd, QW_PARENT, FALSE),
                                     dialogProc, NULLHANDLE, IDD_TEST, nullptr);
            logLine("dialog %u", result);
        }
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
        logLine("%s %d %d",
                msg == WM_BUTTON1DOWN ? "button1down"
                : msg == WM_BUTTON1UP ? "button1up"
                                      : "button1dblclk",
                static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)));
        return nullptr;
    case WM_CHAR:
        logLine("char %04X %u %04X", SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
        return MRFROMSHORT(TRUE);
    case WM_FOCUSCHANGE:
        logLine("focus %s", SHORT1FROMMP(mp2) ? "gain" : "lose");
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SIZE:
        logLine("size %u %u", SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
        return nullptr;
    case WM_MINMAXFRAME:
        logLine("minmax %04X", static_cast<const SWP*>(PVOIDFROMMP(mp1))->fl);
        return nullptr;
    case WM_CLOSE:
        logLine("close");
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    default:
        if (msg > WM_USER && msg < WM_USER + 4) {
            logLine("user %u", msg - WM_USER);
            return nullptr;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (const char* path = std::getenv("TESTAPP_LOG"); path != nullptr && *path != '\0') {
        logFile = std::fopen(path, "w");
        if (logFile == nullptr) {
            std::fprintf(stderr, "testapp: cannot write %s\n", path);
            return 2;
        }
    }
    if (argc > 1)
        mode = argv[1];
    HAB hab = WinInitialize(0);
    if (hab == NULLHANDLE) {
        std::fprintf(stderr, "testapp: %s\n", pmStartupError());
        return 1;
    }
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "TestClient", clientProc, CS_SIZEREDRAW, 0);
    ULONG flags = 0xCC3F;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "TestClient", "Test App", 0,
                                    NULLHANDLE, IDR_TESTAPP, &client);
    QMSG msg;
    while (WinGetMsg(hab, &msg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &msg);
    logLine("quit");
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
