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
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The words of an Exec line as a launcher runs it with nothing to open: the
// field codes (%f, %U, ...) stand for files or addresses and give nothing, a
// word that is only one is dropped, and %% is a percent sign. Quoting is not
// read; the entry uses none.
std::vector<std::string> commandOfExecLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else if (line[i] == '%' && i + 1 < line.size()) {
            if (line[++i] == '%')
                word += '%';
        } else {
            word += line[i];
        }
    }
    return words;
}

class Installed : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        prefix = new TempFolder("install");
        int status = -1;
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
    void SetUp() override { ASSERT_EQ(installStatus, 0) << output; }

    static fs::path at(const std::string& relative) { return prefix->path / relative; }

    static TempFolder* prefix;
    static std::string output;
    static int installStatus;
};

TempFolder* Installed::prefix = nullptr;
std::string Installed::output;
int Installed::installStatus = -1;

TEST_F(Installed, PutsExactlyTheProgramsPagesEntryIconsAndMetadata) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(prefix->path))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), prefix->path).string());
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
        ASSERT_FALSE(icon.empty()) << error;
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
        // RGBA (colour type 6 in the header), so the icon's screen-showing
        // pels are transparent on any panel.
        const std::string bytes = readFile(at("share/icons/hicolor/" + name + "/apps/ormic.png"));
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
    for (const char* wanted : {"[Desktop Entry]", "Type=Application", "Name=ormic", "Exec=ormic",
                               "Icon=ormic", "Categories=System;Monitor;", "StartupWMClass=ormic"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end()) << wanted;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Comment=", 0) == 0;
    }));
    int status = -1;
    runShellCommand("command -v desktop-file-validate", &status);
    if (status == 0) {
        const std::string report = runShellCommand(
            "desktop-file-validate " +
                shellQuote(at("share/applications/io.github.ormic.ormic.desktop").string()) +
                " 2>&1",
            &status);
        EXPECT_EQ(status, 0) << report;
        EXPECT_EQ(report, "");
    }
}

// Started as a desktop starts it from its menu: the entry's Exec line, the
// program found on a PATH that holds only the prefix's bin, a fresh home, no
// display. The script takes a screenshot after the first paint, clicks
// process 1's name in the tree (so the live tree was drawn) to open its
// Process Information, dumps the windows and closes ormic with F3, which
// saves the settings in the home's profile.
TEST_F(Installed, OrmicStartsFromTheDesktopEntrysExecLine) {
    std::vector<std::string> execLines;
    for (const std::string& line :
         readLines(at("share/applications/io.github.ormic.ormic.desktop")))
        if (line.rfind("Exec=", 0) == 0)
            execLines.push_back(line.substr(5));
    ASSERT_EQ(execLines.size(), 1u);
    const std::vector<std::string> command = commandOfExecLine(execLines[0]);
    ASSERT_FALSE(command.empty()) << execLines[0];
    const fs::path program =
        command[0].find('/') == std::string::npos ? at("bin") / command[0] : fs::path(command[0]);
    ASSERT_TRUE(fs::exists(program)) << execLines[0] << " names no program in " << at("bin");
    ASSERT_TRUE(fs::equivalent(program, at("bin/ormic"))) << program;

    TempFolder work("desktop-start");
    fs::create_directory(work / "home");
    std::string processOne = readFile("/proc/1/comm");
    if (!processOne.empty() && processOne.back() == '\n')
        processOne.pop_back();
    ASSERT_FALSE(processOne.empty());
    {
        std::ofstream script(work / "script");
        script << "wait-paint\n"
               << "screenshot " << (work / "shot.png").string() << "\n"
               << "click-text " << processOne << "\n"
               << "dump " << (work / "dump.txt").string() << "\n"
               << "key Escape\n"
               << "key F3\n";
    }
    const ProgramStart desktop{.arguments =
                                   std::vector<std::string>(command.begin() + 1, command.end()),
                               .set = {{"PATH", at("bin").string()},
                                       {"HOME", (work / "home").string()},
                                       {"PM_BACKEND", "headless"},
                                       {"PM_SCRIPT", (work / "script").string()}},
                               .unset = {"XDG_CONFIG_HOME", "DISPLAY", "WAYLAND_DISPLAY"},
                               .withoutPlatformSettings = true};
    const RunResult ormic = runProgram(program.string(), desktop);
    EXPECT_EQ(ormic.status, 0) << ormic.err;
    // No word about missing fonts or anything else.
    EXPECT_EQ(ormic.err, "");

    std::string error;
    const Picture shot = readPng((work / "shot.png").string(), &error);
    ASSERT_FALSE(shot.empty()) << error;
    EXPECT_NE(std::count(shot.pixels.begin(), shot.pixels.end(), shot.pixels[0]),
              static_cast<std::ptrdiff_t>(shot.pixels.size()))
        << "the screenshot is one colour";
    const std::string dump = readFile(work / "dump.txt");
    for (const std::string& wanted :
         {std::string(" MyWindow "), std::string(" titlebar "), std::string("\"~Options\""),
          std::string("\"Process Information\""), "static \"" + processOne + "\""})
        EXPECT_NE(dump.find(wanted), std::string::npos) << wanted << " in\n" << dump;
    EXPECT_TRUE(fs::exists(work / "home/.config/pm/user-profile.ini"));
}

TEST_F(Installed, TheProgramsRunFromThePrefix) {
    const ProgramStart options{.arguments = {"--version"}, .withoutPlatformSettings = true};
    for (const char* program : {"qv", "ormic"}) {
        const RunResult version = runProgram(at(std::string("bin/") + program).string(), options);
        EXPECT_EQ(version.status, 0);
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
    const ProgramStart window{.set = {{"PM_BACKEND", "headless"},
                                      {"PM_SCREENSHOT", (work / "shot.png").string()},
                                      {"PM_PROFILE", (work / "profile.ini").string()},
                                      {"PROCSTATUS_CAPTURE", (work / "now.snap").string()}},
                              .withoutPlatformSettings = true};
    const RunResult ormic = runProgram(at("bin/ormic").string(), window);
    EXPECT_EQ(ormic.status, 0) << ormic.err;
    EXPECT_FALSE(readPng((work / "shot.png").string()).empty());
}

// Each page renders without a warning and has the sections a reader looks for.
TEST_F(Installed, TheManualPagesRender) {
    int status = -1;
    runShellCommand("command -v man && command -v groff", &status);
    if (status != 0)
        GTEST_SKIP() << "man or groff is not installed";
    for (const char* page : {"qv", "ormic", "procsnap"}) {
        SCOPED_TRACE(page);
        const std::string path = at(std::string("share/man/man1/") + page + ".1").string();
        const std::string warnings =
            runShellCommand("groff -ww -z -t -man " + shellQuote(path) + " 2>&1", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(warnings, "");
        const std::string text = runShellCommand(
            "MANWIDTH=80 man -l -Tutf8 " + shellQuote(path) + " 2>&1 | sed 's/.\\x08//g'", &status);
        EXPECT_EQ(status, 0);
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "EXIT STATUS",
                                    "EXAMPLES", "SEE ALSO"})
            EXPECT_NE(text.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    }
    const std::string procsnap = runShellCommand(
        "MANWIDTH=80 man -l -Tutf8 " + shellQuote(at("share/man/man1/procsnap.1").string()) +
        " 2>&1 | sed 's/.\\x08//g'");
    EXPECT_NE(procsnap.find("CAPTURE FORMAT"), std::string::npos);
    EXPECT_NE(procsnap.find("PROCSNAP"), std::string::npos);
}

TEST_F(Installed, TheMetadataValidates) {
    int status = -1;
    runShellCommand("command -v appstreamcli", &status);
    if (status != 0)
        GTEST_SKIP() << "appstreamcli is not installed";
    const std::string report = runShellCommand(
        "appstreamcli validate --no-net " +
            shellQuote(at("share/metainfo/io.github.ormic.ormic.metainfo.xml").string()) + " 2>&1",
        &status, 60);
    EXPECT_EQ(status, 0) << report;
}

} // namespace
