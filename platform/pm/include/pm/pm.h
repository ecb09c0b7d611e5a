// Our Presentation Manager: the window, drawing, font, dialog and profile
// calls that ormic is written against, with their classic names. A program
// includes this header; the platform's own sources include the topics below
// that they use.
//
// Coordinates are pels with the origin at the lower-left corner and y up,
// everywhere. Values that the classic platform left unstated are ours.
#pragma once

#include "pm/controls.h"
#include "pm/fonts.h"
#include "pm/messages.h"
#include "pm/painting.h"
#include "pm/profile.h"
#include "pm/resources.h"
#include "pm/types.h"
#include "pm/windows.h"
