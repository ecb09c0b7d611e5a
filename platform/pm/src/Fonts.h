// The fonts of the display: the installed X11 bitmap fonts (listed from their
// fonts.dir, a file opened only once its font is used) and the outline fonts.
#pragma once

#include "Surface.h"
#include "pm/fonts.h"
#include "pm/types.h"

#include <vector>

struct Font; // one font file at one size, loaded on first use

// The display as fonts and colours see it.
LONG displayFontResolution(); // 100, or 75 with PM_FONT_RES=75
LONG displayColourCount();    // 1 << 24, or 16 with PM_COLORS=16
// The colour shown for an RGB value: itself, or the nearest of the 16.
std::uint32_t displayColour(std::uint32_t rgb);

// Every public font, in enumeration order, with lMatch numbering them from 1.
const std::vector<FONTMETRICS>& publicFontMetrics();
// The font of a match number, or nullptr.
const Font* fontFromMatch(LONG match);
// The upright font of a face (ASCII case ignored) at the display resolution,
// bitmap fonts first, nearest the given size; the system font when no font
// has that face.
const Font* fontFromFace(PCSZ faceName, LONG decipoints);
// The font presentation spaces start with, and dialog units are measured in:
// "System Proportional" 10 point. Never nullptr, even with no font installed.
const Font* systemFont();

// The measuring and drawing functions open a font's file on its first use;
// given nullptr they use the system font.
const FONTMETRICS& fontMetrics(const Font* font);
LONG fontAscent(const Font* font);  // pels above the baseline
LONG fontDescent(const Font* font); // pels below the baseline, positive
LONG fontAverageWidth(const Font* font);
// The width of the string's box: every pel drawn lies inside it.
LONG textWidth(const Font* font, const char* text, LONG length);
// Draws `text` with its baseline starting at PM point (x, y) of the surface.
void drawText(Surface& surface, const RECTL& clip, const Font* font, LONG x, LONG y,
              std::uint32_t rgb, const char* text, LONG length);
