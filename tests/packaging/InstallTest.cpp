// `cmake --install` into a temporary prefix: the files a user gets, and the
// programs running from there.
#include "Files.h"
#include "Picture.h"
#include "ProgramRun.h"
#include "ShellCommand.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The install runs once for the suite, and the tests share its prefix, output and status through
// the static members. A test that writes files needs a folder of its own: anything left in the
// prefix would make the exact file list depend on the order of the tests.
class Installed : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        prefix = new TempFolder("install");
        int status = -1;
        // Both paths and the command are quoted for the shell, so a space in a build folder does
        // not split them. With 2>&1 the error text lands in output too, where SetUp can print it.
        output = runShellCommand(std::string(shellQuote(CMAKE_COMMAND_PATH)) + " --install " +
                                     shellQuote(BUILD_TREE) + " --prefix " +
                                     shellQuote(prefix->path.string()) + " 2>&1",
                                 &status, 120);
        installStatus = status;
    }
    static void TearDownTestSuite() {
        delete prefix;
        prefix = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so a failed install shows its own
    // output in each test instead of a string of missing files.
    void SetUp() override { ASSERT_EQ(installStatus, 0) << output; }

    static fs::path at(const std::string& relative) { return prefix->path / relative; }

    static TempFolder* prefix;
    static std::string output;
    static int installStatus;
};

TempFolder* Installed::prefix = nullptr;
std::string Installed::output;
// The start value is not 0, so SetUp cannot take an install that never ran for a good one.
int Installed::installStatus = -1;

TEST_F(Installed, PutsExactlyTheProgramsPagesEntryIconsAndMetadata) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(prefix->path))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), prefix->path).string());
    // Directory iteration has no fixed order, hence the sort. The expected list must be kept in
    // the same byte order, which puts 128x128 before 64x64. Comparing whole lists catches an extra
    // file as well as a missing one.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{
                         "bin/ormic",
                         "bin/procsnap",
                         "bin/qv",
                         "share/applications/io.github.ormic.ormic.desktop",
                         "share/icons/hicolor/128x128/apps/ormic.png",
                         "share/icons/hicolor/64x64/apps/ormic.png",
                         "share/man/man1/ormic.1",
                         "share/man/man1/procsnap.1",
                         "share/man/man1/qv.1",
                         "share/metainfo/io.github.ormic.ormic.metainfo.xml",
                     }));
    for (const char* program : {"bin/ormic", "bin/procsnap", "bin/qv"})
        EXPECT_NE(fs::status(at(program)).permissions() & fs::perms::owner_exec, fs::perms::none)
            << program;
}

TEST_F(Installed, TheIconsHaveTheirSizesAndShowTheIconsPicture) {
    for (int size : {64, 128}) {
        SCOPED_TRACE(size);
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        std::string error;
        const Picture icon =
            readPng(at("share/icons/hicolor/" + name + "/apps/ormic.png").string(), &error);
        // An empty picture means that the file could not be read; stopping here keeps the checks
        // below from working on nothing.
        ASSERT_FALSE(icon.empty()) << error;
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
        // RGBA (colour type 6 in the header), so the icon's screen-showing
        // pels are transparent on any panel.
        const std::string bytes = readFile(at("share/icons/hicolor/" + name + "/apps/ormic.png"));
        // The colour type is at offset 25: 8 bytes of signature, 4 of chunk length, 4 of chunk
        // type, 4 each of width and height, 1 of bit depth. The size check keeps that index inside
        // the string.
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(bytes[25], 6);
        // Black outlines and white boxes both occur: the resource was drawn,
        // not a blank square.
        const bool black = std::count(icon.pixels.begin(), icon.pixels.end(), 0x000000u) > 0;
        const bool white = std::count(icon.pixels.begin(), icon.pixels.end(), 0xFFFFFFu) > 0;
        EXPECT_TRUE(black && white);
    }
    // Nearest neighbour: each pel of the small one is a 2x2 block of the large one.
    const Picture small = readPng(at("share/icons/hicolor/64x64/apps/ormic.png").string());
    const Picture large = readPng(at("share/icons/hicolor/128x128/apps/ormic.png").string());
    ASSERT_FALSE(small.empty() || large.empty());
    // Differences are counted, so a wrong picture gives one failure and not up to 16384. Integer
    // division maps the block: the large pels (10, 7) and (11, 7) both compare with (5, 3) of the
    // small one.
    int differing = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            differing += large.at(x, y) != small.at(x / 2, y / 2);
    EXPECT_EQ(differing, 0);
}

// The entry's text: what a menu shows and files it under, checked by the
// standard validator where it is installed. Starting from it is the next test.
TEST_F(Installed, TheDesktopEntryNamesOrmicItsIconAndCategories) {
    const std::vector<std::string> lines =
        readLines(at("share/applications/io.github.ormic.ormic.desktop"));
    // Each wanted text must equal a whole line, so the order of the keys is free but their values
    // are not.
    for (const char* wanted : {"[Desktop Entry]", "Type=Application", "Name=ormic", "Exec=ormic",
                               "Icon=ormic", "Categories=System;Monitor;", "StartupWMClass=ormic"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end()) << wanted;
    // Only the presence of a Comment line is required; its wording may change without touching the
    // test.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Comment=", 0) == 0;
    }));
    int status = -1;
    // command -v fails when the tool is not on the PATH; the validation is then left out and the
    // checks above still count.
    runShellCommand("command -v desktop-file-validate", &status);
    if (status == 0) {
        const std::string report = runShellCommand(
            "desktop-file-validate " +
                shellQuote(at("share/applications/io.github.ormic.ormic.desktop").string()) +
                " 2>&1",
            &status);
        EXPECT_EQ(status, 0) << report;
        // The validator can print warnings or hints and still exit with 0, so the report itself
        // must be empty too.
        EXPECT_EQ(report, "");
    }
}

// Started as a desktop starts it from its menu, by the same script that
// checks the package: the entry's Exec line, the program found on a PATH that
// holds only the prefix's bin, a fresh home, no display. The script has ormic
// screenshot its first paint, open process 1's Process Information from the
// tree, dump the windows and close with F3; what it leaves is looked at here.
TEST_F(Installed, OrmicStartsFromTheDesktopEntrysExecLine) {
    TempFolder work("desktop-start");
    // The script takes its arguments by position: the entry, the bin folder, an empty third one,
    // and the folder in which the screenshot, the dump and the home are looked for below.
    const ProgramStart start{
        .arguments = {at("share/applications/io.github.ormic.ormic.desktop").string(),
                      at("bin").string(), "", work.path.string()},
        .withoutPlatformSettings = true};
    const RunResult started = runProgram(START_FROM_DESKTOP_ENTRY_PATH, start);
    ASSERT_EQ(started.status, 0) << started.err;
    // No word about missing fonts or anything else.
    EXPECT_EQ(started.err, "");

    // The name of process 1 differs between machines, so it is read here. The kernel ends it with
    // a newline, which must go because the dump is searched for the name with a quote right after
    // it.
    std::string processOne = readFile("/proc/1/comm");
    if (!processOne.empty() && processOne.back() == '\n')
        processOne.pop_back();
    ASSERT_FALSE(processOne.empty());
    std::string error;
    const Picture shot = readPng((work / "shot.png").string(), &error);
    ASSERT_FALSE(shot.empty()) << error;
    // Counts the pels equal to the first one; only a picture of a single colour reaches the full
    // size.
    EXPECT_NE(std::count(shot.pixels.begin(), shot.pixels.end(), shot.pixels[0]),
              static_cast<std::ptrdiff_t>(shot.pixels.size()))
        << "the screenshot is one colour";
    const std::string dump = readFile(work / "dump.txt");
    for (const std::string& wanted :
         {std::string(" MyWindow "), std::string(" titlebar "), std::string("\"~Options\""),
          std::string("\"Process Information\""), "static \"" + processOne + "\""})
        EXPECT_NE(dump.find(wanted), std::string::npos) << wanted << " in\n" << dump;
    // The profile appears under the work folder's home, which shows that the program used the
    // fresh home.
    EXPECT_TRUE(fs::exists(work / "home/.config/pm/user-profile.ini"));
}

// One capture runs through this test: procsnap writes now.snap, then qv and ormic are pointed at
// it by PROCSTATUS_CAPTURE. So procsnap has to come first.
TEST_F(Installed, TheProgramsRunFromThePrefix) {
    const ProgramStart options{.arguments = {"--version"}, .withoutPlatformSettings = true};
    for (const char* program : {"qv", "ormic"}) {
        const RunResult version = runProgram(at(std::string("bin/") + program).string(), options);
        EXPECT_EQ(version.status, 0);
        // The whole output is compared, so any additional line or a version other than the build's
        // fails.
        EXPECT_EQ(version.out, std::string(program) + " " + ORMIC_VERSION + "\n");
    }
    TempFolder work("installed-run");
    const ProgramStart snap{.arguments = {(work / "now.snap").string()},
                            .withoutPlatformSettings = true};
    EXPECT_EQ(runProgram(at("bin/procsnap").string(), snap).status, 0);
    const ProgramStart replay{.arguments = {"-t"},
                              .set = {{"PROCSTATUS_CAPTURE", (work / "now.snap").string()}},
                              .withoutPlatformSettings = true};
    EXPECT_EQ(runProgram(at("bin/qv").string(), replay).status, 0);
    // The screenshot and the profile are directed into the work folder, which keeps the prefix and
    // the user's own profile out of it.
    const ProgramStart window{.set = {{"PM_BACKEND", "headless"},
                                      {"PM_SCREENSHOT", (work / "shot.png").string()},
                                      {"PM_PROFILE", (work / "profile.ini").string()},
                                      {"PROCSTATUS_CAPTURE", (work / "now.snap").string()}},
                              .withoutPlatformSettings = true};
    const RunResult ormic = runProgram(at("bin/ormic").string(), window);
    EXPECT_EQ(ormic.status, 0) << ormic.err;
    // Exit status 0 alone would not show that anything was painted; the picture must also be
    // readable.
    EXPECT_FALSE(readPng((work / "shot.png").string()).empty());
}

// Each page renders without a warning and has the sections a reader looks for.
TEST_F(Installed, TheManualPagesRender) {
    int status = -1;
    // One status covers both tools: it is 0 only when man and groff are both found.
    runShellCommand("command -v man && command -v groff", &status);
    if (status != 0)
        GTEST_SKIP() << "man or groff is not installed";
    for (const char* page : {"qv", "ormic", "procsnap"}) {
        SCOPED_TRACE(page);
        const std::string path = at(std::string("share/man/man1/") + page + ".1").string();
        // -z suppresses the formatted page and -ww turns on all warnings, so whatever is printed
        // is a complaint.
        const std::string warnings =
            runShellCommand("groff -ww -z -t -man " + shellQuote(path) + " 2>&1", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(warnings, "");
        // man may print bold as a character, a backspace and the character again. sed drops each
        // character that a backspace follows, so N, backspace, N becomes a plain N and the
        // headings can be searched for.
        const std::string text = runShellCommand(
            "MANWIDTH=80 man -l -Tutf8 " + shellQuote(path) + " 2>&1 | sed 's/.\\x08//g'", &status);
        EXPECT_EQ(status, 0);
        // The newlines on both sides demand a heading alone on its line at the left margin; the
        // same word inside a paragraph does not count.
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "EXIT STATUS",
                                    "EXAMPLES", "SEE ALSO"})
            EXPECT_NE(text.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    }
    const std::string procsnap = runShellCommand(
        "MANWIDTH=80 man -l -Tutf8 " + shellQuote(at("share/man/man1/procsnap.1").string()) +
        " 2>&1 | sed 's/.\\x08//g'");
    // Unlike the section check above, these two match anywhere in the page.
    EXPECT_NE(procsnap.find("CAPTURE FORMAT"), std::string::npos);
    EXPECT_NE(procsnap.find("PROCSNAP"), std::string::npos);
}

TEST_F(Installed, TheMetadataValidates) {
    int status = -1;
    runShellCommand("command -v appstreamcli", &status);
    if (status != 0)
        GTEST_SKIP() << "appstreamcli is not installed";
    // --no-net keeps the validator from looking up the links in the file, so the result does not
    // depend on a connection.
    const std::string report = runShellCommand(
        "appstreamcli validate --no-net " +
            shellQuote(at("share/metainfo/io.github.ormic.ormic.metainfo.xml").string()) + " 2>&1",
        &status, 60);
    // Here the status alone decides, and remarks in the report are shown only on failure.
    EXPECT_EQ(status, 0) << report;
}

} // namespace
