// The parts of the dialog manager that need no window: numbers in fields,
// dialog units, labels with mnemonics and the breaking of text into lines.
#include "Fonts.h"
#include "controls/ControlDrawing.h"
#include "dialogs/DialogNumbers.h"
#include "dialogs/DialogUnits.h"
#include "pm/types.h"

#include <gtest/gtest.h>

namespace {

// One row for the field reader. The value is an int because it must hold both ranges of a 16-bit
// field, up to 65535 unsigned and down to -32768 signed.
struct ShortCase {
    const char* text;
    bool isSigned;
    bool ok;
    int value; // as the caller reads it: signed or unsigned
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShortCase. The null text needs its own branch, since streaming a null char pointer is undefined.
void PrintTo(const ShortCase& c, std::ostream* out) {
    *out << '"' << (c.text != nullptr ? c.text : "(null)")
         << (c.isSigned ? "\" signed" : "\" unsigned");
}

class DialogShortTest : public testing::TestWithParam<ShortCase> {};

// A failed read leaves the target as it was (the cases give 1234 for that).
TEST_P(DialogShortTest, ReadsTheFieldOrLeavesTheTargetAndGivesFalse) {
    const ShortCase& c = GetParam();
    // No successful case expects 1234, so both a write on failure and a missing write on success
    // show up.
    SHORT value = 1234;
    EXPECT_EQ(parseDialogShort(c.text, c.isSigned, &value), c.ok);
    // The target is a signed 16-bit number even for unsigned fields: 65535 is held as -1, and the
    // cast to USHORT turns it back into 65535 before it widens to int.
    int read = c.isSigned ? value : static_cast<USHORT>(value);
    EXPECT_EQ(read, c.value);
}

// The limits stand beside the first value past them, such as 65535 and 65536. Blanks may surround
// the digits but not split them, and leading zeros do not count towards the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogShortTest,
    testing::Values(ShortCase{"2", false, true, 2}, ShortCase{"  12", false, true, 12},
                    ShortCase{"12  ", false, true, 12}, ShortCase{"+7", false, true, 7},
                    ShortCase{"65535", false, true, 65535}, ShortCase{"000300", false, true, 300},
                    ShortCase{"65536", false, false, 1234},
                    ShortCase{"99999999999", false, false, 1234},
                    ShortCase{"-1", false, false, 1234}, ShortCase{"-32768", true, true, -32768},
                    ShortCase{"32767", true, true, 32767}, ShortCase{"32768", true, false, 1234},
                    ShortCase{"-32769", true, false, 1234}, ShortCase{"", false, false, 1234},
                    ShortCase{"   ", true, false, 1234}, ShortCase{"12a", false, false, 1234},
                    ShortCase{"a12", false, false, 1234}, ShortCase{"1 2", false, false, 1234},
                    ShortCase{"-", true, false, 1234}, ShortCase{nullptr, false, false, 1234},
                    ShortCase{"abc", false, false, 1234}, ShortCase{"2.5", false, false, 1234},
                    ShortCase{"-5", false, false, 1234}, ShortCase{"-5", true, true, -5},
                    ShortCase{"0x10", false, false, 1234}, ShortCase{"0", false, true, 0},
                    ShortCase{"0", true, true, 0}));

// The flag only chooses how the same 16 bits are read, so 65535 shows as -1 and 32768 as -32768
// when signed.
TEST(DialogShortFormat, ShowsUnsignedOrSignedDecimal) {
    EXPECT_EQ(formatDialogShort(65535, false), "65535");
    EXPECT_EQ(formatDialogShort(65535, true), "-1");
    EXPECT_EQ(formatDialogShort(0, false), "0");
    EXPECT_EQ(formatDialogShort(32768, true), "-32768");
}

// Plain integer division would cut 70 / 4 to 17 where 18 is wanted, and -20 / 8 to -2 where -3 is
// wanted. The last case gives 81917.5, so the result must not be squeezed into 16 bits.
TEST(DialogUnits, RoundToTheNearestPelWithHalvesAwayFromZero) {
    struct Case {
        LONG units, metric, divisor, pels;
    } cases[] = {
        {10, 7, 4, 18},                 // 17.5
        {3, 7, 4, 5},                   // 5.25
        {-3, 7, 4, -5},  {2, 10, 8, 3}, // 2.5
        {-2, 10, 8, -3}, {0, 7, 4, 0},  {228, 6, 4, 342}, {32767, 20, 8, 81918},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaleDialogUnits(c.units, c.metric, c.divisor), c.pels)
            << c.units << " x " << c.metric << " / " << c.divisor;
}

// A horizontal unit is a quarter of the average character width and a vertical one an eighth of
// the character height. Thus 40 across is ten widths and 16 down is two heights, whatever the font
// measures.
TEST(DialogUnits, FollowTheSystemFont) {
    const Font* font = systemFont();
    LONG width = fontAverageWidth(font);
    LONG height = fontAscent(font) + fontDescent(font);
    // With a zero width the horizontal checks would compare zero with zero and prove nothing.
    ASSERT_GT(width, 0);
    PelBox box = dialogBoxToPels(4, 8, 40, 16);
    EXPECT_EQ(box.x, width);
    EXPECT_EQ(box.y, height);
    EXPECT_EQ(box.cx, 10 * width);
    EXPECT_EQ(box.cy, 2 * height);
}

TEST(Labels, TakeTheTildesOutAndKeepTheMnemonic) {
    struct Case {
        const char* text;
        const char* shown;
        LONG mnemonic;
        char letter;
    } cases[] = {
        {"~OK", "OK", 0, 'o'},
        {"Thread ~Info", "Thread Info", 7, 'i'},
        {"~Terminate Process", "Terminate Process", 0, 't'},
        {"a~~b", "a~b", -1, 0},
        {"Off", "Off", -1, 0},
        {"end~", "end~", -1, 0},
        {"", "", -1, 0},
    };
    for (const Case& c : cases) {
        Label label = parseLabel(c.text);
        EXPECT_EQ(label.text, c.shown) << c.text;
        EXPECT_EQ(label.mnemonic, c.mnemonic) << c.text;
        // This takes the raw text, tildes included, and gives the letter in lower case, or 0 where
        // the index is -1.
        EXPECT_EQ(mnemonicOf(c.text), c.letter) << c.text;
    }
}

// Puts back the one blank that is dropped at each break between words, so the result can be
// compared with the source text.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += (all.empty() ? "" : " ") + line;
    return all;
}

TEST(LineBreaking, FillsLinesWithWholeWordsThatFit) {
    const Font* font = systemFont();
    std::string text = "Are you sure you want to kill process cmd.exe (0x1f)?";
    // Measured from the text's own first 16 characters, so the first line fills the width exactly
    // and shows that the limit is inclusive.
    LONG width = textWidth(font, "Are you sure you", 16);
    std::vector<std::string> lines = breakIntoLines(font, text, width);
    // Stops the test here if there are too few lines, before lines[0] is read.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Are you sure you");
    EXPECT_EQ(joined(lines), text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_LE(textWidth(font, line.data(), static_cast<LONG>(line.size())), width) << line;
        EXPECT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
        // Nothing of the next line would have fitted on this one.
        if (i + 1 < lines.size()) {
            // Only the first word of the next line is tried. If that line is a single word, find
            // gives npos and substr takes it whole.
            std::string longer = line + " " + lines[i + 1].substr(0, lines[i + 1].find(' '));
            EXPECT_GT(textWidth(font, longer.data(), static_cast<LONG>(longer.size())), width);
        }
    }
}

TEST(LineBreaking, CutsAWordTooWideForALineAndBreaksAtNewlines) {
    const Font* font = systemFont();
    LONG width = textWidth(font, "abcd", 4);
    std::vector<std::string> lines = breakIntoLines(font, "abcdefghij", width);
    ASSERT_GE(lines.size(), 3u);
    std::string all;
    for (const std::string& line : lines) {
        EXPECT_LE(textWidth(font, line.data(), static_cast<LONG>(line.size())), width);
        // Added without blanks, unlike joined(), because a cut inside a word drops no character.
        all += line;
    }
    EXPECT_EQ(all, "abcdefghij");

    EXPECT_EQ(breakIntoLines(font, "one\ntwo", 1000), (std::vector<std::string>{"one", "two"}));
    // Even a line too narrow for one character takes a character, so it ends.
    EXPECT_EQ(breakIntoLines(font, "ab", 0).size(), 2u);
}

} // namespace
