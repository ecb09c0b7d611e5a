/*
 * Draws text with the Gpi calls and WinDrawText on a Canvas and checks three views of it against
 * each other: the pels inked, the box measured, and the DrawnText records kept when the
 * presentation space is given a list for them. A font is chosen in two steps: GpiCreateLogFont
 * ties attributes to a local id and GpiSetCharSet makes that id current. Measuring and drawing use
 * the current font, so the choice has to come before both. The WinDrawText tests choose no font
 * and reckon with the system font.
 */
#include "Canvas.h"
#include "FontRecords.h"
#include "pm/fonts.h"
#include "pm/painting.h"
#include "pm/types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The struct starts as zeros and the copy stops one byte short of the field, so the face name
// stays terminated however long it is. A match number of 0 leaves the choice to the face name.
FATTRS attributesFor(const char* face, LONG match = 0, USHORT selection = 0) {
    FATTRS attributes{};
    attributes.usRecordLength = sizeof attributes;
    attributes.lMatch = match;
    attributes.fsSelection = selection;
    std::strncpy(attributes.szFacename, face, sizeof attributes.szFacename - 1);
    return attributes;
}

// Ties the font to local id 1 each time, so a second call on the same canvas replaces the first
// font. An unknown face does not fail here but gives FONT_DEFAULT, so a test that depends on the
// face should check the result.
LONG selectFace(HPS hps, const char* face, USHORT selection = 0) {
    FATTRS attributes = attributesFor(face, 0, selection);
    LONG result = GpiCreateLogFont(hps, nullptr, 1, &attributes);
    EXPECT_TRUE(GpiSetCharSet(hps, 1));
    return result;
}

struct TextBox {
    POINTL topLeft, bottomLeft, topRight, bottomRight, concat;
};

// Gives names to the corners that GpiQueryTextBox returns by index. They are relative to the start
// of the string on its baseline, so a caller adds the drawing position to compare them with pels.
TextBox textBox(HPS hps, const std::string& text) {
    POINTL points[TXTBOX_COUNT]{};
    EXPECT_TRUE(
        GpiQueryTextBox(hps, static_cast<LONG>(text.size()), text.data(), TXTBOX_COUNT, points));
    return {points[TXTBOX_TOPLEFT], points[TXTBOX_BOTTOMLEFT], points[TXTBOX_TOPRIGHT],
            points[TXTBOX_BOTTOMRIGHT], points[TXTBOX_CONCAT]};
}

struct FaceCase {
    const char* face;
    USHORT selection;
};

// The ink of every string lies inside its measured box and reaches close to
// its right edge, in every kind of font.
TEST(Text, InkLiesWithinTheMeasuredBox) {
    const FaceCase faces[] = {
        {"System Proportional", 0},
        {"Tms Rmn", 0},
        {"Helv", 0},
        {"Courier", 0},
        {"Helv Bold", 0},
        {"Lucida Bright", 0},
        {"Tms Rmn", FM_SEL_ITALIC},
        {"DejaVu Sans", 0},
        {"DejaVu Serif", FM_SEL_ITALIC},
    };
    // Between them the strings have descenders, wide letters, bytes above 0x7F, an inner space and
    // thin strokes.
    const std::string strings[] = {"Hello", "kworker/0:1H", "jig", "WWW", "\xC4\xD6\xDC\xE9", "a b",
                                   "_|"};
    for (const FaceCase& f : faces) {
        for (const std::string& text : strings) {
            // A fresh canvas for each string, so that inkBox sees the ink of that string alone.
            Canvas canvas(600, 100);
            ASSERT_EQ(selectFace(canvas.hps, f.face, f.selection), FONT_MATCH) << f.face;
            FONTMETRICS metrics{};
            ASSERT_TRUE(GpiQueryFontMetrics(canvas.hps, sizeof metrics, &metrics));
            // Without this an upright font could stand in for an italic one and the slanted cases
            // would go untested.
            ASSERT_EQ(metrics.fsSelection & FM_SEL_ITALIC, f.selection & FM_SEL_ITALIC);
            TextBox box = textBox(canvas.hps, text);
            POINTL start{20, 40};
            ASSERT_NE(
                GpiCharStringAt(canvas.hps, &start, static_cast<LONG>(text.size()), text.data()),
                GPI_ERROR);
            RECTL ink = canvas.inkBox();
            std::string where = std::string(f.face) + " \"" + text + "\"";
            ASSERT_FALSE(rectIsEmpty(ink)) << where;
            // The ink's right and top edges are exclusive like those of the box, so ink that fills
            // the box gives equal numbers.
            EXPECT_GE(ink.xLeft, start.x + box.bottomLeft.x) << where;
            EXPECT_LE(ink.xRight, start.x + box.bottomRight.x) << where;
            EXPECT_GE(ink.yBottom, start.y + box.bottomLeft.y) << where;
            EXPECT_LE(ink.yTop, start.y + box.topLeft.y) << where;
            // Some ink must rise above the baseline, or a string drawn too low could still pass
            // the box checks.
            EXPECT_GT(ink.yTop, start.y) << where;
            // Not measured in some other, wider font.
            EXPECT_LT(start.x + box.bottomRight.x - ink.xRight, metrics.lAveCharWidth) << where;
            // The current position moves to the end of the string.
            EXPECT_EQ(canvas.ps->position.x, start.x + box.concat.x) << where;
            EXPECT_EQ(canvas.ps->position.y, start.y) << where;
        }
    }
}

TEST(Text, TextBoxCornersComeFromTheCurrentFont) {
    Canvas canvas(10, 10);
    selectFace(canvas.hps, "Helv");
    FONTMETRICS metrics{};
    ASSERT_TRUE(GpiQueryFontMetrics(canvas.hps, sizeof metrics, &metrics));
    const char* text = "process";
    LONG width = textWidth(currentFont(*canvas.ps), text, 7);
    ASSERT_GT(width, 0);
    TextBox box = textBox(canvas.hps, text);
    // Heights are measured from the baseline: the top corners lie at a, the bottom ones at -d, and
    // the full height is a + d. Both are positive numbers, hence the minus sign for the bottom.
    LONG a = metrics.lMaxAscender, d = metrics.lMaxDescender;
    ASSERT_GT(a, 0);
    ASSERT_GT(d, 0);
    EXPECT_EQ(box.topLeft.x, 0);
    EXPECT_EQ(box.topLeft.y, a);
    EXPECT_EQ(box.bottomLeft.x, 0);
    EXPECT_EQ(box.bottomLeft.y, -d);
    EXPECT_EQ(box.topRight.x, width);
    EXPECT_EQ(box.topRight.y, a);
    EXPECT_EQ(box.bottomRight.x, width);
    EXPECT_EQ(box.bottomRight.y, -d);
    EXPECT_EQ(box.concat.x, width);
    EXPECT_EQ(box.concat.y, 0);
    EXPECT_EQ(metrics.lMaxBaselineExt, a + d);

    // Only as many corners as asked for are written.
    POINTL two[TXTBOX_COUNT] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    ASSERT_TRUE(GpiQueryTextBox(canvas.hps, 7, text, 2, two));
    EXPECT_EQ(two[1].y, -d);
    EXPECT_EQ(two[2].x, -1);
    // A bigger size of the face gives a bigger box.
    FATTRS larger = attributesFor("Helv");
    // Point sizes are in tenths, so 240 is 24 point. Size, resolution and slant are all tested
    // because one face has several entries, and the match number must name the upright one made
    // for the display.
    for (const FONTMETRICS& m : publicFontMetrics())
        if (std::strcmp(m.szFacename, "Helv") == 0 && m.sNominalPointSize == 240 &&
            m.sXDeviceRes == displayFontResolution() && !(m.fsSelection & FM_SEL_ITALIC))
            larger.lMatch = m.lMatch;
    ASSERT_NE(larger.lMatch, 0);
    // A second local id leaves the font under id 1 as it was.
    ASSERT_EQ(GpiCreateLogFont(canvas.hps, nullptr, 2, &larger), FONT_MATCH);
    ASSERT_TRUE(GpiSetCharSet(canvas.hps, 2));
    TextBox big = textBox(canvas.hps, text);
    // The first Helv was chosen without a match number and so is near 10 point. At 24 point the
    // box should be about 2.4 times as large, which leaves room for rounding above the factor of
    // 2.
    EXPECT_GT(big.concat.x, 2 * width);
    EXPECT_GT(big.topLeft.y, 2 * a);
    // An empty string is measured without an error and has no advance.
    EXPECT_TRUE(textBox(canvas.hps, "").concat.x == 0);
}

TEST(Text, AdvancesAreTheGlyphsOwn) {
    Canvas canvas(10, 10);
    selectFace(canvas.hps, "Courier");
    // Courier has one width for its characters, so four narrow letters advance as far as four wide
    // ones.
    EXPECT_EQ(textBox(canvas.hps, "iiii").concat.x, textBox(canvas.hps, "WWWW").concat.x);
    selectFace(canvas.hps, "Helv");
    // In Helv the advances differ per glyph, and the wide letters take more than twice the room of
    // the narrow ones.
    EXPECT_LT(2 * textBox(canvas.hps, "iiii").concat.x, textBox(canvas.hps, "WWWW").concat.x);
}

TEST(Text, BytesAreLatin1CodePoints) {
    Canvas plain(40, 40), accented(40, 40);
    selectFace(plain.hps, "Helv");
    selectFace(accented.hps, "Helv");
    POINTL at{5, 10};
    GpiCharStringAt(plain.hps, &at, 1, "e");
    GpiCharStringAt(accented.hps, &at, 1, "\xE9"); // e with acute accent
    RECTL e = plain.inkBox(), eAcute = accented.inkBox();
    ASSERT_FALSE(rectIsEmpty(e));
    ASSERT_FALSE(rectIsEmpty(eAcute));
    // Both letters stand on the same baseline, and the accent must add at least two rows on top. A
    // byte taken for some other character would hardly meet both conditions.
    EXPECT_EQ(e.yBottom, eAcute.yBottom);
    EXPECT_GT(eAcute.yTop, e.yTop + 1);
}

TEST(Text, DrawingClipsToThePresentationSpace) {
    Canvas canvas(200, 40);
    // The text starts at -10, left of the surface itself, so its beginning has to be dropped
    // without writing outside the pels. The clip then narrows the drawing further, to the columns
    // 30 to 59.
    canvas.ps->clip = RECTL{30, 0, 60, 40};
    POINTL at{-10, 15};
    std::string text = "a rather long process name";
    GpiCharStringAt(canvas.hps, &at, static_cast<LONG>(text.size()), text.data());
    RECTL ink = canvas.inkBox();
    ASSERT_FALSE(rectIsEmpty(ink));
    EXPECT_GE(ink.xLeft, 30);
    EXPECT_LE(ink.xRight, 60);
}

TEST(Text, DrawnTextsAreKeptWithTheirBoxes) {
    Canvas canvas(300, 60);
    std::vector<DrawnText> drawn;
    // The presentation space is given a pointer to this list, so the list has to live as long as
    // text is drawn.
    canvas.ps->drawnTexts = &drawn;
    selectFace(canvas.hps, "Tms Rmn");
    POINTL at{45, 20};
    GpiCharStringAt(canvas.hps, &at, 4, "init");
    TextBox box = textBox(canvas.hps, "init");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "init");
    // The recorded box is in canvas coordinates: the measured box moved by the starting point (45,
    // 20). Its width is the advance of the string, not the extent of its ink.
    EXPECT_EQ(drawn[0].box.xLeft, 45);
    EXPECT_EQ(drawn[0].box.xRight, 45 + box.concat.x);
    EXPECT_EQ(drawn[0].box.yBottom, 20 + box.bottomLeft.y);
    EXPECT_EQ(drawn[0].box.yTop, 20 + box.topLeft.y);
}

TEST(Fonts, LogicalFontsByMatchByFaceAndByDefault) {
    Canvas canvas(10, 10);
    LONG courier12 = 0;
    // Looks up a real match number instead of fixing one in the test. The size of 120 is 12 point,
    // which differs from the 10 point that a choice by face would prefer.
    for (const FONTMETRICS& m : publicFontMetrics())
        if (std::strcmp(m.szFacename, "Courier") == 0 && m.sNominalPointSize == 120 &&
            m.sXDeviceRes == 100 && !(m.fsSelection & FM_SEL_ITALIC))
            courier12 = m.lMatch;
    ASSERT_NE(courier12, 0);
    FONTMETRICS m{};

    // A match number that is not 0 picks that very font, whatever its size or resolution.
    FATTRS exact = attributesFor("Courier", courier12);
    EXPECT_EQ(GpiCreateLogFont(canvas.hps, nullptr, 1, &exact), FONT_MATCH);
    ASSERT_TRUE(GpiSetCharSet(canvas.hps, 1));
    ASSERT_TRUE(GpiQueryFontMetrics(canvas.hps, sizeof m, &m));
    EXPECT_EQ(m.lMatch, courier12);

    // Without a match number the face decides, nearest to 10 point at the
    // display's resolution; case does not matter.
    EXPECT_EQ(selectFace(canvas.hps, "tms rmn"), FONT_MATCH);
    ASSERT_TRUE(GpiQueryFontMetrics(canvas.hps, sizeof m, &m));
    EXPECT_STREQ(m.szFacename, "Tms Rmn");
    EXPECT_EQ(m.sNominalPointSize, 100);
    EXPECT_EQ(m.sXDeviceRes, displayFontResolution());
    EXPECT_EQ(m.fsSelection & FM_SEL_ITALIC, 0);
    // The selection flag takes part in the choice: the same face gives the italic font when it is
    // asked for.
    EXPECT_EQ(selectFace(canvas.hps, "Tms Rmn", FM_SEL_ITALIC), FONT_MATCH);
    ASSERT_TRUE(GpiQueryFontMetrics(canvas.hps, sizeof m, &m));
    EXPECT_EQ(m.fsSelection & FM_SEL_ITALIC, FM_SEL_ITALIC);

    // An unknown face, and a name that fills its field without a terminator,
    // give the default font.
    const FONTMETRICS& system = fontMetrics(systemFont());
    EXPECT_EQ(selectFace(canvas.hps, "No Such Face"), FONT_DEFAULT);
    ASSERT_TRUE(GpiQueryFontMetrics(canvas.hps, sizeof m, &m));
    EXPECT_EQ(m.lMatch, system.lMatch);
    FATTRS unterminated = attributesFor("");
    // No zero byte is left in the field, so the length of the name has to be bounded by the size
    // of the field.
    std::memset(unterminated.szFacename, 'A', sizeof unterminated.szFacename);
    EXPECT_EQ(GpiCreateLogFont(canvas.hps, nullptr, 3, &unterminated), FONT_DEFAULT);

    // Local id 0 is the default font; an id never made changes nothing.
    ASSERT_TRUE(GpiSetCharSet(canvas.hps, 1));
    const Font* selected = currentFont(*canvas.ps);
    EXPECT_FALSE(GpiSetCharSet(canvas.hps, 7));
    EXPECT_EQ(currentFont(*canvas.ps), selected);
    ASSERT_TRUE(GpiSetCharSet(canvas.hps, 0));
    EXPECT_EQ(currentFont(*canvas.ps), systemFont());

    // A font cannot be tied to id 0, which stands for the default font, nor to id 255. Missing
    // attributes and an unknown handle are refused with the same GPI_ERROR.
    EXPECT_EQ(GpiCreateLogFont(canvas.hps, nullptr, 0, &exact), GPI_ERROR);
    EXPECT_EQ(GpiCreateLogFont(canvas.hps, nullptr, 255, &exact), GPI_ERROR);
    EXPECT_EQ(GpiCreateLogFont(canvas.hps, nullptr, 1, nullptr), GPI_ERROR);
    EXPECT_EQ(GpiCreateLogFont(0xBAD, nullptr, 1, &exact), GPI_ERROR);
    EXPECT_FALSE(GpiSetCharSet(0xBAD, 0));
    EXPECT_FALSE(GpiQueryFontMetrics(0xBAD, sizeof m, &m));
}

TEST(Fonts, FaceLookupFallsBackToTheSystemFont) {
    // A font is returned even for an unknown face, so the caller need not test for null.
    EXPECT_EQ(fontFromFace("No Such Face", 100), systemFont());
    // The lookup ignores case, and 140 means 14 point.
    const FONTMETRICS& courier = fontMetrics(fontFromFace("COURIER", 140));
    EXPECT_STREQ(courier.szFacename, "Courier");
    EXPECT_EQ(courier.sNominalPointSize, 140);
    EXPECT_EQ(courier.sXDeviceRes, displayFontResolution());
    EXPECT_EQ(courier.fsSelection & FM_SEL_ITALIC, 0);
    const FONTMETRICS& system = fontMetrics(systemFont());
    EXPECT_STREQ(system.szFacename, "System Proportional");
    EXPECT_EQ(system.sNominalPointSize, 100);
    EXPECT_GT(fontAscent(systemFont()), 0);
    EXPECT_GT(fontDescent(systemFont()), 0);
    EXPECT_GT(fontAverageWidth(systemFont()), 0);
    // Functions given no font measure in the system font.
    EXPECT_EQ(textWidth(nullptr, "abc", 3), textWidth(systemFont(), "abc", 3));
}

// WinDrawText: one line into a rectangle.
class DrawText : public testing::Test {
  protected:
    Canvas canvas{300, 80};
    std::vector<DrawnText> drawn;
    // No test of this fixture selects a font, so WinDrawText works in the default one, and the
    // expected numbers must come from the same font.
    const Font* font = systemFont();
    // Members are set up in the order they are declared, so font has to stay above this line.
    LONG ascent = fontAscent(font), descent = fontDescent(font);
    void SetUp() override { canvas.ps->drawnTexts = &drawn; }
    LONG width(const char* text) { return textWidth(font, text, std::strlen(text)); }
};

TEST_F(DrawText, AlignsInTheRectangle) {
    struct AlignCase {
        ULONG flags;
        LONG left;     // of the text
        LONG baseline; // of the text
    };
    RECTL rect{10, 10, 210, 50};
    LONG w = width("Refresh");
    // The rectangle is 200 wide and 40 high. For centring, half the spare height goes below the
    // box, and the baseline lies a descent above the bottom of the box. With an ascent of 12 and a
    // descent of 4 the baselines would be 38, 10 + 12 + 4 = 26, and 14.
    const AlignCase cases[] = {
        {DT_LEFT | DT_TOP, 10, 50 - ascent},
        {DT_CENTER | DT_VCENTER, 10 + (200 - w) / 2, 10 + (40 - ascent - descent) / 2 + descent},
        {DT_RIGHT | DT_BOTTOM, 210 - w, 10 + descent},
    };
    for (const AlignCase& c : cases) {
        // The list grows with each call, so it is emptied to make entry 0 belong to this case.
        drawn.clear();
        // A length of -1 means that the text ends at its zero byte. The result is the number of
        // characters used, here all 7.
        EXPECT_EQ(
            WinDrawText(canvas.hps, -1, "Refresh", &rect, CLR_NEUTRAL, CLR_BACKGROUND, c.flags), 7);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].box.xLeft, c.left) << c.flags;
        EXPECT_EQ(drawn[0].box.xRight, c.left + w) << c.flags;
        EXPECT_EQ(drawn[0].box.yBottom, c.baseline - descent) << c.flags;
        EXPECT_EQ(drawn[0].box.yTop, c.baseline + ascent) << c.flags;
    }
}

TEST_F(DrawText, WordBreakDrawsTheWordsThatFitAndSaysHowFarItGot) {
    const char* text = "alpha beta gamma delta epsilon";
    LONG fits = width("alpha beta");
    LONG tooWide = width("alpha beta gamma");
    // Halfway between the two widths, the first two words fit and the third does not, whatever the
    // widths of the font are.
    RECTL rect{0, 0, (fits + tooWide) / 2, 80};
    LONG length = static_cast<LONG>(std::strlen(text));
    EXPECT_EQ(
        WinDrawText(canvas.hps, length, text, &rect, CLR_NEUTRAL, CLR_BACKGROUND, DT_WORDBREAK),
        11); // "alpha beta " with the space after it
    ASSERT_EQ(drawn.size(), 1u);
    // The space at the break is counted as used but not drawn, so the next line starts with a
    // word.
    EXPECT_EQ(drawn[0].text, "alpha beta");

    // Looping over the lines, as a static text control does, uses up the text.
    drawn.clear();
    LONG done = 0;
    int lines = 0;
    // The limit on the lines ends the loop even if the calls use up very little text.
    while (done < length && lines < 10) {
        LONG used = WinDrawText(canvas.hps, length - done, text + done, &rect, CLR_NEUTRAL,
                                CLR_BACKGROUND, DT_WORDBREAK);
        ASSERT_GT(used, 0);
        done += used;
        // Moves the top down by the height of one line, as the text hangs from the top of the
        // rectangle. The left and right edges stay, so the width compared below is the same for
        // all lines.
        rect.yTop -= ascent + descent;
        ++lines;
    }
    EXPECT_EQ(done, length);
    std::string joined;
    for (const DrawnText& line : drawn) {
        EXPECT_LE(line.box.xRight - line.box.xLeft, rect.xRight - rect.xLeft) << line.text;
        // Puts back the space that was used up at the break and so is missing from the drawn
        // lines.
        joined += (joined.empty() ? "" : " ") + line.text;
    }
    EXPECT_EQ(joined, text);
    EXPECT_GE(lines, 3);
}

TEST_F(DrawText, AWordWiderThanTheRectangleIsCutButUsedUp) {
    // Only 20 pels wide, too narrow for the first word. The result counts its 11 letters and the
    // space after it, so a caller looping over the lines still gets on.
    RECTL rect{20, 20, 40, 60};
    EXPECT_EQ(WinDrawText(canvas.hps, -1, "unbreakable word", &rect, CLR_NEUTRAL, CLR_BACKGROUND,
                          DT_WORDBREAK),
              12);
    RECTL ink = canvas.inkBox();
    ASSERT_FALSE(rectIsEmpty(ink));
    EXPECT_GE(ink.xLeft, 20);
    EXPECT_LE(ink.xRight, 40);
}

TEST_F(DrawText, OneLineEndsAtALineBreak) {
    RECTL rect{0, 0, 300, 80};
    // The break is counted but not drawn: three letters and the line feed make 4. In the next call
    // the carriage return and line feed together are one break, which makes 5.
    EXPECT_EQ(WinDrawText(canvas.hps, -1, "one\ntwo", &rect, CLR_NEUTRAL, CLR_BACKGROUND, 0), 4);
    EXPECT_EQ(WinDrawText(canvas.hps, -1, "one\r\ntwo", &rect, CLR_NEUTRAL, CLR_BACKGROUND, 0), 5);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, "one");
    EXPECT_EQ(drawn[1].text, "one");
    // Without characters nothing is drawn and nothing is used.
    EXPECT_EQ(WinDrawText(canvas.hps, 0, "x", &rect, CLR_NEUTRAL, CLR_BACKGROUND, 0), 0);
}

TEST_F(DrawText, MnemonicUnderlinesTheMarkedCharacter) {
    RECTL rect{10, 10, 290, 70};
    // The result counts characters of the source, so the marker is included: 5 used, though only 4
    // are drawn.
    EXPECT_EQ(WinDrawText(canvas.hps, -1, "E~xit", &rect, CLR_RED, CLR_BACKGROUND,
                          DT_MNEMONIC | DT_VCENTER),
              5);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "Exit");
    LONG baseline = drawn[0].box.yBottom + descent;
    // The underline reaches from the end of "E" to the end of "Ex", which is the advance of the
    // marked letter, with the right end excluded.
    LONG xStart = drawn[0].box.xLeft + width("E");
    LONG xEnd = drawn[0].box.xLeft + width("Ex");
    // "Exit" has no descenders: the row under the baseline is the underline alone.
    for (LONG x = 0; x < 300; ++x)
        EXPECT_EQ(pixelAt(canvas.surface, x, baseline - 1) == 0xFF0000, x >= xStart && x < xEnd)
            << x;
    // Nothing lies lower, so the underline is one row thick.
    EXPECT_EQ(canvas.inkBox().yBottom, baseline - 1);

    drawn.clear();
    // Without DT_MNEMONIC the marker is an ordinary character and is drawn.
    WinDrawText(canvas.hps, -1, "E~xit", &rect, CLR_RED, CLR_BACKGROUND, 0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "E~xit");
}

TEST_F(DrawText, EraseFillsTheRectangleWithTheBackground) {
    RECTL rect{5, 5, 105, 35};
    WinDrawText(canvas.hps, -1, "OK", &rect, CLR_NEUTRAL, CLR_PALEGRAY, DT_ERASERECT | DT_CENTER);
    int greys = canvas.count(0xCCCCCC), blacks = canvas.count(0x000000);
    EXPECT_GT(blacks, 0);
    // The two counts add up to the area of the rectangle, so no pel in it is left white or given a
    // mixed colour, and none outside is painted.
    EXPECT_EQ(greys + blacks, 100 * 30);
    // The background counts as ink too, so the ink box gives the edges of the filled rectangle and
    // not those of the text.
    EXPECT_EQ(canvas.inkBox().xLeft, 5);
    EXPECT_EQ(canvas.inkBox().yTop, 35);
}

} // namespace
