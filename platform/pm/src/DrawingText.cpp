/*
 * Draws one line of text per call inside a rectangle and tells the caller how far it got in the
 * string. The line is first cut at a line break and, if asked, at a word boundary; then the
 * mnemonic marks are removed, the rest is measured and placed, and it is painted and recorded.
 * Measuring for the word break and drawing both go through the same mark removal, so they agree on
 * widths. Counts handed back refer to the raw text, marks included.
 */
#include "Fonts.h"
#include "PresentationSpace.h"
#include "pm/painting.h"
#include "pm/types.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// The characters as drawn: without the "~" marks when mnemonics are shown.
std::string visibleText(const char* text, LONG length, bool mnemonic, LONG* underlined) {
    std::string visible;
    visible.reserve(static_cast<std::size_t>(length));
    if (underlined != nullptr)
        *underlined = -1;
    for (LONG i = 0; i < length; ++i) {
        // Each mark is dropped, and the position kept is that of the first one with a character
        // after it, counted in the visible text: "E~xit" gives "Exit" and 1.
        if (mnemonic && text[i] == '~') {
            if (underlined != nullptr && *underlined < 0 && i + 1 < length)
                *underlined = static_cast<LONG>(visible.size());
            continue;
        }
        visible += text[i];
    }
    return visible;
}

LONG widthOf(const Font* font, const char* text, LONG length, bool mnemonic) {
    std::string visible = visibleText(text, length, mnemonic, nullptr);
    return textWidth(font, visible.data(), static_cast<LONG>(visible.size()));
}

} // namespace

// Returns the characters used up, so a caller draws a paragraph by advancing the text by the
// result and lowering the rectangle until nothing is left. Without a surface nothing is painted,
// but the count and the recorded text are still produced.
LONG WinDrawText(HPS hps, LONG length, PCSZ text, RECTL* rect, LONG foreground, LONG background,
                 ULONG flags) {
    PresentationSpace* ps = presentationSpace(hps);
    if (ps == nullptr || rect == nullptr || text == nullptr)
        return 0;
    if (length < 0) // -1: the text ends at its terminator
        length = static_cast<LONG>(std::strlen(text));
    const Font* font = currentFont(*ps);
    bool mnemonic = flags & DT_MNEMONIC;

    if ((flags & DT_ERASERECT) && ps->surface != nullptr)
        fillRect(*ps->surface, *rect, ps->clip, colourOfIndex(*ps, background));

    // One line: up to the first line break.
    LONG lineEnd = 0;
    while (lineEnd < length && !isLineBreak(text[lineEnd]))
        ++lineEnd;
    LONG drawEnd = lineEnd;
    if (flags & DT_WORDBREAK) {
        LONG available = rect->xRight - rect->xLeft;
        LONG fitting = 0;
        LONG firstWordEnd = -1;
        LONG position = 0;
        // Each round adds the blanks before a word and the word itself, then measures from the
        // start of the line. With "one two three" and room for "one two", the ends tried are 3, 7
        // and 13; 13 is too wide, so 7 characters are drawn and 8 consumed.
        while (position < lineEnd) {
            LONG wordEnd = position;
            while (wordEnd < lineEnd && text[wordEnd] == ' ')
                ++wordEnd;
            while (wordEnd < lineEnd && text[wordEnd] != ' ')
                ++wordEnd;
            if (firstWordEnd < 0)
                firstWordEnd = wordEnd;
            if (widthOf(font, text, wordEnd, mnemonic) > available)
                break;
            fitting = wordEnd;
            position = wordEnd;
        }
        // A word wider than the rectangle is drawn alone, cut at its edge, so
        // a caller that loops over the lines always gets on.
        drawEnd = fitting > 0 ? fitting : std::max<LONG>(firstWordEnd, 0);
    }
    LONG consumed = drawEnd;
    // Blanks at the break are used up but not drawn, so the next line starts with a word.
    if (flags & DT_WORDBREAK)
        while (consumed < lineEnd && text[consumed] == ' ')
            ++consumed;
    // Reached only when the whole line was used; after a word break the line break waits for a
    // later call. For "ab\r\ncd" the result is 4, and an empty line still consumes its break.
    if (consumed == lineEnd && consumed < length) {
        // The line break belongs to this line; "\r\n" counts as one break.
        if (text[consumed] == '\r' && consumed + 1 < length && text[consumed + 1] == '\n')
            ++consumed;
        ++consumed;
    }

    LONG underlined = -1;
    std::string visible = visibleText(text, drawEnd, mnemonic, &underlined);
    auto visibleLength = static_cast<LONG>(visible.size());
    LONG width = textWidth(font, visible.data(), visibleLength);
    LONG ascent = fontAscent(font), descent = fontDescent(font);

    LONG x = rect->xLeft;
    // Text wider than the rectangle gets a start left of it, and the clip below cuts both ends.
    if (flags & DT_CENTER)
        x = rect->xLeft + (rect->xRight - rect->xLeft - width) / 2;
    else if (flags & DT_RIGHT)
        x = rect->xRight - width;
    LONG baseline = rect->yTop - ascent; // DT_TOP
    // With y from 0 to 20, ascent 10 and descent 4, the baseline is 3 + 4 = 7 and the text spans 3
    // to 17.
    if (flags & DT_VCENTER)
        baseline = rect->yBottom + (rect->yTop - rect->yBottom - (ascent + descent)) / 2 + descent;
    else if (flags & DT_BOTTOM)
        baseline = rect->yBottom + descent;

    if (ps->surface != nullptr && visibleLength > 0) {
        RECTL clip = intersectRect(ps->clip, *rect);
        std::uint32_t rgb = colourOfIndex(*ps, foreground);
        drawText(*ps->surface, clip, font, x, baseline, rgb, visible.data(), visibleLength);
        // The underline lies one pel below the baseline, since y runs up, and spans the marked
        // character's width.
        if (underlined >= 0 && underlined < visibleLength) {
            LONG from = x + textWidth(font, visible.data(), underlined);
            LONG charWidth = textWidth(font, visible.data() + underlined, 1);
            if (charWidth > 0)
                drawLine(*ps->surface, {from, baseline - 1}, {from + charWidth - 1, baseline - 1},
                         clip, rgb);
        }
    }
    // The box is the full extent of the text, not cut to the clip.
    if (ps->drawnTexts != nullptr && visibleLength > 0)
        ps->drawnTexts->push_back(
            {visible, RECTL{x, baseline - descent, x + width, baseline + ascent}});
    return consumed;
}
