// WinLoadDlg: a dialog window made from a template of the program's
// resources. The dialog is a WC_FRAME whose procedure becomes the dialog
// procedure; its controls are made in template order, which is also the
// order of the Tab key.
#include "controls/ControlProcs.h"
#include "controls/ControlWindows.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/DialogUnits.h"
#include "pm/controls.h"
#include "pm/messages.h"
#include "pm/resources.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <cstring>

namespace {

const DialogTemplate* findDialogTemplate(ULONG id) {
    for (USHORT i = 0; i < pmResources.dialogCount; ++i) {
        if (pmResources.dialogs[i].id == id)
            return &pmResources.dialogs[i];
    }
    return nullptr;
}

void createControl(HWND dialog, const DialogItemTemplate& item) {
    PelBox box = dialogBoxToPels(item.x, item.y, item.cx, item.cy);
    // The template gives an entry field's text area; its margin lies around it.
    if (item.windowClass != nullptr && std::strcmp(item.windowClass, WC_ENTRYFIELD) == 0 &&
        (item.style & ES_MARGIN)) {
        box.x -= ENTRY_FIELD_MARGIN;
        box.y -= ENTRY_FIELD_MARGIN;
        box.cx += 2 * ENTRY_FIELD_MARGIN;
        box.cy += 2 * ENTRY_FIELD_MARGIN;
    }
    WinCreateWindow(dialog, item.windowClass, item.text != nullptr ? item.text : "", item.style,
                    box.x, box.y, box.cx, box.cy, dialog, HWND_TOP, item.id, nullptr, nullptr);
}

HWND firstTabStop(HWND dialog) {
    for (HWND control : childWindows(dialog)) {
        if ((windowStyle(control) & WS_TABSTOP) && takesFocus(control))
            return control;
    }
    return NULLHANDLE;
}

} // namespace

HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dialogProc, HMODULE, ULONG dialogId,
                void* createParams) {
    const DialogTemplate* dialogTemplate = findDialogTemplate(dialogId);
    if (dialogTemplate == nullptr)
        return NULLHANDLE;
    if (parent == NULLHANDLE)
        parent = HWND_DESKTOP;
    HWND focusBefore = WinQueryFocus(HWND_DESKTOP);

    // Made hidden; shown once WM_INITDLG has filled it.
    PelBox box = dialogBoxToPels(dialogTemplate->x, dialogTemplate->y, dialogTemplate->cx,
                                 dialogTemplate->cy);
    FRAMECDATA frameData{sizeof(FRAMECDATA), dialogTemplate->frameFlags, NULLHANDLE,
                         dialogTemplate->id};
    HWND dialog = WinCreateWindow(parent, WC_FRAME,
                                  dialogTemplate->title != nullptr ? dialogTemplate->title : "",
                                  dialogTemplate->style & ~WS_VISIBLE, box.x, box.y, box.cx, box.cy,
                                  owner, HWND_TOP, dialogTemplate->id, &frameData, nullptr);
    if (dialog == NULLHANDLE)
        return NULLHANDLE;
    for (USHORT i = 0; i < dialogTemplate->count; ++i)
        createControl(dialog, dialogTemplate->items[i]);

    DialogRecord* record = addDialogRecord(dialog);
    if (record == nullptr)
        return NULLHANDLE; // gone already
    record->focusBefore = focusBefore;
    record->frameProc =
        WinSubclassWindow(dialog, dialogProc != nullptr ? dialogProc : WinDefDlgProc);

    HWND firstControl = firstTabStop(dialog);
    MRESULT focusSet = WinSendMsg(dialog, WM_INITDLG, MPFROMHWND(firstControl), createParams);
    DialogRecord* after = dialogRecord(dialog);
    if (after == nullptr || !WinIsWindow(NULLHANDLE, dialog))
        return NULLHANDLE; // the procedure destroyed its own dialog
    if (focusSet == nullptr)
        WinSetFocus(HWND_DESKTOP, firstControl != NULLHANDLE ? firstControl : dialog);
    if ((dialogTemplate->style & WS_VISIBLE) && !after->dismissed) {
        WinShowWindow(dialog, TRUE);
        WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
    }
    return dialog;
}
