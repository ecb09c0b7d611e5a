// The Font dialog: the faces of the font catalogue and the point sizes of
// the selected face. It opens on the face selected last in this run (the
// first face the first time) and always on that face's first size; "~OK"
// makes the selection the font of the tree.
#include "FontDialog.h"

#include "AppSettings.h"
#include "COLOUR.h"
#include "DialogProcs.h"
#include "DialogState.h"
#include "FontCatalogue.h"
#include "LeadingNumber.h"

#include <cstdio>
#include <cstring>

FontDialogRecord FontDialog;

namespace {

constexpr USHORT LIST_TEXT_SIZE = 80;

void appendItem(HWND dialog, USHORT listId, const char* text) {
    WinSendDlgItemMsg(dialog, listId, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                      MPFROMP(text));
}

void selectItem(HWND dialog, USHORT listId, USHORT index) {
    WinSendDlgItemMsg(dialog, listId, LM_SELECTITEM, MPFROMSHORT(index), MPFROMLONG(TRUE));
}

// The selected index of a list, or LIT_NONE.
SHORT selectionOf(HWND dialog, USHORT listId) {
    return static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(
        dialog, listId, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), MPVOID)));
}

// The text and zeros after it: the face is stored in the profile whole.
void itemText(HWND dialog, USHORT listId, SHORT index, char (&text)[LIST_TEXT_SIZE]) {
    std::memset(text, 0, sizeof text);
    WinSendDlgItemMsg(dialog, listId, LM_QUERYITEMTEXT,
                      MPFROM2SHORT(static_cast<USHORT>(index), LIST_TEXT_SIZE), text);
}

void faceSelected(HWND dialog) {
    const SHORT selected = selectionOf(dialog, IDC_FACE_LIST);
    if (selected == LIT_NONE)
        return;
    char text[LIST_TEXT_SIZE];
    itemText(dialog, IDC_FACE_LIST, selected, text);
    std::memcpy(FontDialog.chosenFace, text, sizeof FontDialog.chosenFace);
    FontDialog.faceSelection = static_cast<USHORT>(selected);
    FontDialog.sizeSelection = 0;
    fillSizeList(dialog, FontDialog.faceSelection);
    // Reported at once: sizeSelected runs before this returns.
    selectItem(dialog, IDC_SIZE_LIST, FontDialog.sizeSelection);
}

void sizeSelected(HWND dialog) {
    const SHORT selected = selectionOf(dialog, IDC_SIZE_LIST);
    if (selected == LIT_NONE)
        return;
    char text[LIST_TEXT_SIZE];
    itemText(dialog, IDC_SIZE_LIST, selected, text);
    // Whole points, as the entry shows them.
    FontDialog.chosenSize = static_cast<SHORT>(leadingNumber(text) * 10);
    FontDialog.sizeSelection = static_cast<USHORT>(selected);
}

MRESULT control(HWND dialog, MPARAM mp1, MPARAM mp2) {
    const HWND from = HWNDFROMMP(mp2);
    const HWND faceList = WinWindowFromID(dialog, IDC_FACE_LIST);
    switch (SHORT2FROMMP(mp1)) {
    case LN_SELECT:
        if (from == faceList)
            faceSelected(dialog);
        else if (from == WinWindowFromID(dialog, IDC_SIZE_LIST))
            sizeSelected(dialog);
        break;
    case LN_ENTER:
        // Selecting the face again refills the sizes and returns to the first.
        if (from == faceList)
            WinPostMsg(dialog, WM_CONTROL, MPFROM2SHORT(IDC_FACE_LIST, LN_SELECT),
                       MPFROMHWND(faceList));
        break;
    default:
        break;
    }
    return nullptr;
}

} // namespace

void fillFaceList(HWND dialog, USHORT faceIndex) {
    for (USHORT i = 0; i < faceCount; ++i)
        appendItem(dialog, IDC_FACE_LIST, faceTable[i].faceName);
    fillSizeList(dialog, faceIndex);
}

void fillSizeList(HWND dialog, USHORT faceIndex) {
    WinSendDlgItemMsg(dialog, IDC_SIZE_LIST, LM_DELETEALL, MPVOID, MPVOID);
    // An empty catalogue has no face to read the sizes of.
    if (faceIndex >= faceCount)
        return;
    for (const FontSizeNode* size = faceTable[faceIndex].sizes; size != nullptr;
         size = size->next) {
        char text[LIST_TEXT_SIZE];
        std::snprintf(text, sizeof text, "%d point",
                      static_cast<int>(static_cast<USHORT>(size->pointSize) / 10));
        appendItem(dialog, IDC_SIZE_LIST, text);
    }
}

MRESULT fontDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        WinSetFocus(HWND_DESKTOP, dialog);
        fillFaceList(dialog, FontDialog.faceSelection);
        // Reported at once: chosenFace and chosenSize follow the selection.
        selectItem(dialog, IDC_FACE_LIST, FontDialog.faceSelection);
        selectItem(dialog, IDC_SIZE_LIST, FontDialog.sizeSelection);
        return MRFROMLONG(TRUE);
    case WM_CONTROL:
        return control(dialog, mp1, mp2);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            // The terminated name and zeros after it, never what lay beyond.
            std::memset(AppSettings.fontFace, 0, sizeof AppSettings.fontFace);
            std::memcpy(AppSettings.fontFace, FontDialog.chosenFace,
                        strnlen(FontDialog.chosenFace, sizeof AppSettings.fontFace - 1));
            AppSettings.fontSize = FontDialog.chosenSize;
            WinDismissDlg(dialog, 1);
            break;
        case DID_CANCEL: // also Escape, and Enter on the default button
            WinDismissDlg(dialog, 1);
            break;
        default:
            break;
        }
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}
