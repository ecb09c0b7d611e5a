/*
 * Describes the main menu as constant nested tables: the template points to the bar, whose single
 * entry points to the options list. The key names after the tabs are only text; the accelerator
 * table makes the keys work. Items begin unchecked, and check marks are set at run time.
 */
#include "ResourceIds.h"

namespace {

// Separators carry the id 0xFFFF and cannot be chosen.
const MenuItemTemplate optionsItems[] = {
    {IDM_ABOUT, "~About Ormic...", MIS_TEXT, 0, nullptr, 0},
    {0xFFFF, nullptr, MIS_SEPARATOR, MIA_DISABLED, nullptr, 0},
    {IDM_FIND, "Fi~nd...\tCtrl+F", MIS_TEXT, 0, nullptr, 0},
    {IDM_COLOURS, "~Colours", MIS_TEXT, 0, nullptr, 0},
    {IDM_FONT, "~Font", MIS_TEXT, 0, nullptr, 0},
    {IDM_REFRESH, "~Refresh", MIS_TEXT, 0, nullptr, 0},
    {IDM_KERNEL_THREADS, "~Kernel Threads", MIS_TEXT, 0, nullptr, 0},
    {IDM_SHOWIDS, "Show ~IDs", MIS_TEXT, 0, nullptr, 0},
    {0xFFFF, nullptr, MIS_SEPARATOR, MIA_DISABLED, nullptr, 0},
    {IDM_EXIT, "E~xit \tF3", MIS_TEXT, 0, nullptr, 0},
};

const MenuItemTemplate menuBar[] = {
    {IDM_OPTIONS, "~Options", MIS_TEXT | MIS_SUBMENU, 0, optionsItems,
     static_cast<USHORT>(std::size(optionsItems))},
};

} // namespace

const MenuTemplate mainMenu = {IDR_MAIN, 437, menuBar, static_cast<USHORT>(std::size(menuBar))};
