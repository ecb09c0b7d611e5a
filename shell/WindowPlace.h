// Where the main window opens when the profile gave its geometry.
#pragma once

#include "pm/pm.h"

// Replaces a saved geometry that would leave the window unusable: a size below
// 200 x 150 pels by `defaultPlace`'s size, then a position that leaves less
// than 100 x 30 pels of the frame's top edge on a desktop of `desktop` by
// `defaultPlace`'s position. Every other geometry stays as it is.
void keepWindowReachable(POINTL* position, SIZEL* size, const SWP& defaultPlace, SIZEL desktop);
