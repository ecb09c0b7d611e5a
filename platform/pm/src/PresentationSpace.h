// A presentation space: where drawing calls go, and the drawing state they share.
#pragma once

#include "Surface.h"
#include "pm/painting.h"
#include "pm/types.h"

#include <map>
#include <string>
#include <vector>

struct Font; // Fonts.h

// A string drawn during a paint pass, with its box in window coordinates.
struct DrawnText {
    std::string text;
    RECTL box;
};

struct PresentationSpace {
    HPS handle = NULLHANDLE;
    HWND window = NULLHANDLE;
    Surface* surface = nullptr; // the window's own pixels
    RECTL clip{};               // in window coordinates
    POINTL position{};
    LONG colour = CLR_NEUTRAL;
    bool rgbMode = false;          // after GpiCreateLogColorTable with LCOLF_RGB
    std::vector<LONG> colourTable; // a plain table of ours, when one was made
    std::map<LONG, const Font*> logicalFonts;
    const Font* font = nullptr; // nullptr: the system font
    bool traced = false;        // a paint pass of a window of the program's own class
    std::vector<DrawnText>* drawnTexts = nullptr; // where a paint pass keeps its texts
};

PresentationSpace* createPresentationSpace(HWND window, Surface* surface, const RECTL& clip);
void destroyPresentationSpace(HPS ps);
// nullptr for a handle that names no presentation space.
PresentationSpace* presentationSpace(HPS ps);
const Font* currentFont(const PresentationSpace& ps);
// The RGB value that a colour index of this presentation space draws.
std::uint32_t colourOfIndex(const PresentationSpace& ps, LONG index);
