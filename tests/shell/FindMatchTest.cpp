// Which processes a Find text names, and the labels that carry the ids.
#include "FindMatch.h"
#include "AppSettings.h"
#include "NodeLabel.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks how a Find text is matched against process nodes and how a node's label is put together,
// using small trees built by hand. The texts go to the matching calls directly, except for
// isHighlighted, which depends on AppState.findText; the labels depend on AppSettings.showIds.
// Both records are globals, so SetUp puts them back to their defaults before each test, or one
// test's text or switch would leak into the next.
class FindMatchTest : public testing::Test {
  protected:
    void SetUp() override {
        AppSettings = AppSettingsRecord{};
        AppState = AppStateRecord{};
    }
    TreeFixture tree;
};

TEST_F(FindMatchTest, ATextNamesAPartOfTheNameOrTheIdInDecimalOrHexadecimal) {
    const sortedItem* worker = tree.add(31, "worker");
    // A number must equal the whole id, so "3" misses 31 while "031" hits it. Hexadecimal needs
    // its prefix: "0x1f" is 16 + 15 = 31, but "0x31" is 49 and a bare "1f" is only looked for in
    // the name.
    const struct {
        const char* text;
        bool matches;
    } cases[] = {
        {"worker", true},
        {"ork", true},
        {"WORK", true},
        {"w", true},
        {"r", true},
        {"workers", false},
        {"orkw", false},
        {"", false},
        {" work", false},
        {"31", true},
        {"031", true},
        {"3", false},
        {"310", false},
        {"+31", false},
        {"-31", false},
        {"0x1f", true},
        {"0x1F", true},
        {"0X1f", true},
        {"0x001f", true},
        {"1f", false},
        {"0x", false},
        {"0x1g", false},
        {"x1f", false},
        {"0x31", false},
        {"4294967327", false}, // 2^32 + 31 does not wrap to 31
        {"0x10000001f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findMatches(c.text, worker), c.matches) << '"' << c.text << '"';
}

TEST_F(FindMatchTest, ANameWithoutTerminatorIsSearchedInsideItsField) {
    sortedItem* node = tree.add(7, "x");
    // Overwrites the terminator too, so the search has to stop by the field's size; 30 letters
    // match and 31 do not.
    std::memset(node->name, 'a', sizeof node->name);
    EXPECT_TRUE(findMatches(std::string(30, 'a').c_str(), node));
    EXPECT_FALSE(findMatches(std::string(31, 'a').c_str(), node));
}

TEST_F(FindMatchTest, CountsEveryNodeOfTheTreeAndGivesTheFirstOfTheWalk) {
    sortedItem* init = tree.add(1, "init");
    sortedItem* shell = tree.add(20, "bash", init);
    sortedItem* inner = tree.add(21, "bash", shell);
    tree.add(22, "vim", inner);
    // Its id is lower than the others', yet the walk finishes the tree under init first, so shell
    // comes before it.
    sortedItem* other = tree.add(5, "bash"); // a second root
    sortedItem* first = nullptr;
    EXPECT_EQ(countFindMatches("bash", &first), 3u);
    EXPECT_EQ(first, shell);
    EXPECT_EQ(countFindMatches("0x5", &first), 1u);
    EXPECT_EQ(first, other);
    EXPECT_EQ(countFindMatches("i", &first), 2u); // init and vim
    EXPECT_EQ(first, init);
    // No match must clear the pointer, which still holds init from the call before.
    EXPECT_EQ(countFindMatches("zsh", &first), 0u);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(countFindMatches("", nullptr), 0u);
}

TEST_F(FindMatchTest, TheFindInForceDecidesTheHighlight) {
    const sortedItem* shell = tree.add(20, "bash");
    EXPECT_FALSE(isHighlighted(shell));
    std::strcpy(AppState.findText, "BA");
    EXPECT_TRUE(isHighlighted(shell));
    std::strcpy(AppState.findText, "20");
    EXPECT_TRUE(isHighlighted(shell));
    // An empty text means no Find is in force, so the same node loses its highlight at once.
    AppState.findText[0] = '\0';
    EXPECT_FALSE(isHighlighted(shell));
}

TEST_F(FindMatchTest, LabelsCarryTheIdOnlyWhileAskedFor) {
    const struct {
        std::uint16_t pid;
        std::string name;
        bool showIds;
        std::string label;
    } cases[] = {
        {31, "worker", false, "worker"},
        {31, "worker", true, "worker 31"},
        {65535, std::string(29, 'n'), true, std::string(29, 'n') + " 65535"},
        {0, "", true, " 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TreeFixture own;
        const sortedItem* node = own.add(c.pid, c.name);
        AppSettings.showIds = c.showIds ? 1 : 0;
        const NodeLabel label = nodeLabel(node);
        EXPECT_EQ(std::string(label.text), c.label);
        EXPECT_EQ(label.length, static_cast<LONG>(c.label.size()));
    }
}

// One letter more than the longest case above: 30 + 1 + 5 = 36 characters, with the name bounded
// by its field alone.
TEST_F(FindMatchTest, ALabelOfANameWithoutTerminatorStillFits) {
    sortedItem* node = tree.add(65535, "x");
    std::memset(node->name, 'a', sizeof node->name);
    AppSettings.showIds = 1;
    const NodeLabel label = nodeLabel(node);
    EXPECT_EQ(std::string(label.text), std::string(30, 'a') + " 65535");
}

} // namespace
