// The Font dialog with no font in the catalogue: both lists stay empty and
// nothing is read past the end of the face table. Runs the real dialog in
// this process, headless, fed by a script.
#include "COLOUR.h"
#include "DialogProcs.h"
#include "FontCatalogue.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

TEST(EmptyCatalogue, TheFontDialogListsNothingAndCloses) {
    ASSERT_EQ(faceCount, 0);
    ASSERT_EQ(faceTable, nullptr);
    const TempFolder folder{"ormic-empty-fonts"};
    const std::string dump = (folder / "font.txt").string();
    {
        std::ofstream script(folder / "script.txt");
        script << "dump " << dump << "\nkey Enter\n";
    }
    setenv("PM_BACKEND", "headless", 1);
    setenv("PM_SCRIPT", (folder / "script.txt").c_str(), 1);
    setenv("PM_PROFILE", (folder / "profile.ini").c_str(), 1);
    HAB anchor = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(anchor, 0);

    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, fontDialogProc, NULLHANDLE, IDD_FONT, nullptr),
              1u);

    WinDestroyMsgQueue(queue);
    WinTerminate(anchor);
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    const std::string lines = text.str();
    EXPECT_NE(lines.find("window 306"), std::string::npos) << lines;
    EXPECT_NE(lines.find("control 273 listbox \"\" selected=-1"), std::string::npos) << lines;
    EXPECT_NE(lines.find("control 275 listbox \"\" selected=-1"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("item "), std::string::npos) << lines;
}

} // namespace
