/*
 * Checks how RGB values and table indices map to each other, through the Gpi calls and the helpers
 * they share, on a display of many colours and on one of 16. One list of nearest-colour cases
 * feeds three tests: the bare search, the index answers of a presentation space, and the pels
 * filled on the 16-colour display. The 16-colour half runs in a child process started with
 * PM_COLORS=16. That child repeats the Colours tests as well, and those that need more colours
 * skip themselves there.
 */
#include "Colours.h"
#include "Canvas.h"
#include "ChildProcess.h"
#include "Fonts.h"
#include "pm/fonts.h"
#include "pm/painting.h"
#include "pm/types.h"

#include <gtest/gtest.h>

namespace {

// An RGB value and the table index expected for it. 0x404000 shows the tie rule: black, dark red
// and brown all lie at 2 * 64 * 64 = 8192, and CLR_NEUTRAL has the lowest index. 0x0000C0 is 63
// from blue but 64 from dark blue, while 0x0000BF is the reverse.
struct NearestCase {
    std::uint32_t rgb;
    LONG index;
};

// Nearest by squared RGB distance; ties go to the lower index.
const NearestCase nearestCases[] = {
    {0x000000, CLR_NEUTRAL},  {0xFFFFFF, CLR_BACKGROUND}, {0xFFFFFE, CLR_BACKGROUND},
    {0x49FF00, CLR_GREEN},    {0x492400, CLR_DARKRED},    {0x808081, CLR_DARKGRAY},
    {0xC0C0C0, CLR_PALEGRAY}, {0x0000C0, CLR_BLUE},       {0x0000BF, CLR_DARKBLUE},
    {0xFF0080, CLR_PINK},     {0xFF007F, CLR_RED},        {0x400000, CLR_NEUTRAL},
    {0x000040, CLR_NEUTRAL},  {0x404000, CLR_NEUTRAL},    {0x404040, CLR_NEUTRAL},
    {0x804000, CLR_DARKRED},  {0x00807F, CLR_DARKCYAN},   {0x7F7F00, CLR_BROWN},
};

TEST(Colours, NearestTableColourTiesGoToTheLowerIndex) {
    for (const NearestCase& c : nearestCases)
        EXPECT_EQ(nearestColourIndex(defaultColourTable, DEFAULT_COLOUR_COUNT, c.rgb), c.index)
            << std::hex << c.rgb;
    // An empty table has no nearest entry, so the answer is -1 and not index 0, which is a valid
    // colour.
    EXPECT_EQ(nearestColourIndex(defaultColourTable, 0, 0x123456), -1);
}

struct IndexCase {
    LONG index;
    std::uint32_t rgb;
};

// Checks each index twice, by the internal lookup and by the public query, which must agree.
// CLR_WHITE, CLR_BLACK and CLR_DEFAULT are resolved too, though they are special indices and not
// table entries.
TEST(Colours, DefaultTableDrawsTheNamedColours) {
    if (displayColourCount() <= 16)
        GTEST_SKIP() << "a 16-colour display";
    const IndexCase cases[] = {
        {CLR_BACKGROUND, 0xFFFFFF}, {CLR_BLUE, 0x0000FF},     {CLR_RED, 0xFF0000},
        {CLR_PINK, 0xFF00FF},       {CLR_GREEN, 0x00FF00},    {CLR_CYAN, 0x00FFFF},
        {CLR_YELLOW, 0xFFFF00},     {CLR_NEUTRAL, 0x000000},  {CLR_DARKGRAY, 0x808080},
        {CLR_DARKBLUE, 0x000080},   {CLR_DARKRED, 0x800000},  {CLR_DARKPINK, 0x800080},
        {CLR_DARKGREEN, 0x008000},  {CLR_DARKCYAN, 0x008080}, {CLR_BROWN, 0x808000},
        {CLR_PALEGRAY, 0xCCCCCC},   {CLR_WHITE, 0xFFFFFF},    {CLR_BLACK, 0x000000},
        {CLR_DEFAULT, 0x000000},
    };
    Canvas canvas(4, 4);
    for (const IndexCase& c : cases) {
        EXPECT_EQ(colourOfIndex(*canvas.ps, c.index), c.rgb) << c.index;
        EXPECT_EQ(GpiQueryRGBColor(canvas.hps, 0, c.index), static_cast<LONG>(c.rgb)) << c.index;
    }
    // Indices past the table name nothing.
    EXPECT_EQ(GpiQueryRGBColor(canvas.hps, 0, 16), -1);
    // An RGB value is no index while the space is in index mode;
    // RgbModeMakesEveryIndexItsOwnColour uses this same value as one.
    EXPECT_EQ(GpiQueryRGBColor(canvas.hps, 0, 0x492400), -1);
}

TEST(Colours, IndexModeAnswersTheNearestTableIndex) {
    Canvas canvas(4, 4);
    for (const NearestCase& c : nearestCases)
        EXPECT_EQ(GpiQueryColorIndex(canvas.hps, 0, static_cast<LONG>(c.rgb)), c.index);
    // Bits above the colour are ignored.
    EXPECT_EQ(GpiQueryColorIndex(canvas.hps, 0, static_cast<LONG>(0xFF00FF00u)), CLR_GREEN);
}

// After LCOLF_RGB the index of a colour is the colour itself, whether or not it was in the table
// passed in: 0x000001 and 0xFFFFFF are not in it, yet both come back unchanged.
TEST(Colours, RgbModeMakesEveryIndexItsOwnColour) {
    if (displayColourCount() <= 16)
        GTEST_SKIP() << "a 16-colour display";
    Canvas canvas(8, 8);
    const LONG table[3] = {0x49FF00, 0x000000, 0x492400};
    ASSERT_TRUE(GpiCreateLogColorTable(canvas.hps, 0, LCOLF_RGB, 0, 3, table));
    for (LONG rgb : {0x492400, 0x49FF00, 0x000001, 0xFFFFFF, 0x000000}) {
        LONG index = GpiQueryColorIndex(canvas.hps, 0, rgb);
        EXPECT_EQ(index, rgb);
        EXPECT_EQ(GpiQueryRGBColor(canvas.hps, 0, index), rgb);
    }
    RECTL all{0, 0, 8, 8};
    ASSERT_TRUE(WinFillRect(canvas.hps, &all, GpiQueryColorIndex(canvas.hps, 0, 0x492400)));
    // The fill covers the whole 8 by 8 canvas, so all 64 pels must hold the exact colour, not the
    // nearest default one.
    EXPECT_EQ(canvas.count(0x492400), 64);
    // The special indices keep their meaning.
    EXPECT_EQ(colourOfIndex(*canvas.ps, CLR_WHITE), 0xFFFFFFu);

    // A reset brings the default table back.
    ASSERT_TRUE(GpiCreateLogColorTable(canvas.hps, LCOL_RESET, 0, 0, 0, nullptr));
    // Back in index mode the same RGB value answers a table index again, here dark red.
    EXPECT_EQ(GpiQueryColorIndex(canvas.hps, 0, 0x492400), CLR_DARKRED);
    EXPECT_EQ(colourOfIndex(*canvas.ps, CLR_BLUE), 0x0000FFu);
}

TEST(Colours, PlainTableExtendsTheDefaultOne) {
    if (displayColourCount() <= 16)
        GTEST_SKIP() << "a 16-colour display";
    Canvas canvas(4, 4);
    const LONG table[2] = {0x123456, 0x654321};
    // Two entries are loaded from index 16, just past the default ones, which stay in force:
    // CLR_RED still draws red. The nearest search covers the added entries too, so 0x123457, one
    // step of blue from entry 16, answers 16.
    ASSERT_TRUE(GpiCreateLogColorTable(canvas.hps, 0, LCOLF_CONSECRGB, 16, 2, table));
    EXPECT_EQ(colourOfIndex(*canvas.ps, 16), 0x123456u);
    EXPECT_EQ(colourOfIndex(*canvas.ps, 17), 0x654321u);
    EXPECT_EQ(colourOfIndex(*canvas.ps, CLR_RED), 0xFF0000u);
    EXPECT_EQ(GpiQueryColorIndex(canvas.hps, 0, 0x123457), 16);
}

// Each call has one thing wrong: an unknown format, a null table with a count of one, a negative
// start, or a handle that names no presentation space. Queries answer -1 and the other calls
// FALSE.
TEST(Colours, BadArgumentsAreRefused) {
    Canvas canvas(4, 4);
    const LONG table[1] = {0};
    EXPECT_FALSE(GpiCreateLogColorTable(canvas.hps, 0, 77, 0, 1, table));
    EXPECT_FALSE(GpiCreateLogColorTable(canvas.hps, 0, LCOLF_CONSECRGB, 0, 1, nullptr));
    EXPECT_FALSE(GpiCreateLogColorTable(canvas.hps, 0, LCOLF_CONSECRGB, -1, 1, table));
    EXPECT_FALSE(GpiCreateLogColorTable(0xBAD, 0, LCOLF_RGB, 0, 0, nullptr));
    EXPECT_FALSE(GpiSetColor(0xBAD, CLR_RED));
    EXPECT_EQ(GpiQueryColorIndex(0xBAD, 0, 0), -1);
    EXPECT_EQ(GpiQueryRGBColor(0xBAD, 0, 0), -1);
    // A refused call changes nothing.
    EXPECT_FALSE(canvas.ps->rgbMode);
    EXPECT_TRUE(GpiSetColor(canvas.hps, CLR_RED));
    EXPECT_EQ(GpiQueryColor(canvas.hps), CLR_RED);
}

TEST(Colours, DisplayReportsItsColourCount) {
    Canvas canvas(1, 1);
    HDC dc = GpiQueryDevice(canvas.hps);
    ASSERT_NE(dc, NULLHANDLE);
    LONG colours = 0;
    ASSERT_TRUE(DevQueryCaps(dc, CAPS_COLORS, 1, &colours));
    // This test also runs inside the 16-colour child, so the expected count depends on the
    // process: 1 << 24 in the parent, the display's own count in the child.
    EXPECT_EQ(colours, runningAsChild() ? displayColourCount() : LONG{1} << 24);
    EXPECT_EQ(GpiQueryDevice(0xBAD), NULLHANDLE);
    EXPECT_FALSE(DevQueryCaps(0xBAD, CAPS_COLORS, 1, &colours));
}

// Run by SixteenColours below, in a process started with PM_COLORS=16.
TEST(SixteenColoursChild, EveryColourDrawnIsTheNearestTableColour) {
    if (!runningAsChild())
        GTEST_SKIP() << "runs inside SixteenColours.*";
    ASSERT_EQ(displayColourCount(), 16);
    Canvas canvas(4, 4);
    LONG colours = 0;
    ASSERT_TRUE(DevQueryCaps(GpiQueryDevice(canvas.hps), CAPS_COLORS, 1, &colours));
    EXPECT_EQ(colours, 16);
    const LONG none[1] = {0};
    // RGB mode is set with no entries, so whatever gets drawn is decided by the display's 16
    // colours alone.
    ASSERT_TRUE(GpiCreateLogColorTable(canvas.hps, 0, LCOLF_RGB, 0, 0, none));
    RECTL all{0, 0, 4, 4};
    for (const NearestCase& c : nearestCases) {
        // For 0x49FF00 the expected index is CLR_GREEN, so the query, the fill and displayColour
        // must all give 0x00FF00.
        std::uint32_t drawn = defaultColourTable[c.index];
        // In RGB mode an index is an RGB value: the one the display shows.
        LONG index = GpiQueryColorIndex(canvas.hps, 0, static_cast<LONG>(c.rgb));
        EXPECT_EQ(index, static_cast<LONG>(drawn)) << std::hex << c.rgb;
        ASSERT_TRUE(WinFillRect(canvas.hps, &all, static_cast<LONG>(c.rgb)));
        // Each fill covers all 16 pels of the canvas, so nothing is left over from the case
        // before.
        EXPECT_EQ(canvas.count(drawn), 16) << std::hex << c.rgb;
        EXPECT_EQ(displayColour(c.rgb), drawn);
    }
    ASSERT_TRUE(GpiCreateLogColorTable(canvas.hps, LCOL_RESET, 0, 0, 0, nullptr));
    // After the reset the answer is an index again; in RGB mode it was the value 0x00FF00.
    EXPECT_EQ(GpiQueryColorIndex(canvas.hps, 0, 0x49FF00), CLR_GREEN);
}

TEST(SixteenColours, DisplayWithPmColors16MatchesToTheTable) {
    if (runningAsChild())
        GTEST_SKIP();
    // The filter takes in the Colours tests as well, so they must also pass, or skip, with 16
    // colours. The skip above keeps a child from starting children of its own.
    EXPECT_EQ(runChildTests("SixteenColoursChild.*:Colours.*", {{"PM_COLORS", "16"}}), 0);
}

} // namespace
