// Finding processes by name or id, and labels that carry the ids, on the real
// ormic with a hand-made snapshot.
#include "COLOUR.h"
#include "OrmicRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The colours expected when the profile sets none: a plain label is drawn in TEXT_COLOUR, and a
// highlighted one in BACK_COLOUR on a box of TEXT_COLOUR. highlighted() compares with both, so a
// test that stores other colours in the profile cannot use it.
constexpr const char* TEXT_COLOUR = "#49FF00";
constexpr const char* BACK_COLOUR = "#492400";

// init (1) with worker (31 = 0x1f) and two bash (50, 51); worker has
// workhorse (40) and helper (41 = 0x29). No name holds a digit.
BufferBuilder findSnapshot() {
    BufferBuilder b;
    const struct {
        std::uint16_t pid, parent;
        const char* name;
    } processes[] = {{1, 0, "init"},     {31, 1, "worker"}, {40, 31, "workhorse"},
                     {41, 31, "helper"}, {50, 1, "bash"},   {51, 1, "bash"}};
    std::uint16_t handle = 1;
    for (const auto& p : processes)
        b.process(p.pid, p.parent, 1, handle++);
    // The count starts again at 1 and runs over the same array in the same order, so each module
    // gets the handle given to its process: worker is second in both loops, so handle 2 ties
    // process 31 to its name.
    handle = 1;
    for (const auto& p : processes)
        b.module(handle++, p.name);
    for (const auto& p : processes)
        b.thread(p.pid, 1, 0x200, 2);
    b.end();
    return b;
}

// Lets a script be written as a sum of step lists. The left list is taken by value and extended,
// so the operands stay unchanged. A bare brace list cannot be an operand of +, which is why
// literal steps are wrapped in Names{...}.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Ctrl+F, the text, Enter.
std::vector<std::string> findSteps(const std::string& text) {
    // Can be used again in the same run without erasing first, because the text the dialog offers
    // is selected and typing replaces it.
    return {"key Ctrl+F", "type " + text, "key Enter"};
}

// Backspaces to clear the offered text, so the count is that text's length: 4 for "work", 3 for "r
// 3". It must not be negative, since the cast would turn it into a huge size.
std::vector<std::string> erase(int characters) {
    return std::vector<std::string>(static_cast<std::size_t>(characters), "key Backspace");
}

// The labels a pass draws highlighted, sorted; each must stand on a box of
// the text colour that holds its start point.
std::vector<std::string> highlighted(const TracePass& pass) {
    std::vector<std::string> names;
    for (const TraceText& text : pass.texts) {
        // A highlighted label is known by its colour alone. Any other label must have the plain
        // text colour, so a third colour fails here instead of being passed over.
        if (text.colour != BACK_COLOUR) {
            EXPECT_EQ(text.colour, TEXT_COLOUR) << text.text;
            continue;
        }
        names.push_back(text.text);
        // The box must begin exactly at the label's x and reach past it, with y strictly between
        // bottom and top. Y grows upwards, so bottom is the smaller number.
        const bool onBox = std::any_of(pass.filled.begin(), pass.filled.end(), [&](const auto& f) {
            return f.colour == TEXT_COLOUR && f.left == text.x && f.bottom < text.y &&
                   f.top > text.y && f.right > text.x;
        });
        EXPECT_TRUE(onBox) << text.text << " has no box of the text colour under it";
    }
    // As many boxes as highlighted labels: this catches a box left behind without a label, and two
    // labels that share one box, which the check in the loop would accept.
    const auto boxes = std::count_if(pass.filled.begin(), pass.filled.end(),
                                     [](const TraceFill& f) { return f.colour == TEXT_COLOUR; });
    EXPECT_EQ(static_cast<std::size_t>(boxes), names.size());
    // Sorting frees the tests from the drawing order. Duplicates stay, so both bash processes must
    // show up as two entries.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> labels(const TracePass& pass) {
    std::vector<std::string> names;
    for (const TraceText& text : pass.texts)
        names.push_back(text.text);
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;

// Each test gets its own OrmicRun, but the runs within a test share it, and with it the profile: a
// setting saved by one run is in force at the next. The trace is that of the latest run only, so
// read passes before starting another.
class FindDialog : public testing::Test {
  protected:
    OrmicRun ormic;
    void SetUp() override {
        ormic.useSnapshot(findSnapshot());
        ormic.setProfile("INTERVAL", shortBytes(3600)); // no timed refresh gets in the way
    }
    // Runs the steps after the first paint and closes the program.
    void runSteps(const std::vector<std::string>& steps) {
        // Waiting for the first paint guarantees a drawn window before any key arrives, and F3 is
        // the shortcut of the Exit item. A failed ASSERT here leaves only runSteps, not the test
        // that called it, so the tests still check topmost() before they use it.
        ASSERT_EQ(ormic.run(std::vector<std::string>{"wait-paint"} + steps + Names{"key F3"}), 0)
            << ormic.output;
    }
    std::string dumpTo(const std::string& name) { return "dump " + ormic.path(name); }
    TracePass lastPass() {
        // With no pass recorded the test fails but carries on with an empty one, as back() on an
        // empty vector is undefined.
        const std::vector<TracePass> passes = ormic.passes();
        EXPECT_FALSE(passes.empty());
        return passes.empty() ? TracePass{} : passes.back();
    }
};

TEST_F(FindDialog, PartOfANameHighlightsEveryMatchAndOpensNoOtherDialog) {
    const struct {
        const char* text;
        Names matches;
    } cases[] = {
        {"work", {"worker", "workhorse"}},
        {"WoRK", {"worker", "workhorse"}}, // case-blind
        {"bash", {"bash", "bash"}},
        {"h", {"bash", "bash", "helper", "workhorse"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Several matches only highlight, so the dump taken after Enter must show neither the Find
        // dialog nor any process information. The text may stand anywhere in a name: "h" finds
        // both bash, helper and workhorse, but not init or worker.
        runSteps(findSteps(c.text) + Names{dumpTo("after.txt")});
        const Dump after = ormic.dump("after.txt");
        ASSERT_NE(after.topmost(), nullptr);
        EXPECT_FALSE(after.hasWindow(IDD_FIND));
        EXPECT_FALSE(after.hasWindow(IDD_PROCESSINFO));
        EXPECT_EQ(highlighted(lastPass()), c.matches);
        // Labels that do not match must still be drawn, so all six processes are counted.
        EXPECT_EQ(labels(lastPass()).size(), 6u);
    }
}

// A number is compared with the whole id, in decimal or in hex with either case of x and with
// leading zeros: 0x29 is 41 and 0x01f is 31. "1" finds init alone, although 31, 41 and 51 also
// contain that digit.
TEST_F(FindDialog, ASingleMatchOpensItsProcessInformationAtOnce) {
    const struct {
        std::vector<std::string> typing;
        const char* name;
        const char* pid;
    } cases[] = {
        {{"type 41"}, "helper", "41"},
        {{"type 0x29"}, "helper", "41"},
        {{"type 0X1F"}, "worker", "31"},
        {{"type 0x01f"}, "worker", "31"},
        {{"type 1"}, "init", "1"},
        {{"type HELP"}, "helper", "41"},
        // Blanks around the text do not count.
        {{"key Space", "type horse", "key Space"}, "workhorse", "40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.typing.back());
        // The first dump is taken while the process information is open; Escape then closes it,
        // and the second dump and the last paint show the main window afterwards.
        runSteps(Names{"key Ctrl+F"} + c.typing +
                 Names{"key Enter", dumpTo("info.txt"), "key Escape", dumpTo("after.txt")});
        const Dump info = ormic.dump("info.txt");
        ASSERT_NE(info.topmost(), nullptr);
        EXPECT_EQ(info.topmost()->id, IDD_PROCESSINFO);
        EXPECT_FALSE(info.hasWindow(IDD_FIND));
        EXPECT_EQ(info.topmost()->control(IDC_PROCESS_NAME).text, c.name);
        EXPECT_EQ(info.topmost()->control(IDC_PID).text, c.pid);
        EXPECT_FALSE(ormic.dump("after.txt").hasWindow(IDD_PROCESSINFO));
        // The one match stays highlighted once its information is closed.
        EXPECT_EQ(highlighted(lastPass()), Names{c.name});
    }
}

TEST_F(FindDialog, NoMatchKeepsTheDialogOpenSaysSoAndKeepsTheHighlight) {
    // Both Finds must happen in one run: the first sets the highlight that the failed second one
    // has to leave alone. The four Backspaces clear the offered "work".
    runSteps(findSteps("work") + Names{"key Ctrl+F"} + erase(4) +
             Names{"type zzz", "key Enter", dumpTo("none.txt"),
                   "screenshot " + screenshotPath("find-no-match.png"), "key Escape",
                   dumpTo("cancelled.txt")});
    const Dump none = ormic.dump("none.txt");
    ASSERT_NE(none.topmost(), nullptr);
    EXPECT_EQ(none.topmost()->id, IDD_FIND);
    EXPECT_EQ(none.topmost()->control(IDC_FIND_TEXT).text, "zzz");
    EXPECT_EQ(none.topmost()->control(IDC_FIND_MESSAGE).text, "No process matches \"zzz\".");
    EXPECT_FALSE(ormic.dump("cancelled.txt").hasWindow(IDD_FIND));
    // The failed Find changed nothing: the matches of the one before stay.
    EXPECT_EQ(highlighted(lastPass()), (Names{"worker", "workhorse"}));
}

TEST_F(FindDialog, NoMatchForAnIdEither) {
    // 99 and 0x99 (153) are well formed but belong to no process. "0x" and "0xzz" have no valid
    // hex digits, "-31" must not be taken for 31, and 99999999999 does not fit in 32 bits and must
    // not wrap round to some id.
    for (const char* text : {"99", "0x99", "0x", "0xzz", "-31", "99999999999"}) {
        SCOPED_TRACE(text);
        runSteps(findSteps(text) + Names{dumpTo("none.txt"), "key Escape"});
        const Dump none = ormic.dump("none.txt");
        ASSERT_NE(none.topmost(), nullptr);
        EXPECT_EQ(none.topmost()->id, IDD_FIND);
        EXPECT_EQ(none.topmost()->control(IDC_FIND_MESSAGE).text,
                  "No process matches \"" + std::string(text) + "\".");
        EXPECT_EQ(highlighted(lastPass()), Names{});
    }
}

TEST_F(FindDialog, EscapeOrAnEmptyFindEndsTheHighlightAndTheTextIsOfferedAgain) {
    const struct {
        const char* what;
        std::vector<std::string> clear;
    } ways[] = {
        {"Escape in the main window", {"key Escape"}},
        {"an empty Find", Names{"key Ctrl+F"} + erase(4) + Names{"key Enter"}},
        {"a Find of blanks", Names{"key Ctrl+F"} + erase(4) + Names{"key Space", "key Enter"}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        runSteps(findSteps("work") + way.clear +
                 Names{dumpTo("cleared.txt"), "key Ctrl+F", dumpTo("reopened.txt"), "key Escape"});
        // A bare last pass would also result if the first Find had never highlighted anything, so
        // all passes are searched for one highlighted label.
        const std::vector<TracePass> passes = ormic.passes();
        const bool highlightedOnce = std::any_of(passes.begin(), passes.end(), [](const auto& p) {
            return std::any_of(p.texts.begin(), p.texts.end(),
                               [](const TraceText& t) { return t.colour == BACK_COLOUR; });
        });
        EXPECT_TRUE(highlightedOnce);
        EXPECT_EQ(highlighted(lastPass()), Names{});
        EXPECT_FALSE(ormic.dump("cleared.txt").hasWindow(IDD_FIND));
        const Dump reopened = ormic.dump("reopened.txt");
        ASSERT_NE(reopened.topmost(), nullptr);
        EXPECT_EQ(reopened.topmost()->id, IDD_FIND);
        // Escape ends the highlight but keeps the search text, while an empty or blank Find
        // replaces it with nothing. The comparison repeats the wording of the first entry in the
        // table, so the two must change together.
        const std::string offered =
            std::string(way.what) == "Escape in the main window" ? "work" : "";
        EXPECT_EQ(reopened.topmost()->control(IDC_FIND_TEXT).text, offered);
        EXPECT_EQ(reopened.topmost()->control(IDC_FIND_MESSAGE).text, "");
    }
}

// The offered text is selected: a new word typed at once replaces it.
TEST_F(FindDialog, ANewWordReplacesTheOfferedText) {
    // If the second word were added to the first, the search would be for "workbash", which
    // matches nothing, and worker and workhorse would stay highlighted.
    runSteps(findSteps("work") + findSteps("bash"));
    EXPECT_EQ(highlighted(lastPass()), (Names{"bash", "bash"}));
}

TEST_F(FindDialog, CancelChangesNothing) {
    // Button 2 is DID_CANCEL. The dialog must offer "work" when opened again, since only a Find
    // that was carried out changes the remembered text, not one that was typed and cancelled.
    runSteps(
        findSteps("work") + Names{"key Ctrl+F"} + erase(4) +
        Names{"type bash", "click-dialog 2", "key Ctrl+F", dumpTo("reopened.txt"), "key Escape"});
    EXPECT_EQ(highlighted(lastPass()), (Names{"worker", "workhorse"}));
    ASSERT_NE(ormic.dump("reopened.txt").topmost(), nullptr);
    EXPECT_EQ(ormic.dump("reopened.txt").topmost()->control(IDC_FIND_TEXT).text, "work");
}

TEST_F(FindDialog, TheMenuOffersFindAndShowIdsInTheirPlaces) {
    // Alt+O opens the pull-down and n picks Find by the letter after its tilde; f would be Font.
    // The menu has to be dumped before n closes it.
    runSteps({"key Alt+O", dumpTo("menu.txt"), "key n", dumpTo("find.txt"),
              "screenshot " + screenshotPath("find.png"), "click-dialog 2"});
    const Dump menu = ormic.dump("menu.txt");
    ASSERT_NE(menu.topmost(), nullptr);
    std::vector<std::string> items;
    for (const DumpControl& control : menu.topmost()->controls) {
        if (control.windowClass == "menu" && control.id == 0) // the open pull-down
            items.insert(items.end(), control.items.begin(), control.items.end());
    }
    EXPECT_EQ(items, (Names{"~About Ormic...", "Fi~nd...\tCtrl+F", "~Colours", "~Font", "~Refresh",
                            "~Kernel Threads", "Show ~IDs", "E~xit \tF3"}));
    const Dump find = ormic.dump("find.txt");
    ASSERT_NE(find.topmost(), nullptr);
    EXPECT_EQ(find.topmost()->id, IDD_FIND);
    EXPECT_EQ(find.topmost()->control(IDC_FIND_TEXT).text, "");
    EXPECT_EQ(find.topmost()->control(DID_OK).text, "~OK");
    EXPECT_EQ(find.topmost()->control(DID_CANCEL).text, "~Cancel");
}

// Adds nothing to the fixture; it gives the tests for ids in labels a suite name of their own.
class ShowIds : public FindDialog {};

TEST_F(ShowIds, LabelsCarryTheIdsUntilTurnedOffAndTheChoiceIsKept) {
    const Names withIds = {"bash 50", "bash 51",   "helper 41",
                           "init 1",  "worker 31", "workhorse 40"};
    const Names plain = {"bash", "bash", "helper", "init", "worker", "workhorse"};
    const std::vector<std::string> showIds = {"key Alt+O", "key i"};

    // A missing key counts as off. The three runs share the profile: the first turns the ids on
    // and stores 1, the second starts with them and stores 0, and the third finds them off.
    EXPECT_FALSE(ormic.profileValue("SHOWIDS").has_value());
    runSteps(showIds);
    EXPECT_EQ(labels(ormic.passes().front()), plain);
    EXPECT_EQ(labels(lastPass()), withIds);
    EXPECT_EQ(ormic.profileValue("SHOWIDS"), shortBytes(1));

    // The next start draws the ids from its first paint, with the item checked.
    runSteps(Names{"key Alt+O", dumpTo("menu.txt"), "key Escape"} + showIds);
    EXPECT_EQ(labels(ormic.passes().front()), withIds);
    EXPECT_EQ(labels(lastPass()), plain);
    EXPECT_NE(readFile(ormic.path("menu.txt")).find("\"Show ~IDs\" checked\n"), std::string::npos);
    EXPECT_EQ(ormic.profileValue("SHOWIDS"), shortBytes(0));

    runSteps({"key Alt+O", dumpTo("menu.txt"), "key Escape"});
    EXPECT_EQ(labels(ormic.passes().front()), plain);
    EXPECT_EQ(readFile(ormic.path("menu.txt")).find("\"Show ~IDs\" checked"), std::string::npos);
}

TEST_F(ShowIds, AFindMatchesTheNameAndIdNotTheLongerLabel) {
    // "worker 31" holds "r 3", which is no part of a name.
    runSteps(Names{"key Alt+O", "key i"} + findSteps("r 3") +
             Names{dumpTo("none.txt"), "key Escape", "key Ctrl+F"} + erase(3) +
             Names{"type work", "key Enter"});
    ASSERT_NE(ormic.dump("none.txt").topmost(), nullptr);
    EXPECT_EQ(ormic.dump("none.txt").topmost()->id, IDD_FIND);
    EXPECT_EQ(highlighted(lastPass()), (Names{"worker 31", "workhorse 40"}));
}

// The click finds the label as drawn: with the ids on, a point on the id
// part of a label opens that process; with them off the same point is
// empty space.
TEST_F(ShowIds, HitTestingCoversTheLongerLabel) {
    const std::vector<std::string> showIds = {"key Alt+O", "key i"};
    runSteps(showIds);
    // The copy must outlive root, which is an iterator into its texts.
    const TracePass pass = lastPass();
    const auto root = std::find_if(pass.texts.begin(), pass.texts.end(),
                                   [](const TraceText& t) { return t.text == "init 1"; });
    ASSERT_NE(root, pass.texts.end());
    // A root's label is centred on x = 45; its right end is as far right of
    // the centre as its start is left of it.
    const long rightEnd = 45 + (45 - root->x);
    // Two units inside the right end lands on the id. With a start at x = 30 the right end is 60
    // and the click goes to 58.
    const std::string click =
        "click " + std::to_string(rightEnd - 2) + " " + std::to_string(root->y);

    // The ids are already on here without the menu steps, because the run before saved that
    // choice. In the last run the same steps turn them off before the click.
    runSteps({click, dumpTo("on.txt"), "key Escape"});
    ASSERT_NE(ormic.dump("on.txt").topmost(), nullptr);
    EXPECT_EQ(ormic.dump("on.txt").topmost()->id, IDD_PROCESSINFO);
    EXPECT_EQ(ormic.dump("on.txt").topmost()->control(IDC_PROCESS_NAME).text, "init");

    runSteps(showIds + Names{click, dumpTo("off.txt")});
    EXPECT_FALSE(ormic.dump("off.txt").hasWindow(IDD_PROCESSINFO));
}

// Settings of the Parts keep their bytes, whatever the new choices do.
TEST_F(ShowIds, TheEightKeysOfTheProfileStayAsTheyWere) {
    // Numbers are stored low byte first: 0x80, 2, 0, 0 is 640 and 0xE0, 1, 0, 0 is 480.
    const struct {
        const char* key;
        std::vector<std::uint8_t> bytes;
    } keys[] = {
        {"WINDOWPOS", {40, 0, 0, 0, 50, 0, 0, 0}},
        {"WINDOWSIZE", {0x80, 2, 0, 0, 0xE0, 1, 0, 0}},
        {"TEXTCOLOUR", longBytes(0x123456)},
        {"LINECOLOUR", longBytes(0x654321)},
        {"BACKCOLOUR", longBytes(0x010203)},
        {"INTERVAL", shortBytes(3600)},
        {"FONTFACE",
         [] {
             // The face name fills a field of 80 bytes, so "Helv" is followed by 76 zeros, and the
             // comparison covers those too.
             std::vector<std::uint8_t> face(80, 0);
             const std::string name = "Helv";
             std::copy(name.begin(), name.end(), face.begin());
             return face;
         }()},
        {"FONTSIZE", shortBytes(120)},
    };
    for (const auto& key : keys)
        ormic.setProfile(key.key, key.bytes);
    // The run uses both new features, turning on the ids and making and clearing a highlight. The
    // keys are read back after the program has ended, so anything it saves while closing is
    // checked as well.
    runSteps(Names{"key Alt+O", "key i"} + findSteps("work") + Names{"key Escape"});
    for (const auto& key : keys)
        EXPECT_EQ(ormic.profileValue(key.key), key.bytes) << key.key;
    EXPECT_EQ(ormic.profileValue("SHOWIDS"), shortBytes(1));
}

} // namespace
