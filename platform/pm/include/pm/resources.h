// Menus, accelerators, pointers and dialog templates: the resource tables a
// program compiles into itself.
#pragma once

#include "pm/types.h"

// --------------------------------------------------------------- menus

inline constexpr USHORT MIS_TEXT = 0x0001;
inline constexpr USHORT MIS_SEPARATOR = 0x0004;
inline constexpr USHORT MIS_SUBMENU = 0x0010;
inline constexpr USHORT MIA_CHECKED = 0x2000; // drawn with a check mark
inline constexpr USHORT MIA_DISABLED = 0x4000;
inline constexpr USHORT MIT_END = 0xFFFF;

// Menu messages, sent to a frame's menu (FID_MENU). mp1 (item id, TRUE to
// look into the pull-downs too), mp2 (attribute mask, attribute values).
inline constexpr ULONG MM_SETITEMATTR = 0x0192;   // result TRUE when the item was found
inline constexpr ULONG MM_QUERYITEMATTR = 0x0193; // result the item's attributes under the mask

// Accelerator flags
inline constexpr USHORT AF_CHAR = 0x0001;
inline constexpr USHORT AF_VIRTUALKEY = 0x0002;
inline constexpr USHORT AF_SCANCODE = 0x0004;
inline constexpr USHORT AF_SHIFT = 0x0008;
inline constexpr USHORT AF_CONTROL = 0x0010;
inline constexpr USHORT AF_ALT = 0x0020;

// ------------------------------------------------------------- resources

// A program's resources are plain tables compiled into it. The program
// defines `pmResources`; a program without resources need not.

struct MenuItemTemplate {
    USHORT id;        // MIT_END-style 0xFFFF for a separator
    PCSZ text;        // nullptr for a separator
    USHORT style;     // MIS_*
    USHORT attribute; // MIA_*
    const MenuItemTemplate* submenu;
    USHORT submenuCount;
};

struct MenuTemplate {
    USHORT id;
    USHORT codePage;
    const MenuItemTemplate* items; // the items of the menu bar
    USHORT count;
};

struct AccelEntry {
    USHORT flags; // AF_*
    USHORT key;   // a VK_* with AF_VIRTUALKEY, else a character
    USHORT cmd;
};

struct AccelTableTemplate {
    USHORT id;
    USHORT codePage;
    const AccelEntry* entries;
    USHORT count;
};

// A monochrome pointer: rows from the top, 1 bit a pel, most significant bit
// first; with AND 1 and XOR 0 the pel is transparent.
struct PointerTemplate {
    USHORT id;
    USHORT width;
    USHORT height;
    USHORT hotX;
    USHORT hotY;
    const BYTE* andMask;
    const BYTE* xorMask;
};

struct DialogItemTemplate {
    USHORT id;
    PCSZ windowClass; // WC_*
    PCSZ text;
    SHORT x, y, cx, cy; // dialog units, relative to the dialog's lower-left corner
    ULONG style;
};

struct DialogTemplate {
    USHORT id;
    ULONG style;      // frame styles: WS_*, FS_*
    ULONG frameFlags; // FCF_*
    PCSZ title;
    SHORT x, y, cx, cy; // dialog units, relative to the parent's lower-left corner
    const DialogItemTemplate* items;
    USHORT count;
};

struct ResourceTable {
    const MenuTemplate* menus;
    USHORT menuCount;
    const AccelTableTemplate* accelTables;
    USHORT accelTableCount;
    const PointerTemplate* pointers;
    USHORT pointerCount;
    const DialogTemplate* dialogs;
    USHORT dialogCount;
};

// The program's own resources (weakly defined as empty by the library).
extern const ResourceTable pmResources;
