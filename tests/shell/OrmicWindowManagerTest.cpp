// The real ormic under a real window manager (openbox, on the private X
// server that xvfb-run-test --window-manager starts): the name and class it
// is known by, its dialogs kept above it, minimising, maximising, restoring
// and closing from the title bar, and the geometry it saves after each.
#include "OrmicSession.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<CapturedProcess> tree = {{1, 0, "init"}, {2, 1, "login"}, {3, 2, "shell"}};

constexpr int screenHeight = 768; // as xvfb-run-test makes the screen; no panels

std::string xprop(unsigned long window, const std::string& property) {
    return runShellCommand("xprop -id " + std::to_string(window) + " -notype " + property +
                           " 2>&1");
}

// The mapped windows of class "ormic", as the X server lists them.
std::vector<unsigned long> ormicWindows() {
    std::istringstream ids(runShellCommand("xdotool search --onlyvisible --class '^ormic$'"));
    std::vector<unsigned long> windows;
    for (unsigned long id = 0; ids >> id;)
        windows.push_back(id);
    return windows;
}

bool transient(unsigned long window) {
    return xprop(window, "WM_TRANSIENT_FOR").find("window id #") != std::string::npos;
}

// The main window: the one of ormic's that is transient for none.
unsigned long mainWindow() {
    unsigned long found = 0;
    waitUntil([&] {
        for (unsigned long window : ormicWindows())
            if (!transient(window))
                found = window;
        return found != 0;
    });
    return found;
}

// Managed: the window manager has put its frame round the window.
bool managed(unsigned long window) {
    return xprop(window, "_NET_FRAME_EXTENTS").find(" = ") != std::string::npos;
}

struct Geometry {
    long x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.width << "x" << g.height << " at " << g.x << "," << g.y;
}

// The window on the screen in the program's terms: the lower-left corner
// from the screen's lower-left, y up.
Geometry desktopGeometry(unsigned long window) {
    std::istringstream text(runShellCommand("xwininfo -id " + std::to_string(window)));
    Geometry g;
    long top = 0;
    for (std::string line; std::getline(text, line);) {
        std::istringstream fields(line.substr(line.find(':') + 1));
        if (line.find("Absolute upper-left X:") != std::string::npos)
            fields >> g.x;
        else if (line.find("Absolute upper-left Y:") != std::string::npos)
            fields >> top;
        else if (line.find("Width:") != std::string::npos)
            fields >> g.width;
        else if (line.find("Height:") != std::string::npos)
            fields >> g.height;
    }
    g.y = screenHeight - top - g.height;
    return g;
}

Geometry savedGeometry(OrmicSession& session) {
    const auto position = session.profileValue("WINDOWPOS");
    const auto size = session.profileValue("WINDOWSIZE");
    if (!position || !size || position->size() != 8 || size->size() != 8)
        return {};
    auto word = [](const ProfileBytes& bytes, int at) {
        return static_cast<long>(
            static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                      static_cast<std::uint32_t>(bytes[at + 3]) << 24));
    };
    return {word(*position, 0), word(*position, 4), word(*size, 0), word(*size, 4)};
}

bool stateHas(unsigned long window, const std::string& state) {
    return xprop(window, "_NET_WM_STATE").find(state) != std::string::npos;
}

bool iconic(unsigned long window) {
    return xprop(window, "WM_STATE").find("Iconic") != std::string::npos;
}

// Starts ormic in a real window with a saved place and waits until the
// window manager manages its main window.
unsigned long startManaged(OrmicSession& session, const std::vector<std::string>& script) {
    session.useCapture(tree);
    session.setProfile("INTERVAL", shortBytes(3600));
    session.setProfile("WINDOWPOS", pairBytes(200, 150));
    session.setProfile("WINDOWSIZE", pairBytes(500, 400));
    session.environment["PM_BACKEND"] = "sdl";
    session.start(script);
    const unsigned long window = mainWindow();
    if (window != 0)
        waitUntil([&] { return managed(window); });
    return window;
}

TEST(OrmicWindowManager, IsKnownByTheProgramsNameAndKeepsItsDialogsAboveIt) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "run under tests/support/xvfb-run-test --window-manager";
    OrmicSession session;
    const std::string dump = (session.folder / "dump.txt").string();
    const unsigned long window =
        startManaged(session, {"wait-paint", "dump " + dump, "click-text login"});
    ASSERT_NE(window, 0u) << readFile(session.output());
    EXPECT_EQ(xprop(window, "WM_NAME"), "WM_NAME = \"ormic\"\n");
    EXPECT_EQ(xprop(window, "_NET_WM_NAME"), "_NET_WM_NAME = \"ormic\"\n");
    EXPECT_EQ(xprop(window, "WM_CLASS"), "WM_CLASS = \"ormic\", \"ormic\"\n");
    EXPECT_NE(xprop(window, "WM_TRANSIENT_FOR").find("not found"), std::string::npos);
    // The frame itself keeps its empty title; only the window manager shows a name.
    ASSERT_TRUE(waitUntil([&] { return !readFile(dump).empty(); }));
    const std::string frameLine = readFile(dump).substr(0, readFile(dump).find('\n'));
    EXPECT_EQ(frameLine.substr(frameLine.find(' ', 7)), " \"\"") << readFile(dump);

    // The Process Information dialog: transient for the main window.
    unsigned long dialog = 0;
    ASSERT_TRUE(waitUntil([&] {
        for (unsigned long other : ormicWindows())
            if (other != window && managed(other))
                dialog = other;
        return dialog != 0;
    })) << readFile(session.output());
    std::ostringstream owner;
    owner << "window id # 0x" << std::hex << window;
    EXPECT_NE(xprop(dialog, "WM_TRANSIENT_FOR").find(owner.str()), std::string::npos)
        << xprop(dialog, "WM_TRANSIENT_FOR");

    // Raising the main window leaves the dialog above it.
    auto dialogAbove = [&] {
        const std::string stacking =
            runShellCommand("xprop -root -notype _NET_CLIENT_LIST_STACKING");
        std::ostringstream mainId, dialogId;
        mainId << "0x" << std::hex << window;
        dialogId << "0x" << std::hex << dialog;
        const std::size_t main = stacking.find(mainId.str());
        const std::size_t over = stacking.find(dialogId.str());
        return main != std::string::npos && over != std::string::npos && over > main;
    };
    EXPECT_TRUE(waitUntil(dialogAbove, 10));
    // Going to the main window while its modal dialog is up gives the dialog
    // the keyboard, and the dialog stays above.
    runShellCommand("wmctrl -i -a " + std::to_string(window));
    std::ostringstream dialogId;
    dialogId << "window id # 0x" << std::hex << dialog;
    EXPECT_TRUE(waitUntil(
        [&] {
            return runShellCommand("xprop -root -notype _NET_ACTIVE_WINDOW").find(dialogId.str()) !=
                       std::string::npos &&
                   runShellCommand("xdotool getwindowfocus") == std::to_string(dialog) + "\n";
        },
        10))
        << runShellCommand("xprop -root -notype _NET_ACTIVE_WINDOW");
    EXPECT_TRUE(dialogAbove()) << runShellCommand("xprop -root _NET_CLIENT_LIST_STACKING");

    // The keyboard reaches the dialog: Escape closes it, as the user types it.
    runShellCommand("xdotool key Escape");
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<unsigned long> shown = ormicWindows();
        return std::find(shown.begin(), shown.end(), dialog) == shown.end();
    })) << "the dialog is still shown";
    session.stop();
}

// The window that the window manager has made active, and has given the
// keyboard to.
bool activeWindow(unsigned long window) {
    std::ostringstream id;
    id << "window id # 0x" << std::hex << window;
    return runShellCommand("xprop -root -notype _NET_ACTIVE_WINDOW").find(id.str()) !=
               std::string::npos &&
           runShellCommand("xdotool getwindowfocus") == std::to_string(window) + "\n";
}

// Going to another program and coming back: ormic, active again, draws a
// fresh snapshot at once, long before its timed refresh. The other program
// is a second ormic beside the first, covering none of it, so that nothing
// but the activation can make the first draw.
TEST(OrmicWindowManager, ComingBackFromAnotherWindowDrawsAFreshSnapshot) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "run under tests/support/xvfb-run-test --window-manager";
    OrmicSession session;
    const unsigned long window = startManaged(session, {"wait-paint"});
    ASSERT_NE(window, 0u) << readFile(session.output());
    ASSERT_TRUE(session.waitForPasses(1)) << readFile(session.output());
    ASSERT_TRUE(waitUntil([&] { return activeWindow(window); }, 10));

    OrmicSession other;
    other.useCapture(tree);
    other.setProfile("INTERVAL", shortBytes(3600));
    other.setProfile("WINDOWPOS", pairBytes(760, 400));
    other.setProfile("WINDOWSIZE", pairBytes(240, 200));
    other.environment["PM_BACKEND"] = "sdl";
    other.start({"wait-paint"});
    unsigned long otherWindow = 0;
    ASSERT_TRUE(waitUntil([&] {
        for (unsigned long shown : ormicWindows())
            if (shown != window && !transient(shown) && managed(shown))
                otherWindow = shown;
        return otherWindow != 0;
    })) << readFile(other.output());
    ASSERT_TRUE(other.waitForPasses(1)) << readFile(other.output());
    runShellCommand("wmctrl -i -a " + std::to_string(otherWindow));
    ASSERT_TRUE(waitUntil([&] { return activeWindow(otherWindow); }, 10));

    // A process turns up while the user is away.
    std::vector<CapturedProcess> grown = tree;
    grown.push_back({9, 1, "newcomer"});
    session.useCapture(grown);
    const std::size_t away = session.passes().size();

    runShellCommand("wmctrl -i -a " + std::to_string(window));
    ASSERT_TRUE(waitUntil([&] { return activeWindow(window); }, 10));
    EXPECT_GE(session.waitForPass(
                  away, [](const PaintPass& pass) { return pass.text("newcomer") != nullptr; }, 20),
              0)
        << "coming back did not draw a fresh snapshot";

    // A termination signal closes the real window as its Exit does.
    ASSERT_EQ(kill(other.pid, SIGTERM), 0);
    EXPECT_EQ(other.finish(), 0) << readFile(other.output());
    EXPECT_EQ(other.profileValue("WINDOWSIZE"), pairBytes(240, 200));
    session.stop();
}

// What the user does from the title bar, and how to tell it is done.
struct Action {
    const char* command; // after "wmctrl -i" / "xdotool" with the window id
    bool (*done)(unsigned long window);
};

const Action maximise{"wmctrl -i -b add,maximized_vert,maximized_horz -r",
                      [](unsigned long w) { return stateHas(w, "_NET_WM_STATE_MAXIMIZED_HORZ"); }};
const Action unmaximise{
    "wmctrl -i -b remove,maximized_vert,maximized_horz -r",
    [](unsigned long w) { return !stateHas(w, "_NET_WM_STATE_MAXIMIZED_HORZ"); }};
const Action minimise{"xdotool windowminimize", iconic};
const Action unminimise{"wmctrl -i -a", [](unsigned long w) { return !iconic(w); }};

struct GeometryCase {
    const char* name;
    std::vector<const Action*> actions;
};

class ClosedFromTheTitleBar : public testing::TestWithParam<GeometryCase> {};

// Whatever the window went through, closing it from the title bar ends
// ormic normally and saves the geometry of the normal window.
TEST_P(ClosedFromTheTitleBar, SavesTheNormalGeometry) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "run under tests/support/xvfb-run-test --window-manager";
    OrmicSession session;
    const unsigned long window = startManaged(session, {"wait-paint"});
    ASSERT_NE(window, 0u) << readFile(session.output());
    ASSERT_TRUE(session.waitForPasses(1)) << readFile(session.output());
    const Geometry normal = desktopGeometry(window);
    EXPECT_EQ(normal.width, 500);
    EXPECT_EQ(normal.height, 400);
    const long normalWidth = session.passes().at(0).width;
    const std::string id = std::to_string(window);
    for (const Action* action : GetParam().actions) {
        SCOPED_TRACE(action->command);
        std::size_t passes = session.passes().size();
        int status = 0;
        runShellCommand(std::string(action->command) + " " + id, &status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(waitUntil([&] { return action->done(window); }, 20));
        // ormic has followed a change of size once it has painted at the new size.
        if (action == &maximise) {
            EXPECT_GE(session.waitForPass(
                          passes, [&](const PaintPass& p) { return p.width > normalWidth; }, 20),
                      0);
        } else if (action == &unmaximise) {
            EXPECT_GE(session.waitForPass(
                          passes, [&](const PaintPass& p) { return p.width == normalWidth; }, 20),
                      0);
        }
    }
    const std::vector<const Action*>& actions = GetParam().actions;
    if (actions.empty() || actions.back() == &unmaximise || actions.back() == &unminimise) {
        EXPECT_TRUE(waitUntil([&] { return desktopGeometry(window) == normal; }, 20))
            << desktopGeometry(window);
    }
    int status = 0;
    runShellCommand("wmctrl -i -c " + id, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(session.finish(), 0) << readFile(session.output());
    EXPECT_EQ(savedGeometry(session), normal);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ClosedFromTheTitleBar,
    testing::Values(GeometryCase{"AsItIs", {}},
                    GeometryCase{"MaximisedThenRestored", {&maximise, &unmaximise}},
                    GeometryCase{"MinimisedThenRestored", {&minimise, &unminimise}},
                    GeometryCase{"WhileMaximised", {&maximise}},
                    GeometryCase{"WhileMinimised", {&minimise}},
                    GeometryCase{"MaximisedMinimisedRestored",
                                 {&maximise, &minimise, &unminimise, &unmaximise}}),
    [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

// At PM_SCALE=2 the real window takes twice the screen pels each way, and
// the program still sees, paints and saves its own size.
TEST(OrmicWindowManager, AtTwiceTheScaleTheWindowIsTwiceAsLarge) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "run under tests/support/xvfb-run-test --window-manager";
    OrmicSession session;
    session.useCapture(tree);
    session.setProfile("INTERVAL", shortBytes(3600));
    session.setProfile("WINDOWPOS", pairBytes(30, 20));
    session.setProfile("WINDOWSIZE", pairBytes(300, 200));
    session.environment["PM_BACKEND"] = "sdl";
    session.environment["PM_SCALE"] = "2";
    session.start({"wait-paint"});
    const unsigned long window = mainWindow();
    ASSERT_NE(window, 0u) << readFile(session.output());
    ASSERT_TRUE(waitUntil([&] { return managed(window); }));
    ASSERT_TRUE(session.waitForPasses(1)) << readFile(session.output());
    const Geometry shown = desktopGeometry(window);
    EXPECT_EQ(shown.width, 600);
    EXPECT_EQ(shown.height, 400);
    const PaintPass first = session.passes().at(0);
    EXPECT_EQ(first.width, 300); // the window manager draws the frame's borders
    EXPECT_LT(first.height, 200);
    runShellCommand("wmctrl -i -c " + std::to_string(window));
    ASSERT_EQ(session.finish(), 0) << readFile(session.output());
    const Geometry saved = savedGeometry(session);
    EXPECT_EQ(saved.width, 300);
    EXPECT_EQ(saved.height, 200);
    EXPECT_EQ(saved.x, shown.x / 2);
    EXPECT_EQ(saved.y, shown.y / 2);
}

} // namespace
