// Every dialog in a real window, on a private X server: the same script as
// headless, with the sdl backend, and a screenshot of each dialog.
#include "COLOUR.h"
#include "OrmicRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One row per dialog. `open` holds the script steps that bring it up from wherever the previous
// row ended, and `close` the steps after its pictures are taken, so the rows depend on their
// order.
struct Shown {
    const char* name;
    unsigned dialog;
    std::vector<std::string> open, close;
};

// Tries each colon-separated folder of PATH for an executable file. An unset PATH counts as empty
// and gives false, and empty entries are skipped.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

TEST(XvfbDialogs, EveryDialogOpensInARealWindow) {
    if (!onPath("Xvfb"))
        GTEST_SKIP() << "no Xvfb";
    // Process 31 and the name "worker" meet through module 2; the final check expects them
    // together as the label "worker 31".
    BufferBuilder b;
    b.process(1, 0, 0, 1);
    b.process(31, 1, 1, 2);
    b.module(1, "init");
    b.module(2, "worker");
    b.thread(1, 1, 0x200, 3);
    b.thread(31, 1, 0x200, 3);
    b.thread(31, 2, 0x21f, 2);
    b.end();

    OrmicRun ormic;
    ormic.useSnapshot(b);
    ormic.environment["PM_BACKEND"] = "sdl";
    // The last check reads the final trace pass, and a timed refresh of an unchanged tree would
    // add one without labels, hence the long interval.
    ormic.setProfile("INTERVAL", shortBytes(3600));
    ormic.launcher = {XVFB_RUN_TEST};

    const std::string terminate = "click-dialog " + std::to_string(IDC_TERMINATE);
    const std::string threadInfo = "click-dialog " + std::to_string(IDC_THREAD_INFO);
    // The process information has no closing steps because the next two rows click buttons in it.
    // The "threads" row then closes both, its own dialog first, so that the menu keys reach the
    // main window again.
    const std::vector<Shown> shown = {
        {"process-info", IDD_PROCESSINFO, {"click-text worker"}, {}},
        {"confirm-kill", IDD_CONFIRMKILL, {terminate}, {"click-dialog 2"}},
        {"threads", IDD_THREADS, {threadInfo}, {"click-dialog 1", "click-dialog 2"}},
        {"colours", IDD_COLOURS, {"key Alt+O", "key c"}, {"click-dialog 275"}},
        {"font", IDD_FONT, {"key Alt+O", "key f"}, {"key Escape"}},
        {"refresh", IDD_REFRESH, {"key Alt+O", "key r"}, {"click-dialog 273"}},
        {"about", IDD_ABOUT, {"key Alt+O", "key a"}, {"key Enter"}},
        {"find", IDD_FIND, {"key Ctrl+F", "type nomatch", "key Enter"}, {"key Escape"}},
    };
    std::vector<std::string> script{"wait-paint"};
    for (const Shown& s : shown) {
        script.insert(script.end(), s.open.begin(), s.open.end());
        // Dump and screenshot must come before the closing steps, while the dialog is still
        // topmost.
        script.push_back("dump " + ormic.path(std::string(s.name) + ".txt"));
        script.push_back("screenshot " + screenshotPath(std::string("xvfb-") + s.name + ".png"));
        script.insert(script.end(), s.close.begin(), s.close.end());
    }
    // Show IDs, then a Find of the one worker: its information at once.
    script.insert(script.end(), {"key Alt+O", "key i", "key Ctrl+F"});
    // Find still holds the text of the earlier search: seven Backspaces clear "nomatch", or typing
    // would give "nomatchwork".
    script.insert(script.end(), std::string("nomatch").size(), "key Backspace");
    script.insert(script.end(), {"type work", "key Enter", "dump " + ormic.path("found.txt"),
                                 "key Escape", "key F3"});
    ASSERT_EQ(ormic.run(script, 90), 0) << ormic.output;

    for (const Shown& s : shown) {
        SCOPED_TRACE(s.name);
        const Dump dump = ormic.dump(std::string(s.name) + ".txt");
        ASSERT_NE(dump.topmost(), nullptr);
        EXPECT_EQ(dump.topmost()->id, s.dialog);
        const Picture picture = readPng(screenshotPath(std::string("xvfb-") + s.name + ".png"));
        EXPECT_GT(picture.width, 0);
        EXPECT_GT(picture.height, 0);
    }
    ASSERT_NE(ormic.dump("find.txt").topmost(), nullptr);
    EXPECT_EQ(ormic.dump("find.txt").topmost()->control(IDC_FIND_MESSAGE).text,
              "No process matches \"nomatch\".");
    const Dump found = ormic.dump("found.txt");
    ASSERT_NE(found.topmost(), nullptr);
    EXPECT_EQ(found.topmost()->id, IDD_PROCESSINFO);
    EXPECT_EQ(found.topmost()->control(IDC_PROCESS_NAME).text, "worker");
    const std::vector<TracePass> passes = ormic.passes();
    ASSERT_FALSE(passes.empty());
    // The label must carry both the id, switched on by Show IDs, and the highlight colour in the
    // same text; either alone does not count.
    bool highlighted = false;
    for (const TraceText& text : passes.back().texts)
        highlighted = highlighted || (text.text == "worker 31" && text.colour == "#492400");
    EXPECT_TRUE(highlighted);
}

} // namespace
