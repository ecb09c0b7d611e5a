// The keyboard follows the active window without a window manager: the test
// only types, and never focuses a window itself.
#include "Files.h"
#include "ProgramRun.h"
#include "RealScreen.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

constexpr int waitSeconds = 20; // bounds only; a healthy step takes well under one

// Keys sent now go nowhere: a window only gets them when the program gives
// it the focus. The pointer is moved off the program's windows as well.
bool takeFocusAway() {
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display)
        return false;
    XWarpPointer(display.get(), None, DefaultRootWindow(display.get()), 0, 0, 0, 0,
                 DisplayWidth(display.get(), 0) - 1, DisplayHeight(display.get(), 0) - 1);
    XSetInputFocus(display.get(), None, RevertToNone, CurrentTime);
    XSync(display.get(), False);
    return true;
}

class DialogFocus : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/xvfb-run-test";
        ASSERT_TRUE(takeFocusAway());
        const std::string script = dir + "/script.txt";
        std::ofstream(script) << "";
        pid = startProgram(DIALOGAPP_PATH, {.arguments = {"nested", dir + "/log.txt"},
                                            .set = {{"PM_BACKEND", "sdl"},
                                                    {"PM_SCRIPT", script},
                                                    {"PM_PROFILE", dir + "/profile.ini"}},
                                            .unset = {"PM_TRACE", "PM_SCREENSHOT", "PM_DESKTOP",
                                                      "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
                                            .outputFile = dir + "/stderr.txt",
                                            .errorFile = dir + "/stderr.txt"});
        ASSERT_GT(pid, 0);
    }
    void TearDown() override { stopProgram(pid); }
    std::string output() {
        return "log:\n" + readFile(dir + "/log.txt") + "stderr:\n" + readFile(dir + "/stderr.txt");
    }
    // Waits until the program shows `count` windows and the topmost has the
    // keyboard focus.
    testing::AssertionResult topmostFocused(std::size_t count) {
        std::vector<ScreenWindow> windows;
        unsigned long focus = 0;
        if (waitUntil(
                [&] {
                    windows = windowsOf(pid);
                    focus = focusedWindow();
                    return windows.size() == count && focus == windows.back().id;
                },
                waitSeconds))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << windows.size() << " windows, not " << count
                                           << "; the focus is on " << focus << "\n"
                                           << output();
    }
    testing::AssertionResult logged(const std::string& line) {
        const auto seen = [&] {
            const std::vector<std::string> lines = readLines(dir + "/log.txt");
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        if (waitUntil(seen, waitSeconds))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no \"" << line << "\"\n" << output();
    }
    testing::AssertionResult press(const std::string& key) {
        std::string text;
        if (runCommand("xdotool key " + key, &text) == 0)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "xdotool key " << key << ": " << text;
    }

    TempFolder folder{"pm-sdl-focus"};
    std::string dir = folder.path.string();
    pid_t pid = -1;
};

// A dialog that opens gets the keys, and so does its owner again once it closes.
TEST_F(DialogFocus, KeysReachEachDialogThatBecomesActive) {
    ASSERT_TRUE(logged("outer initdlg first 251"));
    ASSERT_TRUE(topmostFocused(2));
    ASSERT_TRUE(press("Return")); // the outer dialog's Open
    ASSERT_TRUE(logged("inner initdlg parameter 42"));
    ASSERT_TRUE(topmostFocused(3));
    ASSERT_TRUE(press("Return")); // the inner dialog's OK
    ASSERT_TRUE(logged("inner returned 7 focus 251 outer enabled 1 main enabled 0"));
    ASSERT_TRUE(topmostFocused(2));
    ASSERT_TRUE(press("Escape")); // the outer dialog's Done
    ASSERT_TRUE(logged("result 5 focus on client 1 main enabled 1"));
    EXPECT_EQ(waitForProgram(pid, waitSeconds), 0) << output();
    pid = -1;
}

} // namespace
