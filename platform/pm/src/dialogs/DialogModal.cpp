// Modal dialogs: WinProcessDlg runs its own message loop until the dialog is
// dismissed. Meanwhile the owner's top-level window, and the modal dialog
// that was running before (for a dialog opened from a dialog), take no input.
#include "dialogs/DialogRecords.h"
#include "pm/controls.h"
#include "pm/messages.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <vector>

namespace {

// Dialogs whose WinProcessDlg loop is running, innermost last.
std::vector<HWND> modalDialogs;

HWND topLevelOf(HWND hwnd) {
    if (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP || !WinIsWindow(NULLHANDLE, hwnd))
        return NULLHANDLE;
    for (;;) {
        HWND parent = WinQueryWindow(hwnd, QW_PARENT, FALSE);
        if (parent == NULLHANDLE || parent == HWND_DESKTOP || parent == HWND_OBJECT)
            return hwnd;
        hwnd = parent;
    }
}

// Disables a window for the length of one modal loop; one that was disabled
// already is left as it is, and so is enabled again by nobody.
void disableFor(HWND hwnd, HWND dialog, std::vector<HWND>& disabled) {
    if (hwnd == NULLHANDLE || hwnd == dialog || !WinIsWindowEnabled(hwnd))
        return;
    WinEnableWindow(hwnd, FALSE);
    disabled.push_back(hwnd);
}

} // namespace

ULONG WinProcessDlg(HWND dialog) {
    DialogRecord* record = dialogRecord(dialog);
    if (record == nullptr)
        return DID_ERROR;
    if (!record->dismissed && !WinIsWindowVisible(dialog)) {
        WinShowWindow(dialog, TRUE);
        WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
    }

    std::vector<HWND> disabled;
    disableFor(topLevelOf(WinQueryWindow(dialog, QW_OWNER, FALSE)), dialog, disabled);
    if (!modalDialogs.empty())
        disableFor(modalDialogs.back(), dialog, disabled);
    modalDialogs.push_back(dialog);

    ULONG result = DID_ERROR;
    QMSG message{};
    for (;;) {
        record = dialogRecord(dialog);
        if (record == nullptr)
            break; // destroyed under the loop
        if (record->dismissed) {
            result = record->result;
            break;
        }
        if (!WinGetMsg(NULLHANDLE, &message, NULLHANDLE, 0, 0)) {
            // The program is quitting: the loop that called us must see it too.
            WinPostMsg(message.hwnd, WM_QUIT, message.mp1, message.mp2);
            break;
        }
        WinDispatchMsg(NULLHANDLE, &message);
    }

    modalDialogs.pop_back();
    for (auto at = disabled.rbegin(); at != disabled.rend(); ++at) {
        if (WinIsWindow(NULLHANDLE, *at))
            WinEnableWindow(*at, TRUE);
    }
    if (WinIsWindow(NULLHANDLE, dialog))
        WinShowWindow(dialog, FALSE);
    if (DialogRecord* still = dialogRecord(dialog);
        still != nullptr && WinIsWindow(NULLHANDLE, still->focusBefore))
        WinSetFocus(HWND_DESKTOP, still->focusBefore);
    return result;
}

BOOL WinDismissDlg(HWND dialog, ULONG result) {
    DialogRecord* record = dialogRecord(dialog);
    if (record == nullptr || !WinIsWindow(NULLHANDLE, dialog))
        return FALSE;
    record->dismissed = true;
    record->result = result;
    WinShowWindow(dialog, FALSE);
    return TRUE;
}

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG dialogId,
                void* createParams) {
    HWND dialog = WinLoadDlg(parent, owner, dialogProc, module, dialogId, createParams);
    if (dialog == NULLHANDLE)
        return DID_ERROR;
    ULONG result = WinProcessDlg(dialog);
    WinDestroyWindow(dialog); // and its record with it
    return result;
}
