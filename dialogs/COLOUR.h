// Identifiers of ormic's dialogs and of their controls.
#pragma once

#include "pm/pm.h"

inline constexpr USHORT IDD_COLOURS = 300;
inline constexpr USHORT IDD_ABOUT = 301;
inline constexpr USHORT IDD_REFRESH = 302;
inline constexpr USHORT IDD_PROCESSINFO = 303;
inline constexpr USHORT IDD_CONFIRMKILL = 304;
inline constexpr USHORT IDD_THREADS = 305;
inline constexpr USHORT IDD_FONT = 306;
