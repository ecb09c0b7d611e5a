// The user profile under hostile conditions, with the real ormic: it reads
// its settings, the script changes one and closes the window with F3. In
// every case where the settings cannot be saved the old profile stays whole,
// one line on standard error says why, and the program still runs and ends
// as always.
#include "FakeProc.h"
#include "Files.h"
#include "ProgramRun.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Opens the Refresh dialog, types the interval 7, takes it and closes.
const char* const CHANGE_AND_CLOSE = "wait-paint\nkey Alt+O\nkey r\nclick-dialog 258\n"
                                     "click-dialog 262\nkey End\nkey Backspace\nkey Backspace\n"
                                     "key Backspace\nkey Backspace\nkey Backspace\n"
                                     "key Backspace\ntype 7\nkey Enter\nkey F3\n";

// A profile as ormic writes it: the interval is 2.
const char* const OLD_PROFILE = "[ORMIC]\n"
                                "WINDOWPOS=40000000f0000000\n"
                                "WINDOWSIZE=80020000e0010000\n"
                                "TEXTCOLOUR=00ff4900\n"
                                "LINECOLOUR=00000000\n"
                                "BACKCOLOUR=00244900\n"
                                "INTERVAL=0200\n";

struct Outcome {
    int status = -1;
    std::string err;
};

// A small system to draw, the same on every machine.
const FakeProcTree& smallSystem() {
    static const FakeProcTree* const tree = [] {
        auto* made = new FakeProcTree;
        made->add(FakeProcess{.pid = 1, .name = "init", .parentPid = 0});
        made->add(FakeProcess{.pid = 40, .name = "sh", .parentPid = 1});
        made->add(FakeProcess{.pid = 41, .name = "editor", .parentPid = 40});
        return made;
    }();
    return *tree;
}

ProgramStart ormicStart(const fs::path& profile, const fs::path& script) {
    ProgramStart start;
    start.withoutPlatformSettings = true;
    start.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    start.set = {{"PM_BACKEND", "headless"},
                 {"PM_PROFILE", profile.string()},
                 {"PM_SCRIPT", script.string()},
                 {"PROCSTATUS_PROC", smallSystem().root}};
    return start;
}

Outcome runOrmic(const TempFolder& folder, const fs::path& profile,
                 std::map<std::string, std::string> more = {}) {
    std::ofstream(folder / "script") << CHANGE_AND_CLOSE;
    ProgramStart start = ormicStart(profile, folder / "script");
    for (auto& [name, value] : more)
        start.set[name] = value;
    start.errorFile = (folder / "err").string();
    start.outputFile = (folder / "out").string();
    Outcome outcome;
    outcome.status = waitForProgram(startProgram(ORMIC_PATH, start));
    outcome.err = readFile(folder / "err");
    return outcome;
}

// AddressSanitizer's own options, letting a library be loaded before it.
std::string asanOptions() {
    const char* given = std::getenv("ASAN_OPTIONS");
    std::string options = given != nullptr ? given : "";
    return options + (options.empty() ? "" : ":") + "verify_asan_link_order=0";
}

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

int lineCount(const std::string& text) {
    return countOf(text, "\n");
}

// Names in the folder other than those given.
std::vector<std::string> othersIn(const fs::path& folder, const std::vector<std::string>& known) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            others.push_back(name);
    }
    return others;
}

// Checks what every refused save must leave: status 0, the old bytes, one
// line that says why and that the settings were not saved, no stray file.
void expectKept(const Outcome& outcome, const fs::path& profile, const std::string& before,
                const std::string& why) {
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(readFile(profile), before) << "the old profile changed";
    EXPECT_EQ(countOf(outcome.err, "settings not saved"), 1) << outcome.err;
    EXPECT_NE(outcome.err.find("pm: user profile " + profile.string() + ": "), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find(why), std::string::npos) << outcome.err;
    EXPECT_LE(lineCount(outcome.err), 2) << "one line reading, one writing at most\n"
                                         << outcome.err;
    for (const std::string& other : othersIn(profile.parent_path(), {}))
        EXPECT_EQ(other.find(".tmp-"), std::string::npos) << "a temporary file was left";
}

// A tmpfs of `kilobytes` on `folder` for as long as it lives; `mounted` is
// false when this system lets the test make none (not root, or in a
// container that forbids it).
struct SmallDisk {
    fs::path folder;
    bool mounted = false;
    SmallDisk(const fs::path& where, int kilobytes) : folder(where) {
        fs::create_directories(folder);
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted)
            reason = std::strerror(errno);
    }
    bool makeReadOnly() const {
        return mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~SmallDisk() {
        if (mounted)
            umount2(folder.c_str(), MNT_DETACH);
    }
    std::string reason;
};

TEST(HostileProfile, AProfileTheScriptChangesIsSavedWhole) {
    TempFolder folder("hostile");
    const fs::path profile = folder / "profile.ini";
    std::ofstream(profile) << OLD_PROFILE;
    const Outcome outcome = runOrmic(folder, profile);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_NE(readFile(profile).find("\nINTERVAL=0700\n"), std::string::npos) << readFile(profile);
}

// Cut in the middle of a line: what can be read is read, the cut line is
// reported, and the settings are saved (the cut value replaced by its key's
// new one), every line before it kept.
TEST(HostileProfile, ATruncatedProfileKeepsItsCutLineAndSavesTheRest) {
    TempFolder folder("truncated");
    const fs::path profile = folder / "profile.ini";
    const std::string old = OLD_PROFILE;
    const std::string cut = old.substr(0, old.find("00244900") + 5); // BACKCOLOUR=00244
    std::ofstream(profile) << cut;
    const Outcome outcome = runOrmic(folder, profile);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(lineCount(outcome.err), 1) << outcome.err;
    EXPECT_NE(outcome.err.find("1 damaged line(s) read as absent, the first is line 6"),
              std::string::npos)
        << outcome.err;
    const std::string now = readFile(profile);
    EXPECT_EQ(now.rfind(cut.substr(0, cut.rfind('\n') + 1), 0), 0u) << now;
    EXPECT_EQ(now.find("\nBACKCOLOUR=00244\n"), std::string::npos) << now;
    EXPECT_NE(now.find("\nBACKCOLOUR=00244900\n"), std::string::npos) << now;
    EXPECT_NE(now.find("\nINTERVAL=0700\n"), std::string::npos) << now;
}

// Gigabytes (a sparse file): refused by its size, neither read into memory
// nor replaced.
TEST(HostileProfile, AnOversizedProfileIsNeitherReadNorReplaced) {
    TempFolder folder("oversized");
    const fs::path profile = folder / "profile.ini";
    std::ofstream(profile) << OLD_PROFILE;
    fs::resize_file(profile, 4ull << 30);
    struct stat before {};
    ASSERT_EQ(stat(profile.c_str(), &before), 0);
    const Outcome outcome = runOrmic(folder, profile);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("is 4294967296 bytes, more than the 16 MiB a profile may hold"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(countOf(outcome.err, "settings not saved"), 1) << outcome.err;
    struct stat after {};
    ASSERT_EQ(stat(profile.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    EXPECT_LE(after.st_blocks, before.st_blocks) << "filled in";
    std::ifstream in(profile);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "[ORMIC]");
    // No child of this test has held anything near the file's size (the
    // test itself never reads it whole, so none inherited it either).
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024) << "kilobytes at most resident";
}

TEST(HostileProfile, ABinaryProfileIsNeitherReadNorReplaced) {
    TempFolder folder("binary");
    const fs::path profile = folder / "profile.ini";
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\rIHDR\0\0\0\x10", 12) + "[ORMIC]\nINTERVAL=0900\n";
    std::ofstream(profile, std::ios::binary) << png;
    const Outcome outcome = runOrmic(folder, profile);
    expectKept(outcome, profile, png, "holds binary data (a NUL byte at offset 8), not settings");
}

// A read-only profile is the user's way of saying "keep it": it is kept,
// even where the folder would allow a replacement (and for root).
TEST(HostileProfile, AReadOnlyProfileIsKept) {
    TempFolder folder("readonly");
    const fs::path profile = folder / "profile.ini";
    std::ofstream(profile) << OLD_PROFILE;
    fs::permissions(profile,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Outcome outcome = runOrmic(folder, profile);
    expectKept(outcome, profile, OLD_PROFILE, "the file is read-only");
    EXPECT_EQ(fs::status(profile).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// A link is followed: the file it names is replaced in its own folder and
// the link stays a link. A link to nothing is left alone, not replaced by a
// file.
TEST(HostileProfile, ALinkIsFollowedAndALinkToNothingIsKept) {
    TempFolder folder("linked");
    const fs::path target = folder / "dotfiles" / "ormic.ini";
    fs::create_directories(target.parent_path());
    std::ofstream(target) << OLD_PROFILE;
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path link = folder / "profile.ini";
    fs::create_symlink(target, link);
    Outcome outcome = runOrmic(folder, link);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target);
    EXPECT_NE(readFile(target).find("\nINTERVAL=0700\n"), std::string::npos);
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "the file keeps its permissions";

    const fs::path dangling = folder / "dangling.ini";
    fs::create_symlink(folder / "missing" / "ormic.ini", dangling);
    outcome = runOrmic(folder, dangling);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("is a link that leads to no file"), std::string::npos)
        << outcome.err;
    EXPECT_EQ(countOf(outcome.err, "settings not saved"), 1) << outcome.err;
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// Something other than a file in the profile's place: a named pipe must
// not block the start, and neither it nor a folder is replaced.
TEST(HostileProfile, APipeOrAFolderInThePlaceOfTheProfileIsLeftAlone) {
    for (const fs::file_type type : {fs::file_type::fifo, fs::file_type::directory}) {
        SCOPED_TRACE(static_cast<int>(type));
        TempFolder folder("notafile");
        const fs::path profile = folder / "profile.ini";
        if (type == fs::file_type::fifo)
            ASSERT_EQ(mkfifo(profile.c_str(), 0600), 0);
        else
            fs::create_directory(profile);
        const Outcome outcome = runOrmic(folder, profile);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.err.find("not a regular file"), std::string::npos) << outcome.err;
        EXPECT_EQ(countOf(outcome.err, "settings not saved"), 1) << outcome.err;
        EXPECT_EQ(fs::symlink_status(profile).type(), type);
        EXPECT_EQ(othersIn(folder.path, {"profile.ini", "script", "err", "out"}),
                  std::vector<std::string>{})
            << "no lock or temporary file beside it";
    }
}

// A folder that cannot be written: a read-only file system as root (whom
// permissions do not stop), a read-only folder otherwise.
TEST(HostileProfile, AFolderThatCannotBeWrittenKeepsTheProfile) {
    TempFolder folder("rofolder");
    const fs::path where = folder / "config";
    std::unique_ptr<SmallDisk> disk;
    if (geteuid() == 0) {
        disk = std::make_unique<SmallDisk>(where, 256);
        if (!disk->mounted)
            GTEST_SKIP() << "no file system can be mounted here: " << disk->reason;
    } else {
        fs::create_directories(where);
    }
    const fs::path profile = where / "profile.ini";
    std::ofstream(profile) << OLD_PROFILE;
    if (disk != nullptr)
        ASSERT_TRUE(disk->makeReadOnly()) << std::strerror(errno);
    else
        fs::permissions(where, fs::perms::owner_read | fs::perms::owner_exec);
    const Outcome outcome = runOrmic(folder, profile);
    if (disk == nullptr)
        fs::permissions(where, fs::perms::owner_all);
    expectKept(outcome, profile, OLD_PROFILE,
               disk != nullptr ? "cannot be written (Read-only file system)"
                               : "cannot create the lock file");
}

// A full disk while the new profile is written: a small tmpfs filled up
// where the test may mount one.
TEST(HostileProfile, AFullDiskKeepsTheOldProfile) {
    TempFolder folder("fulldisk");
    SmallDisk disk(folder / "config", 64);
    if (!disk.mounted)
        GTEST_SKIP() << "no file system can be mounted here (" << disk.reason
                     << "); the injected write failure covers a full disk";
    const fs::path profile = disk.folder / "profile.ini";
    std::ofstream(profile) << OLD_PROFILE;
    {
        std::ofstream filler(disk.folder / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    const Outcome outcome = runOrmic(folder, profile);
    expectKept(outcome, profile, OLD_PROFILE,
               "cannot write a temporary file (No space left on device)");
}

// The same faults injected into the write and the rename, on any system.
TEST(HostileProfile, AFailedWriteOrRenameKeepsTheOldProfile) {
    struct Case {
        std::string fault;
        std::string says;
    };
    for (const Case& c : {Case{"write", "cannot write a temporary file (No space left on device)"},
                          Case{"rename", "cannot replace the file (Input/output error)"}}) {
        SCOPED_TRACE(c.fault);
        TempFolder folder("injected");
        const fs::path profile = folder / "profile.ini";
        std::ofstream(profile) << OLD_PROFILE;
        const Outcome outcome = runOrmic(folder, profile,
                                         {{"LD_PRELOAD", WRITE_FAULTS_PATH},
                                          {"FAULT_PROFILE", c.fault},
                                          {"ASAN_OPTIONS", asanOptions()}});
        expectKept(outcome, profile, OLD_PROFILE, c.says);
    }
}

// Two programs closing at once: the profile holds the whole set of values of
// one of them, never some of each. The first program's replacements of the
// file are slowed, so that the second saves in the middle of them.
TEST(HostileProfile, TwoProgramsClosingAtOnceLeaveOneWholeSet) {
    TempFolder folder("together");
    const fs::path profile = folder / "profile.ini";
    // Each runs on a desktop of its own size, so its window's place and size
    // differ, and each types its own interval.
    struct Program {
        std::string desktop;
        std::string interval;
    };
    const Program programs[] = {{"800x600", "7"}, {"1200x900", "9"}};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(profile);
        std::vector<pid_t> running;
        for (const Program& p : programs) {
            std::string script = CHANGE_AND_CLOSE;
            script.replace(script.find("type 7"), 6, "type " + p.interval);
            const fs::path scriptFile = folder / ("script" + p.interval);
            std::ofstream(scriptFile) << script;
            ProgramStart start = ormicStart(profile, scriptFile);
            start.set["PM_DESKTOP"] = p.desktop;
            if (&p == &programs[0]) {
                start.set["LD_PRELOAD"] = WRITE_FAULTS_PATH;
                start.set["FAULT_PROFILE"] = "slow-rename";
                start.set["ASAN_OPTIONS"] = asanOptions();
            }
            start.errorFile = (folder / ("err" + p.interval)).string();
            running.push_back(startProgram(ORMIC_PATH, start));
        }
        for (pid_t pid : running)
            EXPECT_EQ(waitForProgram(pid), 0);
        // What each writes alone.
        std::map<std::string, std::string> alone;
        for (const Program& p : programs) {
            const fs::path own = folder / ("alone" + p.interval + ".ini");
            fs::remove(own);
            std::string script = CHANGE_AND_CLOSE;
            script.replace(script.find("type 7"), 6, "type " + p.interval);
            std::ofstream(folder / "script") << script;
            ProgramStart start = ormicStart(own, folder / "script");
            start.set["PM_DESKTOP"] = p.desktop;
            ASSERT_EQ(waitForProgram(startProgram(ORMIC_PATH, start)), 0);
            alone[p.interval] = readFile(own);
        }
        ASSERT_NE(alone["7"], alone["9"]);
        const std::string together = readFile(profile);
        EXPECT_TRUE(together == alone["7"] || together == alone["9"]) << together;
    }
}

} // namespace
