// The real window under a private X server shows the tree that the headless
// run draws. Each test runs under tests/support/xvfb-run-test, which gives it
// the server in DISPLAY; ormic is started as every other test starts it.
#include "OrmicSession.h"
#include "Picture.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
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

long countOf(const std::map<std::uint32_t, long>& counts, std::uint32_t colour) {
    const auto found = counts.find(colour);
    return found != counts.end() ? found->second : 0;
}

constexpr std::uint32_t BACKGROUND = 0x492400;
constexpr std::uint32_t LABELS = 0x49FF00;

// Takes pictures of the whole X screen into `path` until one shows the
// window's background over more than half of `area` pels, for at most 30 s;
// the colours of the last picture, empty when none could be taken.
std::map<std::uint32_t, long> screenShowingTheWindow(const std::filesystem::path& path, long area) {
    std::map<std::uint32_t, long> counts;
    waitUntil([&] {
        int status = -1;
        runShellCommand("import -window root " + shellQuote(path.string()), &status);
        counts = status == 0 ? colourCounts(path) : std::map<std::uint32_t, long>{};
        return countOf(counts, BACKGROUND) > area / 2;
    });
    return counts;
}

TEST(OrmicXvfb, RealWindowShowsTheSameTree) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "run under tests/support/xvfb-run-test";
    OrmicSession headless;
    headless.useCapture(tree);
    headless.start({"wait-paint", "key F3"});
    ASSERT_EQ(headless.finish(), 0) << readFile(headless.output());
    const std::set<std::string> expected = names(headless.passes().at(0));
    ASSERT_EQ(expected.size(), tree.size());

    OrmicSession real;
    real.useCapture(tree);
    real.setProfile("INTERVAL", shortBytes(3600));
    real.environment["PM_BACKEND"] = "sdl";
    real.start({});
    ASSERT_TRUE(real.waitForPasses(1, 20)) << readFile(real.output());
    const std::vector<PaintPass> passes = real.passes();
    EXPECT_EQ(names(passes[0]), expected);

    // The picture of the X screen holds the window's background and labels.
    const long area = static_cast<long>(passes[0].width) * passes[0].height;
    const std::map<std::uint32_t, long> counts =
        screenShowingTheWindow(real.folder / "screen.png", area);
    EXPECT_TRUE(programRunning(real.pid)) << readFile(real.output());
    EXPECT_GT(countOf(counts, BACKGROUND), area / 2);
    EXPECT_GT(countOf(counts, LABELS), 50);
}

// The real window on a command source: procsnap streams this machine's
// snapshots, as it would another's over ssh, and the window follows them.
TEST(OrmicXvfb, ACommandSourceDrawsTheLiveTreeAndFollowsIt) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "run under tests/support/xvfb-run-test";
    OrmicSession real;
    const std::string name = "ormxv" + std::to_string(getpid() % 100000);
    const std::filesystem::path program = real.folder / name;
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    real.setProfile("INTERVAL", shortBytes(1));
    real.environment["PM_BACKEND"] = "sdl";
    real.environment["PROCSTATUS_COMMAND"] = shellQuote(PROCSNAP_PATH) + " --every 1 -";
    real.start({});
    const long first = real.waitForPass(
        0, [](const PaintPass& pass) { return pass.text("procsnap") != nullptr; }, 60);
    ASSERT_GE(first, 0) << readFile(real.output());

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

    const std::vector<PaintPass> passes = real.passes();
    const long area = static_cast<long>(passes.back().width) * passes.back().height;
    const std::map<std::uint32_t, long> counts =
        screenShowingTheWindow(real.folder / "screen.png", area);
    ASSERT_TRUE(programRunning(real.pid)) << readFile(real.output());
    EXPECT_GT(countOf(counts, BACKGROUND), area / 2);
    EXPECT_GT(countOf(counts, LABELS), 50);
}

// Find and Show IDs driven by a script in the real window: the same
// highlight and labels as on the headless desktop.
TEST(OrmicXvfb, FindAndShowIdsWorkInTheRealWindow) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "run under tests/support/xvfb-run-test";
    const std::vector<CapturedProcess> twins = {
        {1, 0, "init"}, {20, 1, "bash"}, {30, 1, "bash"}, {40, 20, "editor"}};
    OrmicSession real;
    real.useCapture(twins);
    real.setProfile("INTERVAL", shortBytes(3600));
    real.environment["PM_BACKEND"] = "sdl";
    real.start(
        {"wait-paint", "key Ctrl+F", "type BASH", "key Enter", "key Alt+O", "key I", "key F3"});
    ASSERT_EQ(real.finish(), 0) << readFile(real.output());

    const std::vector<PaintPass> passes = real.passes();
    ASSERT_FALSE(passes.empty()) << readFile(real.output());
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
