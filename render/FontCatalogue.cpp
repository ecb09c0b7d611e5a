/*
 * Lists the display's bitmap fonts as an array of faces, each with a linked list of sizes, and
 * finds and selects fonts from it. buildFontCatalogue queries all fonts to collect the faces, then
 * queries each face again for its sizes. It also records the number of colours, which
 * applyFontDefaults reads, so building comes first. findFontMatch yields the match number that
 * selectFont takes. Walks of the table are bounded by faceCount, which stays 0 when a first build
 * ends early.
 */
#include "FontCatalogue.h"

#include "AppSettings.h"

#include <cstdlib>
#include <cstring>
#include <new>

FontFaceEntry* faceTable = nullptr;
BYTE faceCount = 0;

namespace {

// Fonts the first query has room for; a display with more costs a second query.
constexpr LONG FIRST_REQUEST = 80;
constexpr LONG METRICS_LENGTH = sizeof(FONTMETRICS);
constexpr USHORT MARKED_SELECTION =
    FM_SEL_ITALIC | FM_SEL_UNDERSCORE | FM_SEL_NEGATIVE | FM_SEL_STRIKEOUT;
// The largest count a BYTE can hold; a 256th face would turn faceCount into 0.
constexpr std::size_t MAX_FACES = 255;

struct Resolution {
    SHORT horizontal;
    SHORT vertical;
};

// The characters are compared before the test for the end, so a name that is merely the beginning
// of the other fails at its terminator and neither is read beyond it.
bool sameFaceName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char ca = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a + 32) : *a;
        char cb = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b + 32) : *b;
        if (ca != cb)
            return false;
        if (ca == '\0')
            return true;
    }
}

// Outline fonts are left out because they scale and have no fixed list of sizes.
bool passesSizeFilter(const FONTMETRICS& font, Resolution resolution) {
    return font.sXDeviceRes == resolution.horizontal && font.sYDeviceRes == resolution.vertical &&
           (font.fsDefn & FM_DEFN_OUTLINE) == 0;
}

// Stricter than the size filter: a font marked italic, underscored, negative or struck out adds no
// face of its own.
bool passesFaceFilter(const FONTMETRICS& font, Resolution resolution) {
    return passesSizeFilter(font, resolution) && (font.fsSelection & MARKED_SELECTION) == 0;
}

FONTMETRICS* allocateMetrics(LONG count) {
    return static_cast<FONTMETRICS*>(std::malloc(static_cast<std::size_t>(count) * METRICS_LENGTH));
}

// Every public font, asked for with the room for the first fonts that
// `fonts` owns; null (and nothing owned) when there is none or no room.
FONTMETRICS* gatherAllFonts(HPS ps, FONTMETRICS* fonts, LONG* count) {
    // The count goes in as the room in the buffer and comes back as the number of fonts stored;
    // the call's result is how many did not fit.
    LONG returned = FIRST_REQUEST;
    LONG remaining = GpiQueryFonts(ps, QF_PUBLIC, nullptr, &returned, METRICS_LENGTH, fonts);
    if (returned <= 0) {
        std::free(fonts);
        return nullptr;
    }
    if (remaining > 0) {
        std::free(fonts);
        // With 100 fonts the first query stores 80 and leaves 20, so room for 100 is taken. The
        // second query starts again from the first font, so the old buffer need not be kept.
        LONG wanted = returned + remaining;
        fonts = allocateMetrics(wanted);
        if (fonts == nullptr)
            return nullptr;
        returned = wanted;
        GpiQueryFonts(ps, QF_PUBLIC, nullptr, &returned, METRICS_LENGTH, fonts);
    }
    *count = returned;
    return fonts;
}

// Fills the size list of one face; false when room ran out.
bool gatherSizes(HPS ps, FontFaceEntry& entry, Resolution resolution) {
    // With no room offered nothing is stored, and the result is the number of fonts of this face.
    LONG none = 0;
    LONG count = GpiQueryFonts(ps, QF_PUBLIC, entry.faceName, &none, METRICS_LENGTH, nullptr);
    // A face without fonts is no failure; the caller goes on to the next face.
    if (count <= 0)
        return true;
    FONTMETRICS* fonts = allocateMetrics(count);
    if (fonts == nullptr)
        return false;
    GpiQueryFonts(ps, QF_PUBLIC, entry.faceName, &count, METRICS_LENGTH, fonts);
    for (LONG i = 0; i < count; ++i) {
        if (!passesSizeFilter(fonts[i], resolution))
            continue;
        // Each new node goes in front of the list. If memory runs out, the nodes already linked
        // stay with the entry, and freeFontCatalogue releases them.
        auto* node = new (std::nothrow)
            FontSizeNode{fonts[i].sNominalPointSize, fonts[i].lMatch, entry.sizes};
        if (node == nullptr) {
            std::free(fonts);
            return false;
        }
        entry.sizes = node;
    }
    std::free(fonts);
    return true;
}

} // namespace

void buildFontCatalogue(HPS ps) {
    // Nothing is asked of the display until there is room for the first
    // fonts; that room then takes them.
    FONTMETRICS* firstFonts = allocateMetrics(FIRST_REQUEST);
    if (firstFonts == nullptr)
        return;

    HDC device = GpiQueryDevice(ps);
    LONG value = 0;
    DevQueryCaps(device, CAPS_HORIZONTAL_FONT_RES, 1, &value);
    Resolution resolution{};
    // The capability is a LONG, while the font metrics hold resolutions as SHORT, so the low 16
    // bits are kept for the comparison.
    resolution.horizontal = static_cast<SHORT>(value & 0xFFFF);
    // Cleared before each query, so one that stores nothing gives 0 and not the previous answer.
    value = 0;
    DevQueryCaps(device, CAPS_VERTICAL_FONT_RES, 1, &value);
    resolution.vertical = static_cast<SHORT>(value & 0xFFFF);
    value = 0;
    DevQueryCaps(device, CAPS_COLORS, 1, &value);
    // Stored before the fonts are gathered, so it is there for applyFontDefaults even when no font
    // is found.
    AppState.deviceColours = value;

    LONG fontCount = 0;
    FONTMETRICS* fonts = gatherAllFonts(ps, firstFonts, &fontCount);
    if (fonts == nullptr)
        return;

    std::size_t passing = 0;
    for (LONG i = 0; i < fontCount; ++i)
        passing += passesFaceFilter(fonts[i], resolution) ? 1 : 0;
    if (passing == 0) {
        std::free(fonts);
        return;
    }
    // One entry per passing font is always enough, since a new face needs at least one of them.
    // Merged fonts leave entries at the end unused and unfilled.
    faceTable = new (std::nothrow) FontFaceEntry[passing];
    if (faceTable == nullptr) {
        std::free(fonts);
        return;
    }

    // Faces merge by runs: consecutive fonts of one face give one entry.
    std::size_t added = 0;
    const char* lastName = "";
    // Helv, Helv, Courier, Helv gives three entries. A font that the filter drops does not break a
    // run.
    for (LONG i = 0; i < fontCount && added < MAX_FACES; ++i) {
        if (!passesFaceFilter(fonts[i], resolution))
            continue;
        // The extra zero byte ends the name even when it fills the whole field.
        char name[sizeof fonts[i].szFacename + 1] = {};
        std::memcpy(name, fonts[i].szFacename, sizeof fonts[i].szFacename);
        if (sameFaceName(name, lastName))
            continue;
        FontFaceEntry& entry = faceTable[added++];
        std::memset(entry.faceName, 0, sizeof entry.faceName);
        std::strcpy(entry.faceName, name);
        // The array comes uninitialised from new, so each list must start as null before
        // gatherSizes links to it or freeFontCatalogue walks it.
        entry.sizes = nullptr;
        // Points into the table because the local name is gone after this pass.
        lastName = entry.faceName;
    }
    faceCount = static_cast<BYTE>(added);
    std::free(fonts);

    // When room runs out, the remaining faces stay listed with empty size lists, and findFontMatch
    // gives 0 for them.
    for (std::size_t i = 0; i < faceCount; ++i) {
        if (!gatherSizes(ps, faceTable[i], resolution))
            return;
    }
}

void applyFontDefaults() {
    // Size and face have separate flags, so a profile that gave just one keeps it.
    if ((AppState.startupFlags & STARTUP_FONTSIZE_READ) == 0)
        AppSettings.fontSize =
            AppState.deviceColours > 16 ? DEFAULT_FONT_SIZE_COLOUR : DEFAULT_FONT_SIZE_PLAIN;
    if ((AppState.startupFlags & STARTUP_FONTFACE_READ) == 0) {
        std::memset(AppSettings.fontFace, 0, sizeof AppSettings.fontFace);
        std::strcpy(AppSettings.fontFace, DEFAULT_FONT_FACE);
    }
}

LONG findFontMatch(const char* face, SHORT size) {
    for (std::size_t i = 0; i < faceCount; ++i) {
        if (!sameFaceName(faceTable[i].faceName, face))
            continue;
        for (const FontSizeNode* node = faceTable[i].sizes; node != nullptr; node = node->next) {
            if (node->pointSize == size)
                return node->match;
        }
        // A later entry with the same name is not searched: sizes were queried by name, so both
        // entries asked for the same fonts.
        return 0;
    }
    return 0;
}

BOOL selectFont(HPS ps, LONG match) {
    FATTRS attributes;
    // Zeroing also supplies the terminator of the face name, as at most one character less than
    // the field is copied below.
    std::memset(&attributes, 0, sizeof attributes);
    attributes.usRecordLength = sizeof attributes;
    attributes.lMatch = match;
    // The face field holds 31 characters; a longer stored name is cut.
    std::memcpy(attributes.szFacename, AppSettings.fontFace,
                strnlen(AppSettings.fontFace, sizeof attributes.szFacename - 1));
    GpiCreateLogFont(ps, nullptr, 1, &attributes);
    return GpiSetCharSet(ps, 1);
}

void freeFontCatalogue() {
    for (std::size_t i = 0; i < faceCount; ++i) {
        FontSizeNode* node = faceTable[i].sizes;
        while (node != nullptr) {
            // Read before the delete, as the node's memory is gone afterwards.
            FontSizeNode* next = node->next;
            delete node;
            node = next;
        }
    }
    delete[] faceTable;
    // With the pointer null and the count 0, a second call does nothing.
    faceTable = nullptr;
    faceCount = 0;
}
