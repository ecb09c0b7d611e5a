// How the controls look: the classic palette and the few shapes they share
// (bevels, focus marks, discs, labels with an underlined mnemonic).
#pragma once

#include "pm/painting.h"
#include "pm/types.h"

#include <string>
#include <vector>

struct Font; // Fonts.h

inline constexpr LONG CONTROL_FACE = CLR_PALEGRAY; // the dialogs' background too
inline constexpr LONG CONTROL_TEXT = CLR_BLACK;
inline constexpr LONG CONTROL_DISABLED_TEXT = CLR_DARKGRAY;
inline constexpr LONG CONTROL_LIGHT = CLR_WHITE;
inline constexpr LONG CONTROL_SHADOW = CLR_DARKGRAY;
inline constexpr LONG FIELD_BACKGROUND = CLR_WHITE;
inline constexpr LONG SELECTION_BACKGROUND = CLR_DARKBLUE;
inline constexpr LONG SELECTION_TEXT = CLR_WHITE;

// A label with its "~" marks taken out; `mnemonic` is the index of the
// character to underline, or -1. "~~" stands for one tilde.
struct Label {
    std::string text;
    LONG mnemonic = -1;
};
Label parseLabel(const std::string& text);
// The character a label's mnemonic stands for, lower case; 0 for none.
char mnemonicOf(const std::string& text);

LONG lineHeight(const Font* font);
// The baseline that centres one line of the font between bottom and top.
LONG centredBaseline(const Font* font, LONG bottom, LONG top);
// Breaks text into lines no wider than `width`: at blanks where it can, inside
// a word only when the word alone is too wide; "\n" always breaks.
std::vector<std::string> breakIntoLines(const Font* font, const std::string& text, LONG width);

void fillBox(HPS ps, LONG left, LONG bottom, LONG right, LONG top, LONG colour);
// An outline `thickness` pels wide, inside the rectangle.
void drawOutline(HPS ps, const RECTL& rect, LONG thickness, LONG colour);
// One pel of light and shadow: raised, or sunken when pressed.
void drawBevel(HPS ps, const RECTL& rect, bool raised);
// A dotted outline inside the rectangle: the keyboard focus.
void drawFocusMark(HPS ps, const RECTL& rect);
// A filled circle of `diameter` pels whose bounding square starts at (left, bottom).
void fillDisc(HPS ps, LONG left, LONG bottom, LONG diameter, LONG colour);
// A label drawn with its baseline at (x, baseline); returns its width.
LONG drawLabel(HPS ps, const Font* font, const Label& label, LONG x, LONG baseline, LONG colour);
