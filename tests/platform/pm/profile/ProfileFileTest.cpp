/*
 * Tests the user profile as a file on disk: what damaged lines do to reading and writing, how the
 * file is replaced, which path the environment selects, and how programs share it through a lock
 * file beside it. The tests use the fixture's read and write, which act on the application ORMIC,
 * and look at the raw text where the layout matters. Cases that need fresh process state, fewer
 * rights or a size limit run in a child through expectInChild. Others fork to act as a second
 * program.
 */
#include "Profile.h"
#include "ProfileFixture.h"
#include "pm/profile.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const DAMAGED_PROFILE = "; written by hand\n"
                                    "ORPHAN=01\n" // 2: a key before any section
                                    "[ORMIC]\n"
                                    "TEXTCOLOUR=00ff4900\n"
                                    "this line is garbage\n" // 5
                                    "LINECOLOUR=00ff490\n"   // 6: odd hex count
                                    "BACKCOLOUR=zz000000\n"  // 7: not hex
                                    "  INTERVAL = 0300 \r\n" // blanks and CR are fine
                                    "[BAD SECTION]\n"        // 9
                                    "FONTSIZE=6400\n"        // 10: under the damaged header
                                    "[ORMIC]\n"
                                    "WINDOWPOS=0100000002000000\n";

// Runs `run` in a fresh child process, which runs the test up to here again
// in a folder of its own: the once-per-run report is still unsaid there, and
// whatever is to be checked must be checked by `run`. Passes when `run` is
// true and the child's standard error matches.
template <typename Run> void expectInChild(Run run, const std::string& stderrPattern) {
    // This style starts the test program anew instead of only forking, which gives the child its
    // own unsaid report.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A failed expectation in the child would not reach the parent, so the result of `run` travels
    // as the exit code.
    EXPECT_EXIT(std::exit(run() ? 0 : 1), ::testing::ExitedWithCode(0), stderrPattern);
}

TEST_F(ProfileTest, DamagedLinesReadAsAbsentAndTheRestReads) {
    writeFile(DAMAGED_PROFILE);
    // Two hex digits make one byte, in the order of the file.
    EXPECT_EQ(read("TEXTCOLOUR"), (Bytes{0x00, 0xFF, 0x49, 0x00}));
    EXPECT_EQ(read("INTERVAL"), (Bytes{0x03, 0x00}));
    EXPECT_EQ(read("WINDOWPOS"), (Bytes{1, 0, 0, 0, 2, 0, 0, 0})) << "a section given twice";
    // The damaged header ends the section before it, so FONTSIZE does not fall to ORMIC.
    for (const char* key : {"ORPHAN", "LINECOLOUR", "BACKCOLOUR", "FONTSIZE"}) {
        EXPECT_FALSE(read(key)) << key;
    }
}

TEST_F(ProfileTest, DamageIsReportedInOneLineOncePerRun) {
    writeFile(DAMAGED_PROFILE);
    expectInChild(
        [] {
            // The output is captured to count its lines and then printed again, because the
            // pattern is matched against what the child really writes to standard error.
            testing::internal::CaptureStderr();
            read("TEXTCOLOUR");
            read("LINECOLOUR");
            write("INTERVAL", {4, 0});
            std::string said = testing::internal::GetCapturedStderr();
            std::fputs(said.c_str(), stderr);
            return std::count(said.begin(), said.end(), '\n') == 1;
        },
        "^pm: user profile .*profile.ini: 6 damaged line\\(s\\) read as absent, the first is "
        "line 2\n$");
}

TEST_F(ProfileTest, WritingReplacesTheKeysDamagedValueAndKeepsOtherDamageAndComments) {
    writeFile(DAMAGED_PROFILE);
    ASSERT_TRUE(write("LINECOLOUR", {1, 2, 3, 0}));
    std::string text = contents(file);
    EXPECT_NE(text.find("; written by hand\n"), std::string::npos);
    EXPECT_NE(text.find("this line is garbage\n"), std::string::npos);
    EXPECT_EQ(text.find("LINECOLOUR=00ff490\n"), std::string::npos) << text;
    EXPECT_NE(text.find("BACKCOLOUR=zz000000\n"), std::string::npos) << "not written: kept";
    EXPECT_NE(text.find("[BAD SECTION]\nFONTSIZE=6400\n"), std::string::npos);
    // The blanks of the INTERVAL line are kept, but the carriage return at its end is gone.
    EXPECT_NE(text.find("  INTERVAL = 0300 \nLINECOLOUR=01020300\n[BAD SECTION]\n"),
              std::string::npos)
        << "a new key goes to the end of its application's first section";
    EXPECT_EQ(read("LINECOLOUR"), (Bytes{1, 2, 3, 0}));
    EXPECT_EQ(read("WINDOWPOS"), (Bytes{1, 0, 0, 0, 2, 0, 0, 0}));
}

TEST_F(ProfileTest, WritingEveryDamagedKeyLeavesNothingToReport) {
    // TEXTCOLOUR is damaged twice, and one write clears both lines. Its new line goes to the end
    // of the section, below INTERVAL; writing INTERVAL then drops that line and adds it at the end
    // in turn, which gives the order expected below.
    writeFile("[ORMIC]\nTEXTCOLOUR=zz\nINTERVAL=030\nTEXTCOLOUR=0\n[OTHER]\nINTERVAL=zz\n");
    ASSERT_TRUE(write("TEXTCOLOUR", {1, 2, 3, 4}));
    ASSERT_TRUE(write("INTERVAL", {3, 0}));
    EXPECT_EQ(contents(file), "[ORMIC]\nTEXTCOLOUR=01020304\nINTERVAL=0300\n[OTHER]\nINTERVAL=zz\n")
        << "another application's damage is its own";
    writeFile("[ORMIC]\nTEXTCOLOUR=zz\nINTERVAL=0300\n");
    // A null value removes the key, including a line for it that could not be read.
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "ORMIC", "TEXTCOLOUR", nullptr, 0));
    EXPECT_EQ(contents(file), "[ORMIC]\nINTERVAL=0300\n") << "removing the key removes it too";
}

TEST_F(ProfileTest, ReplacesTheFileWholeAndLeavesNoTemporary) {
    // The folder is taken away so that the first write has to create it and the one inside it.
    fs::remove(folder);
    file = folder / "new" / "profile.ini";
    setenv("PM_PROFILE", file.c_str(), 1);
    // The first round creates the file and the later ones replace it, so a temporary left by
    // either would show up.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(write("INTERVAL", {static_cast<std::uint8_t>(round), 0}));
    }
    // The listing is made of `folder`, so it points at the inner folder for these checks and is
    // put back at the end.
    folder = folder / "new";
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"profile.ini", "profile.ini.lock"}));
    // The file is for its owner alone, and so are both folders made on the way.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder.parent_path()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(read("INTERVAL"), (Bytes{4, 0}));
    folder = folder.parent_path();
}

// The old file, whole, and nothing beside it but `others`.
bool onlyTheOldFileIsLeft(const ProfileTest& test, const std::string& before,
                          std::vector<std::string> others) {
    // The lists are compared in order, so the names in `others` have to sort after "profile.ini".
    others.insert(others.begin(), "profile.ini");
    return test.contentsOfProfile() == before && test.folderEntries() == others;
}

TEST_F(ProfileTest, FailedWriteInAReadOnlyFolderLeavesTheOldFile) {
    ASSERT_TRUE(write("INTERVAL", {2, 0}));
    // With the lock file gone the write has to create one, and that is the step the folder
    // forbids.
    fs::remove(folder / "profile.ini.lock");
    std::string before = contents(file);
    // The file itself may be written by anyone: only the folder stops it.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                              fs::perms::others_write);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    // Root writes anywhere; the child gives that up first.
    expectInChild(
        [&] {
            // The group has to go first, because after giving up root the process could no longer
            // change it.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                return false;
            }
            return !write("INTERVAL", {9, 0}) && read("INTERVAL") == Bytes{2, 0} &&
                   onlyTheOldFileIsLeft(*this, before, {});
        },
        "cannot create the lock file");
}

TEST_F(ProfileTest, WriteThatFailsHalfWayLeavesTheOldFile) {
    // As hex, 80 bytes take 160 digits, which is over the limit set below even without the section
    // and key. This first write is made before the limit applies.
    ASSERT_TRUE(write("FONTFACE", Bytes(80, 0x41)));
    std::string before = contents(file);
    // Files may not grow past 150 bytes: the new text (177) cannot be written
    // whole, while the report still fits.
    expectInChild(
        [&] {
            // By default this signal ends the process when the limit is hit. Ignored, it lets the
            // write fail with an error that can be handled.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{150, 150};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return false;
            }
            return !write("FONTFACE", Bytes(80, 0x42)) && read("FONTFACE") == Bytes(80, 0x41) &&
                   onlyTheOldFileIsLeft(*this, before, {"profile.ini.lock"});
        },
        "cannot write a temporary file");
}

TEST_F(ProfileTest, ProgramsWritingAtOnceLoseNothing) {
    constexpr int WRITERS = 4;
    constexpr int KEYS = 20;
    std::vector<pid_t> writers;
    // A write reads the file, changes one key and replaces the whole. Without the lock, a writer
    // could put back a text read before another one's change and lose that key.
    for (int writer = 0; writer < WRITERS; ++writer) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool all = true;
            for (int key = 0; key < KEYS; ++key) {
                std::string name = "K" + std::to_string(writer) + "_" + std::to_string(key);
                // The write stands before `&& all`, so it is made even after an earlier one
                // failed.
                all = write(name.c_str(),
                            {static_cast<std::uint8_t>(writer), static_cast<std::uint8_t>(key)}) &&
                      all;
            }
            // Leaves at once, without running the end of the test in the child, while the parent
            // still needs the folder.
            _exit(all ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Read only after the writers have ended, so all 80 keys must be there.
    for (int writer = 0; writer < WRITERS; ++writer) {
        for (int key = 0; key < KEYS; ++key) {
            std::string name = "K" + std::to_string(writer) + "_" + std::to_string(key);
            EXPECT_EQ(read(name.c_str()),
                      (Bytes{static_cast<std::uint8_t>(writer), static_cast<std::uint8_t>(key)}))
                << name;
        }
    }
}

// Whether another program could take the profile's lock now.
bool lockIsFree(const fs::path& lockFile) {
    pid_t pid = fork();
    if (pid == 0) {
        // A flock lock belongs to the open file, so the child opens it anew rather than using an
        // inherited descriptor, which would share the parent's lock. A lock file that does not
        // exist counts as not free.
        int fd = open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
        // LOCK_NB gives the answer at once instead of waiting for the holder. A lock taken here
        // goes when the child exits.
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The writes made while a message is handled keep the lock between them, so
// that another program's save cannot land in the middle; outside a batch
// each write lets it go at once.
TEST_F(ProfileTest, ABatchHoldsTheLockUntilItEnds) {
    const fs::path lockFile = folder / "profile.ini.lock";
    // Also creates the lock file, which lockIsFree needs to find.
    ASSERT_TRUE(write("INTERVAL", {1, 0}));
    EXPECT_TRUE(lockIsFree(lockFile));
    {
        ProfileBatch outer;
        {
            ProfileBatch inner;
            ASSERT_TRUE(write("INTERVAL", {2, 0}));
            ASSERT_TRUE(write("FONTSIZE", {80, 0}));
        }
        EXPECT_FALSE(lockIsFree(lockFile)) << "let go by a nested batch";
        ASSERT_TRUE(write("LINECOLOUR", {1, 2, 3, 0}));
        EXPECT_FALSE(lockIsFree(lockFile));
    }
    EXPECT_TRUE(lockIsFree(lockFile));
    {
        ProfileBatch batch;
        ASSERT_TRUE(write("INTERVAL", {3, 0}));
        releaseProfileLock(); // the program went idle inside the handler
        EXPECT_TRUE(lockIsFree(lockFile));
        // The batch is still open, so this write takes the lock again and keeps it until the block
        // ends.
        ASSERT_TRUE(write("INTERVAL", {4, 0}));
        EXPECT_FALSE(lockIsFree(lockFile));
    }
    EXPECT_TRUE(lockIsFree(lockFile));
    EXPECT_EQ(read("INTERVAL"), (Bytes{4, 0}));
    EXPECT_EQ(read("FONTSIZE"), (Bytes{80, 0}));
}

TEST_F(ProfileTest, ALinkedProfileStaysALink) {
    fs::path target = folder / "dotfiles" / "real.ini";
    fs::create_directories(target.parent_path());
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the profile is written.
    std::ofstream(target) << "[ORMIC]\nINTERVAL=0200\n";
    fs::create_symlink(target, file);
    ASSERT_TRUE(write("FONTSIZE", {80, 0}));
    // The new text has to replace the file the link points to. Replacing the link's own path would
    // leave a plain file there and the target unchanged.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(contents(target), "[ORMIC]\nINTERVAL=0200\nFONTSIZE=5000\n");
}

TEST_F(ProfileTest, TheEnvironmentChoosesTheFile) {
    unsetenv("PM_PROFILE");
    const std::string home = (folder / "home").string();
    const std::string xdg = (folder / "xdg").string();
    const std::string chosen = (folder / "chosen.ini").string();
    struct Case {
        const char* pmProfile;
        const char* xdgConfigHome;
        std::string expected;
    };
    // An empty PM_PROFILE counts as unset, so the third case gives the same path as the second. A
    // relative XDG_CONFIG_HOME is passed over in favour of the home folder.
    for (const Case& c : {
             Case{chosen.c_str(), xdg.c_str(), chosen},
             Case{nullptr, xdg.c_str(), xdg + "/pm/user-profile.ini"},
             Case{"", xdg.c_str(), xdg + "/pm/user-profile.ini"},
             Case{nullptr, "relative/config", home + "/.config/pm/user-profile.ini"},
             Case{nullptr, nullptr, home + "/.config/pm/user-profile.ini"},
         }) {
        SCOPED_TRACE(c.expected);
        const char* oldHome = std::getenv("HOME");
        // A copy is needed, because setting HOME may overwrite the text that getenv pointed to.
        std::string savedHome = oldHome ? oldHome : "";
        setenv("HOME", home.c_str(), 1);
        c.pmProfile ? setenv("PM_PROFILE", c.pmProfile, 1) : unsetenv("PM_PROFILE");
        c.xdgConfigHome ? setenv("XDG_CONFIG_HOME", c.xdgConfigHome, 1)
                        : unsetenv("XDG_CONFIG_HOME");

        bool written = write("INTERVAL", {7, 0});
        bool readBack = read("INTERVAL") == Bytes{7, 0};
        bool there = fs::exists(c.expected);
        std::error_code ignored;
        // Some cases share a path, so the file is removed to keep one case from passing on the
        // file of another.
        fs::remove(c.expected, ignored);
        fs::remove(c.expected + ".lock", ignored);

        oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("PM_PROFILE");
        EXPECT_TRUE(written);
        EXPECT_TRUE(readBack);
        EXPECT_TRUE(there);
    }
    EXPECT_EQ(fs::status(xdg + "/pm").permissions(), fs::perms::owner_all);
    // A relative path would have been created under the working directory of the test.
    EXPECT_FALSE(fs::exists("relative")) << "a relative XDG_CONFIG_HOME was used";
}

} // namespace
