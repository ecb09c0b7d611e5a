// The catalogue of display fonts: the faces of the public bitmap fonts made
// for the display's resolution, each with its sizes and their match numbers.
// Built once when the client window is created, released when it closes.
#pragma once

#include "pm/pm.h"

#include <cstdint>

struct FontSizeNode {
    SHORT pointSize; // decipoints
    LONG match;
    FontSizeNode* next;
};

struct FontFaceEntry {
    char faceName[80];
    FontSizeNode* sizes; // newest first: the reverse of enumeration order
};

// The faces in the order they were first met; null while there is none.
extern FontFaceEntry* faceTable;
// Filled entries. Eight bits wide: faces past the 255th are not listed.
extern BYTE faceCount;

inline constexpr PCSZ DEFAULT_FONT_FACE = "Tms Rmn";
inline constexpr SHORT DEFAULT_FONT_SIZE_COLOUR = 100; // more than 16 colours
inline constexpr SHORT DEFAULT_FONT_SIZE_PLAIN = 80;   // 16 colours or fewer

// Fills faceTable, faceCount and deviceColours from the fonts of the display
// that `ps` draws on.
void buildFontCatalogue(HPS ps);
// Gives fontSize and fontFace their defaults where the profile gave none.
void applyFontDefaults();
// The match number of that face (ASCII case ignored) in exactly that size, or
// 0 when the catalogue has none.
LONG findFontMatch(const char* face, SHORT size);
// Makes logical font 1 from fontFace and the match number and selects it.
BOOL selectFont(HPS ps, LONG match);
void freeFontCatalogue();
