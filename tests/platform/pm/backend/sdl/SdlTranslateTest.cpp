// The SDL backend's translation of keys, text, icons and coordinates.
#include "sdl/SdlTranslate.h"
#include "pm/messages.h"
#include "pm/resources.h"
#include "pm/types.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One row of the key table: the key and modifiers as SDL gives them in a key-down event, and the
// report that must come out. An empty `expected` means the key-down must yield no report at all,
// which is different from a report with zero fields.
struct KeyCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // characters that GoogleTest accepts there.
    const char* name;
    SDL_Keycode key;
    Uint16 modifiers;
    std::optional<KeyReport> expected;
};

class KeyDown : public testing::TestWithParam<KeyCase> {};

// The comparison is between optionals, so a case fails both when a report is missing and when one
// comes where none belongs.
TEST_P(KeyDown, ReportsTheKeyOnceAndOnlyKeysWithoutText) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(keyFromKeyDown(c.key, c.modifiers), c.expected);
}

// Shortens the table below, where the flag is combined with KC_CHAR when the key also has a
// character, and with the flags of held modifiers.
constexpr USHORT VK = KC_VIRTUALKEY;

// Enter, Escape, Tab and Backspace carry both a character and a virtual key, while Shift+Tab
// becomes VK_BACKTAB with no character. A letter is reported here only with Alt or Ctrl, and stays
// lower case under Shift: Alt+Shift+A gives 'a' with KC_SHIFT set. Left Ctrl with right Alt is how
// AltGr can arrive, so that pair must not count as a shortcut. On the keypad, exactly one of
// NumLock and Shift means digits; both or neither means the navigation key, and the 5 then has
// none to report.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDown,
    testing::Values(
        KeyCase{"Enter", SDLK_RETURN, KMOD_NONE, KeyReport{VK | KC_CHAR, '\r', VK_NEWLINE}},
        KeyCase{"KeypadEnter", SDLK_KP_ENTER, KMOD_NONE, KeyReport{VK | KC_CHAR, '\r', VK_ENTER}},
        KeyCase{"Escape", SDLK_ESCAPE, KMOD_NONE, KeyReport{VK | KC_CHAR, 0x1B, VK_ESC}},
        KeyCase{"Tab", SDLK_TAB, KMOD_NONE, KeyReport{VK | KC_CHAR, '\t', VK_TAB}},
        KeyCase{"ShiftTab", SDLK_TAB, KMOD_LSHIFT, KeyReport{VK | KC_SHIFT, 0, VK_BACKTAB}},
        KeyCase{"Backspace", SDLK_BACKSPACE, KMOD_NONE,
                KeyReport{VK | KC_CHAR, 0x08, VK_BACKSPACE}},
        KeyCase{"Delete", SDLK_DELETE, KMOD_NONE, KeyReport{VK, 0, VK_DELETE}},
        KeyCase{"Home", SDLK_HOME, KMOD_NONE, KeyReport{VK, 0, VK_HOME}},
        KeyCase{"End", SDLK_END, KMOD_NONE, KeyReport{VK, 0, VK_END}},
        KeyCase{"Left", SDLK_LEFT, KMOD_NONE, KeyReport{VK, 0, VK_LEFT}},
        KeyCase{"Right", SDLK_RIGHT, KMOD_NONE, KeyReport{VK, 0, VK_RIGHT}},
        KeyCase{"Up", SDLK_UP, KMOD_NONE, KeyReport{VK, 0, VK_UP}},
        KeyCase{"ShiftDown", SDLK_DOWN, KMOD_RSHIFT, KeyReport{VK | KC_SHIFT, 0, VK_DOWN}},
        KeyCase{"PageUp", SDLK_PAGEUP, KMOD_NONE, KeyReport{VK, 0, VK_PAGEUP}},
        KeyCase{"PageDown", SDLK_PAGEDOWN, KMOD_NONE, KeyReport{VK, 0, VK_PAGEDOWN}},
        KeyCase{"F1", SDLK_F1, KMOD_NONE, KeyReport{VK, 0, VK_F1}},
        KeyCase{"F3", SDLK_F3, KMOD_NONE, KeyReport{VK, 0, VK_F3}},
        KeyCase{"AltF4", SDLK_F4, KMOD_LALT, KeyReport{VK | KC_ALT, 0, VK_F4}},
        KeyCase{"F12", SDLK_F12, KMOD_NONE, KeyReport{VK, 0, VK_F12}},
        KeyCase{"AltO", SDLK_o, KMOD_LALT, KeyReport{KC_CHAR | KC_ALT, 'o', 0}},
        KeyCase{"RightAltX", SDLK_x, KMOD_RALT, KeyReport{KC_CHAR | KC_ALT, 'x', 0}},
        KeyCase{"AltShiftA", SDLK_a, KMOD_LALT | KMOD_LSHIFT,
                KeyReport{KC_CHAR | KC_ALT | KC_SHIFT, 'a', 0}},
        KeyCase{"CtrlF", SDLK_f, KMOD_LCTRL, KeyReport{KC_CHAR | KC_CTRL, 'f', 0}},
        KeyCase{"RightCtrlShiftF", SDLK_f, KMOD_RCTRL | KMOD_LSHIFT,
                KeyReport{KC_CHAR | KC_CTRL | KC_SHIFT, 'f', 0}},
        // The keypad with NumLock off.
        KeyCase{"KeypadUp", SDLK_KP_8, KMOD_NONE, KeyReport{VK, 0, VK_UP}},
        KeyCase{"KeypadDown", SDLK_KP_2, KMOD_NONE, KeyReport{VK, 0, VK_DOWN}},
        KeyCase{"KeypadLeft", SDLK_KP_4, KMOD_NONE, KeyReport{VK, 0, VK_LEFT}},
        KeyCase{"KeypadRight", SDLK_KP_6, KMOD_NONE, KeyReport{VK, 0, VK_RIGHT}},
        KeyCase{"KeypadHome", SDLK_KP_7, KMOD_NONE, KeyReport{VK, 0, VK_HOME}},
        KeyCase{"KeypadEnd", SDLK_KP_1, KMOD_NONE, KeyReport{VK, 0, VK_END}},
        KeyCase{"KeypadPageUp", SDLK_KP_9, KMOD_NONE, KeyReport{VK, 0, VK_PAGEUP}},
        KeyCase{"KeypadPageDown", SDLK_KP_3, KMOD_NONE, KeyReport{VK, 0, VK_PAGEDOWN}},
        KeyCase{"KeypadInsert", SDLK_KP_0, KMOD_NONE, KeyReport{VK, 0, VK_INSERT}},
        KeyCase{"KeypadDelete", SDLK_KP_PERIOD, KMOD_NONE, KeyReport{VK, 0, VK_DELETE}},
        KeyCase{"CtrlKeypadHome", SDLK_KP_7, KMOD_LCTRL, KeyReport{VK | KC_CTRL, 0, VK_HOME}},
        KeyCase{"ShiftKeypadUpUnderNumLock", SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT,
                KeyReport{VK | KC_SHIFT, 0, VK_UP}},
        // These arrive as text (or are not ours): reporting them here too
        // would type them twice.
        KeyCase{"PlainLetter", SDLK_o, KMOD_NONE, std::nullopt},
        KeyCase{"ShiftLetter", SDLK_o, KMOD_LSHIFT, std::nullopt},
        KeyCase{"Space", SDLK_SPACE, KMOD_NONE, std::nullopt},
        KeyCase{"Digit", SDLK_5, KMOD_NONE, std::nullopt},
        KeyCase{"AltDigit", SDLK_5, KMOD_LALT, std::nullopt},
        KeyCase{"CtrlDigit", SDLK_5, KMOD_LCTRL, std::nullopt},
        KeyCase{"AltGrLetter", SDLK_q, KMOD_LCTRL | KMOD_RALT, std::nullopt},
        KeyCase{"AltAlone", SDLK_LALT, KMOD_LALT, std::nullopt},
        KeyCase{"ShiftAlone", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
        // The keypad typing digits: NumLock on, or Shift with it off.
        KeyCase{"KeypadDigitUnderNumLock", SDLK_KP_8, KMOD_NUM, std::nullopt},
        KeyCase{"KeypadSeparatorUnderNumLock", SDLK_KP_PERIOD, KMOD_NUM, std::nullopt},
        KeyCase{"KeypadZeroUnderNumLock", SDLK_KP_0, KMOD_NUM, std::nullopt},
        KeyCase{"ShiftKeypadDigit", SDLK_KP_2, KMOD_RSHIFT, std::nullopt},
        KeyCase{"KeypadFive", SDLK_KP_5, KMOD_NONE, std::nullopt}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The counterpart of the key-down table: characters that yield nothing there are reported from
// here. Space alone of the three gets a virtual key too.
TEST(TypedCharacter, SpaceIsAlsoItsKey) {
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(keyFromTypedCharacter(' '), (KeyReport{KC_CHAR | KC_VIRTUALKEY, ' ', VK_SPACE}));
    EXPECT_EQ(keyFromTypedCharacter('x'), (KeyReport{KC_CHAR, 'x', 0}));
    EXPECT_EQ(keyFromTypedCharacter(0xE9), (KeyReport{KC_CHAR, 0xE9, 0}));
}

// UTF-8 input and the character codes that must be left of it, in order. An empty `expected` means
// that nothing survives.
struct TextCase {
    const char* name;
    const char* utf8;
    std::vector<USHORT> expected;
};

class TypedText : public testing::TestWithParam<TextCase> {};

TEST_P(TypedText, KeepsOnlyLatin1Characters) {
    EXPECT_EQ(latin1FromUtf8(GetParam().utf8), GetParam().expected);
}

// A two-byte sequence gives its low six bits from the second byte: C3 A9 is 0xC0 + 0x29 = 0xE9.
// The literal before "b" is split because b is a hex digit and would otherwise join the \xAC
// escape. C1 81 would decode to 0x41, 'A', but in more bytes than needed, so it must be refused
// and not read as a letter. After any malformed bytes, reading goes on with the next good
// character, as 'q', 'y' and 'z' show.
INSTANTIATE_TEST_SUITE_P(
    Text, TypedText,
    testing::Values(TextCase{"Ascii", "aZ ~", {'a', 'Z', ' ', '~'}},
                    TextCase{"Latin1", "\xC3\xA9\xC3\xBF\xC2\xA0", {0xE9, 0xFF, 0xA0}},
                    TextCase{"BeyondLatin1Dropped",
                             "a\xE2\x82\xAC"
                             "b\xF0\x9F\x98\x80",
                             {'a', 'b'}},
                    TextCase{"ControlsDropped", "\t\r\x7F\xC2\x85x", {'x'}},
                    TextCase{"TruncatedSequenceDropped", "a\xC3", {'a'}},
                    TextCase{"StrayContinuationDropped", "\x80y\xBFz", {'y', 'z'}},
                    TextCase{"OverlongDropped", "\xC1\x81q\xE0\x80\xC1", {'q'}},
                    TextCase{"Empty", "", {}}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Codes from 0x80 up take two bytes: 0xDF becomes C3 9F and 0xA9 becomes C2 A9, while ASCII stays
// as it is.
TEST(Title, Latin1BecomesUtf8) {
    EXPECT_EQ(utf8FromLatin1("Proze\xDF \xA9 1990"), "Proze\xC3\x9F \xC2\xA9 1990");
    // The way back must restore the same codes, so the two conversions have to agree.
    EXPECT_EQ(latin1FromUtf8(utf8FromLatin1("\xE0\xFF")), (std::vector<USHORT>{0xE0, 0xFF}));
}

// A 10 by 2 icon: rows of two bytes, the last six bits of each row unused.
// Row 0: black, white, transparent, inverted, then black; row 1 the reverse
// order in its first four pels, then white to the end.
TEST(Icon, MasksBecomeArgbTopRowFirst) {
    // The two masks are read together, highest bit first. AND 0 with XOR 0 is black, 0 with 1 is
    // white, 1 with 0 is transparent, and 1 with 1 is inverted. The first two bytes of each mask
    // are the top row.
    const BYTE andMask[] = {0b00110000, 0b00000000, 0b11000000, 0b00000000};
    const BYTE xorMask[] = {0b01010000, 0b00000000, 0b10101111, 0b11000000};
    const PointerTemplate icon{1, 10, 2, 0, 0, andMask, xorMask};
    const std::vector<std::uint32_t> pixels = iconPixels(icon);
    const std::uint32_t black = 0xFF000000, white = 0xFFFFFFFF, clear = 0;
    // ARGB cannot express inversion, so the fourth pel of row 0 and the first of row 1 come out
    // opaque black.
    const std::vector<std::uint32_t> expected{
        black, white, clear, black, black, black, black, black, black, black, //
        black, clear, white, black, white, white, white, white, white, white};
    EXPECT_EQ(pixels, expected);
}

// A window's place in both systems. `x` and `y` are its lower left corner, counted from the
// desktop's lower left; `screen` is its top left corner, counted from the top of the screen. The
// desktop rectangle itself is in screen pels.
struct PlaceCase {
    const char* name;
    SDL_Rect desktop;
    LONG x, y;
    // Not multiplied by `scale`, unlike `x` and `y`.
    int height; // in screen pels
    ScreenPoint screen;
    int scale = 1;
};

class Placement : public testing::TestWithParam<PlaceCase> {};

// Both directions are checked with one row, so a sign or offset error cannot hide by cancelling
// itself out on the round trip.
TEST_P(Placement, DesktopLowerLeftIsScreenTopLeftAndBack) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(screenFromDesktop(c.desktop, c.x, c.y, c.height, c.scale), c.screen);
    const POINTL back = desktopFromScreen(c.desktop, c.screen.x, c.screen.y, c.height, c.scale);
    EXPECT_EQ(back.x, c.x);
    EXPECT_EQ(back.y, c.y);
}

// The screen row is the desktop's top plus its height, less y times the scale, less the window's
// height. TwiceInside gives 0 + 768 - 50 * 2 - 80 = 588, and its column is 100 * 2 = 200. In
// UsableArea the desktop's own offset counts: 30 + 738 - 0 - 38 = 730. Negative places must pass
// through unclamped: ThricePartlyOff gives 600 + 9 - 30 = 579.
INSTANTIATE_TEST_SUITE_P(
    Geometry, Placement,
    testing::Values(PlaceCase{"Origin", {0, 0, 1024, 768}, 0, 0, 100, {0, 668}},
                    PlaceCase{"TopEdge", {0, 0, 1024, 768}, 10, 668, 100, {10, 0}},
                    PlaceCase{"Inside", {0, 0, 1024, 768}, 100, 200, 48, {100, 520}},
                    // A panel takes 30 rows off the top, another 40 pels off the left.
                    PlaceCase{"UsableArea", {40, 30, 984, 738}, 0, 0, 38, {40, 730}},
                    PlaceCase{"PartlyOff", {0, 0, 800, 600}, -20, -10, 50, {-20, 560}},
                    // Each of our pels two (three) screen pels each way.
                    PlaceCase{"TwiceOrigin", {0, 0, 1024, 768}, 0, 0, 200, {0, 568}, 2},
                    PlaceCase{"TwiceInside", {0, 0, 1024, 768}, 100, 50, 80, {200, 588}, 2},
                    PlaceCase{"TwiceUsableArea", {40, 30, 984, 738}, 10, 0, 38, {60, 730}, 2},
                    PlaceCase{"ThricePartlyOff", {0, 0, 800, 600}, -7, -3, 30, {-21, 579}, 3}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(WindowPoint, RowsCountFromTheBottom) {
    // In a window 48 rows high the top row is 48 - 1 - 0 = 47, and the last one, 47, becomes 0.
    const POINTL top = windowPointFromSdl(5, 0, 48);
    const POINTL bottom = windowPointFromSdl(7, 47, 48);
    EXPECT_EQ(top.x, 5);
    EXPECT_EQ(top.y, 47);
    EXPECT_EQ(bottom.x, 7);
    EXPECT_EQ(bottom.y, 0);
}

// At a scale, a point in a window is the pel of ours it falls in, left of
// and below the window too.
TEST(WindowPoint, AtAScaleIsThePelOfOursItFallsIn) {
    // The point and `height` are in SDL's pels, and `ours` is in scaled ones.
    struct Case {
        int x, y, height, scale;
        POINTL ours;
    };
    // Point 11,3 at scale 2 falls in column 5 and in row 1 from the top; 40 / 2 = 20 rows make
    // that 20 - 1 - 1 = 18. For -1,40 the division must round down: plain integer division would
    // turn -1 / 2 into 0 and put a point left of the window inside it.
    for (const Case& c :
         {Case{11, 3, 40, 2, {5, 18}}, Case{59, 39, 40, 2, {29, 0}}, Case{0, 0, 40, 2, {0, 19}},
          Case{-1, 40, 40, 2, {-1, -1}}, Case{8, 2, 12, 4, {2, 2}}}) {
        // Names the failing point, since all cases share the same two checks.
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " at " << c.scale);
        const POINTL ours = windowPointFromSdl(c.x, c.y, c.height, c.scale);
        EXPECT_EQ(ours.x, c.ours.x);
        EXPECT_EQ(ours.y, c.ours.y);
    }
}

// Only an empty title falls back to the program's name; a single space counts as a title and is
// kept. A title that is used comes out as UTF-8.
TEST(WindowManagerTitle, AnUntitledWindowCarriesTheProgramsName) {
    EXPECT_EQ(windowManagerTitle("", "ormic"), "ormic");
    EXPECT_EQ(windowManagerTitle("Proze\xDF", "ormic"), "Proze\xC3\x9F");
    EXPECT_EQ(windowManagerTitle(" ", "ormic"), " ");
}

} // namespace
