// What every dialog template must hold for the dialog manager to find and
// run it: a unique id, a plain bordered frame, controls it can tell apart.
#include "COLOUR.h"
#include "DialogTemplates.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

TEST(DialogTemplates, EachDialogIsThereOnceWithAPlainFrame) {
    const std::set<USHORT> wanted = {IDD_COLOURS,     IDD_ABOUT,   IDD_REFRESH, IDD_PROCESSINFO,
                                     IDD_CONFIRMKILL, IDD_THREADS, IDD_FONT,    IDD_FIND};
    std::multiset<USHORT> found;
    for (USHORT i = 0; i < dialogTemplateCount; ++i) {
        const DialogTemplate& t = dialogTemplates[i];
        SCOPED_TRACE(t.id);
        found.insert(t.id);
        EXPECT_EQ(t.style,
                  WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_NOBYTEALIGN);
        EXPECT_EQ(t.frameFlags, 0u);
        ASSERT_NE(t.title, nullptr);
        EXPECT_STREQ(t.title, "");
    }
    EXPECT_EQ(found, std::multiset<USHORT>(wanted.begin(), wanted.end()));
}

TEST(DialogTemplates, ControlsAreVisibleWithIdsOfTheirOwn) {
    for (USHORT i = 0; i < dialogTemplateCount; ++i) {
        const DialogTemplate& t = dialogTemplates[i];
        SCOPED_TRACE(t.id);
        std::set<USHORT> ids;
        int defaults = 0;
        for (USHORT c = 0; c < t.count; ++c) {
            const DialogItemTemplate& item = t.items[c];
            EXPECT_TRUE(item.style & WS_VISIBLE) << item.id;
            // Only the About box's plain texts share id 0.
            if (item.id != 0) {
                EXPECT_TRUE(ids.insert(item.id).second) << "id " << item.id << " twice";
            }
            if (std::strcmp(item.windowClass, WC_LISTBOX) == 0) {
                EXPECT_FALSE(item.style & LS_MULTIPLESEL) << item.id;
            }
            if (std::strcmp(item.windowClass, WC_BUTTON) == 0 && (item.style & BS_DEFAULT))
                ++defaults;
        }
        // Enter presses exactly one button in each.
        EXPECT_EQ(defaults, 1);
    }
}

// Every command of the menu is told apart by its id, and every item by the
// letter that chooses it.
TEST(MainMenu, ItemsHaveIdsAndMnemonicsOfTheirOwn) {
    std::set<USHORT> ids;
    std::set<char> letters;
    for (USHORT b = 0; b < mainMenu.count; ++b) {
        const MenuItemTemplate& bar = mainMenu.items[b];
        ids.insert(bar.id);
        for (USHORT i = 0; i < bar.submenuCount; ++i) {
            const MenuItemTemplate& item = bar.submenu[i];
            if ((item.style & MIS_SEPARATOR) != 0)
                continue;
            SCOPED_TRACE(item.text);
            EXPECT_TRUE(ids.insert(item.id).second) << "id " << item.id << " twice";
            const char* tilde = std::strchr(item.text, '~');
            ASSERT_NE(tilde, nullptr);
            EXPECT_TRUE(letters.insert(static_cast<char>(tilde[1] | 0x20)).second)
                << "letter " << tilde[1] << " twice";
        }
    }
    EXPECT_EQ(ids.count(IDR_MAIN), 0u);
}

} // namespace
