/*
 * Splits and measures text for the controls and paints the shapes they are made of. parseLabel
 * turns marked text into a Label, which drawLabel paints and mnemonicOf reads for its key.
 * Outlines, bevels, focus marks, discs and mnemonic underlines all end in fillBox, so its handling
 * of empty boxes applies to them too. Coordinates grow upward, and a box's right and top edges lie
 * just outside it. Nothing is kept between calls.
 */
#include "controls/ControlDrawing.h"
#include "Fonts.h"
#include "pm/painting.h"
#include "pm/types.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// A mark is dropped and the character after it kept, so "a~~b~c" gives the text "a~bc" with
// mnemonic 3. A lone "~" at the very end has nothing to mark and stays in the text.
Label parseLabel(const std::string& text) {
    Label label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~' && i + 1 < text.size()) {
            ++i;
            // The first mark wins; later ones are still removed. The index is taken before the
            // character is appended, so it counts positions in the stripped text, not in the
            // source.
            if (text[i] != '~' && label.mnemonic < 0)
                label.mnemonic = static_cast<LONG>(label.text.size());
        }
        label.text += text[i];
    }
    return label;
}

char mnemonicOf(const std::string& text) {
    Label label = parseLabel(text);
    if (label.mnemonic < 0)
        return 0;
    // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
    // char may hold.
    return static_cast<char>(std::tolower(
        static_cast<unsigned char>(label.text[static_cast<std::size_t>(label.mnemonic)])));
}

LONG lineHeight(const Font* font) {
    return fontAscent(font) + fontDescent(font);
}

// Splits the spare height evenly, then steps up over the descent. With ascent 10, descent 3 and a
// box from 0 to 21, the baseline is 0 + 8 / 2 + 3 = 7, and the line covers 4 to 17.
LONG centredBaseline(const Font* font, LONG bottom, LONG top) {
    return bottom + (top - bottom - lineHeight(font)) / 2 + fontDescent(font);
}

namespace {

LONG widthOf(const Font* font, const std::string& text, std::size_t from, std::size_t to) {
    return textWidth(font, text.data() + from, static_cast<LONG>(to - from));
}

void breakParagraph(const Font* font, const std::string& text, LONG width,
                    std::vector<std::string>& lines) {
    std::size_t start = 0;
    // Each pass takes at least one character, so the loop ends even when width is zero or
    // negative.
    while (start < text.size()) {
        // The longest run of whole words that fits.
        std::size_t end = start, fitting = start;
        while (end < text.size()) {
            // The blanks before a word are measured together with it, so a word fits only if its
            // gap does too.
            std::size_t wordEnd = end;
            while (wordEnd < text.size() && text[wordEnd] == ' ')
                ++wordEnd;
            while (wordEnd < text.size() && text[wordEnd] != ' ')
                ++wordEnd;
            if (widthOf(font, text, start, wordEnd) > width)
                break;
            end = fitting = wordEnd;
        }
        if (fitting == start) {
            // A word wider than the line: as many characters as fit, at least one.
            fitting = start + 1;
            // With characters 10 pels wide and a width of 25, "abcde" becomes "ab", "cd" and "e".
            while (fitting < text.size() && text[fitting] != ' ' &&
                   widthOf(font, text, start, fitting + 1) <= width)
                ++fitting;
        }
        lines.push_back(text.substr(start, fitting - start));
        start = fitting;
        // Blanks at a break belong to neither line; otherwise the next line would start indented.
        while (start < text.size() && text[start] == ' ')
            ++start;
    }
}

} // namespace

std::vector<std::string> breakIntoLines(const Font* font, const std::string& text, LONG width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? end : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        // breakParagraph adds no line for empty text, so a blank line is added here. Empty input
        // therefore gives one empty line, and "a\n" gives "a" and an empty line.
        if (paragraph.empty())
            lines.emplace_back();
        else
            breakParagraph(font, paragraph, width, lines);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

void fillBox(HPS ps, LONG left, LONG bottom, LONG right, LONG top, LONG colour) {
    // Empty or inverted boxes draw nothing, so callers can pass computed edges without checking
    // them.
    if (right <= left || top <= bottom)
        return;
    RECTL box{left, bottom, right, top};
    WinFillRect(ps, &box, colour);
}

void drawOutline(HPS ps, const RECTL& r, LONG thickness, LONG colour) {
    fillBox(ps, r.xLeft, r.yBottom, r.xRight, r.yBottom + thickness, colour);
    fillBox(ps, r.xLeft, r.yTop - thickness, r.xRight, r.yTop, colour);
    fillBox(ps, r.xLeft, r.yBottom, r.xLeft + thickness, r.yTop, colour);
    fillBox(ps, r.xRight - thickness, r.yBottom, r.xRight, r.yTop, colour);
}

void drawBevel(HPS ps, const RECTL& r, bool raised) {
    LONG topLeft = raised ? CONTROL_LIGHT : CONTROL_SHADOW;
    LONG bottomRight = raised ? CONTROL_SHADOW : CONTROL_LIGHT;
    fillBox(ps, r.xLeft, r.yTop - 1, r.xRight, r.yTop, topLeft);
    fillBox(ps, r.xLeft, r.yBottom, r.xLeft + 1, r.yTop, topLeft);
    // Drawn after the top and left edges, so the bottom-left and top-right corners take the
    // bottomRight colour.
    fillBox(ps, r.xLeft, r.yBottom, r.xRight, r.yBottom + 1, bottomRight);
    fillBox(ps, r.xRight - 1, r.yBottom, r.xRight, r.yTop, bottomRight);
}

void drawFocusMark(HPS ps, const RECTL& r) {
    for (LONG x = r.xLeft; x < r.xRight; x += 2) {
        fillBox(ps, x, r.yBottom, x + 1, r.yBottom + 1, CONTROL_TEXT);
        fillBox(ps, x, r.yTop - 1, x + 1, r.yTop, CONTROL_TEXT);
    }
    for (LONG y = r.yBottom; y < r.yTop; y += 2) {
        fillBox(ps, r.xLeft, y, r.xLeft + 1, y + 1, CONTROL_TEXT);
        fillBox(ps, r.xRight - 1, y, r.xRight, y + 1, CONTROL_TEXT);
    }
}

void fillDisc(HPS ps, LONG left, LONG bottom, LONG diameter, LONG colour) {
    double radius = diameter / 2.0;
    for (LONG row = 0; row < diameter; ++row) {
        // Each row is measured at its centre, hence the 0.5. For diameter 4, row 0 has dy -1.5 and
        // half about 1.32, so it runs from 1 to 3; the four rows are 2, 4, 4 and 2 pels wide.
        double dy = row + 0.5 - radius;
        double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
        LONG from = left + static_cast<LONG>(std::lround(radius - half));
        LONG to = left + static_cast<LONG>(std::lround(radius + half));
        fillBox(ps, from, bottom + row, to, bottom + row + 1, colour);
    }
}

LONG drawLabel(HPS ps, const Font* font, const Label& label, LONG x, LONG baseline, LONG colour) {
    LONG length = static_cast<LONG>(label.text.size());
    LONG width = textWidth(font, label.text.data(), length);
    if (length > 0) {
        GpiSetColor(ps, colour);
        POINTL at{x, baseline};
        GpiCharStringAt(ps, &at, length, label.text.data());
    }
    if (label.mnemonic >= 0 && label.mnemonic < length) {
        // Both ends are measured from the start of the text, so the underline sits beneath the
        // character where it falls in the whole string.
        LONG from = x + textWidth(font, label.text.data(), label.mnemonic);
        LONG to = x + textWidth(font, label.text.data(), label.mnemonic + 1);
        LONG underline = baseline - std::max<LONG>(1, fontDescent(font) / 2);
        fillBox(ps, from, underline, to, underline + 1, colour);
    }
    return width;
}
