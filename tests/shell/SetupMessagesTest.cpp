// Set-up mistakes a new user makes, and the information options: each gives
// one clear line and the right exit status, display or not.
#include "Files.h"
#include "ProgramRun.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// The status starts at -1, so an outcome that was never filled in does not pass for a clean exit
// with 0.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `program` without a display and without inherited platform settings,
// plus `set` (an empty value stays set, empty).
Outcome run(const std::string& program, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& set) {
    // The output files live in a folder local to this call, so their text is copied into the
    // outcome before returning.
    TempFolder folder("setup");
    ProgramStart start;
    start.arguments = arguments;
    start.set = set;
    // With both variables gone the program finds no display even when the tests run on a desktop,
    // so results do not depend on the machine.
    start.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    start.withoutPlatformSettings = true;
    start.outputFile = (folder / "out").string();
    start.errorFile = (folder / "err").string();
    Outcome outcome;
    // The wait has to come before the files are read; a program still running could have written
    // only part of its output.
    outcome.status = waitForProgram(startProgram(program, start));
    outcome.out = readFile(folder / "out");
    outcome.err = readFile(folder / "err");
    return outcome;
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1. A count of
// 1 therefore also requires the message to end its line.
int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

TEST(InformationOptions, AnswerOnStandardOutputWithoutADisplay) {
    struct Case {
        std::string program;
        std::string argument;
        std::string firstLine;
    };
    // Each expected text includes its newline, so the whole first line must match and nothing may
    // follow the version on it. Further lines, as a help text has, are allowed.
    const Case cases[] = {
        {ORMIC_PATH, "--version", std::string("ormic ") + ORMIC_VERSION + "\n"},
        {QV_PATH, "--version", std::string("qv ") + ORMIC_VERSION + "\n"},
        {ORMIC_PATH, "--help", "Usage: ormic [/G] [/N] [/K]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.argument);
        // A bad setting beside them does not matter: they are answered first.
        const Outcome outcome = run(c.program, {c.argument}, {{"PM_BACKEND", "x"}});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out.substr(0, c.firstLine.size()), c.firstLine);
        EXPECT_EQ(outcome.err, "");
    }
}

TEST(InformationOptions, OtherUnknownArgumentsKeepTheirOldMeaning) {
    // qv: the usage text and status 1.
    const Outcome qv = run(QV_PATH, {"--help"}, {});
    EXPECT_EQ(qv.status, 1);
    EXPECT_NE(qv.out.find("QV"), std::string::npos) << qv.out;
    // ormic: parsing stops silently and the window opens as usual.
    TempFolder folder("unknown");
    // The unknown argument comes before /G, so /G is not reached either. The headless backend and
    // the picture stand in for a visible window: status 0 together with the file shows that it
    // opened and the run ended by itself.
    const Outcome ormic = run(ORMIC_PATH, {"--verbose", "/G"},
                              {{"PM_BACKEND", "headless"},
                               {"PM_PROFILE", (folder / "profile.ini").string()},
                               {"PM_SCREENSHOT", (folder / "shot.png").string()}});
    EXPECT_EQ(ormic.status, 0) << ormic.err;
    EXPECT_TRUE(std::filesystem::exists(folder / "shot.png"));
}

// Every bad value is named in one line that says what the variable accepts,
// and the program ends with 1 before it shows anything.
TEST(BadSettings, OneLineNamingTheVariableThenStatus1) {
    TempFolder folder("bad");
    // Serves two cases: as a capture it is a readable file with the wrong contents, and as a
    // process folder it exists but is not a folder.
    const std::string notACapture = (folder / "notes.txt").string();
    std::ofstream(notACapture) << "these are notes, not a capture\n";
    // Each run is asked for a picture at this path, so a file here afterwards betrays that the
    // program got as far as showing its window.
    const std::string screenshot = (folder / "shot.png").string();
    struct Case {
        std::string variable;
        std::string value;
        std::string says; // part of the line
    };
    // Some values are nearly right and must still be refused whole: "800x600x" has a trailing
    // letter, "02" a leading zero, and "2.5" starts with a valid digit. An empty value is a
    // mistake as well, not the same as an unset variable.
    const Case cases[] = {
        {"PM_BACKEND", "headles", "accepts sdl (real windows) or headless"},
        {"PM_BACKEND", "", "accepts sdl (real windows) or headless"},
        {"PM_DESKTOP", "800", "accepts WIDTHxHEIGHT"},
        {"PM_DESKTOP", "0x600", "accepts WIDTHxHEIGHT"},
        {"PM_DESKTOP", "800x600x", "accepts WIDTHxHEIGHT"},
        {"PM_COLORS", "256", "accepts 16 or 16777216"},
        {"PM_FONT_RES", "96", "accepts 75 or 100"},
        {"PM_SCALE", "0", "accepts a whole number 1 to 4"},
        {"PM_SCALE", "9", "accepts a whole number 1 to 4"},
        {"PM_SCALE", "x", "accepts a whole number 1 to 4"},
        {"PM_SCALE", "", "accepts a whole number 1 to 4"},
        {"PM_SCALE", "2.5", "accepts a whole number 1 to 4"},
        {"PM_SCALE", "02", "accepts a whole number 1 to 4"},
        {"PM_PROFILE", "", "PM_PROFILE is set but empty"},
        {"PM_SCRIPT", "", "PM_SCRIPT is set but empty"},
        {"PM_TRACE", "/nonexistent-folder/trace.txt", "the trace cannot be written"},
        {"PM_SCREENSHOT", "/nonexistent-folder/shot.png", "the picture cannot be written"},
        {"PROCSTATUS_CAPTURE", "", "PROCSTATUS_CAPTURE is set but empty"},
        {"PROCSTATUS_CAPTURE", (folder / "missing.snap").string(), "No such file"},
        {"PROCSTATUS_CAPTURE", notACapture, "is not a capture"},
        {"PROCSTATUS_PROC", "", "PROCSTATUS_PROC is set but empty"},
        {"PROCSTATUS_PROC", (folder / "missing").string(), "accepts a folder laid out as /proc"},
        {"PROCSTATUS_PROC", notACapture, "is not a folder"},
        {"PROCSTATUS_COMMAND", "", "PROCSTATUS_COMMAND is set but empty"},
        {"PROCSTATUS_CAPTURE", "-1", "No such file"},
        {"PROCSTATUS_CAPTURE", std::string(5000, 'x'), "File name too long"},
        {"PROCSTATUS_PROC", "abc", "accepts a folder laid out as /proc"},
        {"PROCSTATUS_PROC", std::string(5000, '9'), "File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable + "=\"" + c.value + "\"");
        std::map<std::string, std::string> set = {{"PM_BACKEND", "headless"},
                                                  {"PM_SCREENSHOT", screenshot},
                                                  {"PM_PROFILE", (folder / "p.ini").string()}};
        // Set last, so that the bad value replaces the good one when the case is about one of the
        // three variables above.
        set[c.variable] = c.value;
        const Outcome outcome = run(ORMIC_PATH, {}, set);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(lineCount(outcome.err), 1) << outcome.err;
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix; anything else gives npos.
        EXPECT_EQ(outcome.err.rfind("ormic: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.variable), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(screenshot)) << "a window was shown";
    }
}

// Every variable with an empty, a negative, a huge and a non-numeric value:
// each that cannot be taken gives one line naming the variable and status 1
// before anything shows; none crashes or silently shows another display.
TEST(BadSettings, EveryVariableWithEmptyNegativeHugeAndOtherValues) {
    TempFolder folder("values");
    const std::string screenshot = (folder / "shot.png").string();
    // Longer than the 4096 bytes Linux allows for a path, so it fails by its length before the
    // question of whether the file exists.
    const std::string longName(5000, 'x');
    // Twenty digits, more than an unsigned 64-bit number holds, so a conversion that ignores
    // overflow would be caught.
    const std::string hugeNumber = "99999999999999999999";
    struct Case {
        std::string variable;
        std::string value;
        std::string says;
    };
    // Four variables times five values give 20 cases that share one wording. The last value, "16
    // ", differs from a colour count that PM_COLORS accepts only by its trailing space.
    std::vector<Case> cases;
    for (const char* variable : {"PM_BACKEND", "PM_COLORS", "PM_FONT_RES", "PM_SCALE"})
        for (const std::string& value :
             {std::string(), std::string("-1"), hugeNumber, std::string("abc"), std::string("16 ")})
            cases.push_back({variable, value, "is not valid; it accepts"});
    // The width 4294967297 is 2^32 + 1 and would wrap to a plausible 1 in 32 bits. A sign or a
    // space, which common number parsers skip over, is refused too, and 16385 is one more than
    // 2^14.
    for (const std::string& value :
         {std::string(), std::string("-800x600"), hugeNumber + "x600", std::string("800xabc"),
          std::string("4294967297x600"), std::string("800x 600"), std::string("+800x600"),
          std::string("16385x600")})
        cases.push_back({"PM_DESKTOP", value, "accepts WIDTHxHEIGHT in pels"});
    // Two different limits are tested: the 5000 characters are too many for a whole path, while
    // "dir/" plus 300 letters is a short path with one part above the 255 bytes common file
    // systems allow for a name. The message must say which of them was exceeded.
    for (const char* variable : {"PM_PROFILE", "PM_SCRIPT", "PM_TRACE", "PM_SCREENSHOT"}) {
        cases.push_back({variable, "", "is set but empty; it accepts a file name"});
        cases.push_back({variable, longName, "is too long for a file name (5000 characters"});
        cases.push_back({variable, "dir/" + longName.substr(0, 300),
                         "is too long for a file name (a part of 300 characters"});
    }
    // The reasons differ here, a missing file for "-1" and "abc" but an overlong name for the
    // third, so only the word they share is checked. Both short names are relative and must not
    // exist in the folder the tests run in.
    for (const char* variable : {"PROCSTATUS_CAPTURE", "PROCSTATUS_PROC"}) {
        cases.push_back({variable, "", "is set but empty"});
        for (const std::string& value : {std::string("-1"), longName, std::string("abc")})
            cases.push_back({variable, value, "cannot"});
    }
    cases.push_back({"PROCSTATUS_COMMAND", "", "is set but empty"});
    for (const Case& c : cases) {
        // Cut to 40 characters, so that a failure with the 5000-letter name stays readable.
        SCOPED_TRACE(c.variable + "=\"" + c.value.substr(0, 40) + "\"");
        std::map<std::string, std::string> set = {{"PM_BACKEND", "headless"},
                                                  {"PM_SCREENSHOT", screenshot},
                                                  {"PM_PROFILE", (folder / "p.ini").string()}};
        set[c.variable] = c.value;
        const Outcome outcome = run(ORMIC_PATH, {}, set);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(lineCount(outcome.err), 1) << outcome.err;
        // Stricter than in the test above: the variable must follow the program name directly, not
        // just appear somewhere in the line.
        EXPECT_EQ(outcome.err.rfind("ormic: " + c.variable, 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(screenshot)) << "a window was shown";
        // If a run did leave a picture, it must not make the cases after it fail as well. Removing
        // a file that is absent is no error.
        std::filesystem::remove(screenshot);
    }
}

// Short names that look like numbers are file names like any other: taken
// in the working folder.
TEST(BadSettings, NumbersAsFileNamesAreFileNames) {
    TempFolder folder("names");
    // The started program inherits the working folder, so its relative names land in the temporary
    // folder. The old folder is put back right after the run, before the temporary one goes and
    // before other tests rely on relative paths.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    const Outcome outcome = run(ORMIC_PATH, {},
                                {{"PM_BACKEND", "headless"},
                                 {"PM_SCREENSHOT", "-1"},
                                 {"PM_TRACE", "99999999999999999999"},
                                 {"PM_PROFILE", "abc"}});
    std::filesystem::current_path(before);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // The files must exist under exactly these names: "-1" was not taken as an option or a number,
    // nor the long row of digits rejected as too large.
    EXPECT_TRUE(std::filesystem::exists(folder / "-1"));
    EXPECT_TRUE(std::filesystem::exists(folder / "99999999999999999999"));
}

// The report is split: the reason goes to standard error as a single line, while standard output
// carries the failure of the call itself. Both are checked, together with status 1.
TEST(BadSettings, QvFailsItsSnapshotWithTheSameReason) {
    struct Case {
        std::string variable;
        std::string value;
        std::string says;
    };
    const Case cases[] = {
        {"PROCSTATUS_CAPTURE", "", "PROCSTATUS_CAPTURE is set but empty"},
        {"PROCSTATUS_PROC", "", "PROCSTATUS_PROC is set but empty"},
        {"PROCSTATUS_PROC", "/nonexistent-folder", "accepts a folder laid out as /proc"},
        {"PROCSTATUS_COMMAND", "", "PROCSTATUS_COMMAND is set but empty"},
        {"PROCSTATUS_CAPTURE", "-1", "No such file"},
        {"PROCSTATUS_CAPTURE", std::string(5000, 'x'), "File name too long"},
        {"PROCSTATUS_PROC", "abc", "accepts a folder laid out as /proc"},
        {"PROCSTATUS_PROC", std::string(5000, '9'), "File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable + "=\"" + c.value + "\"");
        const Outcome outcome = run(QV_PATH, {"-n"}, {{c.variable, c.value}});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(lineCount(outcome.err), 1) << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.out.find("DosQProcStatus failed."), std::string::npos) << outcome.out;
    }
}

// No backend is named and run removes both display variables, so the program has nowhere to open a
// window. The one line has to name the way out as well as the trouble.
TEST(SetupMistakes, WithoutADisplayOrmicSaysHowToRunHeadless) {
    const Outcome outcome = run(ORMIC_PATH, {}, {});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(lineCount(outcome.err), 1) << outcome.err;
    EXPECT_NE(outcome.err.find("no display"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("PM_BACKEND=headless"), std::string::npos) << outcome.err;
}

// Moves on by one character after each match, so overlapping matches count separately: "aa" occurs
// twice in "aaa".
int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A profile that cannot be written: the window works and closes as always,
// one line says where and that the settings were not saved. (Permissions do
// not stop root, so the fixtures block the write otherwise.)
TEST(SetupMistakes, AProfileThatCannotBeWrittenCostsOnlyTheSettings) {
    TempFolder folder("profile");
    // Waits until the window has been drawn and then closes it with F3, so each run passes through
    // loading, painting and the save at the close.
    std::ofstream(folder / "script") << "wait-paint\nkey F3\n";
    // Its lock cannot be made: a folder stands in the lock file's place.
    std::filesystem::create_directories(folder / "locked" / "profile.ini.lock");
    // Its folder cannot be made: a file stands in its place (reading fails too).
    std::ofstream(folder / "file") << "x";
    // The number of lines expected on standard error: 1 when only the save fails, 2 when reading
    // the profile fails at the start as well.
    struct Case {
        std::filesystem::path profile;
        int lines;
    };
    const Case cases[] = {
        {folder / "locked" / "profile.ini", 1},
        {folder / "file" / "pm" / "profile.ini", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        const Outcome outcome = run(ORMIC_PATH, {},
                                    {{"PM_BACKEND", "headless"},
                                     {"PM_PROFILE", c.profile.string()},
                                     {"PM_SCRIPT", (folder / "script").string()}});
        // Losing the settings is reported but does not count as a failure of the program, unlike
        // the late screenshot in the next test.
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(lineCount(outcome.err), c.lines) << outcome.err;
        // Exactly one such line even where two are printed, so the other one must be about
        // reading.
        EXPECT_EQ(countOf(outcome.err, "settings not saved"), 1) << outcome.err;
        EXPECT_NE(outcome.err.find("pm: user profile " + c.profile.string() + ": "),
                  std::string::npos)
            << outcome.err;
    }
}

// The screenshot passes the check at the start but its write fails late: the
// status still says so.
TEST(SetupMistakes, AScreenshotThatCannotBeWrittenEndsWithStatus1) {
    TempFolder folder("late");
    const std::string shot = (folder / "shot.png").string();
    // A folder made read-only does not stop root; a folder in the picture's
    // place does stop the rename over it.
    std::filesystem::create_directory(shot);
    // With a file inside, the folder can neither be replaced by renaming a file over it nor be
    // removed as an empty one.
    std::ofstream(std::filesystem::path(shot) / "keep") << "x";
    const Outcome outcome = run(ORMIC_PATH, {},
                                {{"PM_BACKEND", "headless"},
                                 {"PM_SCREENSHOT", shot},
                                 {"PM_PROFILE", (folder / "p.ini").string()}});
    // The window itself ran normally, so the status is the only sign a calling script gets,
    // besides the message, that its picture is missing.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("cannot write the screenshot"), std::string::npos) << outcome.err;
}

} // namespace
