/*
 * Font and device queries, and the choice of a font for a presentation space. GpiCreateLogFont
 * stores a font under a local id in the space, and GpiSetCharSet later makes that id current, so
 * the first must come before the second for any id but 0. The metrics calls copy as much of
 * FONTMETRICS as the caller has room for, which lets callers pass a shorter structure.
 */
#include "FontRecords.h"
#include "PresentationSpace.h"
#include "Trace.h"
#include "pm/fonts.h"
#include "pm/types.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Every presentation space draws on the one display.
constexpr HDC DISPLAY_DC = 0xDC000001;
// Negative, because GpiQueryFonts returns a count on success and 0 is a valid one.
constexpr LONG GPI_ALTERROR = -1;
constexpr LONG MAX_LOCAL_ID = 254;

void copyMetrics(const FONTMETRICS& from, LONG length, void* to) {
    // Copies the smaller of the two sizes, so a long length never reads past the source; bytes
    // beyond the structure keep their old contents. The length must not be negative, or the cast
    // would make it huge.
    std::memcpy(to, &from, static_cast<std::size_t>(std::min<LONG>(length, sizeof from)));
}

} // namespace

HDC GpiQueryDevice(HPS hps) {
    return presentationSpace(hps) != nullptr ? DISPLAY_DC : NULLHANDLE;
}

BOOL DevQueryCaps(HDC dc, LONG start, LONG count, LONG* values) {
    if (dc != DISPLAY_DC || start < 0 || count < 0 || (count > 0 && values == nullptr))
        return FALSE;
    for (LONG i = 0; i < count; ++i) {
        switch (start + i) {
        case CAPS_COLORS:
            values[i] = displayColourCount();
            break;
        case CAPS_HORIZONTAL_FONT_RES:
        case CAPS_VERTICAL_FONT_RES:
            values[i] = displayFontResolution();
            break;
        default:
            values[i] = 0; // nothing else is asked of this display
            break;
        }
    }
    return TRUE;
}

// On entry *fontCount is the room in the array, on return the number copied; the result is how
// many matches did not fit. With five matches and room for two it sets 2 and returns 3. Room for
// none returns 5, which lets a caller size its array first.
LONG GpiQueryFonts(HPS hps, ULONG options, PCSZ faceName, LONG* fontCount, LONG metricsLength,
                   FONTMETRICS* metrics) {
    if (presentationSpace(hps) == nullptr || fontCount == nullptr || *fontCount < 0 ||
        metricsLength < 0 || (*fontCount > 0 && metricsLength > 0 && metrics == nullptr))
        return GPI_ALTERROR;
    LONG wanted = *fontCount;
    LONG copied = 0;
    LONG matching = 0;
    if (options & QF_PUBLIC) {
        auto* out = reinterpret_cast<unsigned char*>(metrics);
        for (const FONTMETRICS& m : publicFontMetrics()) {
            if (faceName != nullptr && !equalIgnoringCase(m.szFacename, faceName))
                continue;
            ++matching;
            if (copied < wanted) {
                // metricsLength is also the distance between records, so the caller's own
                // structure size must be passed. With length 0 the fonts are still counted as
                // copied, though nothing is written.
                if (metricsLength > 0)
                    copyMetrics(m, metricsLength,
                                out + static_cast<std::size_t>(copied) * metricsLength);
                ++copied;
            }
        }
    }
    *fontCount = copied;
    return matching - copied;
}

LONG GpiCreateLogFont(HPS hps, const char*, LONG localId, const FATTRS* attributes) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr || attributes == nullptr || localId < 1 || localId > MAX_LOCAL_ID)
        return GPI_ERROR;
    // A match number picks an exact font and takes precedence over the face name, which is tried
    // only when the number is 0 or finds nothing.
    const Font* font = attributes->lMatch != 0 ? fontFromMatch(attributes->lMatch) : nullptr;
    if (font == nullptr) {
        // The face name need not be terminated inside its 32 bytes.
        std::string face(attributes->szFacename,
                         strnlen(attributes->szFacename, sizeof attributes->szFacename));
        font = findFontByFace(face.c_str(), 100, attributes->fsSelection & FM_SEL_ITALIC);
    }
    LONG result = FONT_MATCH;
    if (font == nullptr) {
        font = systemFont();
        result = FONT_DEFAULT;
    }
    // Even the fallback is stored, so the id can be selected after FONT_DEFAULT too. Reusing an id
    // replaces its entry, but a space that has already selected it keeps the old font until the
    // next GpiSetCharSet.
    ps->logicalFonts[localId] = font;
    return result;
}

BOOL GpiSetCharSet(HPS hps, LONG localId) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr)
        return FALSE;
    const Font* chosen = nullptr; // 0: the default font
    if (localId != 0) {
        auto found = ps->logicalFonts.find(localId);
        // An unknown id fails before anything is changed, so the current font stays.
        if (found == ps->logicalFonts.end())
            return FALSE;
        chosen = found->second;
    }
    const Font* before = currentFont(*ps);
    ps->font = chosen;
    const Font* after = currentFont(*ps);
    // Compares the resolved fonts, not the ids: choosing another id for the same font traces
    // nothing.
    if (ps->traced && after != before) {
        const FONTMETRICS& m = after->listed;
        traceLine("font " + traceQuoted(m.szFacename) + " " + std::to_string(m.sNominalPointSize));
    }
    return TRUE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG metricsLength, FONTMETRICS* metrics) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr || metricsLength < 0 || (metricsLength > 0 && metrics == nullptr))
        return FALSE;
    if (metricsLength > 0)
        copyMetrics(fontMetrics(currentFont(*ps)), metricsLength, metrics);
    return TRUE;
}
