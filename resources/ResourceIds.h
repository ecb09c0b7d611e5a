// Identifiers of ormic's own resources: the menu, accelerator table and icon
// share IDR_MAIN; the menu items are also the commands they send.
#pragma once

#include "pm/pm.h"

#include <iterator>

inline constexpr USHORT IDR_MAIN = 256;

inline constexpr USHORT IDM_OPTIONS = 259;
inline constexpr USHORT IDM_EXIT = 261;
inline constexpr USHORT IDM_COLOURS = 263;
inline constexpr USHORT IDM_ABOUT = 264;
inline constexpr USHORT IDM_REFRESH = 265;
inline constexpr USHORT IDM_FONT = 266;
inline constexpr USHORT IDM_KERNEL_THREADS = 269; // checked while kernel threads are shown
inline constexpr USHORT IDM_FIND = 280;
inline constexpr USHORT IDM_SHOWIDS = 281; // checked while labels carry ids

// The parts of the resource table that live in files of their own.
extern const MenuTemplate mainMenu;
extern const AccelTableTemplate mainAccelerators;
extern const PointerTemplate mainIcon;
