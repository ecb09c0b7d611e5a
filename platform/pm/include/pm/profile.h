// The user profile and its calls.
#pragma once

#include "pm/types.h"

// --------------------------------------------------------------- profile

inline constexpr HINI HINI_USERPROFILE = 0xFFFF0001;

// Profile
BOOL PrfQueryProfileData(HINI ini, PCSZ application, PCSZ key, void* buffer, ULONG* length);
BOOL PrfWriteProfileData(HINI ini, PCSZ application, PCSZ key, const void* data, ULONG length);
