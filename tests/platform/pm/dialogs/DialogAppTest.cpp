// The dialog test program run for real: scripts press keys and buttons in
// its dialogs, and the log of what its dialog procedures received, the dumps
// and the screenshots show what the dialog manager and the controls did.
#include "AppRun.h"
#include "DialogAppIds.h"
#include "Fonts.h"
#include "pm/controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <sstream>

namespace {

// Ends every line with a newline, the last one included: {"key Tab", "key Enter"} becomes "key
// Tab\nkey Enter\n".
std::string script(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The folder may already exist, which create_directories accepts. Names must differ between tests,
// or a later picture replaces an earlier one.
std::string screenshot(const std::string& name) {
    std::filesystem::create_directories(SCREENSHOT_DIR);
    return std::string(SCREENSHOT_DIR) + "/" + name + ".png";
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

// Every expected line appears, in this order, other lines in between allowed.
testing::AssertionResult inOrder(const std::vector<std::string>& log,
                                 std::initializer_list<std::string> expected) {
    // The search resumes just past each match, so a line listed twice must occur twice in the log.
    // Extra lines go unnoticed; tests that need an exact number use countOf.
    auto at = log.begin();
    for (const std::string& line : expected) {
        auto found = std::find(at, log.end(), line);
        if (found == log.end())
            return testing::AssertionFailure()
                   << "missing (in this order): \"" << line << "\"\nlog:\n"
                   << joined(log);
        at = found + 1;
    }
    return testing::AssertionSuccess();
}

// Counts whole lines that are equal, not lines containing the text. It proves "once" or "never",
// which inOrder cannot.
long countOf(const std::vector<std::string>& log, const std::string& line) {
    return std::count(log.begin(), log.end(), line);
}

// The dump line of a control, or "" when it is not there.
std::string controlLine(const std::vector<std::string>& dump, int id) {
    // The trailing space keeps ids apart: "control 1 " matches the OK button's line but not that
    // of control 101.
    std::string prefix = "control " + std::to_string(id) + " ";
    for (const std::string& line : dump) {
        // rfind with position 0 tries only the start of the line, so it is a prefix test.
        if (line.rfind(prefix, 0) == 0)
            return line;
    }
    return {};
}

bool isChecked(const std::vector<std::string>& dump, int id) {
    std::string line = controlLine(dump, id);
    // " checked" has 8 characters. The size test comes first because the unsigned subtraction
    // would wrap on a shorter line; the empty line of an absent control therefore counts as
    // unchecked.
    return line.size() >= 8 && line.compare(line.size() - 8, 8, " checked") == 0;
}

// Each test that runs the program calls this first: it ended in time, returned 0 and logged "quit"
// last, so its message loop was left in the normal way.
void expectCleanEnd(const AppRun& run) {
    EXPECT_FALSE(run.timedOut) << "log:\n" << joined(run.log) << run.errors;
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // An empty log is compared as "", because back() on an empty vector is undefined.
    EXPECT_EQ(run.log.empty() ? "" : run.log.back(), "quit") << joined(run.log);
}

// ------------------------------------------------------------------ statics

struct Box {
    // A rectangle in pels, with x and y at its lower left corner. For a control they are relative
    // to the dialog, for the dialog to the desktop.
    int x, y, cx, cy;
};

Box loggedPosition(const std::vector<std::string>& log, const std::string& what) {
    for (const std::string& line : log) {
        std::istringstream in(line);
        std::string pos, name;
        Box box{};
        // Other log lines either fail to parse as two words and four numbers or fail the name
        // test. "pos 203 6 49 120 65" is found as "203" with x 6, y 49, cx 120 and cy 65.
        if (in >> pos >> name >> box.x >> box.y >> box.cx >> box.cy && pos == "pos" && name == what)
            return box;
    }
    // Marks the test as failed without stopping it; the caller goes on with an all-zero box.
    ADD_FAILURE() << "no position of " << what << " in\n" << joined(log);
    return {};
}

Box expectedPels(int x, int y, int cx, int cy) {
    const Font* font = systemFont();
    // Dividing by 4.0 and 8.0 keeps the fraction; each coordinate is rounded only once, after the
    // multiplication.
    double across = fontAverageWidth(font) / 4.0;
    double up = (fontAscent(font) + fontDescent(font)) / 8.0;
    auto pels = [](double v) { return static_cast<int>(std::lround(v)); };
    return Box{pels(x * across), pels(y * up), pels(cx * across), pels(cy * up)};
}

void expectBox(const Box& actual, const Box& expected, const char* what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.cx, expected.cx) << what;
    EXPECT_EQ(actual.cy, expected.cy) << what;
}

bool isInk(std::uint32_t pel) {
    int r = pel >> 16 & 0xFF, g = pel >> 8 & 0xFF, b = pel & 0xFF;
    // Dark enough to be text: the three channels must add up to less than 288. A grey of 0x5F in
    // each gives 285 and counts, 0x60 gives 288 and does not.
    return r + g + b < 3 * 0x60;
}

// The inked columns and rows of an area of the desktop picture.
struct Ink {
    // The limits start inside out, so the first inked pel sets all four through min and max. With
    // no ink, right stays -1 and any() is false.
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
    bool any() const { return right >= 0; }
};

// x1 and y1 are exclusive, while the limits returned are inclusive. Rows count upwards, so the
// smallest inked y is the bottom.
Ink inkIn(const Picture& picture, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (isInk(pelAt(picture, x, y))) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::min(ink.bottom, y);
                ink.top = std::max(ink.top, y);
            }
        }
    }
    return ink;
}

TEST(DialogApp, StaticsArePlacedInDialogUnitsAndDrawnAsTheirStylesSay) {
    std::string dir = workDirectory("statics");
    std::string shot = screenshot("statics");
    // The dump and the screenshot come before the click, since the click on the other button
    // closes the dialog.
    AppRun run = runDialogApp(dir, "statics",
                              script({"dump " + dir + "/dump.txt", "screenshot " + shot,
                                      "click-dialog " + std::to_string(IDC_OTHER)}));
    expectCleanEnd(run);
    // The result equals the clicked button's id because the procedure leaves WM_COMMAND to
    // WinDefDlgProc.
    EXPECT_TRUE(inOrder(run.log, {"statics initdlg", "statics command 205 source 1",
                                  "result 205 focus on client 1 main enabled 1"}));

    Box dialog = loggedPosition(run.log, "dialog");
    expectBox(dialog, expectedPels(10, 10, 160, 90), "dialog");
    // A control's position is relative to the dialog, so it is compared without the dialog's
    // offset. The pel checks further down add dialog.x and dialog.y to reach desktop coordinates.
    Box wrapped = loggedPosition(run.log, std::to_string(IDC_WRAPPED_TEXT));
    expectBox(wrapped, expectedPels(4, 30, 80, 40), "wrapped text");
    Box filled = loggedPosition(run.log, std::to_string(IDC_FILLED_RECT));
    expectBox(filled, expectedPels(100, 40, 30, 20), "filled rectangle");

    std::vector<std::string> dump = readLines(dir + "/dump.txt");
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.front(), "window 101 \"\"");
    EXPECT_EQ(controlLine(dump, IDC_CENTRED_TEXT), "control 202 static \"Centred\"");
    EXPECT_EQ(controlLine(dump, DID_OK), "control 1 button \"~OK\" default");

    const Picture picture = readPng(shot);
    // Stops here when there is no picture, as all that follows reads pels from it.
    ASSERT_FALSE(picture.empty()) << shot;
    // The filled rectangle is solid foreground.
    int fx = dialog.x + filled.x, fy = dialog.y + filled.y;
    // ASSERT ends the test at the first wrong pel instead of reporting every pel of the area.
    for (int y = fy; y < fy + filled.cy; ++y)
        for (int x = fx; x < fx + filled.cx; ++x)
            ASSERT_EQ(pelAt(picture, x, y), 0x000000u) << x << "," << y;

    // The long text wraps: ink in each of its first three lines, none in the last.
    const Font* font = systemFont();
    // One text line in pels. The box is 40 units high and 8 units make a line, so it has room for
    // five.
    int line = fontAscent(font) + fontDescent(font);
    int wx = dialog.x + wrapped.x, top = dialog.y + wrapped.y + wrapped.cy;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(inkIn(picture, wx, top - (i + 1) * line, wx + wrapped.cx, top - i * line).any())
            << "line " << i;
    // The lowest line height of the box, the fifth, must be empty: the text is drawn from the top
    // and ends before it.
    EXPECT_FALSE(
        inkIn(picture, wx, dialog.y + wrapped.y, wx + wrapped.cx, dialog.y + wrapped.y + line)
            .any());
    Ink wrappedInk = inkIn(picture, wx, dialog.y + wrapped.y, wx + wrapped.cx, top);
    // Wrapped text is left-aligned too; two pels are allowed for the blank margin of a letter.
    EXPECT_LE(wrappedInk.left, wx + 2);

    // Centred text is centred, left text starts at the left edge.
    Box centred = loggedPosition(run.log, std::to_string(IDC_CENTRED_TEXT));
    int cx = dialog.x + centred.x, cy = dialog.y + centred.y;
    Ink centredInk = inkIn(picture, cx, cy, cx + centred.cx, cy + centred.cy);
    ASSERT_TRUE(centredInk.any());
    // The right limit is inclusive, hence the + 1: ink in columns 10 to 19 has its middle at 15.
    // Three pels of tolerance cover letters that do not fill their cells evenly.
    EXPECT_NEAR((centredInk.left + centredInk.right + 1) / 2.0, cx + centred.cx / 2.0, 3.0);
    EXPECT_NEAR((centredInk.bottom + centredInk.top + 1) / 2.0, cy + centred.cy / 2.0, 3.0);
    Box left = loggedPosition(run.log, std::to_string(IDC_LEFT_TEXT));
    Ink leftInk = inkIn(picture, dialog.x + left.x, dialog.y + left.y, dialog.x + left.x + left.cx,
                        dialog.y + left.y + left.cy);
    ASSERT_TRUE(leftInk.any());
    // Tests only the left edge; the style asks for vertical centring, which the centred text
    // already covers.
    EXPECT_LE(leftInk.left, dialog.x + left.x + 2);
}

// Keys in a dialog whose procedure passes its commands on: the command that
// a key produces is what the dialog is dismissed with. The focus starts on
// the first tab stop ("~OK") because the procedure leaves it to the platform.
struct KeyCase {
    // result is the expected command id, which is also the dialog's result. source is 1 when a
    // button was pressed and 0 for Escape.
    const char* name;
    std::vector<std::string> keys;
    int result;
    int source;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class StaticsKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(StaticsKeys, DismissWithTheCommandOfThePressedButton) {
    const KeyCase& c = GetParam();
    // A folder per case, because workDirectory deletes what is there: cases sharing one would wipe
    // each other's files.
    std::string dir = workDirectory(std::string("statics-") + c.name);
    std::string text;
    for (const std::string& key : c.keys)
        text += "key " + key + "\n";
    AppRun run = runDialogApp(dir, "statics", text);
    expectCleanEnd(run);
    std::string command =
        "statics command " + std::to_string(c.result) + " source " + std::to_string(c.source);
    EXPECT_TRUE(inOrder(run.log, {command, "result " + std::to_string(c.result) +
                                               " focus on client 1 main enabled 1"}));
    // Once only, so neither the release of a key nor a second path may repeat the command.
    EXPECT_EQ(countOf(run.log, command), 1);
}

// This dialog has two tab stops, "~OK" and "O~ther". One Tab therefore reaches the second, two
// come back to the first, and Shift+Tab from the first wraps to the second. There is no cancel
// button, yet Escape still yields DID_CANCEL, with source 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaticsKeys,
    testing::Values(KeyCase{"enter-on-first-tab-stop", {"Enter"}, DID_OK, 1},
                    KeyCase{"tab-then-enter", {"Tab", "Enter"}, IDC_OTHER, 1},
                    KeyCase{"tab-wraps", {"Tab", "Tab", "Enter"}, DID_OK, 1},
                    KeyCase{"shift-tab-wraps", {"Shift+Tab", "Enter"}, IDC_OTHER, 1},
                    KeyCase{"space", {"Tab", "Space"}, IDC_OTHER, 1},
                    KeyCase{"mnemonic-with-alt", {"Alt+T"}, IDC_OTHER, 1},
                    KeyCase{"mnemonic-letter", {"o"}, DID_OK, 1},
                    KeyCase{"escape", {"Escape"}, DID_CANCEL, 0}),
    [](const testing::TestParamInfo<KeyCase>& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in the names of parameterised
        // tests.
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// -------------------------------------------------------------- entry fields

TEST(DialogApp, EntryFieldsTakeTypingAndReadBackAsNumbers) {
    std::string dir = workDirectory("entry");
    // In the first field Tab selects "65535", one Backspace removes it and the other four find
    // nothing to delete. "4x" less its last letter is "4", "07" makes it "407", and "1" typed at
    // the start gives "1407". In the second, End drops the selection, two Backspaces empty "-2"
    // and "-300" is typed. The fourth field is never touched.
    AppRun run = runDialogApp(dir, "entry",
                              script({"dump " + dir + "/before.txt",
                                      "key Tab",
                                      "key Backspace",
                                      "key Backspace",
                                      "key Backspace",
                                      "key Backspace",
                                      "key Backspace",
                                      "type 4x",
                                      "key Backspace",
                                      "type 07",
                                      "key Home",
                                      "type 1",
                                      "key Tab",
                                      "key End",
                                      "key Backspace",
                                      "key Backspace",
                                      "type -300",
                                      "key Tab",
                                      "type abcdefghijklmnopqrstuvwxyz0123456789",
                                      "key Home",
                                      "key Right",
                                      "key Delete",
                                      "dump " + dir + "/after.txt",
                                      "screenshot " + screenshot("entry"),
                                      "key Enter"}));
    expectCleanEnd(run);

    // Taken before any key, this shows the values set at WM_INITDLG: 65535 as an unsigned number
    // and -2 as a signed one.
    std::vector<std::string> before = readLines(dir + "/before.txt");
    EXPECT_EQ(controlLine(before, IDC_UNSIGNED_FIELD), "control 211 entryfield \"65535\"");
    EXPECT_EQ(controlLine(before, IDC_SIGNED_FIELD), "control 212 entryfield \"-2\"");
    // For the text field, 36 characters are typed and 32 are kept, up to "5". Home and Right put
    // the cursor behind "a", and Delete takes "b", which leaves 31.
    std::vector<std::string> after = readLines(dir + "/after.txt");
    EXPECT_EQ(controlLine(after, IDC_UNSIGNED_FIELD), "control 211 entryfield \"1407\"");
    EXPECT_EQ(controlLine(after, IDC_SIGNED_FIELD), "control 212 entryfield \"-300\"");
    // Typing stops at 32 characters; Delete takes the one after the cursor.
    EXPECT_EQ(controlLine(after, IDC_TEXT_FIELD),
              "control 213 entryfield \"acdefghijklmnopqrstuvwxyz012345\"");

    // Enter in an entry field presses the default button.
    EXPECT_TRUE(
        inOrder(run.log, {"entry initdlg", "entry command 1 source 1",
                          "field 211 1407 TRUE \"1407\"", "field 212 -300 TRUE \"-300\"",
                          "field 213 99 FALSE \"acdefghijklmnopqrstuvwxyz012345\"",
                          "field 214 99 FALSE \"\"", "result 1 focus on client 1 main enabled 1"}));
}

// keys holds whole script lines, such as "type 12" or "click-dialog 211", not bare key names as in
// KeyCase.
struct EditCase {
    const char* name;
    std::vector<std::string> keys; // after Tab into the field that shows "65535"
    const char* text;
};

class EntryEditing : public testing::TestWithParam<EditCase> {};

// Coming in by Tab, Shift+Tab or a click selects the whole text; typing
// replaces the selection, and the editing keys act on it.
TEST_P(EntryEditing, ActsOnTheSelection) {
    const EditCase& c = GetParam();
    std::string dir = workDirectory(std::string("edit-") + c.name);
    // entryDialogProc leaves the focus on the dialog, so this Tab enters the first field, 211, and
    // selects its text.
    std::string lines = "key Tab\n";
    for (const std::string& key : c.keys)
        lines += key + "\n";
    // The dump has to come before Escape, which closes the dialog; what the field held is judged
    // from the dump alone.
    lines += "dump " + dir + "/dump.txt\nkey Escape\n";
    AppRun run = runDialogApp(dir, "entry", lines);
    expectCleanEnd(run);
    EXPECT_EQ(controlLine(readLines(dir + "/dump.txt"), IDC_UNSIGNED_FIELD),
              std::string("control 211 entryfield \"") + c.text + "\"");
    // Matters most for the case that types "oc", the mnemonics of "~OK" and "~Cancel".
    EXPECT_EQ(countOf(run.log, "entry command 1 source 1"), 0) << "no letter pressed a button";
}

// Each case starts from "65535" fully selected. ShiftLeftSelectsBack replaces the last two
// characters: "655" and "0" give "6550". ShiftEndSelectsToTheEnd keeps the "6" and replaces the
// rest with "7". ShiftRightThenShiftLeftShrinks ends with only the "6" selected; Right moves
// behind it and "4" goes in there, giving "645535".
INSTANTIATE_TEST_SUITE_P(
    Keys, EntryEditing,
    testing::Values(
        EditCase{"TypingReplaces", {"type 12"}, "12"},
        EditCase{"LettersAreText", {"type oc"}, "oc"},
        EditCase{"ShiftTabSelects", {"key Tab", "key Shift+Tab", "type 3"}, "3"},
        EditCase{"ClickSelects", {"key Tab", "click-dialog 211", "type 9"}, "9"},
        // The field's centre falls between the fourth and fifth characters.
        EditCase{"ClickInTheFocusedFieldPlacesTheCursor", {"click-dialog 211", "type 9"}, "655395"},
        EditCase{"DeleteTakesTheSelection", {"key Delete"}, ""},
        EditCase{"BackspaceTakesTheSelection", {"key Backspace"}, ""},
        EditCase{"RightCollapsesToTheEnd", {"key Right", "type 1"}, "655351"},
        EditCase{"LeftCollapsesToTheStart", {"key Left", "type 1"}, "165535"},
        EditCase{"ShiftLeftSelectsBack",
                 {"key End", "key Shift+Left", "key Shift+Left", "type 0"},
                 "6550"},
        EditCase{
            "ShiftEndSelectsToTheEnd", {"key Home", "key Right", "key Shift+End", "type 7"}, "67"},
        EditCase{"ShiftHomeSelectsToTheStart",
                 {"key End", "key Left", "key Shift+Home", "key Backspace"},
                 "5"},
        EditCase{"ShiftRightThenShiftLeftShrinks",
                 {"key Home", "key Shift+Right", "key Shift+Right", "key Shift+Left", "key Right",
                  "type 4"},
                 "645535"},
        EditCase{"WithoutSelectionBackspaceTakesOne", {"key End", "key Backspace"}, "6553"}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ buttons

TEST(DialogApp, PostedClickChecksARadioButtonAndEnterPressesTheDefaultCancel) {
    std::string dir = workDirectory("buttons-default");
    // The focus is on the dialog and not on a button, so Enter goes to the default button, Cancel.
    // The command is 2 as with Escape, but its source is 1.
    AppRun run = runDialogApp(
        dir, "buttons",
        script({"dump " + dir + "/dump.txt", "screenshot " + screenshot("buttons"), "key Enter"}));
    expectCleanEnd(run);
    EXPECT_TRUE(
        inOrder(run.log, {"buttons initdlg", "buttons control 227 1", "buttons command 2 source 1",
                          "result 2 focus on client 1 main enabled 1"}));
    std::vector<std::string> dump = readLines(dir + "/dump.txt");
    EXPECT_EQ(controlLine(dump, IDC_BLUE), "control 227 button \"~Blue\" checked");
    // Checked by BM_SETCHECK at WM_INITDLG, while Blue was checked by the posted click.
    EXPECT_TRUE(isChecked(dump, IDC_SMALL));
    for (int id : {IDC_RED, IDC_GREEN, IDC_LARGE})
        EXPECT_FALSE(isChecked(dump, id)) << id;
    // The whole line is compared, so Apply must carry neither a "default" nor a "checked" mark.
    EXPECT_EQ(controlLine(dump, IDC_APPLY), "control 221 button \"~Apply\"");
}

TEST(DialogApp, TabWalksTheTabStopsAndArrowsWalkAGroup) {
    std::string dir = workDirectory("buttons-tab");
    // There are five tab stops: Apply, Cancel, Test and one for each radio group. From Test, three
    // Tabs pass both groups and wrap to Apply. From there two Shift+Tabs lead back to Red, and
    // three Downs check Green, Blue and Red again.
    AppRun run = runDialogApp(
        dir, "buttons",
        script({"key Tab", "key Space", "key Tab", "key Tab", "key Space", "key Tab", "key Tab",
                "key Tab", "key Space", "key Shift+Tab", "key Shift+Tab", "key Down", "key Down",
                "key Down", "dump " + dir + "/dump.txt", "key Up", "key Enter"}));
    expectCleanEnd(run);
    EXPECT_TRUE(
        inOrder(run.log,
                {"buttons command 221 source 1", // Tab: the first tab stop
                 "buttons command 223 source 1", // past Cancel to Test
                 "buttons command 221 source 1", // past both groups, wrapping
                 // Shift+Tab twice: back past Large to Red; the arrows go
                 // round the group and check as they go
                 "buttons control 226 1", "buttons control 227 1", "buttons control 225 1",
                 "buttons control 227 1",
                 // Enter on a radio button presses the default button
                 "buttons command 2 source 1", "result 2 focus on client 1 main enabled 1"}));
    std::vector<std::string> dump = readLines(dir + "/dump.txt");
    // The dump was taken after the third Down and before the Up, so it shows Red although the last
    // notification in the log is for Blue.
    EXPECT_TRUE(isChecked(dump, IDC_RED));
    EXPECT_FALSE(isChecked(dump, IDC_GREEN));
    EXPECT_FALSE(isChecked(dump, IDC_BLUE));
    EXPECT_TRUE(isChecked(dump, IDC_SMALL)) << "the other group keeps its button";
}

TEST(DialogApp, MnemonicsAndClicksPressTheirButtons) {
    std::string dir = workDirectory("buttons-mnemonics");
    // "t" and "g" are typed without Alt, "A" and "L" with it, and both ways must work. The first
    // dump shows the state after the keys, the second after the clicks on Small (229) and Apply
    // (221).
    AppRun run =
        runDialogApp(dir, "buttons",
                     script({"key t", "key Alt+A", "key g", "key Alt+L",
                             "dump " + dir + "/keys.txt", "click-dialog 229", "click-dialog 221",
                             "dump " + dir + "/clicks.txt", "key Enter", "key c"}));
    expectCleanEnd(run);
    EXPECT_TRUE(inOrder(run.log, {"buttons command 223 source 1", "buttons command 221 source 1",
                                  "buttons control 226 1", "buttons control 228 1",
                                  "buttons control 229 1", "buttons command 221 source 1",
                                  // the clicked button has the focus: Enter presses it
                                  "buttons command 221 source 1", "buttons command 2 source 1",
                                  "result 2 focus on client 1 main enabled 1"}));
    std::vector<std::string> keys = readLines(dir + "/keys.txt");
    // Green has replaced the initially checked Blue and Large the initially checked Small, as
    // automatic radio buttons allow one per group.
    EXPECT_TRUE(isChecked(keys, IDC_GREEN));
    EXPECT_FALSE(isChecked(keys, IDC_BLUE));
    EXPECT_TRUE(isChecked(keys, IDC_LARGE));
    EXPECT_FALSE(isChecked(keys, IDC_SMALL));
    std::vector<std::string> clicks = readLines(dir + "/clicks.txt");
    EXPECT_TRUE(isChecked(clicks, IDC_SMALL));
    EXPECT_FALSE(isChecked(clicks, IDC_LARGE));
    // The click on Small changed the size group only, so Green stays checked.
    EXPECT_TRUE(isChecked(clicks, IDC_GREEN));
}

// Without Alt a letter presses a button only while the focus is on a push
// button, a radio button or the dialog.
TEST(DialogApp, LettersAreMnemonicsOnPushAndRadioButtons) {
    std::string dir = workDirectory("buttons-letters");
    // The first Tab puts the focus on the Apply button, so "t" is typed with a push button focused
    // and must press Test.
    AppRun run = runDialogApp(
        dir, "buttons",
        script({"key Tab", "key t", "key Shift+Tab", "key Shift+Tab", "key a", "key c"}));
    expectCleanEnd(run);
    EXPECT_TRUE(inOrder(run.log, {"buttons command 223 source 1", "buttons command 221 source 1",
                                  "buttons command 2 source 1"}));
}

TEST(DialogApp, EscapeIsTheCancelCommand) {
    std::string dir = workDirectory("buttons-escape");
    // Cancel is also a button here, with the same command id 2; the source 0 tells that Escape did
    // not go through that button.
    AppRun run = runDialogApp(dir, "buttons", script({"key Escape"}));
    expectCleanEnd(run);
    EXPECT_TRUE(inOrder(
        run.log, {"buttons command 2 source 0", "result 2 focus on client 1 main enabled 1"}));
}

TEST(DialogApp, EscapeDoesNothingWhereTheProcedureIgnoresCancel) {
    std::string dir = workDirectory("nocancel");
    // Escape is tried twice, with the focus on the dialog and again after typing into the entry
    // field. A dump after each shows that the dialog is still open; Enter then closes it through
    // the default OK button.
    AppRun run = runDialogApp(dir, "nocancel",
                              script({"key Escape", "dump " + dir + "/first.txt", "key Tab",
                                      "type x", "key Escape", "dump " + dir + "/second.txt",
                                      "screenshot " + screenshot("nocancel"), "key Enter"}));
    expectCleanEnd(run);
    // Two Escapes, two commands: the procedure was asked each time and chose not to dismiss.
    EXPECT_EQ(countOf(run.log, "nocancel command 2 source 0"), 2);
    EXPECT_TRUE(inOrder(run.log, {"nocancel command 2 source 0", "nocancel command 2 source 0",
                                  "nocancel command 1 source 1",
                                  "result 1 focus on client 1 main enabled 1"}));
    for (const char* name : {"/first.txt", "/second.txt"}) {
        std::vector<std::string> dump = readLines(dir + name);
        ASSERT_FALSE(dump.empty());
        // The first line of a dump names the topmost window; 104 is the id of this dialog.
        EXPECT_EQ(dump.front(), "window 104 \"\"") << name;
    }
    EXPECT_EQ(controlLine(readLines(dir + "/second.txt"), IDC_NOTE_FIELD),
              "control 231 entryfield \"x\"");
}

// ---------------------------------------------------------------- list boxes

int topOf(const std::string& line) {
    // "main selected N top T ..."
    std::istringstream in(line);
    // Reuses one string to step over the words, so "main selected 8 top 3 ..." gives 3.
    std::string word;
    int selected = 0, top = -1;
    in >> word >> word >> selected >> word >> top;
    return top;
}

TEST(DialogApp, ListBoxesReportSelectionsAtOnceAndScrollToThem) {
    std::string dir = workDirectory("lists");
    // The procedure starts with item 3 selected. Tab enters the main list and five Downs lead to
    // item 8; Enter is reported without closing the dialog, and Home goes to item 0. Each of these
    // selections refills the detail list and selects its first item, so after the next Tab one
    // Down reaches "detail 0 b".
    AppRun run = runDialogApp(
        dir, "lists",
        script({"dump " + dir + "/first.txt", "key Tab", "key Down", "key Down", "key Down",
                "key Down", "key Down", "key Enter", "key Home", "key Tab", "key Down",
                "dump " + dir + "/second.txt", "screenshot " + screenshot("lists"), "key Escape"}));
    expectCleanEnd(run);
    // A selection made by the program reports LN_SELECT before LM_SELECTITEM
    // returns, and the handler's own selection in the other list nests inside.
    EXPECT_TRUE(
        inOrder(run.log, {"lists initdlg", "select 3 begins", "lists control 241 1",
                          "main selected 3 top 0 \"Entry 2\" cut \"Entr\"", "lists control 242 1",
                          "detail selected 0 \"detail 3 a\"", "select 3 returns 1",
                          "select 99 begins", "select 99 returns 0"}));
    // inOrder allows lines in between, so the two lines are checked here to be direct neighbours.
    auto begins = std::find(run.log.begin(), run.log.end(), "select 99 begins");
    ASSERT_NE(begins, run.log.end());
    EXPECT_EQ(*(begins + 1), "select 99 returns 0") << "no item, no report";

    std::vector<std::string> first = readLines(dir + "/first.txt");
    EXPECT_EQ(controlLine(first, IDC_MAIN_LIST), "control 241 listbox \"\" selected=3");
    // "Inserted" went in at index 2, so "Entry 2" is item 3 and the last one, "Entry 10", is item
    // 11.
    EXPECT_TRUE(inOrder(first, {"control 241 listbox \"\" selected=3", "item 0 \"Entry 0\"",
                                "item 1 \"Entry 1\"", "item 2 \"Inserted\"", "item 3 \"Entry 2\"",
                                "item 11 \"Entry 10\"", "control 242 listbox \"\" selected=0",
                                "item 0 \"detail 3 a\""}));

    // Down moves the selection and the list scrolls to keep it in view.
    std::string eighth;
    // The top index depends on how many rows fit, so the line is looked up by its beginning and
    // its top is only checked against limits.
    for (const std::string& line : run.log)
        if (line.rfind("main selected 8 ", 0) == 0)
            eighth = line;
    ASSERT_FALSE(eighth.empty()) << joined(run.log);
    // Above 0 means that the list has scrolled; at most 8 means that the selected item is not
    // above the visible part.
    EXPECT_GT(topOf(eighth), 0);
    EXPECT_LE(topOf(eighth), 8);
    EXPECT_TRUE(inOrder(run.log, {"main selected 4 top 0 \"Entry 3\" cut \"Entr\"", eighth,
                                  "lists control 241 5", // Enter on the list: LN_ENTER
                                  "main selected 0 top 0 \"Entry 0\" cut \"Entr\"",
                                  "detail selected 1 \"detail 0 b\"", "lists command 2 source 0",
                                  "result 2 focus on client 1 main enabled 1"}));
    EXPECT_EQ(countOf(run.log, "lists command 1 source 1"), 0) << "Enter stayed in the list";

    std::vector<std::string> second = readLines(dir + "/second.txt");
    // Home left the main list at item 0, and the Down in the detail list did not change that.
    EXPECT_EQ(controlLine(second, IDC_MAIN_LIST), "control 241 listbox \"\" selected=0");
    EXPECT_EQ(controlLine(second, IDC_DETAIL_LIST), "control 242 listbox \"\" selected=1");
}

// Characters typed into a list select the next item that starts with them,
// case-blind and wrapping; they never press "~OK" or "~Cancel". Alt does.
TEST(DialogApp, ListBoxesTakeTheCharactersTypedIntoThem) {
    std::string dir = workDirectory("lists-chars");
    // The search starts after the selected item. From item 3, "i" finds nothing further down and
    // wraps to "Inserted" at 2; "E" goes on to 3, and "I" wraps to 2 again. No item starts with
    // "o", "c" or "x", so the selection stays at 2 until Alt+C presses Cancel.
    AppRun run =
        runDialogApp(dir, "lists",
                     script({"key Tab", "key i", "dump " + dir + "/i.txt", "key E",
                             "dump " + dir + "/e.txt", "key I", "dump " + dir + "/wrap.txt",
                             "key o", "key c", "key x", "dump " + dir + "/none.txt", "key Alt+C"}));
    expectCleanEnd(run);
    EXPECT_EQ(controlLine(readLines(dir + "/i.txt"), IDC_MAIN_LIST),
              "control 241 listbox \"\" selected=2");
    EXPECT_EQ(controlLine(readLines(dir + "/e.txt"), IDC_MAIN_LIST),
              "control 241 listbox \"\" selected=3");
    EXPECT_EQ(controlLine(readLines(dir + "/wrap.txt"), IDC_MAIN_LIST),
              "control 241 listbox \"\" selected=2");
    EXPECT_EQ(controlLine(readLines(dir + "/none.txt"), IDC_MAIN_LIST),
              "control 241 listbox \"\" selected=2");
    // Neither "o" nor any other character typed into the list may have pressed OK.
    EXPECT_EQ(countOf(run.log, "lists command 1 source 1"), 0);
    EXPECT_TRUE(inOrder(run.log, {"lists command 2 source 1"}));
}

// ------------------------------------------------------------ nested dialogs

TEST(DialogApp, ANestedModalDialogDisablesTheOthersAndGivesTheFocusBack) {
    std::string dir = workDirectory("nested");
    // Enter presses the focused Open button and then the inner dialog's OK, giving 7. The third
    // Enter opens the inner dialog again, which works only if the focus went back to Open. Escape
    // ends it with 8, and Tab and Enter press Done, which ends the outer dialog with 5.
    AppRun run =
        runDialogApp(dir, "nested",
                     script({"dump " + dir + "/outer.txt", "key Enter", "dump " + dir + "/both.txt",
                             "screenshot " + screenshot("nested"), "key Enter", "key Enter",
                             "key Escape", "key Tab", "key Enter"}));
    expectCleanEnd(run);
    EXPECT_TRUE(inOrder(
        run.log,
        {"outer initdlg first 251", "outer command 251 source 1", "inner initdlg parameter 42",
         "inner command 1 source 1 outer enabled 0 main enabled 0",
         "inner returned 7 focus 251 outer enabled 1 main enabled 0", "outer command 251 source 1",
         "inner initdlg parameter 42", "inner command 2 source 0 outer enabled 0 main enabled 0",
         "inner returned 8 focus 251 outer enabled 1 main enabled 0", "outer command 2 source 1",
         "result 5 focus on client 1 main enabled 1"}));

    EXPECT_EQ(readLines(dir + "/outer.txt").front(), "window 106 \"\"");
    std::vector<std::string> both = readLines(dir + "/both.txt");
    ASSERT_FALSE(both.empty());
    EXPECT_EQ(both.front(), "window 107 \"\"") << "the inner dialog is topmost";
    // The dump lists windows from the top down, and the outer dialog stays open beneath the inner
    // one.
    EXPECT_TRUE(inOrder(both, {"window 107 \"\"", "window 106 \"\""}));
}

TEST(DialogApp, TheOwnerTakesNoInputWhileADialogRuns) {
    std::string dir = workDirectory("nested-owner");
    // The click and F3 are sent twice. The first pair comes while the inner dialog runs and must
    // not reach the main window; the second comes after both dialogs are closed and must. The
    // "stay" argument keeps the program alive for the second pair, and that F3 then ends it.
    AppRun run = runDialogApp(dir, "nested",
                              script({"key Enter", "click 50 50", "key F3", "key Enter", "key Tab",
                                      "key Enter", "click 50 50", "key F3"}),
                              true);
    expectCleanEnd(run);
    EXPECT_TRUE(inOrder(run.log, {"inner returned 7 focus 251 outer enabled 1 main enabled 0",
                                  "result 5 focus on client 1 main enabled 1", "client click",
                                  "client F3", "quit"}));
    // The counts prove that the first pair had no effect, since inOrder would accept additional
    // lines.
    EXPECT_EQ(countOf(run.log, "client click"), 1);
    EXPECT_EQ(countOf(run.log, "client F3"), 1);
}

TEST(DialogApp, QuittingInsideNestedDialogsEndsEveryLoop) {
    std::string dir = workDirectory("nested-quit");
    // The quit button posts WM_QUIT without dismissing anything. Both WinDlgBox calls then return
    // 65535 and the main loop ends as well, so one message leaves three loops.
    AppRun run = runDialogApp(dir, "nested",
                              script({"key Enter", "click-dialog " + std::to_string(IDC_QUIT)}));
    expectCleanEnd(run);
    // The focus and the enabled state are restored step by step even though neither dialog was
    // dismissed by its procedure.
    EXPECT_TRUE(inOrder(run.log, {"inner command 261 source 1 outer enabled 0 main enabled 0",
                                  "inner returned 65535 focus 251 outer enabled 1 main enabled 0",
                                  "result 65535 focus on client 1 main enabled 1", "quit"}));
}

TEST(DialogApp, ADialogThatIsNotInTheResourcesFailsAtOnce) {
    std::string dir = workDirectory("missing");
    // The script is empty, as no dialog appears that could take keys. WinDlgBox returns 65535, the
    // same value as for a dialog ended by WM_QUIT.
    AppRun run = runDialogApp(dir, "missing", "");
    expectCleanEnd(run);
    EXPECT_TRUE(inOrder(run.log, {"result 65535 focus on client 1 main enabled 1", "quit"}));
    // Exactly the result and "quit": a line "nocancel initdlg" would mean that the procedure had
    // been called after all.
    EXPECT_EQ(run.log.size(), 2u) << joined(run.log);
}

} // namespace
