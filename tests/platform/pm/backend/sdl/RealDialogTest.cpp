// The dialog test program in real windows. A script drives a dialog as far
// as a pause; there the real windows are captured and compared with the
// program's own screenshot, and real keys and clicks through the X server
// finish the dialog. The same input run headless, all of it scripted, must
// give the same log and dumps, and the same dialog pictures.
#include "AppRun.h"
#include "DialogAppIds.h"
#include "ProgramRun.h"
#include "RealScreen.h"
#include "dialogs/DialogUnits.h"

#include "pm/resources.h"
#include "pm/types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int waitSeconds = 20; // bounds only: a healthy step takes well under one

struct Step {
    std::string command;   // as a script writes it: key NAME, type TEXT, click-dialog ID
    std::string awaited;   // the log line that shows it was handled; "" to go on at once
    int windowsAfter = -1; // the program's windows on the screen once it was; -1: not looked at
};

struct Dump {
    std::string name;
    std::vector<std::string> lines; // in this order, other lines between
};

struct DialogCase {
    const char* name;
    const char* scenario;
    // Run on both backends; "dump NAME" writes NAME.txt into the run's folder.
    std::vector<std::string> script;
    // After the pause: real input on the display, script commands headless.
    std::vector<Step> realInput;
    std::vector<std::string> log; // in this order, other lines between
    std::vector<Dump> dumps;      // "pause" is the one taken at the pause
};

void PrintTo(const DialogCase& c, std::ostream* out) {
    *out << c.name;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

testing::AssertionResult inOrder(const std::vector<std::string>& lines,
                                 const std::vector<std::string>& expected) {
    auto at = lines.begin();
    for (const std::string& line : expected) {
        auto found = std::find(at, lines.end(), line);
        if (found == lines.end())
            return testing::AssertionFailure()
                   << "missing (in this order): \"" << line << "\"\nin:\n"
                   << joined(lines);
        at = found + 1;
    }
    return testing::AssertionSuccess();
}

std::string screenshotPath(const std::string& name) {
    std::filesystem::create_directories(SCREENSHOT_DIR);
    return std::string(SCREENSHOT_DIR) + "/" + name + ".png";
}

std::string scriptLine(const std::string& line, const std::string& dir) {
    if (line.rfind("dump ", 0) == 0)
        return "dump " + dir + "/" + line.substr(5) + ".txt";
    return line;
}

// The script up to the pause and the pause itself: a dump, then the
// screenshot, whose file appears whole once both are done.
std::string scriptToPause(const DialogCase& c, const std::string& dir, const std::string& shot) {
    std::string text;
    for (const std::string& line : c.script)
        text += scriptLine(line, dir) + "\n";
    return text + "dump " + dir + "/pause.txt\nscreenshot " + shot + "\n";
}

std::vector<std::string> dumpNames(const DialogCase& c) {
    std::vector<std::string> names;
    for (const std::string& line : c.script)
        if (line.rfind("dump ", 0) == 0)
            names.push_back(line.substr(5));
    names.push_back("pause");
    return names;
}

long countOf(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

// On the real display the window manager draws the main window's title bar,
// so the frame keeps its own hidden: that one line is all a dump differs by.
std::vector<std::string> withoutTitleBars(std::vector<std::string> dump) {
    std::erase_if(dump, [](const std::string& line) {
        std::istringstream words(line);
        std::string kind, id, windowClass;
        words >> kind >> id >> windowClass;
        return kind == "control" && windowClass == "titlebar";
    });
    return dump;
}

std::vector<std::string> stderrProblems(const std::string& path) {
    std::vector<std::string> problems;
    for (const std::string& line : readLines(path))
        if (line.rfind("pm:", 0) == 0 || line.find("Sanitizer") != std::string::npos)
            problems.push_back(line);
    return problems;
}

// ------------------------------------------------------------- the program

// SDL (2.26) wakes its waiting thread with a message to its newest window,
// sent on a connection of its own; under load the server can take that
// dialog's destruction first, and Xlib's default handler ends the program.
bool diedOfStaleWakeUp(const std::string& errors) {
    return errors.find("BadWindow") != std::string::npos &&
           errors.find("(X_SendEvent)") != std::string::npos;
}

// Starts the program on the display with the script; it runs on after it.
pid_t startOnDisplay(const std::string& dir, const std::string& scenario,
                     const std::string& script) {
    const std::string scriptPath = dir + "/script.txt";
    std::ofstream(scriptPath) << script;
    const std::string logPath = dir + "/log.txt";
    const std::string errorPath = dir + "/stderr.txt";
    return startProgram(DIALOGAPP_PATH, {.arguments = {scenario, logPath},
                                         .set = {{"PM_BACKEND", "sdl"},
                                                 {"PM_SCRIPT", scriptPath},
                                                 {"PM_PROFILE", dir + "/profile.ini"}},
                                         .unset = {"PM_TRACE", "PM_SCREENSHOT", "PM_DESKTOP",
                                                   "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
                                         .outputFile = errorPath,
                                         .errorFile = errorPath});
}

// ---------------------------------------------------------------- pictures

std::uint32_t pelFromTop(const Picture& picture, int x, int y) {
    return pelAt(picture, x, picture.height - 1 - y);
}

struct Difference {
    long count = 0;
    int x = 0, y = 0; // the first, in the window
    std::uint32_t shown = 0, expected = 0;
};

// The pels of a captured window that differ from the desktop picture at the
// window's place, apart from those that windows above it cover: the server
// keeps no contents for those.
Difference differenceFrom(const Picture& shown, const ScreenWindow& window,
                          const std::vector<ScreenWindow>& above, const Picture& desktop) {
    Difference difference;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const int sx = window.x + x, sy = window.y + y;
            const bool covered = std::any_of(above.begin(), above.end(), [&](const auto& w) {
                return sx >= w.x && sx < w.x + w.width && sy >= w.y && sy < w.y + w.height;
            });
            const std::uint32_t expected = pelFromTop(desktop, sx, sy);
            const std::uint32_t pel = pelFromTop(shown, x, y);
            if (covered || pel == expected)
                continue;
            if (difference.count++ == 0)
                difference = Difference{1, x, y, pel, expected};
        }
    }
    return difference;
}

std::string hex(std::uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", rgb);
    return text;
}

// ----------------------------------------------------------------- dialogs

const DialogTemplate* dialogTemplate(int id) {
    for (USHORT i = 0; i < pmResources.dialogCount; ++i)
        if (pmResources.dialogs[i].id == id)
            return &pmResources.dialogs[i];
    return nullptr;
}

// Where the template puts a dialog on the screen: its x and y count from the
// desktop's lower-left corner, the screen's from its top-left.
ScreenWindow placeOf(const DialogTemplate& t) {
    const PelBox box = dialogBoxToPels(t.x, t.y, t.cx, t.cy);
    return ScreenWindow{0,
                        "",
                        static_cast<int>(box.x),
                        screenHeight() - static_cast<int>(box.y + box.cy),
                        static_cast<int>(box.cx),
                        static_cast<int>(box.cy)};
}

bool samePlace(const ScreenWindow& a, const ScreenWindow& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

const DialogTemplate* dialogShownAs(const ScreenWindow& window) {
    for (USHORT i = 0; i < pmResources.dialogCount; ++i)
        if (samePlace(placeOf(pmResources.dialogs[i]), window))
            return &pmResources.dialogs[i];
    return nullptr;
}

// The ids of the windows a dump lists ("window ID ..."), topmost first.
std::vector<int> dumpedWindows(const std::vector<std::string>& dump) {
    std::vector<int> ids;
    for (const std::string& line : dump) {
        std::istringstream words(line);
        std::string kind;
        int id = -1;
        if (words >> kind >> id && kind == "window")
            ids.push_back(id);
    }
    return ids;
}

// --------------------------------------------------------------- real input

// Gives the program's topmost window the keyboard focus, as a window
// manager would; "" when it has it.
std::string focusTopmost(pid_t pid, ScreenWindow* top) {
    const std::vector<ScreenWindow> windows = windowsOf(pid);
    if (windows.empty())
        return "the program shows no window";
    *top = windows.back();
    const std::string id = std::to_string(top->id);
    if (focusedWindow() != top->id && runCommand("xdotool windowfocus --sync " + id) != 0)
        return "cannot focus window " + id;
    return "";
}

// Sends one step to the program's topmost window; "" when it went out.
std::string sendReal(const Step& step, pid_t pid) {
    ScreenWindow top;
    if (std::string error = focusTopmost(pid, &top); !error.empty())
        return error;
    const std::string id = std::to_string(top.id);

    const std::size_t space = step.command.find(' ');
    const std::string verb = step.command.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : step.command.substr(space + 1);
    std::string command;
    if (verb == "key") {
        command = "xdotool key " + shellQuote(xdotoolKey(rest));
    } else if (verb == "type") {
        command = "xdotool type -- " + shellQuote(rest);
    } else if (verb == "click-dialog") {
        const DialogTemplate* dialog = dialogShownAs(top);
        if (dialog == nullptr)
            return "the topmost window is no dialog of the program";
        const DialogItemTemplate* item = nullptr;
        for (USHORT i = 0; i < dialog->count; ++i)
            if (dialog->items[i].id == std::stoi(rest))
                item = &dialog->items[i];
        if (item == nullptr)
            return "dialog " + std::to_string(dialog->id) + " has no control " + rest;
        // The centre of the control, as click-dialog presses it, counted from the top.
        const PelBox box = dialogBoxToPels(item->x, item->y, item->cx, item->cy);
        const long x = box.x + box.cx / 2;
        const long y = top.height - 1 - (box.y + box.cy / 2);
        command = "xdotool mousemove --window " + id + " --sync " + std::to_string(x) + " " +
                  std::to_string(y) + " click 1";
    } else {
        return "no real input for \"" + step.command + "\"";
    }
    std::string output;
    if (runCommand(command, &output) != 0)
        return command + " failed: " + output;
    return "";
}

// ------------------------------------------------------------------- tests

class ProgramOnDisplay : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/xvfb-run-test";
    }
    void TearDown() override { stopProgram(pid); }
    std::string programOutput(const std::string& dir) {
        const std::string errors = readFile(dir + "/stderr.txt");
        return "log:\n" + joined(readLines(dir + "/log.txt")) + "stderr:\n" + errors +
               (diedOfStaleWakeUp(errors) ? "(SDL's wake-up message met a dialog already "
                                            "destroyed: the X error ended the program)\n"
                                          : "");
    }
    // Waits for the program to end; its exit status, or -1 when it did not.
    int exitStatus() {
        const int status = waitForProgram(pid, waitSeconds);
        pid = -1;
        return status;
    }
    // Waits for `line` to be logged once more than `before` times.
    testing::AssertionResult logged(const std::string& dir, const std::string& line, long before) {
        if (waitUntil([&] { return countOf(readLines(dir + "/log.txt"), line) > before; },
                      waitSeconds))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no \"" << line << "\"\n" << programOutput(dir);
    }
    pid_t pid = -1;
};

class RealDialogs : public ProgramOnDisplay, public testing::WithParamInterface<DialogCase> {};

TEST_P(RealDialogs, BehaveAsHeadlessAndShowWhatTheyDraw) {
    const DialogCase& c = GetParam();

    // The reference: the same input, all of it scripted, without a display.
    const std::string headlessDir = workDirectory(std::string(c.name) + "-headless");
    const std::string headlessShot = screenshotPath(std::string(c.name) + "-headless");
    std::string headlessScript = scriptToPause(c, headlessDir, headlessShot);
    for (const Step& step : c.realInput)
        headlessScript += step.command + "\n";
    const AppRun headless = runDialogApp(headlessDir, c.scenario, headlessScript);
    ASSERT_FALSE(headless.timedOut) << joined(headless.log) << headless.errors;
    ASSERT_EQ(headless.exitCode, 0) << headless.errors;

    // On the display, as far as the pause.
    const std::string dir = workDirectory(std::string(c.name) + "-sdl");
    const std::string shot = screenshotPath(std::string(c.name) + "-script");
    std::filesystem::remove(shot);
    pid = startOnDisplay(dir, c.scenario, scriptToPause(c, dir, shot));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(shot); }, waitSeconds))
        << "the script did not reach its pause\n"
        << programOutput(dir);

    // Each window the dump lists is on the screen, in the same order from
    // the top, where its template puts it, showing the screenshot's pels.
    const std::vector<int> ids = dumpedWindows(readLines(dir + "/pause.txt"));
    ASSERT_FALSE(ids.empty());
    std::vector<ScreenWindow> windows;
    ASSERT_TRUE(waitUntil(
        [&] {
            windows = windowsOf(pid);
            return windows.size() == ids.size();
        },
        waitSeconds))
        << windows.size() << " windows on the screen, the dump lists " << ids.size();
    std::reverse(windows.begin(), windows.end()); // topmost first, as in the dump
    const Picture desktop = readPng(shot);
    ASSERT_FALSE(desktop.empty()) << shot;
    const Picture headlessDesktop = readPng(headlessShot);
    ASSERT_FALSE(headlessDesktop.empty()) << headlessShot;
    ASSERT_EQ(desktop.height, screenHeight());
    ASSERT_EQ(headlessDesktop.width, desktop.width);
    ASSERT_EQ(headlessDesktop.height, desktop.height);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const ScreenWindow& window = windows[i];
        const bool isMain = ids[i] == 0;
        const std::string what = "window " + std::to_string(ids[i]);
        if (isMain) {
            EXPECT_EQ(window.name, "Dialog test") << what;
        } else {
            const DialogTemplate* dialog = dialogTemplate(ids[i]);
            ASSERT_NE(dialog, nullptr) << what;
            const ScreenWindow place = placeOf(*dialog);
            EXPECT_TRUE(samePlace(window, place))
                << what << " is " << window.width << "x" << window.height << " at " << window.x
                << "," << window.y << ", its template says " << place.width << "x" << place.height
                << " at " << place.x << "," << place.y;
        }
        const std::string capture = screenshotPath(std::string(c.name) + "-window-" +
                                                   (isMain ? "main" : std::to_string(ids[i])));
        std::string output;
        ASSERT_EQ(runCommand("import -window " + std::to_string(window.id) +
                                 " png:" + shellQuote(capture),
                             &output),
                  0)
            << output;
        const Picture shown = readPng(capture);
        ASSERT_FALSE(shown.empty()) << capture;
        ASSERT_EQ(shown.width, window.width) << what;
        ASSERT_EQ(shown.height, window.height) << what;
        const std::vector<ScreenWindow> above(windows.begin(), windows.begin() + i);
        const Difference real = differenceFrom(shown, window, above, desktop);
        EXPECT_EQ(real.count, 0) << what << " (" << capture << ") differs from " << shot
                                 << " first at " << real.x << "," << real.y
                                 << " from the top: " << hex(real.shown) << " for "
                                 << hex(real.expected);
        // The main window's frame differs by design: see withoutTitleBars.
        if (!isMain) {
            const Difference other = differenceFrom(shown, window, above, headlessDesktop);
            EXPECT_EQ(other.count, 0) << what << " (" << capture << ") differs from "
                                      << headlessShot << " first at " << other.x << "," << other.y
                                      << ": " << hex(other.shown) << " for " << hex(other.expected);
        }
    }

    // The rest through the X server, one step at a time as a user types.
    for (const Step& step : c.realInput) {
        const long before = countOf(readLines(dir + "/log.txt"), step.awaited);
        const std::string error = sendReal(step, pid);
        ASSERT_EQ(error, "") << step.command;
        if (!step.awaited.empty()) {
            ASSERT_TRUE(logged(dir, step.awaited, before)) << step.command;
        }
        if (step.windowsAfter >= 0) {
            EXPECT_TRUE(waitUntil(
                [&] { return static_cast<int>(windowsOf(pid).size()) == step.windowsAfter; },
                waitSeconds))
                << step.command << ": " << windowsOf(pid).size() << " windows, not "
                << step.windowsAfter;
        }
    }
    ASSERT_EQ(exitStatus(), 0) << programOutput(dir);

    const std::vector<std::string> log = readLines(dir + "/log.txt");
    EXPECT_EQ(joined(log), joined(headless.log)) << "the two backends logged differently";
    EXPECT_TRUE(inOrder(log, c.log));
    EXPECT_EQ(log.empty() ? "" : log.back(), "quit");
    EXPECT_EQ(joined(stderrProblems(dir + "/stderr.txt")), "");
    EXPECT_EQ(joined(stderrProblems(headlessDir + "/stderr.txt")), "");

    for (const std::string& name : dumpNames(c)) {
        const std::vector<std::string> dump = readLines(dir + "/" + name + ".txt");
        ASSERT_FALSE(dump.empty()) << name;
        EXPECT_EQ(joined(dump),
                  joined(withoutTitleBars(readLines(headlessDir + "/" + name + ".txt"))))
            << "dump " << name;
    }
    for (const Dump& expected : c.dumps)
        EXPECT_TRUE(inOrder(readLines(dir + "/" + expected.name + ".txt"), expected.lines))
            << "dump " << expected.name;
}

const std::string backToMain = "focus on client 1 main enabled 1";

INSTANTIATE_TEST_SUITE_P(
    Dialogs, RealDialogs,
    testing::Values(
        // A real click on a push button dismisses with its command.
        DialogCase{"statics",
                   "statics",
                   {},
                   {{"click-dialog " + std::to_string(IDC_OTHER), "result 205 " + backToMain}},
                   {"statics initdlg", "statics command 205 source 1", "result 205 " + backToMain},
                   {{"pause",
                     {"window 101 \"\"", "control 202 static \"Centred\"",
                      "control 1 button \"~OK\" default", "control 205 button \"O~ther\"",
                      "window 0 \"Dialog test\""}}}},
        // Tab order and a radio group walked with the arrows, then real
        // keys: an arrow, a mnemonic with Alt, a click on a radio button,
        // and Enter on it pressing the default "~Cancel".
        DialogCase{"buttons",
                   "buttons",
                   {"key Tab", "key Space", "key Tab", "key Tab", "key Space", "key Tab", "key Tab",
                    "key Tab", "key Space", "key Shift+Tab", "key Shift+Tab", "key Down",
                    "key Down", "key Down"},
                   {{"key Up", "buttons control 227 1"},
                    {"key Alt+L", "buttons control 228 1"},
                    {"click-dialog " + std::to_string(IDC_SMALL), "buttons control 229 1"},
                    {"key Enter", "result 2 " + backToMain}},
                   {"buttons initdlg", "buttons control 227 1", "buttons command 221 source 1",
                    "buttons command 223 source 1", "buttons command 221 source 1",
                    "buttons control 226 1", "buttons control 227 1", "buttons control 225 1",
                    "buttons control 227 1", "buttons control 228 1", "buttons control 229 1",
                    "buttons command 2 source 1", "result 2 " + backToMain},
                   {{"pause",
                     {"window 103 \"\"", "control 221 button \"~Apply\"",
                      "control 2 button \"~Cancel\" default", "control 225 button \"~Red\" checked",
                      "control 226 button \"~Green\"", "control 227 button \"~Blue\"",
                      "control 228 button \"~Large\"", "control 229 button \"~Small\" checked"}}}},
        // Escape is only a command: this dialog ignores it, also from the display.
        DialogCase{"nocancel",
                   "nocancel",
                   {"key Escape", "dump first", "key Tab", "type x", "key Escape"},
                   {{"key Escape", "nocancel command 2 source 0"},
                    {"key Enter", "result 1 " + backToMain}},
                   {"nocancel initdlg", "nocancel command 2 source 0",
                    "nocancel command 2 source 0", "nocancel command 2 source 0",
                    "nocancel command 1 source 1", "result 1 " + backToMain},
                   {{"first", {"window 104 \"\"", "control 231 entryfield \"\""}},
                    {"pause", {"window 104 \"\"", "control 231 entryfield \"x\""}}}},
        // Selections report LN_SELECT at once, the handler's own selection
        // in the other list nested inside; Up and Down from the display too.
        DialogCase{"lists",
                   "lists",
                   {"dump first", "key Tab", "key Down", "key Down", "key Down", "key Down",
                    "key Down", "key Enter", "key Home", "key Tab", "key Down"},
                   {{"key Up", "detail selected 0 \"detail 0 a\""},
                    {"key Down", "detail selected 1 \"detail 0 b\""},
                    {"key Escape", "result 2 " + backToMain}},
                   {"lists initdlg",
                    "select 3 begins",
                    "lists control 241 1",
                    "main selected 3 top 0 \"Entry 2\" cut \"Entr\"",
                    "lists control 242 1",
                    "detail selected 0 \"detail 3 a\"",
                    "select 3 returns 1",
                    "select 99 begins",
                    "select 99 returns 0",
                    "main selected 4 top 0 \"Entry 3\" cut \"Entr\"",
                    "main selected 8 top 4 \"Entry 7\" cut \"Entr\"",
                    "lists control 241 5",
                    "main selected 0 top 0 \"Entry 0\" cut \"Entr\"",
                    "detail selected 1 \"detail 0 b\"",
                    "lists control 242 1",
                    "detail selected 0 \"detail 0 a\"",
                    "lists control 242 1",
                    "detail selected 1 \"detail 0 b\"",
                    "lists command 2 source 0",
                    "result 2 " + backToMain},
                   {{"first",
                     {"control 241 listbox \"\" selected=3", "item 0 \"Entry 0\"",
                      "item 2 \"Inserted\"", "item 11 \"Entry 10\"",
                      "control 242 listbox \"\" selected=0", "item 0 \"detail 3 a\""}},
                    {"pause",
                     {"control 241 listbox \"\" selected=0", "control 242 listbox \"\" selected=1",
                      "item 1 \"detail 0 b\""}}}},
        // Numbers typed into entry fields read back as numbers; the last
        // one is typed on the display.
        DialogCase{
            "entry",
            "entry",
            {"dump before",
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
             "key Tab"},
            // One field keeps the focus throughout: nothing to wait for in between.
            {{"type 123", ""}, {"key Enter", "result 1 " + backToMain}},
            {"entry initdlg", "entry command 1 source 1", "field 211 1407 TRUE \"1407\"",
             "field 212 -300 TRUE \"-300\"",
             "field 213 99 FALSE \"acdefghijklmnopqrstuvwxyz012345\"", "field 214 123 TRUE \"123\"",
             "result 1 " + backToMain},
            {{"before", {"control 211 entryfield \"65535\"", "control 212 entryfield \"-2\""}},
             {"pause",
              {"control 211 entryfield \"1407\"", "control 212 entryfield \"-300\"",
               "control 213 entryfield \"acdefghijklmnopqrstuvwxyz012345\"",
               "control 214 entryfield \"\""}}}},
        // A modal dialog opened from a dialog: both owners take no input
        // while it runs, its window comes and goes, the focus comes back.
        DialogCase{"nested",
                   "nested",
                   {"dump outer", "key Enter"},
                   {{"key Enter", "inner returned 7 focus 251 outer enabled 1 main enabled 0", 2},
                    {"key Enter", "inner initdlg parameter 42", 3},
                    {"key Escape", "inner returned 8 focus 251 outer enabled 1 main enabled 0", 2},
                    {"key Escape", "result 5 " + backToMain}},
                   {"outer initdlg first 251", "outer command 251 source 1",
                    "inner initdlg parameter 42",
                    "inner command 1 source 1 outer enabled 0 main enabled 0",
                    "inner returned 7 focus 251 outer enabled 1 main enabled 0",
                    "outer command 251 source 1", "inner initdlg parameter 42",
                    "inner command 2 source 0 outer enabled 0 main enabled 0",
                    "inner returned 8 focus 251 outer enabled 1 main enabled 0",
                    "outer command 2 source 0", "result 5 " + backToMain},
                   {{"outer",
                     // The focused "~Open" is the default; "~Done" takes it
                     // back once the focus goes into the inner dialog.
                     {"window 106 \"\"", "control 251 button \"~Open\" default",
                      "control 2 button \"~Done\"", "window 0 \"Dialog test\""}},
                    {"pause",
                     {"window 107 \"\"", "control 1 button \"~OK\" default",
                      "control 261 button \"~Quit\"", "window 106 \"\"",
                      "control 2 button \"~Done\" default", "window 0 \"Dialog test\""}}}}),
    [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// Keys typed ahead of a busy program go where the focus is once the keys
// before them are handled: the second Enter is for the dialog that the first
// one opens. Disabled until keys are routed when the program reads them:
// today each goes to the focus of the moment it arrives, so the second Enter
// presses a button of the outer dialog while that dialog is disabled.
TEST_F(ProgramOnDisplay, KeysTypedAheadFollowTheFocus) {
    const std::string headlessDir = workDirectory("typeahead-headless");
    const AppRun headless =
        runDialogApp(headlessDir, "nested", "key Enter\nkey Enter\nkey Escape\n");
    ASSERT_EQ(headless.exitCode, 0) << headless.errors;

    const std::string dir = workDirectory("typeahead-sdl");
    pid = startOnDisplay(dir, "nested", "dump " + dir + "/pause.txt\n");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(dir + "/pause.txt"); }, waitSeconds))
        << programOutput(dir);
    ScreenWindow top;
    ASSERT_EQ(focusTopmost(pid, &top), "");
    // Stopped, the program finds both presses waiting when it goes on.
    kill(pid, SIGSTOP);
    std::string output;
    const int sent = runCommand("xdotool key Return Return", &output);
    kill(pid, SIGCONT);
    ASSERT_EQ(sent, 0) << output;
    const std::string innerDone = "inner returned 7 focus 251 outer enabled 1 main enabled 0";
    ASSERT_TRUE(logged(dir, innerDone, 0));
    ASSERT_TRUE(waitUntil([&] { return windowsOf(pid).size() == 2; }, waitSeconds));
    ASSERT_EQ(sendReal({"key Escape", ""}, pid), "");
    ASSERT_EQ(exitStatus(), 0) << programOutput(dir);
    EXPECT_EQ(joined(readLines(dir + "/log.txt")), joined(headless.log));
}

} // namespace
