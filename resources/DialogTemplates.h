// The templates of ormic's dialogs, found by their IDD_ identifiers.
#pragma once

#include "pm/pm.h"

extern const DialogTemplate* const dialogTemplates;
extern const USHORT dialogTemplateCount;
