// The SDL backend on a real X server: windows, pictures and input, with the
// window core replaced by a recorder of what the backend reports.
#include "sdl/SdlBackend.h"
#include "Commands.h"
#include "Surface.h"
#include "pm/resources.h"
#include "pm/types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

namespace {

// What the backend reported, one line per call, in a form easy to compare.
std::vector<std::string> reported;

void report(std::ostringstream& line) {
    reported.push_back(line.str());
}

} // namespace

void pmInputButton(HWND topLevel, LONG x, LONG y, bool down, bool doubleClick) {
    std::ostringstream line;
    line << "button " << topLevel << ' ' << x << ' ' << y << (down ? " down" : " up")
         << (doubleClick ? " double" : "");
    report(line);
}
void pmInputMouseMove(HWND topLevel, LONG x, LONG y) {
    std::ostringstream line;
    line << "move " << topLevel << ' ' << x << ' ' << y;
    report(line);
}
void pmInputKey(USHORT flags, USHORT character, USHORT virtualKey) {
    std::ostringstream line;
    line << "key " << std::hex << flags << ' ' << character << ' ' << virtualKey;
    report(line);
}
void pmInputClose(HWND topLevel) {
    std::ostringstream line;
    line << "close " << topLevel;
    report(line);
}
void pmInputMinMax(HWND topLevel, ULONG swpFlag) {
    std::ostringstream line;
    line << "minmax " << topLevel << ' ' << std::hex << swpFlag;
    report(line);
}
void pmInputMoved(HWND topLevel, LONG x, LONG y) {
    std::ostringstream line;
    line << "moved " << topLevel << ' ' << x << ' ' << y;
    report(line);
}
void pmInputResized(HWND topLevel, LONG cx, LONG cy) {
    std::ostringstream line;
    line << "resized " << topLevel << ' ' << cx << ' ' << cy;
    report(line);
}
void pmInputExposed(HWND topLevel) {
    std::ostringstream line;
    line << "exposed " << topLevel;
    report(line);
}
void pmInputActivated(HWND topLevel, bool active) {
    std::ostringstream line;
    line << "activated " << topLevel << (active ? " yes" : " no");
    report(line);
}

namespace {

constexpr HWND testWindow = 0x51;

std::string hex(unsigned value) {
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

// A picture in which every pel differs from its neighbours, so that a flip,
// an offset or a swapped channel shows.
Surface patternSurface(int width, int height, std::uint32_t seed) {
    Surface surface;
    surface.width = width;
    surface.height = height;
    surface.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            surface.pixels[static_cast<std::size_t>(row) * width + column] =
                ((seed + row * 7u) & 0xFF) << 16 | ((column * 5u) & 0xFF) << 8 |
                ((row * 3u + column + seed) & 0xFF);
    return surface;
}

class SdlBackend : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/xvfb-run-test";
        const Status opened = sdlBackendOpen();
        ASSERT_TRUE(opened.ok()) << opened.reason;
        reported.clear();
    }
    void TearDown() override { sdlBackendClose(); }

    TopLevelView viewOf(const Surface& pixels, LONG x, LONG y, const char* title) {
        return TopLevelView{testWindow, &pixels, x, y, true, false, title, nullptr};
    }

    // Lets the backend read its events until `done` holds; bounded, so that
    // a missing event fails the test instead of hanging it.
    bool pumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            sdlBackendWait(20);
        }
        return true;
    }
    bool pumpUntilReported(const std::string& line) {
        return pumpUntil(
            [&] { return std::find(reported.begin(), reported.end(), line) != reported.end(); });
    }
    // Reported lines of one kind ("key", "button"), in order.
    static std::vector<std::string> reportedOfKind(const std::string& kind) {
        std::vector<std::string> lines;
        for (const std::string& line : reported)
            if (line.rfind(kind + " ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    void expectPicture(unsigned long window, const Surface& expected) {
        Picture picture;
        std::string error;
        ASSERT_TRUE(captureWindow(window, directory + "/window.png", &picture, &error)) << error;
        ASSERT_EQ(picture.width, expected.width);
        ASSERT_EQ(picture.height, expected.height);
        int wrong = 0;
        for (std::size_t i = 0; i < expected.pixels.size(); ++i)
            wrong += picture.pixels[i] != expected.pixels[i];
        EXPECT_EQ(wrong, 0) << "pels differ; first row of the window starts with #"
                            << hex(picture.pixels[0]) << ", expected #" << hex(expected.pixels[0]);
    }

    TempFolder folder{"pm-sdl-backend"};
    std::string directory = folder.path.string();
};

TEST_F(SdlBackend, DesktopIsTheScreen) {
    const SIZEL size = sdlDesktopSize();
    EXPECT_EQ(size.cx, 1024);
    EXPECT_EQ(size.cy, 768);
}

TEST_F(SdlBackend, ShowsThePicturePelForPelWhereTheDesktopPutsIt) {
    const Surface first = patternSurface(64, 48, 0);
    sdlBackendShow(viewOf(first, 100, 200, "PictureTest"));
    const unsigned long window = findWindowByName("PictureTest", 10);
    ASSERT_NE(window, 0u);
    // The lower-left corner at desktop (100, 200) is the top-left corner at
    // screen (100, 768 - 200 - 48).
    EXPECT_EQ(windowGeometry(window), (Geometry{100, 520, 64, 48}));
    expectPicture(window, first);

    // A new picture of another size at another place: all three follow.
    const Surface second = patternSurface(90, 30, 77);
    sdlBackendShow(viewOf(second, 0, 0, "PictureTest"));
    ASSERT_TRUE(pumpUntil([&] {
        return windowGeometry(window) == Geometry{0, 738, 90, 30};
    })) << "geometry stays "
        << windowGeometry(window).x << "," << windowGeometry(window).y;
    expectPicture(window, second);
    // Our own changes are not reported back as if the user had made them.
    sdlBackendWait(50);
    EXPECT_TRUE(reportedOfKind("moved").empty());
    EXPECT_TRUE(reportedOfKind("resized").empty());
}

TEST_F(SdlBackend, QuickChangesInARowAreNotReportedBack) {
    const Surface small = patternSurface(40, 40, 1);
    const Surface large = patternSurface(120, 90, 2);
    const Surface wide = patternSurface(200, 50, 3);
    sdlBackendShow(viewOf(small, 10, 10, "QuickTest"));
    const unsigned long window = findWindowByName("QuickTest", 10);
    ASSERT_NE(window, 0u);
    // Three changes before any of their events is read: the echoes of the
    // first two must not look like the user's doing.
    sdlBackendShow(viewOf(large, 300, 300, "QuickTest"));
    sdlBackendShow(viewOf(wide, 500, 100, "QuickTest"));
    sdlBackendShow(viewOf(small, 20, 600, "QuickTest"));
    ASSERT_TRUE(pumpUntil([&] { return windowGeometry(window) == Geometry{20, 128, 40, 40}; }));
    for (int i = 0; i < 5; ++i)
        sdlBackendWait(20);
    EXPECT_TRUE(reportedOfKind("moved").empty()) << testing::PrintToString(reported);
    EXPECT_TRUE(reportedOfKind("resized").empty()) << testing::PrintToString(reported);
    EXPECT_EQ(windowGeometry(window), (Geometry{20, 128, 40, 40}));
}

TEST_F(SdlBackend, HiddenWindowsAreUnmappedAndForgottenOnesGone) {
    const Surface pixels = patternSurface(40, 40, 3);
    TopLevelView view = viewOf(pixels, 10, 10, "HideTest");
    view.visible = false;
    sdlBackendShow(view);
    EXPECT_EQ(findWindowByName("HideTest", 0, false), 0u) << "made before it was ever shown";
    view.visible = true;
    sdlBackendShow(view);
    const unsigned long window = findWindowByName("HideTest", 10);
    ASSERT_NE(window, 0u);
    view.visible = false;
    sdlBackendShow(view);
    EXPECT_EQ(findWindowByName("HideTest", 0), 0u) << "still mapped";
    EXPECT_NE(findWindowByName("HideTest", 0, false), 0u) << "hiding destroyed it";
    sdlBackendForget(testWindow);
    EXPECT_EQ(findWindowByName("HideTest", 0, false), 0u) << "forgotten but still there";
}

struct InputCase {
    const char* name;
    const char* xdotool;               // arguments after "xdotool"
    std::vector<std::string> expected; // the key and button lines reported
};

// Keys reach us through the focused window; the 40 by 30 window stands at
// the screen's top-left corner, so screen and window points coincide.
const InputCase inputCases[] = {
    {"ClickAtTopLeftIsTopRow",
     "mousemove 3 0 click 1",
     {"button 81 3 29 down", "button 81 3 29 up"}},
    {"ClickAtBottomRow", "mousemove 39 29 click 1", {"button 81 39 0 down", "button 81 39 0 up"}},
    {"OtherButtonsIgnored", "mousemove 5 5 click 3 click 2", {}},
    {"F3", "key F3", {"key 2 0 22"}},
    {"Enter", "key Return", {"key 3 d 8"}},
    {"KeypadEnter", "key KP_Enter", {"key 3 d 1e"}},
    {"Escape", "key Escape", {"key 3 1b f"}},
    {"SpaceIsCharacterAndKey", "key space", {"key 3 20 10"}},
    {"ShiftTabIsBacktab", "key shift+Tab", {"key a 0 7"}},
    {"TypedLettersOnceEach", "type --delay 20 aB", {"key 1 61 0", "key 1 42 0"}},
    {"AltLetterOnce", "key alt+o", {"key 21 6f 0"}},
    {"AltShiftLetterOnce", "key alt+shift+o", {"key 29 6f 0"}},
    {"Latin1Character", "key eacute", {"key 1 e9 0"}},
    {"BeyondLatin1Dropped", "key EuroSign key z", {"key 1 7a 0"}},
    {"ControlLetterOnce", "key ctrl+f key y", {"key 11 66 0", "key 1 79 0"}},
};

TEST_F(SdlBackend, InputIsReportedOnceInOurTerms) {
    const Surface pixels = patternSurface(40, 30, 9);
    sdlBackendShow(viewOf(pixels, 0, 768 - 30, "InputTest"));
    const unsigned long window = findWindowByName("InputTest", 10);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(windowGeometry(window), (Geometry{0, 0, 40, 30}));
    // Keys that the keyboard map lacks are bound by xdotool only for the
    // moment it types them, and unbound before we read the press; bound for
    // good, they reach us as a real keyboard would type them.
    for (const char* keysym : {"eacute", "EuroSign"})
        ASSERT_TRUE(bindKeysym(keysym)) << keysym;
    int status = 0;
    runShellCommand("xdotool windowfocus --sync " + std::to_string(window), &status);
    ASSERT_EQ(status, 0);

    for (const InputCase& c : inputCases) {
        SCOPED_TRACE(c.name);
        sdlBackendWait(20);
        reported.clear();
        // A marker after the input: once it is reported, all of the input is.
        runShellCommand(std::string("xdotool ") + c.xdotool + " && xdotool key F12", &status);
        ASSERT_EQ(status, 0) << c.xdotool;
        ASSERT_TRUE(pumpUntilReported("key 2 0 2b")) << "the marker key never came";
        std::vector<std::string> got;
        for (const std::string& line : reported)
            if ((line.rfind("key ", 0) == 0 || line.rfind("button ", 0) == 0) &&
                line != "key 2 0 2b")
                got.push_back(line);
        EXPECT_EQ(got, c.expected) << testing::PrintToString(reported);
    }
}

TEST_F(SdlBackend, MotionIsReportedInWindowCoordinates) {
    const Surface pixels = patternSurface(50, 50, 1);
    sdlBackendShow(viewOf(pixels, 200, 300, "MotionTest"));
    const unsigned long window = findWindowByName("MotionTest", 10);
    ASSERT_NE(window, 0u);
    runShellCommand("xdotool mousemove --window " + std::to_string(window) + " 10 40");
    EXPECT_TRUE(pumpUntilReported("move 81 10 9"));
}

TEST_F(SdlBackend, WindowManagerChangesAreReportedInDesktopTerms) {
    const Surface pixels = patternSurface(64, 48, 5);
    sdlBackendShow(viewOf(pixels, 100, 200, "ManagerTest"));
    const unsigned long window = findWindowByName("ManagerTest", 10);
    ASSERT_NE(window, 0u);
    const std::string id = std::to_string(window);

    runShellCommand("xdotool windowmove " + id + " 300 100");
    // Top-left (300, 100) on the screen: lower-left at 768 - 100 - 48.
    EXPECT_TRUE(pumpUntilReported("moved 81 300 620"));

    // Taller by 12 with the top edge kept: the lower-left corner goes down.
    runShellCommand("xdotool windowsize " + id + " 80 60");
    EXPECT_TRUE(pumpUntilReported("resized 81 80 60"));
    EXPECT_TRUE(pumpUntilReported("moved 81 300 608"));

    runShellCommand("xdotool windowfocus --sync " + id);
    EXPECT_TRUE(pumpUntilReported("activated 81 yes"));

    ASSERT_TRUE(sendDeleteWindow(window));
    EXPECT_TRUE(pumpUntilReported("close 81"));
    EXPECT_NE(findWindowByName("ManagerTest", 0), 0u) << "closing is the program's decision";
}

struct LookCase {
    const char* name;
    bool decorated;
    const char* motifHints; // _MOTIF_WM_HINTS as xprop prints it
    bool skipTaskbar;
};

class SdlBackendLook : public SdlBackend, public testing::WithParamInterface<LookCase> {};

TEST_P(SdlBackendLook, FramesGetTitleAndIconDialogsNoBorder) {
    const LookCase& c = GetParam();
    // SDL says "no border" in Motif hints only where a window manager has
    // made their atom known; otherwise it falls back to other hints.
    ASSERT_TRUE(makeAtomKnown("_MOTIF_WM_HINTS"));
    // A 2 by 2 icon: black, white / transparent, black.
    static const BYTE andMask[] = {0x00, 0x80};
    static const BYTE xorMask[] = {0x40, 0x00};
    static const PointerTemplate icon{1, 2, 2, 1, 1, andMask, xorMask};
    const Surface pixels = patternSurface(30, 20, 2);
    const std::string title = std::string(c.name) + " Proze\xDF";
    TopLevelView view = viewOf(pixels, 50, 50, title.c_str());
    view.decorated = c.decorated;
    view.icon = &icon;
    sdlBackendShow(view);
    const unsigned long window = findWindowMatching(std::string("^") + c.name + " Proze", 10);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windowProperty(window, "_NET_WM_NAME"), std::string(c.name) + " Proze\xC3\x9F");
    const std::string id = std::to_string(window);

    const std::string iconProperty =
        runShellCommand("xprop -id " + id + " -notype 32c _NET_WM_ICON");
    EXPECT_NE(iconProperty.find("= 2, 2, 4278190080, 4294967295, 0, 4278190080"), std::string::npos)
        << iconProperty;
    const std::string hints = runShellCommand("xprop -id " + id + " -notype _MOTIF_WM_HINTS");
    EXPECT_NE(hints.find(c.motifHints), std::string::npos) << hints;
    const std::string state = runShellCommand("xprop -id " + id + " -notype _NET_WM_STATE");
    EXPECT_EQ(state.find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos, c.skipTaskbar)
        << state;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SdlBackendLook,
    testing::Values(LookCase{"Frame", true, "= 0x2, 0x0, 0x1, 0x0, 0x0", false},
                    LookCase{"Dialog", false, "= 0x2, 0x0, 0x0, 0x0, 0x0", true}),
    [](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

// A window without a title carries the program's name and class, so that
// taskbars and desktop entries know it; a dialog is transient for its owner's
// window, and a main window for no window at all.
TEST_F(SdlBackend, UntitledWindowsCarryTheProgramsNameAndDialogsTheirOwner) {
    const Surface pixels = patternSurface(30, 20, 3);
    TopLevelView frame = viewOf(pixels, 40, 40, "");
    frame.decorated = true;
    sdlBackendShow(frame);
    const std::string program = program_invocation_short_name;
    const unsigned long frameWindow = findWindowByName(program, 10);
    ASSERT_NE(frameWindow, 0u) << "no window named " << program;
    EXPECT_EQ(windowProperty(frameWindow, "_NET_WM_NAME"), program);
    const std::string frameId = std::to_string(frameWindow);
    EXPECT_EQ(runShellCommand("xprop -id " + frameId + " -notype WM_CLASS"),
              "WM_CLASS = \"" + program + "\", \"" + program + "\"\n");
    const std::string frameTransient =
        runShellCommand("xprop -id " + frameId + " WM_TRANSIENT_FOR 2>&1");
    EXPECT_NE(frameTransient.find("not found"), std::string::npos) << frameTransient;

    TopLevelView dialog{testWindow + 1, &pixels, 60, 60, true, false, "OwnedTest", nullptr};
    dialog.owner = testWindow;
    sdlBackendShow(dialog);
    const unsigned long dialogWindow = findWindowByName("OwnedTest", 10);
    ASSERT_NE(dialogWindow, 0u);
    const std::string transient =
        runShellCommand("xprop -id " + std::to_string(dialogWindow) + " -notype WM_TRANSIENT_FOR");
    EXPECT_NE(transient.find("window id # 0x" + hex(static_cast<unsigned>(frameWindow))),
              std::string::npos)
        << transient;
}

// At PM_SCALE=2 every pel of ours is two by two on the screen; the desktop,
// places and input stay in ours.
class SdlBackendScaled : public SdlBackend {
  protected:
    void SetUp() override {
        setenv("PM_SCALE", "2", 1);
        SdlBackend::SetUp();
    }
    void TearDown() override {
        SdlBackend::TearDown();
        unsetenv("PM_SCALE");
    }
};

TEST_F(SdlBackendScaled, PelsAreEnlargedAndInputIsInOurs) {
    EXPECT_EQ(sdlBackendScale(), 2);
    const SIZEL desktop = sdlDesktopSize();
    EXPECT_EQ(desktop.cx, 512);
    EXPECT_EQ(desktop.cy, 384);
    const Surface pixels = patternSurface(30, 20, 4);
    sdlBackendShow(viewOf(pixels, 50, 50, "ScaledTest"));
    const unsigned long window = findWindowByName("ScaledTest", 10);
    ASSERT_NE(window, 0u);
    // The lower-left corner at (100, 100) from the screen's lower-left.
    EXPECT_EQ(windowGeometry(window), (Geometry{100, 768 - 100 - 40, 60, 40}));
    expectPicture(window, enlargedSurface(pixels, 2));

    const std::string id = std::to_string(window);
    runShellCommand("xdotool mousemove --window " + id + " 11 3 click 1");
    EXPECT_TRUE(pumpUntilReported("button 81 5 18 down")) << testing::PrintToString(reported);
    runShellCommand("xdotool mousemove --window " + id + " 59 39");
    EXPECT_TRUE(pumpUntilReported("move 81 29 0")) << testing::PrintToString(reported);
}

// Without PM_SCALE, a screen of 192 dpi (run under xvfb-run-test --dpi 192)
// gets 2; PM_SCALE chooses on any screen.
TEST(DenseScreen, ScaleFollowsTheScreenUnlessChosen) {
    struct Case {
        const char* setting; // nullptr: unset
        int scale;
    };
    for (const Case c : {Case{nullptr, 2}, Case{"1", 1}, Case{"3", 3}}) {
        SCOPED_TRACE(c.setting ? c.setting : "unset");
        if (c.setting)
            setenv("PM_SCALE", c.setting, 1);
        else
            unsetenv("PM_SCALE");
        const Status opened = sdlBackendOpen();
        ASSERT_TRUE(opened.ok()) << opened.reason;
        EXPECT_EQ(sdlBackendScale(), c.scale);
        sdlBackendClose();
    }
    unsetenv("PM_SCALE");
}

TEST_F(SdlBackend, WakeFromAnotherThreadEndsAnUnboundedWait) {
    std::atomic<bool> woken{false};
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        woken = true;
        sdlBackendWake();
    });
    sdlBackendWait(-1); // hangs (and times out the test) without the wake-up
    waker.join();
    EXPECT_TRUE(woken.load());
}

TEST(SdlBackendClosed, CallsAfterCloseDoNothing) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    const Status opened = sdlBackendOpen();
    ASSERT_TRUE(opened.ok()) << opened.reason;
    sdlBackendClose();
    sdlBackendWake(); // a refresh thread may still run while the program ends
    sdlBackendWait(0);
    const Surface pixels = patternSurface(10, 10, 0);
    sdlBackendShow(TopLevelView{testWindow, &pixels, 0, 0, true, false, "ClosedTest", nullptr});
    EXPECT_EQ(findWindowByName("ClosedTest", 0, false), 0u);
}

} // namespace
