/*
 * Finds the process whose label lies under a point by measuring labels one after another.
 * findItemAt stores the point in clickPoint and hands each root's children to findInSubtree; both
 * test nodes with labelHolds, which overwrites hitRect each time. After a hit hitRect is therefore
 * the found label's rectangle, after a miss that of the last label tested. Where labels overlap,
 * the first in walk order wins.
 */
#include "HitTest.h"

#include "AppSettings.h"
#include "NodeLabel.h"

#include <cstring>

POINTL clickPoint{};
RECTL hitRect{};

namespace {

POINTL textBox[TXTBOX_COUNT];
LONG labelWidth = 0;
LONG labelHeight = 0;

// The rectangle is centred on the label's centre and baseline.
bool labelHolds(HPS ps, const sortedItem* node) {
    const NodeLabel label = nodeLabel(node);
    GpiQueryTextBox(ps, label.length, label.text, TXTBOX_COUNT, textBox);
    labelWidth = textBox[TXTBOX_BOTTOMRIGHT].x - textBox[TXTBOX_BOTTOMLEFT].x;
    labelHeight = textBox[TXTBOX_TOPRIGHT].y - textBox[TXTBOX_BOTTOMRIGHT].y;
    // Integer halves: a label 51 wide reaches 25 to each side.
    hitRect.xLeft = node->x - labelWidth / 2;
    hitRect.xRight = node->x + labelWidth / 2;
    hitRect.yBottom = node->y - labelHeight / 2;
    hitRect.yTop = node->y + labelHeight / 2;
    return WinPtInRect(AppState.anchorBlock, &hitRect, &clickPoint) != FALSE;
}

} // namespace

// Covers `first`, its later siblings and everything below them. `first` must not be null, and
// clickPoint must be set beforehand.
sortedItem* findInSubtree(HPS ps, sortedItem* first) {
    // Pre-order over the parent links: no recursion, whatever the depth.
    sortedItem* const stop = first->parent;
    sortedItem* node = first;
    while (node != nullptr) {
        if (labelHolds(ps, node))
            return node;
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        // The test against stop comes first because stop is null when `first` is a root, and the
        // climb may then arrive at null.
        while (node != stop && node->nextSibling == nullptr)
            node = node->parent;
        if (node == stop)
            return nullptr;
        node = node->nextSibling;
    }
    return nullptr;
}

sortedItem* findItemAt(HPS ps, POINTL point) {
    clickPoint = point;
    for (sortedItem* root = treeRoots; root != nullptr; root = root->nextSibling) {
        if (labelHolds(ps, root))
            return root;
        if (root->firstChild != nullptr) {
            if (sortedItem* found = findInSubtree(ps, root->firstChild))
                return found;
        }
    }
    return nullptr;
}
