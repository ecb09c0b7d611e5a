// Colours, text-drawing flags, and the painting and Gpi drawing calls.
#pragma once

#include "pm/types.h"

// DT_LEFT and DT_TOP are 0: they stand for no other alignment bit and cannot be tested with &. The
// nonzero flags lie above the low byte, clear of SS_TYPEMASK: SS_TEXT | DT_CENTER | DT_VCENTER is
// 0x0501, and the mask gives SS_TEXT back.
inline constexpr ULONG DT_LEFT = 0x0000;
inline constexpr ULONG DT_CENTER = 0x0100;
inline constexpr ULONG DT_RIGHT = 0x0200;
inline constexpr ULONG DT_TOP = 0x0000;
inline constexpr ULONG DT_VCENTER = 0x0400;
inline constexpr ULONG DT_BOTTOM = 0x0800;
inline constexpr ULONG DT_MNEMONIC = 0x2000;
inline constexpr ULONG DT_WORDBREAK = 0x4000;
inline constexpr ULONG DT_ERASERECT = 0x8000;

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
// The dark shades up to CLR_DARKCYAN sit 8 above their bright ones: CLR_RED is 2, CLR_DARKRED 10.
inline constexpr LONG CLR_DARKBLUE = 9;
inline constexpr LONG CLR_DARKRED = 10;
inline constexpr LONG CLR_DARKPINK = 11;
inline constexpr LONG CLR_DARKGREEN = 12;
inline constexpr LONG CLR_DARKCYAN = 13;
inline constexpr LONG CLR_BROWN = 14;
inline constexpr LONG CLR_PALEGRAY = 15;

inline constexpr LONG LCOL_RESET = 0x0001;
inline constexpr LONG LCOLF_CONSECRGB = 0x0002; // our only other format: plain table
// Compare formats as whole values, since 3 also contains the bit of LCOLF_CONSECRGB. In this
// format colour 1 is RGB 0x000001, almost black, not CLR_BLUE.
inline constexpr LONG LCOLF_RGB = 0x0003;       // indices are RGB values 0x00RRGGBB

// Painting
BOOL WinInvalidateRegion(HWND hwnd, HRGN region, BOOL includeChildren); // safe from any thread
BOOL WinInvalidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren);
BOOL WinUpdateWindow(HWND hwnd);
// Pair this with WinEndPaint, and WinGetPS with WinReleasePS.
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
// Starts at the current position, which GpiMove sets, and leaves it at `point`, so joined lines
// need only one GpiMove.
LONG GpiLine(HPS ps, const POINTL* point);
// One corner is the current position, `corner` the opposite one; `control` takes a DRO_* value.
LONG GpiBox(HPS ps, LONG control, const POINTL* corner, LONG hRound, LONG vRound);
LONG GpiCharStringAt(HPS ps, const POINTL* point, LONG length, PCSZ text);
// `points` needs room for `count` entries, which the TXTBOX_* values index.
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
