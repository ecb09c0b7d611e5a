// The resources of the test program: a menu bar with one pull-down, an
// accelerator F3 for Exit, a small icon and a dialog.
#include "TestAppIds.h"
#include "pm/controls.h"
#include "pm/messages.h"
#include "pm/resources.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <pm/pm.h>

namespace {

// The order matters to the key tests: from Open, one Down reaches Dialog and a second skips the
// separator and Locked to land on Exit.
const MenuItemTemplate fileItems[] = {
    {IDM_OPEN, "~Open", MIS_TEXT, 0, nullptr, 0},
    {IDM_DIALOG, "~Dialog...", MIS_TEXT, 0, nullptr, 0},
    {0xFFFF, nullptr, MIS_SEPARATOR, MIA_DISABLED, nullptr, 0},
    {IDM_LOCKED, "~Locked", MIS_TEXT, MIA_DISABLED, nullptr, 0},
    {IDM_EXIT, "E~xit \tF3", MIS_TEXT, 0, nullptr, 0},
};

// The 5 is the length of fileItems and must change with it. Help has no submenu, so Alt+H sends
// its command at once.
const MenuItemTemplate barItems[] = {
    {IDM_FILE, "~File", MIS_TEXT | MIS_SUBMENU, 0, fileItems, 5},
    {IDM_HELP, "~Help", MIS_TEXT, 0, nullptr, 0},
};

const MenuTemplate menus[] = {{IDR_TESTAPP, 437, barItems, 2}};

// F3 arrives as WM_COMMAND with source 3, where the menu's Exit gives 2; the "F3" in the menu
// label is only text.
const AccelEntry accelEntries[] = {{AF_VIRTUALKEY, VK_F3, IDM_EXIT}};
const AccelTableTemplate accelTables[] = {{IDR_TESTAPP, 437, accelEntries, 1}};

// 8 by 8: a hollow square.
const BYTE iconAnd[8] = {0, 0, 0, 0, 0, 0, 0, 0};
// One byte is a row of eight pels: 0xFF sets the whole row, 0x81 (binary 10000001) just its two
// ends.
const BYTE iconXor[8] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
const PointerTemplate pointers[] = {{IDR_TESTAPP, 8, 8, 4, 4, iconAnd, iconXor}};

constexpr ULONG VISIBLE = WS_VISIBLE;
// Red's WS_GROUP opens the radio group, Blue joins it by having none, and the entry field's
// WS_GROUP ends it. The dump test expects the controls in this order.
const DialogItemTemplate dialogItems[] = {
    {IDC_LABEL, WC_STATIC, "Pick one:", 8, 80, 80, 8, VISIBLE | SS_TEXT | WS_GROUP},
    {IDC_LIST, WC_LISTBOX, "", 8, 30, 70, 45, VISIBLE | WS_TABSTOP | WS_GROUP},
    {IDC_RED, WC_BUTTON, "~Red", 90, 60, 60, 10,
     VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {IDC_BLUE, WC_BUTTON, "~Blue", 90, 48, 60, 10, VISIBLE | BS_AUTORADIOBUTTON},
    {IDC_ENTRY, WC_ENTRYFIELD, "", 90, 34, 50, 8, VISIBLE | ES_MARGIN | WS_TABSTOP | WS_GROUP},
    {DID_OK, WC_BUTTON, "~OK", 8, 6, 40, 14, VISIBLE | BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP},
    {DID_CANCEL, WC_BUTTON, "~Cancel", 56, 6, 40, 14, VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate dialogs[] = {
    {IDD_TEST, VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER, 0, "Test Dialog", 20, 20,
     160, 100, dialogItems, 7},
};

} // namespace

// Each array is followed by its element count, so a new entry needs its count raised too.
const ResourceTable pmResources = {menus, 1, accelTables, 1, pointers, 1, dialogs, 1};
