// The dialog item calls: a control of a dialog named by its id.
#include "controls/ControlWindows.h"
#include "dialogs/DialogNumbers.h"
#include "pm/controls.h"
#include "pm/messages.h"
#include "pm/types.h"
#include "pm/windows.h"

// Finds a dialog's control by its id with WinWindowFromID, then passes the work to the window text
// or message calls. Numbers travel as the control's text, written by formatDialogShort and read
// back by parseDialogShort. An id without a control is answered with FALSE, 0 or a null result,
// and no message is sent.
BOOL WinSetDlgItemShort(HWND dialog, ULONG id, USHORT value, BOOL isSigned) {
    HWND control = WinWindowFromID(dialog, static_cast<USHORT>(id));
    if (control == NULLHANDLE)
        return FALSE;
    return WinSetWindowText(control, formatDialogShort(value, isSigned != FALSE).c_str());
}

BOOL WinQueryDlgItemShort(HWND dialog, ULONG id, SHORT* result, BOOL isSigned) {
    HWND control = WinWindowFromID(dialog, static_cast<USHORT>(id));
    if (control == NULLHANDLE)
        return FALSE;
    bool ok = parseDialogShort(windowText(control).c_str(), isSigned != FALSE, result);
    return ok && result != nullptr ? TRUE : FALSE;
}

BOOL WinSetDlgItemText(HWND dialog, ULONG id, PCSZ text) {
    HWND control = WinWindowFromID(dialog, static_cast<USHORT>(id));
    if (control == NULLHANDLE)
        return FALSE;
    return WinSetWindowText(control, text != nullptr ? text : "");
}

ULONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG bufferLength, PSZ buffer) {
    HWND control = WinWindowFromID(dialog, static_cast<USHORT>(id));
    if (control == NULLHANDLE) {
        // Even without a control the buffer is terminated when it has room, so the caller can read
        // it as an empty string.
        if (buffer != nullptr && bufferLength > 0)
            buffer[0] = '\0';
        return 0;
    }
    LONG copied = WinQueryWindowText(control, bufferLength, buffer);
    return copied > 0 ? static_cast<ULONG>(copied) : 0;
}

MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND control = WinWindowFromID(dialog, static_cast<USHORT>(id));
    // A null result may also be the control's own answer, so it does not prove that the control is
    // missing.
    if (control == NULLHANDLE)
        return nullptr;
    return WinSendMsg(control, msg, mp1, mp2);
}
