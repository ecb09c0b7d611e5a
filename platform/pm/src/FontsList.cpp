/*
 * Builds the list of fonts the program can use and answers lookups in it. Bitmap fonts are read
 * from the fonts.dir index of two X11 directories, through parseFontsDir, parseXlfd and
 * bitmapFont, without opening the font files; outline fonts are opened with FreeType and measured.
 * allFonts joins both kinds, sorts them and numbers them once, on first use. The lookups by match
 * number, face name or system default hand out pointers to those shared records, which stay valid
 * because the list is a function static. Point sizes are in tenths of a point throughout.
 */
#include "FontRecords.h"
#include "platform/Owned.h"
#include "pm/fonts.h"
#include "pm/types.h"

#include FT_TRUETYPE_TABLES_H

#include <cstdio>
#include <tuple>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace {

// The warning in allFonts prints entries 0 and 1 by index, so a change in the number of
// directories has to be carried over there.
const char* const bitmapFontDirectories[] = {"/usr/share/fonts/X11/75dpi",
                                             "/usr/share/fonts/X11/100dpi"};
const char* const outlineFontDirectory = "/usr/share/fonts/truetype/dejavu";

// The nominal size given to outline fonts, which have every size.
constexpr LONG OUTLINE_NOMINAL_SIZE = 100;
// FONTMETRICS fsType bit of a fixed-pitch font.
constexpr USHORT FIXED_PITCH = 0x0001;

// Works on ASCII letters without consulting the locale; other bytes pass through unchanged, so
// lookups give the same result under any locale.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string text) {
    for (char& c : text)
        c = lowerAscii(c);
    return text;
}

// Lower-cases everything first, then raises a letter at the start or after a space: "NEW CENTURY"
// becomes "New Century". A hyphen or digit does not start a new word.
std::string titleCase(const std::string& text) {
    std::string result = lowerAscii(text);
    bool wordStart = true;
    for (char& c : result) {
        if (wordStart && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        wordStart = c == ' ';
    }
    return result;
}

// Copies at most 31 characters and the terminator.
void copyName(char (&target)[32], const std::string& name) {
    // Clearing the whole array first supplies the terminator and leaves no stray bytes behind a
    // short name.
    std::memset(target, 0, sizeof target);
    std::memcpy(target, name.data(), std::min(name.size(), sizeof target - 1));
}

// Ties an XLFD family, and optionally its add-style field, to a face name. Both keys are compared
// with lower-cased text, so they must be written in lower case.
struct ClassicName {
    const char* family;
    const char* addStyle; // nullptr: any
    const char* face;
};

// faceNameOf takes the first row that fits, so a row with a particular addStyle must stand before
// a row of the same family that accepts any. Lucida without "sans" fits no row and becomes
// "Lucida".
const ClassicName classicNames[] = {
    {"times", nullptr, "Tms Rmn"},
    {"helvetica", nullptr, "Helv"},
    {"courier", nullptr, "Courier"},
    {"lucida", "sans", "System Proportional"},
    {"lucidabright", nullptr, "Lucida Bright"},
    {"lucidatypewriter", nullptr, "Lucida Typewriter"},
};

// Accepts digits alone, with no sign or blanks, and leaves *value untouched on failure.
bool parseNumber(const std::string& text, LONG* value) {
    // Nine digits give at most 999999999, which fits a 32-bit LONG, so the loop below cannot
    // overflow.
    if (text.empty() || text.size() > 9)
        return false;
    LONG result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    *value = result;
    return true;
}

// Lower is better: ISO 10646 first, then Latin-1, then anything else.
int encodingRank(const XlfdName& name) {
    std::string encoding = lowerAscii(name.registry + "-" + name.encoding);
    if (encoding == "iso10646-1")
        return 0;
    if (encoding == "iso8859-1")
        return 1;
    return 2;
}

// The XLFD without its encoding (its last two fields): fonts that share it
// are one font.
std::string fontKey(const std::string& xlfd) {
    // Steps back over two dashes: "-a-b-iso8859-1" is cut first before "1", then before "iso8859",
    // leaving "-a-b".
    std::size_t end = xlfd.rfind('-');
    // The test for 0 keeps end - 1 from wrapping round. With fewer than two dashes end is npos and
    // substr keeps the whole text.
    end = end == std::string::npos || end == 0 ? std::string::npos : xlfd.rfind('-', end - 1);
    return lowerAscii(xlfd.substr(0, end));
}

// Fills a record from the parsed name alone. parseXlfd has already limited the point size and
// resolutions to 0x7FFF, so the casts to SHORT below keep their values.
std::unique_ptr<Font> bitmapFont(const std::string& path, const XlfdName& name) {
    auto font = std::make_unique<Font>();
    font->path = path;
    font->pixelSize = name.pixelSize;
    FONTMETRICS& m = font->listed;
    copyName(m.szFamilyname, titleCase(name.family));
    copyName(m.szFacename, faceNameOf(name));
    // Until the file is opened only its name is known: the vertical
    // measurements are estimates from the pixel size; GpiQueryFontMetrics
    // gives the file's own.
    LONG pixels = name.pixelSize;
    m.lEmHeight = pixels;
    m.lXHeight = pixels / 2;
    // The ascender takes what the descender leaves, so the two add up to the pixel size despite
    // the integer division: 14 pixels give 2 below and 12 above.
    m.lMaxDescender = pixels / 5;
    m.lMaxAscender = pixels - m.lMaxDescender;
    // The XLFD gives the average width in tenths of a pixel, rounded here to the nearest: 87 gives
    // (87 + 5) / 10 = 9. The floor of 1 covers names that state a width of 0.
    m.lAveCharWidth = std::max<LONG>(1, (name.averageWidth + 5) / 10);
    m.lMaxCharInc = m.lAveCharWidth;
    m.lMaxBaselineExt = pixels;
    m.sXDeviceRes = static_cast<SHORT>(name.resolutionX);
    m.sYDeviceRes = static_cast<SHORT>(name.resolutionY);
    m.sNominalPointSize = static_cast<SHORT>(name.pointSize);
    // A bitmap font exists in one size, so minimum and maximum equal the nominal size.
    m.sMinimumPointSize = m.sNominalPointSize;
    m.sMaximumPointSize = m.sNominalPointSize;
    bool bold = isBoldWeight(name.weight);
    m.usWeightClass = bold ? 7 : 5;
    std::string spacing = lowerAscii(name.spacing);
    // XLFD spacing "m" is monospaced and "c" is character cell; both have one advance width.
    m.fsType = spacing == "m" || spacing == "c" ? FIXED_PITCH : 0;
    m.fsDefn = 0;
    m.fsSelection = static_cast<USHORT>((isItalicSlant(name.slant) ? FM_SEL_ITALIC : 0) |
                                        (bold ? FM_SEL_BOLD : 0));
    return font;
}

// Ordering for the sort in allFonts. Each key decides only when those before it are equal, and the
// path comes last so that the result, and with it the match numbers, does not hang on the order of
// loading.
bool fontOrder(const std::unique_ptr<Font>& a, const std::unique_ptr<Font>& b) {
    const FONTMETRICS& x = a->listed;
    const FONTMETRICS& y = b->listed;
    std::string faceX = lowerAscii(x.szFacename), faceY = lowerAscii(y.szFacename);
    if (faceX != faceY)
        return faceX < faceY;
    if (x.sNominalPointSize != y.sNominalPointSize)
        return x.sNominalPointSize < y.sNominalPointSize;
    // Italic before upright: of two fonts of one face and size, a lookup that
    // takes the one listed last then draws upright.
    bool italicX = x.fsSelection & FM_SEL_ITALIC, italicY = y.fsSelection & FM_SEL_ITALIC;
    if (italicX != italicY)
        return italicX;
    if (x.sXDeviceRes != y.sXDeviceRes)
        return x.sXDeviceRes < y.sXDeviceRes;
    // The kinds differ here, so b being an outline font means a is the bitmap font and goes first.
    if (a->outline != b->outline)
        return b->outline;
    return a->path < b->path;
}

} // namespace

bool equalIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (lowerAscii(*a) != lowerAscii(*b))
            return false;
    // The loop ends at the first terminator; the two are equal only if both strings end there.
    // "Helv" against "Helvetica" compares '\0' with 'e' and fails. Neither pointer may be null.
    return *a == *b;
}

// Splits the name at its dashes into exactly 14 fields and fills *name only when all the checks
// pass; on failure the caller's record is unchanged.
bool parseXlfd(const std::string& text, XlfdName* name) {
    if (text.empty() || text[0] != '-')
        return false;
    std::vector<std::string> fields;
    fields.reserve(14);
    std::size_t start = 1;
    while (true) {
        std::size_t dash = text.find('-', start);
        // Two dashes in a row yield an empty field, which must be kept because fields are known by
        // position. For the last field the count is npos, meaning the rest of the text.
        fields.push_back(text.substr(start, dash == std::string::npos ? dash : dash - start));
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    // A dash inside a field, such as a family name, shifts the positions after it; the count then
    // comes to 15 and the name is refused.
    if (fields.size() != 14)
        return false;
    XlfdName n;
    n.foundry = fields[0];
    n.family = fields[1];
    n.weight = fields[2];
    n.slant = fields[3];
    n.setWidth = fields[4];
    n.addStyle = fields[5];
    n.spacing = fields[10];
    n.registry = fields[12];
    n.encoding = fields[13];
    if (!parseNumber(fields[6], &n.pixelSize) || !parseNumber(fields[7], &n.pointSize) ||
        !parseNumber(fields[8], &n.resolutionX) || !parseNumber(fields[9], &n.resolutionY) ||
        !parseNumber(fields[11], &n.averageWidth))
        return false;
    // These three values end up in SHORT fields of FONTMETRICS, hence the limit. Pixel size and
    // average width go into LONG fields and need none.
    if (n.family.empty() || n.pointSize > 0x7FFF || n.resolutionX > 0x7FFF ||
        n.resolutionY > 0x7FFF)
        return false;
    *name = n;
    return true;
}

// Covers italic and oblique, and the reverse-leaning form of each.
bool isItalicSlant(const std::string& slant) {
    std::string s = lowerAscii(slant);
    return s == "i" || s == "o" || s == "ri" || s == "ro";
}

bool isBoldWeight(const std::string& weight) {
    std::string w = lowerAscii(weight);
    return w == "bold" || w == "demibold" || w == "demi" || w == "extrabold" || w == "ultrabold" ||
           w == "heavy" || w == "black";
}

// Maps the family to its classic face name, or to the family in title case, and adds the weight:
// bold times gives "Tms Rmn Bold". Slant is left out, so an italic font shares the face name of
// its upright.
std::string faceNameOf(const XlfdName& name) {
    std::string family = lowerAscii(name.family);
    std::string addStyle = lowerAscii(name.addStyle);
    std::string face;
    for (const ClassicName& classic : classicNames) {
        if (family == classic.family &&
            (classic.addStyle == nullptr || addStyle == classic.addStyle)) {
            face = classic.face;
            break;
        }
    }
    if (face.empty())
        face = titleCase(name.family);
    if (isBoldWeight(name.weight))
        face += " Bold";
    // The same limit of 31 characters as in copyName, so the result fits szFacename uncut.
    return face.substr(0, 31);
}

// Reads the text of a fonts.dir file: a count line, then lines of a file name and an XLFD. Lines
// that do not parse are skipped. Fonts that differ only in encoding are reduced to one, the one
// encodingRank likes best.
std::vector<std::unique_ptr<Font>> parseFontsDir(const std::string& directory,
                                                 std::string_view text) {
    struct Candidate {
        std::string path;
        XlfdName name;
    };
    std::vector<Candidate> chosen;
    // Maps a fontKey to an index into chosen. An index stays right when the vector grows, where a
    // pointer or reference would not.
    std::unordered_map<std::string, std::size_t> byKey;
    bool countLine = true; // the number of entries
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        // Consumes the line before any continue below, so a skipped line cannot stall the loop. A
        // last line without a newline leaves an empty view and ends it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (countLine) {
            countLine = false;
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t gap = line.find_first_of(" \t");
        if (gap == std::string::npos)
            continue;
        std::string file = line.substr(0, gap);
        std::size_t begin = line.find_first_not_of(" \t", gap);
        if (begin == std::string::npos)
            continue;
        std::string xlfd = line.substr(begin);
        // The size test stops a lone quote character from counting as both the opening and the
        // closing one.
        if (xlfd.size() >= 2 && xlfd.front() == '"' && xlfd.back() == '"')
            xlfd = xlfd.substr(1, xlfd.size() - 2);
        XlfdName name;
        // Scalable entries (pixel size 0) are not bitmap fonts of a size.
        if (!parseXlfd(xlfd, &name) || name.pixelSize == 0 || name.pointSize == 0 ||
            file.find('/') != std::string::npos)
            continue;
        std::string key = fontKey(xlfd);
        auto found = byKey.find(key);
        if (found == byKey.end()) {
            byKey.emplace(key, chosen.size());
            chosen.push_back({directory + "/" + file, name});
        } else if (encodingRank(name) < encodingRank(chosen[found->second].name)) {
            chosen[found->second] = {directory + "/" + file, name};
        }
    }
    std::vector<std::unique_ptr<Font>> fonts;
    for (const Candidate& candidate : chosen)
        fonts.push_back(bitmapFont(candidate.path, candidate.name));
    return fonts;
}

// A directory without a readable fonts.dir gives an empty list, not an error; allFonts decides
// whether to warn.
std::vector<std::unique_ptr<Font>> listBitmapFonts(const std::string& directory) {
    std::ifstream in(directory + "/fonts.dir", std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lives until the call returns, and the parser copies what it keeps into
    // strings of its own, so no view outlasts it.
    return parseFontsDir(directory, text.str());
}

// Opens each .ttf and .otf file in the directory and records its metrics at the nominal size. A
// directory that cannot be opened, or a missing FreeType library, gives an empty list; a file that
// FreeType refuses is skipped.
std::vector<std::unique_ptr<Font>> listOutlineFonts(const std::string& directory) {
    std::vector<std::unique_ptr<Font>> fonts;
    std::vector<std::string> files;
    if (UniqueDir dir{opendir(directory.c_str())}) {
        while (dirent* entry = readdir(dir.get())) {
            std::string file = entry->d_name;
            std::string ending = file.size() > 4 ? lowerAscii(file.substr(file.size() - 4)) : "";
            if (ending == ".ttf" || ending == ".otf")
                files.push_back(file);
        }
    }
    // readdir returns names in no particular order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    LONG resolution = displayFontResolution();
    // Held for the whole loop. owner is declared inside the loop, so each face is released while
    // the lock is still held.
    std::lock_guard guard(freetypeLock());
    FT_Library library = freetypeLibrary();
    if (library == nullptr)
        return fonts;
    for (const std::string& file : files) {
        std::string path = directory + "/" + file;
        FT_Face opened = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &opened) != 0)
            continue;
        const OwnedFace owner(opened);
        FT_Face face = owner.get();
        if (!FT_IS_SCALABLE(face) || face->family_name == nullptr)
            continue;
        bool italic = face->style_flags & FT_STYLE_FLAG_ITALIC;
        bool bold = face->style_flags & FT_STYLE_FLAG_BOLD;
        // The face is the family with the style's words, less the slant
        // (italics share their upright's face) and the plain weights.
        std::string faceName = face->family_name;
        std::istringstream words(face->style_name != nullptr ? face->style_name : "");
        std::string word;
        while (words >> word) {
            std::string w = lowerAscii(word);
            if (w == "italic" || w == "oblique" || w == "regular" || w == "book" || w == "roman" ||
                w == "normal")
                continue;
            // "DejaVu Sans" with style "Bold Oblique" becomes "DejaVu Sans Bold". Other words are
            // kept as written, so "Condensed" stays part of the face name.
            faceName += " " + (w == "bold" ? std::string("Bold") : word);
        }
        auto font = std::make_unique<Font>();
        font->path = path;
        font->outline = true;
        FONTMETRICS& m = font->listed;
        copyName(m.szFamilyname, face->family_name);
        copyName(m.szFacename, faceName);
        // FreeType takes sizes in 1/64 point: 100 tenths give 100 * 64 / 10 = 640, which is 10
        // points. At 100 dpi that is 13.9 pixels, an em of 14. The width of 0 means the same as
        // the height.
        FT_Set_Char_Size(face, 0, OUTLINE_NOMINAL_SIZE * 64 / 10, static_cast<FT_UInt>(resolution),
                         static_cast<FT_UInt>(resolution));
        const FT_Size_Metrics& size = face->size->metrics;
        m.lEmHeight = size.y_ppem;
        // FreeType metrics are in 1/64 pixel; adding 63 before the shift rounds up, so 833 (just
        // over 13 pixels) gives 14 and no row is cut off. The descender is negative below the
        // baseline and is negated first.
        m.lMaxAscender = static_cast<LONG>((size.ascender + 63) >> 6);
        m.lMaxDescender = static_cast<LONG>((-size.descender + 63) >> 6);
        m.lMaxBaselineExt = m.lMaxAscender + m.lMaxDescender;
        m.lInternalLeading = std::max<LONG>(0, m.lMaxBaselineExt - m.lEmHeight);
        m.lExternalLeading =
            std::max<LONG>(0, static_cast<LONG>((size.height + 63) >> 6) - m.lMaxBaselineExt);
        // Half the em stands in for the x-height and average width until the OS/2 table, if the
        // font has one, gives better values.
        m.lXHeight = m.lEmHeight / 2;
        m.lMaxCharInc = static_cast<LONG>((size.max_advance + 63) >> 6);
        m.lAveCharWidth = std::max<LONG>(1, m.lEmHeight / 2);
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            if (face->units_per_EM > 0) {
                // Scales font units to pixels, with half the divisor added to round: a width of
                // 1038 in an em of 2048 at 14 pixels gives (14532 + 1024) / 2048 = 7.
                m.lAveCharWidth =
                    std::max<LONG>(1, (os2->xAvgCharWidth * size.x_ppem + face->units_per_EM / 2) /
                                          face->units_per_EM);
                // A height of 0 means the table gives none, so the estimate stays.
                if (os2->sxHeight > 0)
                    m.lXHeight =
                        (os2->sxHeight * size.y_ppem + face->units_per_EM / 2) / face->units_per_EM;
            }
        }
        m.sXDeviceRes = static_cast<SHORT>(resolution);
        m.sYDeviceRes = static_cast<SHORT>(resolution);
        m.sNominalPointSize = OUTLINE_NOMINAL_SIZE;
        // An outline font scales, so it offers a range, here from 1 to 720 points.
        m.sMinimumPointSize = 10;
        m.sMaximumPointSize = 7200;
        m.usWeightClass = bold ? 7 : 5;
        m.fsType = FT_IS_FIXED_WIDTH(face) ? FIXED_PITCH : 0;
        m.fsDefn = FM_DEFN_OUTLINE;
        m.fsSelection =
            static_cast<USHORT>((italic ? FM_SEL_ITALIC : 0) | (bold ? FM_SEL_BOLD : 0));
        fonts.push_back(std::move(font));
    }
    return fonts;
}

// Only the exact text "75" selects 75; an unset variable or any other value gives 100. The
// variable is read on the first call, and later changes to it have no effect.
LONG displayFontResolution() {
    static const LONG resolution = [] {
        const char* value = std::getenv("PM_FONT_RES");
        return value != nullptr && std::strcmp(value, "75") == 0 ? LONG{75} : LONG{100};
    }();
    return resolution;
}

// Loads, sorts and numbers the fonts on the first call. That call also takes freetypeLock, through
// listOutlineFonts.
const std::vector<std::unique_ptr<Font>>& allFonts() {
    static const std::vector<std::unique_ptr<Font>> fonts = [] {
        std::vector<std::unique_ptr<Font>> all;
        for (const char* directory : bitmapFontDirectories)
            for (auto& font : listBitmapFonts(directory))
                all.push_back(std::move(font));
        // Text still shows in a stand-in font, but the user should know why it looks wrong.
        if (all.empty())
            std::fprintf(stderr,
                         "pm: no bitmap fonts in %s or %s; install the Debian packages "
                         "xfonts-75dpi and xfonts-100dpi\n",
                         bitmapFontDirectories[0], bitmapFontDirectories[1]);
        for (auto& font : listOutlineFonts(outlineFontDirectory))
            all.push_back(std::move(font));
        std::stable_sort(all.begin(), all.end(), fontOrder);
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Numbering must follow the sort: lMatch is the index plus one, and fontFromMatch
            // relies on that. The copy into metrics comes after it so that both records carry the
            // number.
            all[i]->listed.lMatch = static_cast<LONG>(i + 1);
            all[i]->metrics = all[i]->listed;
        }
        return all;
    }();
    return fonts;
}

// Copies the listed metrics in the order of allFonts, so element i has lMatch i + 1.
const std::vector<FONTMETRICS>& publicFontMetrics() {
    static const std::vector<FONTMETRICS> metrics = [] {
        std::vector<FONTMETRICS> list;
        for (const auto& font : allFonts())
            list.push_back(font->listed);
        return list;
    }();
    return metrics;
}

// Match numbers start at 1, so 0, negative numbers and numbers beyond the list give nullptr.
const Font* fontFromMatch(LONG match) {
    const auto& fonts = allFonts();
    if (match < 1 || static_cast<std::size_t>(match) > fonts.size())
        return nullptr;
    return fonts[static_cast<std::size_t>(match - 1)].get();
}

// Returns the best-ranked font with this face name, or nullptr if no font has it. Size and slant
// are preferences, not conditions: a face that exists is found at whatever size it has.
const Font* findFontByFace(PCSZ faceName, LONG decipoints, bool italic) {
    if (faceName == nullptr)
        return nullptr;
    LONG resolution = displayFontResolution();
    const Font* best = nullptr;
    // Tuples compare from the left, and false sorts before true: display resolution first, then
    // bitmap before outline, then the wanted slant, then the distance in size, then the smaller
    // size. Asked for 110, sizes 100 and 120 are equally far and 100 wins.
    auto rank = [&](const Font* f) {
        const FONTMETRICS& m = f->listed;
        bool italicFont = m.fsSelection & FM_SEL_ITALIC;
        return std::make_tuple(m.sXDeviceRes != resolution || m.sYDeviceRes != resolution,
                               f->outline, italicFont != italic,
                               std::abs(m.sNominalPointSize - decipoints), m.sNominalPointSize);
    };
    for (const auto& font : allFonts()) {
        if (!equalIgnoringCase(font->listed.szFacename, faceName))
            continue;
        if (best == nullptr || rank(font.get()) < rank(best))
            best = font.get();
    }
    return best;
}

// Never returns nullptr: an unknown or null face name falls back to systemFont.
const Font* fontFromFace(PCSZ faceName, LONG decipoints) {
    const Font* font = findFontByFace(faceName, decipoints, false);
    return font != nullptr ? font : systemFont();
}

// Chooses the default font once, in falling order of preference, and always returns a font.
const Font* systemFont() {
    static const Font* const font = [] {
        // This must not go through fontFromFace, which falls back to systemFont and would re-enter
        // this initialiser.
        if (const Font* f = findFontByFace("System Proportional", 100, false))
            return f;
        // Any upright bitmap font at the display resolution, nearest 10 point.
        LONG resolution = displayFontResolution();
        const Font* best = nullptr;
        for (const auto& f : allFonts()) {
            const FONTMETRICS& m = f->listed;
            if (f->outline || (m.fsSelection & FM_SEL_ITALIC) || m.sXDeviceRes != resolution)
                continue;
            if (best == nullptr || std::abs(m.sNominalPointSize - 100) <
                                       std::abs(best->listed.sNominalPointSize - 100))
                best = f.get();
        }
        // Last resort among installed fonts: the first in the list, even if it is italic, an
        // outline font or made for another resolution.
        if (best == nullptr && !allFonts().empty())
            best = allFonts().front().get();
        if (best != nullptr)
            return best;
        // No font installed at all: a stand-in that measures but draws nothing.
        static Font standIn;
        copyName(standIn.listed.szFacename, "System Proportional");
        copyName(standIn.listed.szFamilyname, "System Proportional");
        standIn.listed.lEmHeight = 14;
        standIn.listed.lMaxAscender = 11;
        standIn.listed.lMaxDescender = 3;
        standIn.listed.lMaxBaselineExt = 14;
        standIn.listed.lAveCharWidth = 7;
        standIn.listed.lMaxCharInc = 7;
        standIn.listed.sXDeviceRes = static_cast<SHORT>(resolution);
        standIn.listed.sYDeviceRes = static_cast<SHORT>(resolution);
        standIn.listed.sNominalPointSize = 100;
        standIn.metrics = standIn.listed;
        return static_cast<const Font*>(&standIn);
    }();
    return font;
}
