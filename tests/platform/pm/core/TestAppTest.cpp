// End-to-end tests of the window core: the test program runs for real on
// the headless desktop, driven by scripts, and what it logs, traces and
// shows is checked.
#include "Files.h"
#include "Picture.h"
#include "ProgramRun.h"
#include "TempFolder.h"
#include "TestAppIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int exitCode = -1; // 128 + the signal when one ended it
    std::vector<std::string> log;
    std::vector<std::string> errors; // standard error
};

class TestApp : public testing::Test {
  protected:
    // Runs the test program headless with the script lines (none: no script)
    // and extra environment. A program still running after a minute is
    // killed, so a hang fails instead of blocking the suite.
    Outcome run(const std::string& mode, const std::vector<std::string>& script,
                std::map<std::string, std::string> env = {}) {
        if (!env.contains("PM_BACKEND"))
            env["PM_BACKEND"] = "headless";
        env["TESTAPP_LOG"] = (dir / "log.txt").string();
        if (!env.contains("PM_PROFILE"))
            env["PM_PROFILE"] = (dir / "profile.ini").string();
        if (!script.empty()) {
            std::ofstream out(dir / "script.txt");
            for (const std::string& line : script)
                out << line << '\n';
            env["PM_SCRIPT"] = (dir / "script.txt").string();
        }
        const fs::path errors = dir / "stderr.txt";
        const int status = waitForProgram(
            startProgram(PM_TESTAPP,
                         {.arguments = mode.empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{mode},
                          .set = env,
                          .unset = {"PM_SCRIPT", "PM_SCREENSHOT", "PM_TRACE", "PM_DESKTOP",
                                    "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                          .errorFile = errors.string()}),
            60);
        if (status == -1)
            ADD_FAILURE() << "the test program hung";
        Outcome result;
        result.exitCode = status;
        result.log = readLines(dir / "log.txt");
        result.errors = readLines(errors);
        return result;
    }

    TempFolder temporary{"pm-e2e"};
    const fs::path dir = temporary.path;
};

// The lines of `lines` that start with one of the prefixes, in order.
std::vector<std::string> only(const std::vector<std::string>& lines,
                              std::initializer_list<const char*> prefixes) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        for (const char* prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                kept.push_back(line);
                break;
            }
    return kept;
}

using Lines = std::vector<std::string>;

TEST_F(TestApp, PostedMessagesComeBeforeOneCoalescedPaint) {
    Outcome r = run("post-order", {});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(only(r.log, {"create", "user", "paint", "close", "quit"}),
              (Lines{"create ps=1 cx=632 cy=428", "user 1", "user 2", "paint 1", "close", "quit"}));
}

TEST_F(TestApp, InvalidationFromAnotherThreadPaintsOnce) {
    Outcome r = run("thread", {});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(only(r.log, {"user", "paint", "close", "quit"}),
              (Lines{"paint 1", "user 3", "paint 2", "close", "quit"}));
}

TEST_F(TestApp, TraceHoldsTheProgramsPaintPassesOnly) {
    Outcome r = run("quiet", {}, {{"PM_TRACE", (dir / "trace.txt").string()}});
    ASSERT_EQ(r.exitCode, 0);
    Lines trace = readLines(dir / "trace.txt");
    ASSERT_EQ(trace.size(), 8u) << testing::PrintToString(trace);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(trace[0], m, std::regex("paint (0x[0-9A-F]+) 632 428")));
    std::string hwnd = m[1];
    EXPECT_EQ(Lines(trace.begin() + 1, trace.end()),
              (Lines{"fill 0 0 632 428 #204060", "line 10 10 622 10 #FF0000",
                     "text 20 40 #FFFF00 \"Alpha\"", "text 120 40 #FFFF00 \"Beta\"", "end",
                     // The second pass draws nothing and is still written.
                     "paint " + hwnd + " 632 428", "end"}));
}

TEST_F(TestApp, ScreenshotShowsThePaintAndEndsTheProgram) {
    Outcome r =
        run("", {}, {{"PM_SCREENSHOT", (dir / "shot.png").string()}, {"PM_DESKTOP", "640x480"}});
    EXPECT_EQ(r.exitCode, 0);
    // It ends without WM_CLOSE, so a program saves nothing.
    EXPECT_EQ(only(r.log, {"paint", "close", "quit"}), (Lines{"paint 1", "quit"}));
    const Picture shot = readPng((dir / "shot.png").string());
    ASSERT_FALSE(shot.empty());
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);

    // The client is where its background colour is; find its box.
    int left = shot.width, right = -1, top = shot.height, bottom = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.at(x, y) == TESTAPP_BACKGROUND) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no client background on the desktop";
    // 5/8 of the desktop, less our border, title bar and menu bar.
    EXPECT_EQ(right - left + 1, 400 - 8);
    int clientHeight = bottom - top + 1;
    EXPECT_GT(clientHeight, 200);
    EXPECT_LT(clientHeight, 300 - 8);
    // The line at y = 10 from x = 10 to 10 short of the right edge, in PM
    // orientation: counted up from the client's bottom row.
    int lineRow = bottom - 10;
    EXPECT_EQ(shot.at(left + 9, lineRow), TESTAPP_BACKGROUND);
    EXPECT_EQ(shot.at(left + 10, lineRow), TESTAPP_LINE);
    EXPECT_EQ(shot.at(right - 10, lineRow), TESTAPP_LINE);
    EXPECT_EQ(shot.at(left + 10, lineRow - 1), TESTAPP_BACKGROUND);
    // "Alpha" starts at (20, 40): text pels just above that baseline.
    int textPels = 0;
    for (int y = bottom - 55; y <= bottom - 40; ++y)
        for (int x = left + 20; x < left + 60; ++x)
            textPels += shot.at(x, y) == TESTAPP_TEXT;
    EXPECT_GT(textPels, 20);
    // The area above the client is the frame's, not the client's.
    EXPECT_NE(shot.at(left + 5, top - 1), TESTAPP_BACKGROUND);
}

TEST_F(TestApp, ScriptClickAndAcceleratorArrive) {
    Outcome r = run("", {"wait-paint", "click 30 40", "key F3"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(only(r.log, {"button", "command", "char", "close", "quit"}),
              (Lines{"button1down 30 40", "button1up 30 40",
                     "command " + std::to_string(IDM_EXIT) + " 3", "close", "quit"}));
    EXPECT_TRUE(r.errors.empty()) << testing::PrintToString(r.errors);
}

TEST_F(TestApp, MenuItemsAreChosenByKeys) {
    struct Case {
        std::vector<std::string> keys;
        Lines commands; // before the F3 that ends each run
    };
    const std::string open = "command " + std::to_string(IDM_OPEN) + " 2";
    const std::string exitByMenu = "command " + std::to_string(IDM_EXIT) + " 2";
    const std::string help = "command " + std::to_string(IDM_HELP) + " 2";
    const Case cases[] = {
        {{"key Alt+F", "key Enter"}, {open}},
        // Down passes over the separator and the disabled item.
        {{"key Alt+F", "key Down", "key Down", "key Enter"}, {exitByMenu}},
        {{"key Alt+F", "key Down", "key Down", "key Down", "key Enter"}, {open}},
        {{"key Alt+F", "key Up", "key Enter"}, {exitByMenu}},
        {{"key Alt+F", "key x"}, {exitByMenu}},
        // A disabled item's letter does nothing; Escape closes the pull-down.
        {{"key Alt+F", "key l", "key Escape", "key Alt+H"}, {help}},
        // Letters typed while the pull-down is closed go to the client.
        {{"key Alt+F", "key Escape", "key o"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> script = c.keys;
        script.push_back("key F3");
        Outcome r = run("", script);
        Lines expected = c.commands;
        // Exit by the menu ends the program before the F3.
        if (expected.empty() || expected.back() != exitByMenu)
            expected.push_back("command " + std::to_string(IDM_EXIT) + " 3");
        Lines got = only(r.log, {"command"});
        EXPECT_EQ(got, expected) << testing::PrintToString(c.keys);
    }
}

TEST_F(TestApp, KeysThatAreNotTranslatedReachTheFocus) {
    Outcome r = run("", {"key o", "key Enter", "type a b", "key Alt+F4"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(only(r.log, {"char", "command", "close"}),
              (Lines{"char 0001 111 0000", "char 0003 13 0008", "char 0001 97 0000",
                     "char 0001 32 0010", "char 0001 98 0000", "close"}));
}

TEST_F(TestApp, ClickTextHitsTheCentreOfTheString) {
    Outcome r = run("", {"click-text Beta", "key F3"});
    Lines clicks = only(r.log, {"button1down"});
    ASSERT_EQ(clicks.size(), 1u);
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(clicks[0].c_str(), "button1down %d %d", &x, &y), 2);
    EXPECT_GT(x, 125); // "Beta" starts at x = 120
    EXPECT_LT(x, 150);
    EXPECT_GE(y, 38); // its baseline is at y = 40
    EXPECT_LT(y, 52);
}

TEST_F(TestApp, BadScriptLineEndsTheProgramWithOneMessageAndStatus2) {
    struct Case {
        std::string line;
        const char* reason;
    };
    const Case cases[] = {
        {"frobnicate 3", "not a command"},          {"click 1", "not a command"},
        {"sleep soon", "sleep wants milliseconds"}, {"key Hyper", "unknown key Hyper"},
        {"click-text Gamma", "no text \"Gamma\""},  {"click-dialog 5", "no dialog is open"},
    };
    for (const Case& c : cases) {
        // The run ends at line 2: its F3 never comes, and the program does
        // not linger on to close itself.
        Outcome r = run("linger", {"# a comment", c.line, "key F3"});
        EXPECT_EQ(r.exitCode, 2) << c.line;
        EXPECT_TRUE(only(r.log, {"close", "quit"}).empty()) << c.line;
        ASSERT_EQ(r.errors.size(), 1u) << c.line;
        EXPECT_NE(r.errors[0].find("line 2"), std::string::npos) << r.errors[0];
        EXPECT_NE(r.errors[0].find(c.reason), std::string::npos) << r.errors[0];
        EXPECT_TRUE(only(r.log, {"command"}).empty()) << c.line;
    }
}

// A headless program without its script would wait for input for ever.
TEST_F(TestApp, UnreadableScriptEndsTheProgramWithOneMessageAndStatus2) {
    fs::create_directory(dir / "folder");
    const struct {
        fs::path script;
        const char* reason;
    } cases[] = {{dir / "missing.txt", "No such file"}, {dir / "folder", "folder"}};
    for (const auto& c : cases) {
        Outcome r = run("linger", {}, {{"PM_SCRIPT", c.script.string()}});
        EXPECT_EQ(r.exitCode, 2) << c.script;
        ASSERT_EQ(r.errors.size(), 1u) << testing::PrintToString(r.errors);
        EXPECT_NE(r.errors[0].find(c.script.string()), std::string::npos) << r.errors[0];
        EXPECT_NE(r.errors[0].find(c.reason), std::string::npos) << r.errors[0];
        EXPECT_TRUE(only(r.log, {"close", "quit"}).empty()) << c.script;
    }
}

TEST_F(TestApp, DumpListsWindowsAndControls) {
    Outcome r =
        run("", {"key Alt+F", "dump " + (dir / "dump.txt").string(), "key Escape", "key F3"});
    EXPECT_EQ(r.exitCode, 0);
    Lines dump = readLines(dir / "dump.txt");
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump[0], "window 256 \"Test App\"");
    auto has = [&](const std::string& line) {
        return std::find(dump.begin(), dump.end(), line) != dump.end();
    };
    EXPECT_TRUE(has("control 32776 TestClient \"\""));
    EXPECT_TRUE(has("control 32773 menu \"\""));
    EXPECT_TRUE(has("control 0 menu \"\"")) << "the open pull-down";
}

TEST_F(TestApp, DialogIsDumpedAndItsButtonClicked) {
    fs::path dump = dir / "dump.txt";
    Outcome r = run("", {"key Alt+F", "key d", "dump " + dump.string(),
                         // The owner of a modal dialog takes no input.
                         "click 30 40", "click-dialog 2", "key F3"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(only(r.log, {"dialog", "command", "button"}),
              (Lines{"command " + std::to_string(IDM_DIALOG) + " 2", "dialog command 2", "dialog 2",
                     "command " + std::to_string(IDM_EXIT) + " 3"}));
    // Disabling and enabling the owner around the dialog does not repaint its client.
    EXPECT_EQ(only(r.log, {"paint"}), (Lines{"paint 1"}));
    Lines lines = readLines(dump);
    auto mainWindow = std::find(lines.begin(), lines.end(), "window 256 \"Test App\"");
    ASSERT_NE(mainWindow, lines.end());
    EXPECT_EQ(Lines(lines.begin(), mainWindow),
              (Lines{"window 400 \"Test Dialog\"", "control 401 static \"Pick one:\"",
                     "control 402 listbox \"\" selected=1", "item 0 \"One\"", "item 1 \"Two\"",
                     "item 2 \"Three\"", "control 403 button \"~Red\"",
                     "control 404 button \"~Blue\" checked", "control 405 entryfield \"typed\"",
                     "control 1 button \"~OK\" default", "control 2 button \"~Cancel\""}));
}

TEST_F(TestApp, WithoutADisplayTheSdlBackendSaysHowToRunHeadless) {
    Outcome r = run("", {}, {{"PM_BACKEND", "sdl"}});
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.errors.size(), 1u) << testing::PrintToString(r.errors);
    EXPECT_NE(r.errors[0].find("PM_BACKEND=headless"), std::string::npos) << r.errors[0];
    EXPECT_TRUE(r.log.empty());
}

} // namespace
