// The operations of the Colours dialog, beside its procedure.
#pragma once

#include "pm/pm.h"

// A colour from its three fields: R x 65536 + ((G x 256) mod 65536) + B in 32
// bits, so numbers above 255 are neither refused nor clamped.
ULONG packColour(USHORT red, USHORT green, USHORT blue);

struct ColourComponents {
    USHORT red, green, blue;
};
// The fields' numbers of a colour 0x00RRGGBB; bits 24 to 31 are dropped.
ColourComponents splitColour(ULONG colour);

// The rectangle of a window position, each 16-bit value widened with its sign.
RECTL sampleRectangle(const SWP& position);

// Saved colours into the working colours and on into the nine fields.
void showColourFields(HWND dialog);
// The nine fields into the component values and the working colours.
void readColourFields(HWND dialog);
// Fills the three samples with the colours the fields hold now.
void paintSamples(HWND dialog);
