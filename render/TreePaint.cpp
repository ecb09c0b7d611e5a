/*
 * Draws the process tree into a presentation space, or leaves the window alone when a timed
 * repaint would show the same picture. paintTree selects the font, runs the layout and compares
 * the new signatures with those of the pass before; when it draws, each root's descendants come
 * before the root itself. The helpers measure and draw through the shared drawingPS and colour
 * indices, so these must be set first. The signatures are kept at the end for the next comparison.
 */
#include "TreePaint.h"

#include "AppSettings.h"
#include "FindMatch.h"
#include "FontCatalogue.h"
#include "NodeLabel.h"
#include "TreeLayout.h"

#include <cstring>
#include <new>

std::vector<std::uint32_t> previousSignature(MAX_LEVELS);
std::uint64_t previousContentSignature = 0;
HPS drawingPS = NULLHANDLE;
LONG backIndex = 0;
LONG lineIndex = 0;
LONG textIndex = 0;

namespace {

LONG labelWidth(const sortedItem* node) {
    const NodeLabel label = nodeLabel(node);
    POINTL box[TXTBOX_COUNT] = {};
    GpiQueryTextBox(drawingPS, label.length, label.text, TXTBOX_COUNT, box);
    return box[TXTBOX_BOTTOMRIGHT].x - box[TXTBOX_BOTTOMLEFT].x;
}

// A highlighted label: its text box filled with the text colour, the text
// drawn on it in the background colour.
void drawHighlighted(POINTL start, const NodeLabel& label) {
    POINTL box[TXTBOX_COUNT] = {};
    GpiQueryTextBox(drawingPS, label.length, label.text, TXTBOX_COUNT, box);
    // The text box is relative to the start of the text, so the start is added: with start (100,
    // 50) and corners (0, -3) and (40, 12), the rectangle runs from (100, 47) to (140, 62).
    const RECTL filled{start.x + box[TXTBOX_BOTTOMLEFT].x, start.y + box[TXTBOX_BOTTOMLEFT].y,
                       start.x + box[TXTBOX_TOPRIGHT].x, start.y + box[TXTBOX_TOPRIGHT].y};
    WinFillRect(drawingPS, &filled, textIndex);
    GpiSetColor(drawingPS, backIndex);
    GpiCharStringAt(drawingPS, &start, label.length, label.text);
}

// A line from `from` to the left end of the node's label, then the label.
void drawLineAndLabel(const sortedItem* node, POINTL from, LONG width) {
    // Centres the label on the node's x: for x 200 and width 61 the left end is 200 - 30 = 170.
    const POINTL labelStart{node->x - width / 2, node->y};
    const NodeLabel label = nodeLabel(node);
    GpiMove(drawingPS, &from);
    GpiSetColor(drawingPS, lineIndex);
    GpiLine(drawingPS, &labelStart);
    if (isHighlighted(node)) {
        drawHighlighted(labelStart, label);
        return;
    }
    GpiSetColor(drawingPS, textIndex);
    GpiCharStringAt(drawingPS, &labelStart, label.length, label.text);
}

// Joins the right end of the parent's label to the left end of the node's own. The node must have
// a parent, which is why paintTree draws the roots itself.
void drawChild(const sortedItem* node) {
    const LONG width = labelWidth(node);
    const sortedItem* parent = node->parent;
    const LONG parentWidth = labelWidth(parent);
    drawLineAndLabel(node, POINTL{parent->x + parentWidth / 2, parent->y}, width);
}

sortedItem* deepestFirstChild(sortedItem* node) {
    while (node->firstChild != nullptr)
        node = node->firstChild;
    return node;
}

// Whether the tree differs from the one the last pass saw. previousSignature
// grows first, so a deeper tree is compared over all its levels.
bool treeChanged(const std::uint32_t* signature, bool* grown) {
    const std::size_t levels = static_cast<std::size_t>(maxDepth) + 1;
    if (previousSignature.size() < levels) {
        try {
            previousSignature.resize(levels);
        } catch (const std::bad_alloc&) {
            *grown = false;
            return true;
        }
    }
    *grown = true;
    if ((AppState.startupFlags & STARTUP_ALWAYS_REDRAW) != 0)
        return true;
    for (std::size_t level = 0; level < levels; ++level) {
        if (signature[level] != previousSignature[level])
            return true;
    }
    // Equal sums do not prove an equal tree: pids 10 and 20 replaced by 12 and 18 still add up to
    // 30. The hash also covers a tree that has lost its deepest levels, which the loop above does
    // not compare.
    return contentSignature != previousContentSignature;
}

} // namespace

void setUpColours(HPS ps) {
    const bool manyColours = AppState.deviceColours > 16;
    if (AppSettings.textColour == colourUnset)
        AppSettings.textColour = manyColours ? DEFAULT_TEXT_COLOUR : PLAIN_TEXT_COLOUR;
    if (AppSettings.backColour == colourUnset)
        AppSettings.backColour = manyColours ? DEFAULT_BACK_COLOUR : PLAIN_BACK_COLOUR;
    // The table is loaded before the indices are queried, so that the queries can find the chosen
    // colours in it.
    if (manyColours) {
        const LONG table[3] = {static_cast<LONG>(AppSettings.textColour),
                               static_cast<LONG>(AppSettings.lineColour),
                               static_cast<LONG>(AppSettings.backColour)};
        GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 3, table);
    }
    backIndex = GpiQueryColorIndex(ps, 0, static_cast<LONG>(AppSettings.backColour));
    lineIndex = GpiQueryColorIndex(ps, 0, static_cast<LONG>(AppSettings.lineColour));
    textIndex = GpiQueryColorIndex(ps, 0, static_cast<LONG>(AppSettings.textColour));
}

void drawChildren(sortedItem* first) {
    // Post-order over the parent links: no recursion, whatever the depth.
    sortedItem* const stop = first->parent;
    // Starts at the bottom of the first branch. After a node comes the branch of its next sibling,
    // and the parent's turn comes once no sibling is left; the walk ends on reaching the parent of
    // the starting list, which the caller draws.
    sortedItem* node = deepestFirstChild(first);
    for (;;) {
        drawChild(node);
        if (node->nextSibling != nullptr) {
            node = deepestFirstChild(node->nextSibling);
            continue;
        }
        node = node->parent;
        if (node == stop)
            return;
    }
}

void paintTree(HPS ps, POINTL clientSize, const RECTL* clientRect) {
    drawingPS = ps;
    selectFont(ps, findFontMatch(AppSettings.fontFace, AppSettings.fontSize));

    const std::uint32_t* signature = layoutTree(static_cast<std::uint16_t>(clientSize.x),
                                                static_cast<std::uint16_t>(clientSize.y));
    if (signature == nullptr)
        return;

    bool grown = false;
    const bool changed = treeChanged(signature, &grown);
    if (!grown) {
        freeLevelArrays();
        return;
    }
    // A refreshDue of 0 means that the refresh thread did not ask for this paint. The window's
    // contents may then be lost, so the tree is drawn even if nothing in it changed.
    if (changed || AppState.sizeRestored != 0 || AppState.repaintRequested != 0 ||
        AppState.refreshDue == 0) {
        DosSuspendThread(AppState.refreshThreadId);
        setUpColours(ps);
        WinFillRect(ps, clientRect, backIndex);
        for (sortedItem* root = treeRoots; root != nullptr; root = root->nextSibling) {
            if (root->firstChild != nullptr)
                drawChildren(root->firstChild);
            drawLineAndLabel(root, POINTL{0, usableHeight / 2}, labelWidth(root));
        }
        DosResumeThread(AppState.refreshThreadId);
    }

    std::memcpy(previousSignature.data(), signature,
                (static_cast<std::size_t>(maxDepth) + 1) * sizeof *signature);
    previousContentSignature = contentSignature;
    freeLevelArrays();
    // The early returns above leave these flags set, so a request for a picture survives a pass
    // that failed.
    AppState.refreshDue = 0;
    AppState.sizeRestored = 0;
    AppState.repaintRequested = 0;
}
