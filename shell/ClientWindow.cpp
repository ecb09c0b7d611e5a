// The window procedure of the client window: paints the tree, opens the
// dialogs, takes a fresh snapshot where asked, and saves the settings on close.
#include "AppSettings.h"
#include "COLOUR.h"
#include "DialogProcs.h"
#include "FindMatch.h"
#include "FontCatalogue.h"
#include "HitTest.h"
#include "ProcessTree.h"
#include "ResourceIds.h"
#include "TreePaint.h"

MRESULT clientWindowProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);

namespace {

void refreshSnapshot() {
    freeSnapshot();
    readProcessStatus();
    buildProcessTree();
}

void requestRepaint(HWND window) {
    AppState.repaintRequested = 1;
    WinInvalidateRegion(window, NULLHANDLE, FALSE);
}

void runDialog(PFNWP procedure, USHORT dialogId) {
    WinDlgBox(HWND_DESKTOP, AppState.frameWindow, procedure, NULLHANDLE, dialogId, nullptr);
}

// The Process Information dialog on one process; no rebuild while it is up.
void showProcessInfo(sortedItem* item) {
    AppState.selectedItem = item;
    AppState.infoDialogOpen = 1;
    runDialog(processInfoDialogProc, IDD_PROCESSINFO);
    AppState.infoDialogOpen = 0;
}

// The check mark of "Show IDs" follows the setting.
void markShowIds(HWND frame) {
    WinSendMsg(WinWindowFromID(frame, FID_MENU), MM_SETITEMATTR, MPFROM2SHORT(IDM_SHOWIDS, TRUE),
               MPFROM2SHORT(MIA_CHECKED, AppSettings.showIds != 0 ? MIA_CHECKED : 0));
}

MRESULT handleCreate(HWND window) {
    HPS ps = WinGetPS(window);
    buildFontCatalogue(ps);
    applyFontDefaults(); // reads deviceColours, which the catalogue just set
    WinReleasePS(ps);
    markShowIds(WinQueryWindow(window, QW_PARENT, FALSE));
    return nullptr;
}

// After a Find the matches are highlighted at once; when there is only one,
// its information follows, over the highlighted tree.
void find(HWND window) {
    if (WinDlgBox(HWND_DESKTOP, AppState.frameWindow, findDialogProc, NULLHANDLE, IDD_FIND,
                  nullptr) != DID_OK)
        return;
    sortedItem* first = nullptr;
    if (countFindMatches(AppState.findText, &first) == 1) {
        requestRepaint(window);
        showProcessInfo(first);
    }
}

// Escape in the main window ends the highlighting.
MRESULT handleChar(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    if ((flags & (KC_KEYUP | KC_VIRTUALKEY)) == KC_VIRTUALKEY && SHORT2FROMMP(mp2) == VK_ESC) {
        if (AppState.findText[0] != '\0') {
            AppState.findText[0] = '\0';
            requestRepaint(window);
        }
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(window, msg, mp1, mp2);
}

MRESULT handleCommand(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (SHORT1FROMMP(mp1)) {
    case IDM_EXIT:
        WinPostMsg(window, WM_CLOSE, MPVOID, MPVOID);
        return nullptr;
    case IDM_COLOURS:
        runDialog(coloursDialogProc, IDD_COLOURS);
        break;
    case IDM_ABOUT:
        runDialog(aboutDialogProc, IDD_ABOUT);
        break;
    case IDM_REFRESH:
        runDialog(refreshDialogProc, IDD_REFRESH);
        break;
    case IDM_FONT:
        runDialog(fontDialogProc, IDD_FONT);
        break;
    case IDM_KERNEL_THREADS:
        // Kept for the next run too, even when /K showed them for this one.
        AppState.kernelThreadsShown = AppState.kernelThreadsShown != 0 ? 0 : 1;
        AppSettings.kernelThreads = AppState.kernelThreadsShown;
        applyKernelThreadChoice();
        refreshSnapshot();
        break;
    case IDM_FIND:
        find(window);
        break;
    case IDM_SHOWIDS:
        AppSettings.showIds = AppSettings.showIds != 0 ? 0 : 1;
        markShowIds(AppState.frameWindow);
        break;
    default:
        return WinDefWindowProc(window, msg, mp1, mp2);
    }
    requestRepaint(window);
    return nullptr;
}

MRESULT handlePaint(HWND window) {
    if (AppState.refreshEnabled != 0 && AppState.infoDialogOpen == 0)
        refreshSnapshot();
    RECTL rect{};
    HPS ps = WinBeginPaint(window, NULLHANDLE, &rect);
    WinQueryWindowRect(window, &rect);
    const POINTL size{static_cast<LONG>(static_cast<USHORT>(rect.xRight)),
                      static_cast<LONG>(static_cast<USHORT>(rect.yTop))};
    paintTree(ps, size, &rect);
    WinEndPaint(ps);
    return nullptr;
}

MRESULT handleClose(HWND window) {
    HWND frame = WinQueryWindow(window, QW_PARENT, FALSE);
    SWP position{};
    WinQueryWindowPos(frame, &position);
    if ((position.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) != 0) {
        // The normal place, not the icon's or the whole screen's.
        position.x = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_XRESTORE));
        position.y = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_YRESTORE));
        position.cx = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_CXRESTORE));
        position.cy = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_CYRESTORE));
    }
    AppSettings.windowSize = SIZEL{position.cx, position.cy};
    AppSettings.windowPos = POINTL{position.x, position.y};
    saveSettings();
    freeFontCatalogue();
    WinPostMsg(window, WM_QUIT, MPVOID, MPVOID);
    return nullptr;
}

MRESULT handleButton(HWND window, MPARAM mp1) {
    WinSetFocus(HWND_DESKTOP, window);
    const POINTL point{static_cast<LONG>(SHORT1FROMMP(mp1)), static_cast<LONG>(SHORT2FROMMP(mp1))};
    HPS ps = WinGetPS(window);
    // Labels are measured in the font they are drawn in, so that a click on
    // any part of a drawn label finds it.
    selectFont(ps, findFontMatch(AppSettings.fontFace, AppSettings.fontSize));
    AppState.selectedItem = findItemAt(ps, point);
    if (AppState.selectedItem != nullptr) {
        showProcessInfo(AppState.selectedItem);
    } else {
        refreshSnapshot();
    }
    requestRepaint(window);
    WinReleasePS(ps);
    return nullptr;
}

MRESULT handleMessage(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        return handleCreate(window);
    case WM_COMMAND:
        return handleCommand(window, msg, mp1, mp2);
    case WM_PAINT:
        return handlePaint(window);
    case WM_CLOSE:
        return handleClose(window);
    case WM_FOCUSCHANGE:
        if (SHORT1FROMMP(mp2) != 0)
            requestRepaint(window);
        return WinDefWindowProc(window, msg, mp1, mp2);
    case WM_MINMAXFRAME: {
        const auto* change = static_cast<const SWP*>(PVOIDFROMMP(mp1));
        AppState.sizeRestored = (change->fl & (SWP_RESTORE | SWP_MAXIMIZE)) != 0 ? 1 : 0;
        return nullptr;
    }
    case WM_BUTTON1DOWN:
        return handleButton(window, mp1);
    case WM_CHAR:
        return handleChar(window, msg, mp1, mp2);
    default:
        return WinDefWindowProc(window, msg, mp1, mp2);
    }
}

} // namespace

// The whole handling of every message, dialogs included, runs inside the
// critical section, so the refresh thread never runs in the middle of one.
MRESULT clientWindowProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    DosEnterCritSec();
    MRESULT result = handleMessage(window, msg, mp1, mp2);
    DosExitCritSec();
    return result;
}
