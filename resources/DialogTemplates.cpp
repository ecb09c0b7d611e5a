// The templates of ormic's dialogs. Positions and sizes are dialog
// units from the dialog's lower-left corner; controls are listed in creation
// order, which is also their Tab order.
#include "DialogTemplates.h"

#include "COLOUR.h"

#include <iterator>

namespace {

// Every dialog: a plain bordered box without title bar or system menu.
constexpr ULONG DIALOG_FRAME =
    WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_NOBYTEALIGN;

// Has no WS_GROUP: an item that must open a new group adds it, and an item without it joins the
// group begun before it.
constexpr ULONG TEXT = WS_VISIBLE | SS_TEXT;
constexpr ULONG CENTRED_TEXT = TEXT | DT_CENTER | DT_VCENTER | WS_GROUP;
constexpr ULONG PUSH = WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;
// The default button answers Enter; each item table below has exactly one.
constexpr ULONG DEFAULT_PUSH = PUSH | BS_DEFAULT;
constexpr ULONG FIELD = WS_VISIBLE | ES_MARGIN | WS_TABSTOP;
// Draws a filled rectangle instead of text, so the names given to these items do not appear in the
// dialog.
constexpr ULONG SAMPLE = WS_VISIBLE | SS_FGNDRECT | WS_GROUP;
constexpr ULONG LIST = WS_VISIBLE | WS_TABSTOP; // single selection

// Only the entry fields and buttons are tab stops, so Tab runs through red, green and blue for
// background, text and lines, then OK, Test and Cancel, passing over the labels in between. The
// buttons have ids of their own; code that tests for DID_OK or DID_CANCEL does not match them.
const DialogItemTemplate coloursItems[] = {
    {IDC_COLOURS_TITLE, WC_STATIC, "Colour Selection", 62, 94, 147, 8, CENTRED_TEXT},
    {IDC_BACK_LABEL, WC_STATIC, "Background:", 34, 59, 55, 8, TEXT | DT_VCENTER | WS_GROUP},
    {IDC_TEXT_LABEL, WC_STATIC, "Text:", 35, 44, 20, 8, CENTRED_TEXT},
    {IDC_LINE_LABEL, WC_STATIC, "Lines:", 33, 27, 28, 8, TEXT | DT_VCENTER | WS_GROUP},
    {IDC_BACK_RED, WC_ENTRYFIELD, "", 97, 58, 26, 8, FIELD},
    {IDC_RED_LABEL, WC_STATIC, "Red", 99, 75, 20, 8, TEXT | WS_GROUP},
    {IDC_GREEN_LABEL, WC_STATIC, "Green", 138, 75, 37, 8, TEXT | WS_GROUP},
    {IDC_BLUE_LABEL, WC_STATIC, "Blue", 182, 75, 20, 8, TEXT | WS_GROUP},
    {IDC_BACK_GREEN, WC_ENTRYFIELD, "", 139, 59, 28, 8, FIELD},
    {IDC_BACK_BLUE, WC_ENTRYFIELD, "", 181, 59, 27, 8, FIELD},
    {IDC_TEXT_RED, WC_ENTRYFIELD, "", 96, 41, 27, 8, FIELD},
    {IDC_TEXT_GREEN, WC_ENTRYFIELD, "", 139, 41, 27, 8, FIELD},
    {IDC_TEXT_BLUE, WC_ENTRYFIELD, "", 181, 41, 27, 8, FIELD},
    {IDC_LINE_RED, WC_ENTRYFIELD, "", 96, 25, 27, 8, FIELD},
    {IDC_LINE_GREEN, WC_ENTRYFIELD, "", 139, 25, 26, 8, FIELD},
    {IDC_LINE_BLUE, WC_ENTRYFIELD, "", 181, 25, 27, 8, FIELD},
    {IDC_SAMPLE_TEXT, WC_STATIC, "SampleText", 7, 43, 21, 8, SAMPLE},
    {IDC_COLOURS_OK, WC_BUTTON, "~OK", 57, 4, 38, 13, DEFAULT_PUSH},
    {IDC_COLOURS_TEST, WC_BUTTON, "~Test", 99, 4, 38, 13, PUSH},
    {IDC_COLOURS_CANCEL, WC_BUTTON, "~Cancel", 141, 4, 38, 13, PUSH},
    {IDC_SAMPLE_LINE, WC_STATIC, "SampleLine", 7, 26, 21, 8, SAMPLE},
    {IDC_SAMPLE_BACK, WC_STATIC, "SampleBack", 7, 58, 21, 8, SAMPLE},
};

// Captions stand at x 5 and their values at x 91 on the same y, such as 62 for the process ID, so
// a row must be moved as a pair. Cancel, not Terminate, is the default button, and Thread Info is
// last in Tab order because it is listed last.
const DialogItemTemplate processInfoItems[] = {
    {IDC_TERMINATE, WC_BUTTON, "~Terminate Process", 11, 5, 88, 13, PUSH},
    {DID_CANCEL, WC_BUTTON, "~Cancel", 105, 5, 38, 13, DEFAULT_PUSH},
    {IDC_NAME_LABEL, WC_STATIC, "ProcessName:", 5, 74, 66, 8, TEXT | WS_GROUP},
    {IDC_PROCESSINFO_TITLE, WC_STATIC, "Process Information", 65, 91, 88, 8, TEXT},
    {IDC_PARENT_PID_LABEL, WC_STATIC, "Parent Process ID:", 5, 51, 81, 8, TEXT},
    {IDC_PID_LABEL, WC_STATIC, "Process ID:", 5, 62, 63, 8, TEXT},
    {IDC_THREAD_COUNT_LABEL, WC_STATIC, "Num. Threads:", 5, 39, 68, 8, TEXT},
    {IDC_CHILD_COUNT_LABEL, WC_STATIC, "Num. Children:", 5, 26, 67, 8, TEXT},
    {IDC_THREAD_COUNT, WC_STATIC, "", 91, 39, 131, 8, TEXT},
    {IDC_PROCESS_NAME, WC_STATIC, "", 91, 74, 131, 8, TEXT},
    {IDC_PID, WC_STATIC, "", 91, 62, 130, 8, TEXT},
    {IDC_PARENT_PID, WC_STATIC, "", 91, 51, 130, 8, TEXT},
    {IDC_CHILD_COUNT, WC_STATIC, "", 91, 26, 130, 8, TEXT},
    {IDC_THREAD_INFO, WC_BUTTON, "Thread ~Info", 150, 5, 61, 13, PUSH},
};

// The question starts empty. Its field is 39 units high, room for four lines of 8, and
// DT_WORDBREAK lets a long text use them instead of running on in one line.
const DialogItemTemplate confirmKillItems[] = {
    {DID_OK, WC_BUTTON, "~Yes", 41, 3, 38, 13, DEFAULT_PUSH},
    {DID_CANCEL, WC_BUTTON, "~No", 89, 3, 38, 13, PUSH},
    {IDC_CONFIRM_TEXT, WC_STATIC, "", 7, 19, 153, 39, TEXT | DT_WORDBREAK | WS_GROUP},
};

// The %1 in the title is stored as it stands; nothing in this table replaces it. Display is placed
// above OK but listed last, so Tab goes from the thread list to OK and then to Display.
const DialogItemTemplate threadsItems[] = {
    {IDC_THREAD_LIST, WC_LISTBOX, "", 173, 6, 46, 71, LIST},
    {DID_OK, WC_BUTTON, "~OK", 238, 26, 38, 13, DEFAULT_PUSH},
    {IDC_THREADS_TITLE, WC_STATIC, "Threads for process %1", 1, 82, 289, 8, CENTRED_TEXT},
    {IDC_PRIORITY_LABEL, WC_STATIC, "Priority:", 10, 52, 37, 8, TEXT | WS_GROUP},
    {IDC_STATE_LABEL, WC_STATIC, "State:", 10, 41, 47, 8, TEXT | WS_GROUP},
    {IDC_TID_LABEL, WC_STATIC, "Thread ID:", 10, 65, 51, 8, TEXT | WS_GROUP},
    {IDC_OWNER_PID_LABEL, WC_STATIC, "Owning Process:", 10, 28, 75, 8, TEXT | WS_GROUP},
    {IDC_OWNER_NAME_LABEL, WC_STATIC, "Owning Program:", 10, 15, 75, 8, TEXT | WS_GROUP},
    {IDC_TID, WC_STATIC, "", 90, 65, 77, 8, TEXT | WS_GROUP},
    {IDC_PRIORITY, WC_STATIC, "", 89, 52, 78, 8, TEXT | WS_GROUP},
    {IDC_STATE, WC_STATIC, "", 90, 39, 77, 8, TEXT | WS_GROUP},
    {IDC_OWNER_PID, WC_STATIC, "", 89, 27, 78, 8, TEXT | WS_GROUP},
    {IDC_OWNER_NAME, WC_STATIC, "", 90, 14, 77, 8, TEXT | WS_GROUP},
    {IDC_DISPLAY, WC_BUTTON, "~Display", 238, 51, 38, 13, PUSH},
};

// Cancel is the default button and is listed before OK, so Tab reaches it first although OK stands
// to its left, at x 89 against 145.
const DialogItemTemplate fontItems[] = {
    {IDC_FACE_LIST, WC_LISTBOX, "", 12, 18, 111, 83, LIST},
    {IDC_SIZE_LIST, WC_LISTBOX, "", 137, 18, 111, 83, LIST},
    {DID_CANCEL, WC_BUTTON, "~Cancel", 145, 3, 38, 13, DEFAULT_PUSH},
    {DID_OK, WC_BUTTON, "~OK", 89, 3, 38, 13, PUSH},
    {IDC_FONT_TITLE, WC_STATIC, "Select font and size:", 0, 106, 255, 8, CENTRED_TEXT},
};

// WS_GROUP on Off opens the radio group, On joins it, and WS_GROUP on the label after them closes
// it. Selecting one automatic radio button clears the others of its group, so these three items
// must stay together in this order.
const DialogItemTemplate refreshItems[] = {
    {IDC_REFRESH_TITLE, WC_STATIC, "Refresh Parameters", 3, 58, 212, 8, CENTRED_TEXT},
    {IDC_REFRESH_OFF, WC_BUTTON, "Off", 112, 40, 29, 13,
     WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {IDC_REFRESH_ON, WC_BUTTON, "On", 61, 40, 27, 13, WS_VISIBLE | BS_AUTORADIOBUTTON | WS_TABSTOP},
    {IDC_REFRESH_LABEL, WC_STATIC, "Refresh:", 9, 39, 46, 8, TEXT | WS_GROUP},
    {IDC_INTERVAL_LABEL, WC_STATIC, "Interval:", 9, 26, 52, 8, TEXT | WS_GROUP},
    {IDC_INTERVAL, WC_ENTRYFIELD, "2", 56, 28, 39, 8, FIELD},
    {IDC_SECONDS_LABEL, WC_STATIC, "seconds", 101, 26, 40, 8, TEXT | WS_GROUP},
    {DID_OK, WC_BUTTON, "~OK", 56, 5, 38, 13, DEFAULT_PUSH},
    {IDC_REFRESH_CANCEL, WC_BUTTON, "~Cancel", 113, 5, 38, 13, PUSH},
};

// Id 0 occurs three times, so it cannot single out one of those texts; only the description and
// the button have ids that can.
const DialogItemTemplate aboutItems[] = {
    {0, WC_STATIC, "Ormic v1.62", 0, 77, 193, 8, CENTRED_TEXT},
    {IDC_ABOUT_DESCRIPTION, WC_STATIC, "A Graphical View of Processes Running in Linux", 0, 65, 215,
     8, CENTRED_TEXT},
    {0, WC_STATIC, "Linux edition by the ormic project", 0, 44, 215, 8, CENTRED_TEXT},
    {0, WC_STATIC, "Report problems to the ormic project", 0, 34, 215, 8, CENTRED_TEXT},
    {DID_OK, WC_BUTTON, "~OK", 65, 10, 84, 13, DEFAULT_PUSH},
};

const DialogItemTemplate findItems[] = {
    {IDC_FIND_LABEL, WC_STATIC, "Name or process ID:", 6, 49, 100, 8, TEXT | WS_GROUP},
    {IDC_FIND_TEXT, WC_ENTRYFIELD, "", 8, 37, 220, 8, FIELD},
    {IDC_FIND_MESSAGE, WC_STATIC, "", 6, 23, 224, 8, TEXT | WS_GROUP},
    {DID_OK, WC_BUTTON, "~OK", 70, 4, 38, 13, DEFAULT_PUSH},
    {DID_CANCEL, WC_BUTTON, "~Cancel", 128, 4, 38, 13, PUSH},
};

// Taking the array by reference lets the compiler deduce N, so an item added to a table is counted
// without further change; confirmKillItems gives 3.
template <std::size_t N>
constexpr DialogTemplate dialog(USHORT id, SHORT x, SHORT y, SHORT cx, SHORT cy,
                                const DialogItemTemplate (&items)[N]) {
    return DialogTemplate{id, DIALOG_FRAME, 0, "", x, y, cx, cy, items, USHORT{N}};
}

// Each width and height must cover the dialog's items: the confirmation text, for example, ends at
// y 19 + 39 = 58 in a height of 61.
const DialogTemplate templates[] = {
    dialog(IDD_COLOURS, 14, 24, 228, 107, coloursItems),
    dialog(IDD_PROCESSINFO, 37, 19, 227, 103, processInfoItems),
    dialog(IDD_CONFIRMKILL, 30, 37, 168, 61, confirmKillItems),
    dialog(IDD_THREADS, 15, 24, 293, 95, threadsItems),
    dialog(IDD_FONT, 11, 11, 258, 116, fontItems),
    dialog(IDD_REFRESH, 24, 55, 218, 68, refreshItems),
    dialog(IDD_ABOUT, 33, 33, 218, 88, aboutItems),
    dialog(IDD_FIND, 30, 40, 236, 62, findItems),
};

} // namespace

// Both values are compile-time constants, so they are ready before the resource table copies them
// at startup. The extern declarations in the header give these const names external linkage;
// without them the names would be local here.
const DialogTemplate* const dialogTemplates = templates;
const USHORT dialogTemplateCount = static_cast<USHORT>(std::size(templates));
