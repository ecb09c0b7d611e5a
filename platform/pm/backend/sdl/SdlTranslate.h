// What the SDL backend turns SDL's input and our window data into: pure
// functions, kept apart from the windows so that they need no display.
#pragma once

#include "pm/resources.h"
#include "pm/types.h"

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct KeyReport {
    USHORT flags; // KC_*
    USHORT character;
    USHORT virtualKey;
    bool operator==(const KeyReport&) const = default;
};

// The key press that an SDL_KEYDOWN reports. Nothing for keys whose
// character arrives as SDL_TEXTINPUT instead (or that we do not report), so
// that no key press is reported twice.
std::optional<KeyReport> keyFromKeyDown(SDL_Keycode key, Uint16 modifiers);
// A character that arrived as SDL_TEXTINPUT; the space bar is a key too.
KeyReport keyFromTypedCharacter(USHORT character);

// The characters of an SDL_TEXTINPUT text that ISO 8859-1 can hold, in order;
// control characters and everything beyond U+00FF are dropped.
std::vector<USHORT> latin1FromUtf8(std::string_view text);

// Our window texts are ISO 8859-1; SDL wants UTF-8.
std::string utf8FromLatin1(std::string_view text);

// A monochrome pointer as ARGB8888 pels, top row first. Each mask row takes
// (width + 7) / 8 bytes. AND 0 XOR 0 is black, AND 0 XOR 1 white, AND 1 XOR 0
// transparent; AND 1 XOR 1 (inverted screen) cannot be shown in an icon and
// is drawn black.
std::vector<std::uint32_t> iconPixels(const PointerTemplate& icon);

// The desktop is the display's usable area, origin at its lower-left corner,
// y up; SDL places a window by its top-left corner on the screen, y down.
// `desktop` and `height` (the window's) are in screen pels; desktop points in
// ours, each `scale` screen pels wide and high.
struct ScreenPoint {
    int x, y;
    bool operator==(const ScreenPoint&) const = default;
};
ScreenPoint screenFromDesktop(const SDL_Rect& desktop, LONG x, LONG y, int height, int scale = 1);
POINTL desktopFromScreen(const SDL_Rect& desktop, int x, int y, int height, int scale = 1);
// A point inside a window (SDL's, in screen pels) in ours: SDL counts rows
// from the top, we from the bottom.
POINTL windowPointFromSdl(int x, int y, int windowHeight, int scale = 1);

// The name the window manager shows for a window of this title (ISO 8859-1),
// as UTF-8: a window without a title carries the program's name, so that
// taskbars and window lists can tell it.
std::string windowManagerTitle(std::string_view title, std::string_view programName);
