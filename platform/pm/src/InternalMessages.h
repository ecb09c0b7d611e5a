// Messages the platform sends itself; programs never see them.
#pragma once

#include "pm/types.h"

// To a menu bar: open the pull-down of the item with index mp1.
inline constexpr ULONG WM_PM_OPENMENU = 0x0F01;
