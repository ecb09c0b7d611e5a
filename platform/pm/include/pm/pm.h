// Our Presentation Manager: the window, drawing, font, dialog and profile
// calls that ormic is written against, with their classic names.
//
// Coordinates are pels with the origin at the lower-left corner and y up,
// everywhere. Values that the classic platform left unstated are ours.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- base types

using BYTE = std::uint8_t;
using CHAR = char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using PSZ = char*;
using PCSZ = const char*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

using LHANDLE = std::uint32_t;
using HAB = LHANDLE;
using HMQ = LHANDLE;
using HWND = LHANDLE;
using HPS = LHANDLE;
using HDC = LHANDLE;
using HINI = LHANDLE;
using HRGN = LHANDLE;
using HMODULE = LHANDLE;
using NULLHANDLE_T = LHANDLE;
inline constexpr LHANDLE NULLHANDLE = 0;

// Message parameters carry 32-bit values; they are pointer-wide so that a
// parameter can also carry a pointer on a 64-bit system.
using MPARAM = void*;
using MRESULT = void*;

using PFNWP = MRESULT (*)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

inline constexpr MPARAM MPVOID = nullptr;
inline MPARAM MPFROMP(const void* p) {
    return const_cast<void*>(p);
}
inline MPARAM MPFROMHWND(HWND h) {
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(h));
}
inline MPARAM MPFROMLONG(ULONG l) {
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(l));
}
inline MPARAM MPFROMSHORT(USHORT s) {
    return MPFROMLONG(s);
}
inline MPARAM MPFROM2SHORT(USHORT s1, USHORT s2) {
    return MPFROMLONG(static_cast<ULONG>(s1) | (static_cast<ULONG>(s2) << 16));
}
inline void* PVOIDFROMMP(MPARAM mp) {
    return mp;
}
inline HWND HWNDFROMMP(MPARAM mp) {
    return static_cast<HWND>(reinterpret_cast<std::uintptr_t>(mp));
}
inline ULONG LONGFROMMP(MPARAM mp) {
    return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(mp));
}
inline USHORT SHORT1FROMMP(MPARAM mp) {
    return static_cast<USHORT>(LONGFROMMP(mp) & 0xFFFF);
}
inline USHORT SHORT2FROMMP(MPARAM mp) {
    return static_cast<USHORT>(LONGFROMMP(mp) >> 16);
}
inline MRESULT MRFROMLONG(ULONG l) {
    return MPFROMLONG(l);
}
inline MRESULT MRFROMSHORT(USHORT s) {
    return MPFROMLONG(s);
}
inline MRESULT MRFROMP(const void* p) {
    return MPFROMP(p);
}
inline ULONG LONGFROMMR(MRESULT mr) {
    return LONGFROMMP(mr);
}
inline USHORT SHORT1FROMMR(MRESULT mr) {
    return SHORT1FROMMP(mr);
}
inline void* PVOIDFROMMR(MRESULT mr) {
    return mr;
}

struct POINTL {
    LONG x;
    LONG y;
};

struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};

struct SIZEL {
    LONG cx;
    LONG cy;
};

// A window's position: 16-bit fields, as the classic platform has them.
struct SWP {
    USHORT fl;
    SHORT cy;
    SHORT cx;
    SHORT y;
    SHORT x;
    HWND hwndInsertBehind;
    HWND hwnd;
};

struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
};

// ----------------------------------------------------------- special windows

inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_OBJECT = 2;
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

// --------------------------------------------------------------- messages

inline constexpr ULONG WM_NULL = 0x0000;
inline constexpr ULONG WM_CREATE = 0x0001;
inline constexpr ULONG WM_DESTROY = 0x0002;
inline constexpr ULONG WM_ENABLE = 0x0004;
inline constexpr ULONG WM_SHOW = 0x0005;
inline constexpr ULONG WM_MOVE = 0x0006;
inline constexpr ULONG WM_SIZE = 0x0007; // mp1 old (cx, cy), mp2 new (cx, cy)
inline constexpr ULONG WM_ACTIVATE = 0x000D;
inline constexpr ULONG WM_SETFOCUS = 0x000F;   // mp1 other window, mp2 TRUE when gaining
inline constexpr ULONG WM_COMMAND = 0x0020;    // mp1 (id), mp2 (source, pointer flag)
inline constexpr ULONG WM_SYSCOMMAND = 0x0021; // mp1 (SC_*), mp2 (source)
inline constexpr ULONG WM_PAINT = 0x0023;
inline constexpr ULONG WM_TIMER = 0x0024;
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_CONTROL = 0x0030;     // mp1 (id, notification), mp2 control window
inline constexpr ULONG WM_INITDLG = 0x003B;     // mp1 focus window, mp2 creation parameters
inline constexpr ULONG WM_FOCUSCHANGE = 0x0043; // mp1 other window, mp2 (gaining, flags)
inline constexpr ULONG WM_MINMAXFRAME = 0x0046; // mp1 points to the SWP of the change
inline constexpr ULONG WM_MOUSEMOVE = 0x0070;   // mp1 (x, y) in window coordinates
inline constexpr ULONG WM_BUTTON1DOWN = 0x0071;
inline constexpr ULONG WM_BUTTON1UP = 0x0072;
inline constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
inline constexpr ULONG WM_CHAR = 0x007A; // mp1 (KC_* flags, repeat|scan<<8), mp2 (char, VK_*)
inline constexpr ULONG WM_USER = 0x1000;

// WM_SYSCOMMAND codes
inline constexpr USHORT SC_CLOSE = 0x8004;
inline constexpr USHORT SC_MINIMIZE = 0x8002;
inline constexpr USHORT SC_MAXIMIZE = 0x8003;
inline constexpr USHORT SC_RESTORE = 0x8008;

// Sources of WM_COMMAND (low word of mp2)
inline constexpr USHORT CMDSRC_OTHER = 0;
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
inline constexpr USHORT CMDSRC_MENU = 2;
inline constexpr USHORT CMDSRC_ACCELERATOR = 3;

// ------------------------------------------------------------ keyboard

// WM_CHAR flags (low word of mp1)
inline constexpr USHORT KC_CHAR = 0x0001;
inline constexpr USHORT KC_VIRTUALKEY = 0x0002;
inline constexpr USHORT KC_SCANCODE = 0x0004;
inline constexpr USHORT KC_SHIFT = 0x0008;
inline constexpr USHORT KC_CTRL = 0x0010;
inline constexpr USHORT KC_ALT = 0x0020;
inline constexpr USHORT KC_KEYUP = 0x0040;

// Virtual keys (high word of mp2)
inline constexpr USHORT VK_BACKSPACE = 0x05;
inline constexpr USHORT VK_TAB = 0x06;
inline constexpr USHORT VK_BACKTAB = 0x07;
inline constexpr USHORT VK_NEWLINE = 0x08; // the main Enter key
inline constexpr USHORT VK_SHIFT = 0x09;
inline constexpr USHORT VK_CTRL = 0x0A;
inline constexpr USHORT VK_ALT = 0x0B;
inline constexpr USHORT VK_ESC = 0x0F;
inline constexpr USHORT VK_SPACE = 0x10;
inline constexpr USHORT VK_PAGEUP = 0x11;
inline constexpr USHORT VK_PAGEDOWN = 0x12;
inline constexpr USHORT VK_END = 0x13;
inline constexpr USHORT VK_HOME = 0x14;
inline constexpr USHORT VK_LEFT = 0x15;
inline constexpr USHORT VK_UP = 0x16;
inline constexpr USHORT VK_RIGHT = 0x17;
inline constexpr USHORT VK_DOWN = 0x18;
inline constexpr USHORT VK_INSERT = 0x1A;
inline constexpr USHORT VK_DELETE = 0x1B;
inline constexpr USHORT VK_ENTER = 0x1E; // the keypad Enter key
inline constexpr USHORT VK_F1 = 0x20;
inline constexpr USHORT VK_F2 = 0x21;
inline constexpr USHORT VK_F3 = 0x22;
inline constexpr USHORT VK_F4 = 0x23;
inline constexpr USHORT VK_F5 = 0x24;
inline constexpr USHORT VK_F6 = 0x25;
inline constexpr USHORT VK_F7 = 0x26;
inline constexpr USHORT VK_F8 = 0x27;
inline constexpr USHORT VK_F9 = 0x28;
inline constexpr USHORT VK_F10 = 0x29;
inline constexpr USHORT VK_F11 = 0x2A;
inline constexpr USHORT VK_F12 = 0x2B;

// -------------------------------------------------------- window styles

inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_DISABLED = 0x40000000;
inline constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_SAVEBITS = 0x04000000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;
inline constexpr ULONG WS_GROUP = 0x00010000;

// Frame styles (low word of a frame's style)
inline constexpr ULONG FS_NOBYTEALIGN = 0x0002;
inline constexpr ULONG FS_DLGBORDER = 0x0080;

// Class styles
inline constexpr ULONG CS_SIZEREDRAW = 0x0004;

// Frame creation flags
inline constexpr ULONG FCF_TITLEBAR = 0x0001;
inline constexpr ULONG FCF_SYSMENU = 0x0002;
inline constexpr ULONG FCF_MENU = 0x0004;
inline constexpr ULONG FCF_SIZEBORDER = 0x0008;
inline constexpr ULONG FCF_MINBUTTON = 0x0010;
inline constexpr ULONG FCF_MAXBUTTON = 0x0020;
inline constexpr ULONG FCF_SHELLPOSITION = 0x0400;
inline constexpr ULONG FCF_TASKLIST = 0x0800;
inline constexpr ULONG FCF_ICON = 0x4000;
inline constexpr ULONG FCF_ACCELTABLE = 0x8000;

// The control data of a WC_FRAME made with WinCreateWindow (optional): the
// frame creation flags and, for FCF_MENU, FCF_ACCELTABLE and FCF_ICON, the
// resource id to load them by.
struct FRAMECDATA {
    USHORT cb; // sizeof(FRAMECDATA)
    ULONG flCreateFlags;
    HMODULE hmodResources;
    USHORT idResources;
};

// Frame control ids
inline constexpr USHORT FID_SYSMENU = 0x8002;
inline constexpr USHORT FID_TITLEBAR = 0x8003;
inline constexpr USHORT FID_MINMAX = 0x8004;
inline constexpr USHORT FID_MENU = 0x8005;
inline constexpr USHORT FID_CLIENT = 0x8008;

// WinSetWindowPos flags
inline constexpr ULONG SWP_SIZE = 0x0001;
inline constexpr ULONG SWP_MOVE = 0x0002;
inline constexpr ULONG SWP_ZORDER = 0x0004;
inline constexpr ULONG SWP_SHOW = 0x0008;
inline constexpr ULONG SWP_HIDE = 0x0010;
inline constexpr ULONG SWP_ACTIVATE = 0x0080;
inline constexpr ULONG SWP_MINIMIZE = 0x0400;
inline constexpr ULONG SWP_MAXIMIZE = 0x0800;
inline constexpr ULONG SWP_RESTORE = 0x1000;

// WinQueryWindow relations
inline constexpr LONG QW_NEXT = 0;   // next sibling, in creation order
inline constexpr LONG QW_PREV = 1;   // previous sibling
inline constexpr LONG QW_TOP = 2;    // first child
inline constexpr LONG QW_BOTTOM = 3; // last child
inline constexpr LONG QW_OWNER = 4;
inline constexpr LONG QW_PARENT = 5;

// Window words
inline constexpr LONG QWS_ID = -1;    // WinQueryWindowUShort
inline constexpr LONG QWL_STYLE = -2; // WinQueryWindowULong, WinSetWindowULong
inline constexpr LONG QWP_USER = 0;   // WinQueryWindowPtr, WinSetWindowPtr: one pointer
// A frame's normal place and size, also while it is minimised or maximised
// (WinQueryWindowUShort; signed values in the 16 bits).
inline constexpr LONG QWS_XRESTORE = -3;
inline constexpr LONG QWS_YRESTORE = -4;
inline constexpr LONG QWS_CXRESTORE = -5;
inline constexpr LONG QWS_CYRESTORE = -6;

// ------------------------------------------------------- control classes

inline constexpr PCSZ WC_FRAME = "#frame";
inline constexpr PCSZ WC_STATIC = "#static";
inline constexpr PCSZ WC_BUTTON = "#button";
inline constexpr PCSZ WC_ENTRYFIELD = "#entryfield";
inline constexpr PCSZ WC_LISTBOX = "#listbox";
inline constexpr PCSZ WC_MENU = "#menu";
inline constexpr PCSZ WC_TITLEBAR = "#titlebar";

// Static styles (low word); the DT_* bits may be combined with SS_TEXT.
inline constexpr ULONG SS_TEXT = 0x0001;
inline constexpr ULONG SS_GROUPBOX = 0x0002;
inline constexpr ULONG SS_FGNDRECT = 0x0009;
inline constexpr ULONG SS_TYPEMASK = 0x000F;

inline constexpr ULONG DT_LEFT = 0x0000;
inline constexpr ULONG DT_CENTER = 0x0100;
inline constexpr ULONG DT_RIGHT = 0x0200;
inline constexpr ULONG DT_TOP = 0x0000;
inline constexpr ULONG DT_VCENTER = 0x0400;
inline constexpr ULONG DT_BOTTOM = 0x0800;
inline constexpr ULONG DT_MNEMONIC = 0x2000;
inline constexpr ULONG DT_WORDBREAK = 0x4000;
inline constexpr ULONG DT_ERASERECT = 0x8000;

// Entry field styles
inline constexpr ULONG ES_LEFT = 0x0000;
inline constexpr ULONG ES_MARGIN = 0x0008;

// Button styles
inline constexpr ULONG BS_PUSHBUTTON = 0x0000;
inline constexpr ULONG BS_CHECKBOX = 0x0001;
inline constexpr ULONG BS_AUTOCHECKBOX = 0x0002;
inline constexpr ULONG BS_RADIOBUTTON = 0x0003;
inline constexpr ULONG BS_AUTORADIOBUTTON = 0x0004;
inline constexpr ULONG BS_TYPEMASK = 0x000F;
inline constexpr ULONG BS_DEFAULT = 0x0400;

// List box styles
inline constexpr ULONG LS_MULTIPLESEL = 0x0001;

// Button messages and notifications
inline constexpr ULONG BM_CLICK = 0x0120;      // mp1 TRUE: the button goes up again at once
inline constexpr ULONG BM_QUERYCHECK = 0x0124; // result: 0 or 1
inline constexpr ULONG BM_SETCHECK = 0x0125;   // mp1: 0 or 1
inline constexpr ULONG BM_SETDEFAULT = 0x0126; // mp1: TRUE or FALSE
inline constexpr USHORT BN_CLICKED = 1;
inline constexpr USHORT BN_DBLCLICKED = 2;

// List box messages and notifications
inline constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
inline constexpr ULONG LM_INSERTITEM = 0x0161; // mp1 index or LIT_END, mp2 text; result index
inline constexpr ULONG LM_SETTOPINDEX = 0x0162;
inline constexpr ULONG LM_DELETEITEM = 0x0163;
inline constexpr ULONG LM_SELECTITEM = 0x0164;     // mp1 index, mp2 TRUE to select
inline constexpr ULONG LM_QUERYSELECTION = 0x0165; // result index or LIT_NONE
inline constexpr ULONG LM_SETITEMTEXT = 0x0166;
inline constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0167;
inline constexpr ULONG LM_QUERYITEMTEXT = 0x0168; // mp1 (index, max length), mp2 buffer
inline constexpr ULONG LM_QUERYTOPINDEX = 0x016B;
inline constexpr ULONG LM_DELETEALL = 0x016E;
inline constexpr USHORT LN_SELECT = 1;
inline constexpr USHORT LN_SETFOCUS = 2;
inline constexpr USHORT LN_KILLFOCUS = 3;
inline constexpr USHORT LN_SCROLL = 4;
inline constexpr USHORT LN_ENTER = 5;
inline constexpr SHORT LIT_END = -1;
inline constexpr SHORT LIT_NONE = -1;
inline constexpr SHORT LIT_FIRST = -3;

// Entry field notifications
inline constexpr USHORT EN_SETFOCUS = 1;
inline constexpr USHORT EN_KILLFOCUS = 2;
inline constexpr USHORT EN_CHANGE = 4;

// Dialog results and ids
inline constexpr USHORT DID_OK = 1;
inline constexpr USHORT DID_CANCEL = 2;
inline constexpr USHORT DID_ERROR = 0xFFFF;

// ------------------------------------------------------------ colours

inline constexpr LONG CLR_FALSE = -5;
inline constexpr LONG CLR_TRUE = -4;
inline constexpr LONG CLR_DEFAULT = -3;
inline constexpr LONG CLR_WHITE = -2;
inline constexpr LONG CLR_BLACK = -1;
// The default colour table: indices 0 to 15.
inline constexpr LONG CLR_BACKGROUND = 0; // white
inline constexpr LONG CLR_BLUE = 1;
inline constexpr LONG CLR_RED = 2;
inline constexpr LONG CLR_PINK = 3;
inline constexpr LONG CLR_GREEN = 4;
inline constexpr LONG CLR_CYAN = 5;
inline constexpr LONG CLR_YELLOW = 6;
inline constexpr LONG CLR_NEUTRAL = 7; // black
inline constexpr LONG CLR_DARKGRAY = 8;
inline constexpr LONG CLR_DARKBLUE = 9;
inline constexpr LONG CLR_DARKRED = 10;
inline constexpr LONG CLR_DARKPINK = 11;
inline constexpr LONG CLR_DARKGREEN = 12;
inline constexpr LONG CLR_DARKCYAN = 13;
inline constexpr LONG CLR_BROWN = 14;
inline constexpr LONG CLR_PALEGRAY = 15;

inline constexpr LONG LCOL_RESET = 0x0001;
inline constexpr LONG LCOLF_CONSECRGB = 0x0002; // our only other format: plain table
inline constexpr LONG LCOLF_RGB = 0x0003;       // indices are RGB values 0x00RRGGBB

// ------------------------------------------------------------- devices

inline constexpr LONG CAPS_COLORS = 14;
inline constexpr LONG CAPS_HORIZONTAL_FONT_RES = 37;
inline constexpr LONG CAPS_VERTICAL_FONT_RES = 38;

// ---------------------------------------------------------------- fonts

inline constexpr LONG TXTBOX_TOPLEFT = 0;
inline constexpr LONG TXTBOX_BOTTOMLEFT = 1;
inline constexpr LONG TXTBOX_TOPRIGHT = 2;
inline constexpr LONG TXTBOX_BOTTOMRIGHT = 3;
inline constexpr LONG TXTBOX_CONCAT = 4;
inline constexpr LONG TXTBOX_COUNT = 5;

inline constexpr ULONG QF_PUBLIC = 0x0001;
inline constexpr ULONG QF_PRIVATE = 0x0002;

inline constexpr USHORT FM_DEFN_OUTLINE = 0x0001;
inline constexpr USHORT FM_DEFN_IFI = 0x0002;
inline constexpr USHORT FM_DEFN_GENERIC = 0x8000;

inline constexpr USHORT FM_SEL_ITALIC = 0x0001;
inline constexpr USHORT FM_SEL_UNDERSCORE = 0x0002;
inline constexpr USHORT FM_SEL_NEGATIVE = 0x0004;
inline constexpr USHORT FM_SEL_OUTLINE = 0x0008;
inline constexpr USHORT FM_SEL_STRIKEOUT = 0x0010;
inline constexpr USHORT FM_SEL_BOLD = 0x0020;

inline constexpr LONG GPI_ERROR = 0;
inline constexpr LONG FONT_DEFAULT = 1; // GpiCreateLogFont fell back to the default font
inline constexpr LONG FONT_MATCH = 2;   // GpiCreateLogFont found the font asked for

// The metrics of one font, 208 bytes. Sizes are in pels at the font's
// resolution; sNominalPointSize is in decipoints.
struct FONTMETRICS {
    CHAR szFamilyname[32];
    CHAR szFacename[32];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lMaxBaselineExt;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    SHORT sNominalPointSize;
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT usWeightClass;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT reserved0;
    LONG lMatch;
    BYTE reserved[80];
};
static_assert(sizeof(FONTMETRICS) == 208);

// The attributes of a logical font, 56 bytes.
struct FATTRS {
    USHORT usRecordLength;
    USHORT fsSelection;
    LONG lMatch;
    CHAR szFacename[32];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lMaxBaselineExt;
    LONG lAveCharWidth;
    USHORT fsType;
    USHORT fsFontUse;
};
static_assert(sizeof(FATTRS) == 56);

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

// --------------------------------------------------------------- profile

inline constexpr HINI HINI_USERPROFILE = 0xFFFF0001;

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

// ------------------------------------------------------------- functions

// Set-up and the message loop
// NULLHANDLE when the program cannot start (a bad PM_ setting, no display);
// pmStartupError then says why in one line, for the program to print.
HAB WinInitialize(ULONG options);
PCSZ pmStartupError();
// FALSE also when the PM_SCREENSHOT picture could not be written.
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);
BOOL WinDestroyMsgQueue(HMQ hmq);
BOOL WinGetMsg(HAB hab, QMSG* msg, HWND filter, ULONG first, ULONG last);
MRESULT WinDispatchMsg(HAB hab, const QMSG* msg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2); // safe from any thread
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Windows
BOOL WinRegisterClass(HAB hab, PCSZ className, PFNWP proc, ULONG classStyle, ULONG windowWords);
HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, HWND owner, HWND insertBehind, USHORT id, void* ctlData,
                     void* presParams);
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* frameFlags, PCSZ clientClass,
                        PCSZ title, ULONG clientStyle, HMODULE module, USHORT resourceId,
                        HWND* client);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, SWP* swp);
HWND WinQueryWindow(HWND hwnd, LONG relation, BOOL lock);
BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect);
HWND WinWindowFromID(HWND parent, USHORT id);
BOOL WinSetFocus(HWND desktop, HWND hwnd);
HWND WinQueryFocus(HWND desktop);
BOOL WinShowWindow(HWND hwnd, BOOL show);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL enable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinSetWindowText(HWND hwnd, PCSZ text);
LONG WinQueryWindowText(HWND hwnd, LONG bufferLength, PSZ buffer);
LONG WinQueryWindowTextLength(HWND hwnd);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
// WinQuerySysValue: the desktop's width and height in pels.
inline constexpr LONG SV_CXSCREEN = 20;
inline constexpr LONG SV_CYSCREEN = 21;
// One system value (SV_*) of the desktop; 0 for an index it does not know.
LONG WinQuerySysValue(HWND desktop, LONG index);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value);
void* WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, void* pointer);
BOOL WinQueryClassName(HWND hwnd, LONG bufferLength, PSZ buffer);
BOOL WinIsWindow(HAB hab, HWND hwnd);
// Gives a window another procedure; returns the one it had.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP proc);
BOOL WinSetCapture(HWND desktop, HWND hwnd); // nullhandle releases it

// Painting
BOOL WinInvalidateRegion(HWND hwnd, HRGN region, BOOL includeChildren); // safe from any thread
BOOL WinInvalidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren);
BOOL WinUpdateWindow(HWND hwnd);
HPS WinBeginPaint(HWND hwnd, HPS ps, RECTL* updateRect);
BOOL WinEndPaint(HPS ps);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS ps);
BOOL WinFillRect(HPS ps, const RECTL* rect, LONG colour);
BOOL WinPtInRect(HAB hab, const RECTL* rect, const POINTL* point);
// Draws text into a rectangle with DT_* flags; returns the characters drawn.
LONG WinDrawText(HPS ps, LONG length, PCSZ text, RECTL* rect, LONG foreground, LONG background,
                 ULONG flags);

// Drawing
BOOL GpiMove(HPS ps, const POINTL* point);
LONG GpiLine(HPS ps, const POINTL* point);
LONG GpiBox(HPS ps, LONG control, const POINTL* corner, LONG hRound, LONG vRound);
LONG GpiCharStringAt(HPS ps, const POINTL* point, LONG length, PCSZ text);
BOOL GpiQueryTextBox(HPS ps, LONG length, PCSZ text, LONG count, POINTL* points);
BOOL GpiSetColor(HPS ps, LONG colour);
LONG GpiQueryColor(HPS ps);
BOOL GpiCreateLogColorTable(HPS ps, ULONG options, LONG format, LONG start, LONG count,
                            const LONG* table);
LONG GpiQueryColorIndex(HPS ps, ULONG options, LONG rgb);
LONG GpiQueryRGBColor(HPS ps, ULONG options, LONG index);
inline constexpr LONG DRO_OUTLINE = 1;
inline constexpr LONG DRO_FILL = 2;
inline constexpr LONG DRO_OUTLINEFILL = 3;

// Devices and fonts
HDC GpiQueryDevice(HPS ps);
BOOL DevQueryCaps(HDC dc, LONG start, LONG count, LONG* values);
LONG GpiQueryFonts(HPS ps, ULONG options, PCSZ faceName, LONG* fontCount, LONG metricsLength,
                   FONTMETRICS* metrics);
LONG GpiCreateLogFont(HPS ps, const char* logicalName, LONG localId, const FATTRS* attributes);
BOOL GpiSetCharSet(HPS ps, LONG localId);
BOOL GpiQueryFontMetrics(HPS ps, LONG metricsLength, FONTMETRICS* metrics);

// Dialogs
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG dialogId,
                void* createParams);
HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG dialogId,
                void* createParams);
ULONG WinProcessDlg(HWND dialog);
BOOL WinDismissDlg(HWND dialog, ULONG result);
MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemShort(HWND dialog, ULONG id, USHORT value, BOOL isSigned);
BOOL WinQueryDlgItemShort(HWND dialog, ULONG id, SHORT* result, BOOL isSigned);
BOOL WinSetDlgItemText(HWND dialog, ULONG id, PCSZ text);
ULONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG bufferLength, PSZ buffer);
MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2);

// Profile
BOOL PrfQueryProfileData(HINI ini, PCSZ application, PCSZ key, void* buffer, ULONG* length);
BOOL PrfWriteProfileData(HINI ini, PCSZ application, PCSZ key, const void* data, ULONG length);
