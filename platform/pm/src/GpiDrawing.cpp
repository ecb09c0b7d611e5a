/*
 * Drawing calls that share one pattern: turn the handle into a PresentationSpace, reject bad
 * arguments before anything changes, resolve the colour, then draw. Tracing and drawing are
 * independent, so a space with no surface still traces its lines, texts and fills and keeps its
 * state up to date. The calls are linked by the space's current position: GpiMove sets it, GpiLine
 * and GpiBox start from it, and GpiLine and GpiCharStringAt move it on. The rectangle functions at
 * the end do not use it.
 */
#include "Fonts.h"
#include "PresentationSpace.h"
#include "Trace.h"
#include "pm/fonts.h"
#include "pm/painting.h"
#include "pm/types.h"

#include <algorithm>
#include <string>

namespace {

constexpr LONG GPI_OK = 1;

std::string number(LONG value) {
    return std::to_string(value);
}

// Coordinates near the ends of the range saturate instead of wrapping.
LONG add(LONG a, LONG b) {
    // The sum is formed in 64 bits because signed overflow in a LONG is undefined. For example,
    // 2147483647 + 1 stays 2147483647.
    return static_cast<LONG>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT32_MIN, INT32_MAX));
}

} // namespace

BOOL GpiMove(HPS hps, const POINTL* point) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr || point == nullptr)
        return FALSE;
    ps->position = *point;
    return TRUE;
}

LONG GpiLine(HPS hps, const POINTL* point) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr || point == nullptr)
        return GPI_ERROR;
    std::uint32_t rgb = colourOfIndex(*ps, ps->colour);
    if (ps->traced)
        traceLine("line " + number(ps->position.x) + " " + number(ps->position.y) + " " +
                  number(point->x) + " " + number(point->y) + " " + traceColour(rgb));
    if (ps->surface != nullptr)
        drawLine(*ps->surface, ps->position, *point, ps->clip, rgb);
    // The line's end becomes the next line's start, so a run of calls draws a connected path. This
    // happens even without a surface.
    ps->position = *point;
    return GPI_OK;
}

// Draws between the current position and the opposite corner, which may lie in any direction from
// it. The position is read but not moved, so a following call starts from the same corner.
LONG GpiBox(HPS hps, LONG control, const POINTL* corner, LONG, LONG) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr || corner == nullptr || control < DRO_OUTLINE || control > DRO_OUTLINEFILL)
        return GPI_ERROR;
    // The box includes both corners.
    POINTL a = ps->position, b = *corner;
    std::uint32_t rgb = colourOfIndex(*ps, ps->colour);
    if (ps->surface != nullptr) {
        Surface& surface = *ps->surface;
        if (control & DRO_FILL) {
            // fillRect leaves out the right and top edges, hence the added 1. Corners (5,3) and
            // (2,3) become the rectangle 2,3 to 6,4: four pels wide and one high.
            fillRect(surface,
                     RECTL{std::min(a.x, b.x), std::min(a.y, b.y), add(std::max(a.x, b.x), 1),
                           add(std::max(a.y, b.y), 1)},
                     ps->clip, rgb);
        }
        if (control & DRO_OUTLINE) {
            drawLine(surface, {a.x, a.y}, {b.x, a.y}, ps->clip, rgb);
            drawLine(surface, {b.x, a.y}, {b.x, b.y}, ps->clip, rgb);
            drawLine(surface, {b.x, b.y}, {a.x, b.y}, ps->clip, rgb);
            drawLine(surface, {a.x, b.y}, {a.x, a.y}, ps->clip, rgb);
        }
    }
    return GPI_OK;
}

LONG GpiCharStringAt(HPS hps, const POINTL* point, LONG length, PCSZ text) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr || point == nullptr || length < 0 || (length > 0 && text == nullptr))
        return GPI_ERROR;
    const Font* font = currentFont(*ps);
    std::uint32_t rgb = colourOfIndex(*ps, ps->colour);
    // Takes exactly length bytes, so the text needs no terminator. The empty literal stands in for
    // a null pointer, which is accepted only with length 0.
    std::string string(text != nullptr ? text : "", static_cast<std::size_t>(length));
    if (ps->traced)
        traceLine("text " + number(point->x) + " " + number(point->y) + " " + traceColour(rgb) +
                  " " + traceQuoted(string));
    LONG width = textWidth(font, string.data(), length);
    if (ps->surface != nullptr)
        drawText(*ps->surface, ps->clip, font, point->x, point->y, rgb, string.data(), length);
    // Records where the text landed, from descent to ascent around the baseline. At (10,50) with
    // width 40, ascent 11 and descent 3 the rectangle is 10,47 to 50,61, and the position moves to
    // (50,50).
    if (ps->drawnTexts != nullptr)
        ps->drawnTexts->push_back(
            {string, RECTL{point->x, add(point->y, -fontDescent(font)), add(point->x, width),
                           add(point->y, fontAscent(font))}});
    ps->position = POINTL{add(point->x, width), point->y};
    return GPI_OK;
}

// Gives the text's box relative to its starting point, with the baseline at y = 0, so the current
// position plays no part.
BOOL GpiQueryTextBox(HPS hps, LONG length, PCSZ text, LONG count, POINTL* points) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr || length < 0 || (length > 0 && text == nullptr) || count < 0 ||
        (count > 0 && points == nullptr))
        return FALSE;
    const Font* font = currentFont(*ps);
    LONG width = textWidth(font, text, length);
    LONG ascent = fontAscent(font), descent = fontDescent(font);
    const POINTL box[TXTBOX_COUNT] = {
        {0, ascent},       // TXTBOX_TOPLEFT
        {0, -descent},     // TXTBOX_BOTTOMLEFT
        {width, ascent},   // TXTBOX_TOPRIGHT
        {width, -descent}, // TXTBOX_BOTTOMRIGHT
        {width, 0},        // TXTBOX_CONCAT
    };
    // A caller may ask for fewer points than the box has: a count of 2 gets just the two left
    // corners. With a larger count the surplus entries are left untouched.
    std::copy(box, box + std::min<LONG>(count, TXTBOX_COUNT), points);
    return TRUE;
}

BOOL WinFillRect(HPS hps, const RECTL* rect, LONG colour) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr || rect == nullptr)
        return FALSE;
    std::uint32_t rgb = colourOfIndex(*ps, colour);
    if (ps->traced)
        traceLine("fill " + number(rect->xLeft) + " " + number(rect->yBottom) + " " +
                  number(rect->xRight) + " " + number(rect->yTop) + " " + traceColour(rgb));
    if (ps->surface != nullptr)
        fillRect(*ps->surface, *rect, ps->clip, rgb);
    return TRUE;
}

BOOL WinPtInRect(HAB, const RECTL* rect, const POINTL* point) {
    if (rect == nullptr || point == nullptr)
        return FALSE;
    // Left and bottom edges count as inside, right and top do not. A point on the edge shared by
    // two adjoining rectangles thus belongs to one of them, and an empty rectangle contains no
    // point.
    return point->x >= rect->xLeft && point->x < rect->xRight && point->y >= rect->yBottom &&
                   point->y < rect->yTop
               ? TRUE
               : FALSE;
}
