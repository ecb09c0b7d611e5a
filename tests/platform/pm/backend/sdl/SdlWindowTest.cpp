// The window core's test program in a real window: it appears, takes clicks
// and keys, closes, and shows the same client picture as without a display.
#include "Commands.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

constexpr int waitSeconds = 20; // bounds only; a healthy run takes well under one

// What the test program draws into its client, so that the picture is not
// mistaken for an empty window.
constexpr std::uint32_t clientBackground = 0x204060;

// The variables that choose a display or backend; each test sets its own.
const std::vector<std::string> cleanEnvironment{"PM_BACKEND", "PM_SCRIPT",       "PM_SCREENSHOT",
                                                "PM_TRACE",   "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"};

// The test's environment, less the variables that choose a display or
// backend and `unset`, plus `set`. Standard output and error go to the files
// named.
ProgramStart startWith(const std::map<std::string, std::string>& set,
                       const std::vector<std::string>& unset, const std::string& outputPath,
                       const std::string& errorPath) {
    ProgramStart start{
        .set = set, .unset = cleanEnvironment, .outputFile = outputPath, .errorFile = errorPath};
    start.unset.insert(start.unset.end(), unset.begin(), unset.end());
    return start;
}

bool startsWith(const std::string& line, const std::string& prefix) {
    return line.rfind(prefix, 0) == 0;
}

class TestAppRun : public testing::Test {
  protected:
    void TearDown() override {
        stopProgram(pid);
        if (HasFailure()) {
            folder.keep = true;
            std::fprintf(stderr, "kept %s for a look\n", directory.c_str());
        }
    }

    pid_t start(const std::map<std::string, std::string>& set,
                const std::vector<std::string>& unset = {}) {
        return startProgram(PM_TESTAPP,
                            startWith(set, unset, directory + "/stdout", directory + "/stderr"));
    }
    bool logged(const std::string& line) {
        return waitForLine(
            log, [&](const std::string& l) { return l == line; }, waitSeconds);
    }
    std::string logText() {
        return readFile(log) + "--- stderr:\n" + readFile(directory + "/stderr");
    }

    TempFolder folder{"pm-sdl-window"};
    std::string directory = folder.path.string();
    std::string log = directory + "/log";
    pid_t pid = -1;
};

// In a real window, under the X server the test runs in.
class RealWindow : public TestAppRun {
  protected:
    void SetUp() override {
        TestAppRun::SetUp();
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/xvfb-run-test";
        // As a window manager would have it, so that decorations are hinted.
        ASSERT_TRUE(makeAtomKnown("_MOTIF_WM_HINTS"));
        pid = start({{"TESTAPP_LOG", log}, {"PM_TRACE", directory + "/trace"}});
        ASSERT_GT(pid, 0);
        const std::string found =
            runShellCommand("xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                                " 2>/dev/null | head -n1",
                            nullptr, waitSeconds);
        window = std::strtoul(found.c_str(), nullptr, 10);
        ASSERT_NE(window, 0u) << "no window appeared\n" << logText();
        ASSERT_TRUE(logged("paint 1")) << logText();
        geometry = windowGeometry(window);
    }

    struct Size {
        int width = 0, height = 0;
    };
    // The client's size in the program's paint pass `pass`, from its trace.
    static Size paintedSize(const std::string& trace, int pass = 1) {
        std::istringstream lines(readFile(trace));
        int seen = 0;
        for (std::string line; std::getline(lines, line);) {
            if (!startsWith(line, "paint ") || ++seen != pass)
                continue;
            std::istringstream fields(line.substr(6));
            std::string hwnd;
            Size size;
            fields >> hwnd >> size.width >> size.height;
            return size;
        }
        return {};
    }

    unsigned long window = 0;
    Geometry geometry;
};

TEST_F(RealWindow, AppearsAsADecoratedWindowWithItsTitle) {
    EXPECT_EQ(windowProperty(window, "_NET_WM_NAME"), "Test App");
    EXPECT_GT(geometry.width, 100);
    EXPECT_GT(geometry.height, 100);
    // A frame gets the window manager's title bar and border.
    const std::string hints =
        runShellCommand("xprop -id " + std::to_string(window) + " _MOTIF_WM_HINTS");
    EXPECT_NE(hints.find("= 0x2, 0x0, 0x1, 0x0, 0x0"), std::string::npos) << hints;
}

TEST_F(RealWindow, ClickReachesTheClientInItsCoordinates) {
    // The client fills the window below the menu bar, so a point of the
    // window counted from its top is the client's point counted from the
    // bottom of the window.
    runShellCommand("xdotool mousemove --window " + std::to_string(window) + " 30 " +
                    std::to_string(geometry.height - 1 - 25) + " click 1");
    EXPECT_TRUE(logged("button1down 30 25")) << logText();
    EXPECT_TRUE(logged("button1up 30 25")) << logText();
}

TEST_F(RealWindow, F3ClosesTheProgram) {
    runShellCommand("xdotool windowfocus --sync " + std::to_string(window) + " key F3");
    const int status = waitForProgram(pid, waitSeconds);
    ASSERT_NE(status, -1) << "still running\n" << logText();
    EXPECT_EQ(status, 0) << logText();
    EXPECT_TRUE(logged("close")) << logText();
    EXPECT_TRUE(logged("quit")) << logText();
    EXPECT_EQ(findWindowByName("Test App", 0, false), 0u) << "the window outlived the program";
}

// How many lines of the log are exactly `line`, once there are `count` of
// them (waiting up to the bound); fewer when they never came.
long linesOnceThereAre(const std::string& log, const std::string& line, long count) {
    long seen = 0;
    waitUntil(
        [&] {
            const std::vector<std::string> lines = readLines(log);
            seen = std::count(lines.begin(), lines.end(), line);
            return seen >= count;
        },
        waitSeconds);
    return seen;
}

// As when the user goes to another program: the keyboard goes nowhere.
bool focusNowhere() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XSetInputFocus(display, None, RevertToNone, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

// Going to another program takes the focus from the client, and coming
// back gives it again: the client learns that it is looked at anew.
TEST_F(RealWindow, ComingBackToTheWindowGivesTheClientTheFocusAgain) {
    runShellCommand("xdotool windowfocus --sync " + std::to_string(window));
    ASSERT_EQ(linesOnceThereAre(log, "focus gain", 1), 1) << logText();
    ASSERT_TRUE(focusNowhere());
    ASSERT_EQ(linesOnceThereAre(log, "focus lose", 1), 1) << logText();
    runShellCommand("xdotool windowfocus --sync " + std::to_string(window));
    EXPECT_EQ(linesOnceThereAre(log, "focus gain", 2), 2) << logText();
    // The keys reach the client again.
    runShellCommand("xdotool key F3");
    EXPECT_EQ(waitForProgram(pid, waitSeconds), 0) << logText();
    pid = -1;
}

// A script with a bad line ends the run here too, instead of leaving the
// window up for ever.
TEST_F(RealWindow, ABadScriptLineEndsTheRunWithStatus2) {
    const std::string script = directory + "/script.txt";
    std::ofstream(script) << "wait-paint\nfrobnicate\nkey F3\n";
    const pid_t second = startProgram(
        PM_TESTAPP, startWith({{"TESTAPP_LOG", directory + "/second.log"}, {"PM_SCRIPT", script}},
                              {}, directory + "/second.out", directory + "/second.err"));
    ASSERT_GT(second, 0);
    const int status = waitForProgram(second, waitSeconds);
    if (status == -1)
        stopProgram(second);
    EXPECT_EQ(status, 2) << readFile(directory + "/second.err");
    EXPECT_NE(readFile(directory + "/second.err").find("line 2: not a command"), std::string::npos)
        << readFile(directory + "/second.err");
}

TEST_F(RealWindow, WindowManagerCloseButtonClosesTheProgram) {
    ASSERT_TRUE(sendDeleteWindow(window));
    const int status = waitForProgram(pid, waitSeconds);
    ASSERT_NE(status, -1) << "still running\n" << logText();
    EXPECT_EQ(status, 0) << logText();
    EXPECT_TRUE(logged("close")) << logText();
}

// Where `part` lies in `whole`, pel for pel; false when nowhere.
bool findPicture(const Picture& whole, const Picture& part, int* atX, int* atY) {
    // Rows that are one colour throughout match almost anywhere in the
    // client; the row with the most changes along it matches in few places.
    int anchor = 0, mostChanges = -1;
    for (int y = 0; y < part.height; ++y) {
        int changes = 0;
        for (int x = 1; x < part.width; ++x)
            changes += part.at(x, y) != part.at(x - 1, y);
        if (changes > mostChanges) {
            mostChanges = changes;
            anchor = y;
        }
    }
    for (int y = 0; y + part.height <= whole.height; ++y) {
        for (int x = 0; x + part.width <= whole.width; ++x) {
            bool same = true;
            for (int px = 0; same && px < part.width; ++px)
                same = whole.at(x + px, y + anchor) == part.at(px, anchor);
            for (int py = 0; same && py < part.height; ++py)
                for (int px = 0; same && px < part.width; ++px)
                    same = whole.at(x + px, y + py) == part.at(px, py);
            if (same) {
                *atX = x;
                *atY = y;
                return true;
            }
        }
    }
    return false;
}

TEST_F(RealWindow, ClientPictureIsTheHeadlessOnePelForPel) {
    // The same program without a display: the desktop picture after its
    // first paint, and its client's size.
    const std::string headlessPicture = directory + "/headless.png";
    const std::string headlessTrace = directory + "/headless.trace";
    const pid_t headless = startProgram(
        PM_TESTAPP, startWith({{"PM_BACKEND", "headless"},
                               {"PM_SCREENSHOT", headlessPicture},
                               {"PM_TRACE", headlessTrace},
                               {"TESTAPP_LOG", directory + "/headless.log"}},
                              {}, directory + "/headless.stdout", directory + "/headless.stderr"));
    const int status = waitForProgram(headless, waitSeconds);
    ASSERT_NE(status, -1);
    ASSERT_EQ(status, 0) << readFile(directory + "/headless.stderr");
    const Size client = paintedSize(headlessTrace);
    ASSERT_GT(client.width, 0);

    // The window manager's frame is not ours, so the real window's client is
    // sized to the headless one: the menu bar stays as high as it is.
    const Size realClient = paintedSize(directory + "/trace");
    ASSERT_GT(realClient.height, 0);
    const int menuHeight = geometry.height - realClient.height;
    runShellCommand("xdotool windowsize " + std::to_string(window) + " " +
                    std::to_string(client.width) + " " +
                    std::to_string(client.height + menuHeight));
    ASSERT_TRUE(logged("paint 2")) << logText();
    const Size repainted = paintedSize(directory + "/trace", 2);
    ASSERT_EQ(repainted.width, client.width);
    ASSERT_EQ(repainted.height, client.height);
    // The window shows a pass once the program is idle again; a key handled
    // after the paint proves that it was.
    runShellCommand("xdotool windowfocus --sync " + std::to_string(window) + " key x");
    ASSERT_TRUE(waitForLine(
        log, [](const std::string& l) { return startsWith(l, "char "); }, waitSeconds))
        << logText();

    Picture shown;
    std::string error;
    ASSERT_TRUE(captureWindow(window, directory + "/real.png", &shown, &error)) << error;
    ASSERT_EQ(shown.width, client.width);
    ASSERT_EQ(shown.height, client.height + menuHeight);
    Picture realClientPicture;
    realClientPicture.width = client.width;
    realClientPicture.height = client.height;
    realClientPicture.pixels.assign(shown.pixels.begin() +
                                        static_cast<std::ptrdiff_t>(menuHeight) * shown.width,
                                    shown.pixels.end());
    ASSERT_EQ(realClientPicture.at(client.width / 2, client.height / 2), clientBackground)
        << "the real window shows no client";

    const Picture desktop = readPng(headlessPicture, &error);
    ASSERT_FALSE(desktop.empty()) << error;
    int x = 0, y = 0;
    EXPECT_TRUE(findPicture(desktop, realClientPicture, &x, &y))
        << "the real client (real.png, below its menu bar) is nowhere in headless.png";
}

struct NoDisplayCase {
    const char* name;
    bool displaySet; // to one that no server holds
};

class WithoutDisplay : public TestAppRun, public testing::WithParamInterface<NoDisplayCase> {};

// A display number whose socket no server holds.
std::string unusedDisplay() {
    for (int number = 977;; ++number) {
        struct stat info {};
        if (stat(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), &info) != 0)
            return ":" + std::to_string(number);
    }
}

TEST_P(WithoutDisplay, SaysSoInOneLineAndEndsWithStatus1) {
    if (GetParam().displaySet)
        pid = start({{"DISPLAY", unusedDisplay()}, {"TESTAPP_LOG", log}});
    else
        pid = start({{"TESTAPP_LOG", log}}, {"DISPLAY"});
    ASSERT_GT(pid, 0);
    const int status = waitForProgram(pid, waitSeconds);
    ASSERT_NE(status, -1) << "it runs without a display";
    EXPECT_EQ(status, 1);
    const std::string error = readFile(directory + "/stderr");
    ASSERT_FALSE(error.empty());
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_EQ(error.back(), '\n') << error;
    EXPECT_EQ(readFile(directory + "/stdout"), "");
}

INSTANTIATE_TEST_SUITE_P(Displays, WithoutDisplay,
                         testing::Values(NoDisplayCase{"Unset", false},
                                         NoDisplayCase{"NoServer", true}),
                         [](const testing::TestParamInfo<NoDisplayCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
