/*
 * Tracks which parts of windows need painting and lends the presentation spaces to paint them
 * with. Invalid areas collect in each window, and a running count tells whether a search is
 * worthwhile. A loan starts in WinBeginPaint or WinGetPS, is recorded under its handle in one
 * table and in the window's list, and ends through endLoan, which takes it out of both.
 * WinBeginPaint pairs with WinEndPaint and WinGetPS with WinReleasePS; the wrong partner is
 * refused.
 */
#include "Painting.h"
#include "pm/messages.h"
#include "pm/painting.h"
#include "pm/types.h"
#include "pm/windows.h"

#include "MessageQueue.h"
#include "Trace.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>

PaintRecord paintRecord;

namespace {

// The smallest box around both: {0,0,10,10} and {50,50,60,60} give {0,0,60,60}, so the result can
// cover pels that neither had.
RECTL unionRect(const RECTL& a, const RECTL& b) {
    return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
                 std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

// A presentation space lent by WinBeginPaint or WinGetPS.
struct Lent {
    HWND hwnd = NULLHANDLE;
    bool paint = false;   // from WinBeginPaint
    bool created = false; // made for this loan (not the caller's own)
    bool traced = false;
    bool mainPass = false;
    // During a main pass the presentation space holds a pointer to this vector. That works because
    // entries of an unordered_map stay in place when the table grows.
    std::vector<DrawnText> texts;
    // WinGetPS on a window that does not clip its children: what the window
    // showed before, so that drawing over its children can be carried to them.
    std::unique_ptr<Surface> before;
};

std::unordered_map<HPS, Lent>& loans() {
    static std::unordered_map<HPS, Lent> table;
    return table;
}

// Depth first, a window before its children. A window that is not showing hides its whole subtree
// from the search, and the desktop is searched through but never returned.
HWND findInvalid(Window& w) {
    if (!isShowing(w))
        return NULLHANDLE;
    if (w.invalid && w.handle != HWND_DESKTOP)
        return w.handle;
    for (HWND child : w.children) {
        if (Window* c = windowOf(child)) {
            HWND found = findInvalid(*c);
            if (found != NULLHANDLE)
                return found;
        }
    }
    return NULLHANDLE;
}

void noteSpace(Window& w, HPS hps) {
    w.spaces.push_back(hps);
}

void forgetSpace(HWND hwnd, HPS hps) {
    if (Window* w = windowOf(hwnd, true))
        std::erase(w->spaces, hps);
}

// Carries the pels that changed on `w` since `before` onto its showing
// descendants, which lie above it when composed.
void carryOver(Window& w, const Surface& before) {
    // After a size change the two pictures can no longer be compared pel by pel.
    if (before.width != w.surface.width || before.height != w.surface.height)
        return;
    // The box of the pels that changed.
    RECTL changed{w.cx, w.cy, 0, 0};
    for (int y = 0; y < w.surface.height; ++y) {
        for (int x = 0; x < w.surface.width; ++x) {
            // The box starts inside out, so it stays empty if nothing differs. Right and top are
            // exclusive: a single changed pel at (5,7) gives {5,7,6,8}.
            if (pixelAt(w.surface, x, y) != pixelAt(before, x, y)) {
                changed.xLeft = std::min<LONG>(changed.xLeft, x);
                changed.xRight = std::max<LONG>(changed.xRight, x + 1);
                changed.yBottom = std::min<LONG>(changed.yBottom, y);
                changed.yTop = std::max<LONG>(changed.yTop, y + 1);
            }
        }
    }
    if (rectIsEmpty(changed))
        return;
    // Every showing descendant, in window coordinates of `w`.
    struct Item {
        Window* window;
        // Where the window's origin lies in the coordinates of `w`.
        LONG ox, oy;
    };
    std::vector<Item> stack;
    for (HWND child : w.children)
        if (Window* c = windowOf(child))
            stack.push_back({c, c->x, c->y});
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        Window& c = *item.window;
        if ((c.style & WS_VISIBLE) == 0)
            continue;
        RECTL area =
            intersectRect(changed, RECTL{item.ox, item.oy, item.ox + c.cx, item.oy + c.cy});
        // Leaves out the children as well, as does the test for hidden windows above.
        if (rectIsEmpty(area))
            continue;
        for (LONG y = area.yBottom; y < area.yTop; ++y) {
            for (LONG x = area.xLeft; x < area.xRight; ++x) {
                // Only pels that differ are copied; the rest of the box keeps the child's own
                // picture. With a child at (20,10), a changed pel at (25,12) lands on the child's
                // (5,2).
                std::uint32_t now = pixelAt(w.surface, x, y);
                if (now != pixelAt(before, x, y))
                    pixelAt(c.surface, x - item.ox, y - item.oy) = now;
            }
        }
        markChanged(c);
        // Offsets add up on the way down: a grandchild at x 3 in a child at 20 gets ox 23.
        for (HWND grandChild : c.children)
            if (Window* g = windowOf(grandChild))
                stack.push_back({g, item.ox + g->x, item.oy + g->y});
    }
}

void endLoan(HPS hps, Lent& lent) {
    if (Window* w = windowOf(lent.hwnd, true)) {
        // Must happen while the window's surface still holds what was drawn and the earlier copy
        // still exists.
        if (lent.before)
            carryOver(*w, *lent.before);
        markChanged(*w);
    }
    forgetSpace(lent.hwnd, hps);
    // A space the caller brought to WinBeginPaint remains the caller's and outlives the loan.
    if (lent.created)
        destroyPresentationSpace(hps);
    // Has to be last: `lent` refers to the entry erased here, and neither it nor the caller's
    // reference may be used afterwards.
    loans().erase(hps);
}

std::string handleText(HWND hwnd) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", hwnd);
    return text;
}

} // namespace

void invalidateWindow(Window& w, const RECTL* rect, bool includeChildren) {
    RECTL area = rect != nullptr ? intersectRect(*rect, windowRect(w)) : windowRect(w);
    if (!rectIsEmpty(area)) {
        if (w.invalid) {
            w.invalidRect = unionRect(w.invalidRect, area);
        } else {
            w.invalid = true;
            w.invalidRect = area;
            // Counts windows, not calls: invalidating the same window twice adds one. The flag and
            // the count must change together, here and in validateWindow, because
            // nextWindowToPaint relies on the count to skip its search.
            ++windowSystem.invalidCount;
        }
    }
    if (!includeChildren)
        return;
    for (HWND child : w.children) {
        Window* c = windowOf(child);
        if (c == nullptr)
            continue;
        // Moves the area into the child's coordinates: {10,10,50,50} for a child at (20,5) becomes
        // {-10,5,30,45}, which the recursive call then cuts to the child's size.
        RECTL inChild{area.xLeft - c->x, area.yBottom - c->y, area.xRight - c->x, area.yTop - c->y};
        invalidateWindow(*c, &inChild, true);
    }
}

// Does nothing for a window that is already valid, so the count cannot drop twice. The old
// invalidRect is left behind and has no meaning while `invalid` is false.
void validateWindow(Window& w) {
    if (w.invalid) {
        w.invalid = false;
        --windowSystem.invalidCount;
    }
}

bool paintPending() {
    return nextWindowToPaint(NULLHANDLE) != NULLHANDLE;
}

HWND nextWindowToPaint(HWND filter) {
    // Spares the walk through the tree when nothing is invalid. A positive count is no promise of
    // a result, since hidden windows and those outside the filter are counted too.
    if (windowSystem.invalidCount <= 0)
        return NULLHANDLE;
    Window* start = filter != NULLHANDLE ? windowOf(filter) : &desktopWindow();
    if (start == nullptr)
        return NULLHANDLE;
    return findInvalid(*start);
}

void releaseWindowSpaces(Window& w) {
    // A copy, because endLoan removes each handle from w.spaces while this loop runs.
    std::vector<HPS> spaces = w.spaces;
    for (HPS hps : spaces) {
        auto found = loans().find(hps);
        if (found != loans().end()) {
            // Without the earlier picture endLoan carries nothing over to the children of a window
            // that is going away.
            found->second.before.reset();
            endLoan(hps, found->second);
        } else {
            destroyPresentationSpace(hps);
        }
    }
    w.spaces.clear();
}

void resizeWindowSurface(Window& w) {
    resizeSurface(w.surface, std::max<LONG>(w.cx, 0), std::max<LONG>(w.cy, 0), WINDOW_BACKGROUND);
    for (HPS hps : w.spaces) {
        // The clip can only shrink here: a space lent before the window grew keeps its old limits.
        if (PresentationSpace* ps = presentationSpace(hps))
            ps->clip = intersectRect(ps->clip, windowRect(w));
        auto found = loans().find(hps);
        if (found != loans().end())
            found->second.before.reset();
    }
    if (w.invalid)
        w.invalidRect = intersectRect(w.invalidRect, windowRect(w));
    markChanged(w);
}

BOOL WinInvalidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren) {
    if (!onUiThread()) {
        // Other threads get TRUE before the handle has been checked; an unknown window is found
        // out only when the request is applied.
        queueInvalidation(hwnd, rect, includeChildren != FALSE);
        return TRUE;
    }
    if (hwnd == HWND_DESKTOP || hwnd == NULLHANDLE) {
        // Either handle stands for all top-level windows; the desktop itself is not marked.
        for (HWND top : desktopWindow().children)
            if (Window* w = windowOf(top))
                invalidateWindow(*w, rect, includeChildren != FALSE);
        return TRUE;
    }
    Window* w = windowOf(hwnd);
    if (w == nullptr)
        return FALSE;
    invalidateWindow(*w, rect, includeChildren != FALSE);
    return TRUE;
}

BOOL WinInvalidateRegion(HWND hwnd, HRGN, BOOL includeChildren) {
    // Regions are not kept: any region counts as the whole window.
    return WinInvalidateRect(hwnd, nullptr, includeChildren);
}

BOOL WinUpdateWindow(HWND hwnd) {
    Window* w = windowOf(hwnd);
    if (w == nullptr)
        return FALSE;
    // Paint the window and its descendants now, parents first.
    for (int guard = 0; guard < 10000; ++guard) {
        HWND next = nextWindowToPaint(hwnd);
        if (next == NULLHANDLE)
            break;
        WinSendMsg(next, WM_PAINT, nullptr, nullptr);
        // Looked up again because the procedure may have destroyed its window.
        Window* painted = windowOf(next);
        if (painted != nullptr && painted->invalid)
            validateWindow(*painted); // a procedure that ignored WM_PAINT
    }
    return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* updateRect) {
    Window* w = windowOf(hwnd);
    if (w == nullptr)
        return NULLHANDLE;
    // Taken before validateWindow, which ends the area's validity. Validating ahead of the drawing
    // means that an invalidation during the pass leads to another WM_PAINT. A window that was not
    // invalid gets an empty clip.
    RECTL clip = w->invalid ? w->invalidRect : RECTL{0, 0, 0, 0};
    validateWindow(*w);

    PresentationSpace* ps = hps != NULLHANDLE ? presentationSpace(hps) : nullptr;
    // Also true when a handle was passed but no such space exists; a new one is then made and is
    // destroyed at the end.
    bool created = ps == nullptr;
    if (created)
        ps = createPresentationSpace(hwnd, &w->surface, clip);
    else
        ps->clip = clip;
    noteSpace(*w, ps->handle);

    Lent& lent = loans()[ps->handle];
    lent = Lent{};
    lent.hwnd = hwnd;
    lent.paint = true;
    lent.created = created;
    lent.traced = w->windowClass->programClass;
    lent.mainPass = hwnd == windowSystem.mainClient;
    ps->traced = lent.traced;
    if (lent.mainPass)
        ps->drawnTexts = &lent.texts;
    if (lent.traced)
        traceLine("paint " + handleText(hwnd) + " " + std::to_string(w->cx) + " " +
                  std::to_string(w->cy));
    if (updateRect != nullptr)
        *updateRect = clip;
    markChanged(*w);
    return ps->handle;
}

BOOL WinEndPaint(HPS hps) {
    auto found = loans().find(hps);
    if (found == loans().end() || !found->second.paint)
        return FALSE;
    Lent& lent = found->second;
    if (PresentationSpace* ps = presentationSpace(hps)) {
        // Detached before the texts are moved and the entry erased, or a space that the caller
        // keeps would go on pointing at a vector that is gone.
        ps->traced = false;
        ps->drawnTexts = nullptr;
    }
    if (lent.traced) {
        traceLine("end");
        ++paintRecord.programPassesEnded;
    }
    if (lent.mainPass) {
        // A pass that drew no text leaves the texts of the earlier one in place.
        if (!lent.texts.empty())
            paintRecord.mainTexts = std::move(lent.texts);
        paintRecord.mainPainted = true;
    }
    endLoan(hps, lent);
    return TRUE;
}

HPS WinGetPS(HWND hwnd) {
    Window* w = windowOf(hwnd);
    if (w == nullptr)
        return NULLHANDLE;
    // The clip is the whole window and the invalid area is left alone, so drawing this way does
    // not replace a WM_PAINT.
    PresentationSpace* ps = createPresentationSpace(hwnd, &w->surface, windowRect(*w));
    noteSpace(*w, ps->handle);
    Lent& lent = loans()[ps->handle];
    lent.hwnd = hwnd;
    lent.created = true;
    // Copies the whole surface, so it is done only if there are children to carry to and the
    // window does not clip them.
    if (!w->children.empty() && (w->style & WS_CLIPCHILDREN) == 0)
        lent.before = std::make_unique<Surface>(w->surface);
    markChanged(*w);
    return ps->handle;
}

BOOL WinReleasePS(HPS hps) {
    auto found = loans().find(hps);
    if (found == loans().end() || found->second.paint)
        return FALSE;
    endLoan(hps, found->second);
    return TRUE;
}
