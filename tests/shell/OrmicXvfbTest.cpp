// The real window under a private X server shows the tree that the headless
// run draws.
#include "OrmicSession.h"
#include "Picture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::vector<CapturedProcess> tree = {
    {1, 0, "init"}, {2, 1, "login"}, {3, 2, "shell"}, {4, 3, "editor"}, {5, 1, "daemon"},
};

std::set<std::string> names(const PaintPass& pass) {
    std::set<std::string> result;
    for (const TracedText& text : pass.texts)
        result.insert(text.text);
    return result;
}

// Pels of each colour in a PNG picture.
std::map<std::uint32_t, long> colourCounts(const std::filesystem::path& path) {
    std::map<std::uint32_t, long> counts;
    for (const std::uint32_t pel : readPng(path.string()).pixels)
        ++counts[pel];
    return counts;
}

TEST(OrmicXvfb, RealWindowShowsTheSameTree) {
    OrmicSession headless;
    headless.useCapture(tree);
    headless.start({"wait-paint", "key F3"});
    ASSERT_EQ(headless.finish(), 0) << readFile(headless.output());
    const std::set<std::string> expected = names(headless.passes().at(0));
    ASSERT_EQ(expected.size(), tree.size());

    OrmicSession real;
    real.useCapture(tree);
    real.setProfile("INTERVAL", shortBytes(3600));
    const pid_t run = startProgram(
        XVFB_RUN_TEST, {.arguments = {XVFB_WINDOW_PICTURE, ormicPath(), real.folder.path.string()},
                        .withoutPlatformSettings = true,
                        .outputFile = (real.folder / "xvfb.txt").string(),
                        .errorFile = (real.folder / "xvfb.txt").string()});
    ASSERT_EQ(waitForProgram(run, 90), 0)
        << readFile(real.folder / "xvfb.txt") << readFile(real.output());

    const std::vector<PaintPass> passes = real.passes();
    ASSERT_FALSE(passes.empty()) << readFile(real.output());
    EXPECT_EQ(names(passes[0]), expected);

    // The picture of the X screen holds the window's background and labels.
    const std::map<std::uint32_t, long> counts = colourCounts(real.folder / "screen.png");
    const long area = static_cast<long>(passes[0].width) * passes[0].height;
    EXPECT_GT(counts.count(0x492400) ? counts.at(0x492400) : 0, area / 2);
    EXPECT_GT(counts.count(0x49FF00) ? counts.at(0x49FF00) : 0, 50);
}

// The real window on a command source: procsnap streams this machine's
// snapshots, as it would another's over ssh, and the window follows them.
TEST(OrmicXvfb, ACommandSourceDrawsTheLiveTreeAndFollowsIt) {
    OrmicSession real;
    const std::string name = "ormxv" + std::to_string(getpid() % 100000);
    const std::filesystem::path program = real.folder / name;
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    real.setProfile("INTERVAL", shortBytes(1));
    std::ofstream(real.folder / "command") << "'" << PROCSNAP_PATH << "' --every 1 -";

    const std::string log = (real.folder / "xvfb.txt").string();
    const pid_t run = startProgram(
        XVFB_RUN_TEST, {.arguments = {XVFB_ORMIC_RUN, ormicPath(), real.folder.path.string()},
                        .withoutPlatformSettings = true,
                        .outputFile = log,
                        .errorFile = log});
    const long first = real.waitForPass(
        0, [](const PaintPass& pass) { return pass.text("procsnap") != nullptr; }, 60);
    ASSERT_GE(first, 0) << readFile(log) << readFile(real.output());

    std::size_t before = real.passes().size();
    const pid_t sleeper =
        startProgram(program.string(), {.arguments = {"60"}, .withoutPlatformSettings = true});
    const long shown = real.waitForPass(
        before, [&](const PaintPass& pass) { return pass.text(name) != nullptr; }, 30);
    EXPECT_GE(shown, 0) << "the new process was never drawn";
    before = real.passes().size();
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
    const long gone = real.waitForPass(
        before, [&](const PaintPass& pass) { return pass.drew() && pass.text(name) == nullptr; },
        30);
    EXPECT_GE(gone, 0) << "the ended process stayed in the picture";

    std::ofstream(real.folder / "stop").close();
    ASSERT_EQ(waitForProgram(run, 90), 0) << readFile(log) << readFile(real.output());
    const std::vector<PaintPass> passes = real.passes();
    const std::map<std::uint32_t, long> counts = colourCounts(real.folder / "screen.png");
    const long area = static_cast<long>(passes.back().width) * passes.back().height;
    EXPECT_GT(counts.count(0x492400) ? counts.at(0x492400) : 0, area / 2);
    EXPECT_GT(counts.count(0x49FF00) ? counts.at(0x49FF00) : 0, 50);
}

// Find and Show IDs driven by a script in the real window: the same
// highlight and labels as on the headless desktop.
TEST(OrmicXvfb, FindAndShowIdsWorkInTheRealWindow) {
    const std::vector<CapturedProcess> twins = {
        {1, 0, "init"}, {20, 1, "bash"}, {30, 1, "bash"}, {40, 20, "editor"}};
    OrmicSession real;
    real.useCapture(twins);
    real.setProfile("INTERVAL", shortBytes(3600));
    std::ofstream(real.folder / "script.txt")
        << "wait-paint\nkey Ctrl+F\ntype BASH\nkey Enter\nkey Alt+O\nkey I\nkey F3\n";
    std::vector<std::string> arguments = {"env", "PM_BACKEND=sdl",
                                          "PM_SCRIPT=" + (real.folder / "script.txt").string()};
    for (const auto& [name, value] : real.environment)
        if (name != "PM_BACKEND")
            arguments.push_back(name + "=" + value);
    arguments.push_back(ormicPath());
    const std::string log = (real.folder / "xvfb.txt").string();
    const pid_t run = startProgram(XVFB_RUN_TEST, {.arguments = arguments,
                                                   .withoutPlatformSettings = true,
                                                   .outputFile = log,
                                                   .errorFile = log});
    ASSERT_EQ(waitForProgram(run, 90), 0) << readFile(log);

    const std::vector<PaintPass> passes = real.passes();
    ASSERT_FALSE(passes.empty()) << readFile(log);
    const PaintPass& last = passes.back();
    const std::set<std::string> labels = names(last);
    EXPECT_EQ(labels, (std::set<std::string>{"init 1", "bash 20", "bash 30", "editor 40"}))
        << "Show IDs";
    // Each bash label, and only those, drawn in the background colour on a
    // box of the text colour.
    int highlighted = 0;
    for (const TracedText& text : last.texts) {
        const bool inverse = text.colour == "#492400";
        EXPECT_EQ(inverse, text.text.rfind("bash ", 0) == 0) << text.text;
        highlighted += inverse;
    }
    EXPECT_EQ(highlighted, 2);
    EXPECT_EQ(real.profileValue("SHOWIDS"), shortBytes(1)) << "kept at the close";
}

} // namespace
