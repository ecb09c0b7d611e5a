// The dialog templates of the dialog test program.
#include "DialogAppIds.h"

#include "pm/controls.h"
#include "pm/painting.h"
#include "pm/resources.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <cstddef>

namespace {

// Shared by all the templates, so the dialogs differ only in place, size and items.
constexpr ULONG DIALOG_STYLE =
    WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_NOBYTEALIGN;
constexpr ULONG TEXT = WS_VISIBLE | SS_TEXT;
constexpr ULONG FIELD = WS_VISIBLE | ES_MARGIN | WS_TABSTOP;
constexpr ULONG PUSH = WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;
// No WS_TABSTOP here, unlike FIELD and PUSH: the first button of each radio group adds it along
// with WS_GROUP, so Tab stops once in a group and the arrow keys move within it.
constexpr ULONG RADIO = WS_VISIBLE | BS_AUTORADIOBUTTON;

// Each row gives id, class, text, x, y, width, height and style. Positions are in dialog units,
// counted from the lower left corner, and the order of the rows is the tab order.
const DialogItemTemplate staticsItems[] = {
    {IDC_LEFT_TEXT, WC_STATIC, "Left text", 4, 76, 70, 8, TEXT | DT_VCENTER | WS_GROUP},
    {IDC_CENTRED_TEXT, WC_STATIC, "Centred", 80, 76, 76, 8, TEXT | DT_CENTER | DT_VCENTER},
    {IDC_WRAPPED_TEXT, WC_STATIC, "A long sentence that has to wrap over several lines of this box",
     4, 30, 80, 40, TEXT | DT_WORDBREAK | WS_GROUP},
    {IDC_FILLED_RECT, WC_STATIC, "Sample", 100, 40, 30, 20, WS_VISIBLE | SS_FGNDRECT | WS_GROUP},
    {DID_OK, WC_BUTTON, "~OK", 30, 4, 40, 13, PUSH | BS_DEFAULT},
    {IDC_OTHER, WC_BUTTON, "O~ther", 90, 4, 40, 13, PUSH},
};

const DialogItemTemplate entryItems[] = {
    {IDC_UNSIGNED_FIELD, WC_ENTRYFIELD, "", 10, 70, 40, 8, FIELD},
    {IDC_SIGNED_FIELD, WC_ENTRYFIELD, "", 70, 70, 40, 8, FIELD},
    {IDC_TEXT_FIELD, WC_ENTRYFIELD, "", 10, 50, 100, 8, FIELD},
    {IDC_EMPTY_FIELD, WC_ENTRYFIELD, "", 10, 30, 40, 8, FIELD},
    {DID_OK, WC_BUTTON, "~OK", 20, 4, 38, 13, PUSH | BS_DEFAULT},
    {DID_CANCEL, WC_BUTTON, "~Cancel", 70, 4, 38, 13, PUSH},
};

// A group runs from one WS_GROUP item to the next: Red to Blue, then Large to Small. The label
// after Small carries WS_GROUP to end the second group. Cancel is the default button, so Enter can
// send the cancel command as a button press.
const DialogItemTemplate buttonItems[] = {
    {IDC_APPLY, WC_BUTTON, "~Apply", 4, 4, 38, 13, PUSH},
    {DID_CANCEL, WC_BUTTON, "~Cancel", 46, 4, 38, 13, PUSH | BS_DEFAULT},
    {IDC_TEST, WC_BUTTON, "~Test", 88, 4, 38, 13, PUSH},
    {IDC_MODE_LABEL, WC_STATIC, "Mode:", 4, 60, 30, 8, TEXT | WS_GROUP},
    {IDC_RED, WC_BUTTON, "~Red", 40, 58, 40, 12, RADIO | WS_GROUP | WS_TABSTOP},
    {IDC_GREEN, WC_BUTTON, "~Green", 40, 44, 40, 12, RADIO},
    {IDC_BLUE, WC_BUTTON, "~Blue", 40, 30, 40, 12, RADIO},
    {IDC_LARGE, WC_BUTTON, "~Large", 90, 58, 40, 12, RADIO | WS_GROUP | WS_TABSTOP},
    {IDC_SMALL, WC_BUTTON, "~Small", 90, 44, 40, 12, RADIO},
    {IDC_END_LABEL, WC_STATIC, "Size", 90, 30, 30, 8, TEXT | WS_GROUP},
};

// Without a cancel button, the cancel command can come only from Escape.
const DialogItemTemplate noCancelItems[] = {
    {IDC_NOTE_FIELD, WC_ENTRYFIELD, "", 10, 30, 80, 8, FIELD},
    {DID_OK, WC_BUTTON, "~OK", 30, 4, 38, 13, PUSH | BS_DEFAULT},
};

// The lists start empty; listsDialogProc fills them at WM_INITDLG.
const DialogItemTemplate listItems[] = {
    {IDC_MAIN_LIST, WC_LISTBOX, nullptr, 6, 20, 60, 48, WS_VISIBLE | WS_TABSTOP},
    {IDC_DETAIL_LIST, WC_LISTBOX, nullptr, 76, 20, 60, 48, WS_VISIBLE | WS_TABSTOP},
    {DID_OK, WC_BUTTON, "~OK", 20, 3, 38, 13, PUSH | BS_DEFAULT},
    {DID_CANCEL, WC_BUTTON, "~Cancel", 70, 3, 38, 13, PUSH},
};

// Open comes first and takes the focus, although Done is the default button. Enter on the focused
// Open button opens the inner dialog.
const DialogItemTemplate outerItems[] = {
    {IDC_OPEN, WC_BUTTON, "~Open", 10, 10, 38, 13, PUSH},
    {DID_CANCEL, WC_BUTTON, "~Done", 60, 10, 38, 13, PUSH | BS_DEFAULT},
};

const DialogItemTemplate innerItems[] = {
    {DID_OK, WC_BUTTON, "~OK", 10, 10, 38, 13, PUSH | BS_DEFAULT},
    {IDC_QUIT, WC_BUTTON, "~Quit", 60, 10, 38, 13, PUSH},
};

// Takes the length from the array type, so a row added to a table is counted without further
// edits.
template <std::size_t N> constexpr USHORT countOf(const DialogItemTemplate (&)[N]) {
    return static_cast<USHORT>(N);
}

// A dialog must be listed here to be found by its id. IDD_MISSING must stay out, as one test
// relies on the failure.
const DialogTemplate dialogs[] = {
    {IDD_STATICS, DIALOG_STYLE, 0, "", 10, 10, 160, 90, staticsItems, countOf(staticsItems)},
    {IDD_ENTRY, DIALOG_STYLE, 0, "", 10, 10, 130, 85, entryItems, countOf(entryItems)},
    {IDD_BUTTONS, DIALOG_STYLE, 0, "", 10, 10, 140, 75, buttonItems, countOf(buttonItems)},
    {IDD_NOCANCEL, DIALOG_STYLE, 0, "", 10, 10, 100, 45, noCancelItems, countOf(noCancelItems)},
    {IDD_LISTS, DIALOG_STYLE, 0, "", 10, 10, 142, 74, listItems, countOf(listItems)},
    {IDD_OUTER, DIALOG_STYLE, 0, "", 10, 10, 110, 60, outerItems, countOf(outerItems)},
    {IDD_INNER, DIALOG_STYLE, 0, "", 40, 40, 110, 35, innerItems, countOf(innerItems)},
};

} // namespace

// Only the dialog table is filled in; the other tables are null with a count of 0.
const ResourceTable pmResources = {
    nullptr, 0, nullptr, 0,
    nullptr, 0, dialogs, static_cast<USHORT>(sizeof dialogs / sizeof dialogs[0]),
};
