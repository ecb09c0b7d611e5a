// The renderer on our platform, in this process: a window of its own, the
// platform's real fonts, and the drawing trace read back after each pass.
#include "AppSettings.h"
#include "FontCatalogue.h"
#include "HitTest.h"
#include "TempFolder.h"
#include "TraceFile.h"
#include "TreeFixture.h"
#include "TreeLayout.h"
#include "TreePaint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

// Set in main before the platform starts, and exported there as PM_TRACE, so that paintPass reads
// the same file the platform writes.
std::filesystem::path tracePath;
// Filled once by PlatformEnvironment::SetUp; the tests of this program share this one window.
HWND clientWindow = NULLHANDLE;
// What the next WM_PAINT is to draw. paintPass sets it for the length of one pass, and outside
// that it is empty.
std::function<void(HPS, const RECTL&)> painter;

// Hands a real paint pass to `painter`. A paint that comes while `painter` is empty, such as one
// caused by showing the window, still goes through WinBeginPaint and WinEndPaint, which validates
// the window.
MRESULT testWindowProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL rect{};
        HPS ps = WinBeginPaint(window, NULLHANDLE, &rect);
        // WinBeginPaint put the update rectangle in `rect`; this replaces it, so the painter is
        // given the whole window whatever part was invalid.
        WinQueryWindowRect(window, &rect);
        if (painter)
            painter(ps, rect);
        WinEndPaint(ps);
        return nullptr;
    }
    return WinDefWindowProc(window, msg, mp1, mp2);
}

// Runs `paint` inside a real paint pass of the test window; returns that pass
// as the trace recorded it.
PaintPass paintPass(const std::function<void(HPS, const RECTL&)>& paint) {
    // Passes recorded so far. The trace grows over the whole run, so a pass is recognised by the
    // count going up by one and not by the count itself.
    const std::size_t before = readTrace(tracePath).size();
    painter = paint;
    // The null region stands for the whole window. WinUpdateWindow then has WM_PAINT handled
    // before it returns, so the painter may capture the caller's locals by reference, and clearing
    // it afterwards cannot lose the pass.
    WinInvalidateRegion(clientWindow, NULLHANDLE, FALSE);
    WinUpdateWindow(clientWindow);
    painter = nullptr;
    const std::vector<PaintPass> passes = readTrace(tracePath);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and this function
    // returns one. For the same reason an empty trace yields a blank pass below.
    EXPECT_EQ(passes.size(), before + 1);
    return passes.empty() ? PaintPass{} : passes.back();
}

// Width of `text` in the font now selected in `ps`: the distance between the two bottom corners of
// its text box.
LONG widthOf(HPS ps, const std::string& text) {
    POINTL box[TXTBOX_COUNT];
    GpiQueryTextBox(ps, static_cast<LONG>(text.size()), text.c_str(), TXTBOX_COUNT, box);
    return box[TXTBOX_BOTTOMRIGHT].x - box[TXTBOX_BOTTOMLEFT].x;
}

// Height of the text box of `text` in the font now selected in `ps`, taken along its right side.
LONG heightOf(HPS ps, const std::string& text) {
    POINTL box[TXTBOX_COUNT];
    GpiQueryTextBox(ps, static_cast<LONG>(text.size()), text.c_str(), TXTBOX_COUNT, box);
    return box[TXTBOX_TOPRIGHT].y - box[TXTBOX_BOTTOMRIGHT].y;
}

// A name of at most 29 letters that measures exactly `width` in the current
// font of `ps`, or nothing.
std::optional<std::string> nameOfWidth(HPS ps, LONG width) {
    // Tries i copies of one letter followed by j copies of another. With a 7 wide, b 6 wide and a
    // width of 50, the letter a alone fails, then i = 2 and j = 6 give 14 + 36, so the name is
    // "aabbbbbb".
    for (char a = 'a'; a <= 'z'; ++a) {
        // Starting at `a` skips mirrored pairs, which have the same sums, and includes the names
        // made of a single letter.
        for (char b = a; b <= 'z'; ++b) {
            const LONG wa = widthOf(ps, std::string(1, a));
            const LONG wb = widthOf(ps, std::string(1, b));
            for (int i = 1; i <= 29; ++i) {
                for (int j = 0; i + j <= 29; ++j) {
                    // The sum is a cheap filter before the string is built. The finished name is
                    // measured as well, since a font may set a string to another width than the
                    // sum of its letters.
                    if (i * wa + j * wb != width)
                        continue;
                    const std::string name = std::string(i, a) + std::string(j, b);
                    if (widthOf(ps, name) == width)
                        return name;
                }
            }
        }
    }
    return std::nullopt;
}

// Selects the first catalogue font in which `accept` holds.
bool selectFontWhere(HPS ps, const std::function<bool(HPS)>& accept) {
    // Goes through the faces in table order and the sizes of a face in list order. AppSettings is
    // kept in step with the font in `ps`, so code that reads the settings sees the font that
    // `accept` measured.
    for (std::size_t face = 0; face < faceCount; ++face) {
        for (const FontSizeNode* size = faceTable[face].sizes; size != nullptr; size = size->next) {
            std::strcpy(AppSettings.fontFace, faceTable[face].faceName);
            AppSettings.fontSize = size->pointSize;
            selectFont(ps, size->match);
            if (accept(ps))
                return true;
        }
    }
    // On failure the font tried last stays selected and stays named in AppSettings. Callers
    // therefore have to check the result before relying on any measurement.
    return false;
}

// Gives a test known settings, an empty process tree and no earlier picture to compare with. The
// settings and state are globals that outlive a test, so a derived fixture that overrides SetUp
// has to call this one.
class RenderTest : public testing::Test {
  protected:
    void SetUp() override {
        AppSettings = AppSettingsRecord{};
        AppSettings.textColour = colourUnset;
        AppSettings.backColour = colourUnset;
        std::strcpy(AppSettings.fontFace, "Tms Rmn");
        AppSettings.fontSize = 100;
        // These two values describe the running platform and not a single test: the anchor block
        // is obtained once, in PlatformEnvironment. They are carried over the reset of the state.
        const LONG colours = AppState.deviceColours;
        const HAB anchor = AppState.anchorBlock;
        AppState = AppStateRecord{};
        AppState.deviceColours = colours;
        AppState.anchorBlock = anchor;
        // Without this the first pass of a test could be compared with the last picture of the
        // test before it. The table keeps its size, which an earlier deep tree may have raised.
        std::fill(previousSignature.begin(), previousSignature.end(), 0);
        previousContentSignature = 0;
    }
    TreeFixture tree;
};

// The top margin takes 15 of the 300 pels, which leaves 285, and 285 / 2 is 142 in whole numbers.
// The lines of all three roots start at that one point on the left edge. The fill shows the
// default background, since the fixture leaves the colours unset.
TEST_F(RenderTest, RootLinesStartHalfwayUpTheUsableHeight) {
    tree.add(1, "first");
    tree.add(2, "second");
    tree.add(3, "third");
    const PaintPass pass = paintPass([](HPS ps, const RECTL&) {
        const RECTL client{0, 0, 600, 300};
        paintTree(ps, POINTL{600, 300}, &client);
    });
    ASSERT_EQ(pass.drawnLines.size(), 3u);
    for (const TracedLine& line : pass.drawnLines) {
        EXPECT_EQ(line.x1, 0);
        EXPECT_EQ(line.y1, 142);
    }
    EXPECT_EQ(pass.fills, std::vector<std::string>{"fill 0 0 600 300 #492400"});
}

// A label is centred on its node's x. The parent at 45 with a 50 wide name ends at 45 + 25 = 70,
// and the child at 180 with a 60 wide name begins at 180 - 30 = 150. The child's text has to start
// where the line ends.
TEST_F(RenderTest, ChildLineRunsFromTheParentsRightEndToTheChildsLeftEnd) {
    std::string parentName, childName;
    const PaintPass pass = paintPass([&](HPS ps, const RECTL&) {
        // A failed ASSERT in here leaves only the lambda. Nothing is drawn then, and the check for
        // one line after the pass ends the test itself.
        ASSERT_TRUE(selectFontWhere(ps, [&](HPS measured) {
            const auto fifty = nameOfWidth(measured, 50);
            const auto sixty = nameOfWidth(measured, 60);
            if (!fifty || !sixty)
                return false;
            parentName = *fifty;
            childName = *sixty;
            return true;
        }));
        sortedItem* parent = tree.add(1, parentName);
        sortedItem* child = tree.add(2, childName, parent);
        // The positions are set by hand, with no layout run, so the expected ends follow from
        // these numbers and the two widths alone.
        parent->x = 45;
        parent->y = 100;
        child->x = 180;
        child->y = 120;
        // drawChildren is called directly here and not through paintTree, so the presentation
        // space and the colours it draws with have to be prepared first.
        drawingPS = ps;
        setUpColours(ps);
        drawChildren(child);
    });
    ASSERT_EQ(pass.drawnLines.size(), 1u);
    const TracedLine& line = pass.drawnLines[0];
    EXPECT_EQ(line.x1, 70);
    EXPECT_EQ(line.y1, 100);
    EXPECT_EQ(line.x2, 150);
    EXPECT_EQ(line.y2, 120);
    ASSERT_EQ(pass.texts.size(), 1u);
    EXPECT_EQ(pass.texts[0].x, 150);
    EXPECT_EQ(pass.texts[0].y, 120);
    EXPECT_EQ(pass.texts[0].text, childName);
}

// Which passes draw. Each case starts from a pass that drew the base tree.
struct DecisionCase {
    // Also becomes the test's name, once its punctuation has been replaced, so it has to differ
    // between the cases even then.
    const char* what;
    // Copied into the AppState fields of the same names before the second pass.
    BYTE refreshDue, repaintRequested, sizeRestored, startupFlags;
    // The tree of the case's pass: the base one, or one of the changed ones.
    enum { same, deepestReplaced, renamedUnderItsPid, sameSumOtherSet } tree;
    bool draws;
};

void PrintTo(const DecisionCase& c, std::ostream* os) {
    *os << c.what;
}

// RenderTest supplies the reset and the tree, WithParamInterface the case. TestWithParam would
// bring in a second testing::Test base.
class PaintDecisionTest : public RenderTest, public testing::WithParamInterface<DecisionCase> {};

// Builds init (1) with the children alpha (16) and beta (32), and worker (40) under alpha.
// `variant` takes the values of DecisionCase's enum and changes one thing about that tree.
void buildTree(TreeFixture& fixture, int variant) {
    sortedItem* root = fixture.add(1, "init");
    // 20 + 28 is 48, as is 16 + 32, so the pid sum of this level is the same although both
    // processes are others.
    const bool otherSet = variant == DecisionCase::sameSumOtherSet;
    sortedItem* left = fixture.add(otherSet ? 20 : 16, otherSet ? "gamma" : "alpha", root);
    fixture.add(otherSet ? 28 : 32, otherSet ? "delta" : "beta", root);
    // The new pid changes the sum of the deepest level from 40 to 41. The renamed variant keeps
    // pid 40 and so leaves the pid sums as they were.
    const bool replaced = variant == DecisionCase::deepestReplaced;
    fixture.add(replaced ? 41 : 40,
                variant == DecisionCase::renamedUnderItsPid ? "other" : "worker", left);
}

TEST_P(PaintDecisionTest, DrawsUnlessATimedPassFindsTheSamePicture) {
    const DecisionCase& c = GetParam();
    const RECTL client{0, 0, 400, 300};
    // The fixture cleared refreshDue, so this first pass is not a timed one and has to draw. It
    // leaves behind the picture that the second pass is compared with.
    buildTree(tree, DecisionCase::same);
    ASSERT_TRUE(paintPass([&](HPS ps, const RECTL&) {
                    paintTree(ps, POINTL{400, 300}, &client);
                }).drew());

    // Its constructor empties treeRoots, so what follows builds a separate tree. The nodes of the
    // base tree still belong to `tree` but can no longer be reached from the roots.
    TreeFixture next;
    buildTree(next, c.tree);
    AppState.refreshDue = c.refreshDue;
    AppState.repaintRequested = c.repaintRequested;
    AppState.sizeRestored = c.sizeRestored;
    AppState.startupFlags = c.startupFlags;
    const PaintPass pass = paintPass([&](HPS ps, const RECTL&) {
        paintTree(ps, POINTL{400, 300}, &client);
    });
    EXPECT_EQ(pass.drew(), c.draws);
    if (c.draws) {
        // One text for each of the four processes, which shows that the whole tree was drawn.
        EXPECT_EQ(pass.texts.size(), 4u);
    }
    // The three requests are used up by the pass whether it drew or not. A request left standing
    // would make a later timed pass draw without cause.
    EXPECT_EQ(AppState.refreshDue, 0);
    EXPECT_EQ(AppState.repaintRequested, 0);
    EXPECT_EQ(AppState.sizeRestored, 0);
}

// The first case is the one that must not draw. The next four change a flag and keep the tree; the
// last three keep its flags and change the tree, so there the comparison alone can cause the
// drawing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaintDecisionTest,
    testing::Values(
        DecisionCase{"timed, unchanged", 1, 0, 0, 0, DecisionCase::same, false},
        DecisionCase{"not timed", 0, 0, 0, 0, DecisionCase::same, true},
        DecisionCase{"timed, repaint asked", 1, 1, 0, 0, DecisionCase::same, true},
        DecisionCase{"timed, restored", 1, 0, 1, 0, DecisionCase::same, true},
        DecisionCase{"timed, /N", 1, 0, 0, STARTUP_ALWAYS_REDRAW, DecisionCase::same, true},
        DecisionCase{"timed, deepest replaced", 1, 0, 0, 0, DecisionCase::deepestReplaced, true},
        DecisionCase{"timed, renamed under its pid", 1, 0, 0, 0, DecisionCase::renamedUnderItsPid,
                     true},
        DecisionCase{"timed, same sum", 1, 0, 0, 0, DecisionCase::sameSumOtherSet, true}),
    [](const testing::TestParamInfo<DecisionCase>& info) {
        // Test names may hold only letters, digits and underscores, so "timed, /N" becomes
        // "timed___N".
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(RenderTest, DeeperTreeIsComparedAtEveryLevel) {
    // A chain deeper than the level table: a change at its bottom is seen.
    const RECTL client{0, 0, 400, 300};
    // Every level holds a single process, so the pid sum at index 399 is the pid of the last one,
    // 400.
    std::vector<sortedItem*> chain{tree.add(1, "root")};
    for (std::uint16_t pid = 2; pid <= 400; ++pid)
        chain.push_back(tree.add(pid, "n", chain.back()));
    ASSERT_TRUE(paintPass([&](HPS ps, const RECTL&) {
                    paintTree(ps, POINTL{400, 300}, &client);
                }).drew());
    EXPECT_GE(previousSignature.size(), 400u);
    EXPECT_EQ(previousSignature[399], 400u);
    // Only the bottom node changes, in place. The pass is then marked as timed, so it draws only
    // if the comparison reaches level 399.
    chain.back()->pid = 401;
    std::strcpy(chain.back()->name, "m");
    AppState.refreshDue = 1;
    EXPECT_TRUE(paintPass([&](HPS ps, const RECTL&) {
                    paintTree(ps, POINTL{400, 300}, &client);
                }).drew());
    EXPECT_EQ(previousSignature[399], 401u);
}

// A colour count and the two colours that unset settings must turn into under it.
struct ColourCase {
    LONG deviceColours;
    ULONG text, back;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.deviceColours << " colours";
}

class DefaultColourTest : public RenderTest, public testing::WithParamInterface<ColourCase> {};

TEST_P(DefaultColourTest, UnsetColoursResolveByTheColourCountAndStay) {
    AppState.deviceColours = GetParam().deviceColours;
    // The line colour is given a value of its own, to show that resolving the other two leaves it
    // alone.
    AppSettings.lineColour = 0x0000FF;
    paintPass([](HPS ps, const RECTL&) { setUpColours(ps); });
    EXPECT_EQ(AppSettings.textColour, GetParam().text);
    EXPECT_EQ(AppSettings.backColour, GetParam().back);
    EXPECT_EQ(AppSettings.lineColour, 0x0000FFu);
}

// The change comes between 16 and 17 colours. Counts of 0 and -1 fall on the low side, with 16.
INSTANTIATE_TEST_SUITE_P(Displays, DefaultColourTest,
                         testing::Values(ColourCase{1 << 24, 0x49FF00, 0x492400},
                                         ColourCase{17, 0x49FF00, 0x492400},
                                         ColourCase{16, 0x00FF00, 0x808080},
                                         ColourCase{0, 0x00FF00, 0x808080},
                                         ColourCase{-1, 0x00FF00, 0x808080}));

TEST_F(RenderTest, ChosenColoursAreNotReplaced) {
    AppSettings.textColour = 0x010203;
    AppSettings.backColour = 0x040506;
    paintPass([](HPS ps, const RECTL&) { setUpColours(ps); });
    EXPECT_EQ(AppSettings.textColour, 0x010203u);
    EXPECT_EQ(AppSettings.backColour, 0x040506u);
}

// Hit testing, with labels measured in a font picked for round numbers.
class HitTestTest : public RenderTest {
  protected:
    // The base SetUp resets the settings. The presentation space is then held for the whole test,
    // so a font chosen by selectFontWhere is still selected when findItemAt measures the labels.
    void SetUp() override {
        RenderTest::SetUp();
        ps = WinGetPS(clientWindow);
    }
    void TearDown() override { WinReleasePS(ps); }
    // Adds a node and places its label by hand, without a layout, so the expected hits follow from
    // x and y alone.
    sortedItem* at(std::uint16_t pid, const std::string& name, LONG x, LONG y,
                   sortedItem* parent = nullptr) {
        sortedItem* node = tree.add(pid, name, parent);
        node->x = x;
        node->y = y;
        return node;
    }
    HPS ps = NULLHANDLE;
};

// A label 40 wide at (100, 50) covers 100 - 20 to 100 + 20 and 50 - 6 to 50 + 6. The left and
// bottom edges belong to it and the right and top edges do not: (80, 44) hits, (120, 50) and (100,
// 56) miss.
TEST_F(HitTestTest, RectangleIsCentredOnTheLabelsCentreAndBaseline) {
    std::string forty, fortyOne;
    ASSERT_TRUE(selectFontWhere(ps, [&](HPS measured) {
        // 12 or 13 pels high: either way half a height is 6.
        const LONG height = heightOf(measured, "x");
        if (height != 12 && height != 13)
            return false;
        const auto a = nameOfWidth(measured, 40);
        const auto b = nameOfWidth(measured, 41);
        if (!a || !b)
            return false;
        forty = *a;
        fortyOne = *b;
        return true;
    })) << "no catalogue font has labels 12 or 13 pels high";

    sortedItem* label = at(1, forty, 100, 50);
    const struct {
        LONG x, y;
        bool hit;
    } points[] = {{80, 44, true},  {120, 50, false}, {100, 56, false}, {100, 45, true},
                  {119, 55, true}, {79, 50, false},  {100, 43, false}};
    for (const auto& point : points) {
        EXPECT_EQ(findItemAt(ps, POINTL{point.x, point.y}), point.hit ? label : nullptr)
            << point.x << "," << point.y;
    }
    // hitRect keeps the rectangle tested last. The last point above is a miss, and the tree has
    // one label, so it is still this label's rectangle.
    EXPECT_EQ(hitRect.xLeft, 80);
    EXPECT_EQ(hitRect.yBottom, 44);
    EXPECT_EQ(hitRect.xRight, 120);
    EXPECT_EQ(hitRect.yTop, 56);

    // 41 / 2 is 20 in whole numbers, so the rectangle stays 80 to 120 although the name is one pel
    // wider.
    std::strcpy(label->name, fortyOne.c_str());
    EXPECT_EQ(findItemAt(ps, POINTL{120, 50}), nullptr); // odd width: the last column is out
    EXPECT_EQ(findItemAt(ps, POINTL{119, 50}), label);
    EXPECT_EQ(hitRect.xLeft, 80);
    EXPECT_EQ(hitRect.xRight, 120);
}

TEST_F(HitTestTest, FirstLabelOfTheWalkWins) {
    // Every label stands at the same point, so the order alone decides.
    sortedItem* root = at(1, "root", 200, 100);
    // The walk takes a node before its children, and its children before its next sibling. Moving
    // the winner to x = 1000 uncovers the next in turn: root, early, earlyChild, late.
    sortedItem* early = at(2, "early", 200, 100, root);
    sortedItem* earlyChild = at(3, "earlychild", 200, 100, early);
    sortedItem* late = at(4, "late", 200, 100, root);
    const POINTL point{200, 100};
    EXPECT_EQ(findItemAt(ps, point), root);
    root->x = 1000;
    EXPECT_EQ(findItemAt(ps, point), early);
    early->x = 1000;
    EXPECT_EQ(findItemAt(ps, point), earlyChild);
    earlyChild->x = 1000;
    EXPECT_EQ(findItemAt(ps, point), late);
    // By now early and its child are both out of the way. The search that starts at early still
    // finds late, so it goes on to the siblings of the node it is given.
    EXPECT_EQ(findInSubtree(ps, early), late);
}

TEST_F(HitTestTest, PointBetweenLabelsHitsNothing) {
    at(1, "upper", 100, 200);
    at(2, "lower", 100, 100);
    EXPECT_EQ(findItemAt(ps, POINTL{100, 150}), nullptr);
    EXPECT_NE(findItemAt(ps, POINTL{100, 100}), nullptr);
}

TEST_F(HitTestTest, EmptyTreeHitsNothing) {
    EXPECT_EQ(findItemAt(ps, POINTL{0, 0}), nullptr);
}

// The nodes ahead of the last stand far from the point, so the search has to go down all 30000
// levels to find the one that was moved.
TEST_F(HitTestTest, DeepTreeIsSearchedWithoutRecursion) {
    sortedItem* node = at(1, "root", 5000, 5000);
    for (std::uint32_t pid = 2; pid <= 30000; ++pid)
        node = at(static_cast<std::uint16_t>(pid), "n", 5000, 5000, node);
    node->x = 100;
    node->y = 100;
    EXPECT_EQ(findItemAt(ps, POINTL{100, 100}), node);
}

// The catalogue as built from the platform's fonts at start-up.
std::vector<FONTMETRICS> allFonts(HPS ps, const char* face = nullptr) {
    // Asking for no records makes the call return how many there are. The second call fills that
    // many, and `count` comes back as the number really delivered, to which the list is cut.
    LONG none = 0;
    LONG count = GpiQueryFonts(ps, QF_PUBLIC, face, &none, sizeof(FONTMETRICS), nullptr);
    std::vector<FONTMETRICS> fonts(static_cast<std::size_t>(count));
    GpiQueryFonts(ps, QF_PUBLIC, face, &count, sizeof(FONTMETRICS), fonts.data());
    fonts.resize(static_cast<std::size_t>(count));
    return fonts;
}

// Reads one capability of the device that `ps` belongs to.
LONG deviceValue(HPS ps, LONG index) {
    LONG value = 0;
    DevQueryCaps(GpiQueryDevice(ps), index, 1, &value);
    return value;
}

// Finds a face by name without regard to case, or returns null. The pointer leads into faceTable,
// so it is good only until the catalogue is freed.
const FontFaceEntry* catalogueFace(const char* name) {
    for (std::size_t i = 0; i < faceCount; ++i) {
        if (strcasecmp(faceTable[i].faceName, name) == 0)
            return &faceTable[i];
    }
    return nullptr;
}

class FontCatalogueTest : public HitTestTest {};

// Checks both directions: a font that fits must have its face listed, and a listed face must have
// at least one font that fits. Other fonts of the same face may be outline, marked or of another
// resolution.
TEST_F(FontCatalogueTest, ListsOnlyUnmarkedBitmapFacesAtTheDisplayResolution) {
    ASSERT_GT(faceCount, 0);
    const LONG resolution = deviceValue(ps, CAPS_HORIZONTAL_FONT_RES);
    const std::vector<FONTMETRICS> fonts = allFonts(ps);
    for (const FONTMETRICS& font : fonts) {
        const bool fit = font.sXDeviceRes == resolution && (font.fsDefn & FM_DEFN_OUTLINE) == 0 &&
                         (font.fsSelection & 0x0017) == 0;
        if (fit) {
            EXPECT_NE(catalogueFace(font.szFacename), nullptr) << font.szFacename;
        }
    }
    for (std::size_t i = 0; i < faceCount; ++i) {
        bool unmarked = false;
        for (const FONTMETRICS& font : fonts) {
            if (strcasecmp(font.szFacename, faceTable[i].faceName) == 0 &&
                font.sXDeviceRes == resolution && (font.fsDefn & FM_DEFN_OUTLINE) == 0 &&
                (font.fsSelection & 0x0017) == 0)
                unmarked = true;
        }
        EXPECT_TRUE(unmarked) << faceTable[i].faceName;
    }
}

TEST_F(FontCatalogueTest, SizesComeInTheReverseOfEnumerationOrder) {
    const FontFaceEntry* face = catalogueFace("Tms Rmn");
    ASSERT_NE(face, nullptr);
    const LONG resolution = deviceValue(ps, CAPS_HORIZONTAL_FONT_RES);
    std::vector<LONG> expected;
    // Putting each match in front reverses the order, so 1, 2, 3 becomes 3, 2, 1. Here both the
    // horizontal and the vertical resolution must equal the display's horizontal one.
    for (const FONTMETRICS& font : allFonts(ps, "Tms Rmn")) {
        if (font.sXDeviceRes == resolution && font.sYDeviceRes == resolution &&
            (font.fsDefn & FM_DEFN_OUTLINE) == 0)
            expected.insert(expected.begin(), font.lMatch);
    }
    std::vector<LONG> listed;
    for (const FontSizeNode* size = face->sizes; size != nullptr; size = size->next)
        listed.push_back(size->match);
    EXPECT_EQ(listed, expected);
    // Two empty lists would compare equal, so the list must also be shown to hold something.
    EXPECT_FALSE(listed.empty());
}

TEST_F(FontCatalogueTest, LookupIgnoresCaseAndWantsTheExactSize) {
    const FontFaceEntry* face = catalogueFace("Tms Rmn");
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->sizes, nullptr);
    const SHORT size = face->sizes->pointSize;
    EXPECT_EQ(findFontMatch("Tms Rmn", size), face->sizes->match);
    EXPECT_EQ(findFontMatch("tms rmn", size), face->sizes->match);
    EXPECT_EQ(findFontMatch("TMS RMN", size), face->sizes->match);
    // 0 is the answer for no match: a known face in a size it lacks, an unknown face, and a name
    // that merely begins with a known one.
    EXPECT_EQ(findFontMatch("Tms Rmn", 95), 0);
    EXPECT_EQ(findFontMatch("No Such Face", size), 0);
    EXPECT_EQ(findFontMatch("Tms Rmnx", size), 0);
}

TEST_F(FontCatalogueTest, ReleasedCatalogueFindsNothingAndBuildsAgain) {
    const LONG before = findFontMatch("Tms Rmn", 100);
    // A lookup that failed from the start would make the checks after the release pass for
    // nothing.
    ASSERT_NE(before, 0);
    freeFontCatalogue();
    EXPECT_EQ(faceTable, nullptr);
    EXPECT_EQ(faceCount, 0);
    EXPECT_EQ(findFontMatch("Tms Rmn", 100), 0);
    // The other tests share this catalogue, so it has to stand again when this one ends.
    buildFontCatalogue(ps);
    EXPECT_EQ(findFontMatch("Tms Rmn", 100), before);
}

// The colour count and start-up flags going in, then the size and face expected to come out.
struct DefaultsCase {
    LONG deviceColours;
    BYTE flags;
    SHORT size;
    const char* face;
};

void PrintTo(const DefaultsCase& c, std::ostream* os) {
    *os << c.deviceColours << " colours, flags " << int{c.flags};
}

class FontDefaultsTest : public testing::TestWithParam<DefaultsCase> {};

// This fixture does not reset the globals. The colour count is put back by hand because RenderTest
// carries it over; RenderTest::SetUp overwrites the other values set here.
TEST_P(FontDefaultsTest, FillInWhatTheProfileDidNotGive) {
    const DefaultsCase& c = GetParam();
    // Neither 123 nor Courier is a default, so the result shows whether a value was kept or
    // replaced.
    AppSettings.fontSize = 123;
    std::strcpy(AppSettings.fontFace, "Courier");
    AppState.startupFlags = c.flags;
    const LONG colours = AppState.deviceColours;
    AppState.deviceColours = c.deviceColours;
    applyFontDefaults();
    AppState.deviceColours = colours;
    EXPECT_EQ(AppSettings.fontSize, c.size);
    EXPECT_STREQ(AppSettings.fontFace, c.face);
}

// The default size is 100 with many colours and 80 with 16 or fewer. The two flags act separately:
// STARTUP_FONTFACE_READ alone keeps Courier and still takes the default size of 80.
INSTANTIATE_TEST_SUITE_P(
    Profiles, FontDefaultsTest,
    testing::Values(DefaultsCase{1 << 24, 0, 100, "Tms Rmn"}, DefaultsCase{16, 0, 80, "Tms Rmn"},
                    DefaultsCase{0, 0, 80, "Tms Rmn"},
                    DefaultsCase{1 << 24, STARTUP_FONTSIZE_READ, 123, "Tms Rmn"},
                    DefaultsCase{16, STARTUP_FONTFACE_READ, 80, "Courier"},
                    DefaultsCase{16, STARTUP_FONTFACE_READ | STARTUP_FONTSIZE_READ, 123,
                                 "Courier"}));

// One window for the whole program, as ormic has.
class PlatformEnvironment : public testing::Environment {
  public:
    // Runs once before the first test. The queue and the window class have to exist before the
    // window is made, and the catalogue needs a presentation space of that window.
    void SetUp() override {
        AppState.anchorBlock = WinInitialize(0);
        WinCreateMsgQueue(AppState.anchorBlock, 0);
        WinRegisterClass(AppState.anchorBlock, "RenderTestWindow", testWindowProc, CS_SIZEREDRAW,
                         0);
        ULONG flags = 0;
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "RenderTestWindow", "", 0, NULLHANDLE,
                           0, &clientWindow);
        // WinCreateStdWindow returned the client window, so its parent, the frame, is looked up to
        // be sized and shown.
        WinSetWindowPos(WinQueryWindow(clientWindow, QW_PARENT, FALSE), HWND_TOP, 0, 0, 700, 500,
                        SWP_SIZE | SWP_MOVE | SWP_SHOW);
        HPS ps = WinGetPS(clientWindow);
        buildFontCatalogue(ps);
        WinReleasePS(ps);
    }
    void TearDown() override { freeFontCatalogue(); }
};

} // namespace

int main(int argc, char** argv) {
    // Lives until main returns, so the trace file's folder outlasts all the tests.
    const TempFolder folder{"ormic-render"};
    tracePath = folder / "trace.txt";
    // The environment is settled before the first platform call, which comes in
    // PlatformEnvironment::SetUp. The variables that are unset here could otherwise carry values
    // from the caller's shell into the tests.
    setenv("PM_BACKEND", "headless", 1);
    setenv("PM_TRACE", tracePath.c_str(), 1);
    unsetenv("PM_COLORS");
    unsetenv("PM_FONT_RES");
    testing::InitGoogleTest(&argc, argv);
    // googletest takes ownership of the environment and deletes it. It has to be added before
    // RUN_ALL_TESTS to be set up.
    testing::AddGlobalTestEnvironment(new PlatformEnvironment);
    return RUN_ALL_TESTS();
}
