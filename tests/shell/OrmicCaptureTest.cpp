// The real ormic on hand-made snapshots: what it draws, when it draws, what
// it saves.
#include "OrmicSession.h"
#include "Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace {

// init(1) and idle(5) are roots; b(3) stands below a(2) in the walk because
// a's subtree ends later in the buffer.
const std::vector<CapturedProcess> smallTree = {
    {1, 0, "INIT"}, {2, 1, "a"}, {3, 1, "b"}, {4, 2, "a.child"}, {5, 0, "idle"}, {6, 5, "c"},
};

const TracedLine* lineEndingAt(const PaintPass& pass, long x, long y) {
    for (const TracedLine& line : pass.drawnLines) {
        if (line.x2 == x && line.y2 == y)
            return &line;
    }
    return nullptr;
}

std::vector<std::string> drawnNames(const PaintPass& pass) {
    std::vector<std::string> names;
    for (const TracedText& text : pass.texts)
        names.push_back(text.text);
    return names;
}

TEST(OrmicCapture, FirstPaintDrawsTheTreeWhereTheLayoutPlacesIt) {
    OrmicSession session;
    session.useCapture(smallTree);
    session.placeClient(600, 300);
    session.start({"wait-paint", "key F3"});
    ASSERT_EQ(session.finish(), 0) << readFile(session.output());

    const std::vector<PaintPass> passes = session.passes();
    ASSERT_FALSE(passes.empty());
    const PaintPass& pass = passes[0];
    ASSERT_EQ(pass.width, 600);
    ASSERT_EQ(pass.height, 300);
    ASSERT_EQ(pass.fonts, std::vector<std::string>{"font \"Tms Rmn\" 100"});
    ASSERT_EQ(pass.fills, std::vector<std::string>{"fill 0 0 600 300 #492400"});

    // Descendants come before their node, subtrees root after root; names are
    // lower-cased.
    EXPECT_EQ(drawnNames(pass),
              (std::vector<std::string>{"b", "a.child", "a", "init", "c", "idle"}));

    // Usable height 285; columns of 200: levels at x 45, 230 and 430.
    const struct {
        const char* name;
        long x, y;
        const char* parent;
    } expected[] = {
        {"init", 45, 142, nullptr}, {"idle", 45, 284, nullptr}, {"b", 230, 95, "init"},
        {"a", 230, 190, "init"},    {"c", 230, 285, "idle"},    {"a.child", 430, 285, "a"},
    };
    for (const auto& node : expected) {
        SCOPED_TRACE(node.name);
        const TracedText* text = pass.text(node.name);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->y, node.y);
        EXPECT_EQ(text->colour, "#49FF00");
        EXPECT_LT(text->x, node.x); // the label is centred on x
        EXPECT_GT(text->x, node.x - 60);
        // The line ends where the label starts and begins at the parent's
        // right end, or for a root at the left edge halfway up.
        const TracedLine* line = lineEndingAt(pass, text->x, text->y);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->colour, "#000000");
        if (node.parent == nullptr) {
            EXPECT_EQ(line->x1, 0);
            EXPECT_EQ(line->y1, 142);
        } else {
            const auto* parent =
                std::find_if(std::begin(expected), std::end(expected), [&](const auto& other) {
                    return other.name == std::string(node.parent);
                });
            const TracedText* parentText = pass.text(node.parent);
            ASSERT_NE(parentText, nullptr);
            EXPECT_EQ(line->x1, 2 * parent->x - parentText->x);
            EXPECT_EQ(line->y1, parent->y);
        }
    }
}

TEST(OrmicCapture, SixteenColourDisplayGetsItsOwnDefaultsAndSavesThem) {
    OrmicSession session;
    session.useCapture(smallTree);
    session.environment["PM_COLORS"] = "16";
    session.start({"wait-paint", "key F3"});
    ASSERT_EQ(session.finish(), 0) << readFile(session.output());

    const PaintPass pass = session.passes().at(0);
    EXPECT_EQ(pass.fonts, std::vector<std::string>{"font \"Tms Rmn\" 80"});
    ASSERT_EQ(pass.fills.size(), 1u);
    EXPECT_NE(pass.fills[0].find("#808080"), std::string::npos) << pass.fills[0];
    for (const TracedText& text : pass.texts)
        EXPECT_EQ(text.colour, "#00FF00") << text.text;

    EXPECT_EQ(session.profileValue("TEXTCOLOUR"), longBytes(0x00FF00));
    EXPECT_EQ(session.profileValue("BACKCOLOUR"), longBytes(0x808080));
    EXPECT_EQ(session.profileValue("FONTSIZE"), shortBytes(80));
}

TEST(OrmicCapture, CloseWritesAllEightKeysAndTheNextStartKeepsThePlace) {
    OrmicSession session;
    session.useCapture(smallTree);
    session.start({"wait-paint", "key F3"});
    ASSERT_EQ(session.finish(), 0) << readFile(session.output());

    const struct {
        const char* key;
        std::size_t length;
    } keys[] = {{"WINDOWPOS", 8},  {"WINDOWSIZE", 8}, {"TEXTCOLOUR", 4}, {"LINECOLOUR", 4},
                {"BACKCOLOUR", 4}, {"INTERVAL", 2},   {"FONTFACE", 80},  {"FONTSIZE", 2}};
    for (const auto& key : keys) {
        const auto value = session.profileValue(key.key);
        ASSERT_TRUE(value.has_value()) << key.key;
        EXPECT_EQ(value->size(), key.length) << key.key;
    }
    EXPECT_EQ(session.profileValue("TEXTCOLOUR"), longBytes(0x49FF00));
    EXPECT_EQ(session.profileValue("LINECOLOUR"), longBytes(0));
    EXPECT_EQ(session.profileValue("BACKCOLOUR"), longBytes(0x492400));
    EXPECT_EQ(session.profileValue("INTERVAL"), shortBytes(2));
    EXPECT_EQ(session.profileValue("FONTFACE"), faceBytes("Tms Rmn"));
    EXPECT_EQ(session.profileValue("FONTSIZE"), shortBytes(100));

    // Placed where the profile says, the window is saved there again.
    session.setProfile("WINDOWPOS", pairBytes(123, 45));
    session.setProfile("WINDOWSIZE", pairBytes(500, 400));
    std::filesystem::remove(session.trace());
    session.start({"wait-paint", "key F3"});
    ASSERT_EQ(session.finish(), 0) << readFile(session.output());
    EXPECT_EQ(session.profileValue("WINDOWPOS"), pairBytes(123, 45));
    EXPECT_EQ(session.profileValue("WINDOWSIZE"), pairBytes(500, 400));
    const SIZEL decoration = frameDecoration();
    const PaintPass pass = session.passes().at(0);
    EXPECT_EQ(pass.width, 500 - decoration.cx);
    EXPECT_EQ(pass.height, 400 - decoration.cy);
}

TEST(OrmicCapture, UnsetColoursSurviveACloseBeforeTheyAreResolved) {
    // With the first paint drawn the colours are resolved; a stored colour is
    // taken as it is, even the unset marker for one and a plain value for another.
    OrmicSession session;
    session.useCapture(smallTree);
    session.setProfile("TEXTCOLOUR", longBytes(0x123456));
    session.setProfile("LINECOLOUR", longBytes(0xFF0000));
    session.setProfile("BACKCOLOUR", longBytes(0xFFFFFFFF));
    session.start({"wait-paint", "key F3"});
    ASSERT_EQ(session.finish(), 0) << readFile(session.output());
    const PaintPass pass = session.passes().at(0);
    EXPECT_EQ(pass.texts.at(0).colour, "#123456");
    EXPECT_EQ(pass.drawnLines.at(0).colour, "#FF0000");
    EXPECT_NE(pass.fills.at(0).find("#492400"), std::string::npos);
    EXPECT_EQ(session.profileValue("BACKCOLOUR"), longBytes(0x492400));
}

// A timed refresh redraws only when what it would draw changed. Each step
// replaces the snapshot while ormic runs and waits for the passes that follow.
TEST(OrmicCapture, TimedRefreshDrawsOnlyWhenTheDrawnTreeChanged) {
    OrmicSession session;
    session.useCapture({{1, 0, "init"}, {16, 1, "alpha"}, {32, 1, "beta"}, {40, 16, "worker"}});
    session.setProfile("INTERVAL", shortBytes(1));
    session.start({});

    const auto quiet = [](const PaintPass& pass) { return !pass.drew(); };
    // Two timed passes in a row over the unchanged tree draw nothing.
    const auto settle = [&](std::size_t from) {
        long previous = session.waitForPass(from, quiet);
        for (int i = 0; previous >= 0 && i < 10; ++i) {
            const long next = session.waitForPass(static_cast<std::size_t>(previous) + 1,
                                                  [](const PaintPass&) { return true; });
            if (next < 0)
                return false;
            if (quiet(session.passes()[static_cast<std::size_t>(next)]))
                return true;
            previous = session.waitForPass(static_cast<std::size_t>(next), quiet);
        }
        return false;
    };
    ASSERT_TRUE(settle(1)) << readFile(session.output());

    const struct {
        const char* what;
        std::vector<CapturedProcess> tree;
        const char* newName;
    } steps[] = {
        {"the deepest process replaced by another",
         {{1, 0, "init"}, {16, 1, "alpha"}, {32, 1, "beta"}, {41, 16, "worker"}},
         nullptr},
        {"a process replaced under the same pid",
         {{1, 0, "init"}, {16, 1, "alpha"}, {32, 1, "beta"}, {41, 16, "other"}},
         "other"},
        {"another set of processes with the same pid sum",
         {{1, 0, "init"}, {20, 1, "gamma"}, {28, 1, "delta"}, {41, 20, "other"}},
         "gamma"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const std::size_t before = session.passes().size();
        session.useCapture(step.tree);
        const long drawn = session.waitForPass(before, [](const PaintPass& p) { return p.drew(); });
        ASSERT_GE(drawn, 0);
        // The change is drawn by the first or second pass after the snapshot
        // changed (a pass may have been under way while it was replaced).
        EXPECT_LE(static_cast<std::size_t>(drawn), before + 1);
        const PaintPass pass = session.passes()[static_cast<std::size_t>(drawn)];
        EXPECT_EQ(pass.texts.size(), step.tree.size());
        if (step.newName != nullptr) {
            EXPECT_NE(pass.text(step.newName), nullptr);
        }
        ASSERT_TRUE(settle(static_cast<std::size_t>(drawn) + 1));
    }
}

TEST(OrmicCapture, AlwaysRedrawOptionDrawsEveryTimedPass) {
    OrmicSession session;
    session.useCapture(smallTree);
    session.setProfile("INTERVAL", shortBytes(1));
    session.start({}, {"/N"});
    ASSERT_TRUE(session.waitForPasses(4)) << readFile(session.output());
    for (const PaintPass& pass : session.passes())
        EXPECT_TRUE(pass.drew());
}

TEST(OrmicCapture, ClickOnALabelOpensTheProcessInformationDialog) {
    OrmicSession session;
    session.useCapture(smallTree);
    session.placeClient(600, 300);
    const std::filesystem::path dump = session.folder / "dump.txt";
    session.start({"wait-paint", "click-text a.child", "dump " + dump.string()});
    // The dump exists from its opening on; written in one piece, it is whole once not empty.
    ASSERT_TRUE(waitUntil([&] { return !readFile(dump).empty(); })) << readFile(session.output());
    EXPECT_NE(readFile(dump).find("window 303 "), std::string::npos) << readFile(dump);
}

TEST(OrmicCapture, ClickBetweenLabelsRepaintsWithoutADialog) {
    OrmicSession session;
    session.useCapture(smallTree);
    session.setProfile("INTERVAL", shortBytes(3600));
    session.placeClient(600, 300);
    const std::filesystem::path dump = session.folder / "dump.txt";
    // Between b (y 95) and a (y 190) in the column at x 230.
    session.start({"wait-paint", "dump " + dump.string() + ".before", "click 230 142", "wait-paint",
                   "dump " + dump.string()});
    ASSERT_TRUE(waitUntil([&] { return !readFile(dump).empty(); })) << readFile(session.output());
    EXPECT_EQ(readFile(dump), readFile(dump.string() + ".before"));
    EXPECT_EQ(readFile(dump).find("window 303 "), std::string::npos);
    const std::vector<PaintPass> passes = session.passes();
    ASSERT_GE(passes.size(), 2u);
    EXPECT_TRUE(passes.back().drew());
}

// Coming back from another program gives the client the focus again, and
// with it a repaint from a fresh snapshot, long before the timed refresh.
TEST(OrmicCapture, ComingBackToTheWindowRepaintsIt) {
    OrmicSession session;
    session.useCapture(smallTree);
    session.setProfile("INTERVAL", shortBytes(3600));
    session.start({"wait-paint", "deactivate", "activate", "key F3"});
    ASSERT_EQ(session.finish(), 0) << readFile(session.output());
    const std::vector<PaintPass> passes = session.passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(passes.back().drew());
}

// The click lands on the outer part of a long label drawn in a large font,
// where the platform's small default font would have missed it.
TEST(OrmicCapture, ClickOnTheFarEndOfALabelInALargeFontHitsIt) {
    const std::vector<CapturedProcess> tree = {{1, 0, "init"}, {2, 1, "averyverylongprocessname"}};
    long clickX = 0, clickY = 0;
    {
        OrmicSession first;
        first.useCapture(tree);
        first.placeClient(700, 300);
        first.setProfile("FONTFACE", faceBytes("Helv"));
        first.setProfile("FONTSIZE", shortBytes(240));
        first.start({"wait-paint", "key F3"});
        ASSERT_EQ(first.finish(), 0) << readFile(first.output());
        const PaintPass pass = first.passes().at(0);
        const TracedText* label = pass.text("averyverylongprocessname");
        ASSERT_NE(label, nullptr);
        const long centre = 1 * (700 / 2) + 30;
        const long halfWidth = centre - label->x;
        ASSERT_GT(halfWidth, 150) << "the font should be large";
        clickX = centre + halfWidth * 9 / 10;
        clickY = label->y + 2;
    }
    OrmicSession session;
    session.useCapture(tree);
    session.placeClient(700, 300);
    session.setProfile("FONTFACE", faceBytes("Helv"));
    session.setProfile("FONTSIZE", shortBytes(240));
    const std::filesystem::path dump = session.folder / "dump.txt";
    session.start({"wait-paint", "click " + std::to_string(clickX) + " " + std::to_string(clickY),
                   "dump " + dump.string()});
    ASSERT_TRUE(waitUntil([&] { return !readFile(dump).empty(); })) << readFile(session.output());
    EXPECT_NE(readFile(dump).find("window 303 "), std::string::npos) << readFile(dump);
}

// Highlighted labels are drawn in the background colour on a box of the
// text colour.
bool highlightedIn(const PaintPass& pass, const std::string& label) {
    const TracedText* text = pass.text(label);
    return text != nullptr && text->colour == "#492400";
}

// A Find stays in force from snapshot to snapshot: a process that turns up
// later and matches is highlighted too, with its id while ids are shown.
TEST(OrmicCapture, TheFindAndTheIdsFollowEveryNewSnapshot) {
    OrmicSession session;
    session.useCapture({{1, 0, "init"}, {16, 1, "worker"}, {32, 1, "shell"}, {40, 32, "workmate"}});
    session.setProfile("INTERVAL", shortBytes(1));
    session.start({"wait-paint", "key Alt+O", "key i", "key Ctrl+F", "type work", "key Enter"});
    const long found = session.waitForPass(0, [](const PaintPass& pass) {
        return highlightedIn(pass, "worker 16") && highlightedIn(pass, "workmate 40");
    });
    ASSERT_GE(found, 0) << readFile(session.output());
    const PaintPass before = session.passes()[static_cast<std::size_t>(found)];
    EXPECT_FALSE(highlightedIn(before, "shell 32"));
    EXPECT_FALSE(highlightedIn(before, "init 1"));

    const std::size_t count = session.passes().size();
    session.useCapture({{1, 0, "init"},
                        {16, 1, "worker"},
                        {32, 1, "shell"},
                        {40, 32, "workmate"},
                        {48, 32, "homework"}});
    const long later = session.waitForPass(
        count, [](const PaintPass& pass) { return pass.text("homework 48") != nullptr; });
    ASSERT_GE(later, 0) << "the new process was never drawn";
    const PaintPass after = session.passes()[static_cast<std::size_t>(later)];
    for (const char* label : {"worker 16", "workmate 40", "homework 48"})
        EXPECT_TRUE(highlightedIn(after, label)) << label;
    EXPECT_FALSE(highlightedIn(after, "shell 32"));
    EXPECT_EQ(after.texts.size(), 5u);
}

} // namespace

namespace {

// The geometry ormic saves when it closes after `script`, from the saved
// geometry `position` and `size` (none: the profile has none).
struct SavedGeometry {
    ProfileBytes position, size;
};
SavedGeometry closeAfter(const std::vector<std::string>& script,
                         std::optional<std::pair<ProfileBytes, ProfileBytes>> saved) {
    OrmicSession session;
    session.useCapture(smallTree);
    if (saved) {
        session.setProfile("WINDOWPOS", saved->first);
        session.setProfile("WINDOWSIZE", saved->second);
    }
    session.start(script);
    EXPECT_EQ(session.finish(), 0) << readFile(session.output());
    return {session.profileValue("WINDOWPOS").value_or(ProfileBytes{}),
            session.profileValue("WINDOWSIZE").value_or(ProfileBytes{})};
}

} // namespace

TEST(OrmicCapture, ClosingMinimisedOrMaximisedSavesTheNormalPlace) {
    for (const char* change : {"minimise", "maximise"}) {
        const SavedGeometry saved =
            closeAfter({"wait-paint", std::string("frame ") + change, "key F3"},
                       std::pair{pairBytes(123, 45), pairBytes(500, 400)});
        EXPECT_EQ(saved.position, pairBytes(123, 45)) << change;
        EXPECT_EQ(saved.size, pairBytes(500, 400)) << change;
    }
}

TEST(OrmicCapture, AnUnusableSavedGeometryGivesWayToTheShellsDefault) {
    const SavedGeometry shell = closeAfter({"wait-paint", "key F3"}, std::nullopt);
    ASSERT_EQ(shell.size.size(), 8u);
    // The headless desktop is 1024 x 768.
    const struct {
        const char* what;
        std::int32_t x, y, cx, cy;
        bool keepsPosition, keepsSize;
    } cases[] = {
        {"a usable geometry", 10, 20, 300, 200, true, true},
        {"the smallest usable size", 10, 20, 200, 150, true, true},
        {"one pel too narrow", 10, 20, 199, 400, true, false},
        {"one pel too low", 10, 20, 400, 149, true, false},
        {"a 1 x 1 window", 10, 20, 1, 1, true, false},
        {"far right", 5000, 20, 300, 200, false, true},
        {"far below", 10, -5000, 300, 200, false, true},
        {"title bar above the top", 10, 700, 300, 200, false, true},
        {"100 pels of the top edge on the left", -200, 20, 300, 200, true, true},
        {"99 pels of the top edge on the left", -201, 20, 300, 200, false, true},
        {"30 pels of the top edge at the bottom", 10, -170, 300, 200, true, true},
        {"29 pels of the top edge at the bottom", 10, -171, 300, 200, false, true},
        {"the top edge at the desktop's top", 10, 568, 300, 200, true, true},
    };
    for (const auto& c : cases) {
        const SavedGeometry saved = closeAfter(
            {"wait-paint", "key F3"}, std::pair{pairBytes(c.x, c.y), pairBytes(c.cx, c.cy)});
        EXPECT_EQ(saved.position, c.keepsPosition ? pairBytes(c.x, c.y) : shell.position) << c.what;
        EXPECT_EQ(saved.size, c.keepsSize ? pairBytes(c.cx, c.cy) : shell.size) << c.what;
    }
}

// Ctrl+C, kill and the end of a session close the window the way Exit does.
TEST(OrmicCapture, TerminationSignalsSaveTheSettingsAndEndTheProgramNormally) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        OrmicSession session;
        session.useCapture(smallTree);
        session.setProfile("INTERVAL", shortBytes(7));
        session.start({"wait-paint"});
        ASSERT_TRUE(session.waitForPasses(1));
        ASSERT_EQ(kill(session.pid, signal), 0);
        EXPECT_EQ(session.finish(), 0) << signal << readFile(session.output());
        EXPECT_EQ(session.profileValue("INTERVAL"), shortBytes(7)) << signal;
        EXPECT_EQ(session.profileValue("FONTFACE"), faceBytes("Tms Rmn")) << signal;
        EXPECT_TRUE(session.profileValue("WINDOWSIZE").has_value()) << signal;
    }
}

// A signal while a modal dialog is up closes the program all the same, and
// keeps a choice made a moment before.
TEST(OrmicCapture, ASignalWhileADialogIsOpenStillSavesTheSettings) {
    OrmicSession session;
    session.useCapture(smallTree);
    session.setProfile("INTERVAL", shortBytes(7));
    const std::filesystem::path dump = session.folder / "dump.txt";
    session.start(
        {"wait-paint", "key Alt+O", "key i", "key Alt+O", "key r", "dump " + dump.string()});
    ASSERT_TRUE(waitUntil([&] {
        return readFile(dump).find("\"Refresh Parameters\"") != std::string::npos;
    })) << readFile(dump)
        << readFile(session.output());
    ASSERT_EQ(kill(session.pid, SIGTERM), 0);
    EXPECT_EQ(session.finish(), 0) << readFile(session.output());
    EXPECT_EQ(session.profileValue("SHOWIDS"), shortBytes(1));
    EXPECT_EQ(session.profileValue("INTERVAL"), shortBytes(7));
    EXPECT_TRUE(session.profileValue("WINDOWSIZE").has_value());
}

namespace {

// The profile's lock, taken by the test: a program that saves meanwhile
// waits for it.
struct ProfileLock {
    int fd;
    explicit ProfileLock(const std::filesystem::path& profile)
        : fd(open((profile.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock the profile");
    }
    ~ProfileLock() { release(); }
    void release() {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

// The kernel's list of locks shows the process waiting for one.
bool waitingForALock(pid_t pid) {
    std::istringstream locks(readFile("/proc/locks"));
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;)
            fields.push_back(word);
        // "1: -> FLOCK ADVISORY WRITE <pid> ..."
        if (fields.size() > 5 && fields[1] == "->" && fields[5] == std::to_string(pid))
            return true;
    }
    return false;
}

} // namespace

// The first signal starts the orderly close; while it is held (here by the
// profile's lock, as by a slow disk) a second signal ends the program at
// once, by that signal, without saving. Without the second, the close goes
// on to its end once the lock is free.
TEST(OrmicCapture, ASecondSignalEndsTheProgramAtOnceWhileTheCloseIsHeld) {
    struct Case {
        int first, second; // 0: none
    };
    for (const Case c :
         {Case{SIGTERM, 0}, Case{SIGTERM, SIGTERM}, Case{SIGINT, SIGINT}, Case{SIGHUP, SIGTERM}}) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        OrmicSession session;
        session.useCapture(smallTree);
        session.setProfile("INTERVAL", shortBytes(7));
        session.start({"wait-paint"});
        ASSERT_TRUE(session.waitForPasses(1)) << readFile(session.output());
        ProfileLock lock(session.profile());
        ASSERT_EQ(kill(session.pid, c.first), 0);
        ASSERT_TRUE(waitUntil([&] { return waitingForALock(session.pid); }))
            << readFile(session.output());
        if (c.second == 0) {
            lock.release();
            EXPECT_EQ(session.finish(), 0) << readFile(session.output());
            EXPECT_TRUE(session.profileValue("WINDOWSIZE").has_value());
            continue;
        }
        ASSERT_EQ(kill(session.pid, c.second), 0);
        EXPECT_EQ(waitForProgram(session.pid, 10), 128 + c.second) << readFile(session.output());
        session.pid = -1;
        lock.release();
        EXPECT_FALSE(session.profileValue("WINDOWSIZE").has_value()) << "saved after all";
    }
}

namespace {

// The desktop picture of a run at this PM_SCALE (none: unset), the picture
// taken once the window has painted.
Picture screenshotAt(const char* scale) {
    OrmicSession session;
    session.useCapture(smallTree);
    session.setProfile("INTERVAL", shortBytes(3600));
    session.placeClient(600, 300);
    session.environment["PM_DESKTOP"] = "800x500";
    if (scale != nullptr)
        session.environment["PM_SCALE"] = scale;
    const std::string path = (session.folder / "desktop.png").string();
    session.environment["PM_SCREENSHOT"] = path;
    session.start({"wait-paint"});
    EXPECT_EQ(session.finish(), 0) << readFile(session.output());
    return readPng(path);
}

} // namespace

// A high-density screen: every pel of the desktop two by two (or four by
// four), the same picture otherwise.
TEST(OrmicCapture, AScaledDesktopPictureIsTheUnscaledOneEnlarged) {
    const Picture plain = screenshotAt(nullptr);
    ASSERT_EQ(plain.width, 800);
    ASSERT_EQ(plain.height, 500);
    EXPECT_EQ(screenshotAt("1").pixels, plain.pixels);
    for (const int scale : {2, 4}) {
        SCOPED_TRACE(scale);
        const Picture large = screenshotAt(std::to_string(scale).c_str());
        ASSERT_EQ(large.width, 800 * scale);
        ASSERT_EQ(large.height, 500 * scale);
        long wrong = 0;
        for (int y = 0; y < large.height; ++y)
            for (int x = 0; x < large.width; ++x)
                wrong += large.at(x, y) != plain.at(x / scale, y / scale);
        EXPECT_EQ(wrong, 0);
    }
}

// Clicks, the script's coordinates and dumps stay in the program's own pels.
TEST(OrmicCapture, AtTwiceTheScaleClicksAndDumpsAreInTheProgramsPels) {
    std::string dumps[2];
    for (const int scale : {1, 2}) {
        OrmicSession session;
        session.useCapture(smallTree);
        session.setProfile("INTERVAL", shortBytes(3600));
        session.placeClient(600, 300);
        session.environment["PM_SCALE"] = std::to_string(scale);
        const std::filesystem::path dump = session.folder / "dump.txt";
        session.start({"wait-paint", "click-text a.child", "dump " + dump.string()});
        ASSERT_TRUE(waitUntil([&] { return !readFile(dump).empty(); }))
            << readFile(session.output());
        dumps[scale - 1] = readFile(dump);
        EXPECT_NE(dumps[scale - 1].find("window 303 "), std::string::npos) << dumps[scale - 1];
        session.stop();
        const std::vector<PaintPass> passes = session.passes();
        ASSERT_FALSE(passes.empty());
        EXPECT_EQ(passes[0].width, 600);
        EXPECT_EQ(passes[0].height, 300);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
}
