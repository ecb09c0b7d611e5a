// Window and frame styles, positions, window words and the window calls.
#pragma once

#include "pm/types.h"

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
