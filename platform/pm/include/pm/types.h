// Base types, handles, message parameters, geometry and the special windows.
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
// Drops const so that read-only data can travel in a parameter; the receiver must not write
// through the pointer if the object itself is const.
inline MPARAM MPFROMP(const void* p) {
    return const_cast<void*>(p);
}
// The step through uintptr_t widens the unsigned 32-bit handle with zeros, so HWNDFROMMP gets the
// same value back.
inline MPARAM MPFROMHWND(HWND h) {
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(h));
}
inline MPARAM MPFROMLONG(ULONG l) {
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(l));
}
inline MPARAM MPFROMSHORT(USHORT s) {
    return MPFROMLONG(s);
}
// s1 goes to the low word and s2 to the high one: 0x0012 and 0x0034 give 0x00340012. The cast
// before the shift keeps the arithmetic unsigned; a plain USHORT would be promoted to int, where
// 0x8000 and above reach the sign bit.
inline MPARAM MPFROM2SHORT(USHORT s1, USHORT s2) {
    return MPFROMLONG(static_cast<ULONG>(s1) | (static_cast<ULONG>(s2) << 16));
}
inline void* PVOIDFROMMP(MPARAM mp) {
    return mp;
}
inline HWND HWNDFROMMP(MPARAM mp) {
    return static_cast<HWND>(reinterpret_cast<std::uintptr_t>(mp));
}
// Keeps only the low 32 bits, so a pointer on a 64-bit system has to be read with PVOIDFROMMP
// instead.
inline ULONG LONGFROMMP(MPARAM mp) {
    return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(mp));
}
// The half comes back unsigned: a packed -5 reads as 65531 until the caller casts it to SHORT.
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

// With y up, yTop is the larger y. Width is xRight - xLeft, so the right and top edges lie just
// outside the area.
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
    // cy stands before cx and y before x, the reverse of SIZEL and POINTL, so a positional
    // initialiser must follow this order.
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
