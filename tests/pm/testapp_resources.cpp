// The resources of the test program: a menu bar with one pull-down, an
// accelerator F3 for Exit, and a small icon.
#include "testapp_ids.h"

#include <pm/pm.h>

namespace {

const MenuItemTemplate fileItems[] = {
    {IDM_OPEN, "~Open", MIS_TEXT, 0, nullptr, 0},
    {0xFFFF, nullptr, MIS_SEPARATOR, MIA_DISABLED, nullptr, 0},
    {IDM_LOCKED, "~Locked", MIS_TEXT, MIA_DISABLED, nullptr, 0},
    {IDM_EXIT, "E~xit \tF3", MIS_TEXT, 0, nullptr, 0},
};

const MenuItemTemplate barItems[] = {
    {IDM_FILE, "~File", MIS_TEXT | MIS_SUBMENU, 0, fileItems, 4},
    {IDM_HELP, "~Help", MIS_TEXT, 0, nullptr, 0},
};

const MenuTemplate menus[] = {{IDR_TESTAPP, 437, barItems, 2}};

const AccelEntry accelEntries[] = {{AF_VIRTUALKEY, VK_F3, IDM_EXIT}};
const AccelTableTemplate accelTables[] = {{IDR_TESTAPP, 437, accelEntries, 1}};

// 8 by 8: a hollow square.
const BYTE iconAnd[8] = {0, 0, 0, 0, 0, 0, 0, 0};
const BYTE iconXor[8] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
const PointerTemplate pointers[] = {{IDR_TESTAPP, 8, 8, 4, 4, iconAnd, iconXor}};

} // namespace

const ResourceTable pmResources = {menus, 1, accelTables, 1, pointers, 1, nullptr, 0};
