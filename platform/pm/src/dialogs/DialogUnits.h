// Dialog templates measure in dialog units: across, a quarter of the system
// font's average character width; up, an eighth of its height. The same
// template therefore comes out the same on every backend.
#pragma once

#include "pm/types.h"

struct PelBox {
    LONG x, y, cx, cy;
};

// units × metric / divisor, rounded to the nearest pel (halves away from 0).
LONG scaleDialogUnits(LONG units, LONG metric, LONG divisor);
// A template rectangle in pels, measured with the system font.
PelBox dialogBoxToPels(SHORT x, SHORT y, SHORT cx, SHORT cy);
