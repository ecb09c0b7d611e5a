/*
 * Draws fills, lines, edges and labels for the platform's own windows. Each call looks up the
 * presentation space by handle, does nothing if it or its surface is missing, and draws within its
 * clip. Outlines, bevels and mnemonic underlines are all built from one-pel fills, and text is
 * measured and drawn in the same system font, so the two agree.
 */
#include "PlatformDrawing.h"
#include "pm/types.h"

#include "Fonts.h"
#include "PresentationSpace.h"
#include "Surface.h"

#include <cctype>
#include <string>

namespace {

// Drops every tilde, not just the first, so a label has no way to show one.
std::string withoutTildes(std::string_view text) {
    std::string plain;
    for (char c : text)
        if (c != '~')
            plain += c;
    return plain;
}

} // namespace

void platformFill(HPS hps, const RECTL& rect, std::uint32_t rgb) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr || ps->surface == nullptr)
        return;
    fillRect(*ps->surface, rect, ps->clip, rgb);
}

void platformLine(HPS hps, POINTL from, POINTL to, std::uint32_t rgb) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr || ps->surface == nullptr)
        return;
    drawLine(*ps->surface, from, to, ps->clip, rgb);
}

void platformOutline(HPS ps, const RECTL& r, std::uint32_t rgb) {
    platformFill(ps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, rgb);
    // Right and top are exclusive, hence the -1: for {0,0,10,5} the top edge is the row y = 4 and
    // the right edge the column x = 9.
    platformFill(ps, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, rgb);
    platformFill(ps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, rgb);
    platformFill(ps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, rgb);
}

void platformBevel(HPS ps, const RECTL& r, bool raised) {
    std::uint32_t light = raised ? 0xFFFFFF : 0x808080;
    std::uint32_t dark = raised ? 0x808080 : 0xFFFFFF;
    platformFill(ps, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, light);
    platformFill(ps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, light);
    // The dark edges come second and so own the two shared corners, top right and bottom left.
    platformFill(ps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, dark);
    platformFill(ps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, dark);
}

void platformText(HPS hps, LONG x, LONG baseline, std::uint32_t rgb, std::string_view text) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr || ps->surface == nullptr || text.empty())
        return;
    drawText(*ps->surface, ps->clip, systemFont(), x, baseline, rgb, text.data(),
             static_cast<LONG>(text.size()));
}

void platformMnemonicText(HPS hps, LONG x, LONG baseline, std::uint32_t rgb,
                          std::string_view text) {
    std::string plain = withoutTildes(text);
    platformText(hps, x, baseline, rgb, plain);
    std::size_t tilde = text.find('~');
    // With no tilde, or one at the very end, there is no character to underline.
    if (tilde == std::string_view::npos || tilde + 1 >= text.size())
        return;
    // For "E~xit" the text drawn is "Exit"; the underline starts at x plus the width of "E" and is
    // as wide as "x".
    std::string before = withoutTildes(text.substr(0, tilde));
    LONG start = x + platformTextWidth(before);
    LONG width = platformTextWidth(text.substr(tilde + 1, 1));
    // y grows upwards, so this is the row just below the baseline.
    LONG y = baseline - 1;
    platformFill(hps, RECTL{start, y, start + width, y + 1}, rgb);
}

LONG platformTextWidth(std::string_view text) {
    std::string plain = withoutTildes(text);
    return textWidth(systemFont(), plain.data(), static_cast<LONG>(plain.size()));
}

LONG platformAscent() {
    return fontAscent(systemFont());
}
LONG platformDescent() {
    return fontDescent(systemFont());
}

char mnemonicOf(std::string_view text) {
    std::size_t tilde = text.find('~');
    if (tilde == std::string_view::npos || tilde + 1 >= text.size())
        return 0;
    // The cast matters for characters above 127: tolower is undefined for negative values, which a
    // signed char would give.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[tilde + 1])));
}
