/*
 * Checks where layoutTree puts hand-made process trees and what it records about each level. A
 * test links nodes under the global treeRoots through TreeFixture, calls layoutTree with a client
 * width and height, then reads positions from the nodes and the per-level results from globals and
 * the returned signature. Those globals outlast a call, so the order of layouts within a test
 * matters, and the fixture frees the level arrays after each test. No window or font is involved.
 */
#include "TreeLayout.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the heights in the order given, so a whole level can be compared at once.
std::vector<std::int32_t> ys(const std::vector<sortedItem*>& nodes) {
    std::vector<std::int32_t> result;
    for (const sortedItem* node : nodes)
        result.push_back(node->y);
    return result;
}

class TreeLayoutTest : public testing::Test {
  protected:
    void TearDown() override { freeLevelArrays(); }
    TreeFixture tree;
};

// Adding TOP_MARGIN to the height leaves exactly 400 usable, and 400 / 4 roots puts them 100
// apart. With one level the single column takes the full width.
TEST_F(TreeLayoutTest, RootsOnlyStandInTheFirstColumnEvenlySpaced) {
    std::vector<sortedItem*> roots;
    for (std::uint16_t pid = 1; pid <= 4; ++pid)
        roots.push_back(tree.add(pid, "root"));
    ASSERT_NE(layoutTree(500, 400 + TOP_MARGIN), nullptr);
    EXPECT_EQ(maxDepth, 0);
    EXPECT_EQ(columnWidth, 500);
    EXPECT_EQ(ys(roots), (std::vector<std::int32_t>{100, 200, 300, 400}));
    for (const sortedItem* root : roots)
        EXPECT_EQ(root->x, ROOT_X);
}

// 100 / 3 is cut to 33 before it is multiplied, which gives 33, 66, 99. Multiplying first would
// put the last child at 100.
TEST_F(TreeLayoutTest, DivisionComesBeforeMultiplication) {
    sortedItem* root = tree.add(1, "root");
    std::vector<sortedItem*> children{tree.add(2, "a", root), tree.add(3, "b", root),
                                      tree.add(4, "c", root)};
    ASSERT_NE(layoutTree(300, 100 + TOP_MARGIN), nullptr);
    EXPECT_EQ(ys(children), (std::vector<std::int32_t>{33, 66, 99}));
    EXPECT_EQ(root->y, 100); // the only node of its level stands at the top
}

// Nodes of one level share its slots across parents, in walk order: 300 / 3 gives 100, 200, 300
// for a1, a2, b1. The two roots are spaced by 300 / 2.
TEST_F(TreeLayoutTest, LaterSubtreesStandAboveEarlierOnes) {
    sortedItem* a = tree.add(1, "a");
    sortedItem* a1 = tree.add(2, "a1", a);
    sortedItem* a2 = tree.add(3, "a2", a);
    sortedItem* b = tree.add(4, "b");
    sortedItem* b1 = tree.add(5, "b1", b);
    ASSERT_NE(layoutTree(300, 300 + TOP_MARGIN), nullptr);
    EXPECT_EQ(ys({a1, a2, b1}), (std::vector<std::int32_t>{100, 200, 300}));
    EXPECT_EQ(ys({a, b}), (std::vector<std::int32_t>{150, 300}));
}

// Four levels share 600, so a column is 150 wide. The root stands at 45, and deeper nodes stand 30
// into their column: 150 + 30, 300 + 30, 450 + 30.
TEST_F(TreeLayoutTest, ColumnsOfA600WideClient) {
    sortedItem* root = tree.add(1, "root");
    sortedItem* one = tree.add(2, "one", root);
    sortedItem* two = tree.add(3, "two", one);
    sortedItem* three = tree.add(4, "three", two);
    ASSERT_NE(layoutTree(600, 400), nullptr);
    EXPECT_EQ(maxDepth, 3);
    EXPECT_EQ(columnWidth, 150);
    EXPECT_EQ(root->x, 45);
    EXPECT_EQ(one->x, 180);
    EXPECT_EQ(two->x, 330);
    EXPECT_EQ(three->x, 480);
    EXPECT_EQ(three->depth, 3);
}

// The height less the margin of 15 is -5, which is held as 65536 - 5 = 65531. The lone root stands
// at that full height.
TEST_F(TreeLayoutTest, LowClientWrapsTheUsableHeight) {
    sortedItem* root = tree.add(1, "root");
    ASSERT_NE(layoutTree(100, 10), nullptr);
    EXPECT_EQ(usableHeight, 65531);
    EXPECT_EQ(root->y, 65531);
}

TEST_F(TreeLayoutTest, SignatureSumsThePidsOfEachLevel) {
    sortedItem* root = tree.add(7, "root");
    sortedItem* mid = tree.add(9, "mid", root);
    tree.add(16, "x", mid);
    tree.add(32, "y", mid);
    const std::uint32_t* signature = layoutTree(400, 400);
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(signature[0], 7u);
    EXPECT_EQ(signature[1], 9u);
    EXPECT_EQ(signature[2], 48u);
    EXPECT_EQ(levelSlots[2], 2);
}

TEST_F(TreeLayoutTest, ShallowerTreeClearsTheDeeperCounts) {
    sortedItem* node = tree.add(1, "root");
    for (std::uint16_t pid = 2; pid <= 6; ++pid)
        node = tree.add(pid, "n", node);
    ASSERT_NE(layoutTree(400, 400), nullptr);
    freeLevelArrays();
    // The counts outlive freeLevelArrays, so the next layout has to clear them itself; the shallow
    // tree below shows that it does.
    EXPECT_EQ(levelCounts[5], 1);

    TreeFixture shallow;
    sortedItem* root = shallow.add(1, "root");
    shallow.add(2, "child", root);
    ASSERT_NE(layoutTree(400, 400), nullptr);
    EXPECT_EQ(maxDepth, 1);
    for (std::size_t level = 2; level < levelCounts.size(); ++level)
        EXPECT_EQ(levelCounts[level], 0) << level;
}

// A chain with one process on each level, so the last level's pid sum is the last pid, 20000, and
// its only node stands at the full usable height.
TEST_F(TreeLayoutTest, TreesDeeperThanTheLevelTableGrowIt) {
    constexpr std::uint16_t depth = 20000;
    sortedItem* node = tree.add(1, "root");
    for (std::uint32_t pid = 2; pid <= depth; ++pid)
        node = tree.add(static_cast<std::uint16_t>(pid), "n", node);
    const std::uint32_t* signature = layoutTree(1000, 400);
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(maxDepth, depth - 1);
    EXPECT_GE(levelCounts.size(), std::size_t{depth});
    EXPECT_EQ(levelCounts[depth - 1], 1);
    EXPECT_EQ(signature[depth - 1], depth);
    EXPECT_EQ(node->depth, depth - 1);
    EXPECT_EQ(node->y, 400 - TOP_MARGIN);
}

TEST_F(TreeLayoutTest, ContentSignatureSeesWhatThePidSumsMiss) {
    // Each tree keeps the pid sum of every level of the first one.
    struct Variant {
        const char* what;
        std::uint16_t pids[2];
        const char* names[2];
    };
    // The pids below the root add up to 48 in each variant, so the pid sums cannot tell them
    // apart.
    const Variant variants[] = {
        {"same tree", {16, 32}, {"alpha", "beta"}},
        {"a process replaced under its pid", {16, 32}, {"alpha", "gamma"}},
        {"another set with the same sum", {20, 28}, {"alpha", "beta"}},
        {"two processes swapped", {32, 16}, {"beta", "alpha"}},
    };
    std::uint64_t first = 0;
    for (const Variant& variant : variants) {
        TreeFixture variantTree;
        sortedItem* root = variantTree.add(1, "init");
        variantTree.add(variant.pids[0], variant.names[0], root);
        variantTree.add(variant.pids[1], variant.names[1], root);
        const std::uint32_t* signature = layoutTree(400, 400);
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(signature[1], 48u);
        // The first variant supplies the value that the others are compared with, so it has to
        // stay first in the table.
        if (&variant == &variants[0])
            first = contentSignature;
        else
            EXPECT_NE(contentSignature, first) << variant.what;
        freeLevelArrays();
    }
    // The first tree built afresh must give the same value again, so the signature follows from
    // the content of the tree and the client's size.
    TreeFixture again;
    sortedItem* root = again.add(1, "init");
    again.add(16, "alpha", root);
    again.add(32, "beta", root);
    layoutTree(400, 400);
    EXPECT_EQ(contentSignature, first);
    // Two levels share the width, so 402 gives columns of 201 in place of 200. A width of 401
    // would still give 200 and show nothing.
    layoutTree(402, 400);
    EXPECT_NE(contentSignature, first) << "another column width";
    layoutTree(400, 401);
    EXPECT_NE(contentSignature, first) << "another height";
}

// Even without nodes the signature is not null, and its first level can be read and is zero.
TEST_F(TreeLayoutTest, EmptyTreeLaysOutNothing) {
    const std::uint32_t* signature = layoutTree(400, 400);
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(maxDepth, 0);
    EXPECT_EQ(signature[0], 0u);
}

} // namespace
