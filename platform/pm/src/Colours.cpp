#include "Colours.h"
#include "Fonts.h"
#include "PresentationSpace.h"
#include "pm/painting.h"
#include "pm/types.h"

#include <cstdlib>
#include <cstring>

const std::uint32_t defaultColourTable[DEFAULT_COLOUR_COUNT] = {
    0xFFFFFF, // CLR_BACKGROUND
    0x0000FF, // CLR_BLUE
    0xFF0000, // CLR_RED
    0xFF00FF, // CLR_PINK
    0x00FF00, // CLR_GREEN
    0x00FFFF, // CLR_CYAN
    0xFFFF00, // CLR_YELLOW
    0x000000, // CLR_NEUTRAL
    0x808080, // CLR_DARKGRAY
    0x000080, // CLR_DARKBLUE
    0x800000, // CLR_DARKRED
    0x800080, // CLR_DARKPINK
    0x008000, // CLR_DARKGREEN
    0x008080, // CLR_DARKCYAN
    0x808000, // CLR_BROWN
    0xCCCCCC, // CLR_PALEGRAY
};

namespace {

constexpr LONG RGB_MASK = 0xFFFFFF;
constexpr LONG CLR_ERROR = -255; // GpiQueryColor without a presentation space

// The colour table in force in a presentation space that is not in RGB mode.
const std::uint32_t* logicalTable(const PresentationSpace& ps, std::size_t* count) {
    if (ps.colourTable.empty()) {
        *count = DEFAULT_COLOUR_COUNT;
        return defaultColourTable;
    }
    *count = ps.colourTable.size();
    static_assert(sizeof(LONG) == sizeof(std::uint32_t));
    return reinterpret_cast<const std::uint32_t*>(ps.colourTable.data());
}

// The RGB value an index names in this presentation space, before the display
// matches it; false for an index that names no colour.
bool logicalColour(const PresentationSpace& ps, LONG index, std::uint32_t* rgb) {
    switch (index) {
    case CLR_WHITE:
    case CLR_TRUE:
        *rgb = 0xFFFFFF;
        return true;
    case CLR_BLACK:
    case CLR_FALSE:
    case CLR_DEFAULT: // the default foreground
        *rgb = 0x000000;
        return true;
    default:
        break;
    }
    if (index < 0)
        return false;
    if (ps.rgbMode) {
        *rgb = static_cast<std::uint32_t>(index & RGB_MASK);
        return true;
    }
    std::size_t count = 0;
    const std::uint32_t* table = logicalTable(ps, &count);
    if (static_cast<std::size_t>(index) >= count)
        return false;
    *rgb = table[index] & RGB_MASK;
    return true;
}

} // namespace

LONG nearestColourIndex(const std::uint32_t* table, std::size_t count, std::uint32_t rgb) {
    LONG best = -1;
    std::int64_t bestDistance = 0;
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    for (std::size_t i = 0; i < count; ++i) {
        int dr = r - static_cast<int>((table[i] >> 16) & 0xFF);
        int dg = g - static_cast<int>((table[i] >> 8) & 0xFF);
        int db = b - static_cast<int>(table[i] & 0xFF);
        std::int64_t distance = dr * dr + dg * dg + db * db;
        if (best < 0 || distance < bestDistance) {
            best = static_cast<LONG>(i);
            bestDistance = distance;
        }
    }
    return best;
}

LONG displayColourCount() {
    static const LONG count = [] {
        const char* value = std::getenv("PM_COLORS");
        return value != nullptr && std::strcmp(value, "16") == 0 ? LONG{16} : LONG{1} << 24;
    }();
    return count;
}

std::uint32_t displayColour(std::uint32_t rgb) {
    rgb &= RGB_MASK;
    if (displayColourCount() > 16)
        return rgb;
    return defaultColourTable[nearestColourIndex(defaultColourTable, DEFAULT_COLOUR_COUNT, rgb)];
}

std::uint32_t colourOfIndex(const PresentationSpace& ps, LONG index) {
    std::uint32_t rgb = 0;
    if (!logicalColour(ps, index, &rgb))
        rgb = 0x000000; // an index that names nothing draws in the default foreground
    return displayColour(rgb);
}

BOOL GpiSetColor(HPS hps, LONG colour) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr)
        return FALSE;
    ps->colour = colour;
    return TRUE;
}

LONG GpiQueryColor(HPS hps) {
    PresentationSpace* ps = presentationSpace(hps);
    return ps == nullptr ? CLR_ERROR : ps->colour;
}

BOOL GpiCreateLogColorTable(HPS hps, ULONG options, LONG format, LONG start, LONG count,
                            const LONG* table) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr || start < 0 || count < 0 || (count > 0 && table == nullptr))
        return FALSE;
    if (format != 0 && format != LCOLF_RGB && format != LCOLF_CONSECRGB)
        return FALSE;
    if (options & LCOL_RESET) {
        ps->rgbMode = false;
        ps->colourTable.clear();
    }
    if (format == LCOLF_RGB) {
        // The table's entries do not matter: every index is its own RGB value.
        ps->rgbMode = true;
        ps->colourTable.clear();
        return TRUE;
    }
    if (format == LCOLF_CONSECRGB) {
        if (static_cast<std::int64_t>(start) + count > 0x10000)
            return FALSE;
        ps->rgbMode = false;
        if (ps->colourTable.empty())
            ps->colourTable.assign(defaultColourTable, defaultColourTable + DEFAULT_COLOUR_COUNT);
        if (ps->colourTable.size() < static_cast<std::size_t>(start + count))
            ps->colourTable.resize(static_cast<std::size_t>(start + count), 0);
        for (LONG i = 0; i < count; ++i)
            ps->colourTable[static_cast<std::size_t>(start + i)] = table[i] & RGB_MASK;
    }
    return TRUE;
}

LONG GpiQueryColorIndex(HPS hps, ULONG, LONG rgb) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr)
        return -1;
    auto value = static_cast<std::uint32_t>(rgb & RGB_MASK);
    if (ps->rgbMode) {
        // An index is an RGB value here, so the answer is the RGB value the
        // display shows: the value itself, or on 16 colours the nearest of them.
        return static_cast<LONG>(displayColour(value));
    }
    std::size_t count = 0;
    const std::uint32_t* table = logicalTable(*ps, &count);
    return nearestColourIndex(table, count, value);
}

LONG GpiQueryRGBColor(HPS hps, ULONG, LONG index) {
    PresentationSpace* ps = presentationSpace(hps);
    std::uint32_t rgb = 0;
    if (ps == nullptr || !logicalColour(*ps, index, &rgb))
        return -1;
    return static_cast<LONG>(displayColour(rgb));
}
