// One scripted run of the real ormic, headless, in a folder of its own: a
// profile, a trace, optionally a hand-made snapshot, and what the script's
// dump and screenshot commands wrote.
#pragma once

#include "BufferBuilder.h"
#include "Files.h"
#include "Picture.h"
#include "ProgramRun.h"
#include "TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct DumpControl {
    unsigned id = 0;
    std::string windowClass;
    std::string text;
    int selected = -2; // list boxes only
    bool checked = false;
    bool isDefault = false; // the push button Enter presses
    std::vector<std::string> items;
    std::vector<std::string> checkedItems; // a menu's items drawn with a check mark
};

struct DumpWindow {
    unsigned id = 0;
    std::vector<DumpControl> controls;
    // The first control with this id; fails the test when there is none.
    const DumpControl& control(unsigned controlId) const;
};

// Windows topmost first, as the dump lists them.
struct Dump {
    std::vector<DumpWindow> windows;
    const DumpWindow* topmost() const { return windows.empty() ? nullptr : &windows.front(); }
    bool hasWindow(unsigned id) const;
};

struct TraceText {
    long x, y;
    std::string colour; // #rrggbb
    std::string text;
};

struct TraceFill {
    long left, bottom, right, top;
    std::string colour; // #rrggbb
};

// One paint pass of the main window.
struct TracePass {
    std::vector<std::string> fonts; // "FACE" SIZE, as written
    std::vector<std::string> fills; // colours
    std::vector<TraceFill> filled;  // the same fills with their rectangles
    std::vector<std::string> lines; // colours
    std::vector<TraceText> texts;
    bool hasText(const std::string& text) const;
};

struct OrmicRun {
    TempFolder temporary{"ormic-dialogs"};
    std::filesystem::path folder = temporary.path;
    std::map<std::string, std::string> environment;
    std::string output; // standard output and error of the last run
    // A command that runs ormic for us (its path is appended), or nothing.
    std::vector<std::string> launcher;
    // ormic's own arguments.
    std::vector<std::string> arguments;

    OrmicRun();

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // Replays this snapshot instead of the live system.
    void useSnapshot(const BufferBuilder& buffer);
    void setProfile(const std::string& key, const std::vector<std::uint8_t>& bytes);
    std::optional<std::vector<std::uint8_t>> profileValue(const std::string& key) const;

    // Runs ormic with the script until it ends. Each command runs once the
    // program is idle, every pending paint done, so no step needs to wait
    // for a paint; a wait-paint after a step that paints nothing would wait
    // for the next timed refresh. Returns the exit status, -1 when it had to be
    // stopped: a script command failed, or the script did not close it.
    int run(const std::vector<std::string>& script, int limitSeconds = 30);

    Dump dump(const std::string& name) const;
    // Whether the item with this text in the open pull-down of a dump is
    // checked; fails the test when no open pull-down has it.
    bool menuItemChecked(const std::string& dumpName, const std::string& item) const;
    std::vector<TracePass> passes() const;
};

// The commands that open a menu dialog: the Options pull-down, then the
// item's mnemonic letter.
std::vector<std::string> openMenuItem(char letter);

// Where the tests keep their screenshots for people to look at:
// ORMIC_SCREENSHOT_DIR, else the build's screenshots folder.
std::string screenshotPath(const std::string& name);

std::vector<std::uint8_t> longBytes(std::uint32_t value);
std::vector<std::uint8_t> shortBytes(std::uint16_t value);
std::uint32_t longFrom(const std::vector<std::uint8_t>& bytes);
