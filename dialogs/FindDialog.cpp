// The Find dialog: a name or a process id to look for. "~OK" puts a text
// that names at least one process in force, to be highlighted in every
// snapshot from then on; a text that names none keeps the dialog open and
// says so. An empty text ends the highlighting.
#include "AppSettings.h"
#include "COLOUR.h"
#include "DialogProcs.h"
#include "DialogState.h"
#include "FindMatch.h"

#include <cstdio>
#include <cstring>

FindDialogRecord FindDialog;

namespace {

constexpr std::size_t MESSAGE_SIZE = 80;

// The field's text without the blanks around it.
void readText(HWND dialog, char (&text)[FIND_TEXT_SIZE]) {
    char typed[FIND_TEXT_SIZE] = {};
    WinQueryDlgItemText(dialog, IDC_FIND_TEXT, sizeof typed, typed);
    const char* start = typed;
    while (*start == ' ')
        ++start;
    std::size_t length = std::strlen(start);
    while (length > 0 && start[length - 1] == ' ')
        --length;
    std::memcpy(text, start, length);
    text[length] = '\0';
}

void takeText(HWND dialog) {
    char text[FIND_TEXT_SIZE] = {};
    readText(dialog, text);
    std::memcpy(FindDialog.lastText, text, sizeof text);
    if (text[0] != '\0' && countFindMatches(text, nullptr) == 0) {
        char message[MESSAGE_SIZE];
        std::snprintf(message, sizeof message, "No process matches \"%s\".", text);
        WinSetDlgItemText(dialog, IDC_FIND_MESSAGE, message);
        return;
    }
    std::memcpy(AppState.findText, text, sizeof text);
    WinDismissDlg(dialog, DID_OK);
}

} // namespace

MRESULT findDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        WinSetDlgItemText(dialog, IDC_FIND_TEXT, FindDialog.lastText);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, IDC_FIND_TEXT));
        return MRFROMLONG(TRUE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            takeText(dialog);
            break;
        case DID_CANCEL:
            WinDismissDlg(dialog, DID_CANCEL);
            break;
        default:
            break;
        }
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}
