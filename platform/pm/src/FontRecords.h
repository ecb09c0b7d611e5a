// What the font list knows of each font, and the glyphs it loads on first use.
#pragma once

#include "Fonts.h"
#include "platform/Owned.h"
#include "pm/fonts.h"
#include "pm/types.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// One horizontal run of inked pels of a glyph, relative to the pen position
// on the baseline; y counts up, 0 is the row just above the baseline.
struct GlyphSpan {
    std::int16_t x;
    std::int16_t y;
    std::int16_t length;
};

struct Glyph {
    std::int32_t advance = 0;
    std::int32_t inkLeft = 0;  // left edge of the ink relative to the pen
    std::int32_t inkRight = 0; // right edge of the ink relative to the pen (exclusive)
    std::uint32_t firstSpan = 0;
    std::uint32_t spanCount = 0;
};

struct Font {
    FONTMETRICS listed{}; // as enumerated; lMatch numbers it
    std::string path;     // empty for the stand-in used when no font is installed
    bool outline = false;
    LONG pixelSize = 0; // bitmap fonts: the pixel size of their name

    // Filled once, the first time the font is measured or drawn.
    mutable std::atomic<bool> loaded{false};
    mutable FONTMETRICS metrics{}; // `listed` with the file's own measurements
    mutable LONG ascent = 0;
    mutable LONG descent = 0;
    mutable std::vector<Glyph> glyphs; // one per character byte, ISO 8859-1
    mutable std::vector<GlyphSpan> spans;
};

// A font's X logical font description, the second column of fonts.dir.
struct XlfdName {
    std::string foundry, family, weight, slant, setWidth, addStyle;
    LONG pixelSize = 0;
    LONG pointSize = 0; // decipoints
    LONG resolutionX = 0;
    LONG resolutionY = 0;
    std::string spacing;
    LONG averageWidth = 0; // tenths of a pel
    std::string registry, encoding;
};

bool parseXlfd(const std::string& text, XlfdName* name);
// Face names compare with the case of the ASCII letters ignored.
bool equalIgnoringCase(const char* a, const char* b);
// The face name a font is listed under: the platform's classic names where
// one exists, " Bold" for a bold weight, italics under their upright's name.
std::string faceNameOf(const XlfdName& name);
bool isItalicSlant(const std::string& slant);
bool isBoldWeight(const std::string& weight);

// The fonts one fonts.dir lists, each file once and with one encoding
// (ISO 10646 where a font ships in several), without opening a font file.
// lMatch is left 0.
std::vector<std::unique_ptr<Font>> listBitmapFonts(const std::string& directory);
// The same from the text of a fonts.dir: its first line (the count) is
// skipped, file names are taken to be in `directory`, entries that are not a
// bitmap font of one size, or name a file elsewhere, are left out.
std::vector<std::unique_ptr<Font>> parseFontsDir(const std::string& directory,
                                                 std::string_view text);
// The outline fonts of a folder, one per file, at the display resolution.
std::vector<std::unique_ptr<Font>> listOutlineFonts(const std::string& directory);
// Every public font in enumeration order: entry i has lMatch i + 1. Made on
// first use; lives for the process.
const std::vector<std::unique_ptr<Font>>& allFonts();
// The font of a face (ASCII case ignored) nearest the size, preferring the
// display resolution, bitmap fonts and the given slant; nullptr when no font
// has that face.
const Font* findFontByFace(PCSZ faceName, LONG decipoints, bool italic);

// Loads the glyphs of a font on first use; safe from any thread.
void ensureFontLoaded(const Font* font);

// FreeType is not safe for use from several threads at once: every use of
// the library holds this lock.
std::mutex& freetypeLock();
// nullptr when FreeType cannot start. Started on first use and released at
// exit, under freetypeLock: a font that another thread is loading then is
// loaded whole first.
FT_Library freetypeLibrary();
// A face opened for one use, closed when its owner goes.
using OwnedFace = Owned<FT_FaceRec_, FT_Done_Face>;
