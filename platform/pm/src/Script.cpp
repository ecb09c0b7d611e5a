/*
 * Drives a test run from text commands and can save a picture of the desktop. startScript loads
 * the lines once; from then on scriptAtIdle takes the next one through parseScriptLine and
 * runCommand, at most one command a call, so that the queue can handle what a command caused
 * before the next one runs. `script` carries the place in the list, a pending sleep and a pending
 * wait for a paint from one call to the next. A line that cannot be read or run ends the process
 * through stopScript. The screenshot part has its own state and needs no script.
 */
#include "Script.h"
#include "pm/messages.h"
#include "pm/types.h"
#include "pm/windows.h"

#include "Backend.h"
#include "Compositor.h"
#include "Input.h"
#include "Painting.h"
#include "Window.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Lives across idle points. At most one of the two waits is pending: a command runs only when
// neither is, and a command sets at most one.
struct ScriptState {
    bool active = false;
    std::string path;
    std::vector<std::string> lines;
    std::size_t next = 0; // index of the next line
    // Empty when no sleep is pending; a steady clock, so that setting the system time neither
    // shortens nor stretches a sleep.
    std::optional<Clock::time_point> sleepUntil;
    bool waitingForPaint = false;
    unsigned paintsSeen = 0;      // paint passes ended when the last command finished
    HWND leftActive = NULLHANDLE; // the active window when `deactivate` ran
};

ScriptState script;

// `checked` makes the environment be read once. `done` is set before the picture is written, so
// there is one attempt, and `failed` keeps its outcome for screenshotFailed.
struct ScreenshotState {
    bool checked = false;
    std::string path;
    bool done = false;
    bool failed = false;
};

ScreenshotState screenshot;

// The carriage return counts as blank because std::getline takes off only the newline: a script
// with CR LF line ends would otherwise keep it in its last argument.
std::string trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Takes a decimal number that fills the whole text, so "12px" and "" are refused, and leaves
// `*value` alone on failure. The limit of a million either way also catches what strtol clamps on
// overflow, and leaves ample room for the window offsets added to a click later.
bool parseLong(const std::string& text, LONG* value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || parsed < -1000000 || parsed > 1000000)
        return false;
    *value = static_cast<LONG>(parsed);
    return true;
}

// A click at a point of a top-level window: down and up through the input path.
void clickTopLevel(HWND topLevel, LONG x, LONG y) {
    inputButton(topLevel, x, y, true, false, false);
    inputButton(topLevel, x, y, false, false, false);
}

// `x` and `y` count from the client's lower-left corner, but clickTopLevel wants them from that of
// the top-level window, so the distance between the two origins is added. With the client at (104,
// 54) and its top-level window at (100, 50) on the desktop, a click at (10, 20) goes in as (14,
// 24).
Status clickMainClient(LONG x, LONG y) {
    Window* client = windowOf(windowSystem.mainClient);
    Window* top = client != nullptr ? topLevelOf(*client) : nullptr;
    if (top == nullptr) {
        return Status::failure("there is no main window");
    }
    POINTL c = desktopOrigin(*client);
    POINTL t = desktopOrigin(*top);
    clickTopLevel(top->handle, c.x - t.x + x, c.y - t.y + y);
    return Status::success();
}

// Walks the desktop's children from the back of the list, where the topmost one is, and passes
// over hidden windows and those that are not dialogs. Null when no dialog shows.
Window* topmostDialog() {
    auto& order = desktopWindow().children;
    for (auto at = order.rbegin(); at != order.rend(); ++at) {
        Window* w = windowOf(*at);
        if (w != nullptr && isDialog(*w) && isShowing(*w))
            return w;
    }
    return nullptr;
}

// Runs one command that parseScriptLine took; fails, with the reason, when
// the command cannot be done now.
Status runCommand(const ScriptLine& command) {
    const std::string& verb = command.verb;
    // Only sets the flag; scriptAtIdle does the waiting at its next calls. `sleep` works the same
    // way, so neither blocks the thread that has to paint.
    if (verb == "wait-paint") {
        script.waitingForPaint = true;
        return Status::success();
    }
    if (verb == "sleep") {
        script.sleepUntil = Clock::now() + std::chrono::milliseconds(command.x);
        return Status::success();
    }
    if (verb == "click")
        return clickMainClient(command.x, command.y);
    // The whole drawn string must match, and the first match in the record wins. As the argument
    // was trimmed, a string drawn with blanks at its ends is not found. The click goes to the
    // middle of the text's box: edges at 10 and 50 give 30.
    if (verb == "click-text") {
        for (const DrawnText& drawn : paintRecord.mainTexts) {
            if (drawn.text == command.text) {
                return clickMainClient((drawn.box.xLeft + drawn.box.xRight) / 2,
                                       (drawn.box.yBottom + drawn.box.yTop) / 2);
            }
        }
        return Status::failure("no text \"" + command.text + "\" in the main window's last paint");
    }
    if (verb == "click-dialog") {
        Window* dialog = topmostDialog();
        if (dialog == nullptr) {
            return Status::failure("no dialog is open");
        }
        // The cast loses nothing, since readCommand lets only 0 to 0xFFFF through as a control id.
        Window* control = windowOf(WinWindowFromID(dialog->handle, static_cast<USHORT>(command.x)));
        if (control == nullptr || !isShowing(*control)) {
            return Status::failure("the topmost dialog has no control " +
                                   std::to_string(command.x));
        }
        // From the dialog's corner to the control's, then on to the middle of the control.
        POINTL c = desktopOrigin(*control);
        POINTL d = desktopOrigin(*dialog);
        clickTopLevel(dialog->handle, c.x - d.x + control->cx / 2, c.y - d.y + control->cy / 2);
        return Status::success();
    }
    if (verb == "key") {
        pmInputKey(command.key.flags, command.key.character, command.key.virtualKey);
        return Status::success();
    }
    if (verb == "type") {
        // One key press for each byte. The loop variable is unsigned so that a byte above 0x7F is
        // not sign-extended into a wrong character code. Blanks inside the text are typed too;
        // those at its ends were trimmed.
        for (unsigned char c : command.text)
            pmInputKey(KC_CHAR, c, c == ' ' ? VK_SPACE : 0);
        return Status::success();
    }
    if (verb == "frame") {
        Window* client = windowOf(windowSystem.mainClient);
        Window* top = client != nullptr ? topLevelOf(*client) : nullptr;
        // The last branch needs no test of its own: readCommand admits only the three words.
        const ULONG change = command.text == "minimise"   ? SWP_MINIMIZE
                             : command.text == "maximise" ? SWP_MAXIMIZE
                                                          : SWP_RESTORE;
        if (top == nullptr) {
            return Status::failure("there is no main window");
        }
        pmInputMinMax(top->handle, change);
        return Status::success();
    }
    // The user switching to another program and back, as the window
    // system reports it.
    if (verb == "deactivate") {
        // Noted before the call below, which may change the active window; `activate` goes back to
        // this one.
        script.leftActive = windowSystem.active;
        if (windowOf(windowSystem.active) != nullptr)
            pmInputActivated(windowSystem.active, false);
        return Status::success();
    }
    if (verb == "activate") {
        HWND back = script.leftActive;
        // The window may have been destroyed since `deactivate`, or `deactivate` may never have
        // run. Then the main window's top-level window is activated instead.
        if (windowOf(back) == nullptr) {
            Window* client = windowOf(windowSystem.mainClient);
            Window* top = client != nullptr ? topLevelOf(*client) : nullptr;
            back = top != nullptr ? top->handle : NULLHANDLE;
        }
        if (back == NULLHANDLE) {
            return Status::failure("there is no window to activate");
        }
        pmInputActivated(back, true);
        return Status::success();
    }
    if (verb == "screenshot")
        return writeDesktopPng(command.text);
    if (verb == "dump")
        return writeDump(command.text);
    // Each verb that readCommand accepts needs a branch above; one added only there would parse
    // and then stop the run here.
    return Status::failure("not a command");
}

// Reads one line into `command`; the checks that need no window.
Status readCommand(const std::string& line, ScriptLine* command) {
    // Fills `command` as it goes, so a failure can leave it half filled; parseScriptLine clears it
    // then. A wrong number of arguments falls through to the end: "click 5" is "not a command",
    // while "click 5 a" is told what click wants.
    const std::string text = trim(line);
    // Success with an empty verb, which scriptAtIdle skips. A # counts only at the start: further
    // on it is part of the argument, so that it can be typed.
    if (text.empty() || text[0] == '#')
        return Status::success();
    // Without a blank this is npos, and the substr below then takes the whole line as the verb.
    std::size_t space = text.find_first_of(" \t");
    std::string verb = text.substr(0, space);
    std::string rest = space == std::string::npos ? "" : trim(text.substr(space + 1));
    // The split words serve the verbs with a fixed number of arguments; `click-text` and `type`
    // use `rest`, which keeps the blanks between words as they are.
    std::istringstream words(rest);
    std::vector<std::string> args;
    for (std::string word; words >> word;)
        args.push_back(word);

    command->verb = verb;
    if ((verb == "wait-paint" || verb == "deactivate" || verb == "activate") && args.empty())
        return Status::success();
    if (verb == "sleep" && args.size() == 1) {
        if (!parseLong(args[0], &command->x) || command->x < 0)
            return Status::failure("sleep wants milliseconds");
        return Status::success();
    }
    if (verb == "click" && args.size() == 2) {
        if (!parseLong(args[0], &command->x) || !parseLong(args[1], &command->y))
            return Status::failure("click wants X Y");
        return Status::success();
    }
    if (verb == "click-dialog" && args.size() == 1) {
        if (!parseLong(args[0], &command->x) || command->x < 0 || command->x > 0xFFFF)
            return Status::failure("click-dialog wants a control id");
        return Status::success();
    }
    if (verb == "key" && args.size() == 1) {
        if (!keyFromName(args[0], &command->key))
            return Status::failure("unknown key " + args[0]);
        return Status::success();
    }
    if ((verb == "click-text" || verb == "type") && !rest.empty()) {
        command->text = rest;
        return Status::success();
    }
    if (verb == "frame" && args.size() == 1) {
        if (args[0] != "minimise" && args[0] != "maximise" && args[0] != "restore")
            return Status::failure("frame wants minimise, maximise or restore");
        command->text = args[0];
        return Status::success();
    }
    // One word only, so a file name with a blank in it is refused.
    if ((verb == "screenshot" || verb == "dump") && args.size() == 1) {
        command->text = args[0];
        return Status::success();
    }
    return Status::failure("not a command");
}

// A script drives a test run: one that cannot go on must end the run at
// once and loudly, not leave the program waiting for input that never comes.
// Nothing of the program runs on (its threads may be busy), hence _Exit.
[[noreturn]] void endRunWithScriptError(const std::string& message) {
    std::fprintf(stderr, "pm: script %s\n", message.c_str());
    // Flushes every open output stream, as _Exit need not do so and runs no exit handlers or
    // destructors.
    std::fflush(nullptr);
    std::_Exit(SCRIPT_FAILURE_STATUS);
}

// `lineIndex` counts from 0 and the message from 1, as editors do.
[[noreturn]] void stopScript(std::size_t lineIndex, const std::string& reason) {
    endRunWithScriptError(script.path + " line " + std::to_string(lineIndex + 1) + ": " + reason +
                          ": " + trim(script.lines[lineIndex]));
}

} // namespace

// Tries the table first, then F-keys, Ctrl with a letter, and single letters or digits, the last
// alone or with Alt. Names are case-sensitive, and `*key` is written only on success.
bool keyFromName(const std::string& name, KeyPress* key) {
    struct Named {
        const char* name;
        USHORT flags;
        USHORT character;
        USHORT virtualKey;
    };
    static const Named table[] = {
        {"Enter", KC_VIRTUALKEY | KC_CHAR, '\r', VK_NEWLINE},
        {"Escape", KC_VIRTUALKEY | KC_CHAR, 0x1B, VK_ESC},
        {"Tab", KC_VIRTUALKEY | KC_CHAR, '\t', VK_TAB},
        {"Shift+Tab", KC_VIRTUALKEY | KC_SHIFT, 0, VK_BACKTAB},
        {"Backspace", KC_VIRTUALKEY | KC_CHAR, 0x08, VK_BACKSPACE},
        {"Space", KC_VIRTUALKEY | KC_CHAR, ' ', VK_SPACE},
        {"Up", KC_VIRTUALKEY, 0, VK_UP},
        {"Down", KC_VIRTUALKEY, 0, VK_DOWN},
        {"Left", KC_VIRTUALKEY, 0, VK_LEFT},
        {"Right", KC_VIRTUALKEY, 0, VK_RIGHT},
        {"Home", KC_VIRTUALKEY, 0, VK_HOME},
        {"End", KC_VIRTUALKEY, 0, VK_END},
        {"Delete", KC_VIRTUALKEY, 0, VK_DELETE},
        {"Shift+Left", KC_VIRTUALKEY | KC_SHIFT, 0, VK_LEFT},
        {"Shift+Right", KC_VIRTUALKEY | KC_SHIFT, 0, VK_RIGHT},
        {"Shift+Home", KC_VIRTUALKEY | KC_SHIFT, 0, VK_HOME},
        {"Shift+End", KC_VIRTUALKEY | KC_SHIFT, 0, VK_END},
    };
    for (const Named& n : table) {
        if (name == n.name) {
            *key = KeyPress{n.flags, n.character, n.virtualKey};
            return true;
        }
    }
    // `base` is the name without "Alt+", so the F-key and the single-character branches below
    // serve both forms.
    std::string base = name;
    USHORT alt = 0;
    if (name.rfind("Alt+", 0) == 0) {
        base = name.substr(4);
        alt = KC_ALT;
    }
    // Two or three characters, so that "F" alone goes on to the letters below. F1 to F12 count up
    // from VK_F1: "F10" gives VK_F1 + 9, and "F13" is refused.
    if (base.size() >= 2 && base.size() <= 3 && base[0] == 'F') {
        LONG n = 0;
        if (parseLong(base.substr(1), &n) && n >= 1 && n <= 12) {
            *key = KeyPress{static_cast<USHORT>(KC_VIRTUALKEY | alt), 0,
                            static_cast<USHORT>(VK_F1 + n - 1)};
            return true;
        }
        if (base.size() > 1)
            return false;
    }
    // "Ctrl+" is five characters, so a size of six leaves just one letter. The cast to unsigned
    // char is needed because isalpha is undefined for negative values.
    if (name.rfind("Ctrl+", 0) == 0 && name.size() == 6 &&
        std::isalpha(static_cast<unsigned char>(name[5]))) {
        // Ctrl with a letter: the letter as the unshifted key gives it.
        *key = KeyPress{static_cast<USHORT>(KC_CHAR | KC_CTRL),
                        static_cast<USHORT>(std::tolower(static_cast<unsigned char>(name[5]))), 0};
        return true;
    }
    if (base.size() == 1 && std::isalnum(static_cast<unsigned char>(base[0]))) {
        unsigned char c = static_cast<unsigned char>(base[0]);
        if (alt != 0) {
            // Alt with a letter: the letter as the unshifted key gives it.
            *key = KeyPress{static_cast<USHORT>(KC_CHAR | KC_ALT),
                            static_cast<USHORT>(std::tolower(c)), 0};
            return true;
        }
        // A capital implies Shift: "A" gives KC_CHAR with KC_SHIFT and 'A', while "a" and "7" give
        // KC_CHAR alone.
        USHORT shift = std::isupper(c) ? KC_SHIFT : 0;
        *key = KeyPress{static_cast<USHORT>(KC_CHAR | shift), c, 0};
        return true;
    }
    return false;
}

Status parseScriptLine(const std::string& line, ScriptLine* command) {
    *command = ScriptLine{};
    Status read = readCommand(line, command);
    if (!read)
        *command = ScriptLine{}; // a refused line is no command
    return read;
}

// Does nothing when the variable is unset or empty. The lines are appended and the script becomes
// active only after all of them have been read, so this must run once, before the first idle
// point.
void startScript() {
    const char* path = std::getenv("PM_SCRIPT");
    if (path == nullptr || *path == '\0')
        return;
    script.path = path;
    std::error_code error;
    // On some systems a folder opens like a file and fails only when read, so it is told apart
    // first. With `error` passed, a missing path throws nothing; it gives false here and fails at
    // the open below.
    if (std::filesystem::is_directory(path, error))
        endRunWithScriptError(script.path + ": cannot read it: it is a folder");
    std::ifstream in(path);
    if (!in)
        endRunWithScriptError(script.path + ": cannot read it: " + std::strerror(errno));
    for (std::string line; std::getline(in, line);)
        script.lines.push_back(line);
    // getline stops both at the end of the file and on a read error; only the error sets bad(),
    // and half a script must not run.
    if (in.bad())
        endRunWithScriptError(script.path + ": cannot read it");
    script.active = true;
}

// A pending sleep comes first, then a pending paint, then the next command.
int scriptAtIdle() {
    if (!script.active)
        return -1;
    if (script.sleepUntil) {
        auto now = Clock::now();
        if (now < *script.sleepUntil) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*script.sleepUntil - now);
            // The cast cuts off the part below a millisecond, so one is added: with 0.4 ms left it
            // gives 0, and returning that would mean that something was done. The queue thus wakes
            // after the end of the sleep rather than just before it.
            return static_cast<int>(left.count()) + 1;
        }
        script.sleepUntil.reset();
    }
    if (script.waitingForPaint) {
        // Compared with the count at the end of the command before `wait-paint`, not at
        // `wait-paint` itself. If a click ended at count 5 and its paint made it 6 before
        // `wait-paint` ran, the wait is over at once; at 5 it goes on.
        if (paintRecord.programPassesEnded <= script.paintsSeen)
            return -1;
        script.waitingForPaint = false;
        script.paintsSeen = paintRecord.programPassesEnded;
    }
    // Blank lines and comments are passed over within the same call.
    while (script.next < script.lines.size()) {
        // Moves on before the command runs, so a line is never taken twice.
        std::size_t index = script.next++;
        ScriptLine command;
        if (Status read = parseScriptLine(script.lines[index], &command); !read)
            stopScript(index, read.reason);
        if (command.verb.empty())
            continue;
        if (Status ran = runCommand(command); !ran)
            stopScript(index, ran.reason);
        // After `wait-paint` the old count must stand, or a paint that came before it would be
        // missed.
        if (!script.waitingForPaint)
            script.paintsSeen = paintRecord.programPassesEnded;
        return 0;
    }
    script.active = false; // the script has ended; the program runs on
    return 0;
}

bool screenshotFailed() {
    return screenshot.failed;
}

// Waits for the main window's first paint, then takes the picture and asks the program to quit,
// also when writing failed: the failure is kept for WinTerminate to report.
bool screenshotAtIdle() {
    if (!screenshot.checked) {
        screenshot.checked = true;
        const char* path = std::getenv("PM_SCREENSHOT");
        if (path != nullptr && *path != '\0')
            screenshot.path = path;
    }
    if (screenshot.path.empty() || screenshot.done || !paintRecord.mainPainted)
        return false;
    screenshot.done = true;
    if (Status written = writeDesktopPng(screenshot.path); !written) {
        std::fprintf(stderr, "pm: cannot write the screenshot %s: %s\n", screenshot.path.c_str(),
                     written.reason.c_str());
        screenshot.failed = true;
    }
    WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr);
    return true;
}
