// The operations of the Font dialog, beside its procedure.
#pragma once

#include "pm/pm.h"

// Lists every face of the catalogue, then the sizes of face `faceIndex`.
void fillFaceList(HWND dialog, USHORT faceIndex);
// Lists the sizes of face `faceIndex`, one "%d point" entry each.
void fillSizeList(HWND dialog, USHORT faceIndex);
