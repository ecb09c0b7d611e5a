// The Colours, Font, Refresh and About dialogs, opened from the Options menu
// of the real ormic on a hand-made snapshot.
#include "COLOUR.h"
#include "OrmicRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using Script = std::vector<std::string>;

// Takes the left side by value, so a chain of + extends its own copy and leaves the operands
// alone. A bare braced list cannot stand beside +, which is why callers spell out Script{...}.
Script operator+(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string click(unsigned id) {
    return "click-dialog " + std::to_string(id);
}

// Two processes, with process 2 the child of process 1. The last number given to process() is the
// one under which module() supplies the name, so the tree has the labels "init" and "shell".
BufferBuilder smallSnapshot() {
    BufferBuilder b;
    b.process(1, 0, 0, 1);
    b.process(2, 1, 0, 2);
    b.module(1, "init");
    b.module(2, "shell");
    b.thread(1, 1, 0x200, 3);
    b.thread(2, 1, 0x200, 3);
    b.end();
    return b;
}

// Steps that replace the numbers of consecutive entry fields, starting
// `tabs` Tab stops after the dialog itself.
Script typeFields(int tabs, const std::vector<std::string>& values) {
    // For tabs = 4 and {"200", "16", "8"} this gives four Tabs, then End, five Backspaces and
    // "type 200", then one Tab before each of the other two fields.
    Script steps(static_cast<std::size_t>(tabs), "key Tab");
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            steps.push_back("key Tab");
        // End puts the cursor behind the last digit, so that the Backspaces remove the whole
        // number. Five are enough for a component, which has at most three digits when the dialog
        // fills it in.
        steps.push_back("key End");
        steps.insert(steps.end(), 5, "key Backspace");
        // An empty value adds no typing step and so leaves the field cleared; the case of the
        // empty colour field depends on that.
        if (!values[i].empty())
            steps.push_back("type " + values[i]);
    }
    return steps;
}

// The Colours dialog's text fields are the fourth to sixth Tab stops.
Script typeTextColour(const std::string& red, const std::string& green, const std::string& blue) {
    return typeFields(4, {red, green, blue});
}

// Runs the program once per runFromMenu() and lets the test look at what the run left behind:
// dumps of the windows, the trace of the drawing and the saved profile. Profile values and
// environment must be set before the run, and the results are read after it.
class SettingsDialogs : public testing::Test {
  protected:
    OrmicRun ormic;
    void SetUp() override { ormic.useSnapshot(smallSnapshot()); }

    // Opens the menu dialog, runs the steps, then closes the program.
    void runFromMenu(const Script& steps) {
        // "wait-paint" comes first so that the menu keys meet a window that is already drawn.
        // ASSERT_EQ needs a function that returns void, and a failure leaves this helper, not the
        // test that called it.
        ASSERT_EQ(ormic.run(Script{"wait-paint"} + steps + Script{"key F3"}), 0) << ormic.output;
    }
    std::string dumpTo(const std::string& name) { return "dump " + ormic.path(name); }
    // The dump is kept in a member because the caller receives a reference to a window and goes on
    // using it after this call.
    const DumpWindow& topmost(const std::string& dumpName) {
        dumps.push_back(ormic.dump(dumpName));
        // Something to refer to when the dump has no window. The failure is recorded with
        // ADD_FAILURE, since an ASSERT cannot be used in a function that returns a value.
        static const DumpWindow none;
        if (dumps.back().topmost() == nullptr) {
            ADD_FAILURE() << dumpName << " shows no window";
            return none;
        }
        return *dumps.back().topmost();
    }
    // Moves the main window below the desktop's bottom edge, so that its
    // colours are not in the screenshots: only the 30 rows of its top edge
    // that keep a saved place usable stay on the desktop.
    void mainWindowOffScreen() {
        // Two 32-bit numbers, low byte first: F2 FE FF FF is 0xFFFFFEF2, which is -270.
        ormic.setProfile("WINDOWPOS", {0, 0, 0, 0, 0xF2, 0xFE, 0xFF, 0xFF}); // (0, -270)
        // The size is 0x190 by 0x12C, that is 400 by 300. A height of 300 from -270 upwards ends
        // at row 30, which gives the 30 rows that stay visible.
        ormic.setProfile("WINDOWSIZE", {0x90, 0x01, 0, 0, 0x2C, 0x01, 0, 0});
    }
    // Each call replaces the stored passes, so a returned reference is good only until the next
    // call. Callers that need a value for longer copy it, as lastFont() does.
    const TracePass& lastDrawnPass() {
        passes = ormic.passes();
        // Searches from the end and skips passes without a label, so a last repaint that touched
        // no text does not hide the state of the tree.
        auto found = std::find_if(passes.rbegin(), passes.rend(),
                                  [](const TracePass& p) { return !p.texts.empty(); });
        static const TracePass none;
        if (found == passes.rend()) {
            ADD_FAILURE() << "no pass drew a label";
            return none;
        }
        return *found;
    }

  private:
    std::vector<Dump> dumps;
    std::vector<TracePass> passes;
};

// Counts exact matches only: a pixel one step off in a single component does not count.
long countPixels(const Picture& picture, std::uint32_t colour) {
    return std::count(picture.pixels.begin(), picture.pixels.end(), colour);
}

// A sample is 21 by 8 dialog units: many more pels than any stray match.
constexpr long SAMPLE_PELS = 100;

// The fields in the order text, line, background, as far as given.
void expectFields(const DumpWindow& colours, const std::vector<std::string>& textLineBack) {
    const unsigned ids[] = {IDC_TEXT_RED, IDC_TEXT_GREEN, IDC_TEXT_BLUE,
                            IDC_LINE_RED, IDC_LINE_GREEN, IDC_LINE_BLUE,
                            IDC_BACK_RED, IDC_BACK_GREEN, IDC_BACK_BLUE};
    // Stops at the shorter list: three values check the text colour alone, nine check all three
    // colours.
    for (std::size_t i = 0; i < std::size(ids) && i < textLineBack.size(); ++i)
        EXPECT_EQ(colours.control(ids[i]).text, textLineBack[i]) << "field " << ids[i];
}

// ---------------------------------------------------------------- Colours

TEST_F(SettingsDialogs, ColoursOpenOnTheSavedColoursWithSamplesInThem) {
    // Colours are packed as 0xRRGGBB, so this one has to appear in the fields as 0, 255, 0.
    // Likewise 0xC08040 appears as 192, 128, 64.
    ormic.setProfile("TEXTCOLOUR", longBytes(0x00FF00));
    ormic.setProfile("LINECOLOUR", longBytes(0x102030));
    ormic.setProfile("BACKCOLOUR", longBytes(0xC08040));
    mainWindowOffScreen();
    const std::string shot = screenshotPath("colours.png");
    runFromMenu(openMenuItem('c') +
                Script{dumpTo("colours.txt"), "screenshot " + shot, click(IDC_COLOURS_CANCEL)});
    const DumpWindow& colours = topmost("colours.txt");
    EXPECT_EQ(colours.id, IDD_COLOURS);
    expectFields(colours, {"0", "255", "0", "16", "32", "48", "192", "128", "64"});
    const Picture picture = readPng(shot);
    // The tree would be drawn in the same three colours; with the main window moved away, a high
    // count can come from the samples.
    for (std::uint32_t colour : {0x00FF00u, 0x102030u, 0xC08040u})
        EXPECT_GT(countPixels(picture, colour), SAMPLE_PELS) << std::hex << colour;
}

TEST_F(SettingsDialogs, TestShowsTheTypedColoursAndCancelKeepsTheSavedOnes) {
    ormic.setProfile("TEXTCOLOUR", longBytes(0x00FF00));
    mainWindowOffScreen();
    const std::string typed = ormic.path("typed.png");
    const std::string tested = screenshotPath("colours-test.png");
    // The two screenshots are taken on either side of the click on Test, so that they differ by
    // its effect. The dialog is then cancelled and opened again in the same run to see which
    // colour it starts from.
    runFromMenu(openMenuItem('c') + typeTextColour("200", "16", "8") +
                Script{"screenshot " + typed, click(IDC_COLOURS_TEST), "screenshot " + tested,
                       click(IDC_COLOURS_CANCEL)} +
                openMenuItem('c') + Script{dumpTo("reopened.txt"), click(IDC_COLOURS_CANCEL)});
    // Typing alone repaints nothing; Test does.
    EXPECT_LT(countPixels(readPng(typed), 0xC81008), SAMPLE_PELS);
    // 200, 16, 8 is 0xC81008. The new colour must be there and the old one gone, which shows that
    // the sample was repainted and not just added to.
    EXPECT_GT(countPixels(readPng(tested), 0xC81008), SAMPLE_PELS);
    EXPECT_LT(countPixels(readPng(tested), 0x00FF00), SAMPLE_PELS);
    expectFields(topmost("reopened.txt"), {"0", "255", "0"});
    EXPECT_EQ(ormic.profileValue("TEXTCOLOUR"), longBytes(0x00FF00));
}

// One row of typed numbers with the three places where the result shows: the profile, the labels
// of the tree and the fields of the reopened dialog.
struct PackedCase {
    const char* name;
    std::vector<std::string> typed; // text red, green, blue
    std::uint32_t saved;
    const char* drawn; // as the trace writes the label colour
    std::vector<std::string> reopened;
    const char* ok; // the step that presses "~OK"
};

// SettingsDialogs is already a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ColoursOk : public SettingsDialogs, public testing::WithParamInterface<PackedCase> {};

TEST_P(ColoursOk, TakesTheTypedNumbersPackedAsTheyCome) {
    const PackedCase& c = GetParam();
    // The red of 64 makes a kept component visible: with red left empty and 7 and 9 typed, the
    // result is 0x400709, where a field read as 0 would give 0x000709.
    ormic.setProfile("TEXTCOLOUR", longBytes(0x400000)); // what a field that holds no number keeps
    runFromMenu(openMenuItem('c') + typeTextColour(c.typed[0], c.typed[1], c.typed[2]) +
                Script{c.ok} + openMenuItem('c') +
                Script{dumpTo("reopened.txt"), click(IDC_COLOURS_CANCEL)});
    const DumpWindow& reopened = topmost("reopened.txt");
    EXPECT_EQ(reopened.control(IDC_TEXT_RED).text, c.reopened[0]);
    EXPECT_EQ(reopened.control(IDC_TEXT_GREEN).text, c.reopened[1]);
    EXPECT_EQ(reopened.control(IDC_TEXT_BLUE).text, c.reopened[2]);
    // If no pass drew a label this loop has nothing to check, but lastDrawnPass() has then already
    // recorded a failure.
    for (const TraceText& label : lastDrawnPass().texts)
        EXPECT_EQ(label.colour, c.drawn) << label.text;
    const auto saved = ormic.profileValue("TEXTCOLOUR");
    // The value may be missing from the profile, and it must not be dereferenced in that case.
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(longFrom(*saved), c.saved);
}

// Blue goes in whole: 256 is 0x100, so its 1 lands in the green byte and the dialog reopens with
// green 1, blue 0. Green is cut first: 300 is 0x12C, and the 0x2C that remains is 44. The 273 in
// the click steps has to stay the id of "~OK".
INSTANTIATE_TEST_SUITE_P(Numbers, ColoursOk,
                         testing::Values(
                             // A blue of 256 carries into green.
                             PackedCase{"BlueCarries",
                                        {"0", "0", "256"},
                                        0x000100,
                                        "#000100",
                                        {"0", "1", "0"},
                                        "click-dialog 273"},
                             // Only the low 8 bits of a green count.
                             PackedCase{"GreenWraps",
                                        {"0", "300", "0"},
                                        0x002C00,
                                        "#002C00",
                                        {"0", "44", "0"},
                                        "click-dialog 273"},
                             // Enter in an entry field presses the default button, "~OK".
                             PackedCase{"EnterInAField",
                                        {"18", "52", "86"},
                                        0x123456,
                                        "#123456",
                                        {"18", "52", "86"},
                                        "key Enter"},
                             // An empty field keeps the component it had.
                             PackedCase{"EmptyKeepsTheComponent",
                                        {"", "7", "9"},
                                        0x400709,
                                        "#400709",
                                        {"64", "7", "9"},
                                        "click-dialog 273"},
                             // So does a typo.
                             PackedCase{"TypoKeepsTheComponent",
                                        {"1o", "7", "9"},
                                        0x400709,
                                        "#400709",
                                        {"64", "7", "9"},
                                        "click-dialog 273"},
                             // A typed 0 is a 0.
                             PackedCase{"ZeroIsZero",
                                        {"0", "7", "9"},
                                        0x000709,
                                        "#000709",
                                        {"0", "7", "9"},
                                        "click-dialog 273"}),
                         [](const testing::TestParamInfo<PackedCase>& info) {
                             // The name becomes part of the test's name, so it must be unique
                             // among the cases and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// Tab into a field selects its number, so typing replaces it.
TEST_F(SettingsDialogs, TypingIntoAFieldReachedByTabReplacesItsNumber) {
    // The old red is 0x49, or 73. If typing added to it instead of replacing it, the field would
    // hold something like 7312 and not 12.
    ormic.setProfile("TEXTCOLOUR", longBytes(0x490000));
    // typeFields() is not used here: its End and Backspaces would empty the field and hide whether
    // Tab had selected the number.
    runFromMenu(openMenuItem('c') + Script(4, "key Tab") + Script{"type 12"} +
                Script{click(IDC_COLOURS_OK)} + openMenuItem('c') +
                Script{dumpTo("reopened.txt"), click(IDC_COLOURS_CANCEL)});
    expectFields(topmost("reopened.txt"), {"12", "0", "0"});
    EXPECT_EQ(ormic.profileValue("TEXTCOLOUR"), longBytes(0x0C0000));
}

TEST_F(SettingsDialogs, EscapeDoesNotCloseTheColours) {
    // The second dump is needed as well: it shows that the dialog was still working after Escape
    // and that Cancel does close it.
    runFromMenu(openMenuItem('c') + Script{"key Escape", dumpTo("escaped.txt"),
                                           click(IDC_COLOURS_CANCEL), dumpTo("cancelled.txt")});
    EXPECT_EQ(topmost("escaped.txt").id, IDD_COLOURS);
    EXPECT_FALSE(ormic.dump("cancelled.txt").hasWindow(IDD_COLOURS));
}

// On a 16-colour display the samples show the nearest colours of the
// default table, the same that the tree is drawn in.
TEST_F(SettingsDialogs, SixteenColourSamplesMatchTheTree) {
    ormic.environment["PM_COLORS"] = "16";
    // With these in-between values a sample can match the tree only if both were brought to the
    // same table colour; the saved values themselves are not what is looked for.
    ormic.setProfile("TEXTCOLOUR", longBytes(0x10E010));
    ormic.setProfile("LINECOLOUR", longBytes(0xE01010));
    ormic.setProfile("BACKCOLOUR", longBytes(0x10E0E0));
    mainWindowOffScreen();
    const std::string shot = screenshotPath("colours-16.png");
    runFromMenu(openMenuItem('c') + Script{"screenshot " + shot, click(IDC_COLOURS_CANCEL)});
    const TracePass& pass = lastDrawnPass();
    // front() must not be called on an empty list. The labels need no check of their own: the pass
    // was chosen for having some, and the empty one returned on failure stops here.
    ASSERT_FALSE(pass.fills.empty());
    ASSERT_FALSE(pass.lines.empty());
    const Picture picture = readPng(shot);
    for (const std::string& drawn :
         {pass.texts.front().colour, pass.lines.front(), pass.fills.front()}) {
        // The trace writes a colour as "#" and six hex digits, so the first character is dropped
        // before the rest is read in base 16.
        const auto colour = static_cast<std::uint32_t>(std::stoul(drawn.substr(1), nullptr, 16));
        EXPECT_GT(countPixels(picture, colour), SAMPLE_PELS) << drawn;
    }
}

// ------------------------------------------------------------------- Font

struct FontDump {
    std::vector<std::string> faces, sizes;
    int face = -2, size = -2;
};

// Copies the lists and selections out of the window, so the result stays usable while later dumps
// are read.
FontDump fontLists(const DumpWindow& font) {
    return FontDump{font.control(IDC_FACE_LIST).items, font.control(IDC_SIZE_LIST).items,
                    font.control(IDC_FACE_LIST).selected, font.control(IDC_SIZE_LIST).selected};
}

// The trace's font line for a face and a "N point" entry.
std::string fontLine(const std::string& face, const std::string& sizeEntry) {
    // stoi stops at the blank, so "12 point" gives 12. The trace counts in tenths of a point,
    // hence 120 in the line.
    return "\"" + face + "\" " + std::to_string(std::stoi(sizeEntry) * 10);
}

// Starts from a saved font that the dialog does not select when it opens. A test can therefore
// tell a font that was taken from one that was left alone.
class FontDialogs : public SettingsDialogs {
  protected:
    void SetUp() override {
        SettingsDialogs::SetUp();
        // Neither the first face nor its first size.
        std::vector<std::uint8_t> face(80, 0);
        // Copies the four letters without a terminator; the zeros already in the 80 bytes end the
        // name.
        std::copy_n("Helv", 4, face.begin());
        ormic.setProfile("FONTFACE", face);
        ormic.setProfile("FONTSIZE", shortBytes(120));
    }
    // The first pass comes before any dialog step, so this is the font the program started with.
    // An empty string stands for no font, and it matches none of the expected lines.
    std::string firstFont() {
        const std::vector<TracePass> all = ormic.passes();
        if (all.empty() || all.front().fonts.empty())
            return "";
        return all.front().fonts.front();
    }
    std::string lastFont() {
        const TracePass& pass = lastDrawnPass();
        return pass.fonts.empty() ? "" : pass.fonts.back();
    }
    // The whole 80 bytes: the name, then nothing but zeros.
    void expectSavedFace(const std::string& face) {
        const auto saved = ormic.profileValue("FONTFACE");
        ASSERT_TRUE(saved.has_value());
        // Comparing all the bytes also catches the tail of an earlier, longer name. The face must
        // fit into the 80 bytes.
        std::vector<std::uint8_t> expected(80, 0);
        std::copy(face.begin(), face.end(), expected.begin());
        EXPECT_EQ(*saved, expected);
    }
};

TEST_F(FontDialogs, FirstOpeningSelectsTheFirstFaceAndSizeAndOkTakesThem) {
    runFromMenu(openMenuItem('f') + Script{dumpTo("font.txt"),
                                           "screenshot " + screenshotPath("font.png"),
                                           click(DID_OK)});
    const DumpWindow& font = topmost("font.txt");
    EXPECT_EQ(font.id, IDD_FONT);
    const FontDump lists = fontLists(font);
    // The checks below index both lists at 0, so an empty list has to end the test here.
    ASSERT_FALSE(lists.faces.empty());
    ASSERT_FALSE(lists.sizes.empty());
    EXPECT_EQ(lists.face, 0);
    EXPECT_EQ(lists.size, 0);
    for (const std::string& size : lists.sizes)
        EXPECT_NE(size.find(" point"), std::string::npos) << size;
    // The saved font was in use until "~OK": opening the dialog selects the first entries but does
    // not apply them.
    EXPECT_EQ(firstFont(), "\"Helv\" 120");
    EXPECT_EQ(lastFont(), fontLine(lists.faces[0], lists.sizes[0]));
    expectSavedFace(lists.faces[0]);
    EXPECT_EQ(ormic.profileValue("FONTSIZE"),
              shortBytes(static_cast<std::uint16_t>(std::stoi(lists.sizes[0]) * 10)));
}

TEST_F(FontDialogs, ASelectedFaceAndSizeBecomeTheFont) {
    // The focus starts on the dialog: Tab reaches the face list, then the sizes.
    runFromMenu(openMenuItem('f') + Script{"key Tab", "key End", "key Tab", "key Down",
                                           dumpTo("chosen.txt"), click(DID_OK)});
    const FontDump lists = fontLists(topmost("chosen.txt"));
    ASSERT_GE(lists.faces.size(), 2u);
    // Down on a list with one size would stay at index 0, and sizes[1] would not exist.
    ASSERT_GE(lists.sizes.size(), 2u);
    EXPECT_EQ(lists.face, static_cast<int>(lists.faces.size()) - 1);
    EXPECT_EQ(lists.size, 1);
    EXPECT_EQ(lastFont(), fontLine(lists.faces.back(), lists.sizes[1]));
    expectSavedFace(lists.faces.back());
}

TEST_F(FontDialogs, CancelKeepsTheFontAndTheNextOpeningReturnsToThatFace) {
    runFromMenu(openMenuItem('f') +
                Script{"key Tab", "key End", "key Tab", "key Down", dumpTo("chosen.txt"),
                       click(DID_CANCEL)} +
                openMenuItem('f') + Script{dumpTo("reopened.txt"), "key Escape"});
    const FontDump chosen = fontLists(topmost("chosen.txt"));
    const FontDump reopened = fontLists(topmost("reopened.txt"));
    // The face chosen before Cancel is selected again, while the size, moved to the second entry
    // before, is back at the first. The tree and the profile still have the old font.
    EXPECT_EQ(reopened.face, chosen.face);
    EXPECT_EQ(reopened.sizes, chosen.sizes);
    EXPECT_EQ(reopened.size, 0);
    EXPECT_EQ(lastFont(), firstFont());
    EXPECT_EQ(ormic.profileValue("FONTSIZE"), shortBytes(120));
}

TEST_F(FontDialogs, EnterOnTheFaceListReturnsTheSizesToTheFirst) {
    runFromMenu(openMenuItem('f') + Script{"key Tab", "key Down", "key Tab", "key Down", "key Down",
                                           dumpTo("moved.txt"), "key Shift+Tab", "key Enter",
                                           dumpTo("entered.txt"), click(DID_OK)});
    const FontDump moved = fontLists(topmost("moved.txt"));
    // The two Downs need at least three sizes to reach index 2.
    ASSERT_GE(moved.sizes.size(), 3u);
    EXPECT_EQ(moved.face, 1);
    EXPECT_EQ(moved.size, 2);
    // This dump still shows the font lists, so Enter on the face list did not press the default
    // button. The sizes went back to index 0 and the face stayed at 1.
    const FontDump entered = fontLists(topmost("entered.txt"));
    EXPECT_EQ(entered.face, 1);
    EXPECT_EQ(entered.size, 0);
    EXPECT_EQ(lastFont(), fontLine(entered.faces[1], entered.sizes[0]));
}

// The index of the next item after `from` that starts with `letter`,
// case-blind and wrapping round; `from` when none does.
int nextStartingWith(const std::vector<std::string>& items, int from, char letter) {
    const int count = static_cast<int>(items.size());
    // Starts one past `from` and takes in `from` itself last. With Courier, Helv, Times and from =
    // 0, the letter c tries 1, 2 and then 0. An empty list skips the loop, so there is no
    // remainder by 0.
    for (int step = 1; step <= count; ++step) {
        const int at = (from + step) % count;
        // tolower is undefined for a negative char, which a letter outside ASCII can be, hence the
        // casts.
        if (!items[at].empty() && std::tolower(static_cast<unsigned char>(items[at][0])) ==
                                      std::tolower(static_cast<unsigned char>(letter)))
            return at;
    }
    return from;
}

// On the face list, "o" and "c" are the list's, not "~OK"'s and "~Cancel"'s.
TEST_F(FontDialogs, LettersTypedIntoTheFaceListSelectAFaceAndPressNoButton) {
    // The second "s" has to move on from the face the first one found, or come back to it if no
    // other starts with s.
    runFromMenu(openMenuItem('f') + Script{"key Tab", "type o", dumpTo("o.txt"), "type C",
                                           dumpTo("c.txt"), "type s", "type s", dumpTo("s.txt"),
                                           click(DID_CANCEL)});
    const FontDump o = fontLists(topmost("o.txt"));
    ASSERT_GE(o.faces.size(), 2u);
    // The search starts at 0 because the dialog opens with the first face selected. Each later
    // expectation starts from the face the previous letter left.
    EXPECT_EQ(o.face, nextStartingWith(o.faces, 0, 'o'));
    const FontDump c = fontLists(topmost("c.txt"));
    EXPECT_EQ(c.face, nextStartingWith(c.faces, o.face, 'c'));
    const FontDump s = fontLists(topmost("s.txt"));
    EXPECT_EQ(s.face, nextStartingWith(s.faces, nextStartingWith(s.faces, c.face, 's'), 's'));
    // Nothing was committed.
    EXPECT_EQ(lastFont(), "\"Helv\" 120");
    EXPECT_EQ(ormic.profileValue("FONTSIZE"), shortBytes(120));
}

// The default button follows the focus among the push buttons and goes
// back to "~Cancel" when the focus leaves them; Enter presses the focused one.
TEST_F(FontDialogs, TheDefaultButtonFollowsTheFocus) {
    // The Tabs go from the face list to the sizes, to "~Cancel", to "~OK" and then off the
    // buttons. Shift+Tab goes back to "~OK" for the Enter.
    runFromMenu(openMenuItem('f') + Script{"key Tab", dumpTo("list.txt"), "key Tab", "key Tab",
                                           dumpTo("cancel.txt"), "key Tab", dumpTo("ok.txt"),
                                           "key Tab", dumpTo("back.txt"), "key Shift+Tab",
                                           "key Enter", dumpTo("after.txt")});
    const struct {
        const char* dump;
        bool cancel, ok;
    } cases[] = {{"list.txt", true, false},
                 {"cancel.txt", true, false},
                 {"ok.txt", false, true},
                 {"back.txt", true, false}};
    for (const auto& c : cases) {
        const DumpWindow& font = topmost(c.dump);
        EXPECT_EQ(font.control(DID_CANCEL).isDefault, c.cancel) << c.dump;
        EXPECT_EQ(font.control(DID_OK).isDefault, c.ok) << c.dump;
    }
    // Enter on the focused "~OK" took the font.
    EXPECT_FALSE(ormic.dump("after.txt").hasWindow(IDD_FONT));
    // The lists were left on their first face and size, which are not the saved ones, so taking
    // them has to change the font.
    EXPECT_NE(lastFont(), "\"Helv\" 120");
}

// "~Cancel" is the default button: Enter on the dialog itself cancels.
TEST_F(FontDialogs, EnterAndEscapeOnTheDialogCancel) {
    for (const char* key : {"key Enter", "key Escape"}) {
        SCOPED_TRACE(key);
        // Each key gets a run of its own. Both are expected to change nothing, so the second run
        // starts from the same saved font as the first.
        runFromMenu(openMenuItem('f') + Script{key, dumpTo("after.txt")});
        EXPECT_FALSE(ormic.dump("after.txt").hasWindow(IDD_FONT));
        EXPECT_EQ(lastFont(), "\"Helv\" 120");
    }
}

// ---------------------------------------------------------------- Refresh

Script typeInterval(const std::string& text) {
    Script steps{click(IDC_INTERVAL), "key End"};
    // The longest interval has five digits, so six Backspaces clear it.
    steps.insert(steps.end(), 6, "key Backspace");
    if (!text.empty())
        steps.push_back("type " + text);
    return steps;
}

class RefreshDialogs : public SettingsDialogs {
  protected:
    void SetUp() override {
        SettingsDialogs::SetUp();
        // 7 differs from the typed numbers in these tests, so an interval that was kept cannot be
        // mistaken for one that was taken.
        ormic.setProfile("INTERVAL", shortBytes(7));
    }
};

TEST_F(RefreshDialogs, OpensOnTheCurrentIntervalWithOnSelected) {
    runFromMenu(openMenuItem('r') + Script{dumpTo("refresh.txt"),
                                           "screenshot " + screenshotPath("refresh.png"),
                                           click(IDC_REFRESH_CANCEL)});
    const DumpWindow& refresh = topmost("refresh.txt");
    EXPECT_EQ(refresh.id, IDD_REFRESH);
    EXPECT_EQ(refresh.control(IDC_INTERVAL).text, "7");
    EXPECT_TRUE(refresh.control(IDC_REFRESH_ON).checked);
    EXPECT_FALSE(refresh.control(IDC_REFRESH_OFF).checked);
}

// "Off" takes effect as it is clicked; the interval only with "~OK".
TEST_F(RefreshDialogs, CancelKeepsOffButNotTheTypedInterval) {
    // "Off" is clicked before the cancelled typing, and the dialog is reopened in the same run, so
    // one dump shows both what survived and what did not.
    runFromMenu(openMenuItem('r') + Script{click(IDC_REFRESH_OFF)} + typeInterval("9") +
                Script{click(IDC_REFRESH_CANCEL)} + openMenuItem('r') +
                Script{dumpTo("reopened.txt"), click(IDC_REFRESH_CANCEL)});
    const DumpWindow& reopened = topmost("reopened.txt");
    EXPECT_TRUE(reopened.control(IDC_REFRESH_OFF).checked);
    EXPECT_FALSE(reopened.control(IDC_REFRESH_ON).checked);
    EXPECT_EQ(reopened.control(IDC_INTERVAL).text, "7");
    EXPECT_EQ(ormic.profileValue("INTERVAL"), shortBytes(7));
}

struct IntervalCase {
    const char* name;
    const char* typed;
    std::uint16_t saved;
};

class RefreshOk : public RefreshDialogs, public testing::WithParamInterface<IntervalCase> {};

// With refresh off, an interval of 0 requests nothing, so the run can end.
TEST_P(RefreshOk, SavesTheTypedIntervalAfterTheProgramCloses) {
    // typeInterval() leaves the focus in the field, where Enter presses "~OK". Refresh goes off
    // before a number is typed, so the case of 0 does not take effect with refresh on.
    runFromMenu(openMenuItem('r') + Script{click(IDC_REFRESH_OFF)} +
                typeInterval(GetParam().typed) + Script{"key Enter"} + openMenuItem('r') +
                Script{dumpTo("reopened.txt"), click(IDC_REFRESH_CANCEL)});
    const DumpWindow& reopened = topmost("reopened.txt");
    EXPECT_EQ(reopened.control(IDC_INTERVAL).text, std::to_string(GetParam().saved));
    EXPECT_TRUE(reopened.control(IDC_REFRESH_OFF).checked);
    // Read after the program has ended, as the interval is written when it closes; the reopened
    // dialog shows the value in use before that.
    EXPECT_EQ(ormic.profileValue("INTERVAL"), shortBytes(GetParam().saved));
}

// A bad entry is refused as a whole: "2.5" does not become 2, nor "0x10" 0 or 16. 65535 is the
// largest number that fits 16 bits, and 65536 does not wrap to 0.
INSTANTIATE_TEST_SUITE_P(
    Intervals, RefreshOk,
    // A field that holds no unsigned 16-bit number keeps the interval (7);
    // a typed 0 is the interval 0.
    testing::Values(IntervalCase{"Number", "5", 5}, IntervalCase{"Largest", "65535", 65535},
                    IntervalCase{"Zero", "0", 0}, IntervalCase{"NotANumber", "abc", 7},
                    IntervalCase{"Empty", "", 7}, IntervalCase{"Fraction", "2.5", 7},
                    IntervalCase{"Negative", "-5", 7}, IntervalCase{"Hexadecimal", "0x10", 7},
                    IntervalCase{"TooLarge", "65536", 7}),
    [](const testing::TestParamInfo<IntervalCase>& info) { return std::string(info.param.name); });

// A click into the interval selects it, so typing replaces it.
TEST_F(RefreshDialogs, TypingIntoTheIntervalAfterAClickReplacesIt) {
    // No Backspaces here, unlike in typeInterval(): without the selection the 12 would join the 7
    // already there.
    runFromMenu(openMenuItem('r') +
                Script{click(IDC_REFRESH_OFF), click(IDC_INTERVAL), "type 12", "key Enter"});
    EXPECT_EQ(ormic.profileValue("INTERVAL"), shortBytes(12));
}

TEST_F(RefreshDialogs, OnSwitchesRefreshBackOn) {
    ormic.setProfile("INTERVAL", shortBytes(30));
    // Three openings in one run: the first leaves refresh off, the second turns it on again, and
    // the third shows the state that resulted.
    runFromMenu(openMenuItem('r') + Script{click(IDC_REFRESH_OFF), click(DID_OK)} +
                openMenuItem('r') + Script{click(IDC_REFRESH_ON), click(DID_OK)} +
                openMenuItem('r') + Script{dumpTo("reopened.txt"), click(IDC_REFRESH_CANCEL)});
    const DumpWindow& reopened = topmost("reopened.txt");
    EXPECT_TRUE(reopened.control(IDC_REFRESH_ON).checked);
    EXPECT_FALSE(reopened.control(IDC_REFRESH_OFF).checked);
}

TEST_F(RefreshDialogs, EscapeDoesNotCloseIt) {
    runFromMenu(openMenuItem('r') + Script{"key Escape", dumpTo("escaped.txt"),
                                           click(IDC_REFRESH_CANCEL), dumpTo("cancelled.txt")});
    EXPECT_EQ(topmost("escaped.txt").id, IDD_REFRESH);
    EXPECT_FALSE(ormic.dump("cancelled.txt").hasWindow(IDD_REFRESH));
}

// ------------------------------------------------------------------ About

TEST_F(SettingsDialogs, TheAboutBoxShowsTheProgramAndClosesEveryWay) {
    // The tilde in "~OK" marks its letter, so "o" alone presses it. Each way of closing needs a
    // whole run, because the box is gone afterwards.
    for (const char* close : {"click-dialog 1", "key Enter", "key Escape", "key o"}) {
        SCOPED_TRACE(close);
        runFromMenu(openMenuItem('a') + Script{dumpTo("about.txt"),
                                               "screenshot " + screenshotPath("about.png"), close,
                                               dumpTo("closed.txt")});
        const DumpWindow& about = topmost("about.txt");
        EXPECT_EQ(about.id, IDD_ABOUT);
        std::vector<std::string> texts;
        for (const DumpControl& c : about.controls)
            texts.push_back(c.text);
        // Comparing the complete list in order also catches a control that is missing, added or
        // moved.
        EXPECT_EQ(texts, (std::vector<std::string>{"Ormic v1.62",
                                                   "A Graphical View of Processes Running in Linux",
                                                   "Linux edition by the ormic project",
                                                   "Report problems to the ormic project", "~OK"}));
        EXPECT_FALSE(ormic.dump("closed.txt").hasWindow(IDD_ABOUT));
    }
}

} // namespace
