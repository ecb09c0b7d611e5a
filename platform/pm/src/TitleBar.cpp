/*
 * Paints a frame's title bar and turns presses on its boxes into system commands. The bar keeps no
 * state of its own: which boxes exist and whether the frame is maximised or minimised come from
 * the parent's FrameData. titleBoxRect is the one source of the boxes' places, for painting and
 * for titleBoxAt alike, so a press hits what is drawn.
 */
#include "TitleBar.h"
#include "pm/messages.h"
#include "pm/painting.h"
#include "pm/types.h"
#include "pm/windows.h"

#include "Controls.h"
#include "Frame.h"
#include "PlatformDrawing.h"
#include "PresentationSpace.h"

#include <algorithm>

namespace {

constexpr std::uint32_t ACTIVE_TITLE = 0x000080;
constexpr std::uint32_t INACTIVE_TITLE = 0x808080;

// Null when the parent is gone or is not a frame. The pointer is borrowed from the parent window
// and must not be kept.
const FrameData* frameOf(const Window& titleBar) {
    Window* frame = windowOf(titleBar.parent, true);
    return frame != nullptr && frame->frame ? frame->frame.get() : nullptr;
}

bool hasBox(const FrameData& f, TitleBox box) {
    switch (box) {
    case TitleBox::close:
        return (f.flags & FCF_SYSMENU) != 0;
    case TitleBox::maximise:
        return (f.flags & FCF_MAXBUTTON) != 0;
    case TitleBox::minimise:
        return (f.flags & FCF_MINBUTTON) != 0;
    default:
        return false;
    }
}

void drawBox(HPS ps, const RECTL& r, TitleBox box, ULONG minMax) {
    platformFill(ps, r, WINDOW_BACKGROUND);
    platformBevel(ps, r, true);
    // The right and top edges of `r` are exclusive, so taking off 4 leaves a margin of 3 like the
    // other sides: a box from 182 to 198 gives 185 to 194, both drawn. The rectangles below add 1
    // to make these ends exclusive again.
    LONG l = r.xLeft + 3, b = r.yBottom + 3, rr = r.xRight - 4, t = r.yTop - 4;
    constexpr std::uint32_t ink = 0x000000;
    switch (box) {
    case TitleBox::close:
        platformLine(ps, {l, b}, {rr, t}, ink);
        platformLine(ps, {l, t}, {rr, b}, ink);
        break;
    case TitleBox::maximise:
        if (minMax == SWP_MAXIMIZE) {
            // Restore: two small windows.
            LONG m = (l + rr) / 2;
            // With l 185, rr 194, b 5 and t 14 the two outlines are (185, 5) to (191, 11) and
            // (188, 8) to (195, 15), overlapping in the middle.
            platformOutline(ps, RECTL{l, b, m + 2, (b + t) / 2 + 2}, ink);
            platformOutline(ps, RECTL{m - 1, (b + t) / 2 - 1, rr + 1, t + 1}, ink);
        } else {
            platformOutline(ps, RECTL{l, b, rr + 1, t + 1}, ink);
            platformFill(ps, RECTL{l, t - 1, rr + 1, t + 1}, ink);
        }
        break;
    case TitleBox::minimise:
        // A minimised frame shows an outline, for restoring; otherwise a bar two pels high at the
        // bottom.
        if (minMax == SWP_MINIMIZE)
            platformOutline(ps, RECTL{l, b, rr + 1, t + 1}, ink);
        else
            platformFill(ps, RECTL{l, b, rr + 1, b + 2}, ink);
        break;
    default:
        break;
    }
}

MRESULT titleBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = windowOf(hwnd, true);
    if (w == nullptr)
        return nullptr;
    switch (msg) {
    case WM_PAINT: {
        HPS ps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        Window* frame = windowOf(w->parent);
        bool active = frame != nullptr && windowSystem.active == frame->handle;
        RECTL all = windowRect(*w);
        platformFill(ps, all, active ? ACTIVE_TITLE : INACTIVE_TITLE);
        LONG textRight = all.xRight;
        if (const FrameData* f = frameOf(*w)) {
            for (TitleBox box : {TitleBox::close, TitleBox::maximise, TitleBox::minimise}) {
                RECTL r = titleBoxRect(*w, box);
                // A missing box has an all-zero rectangle; its left edge would pull textRight down
                // to 0 and hide the title.
                if (rectIsEmpty(r))
                    continue;
                drawBox(ps, r, box, f->minMax);
                textRight = std::min(textRight, r.xLeft);
            }
        }
        if (frame != nullptr) {
            // Centres the text's height, with y going up. For `cy` 20, ascent 11 and descent 3 the
            // baseline is at 6, and the text reaches from 3 to 17.
            LONG baseline = (w->cy - platformAscent() - platformDescent()) / 2 + platformDescent();
            // The title stops short of the boxes.
            if (PresentationSpace* space = presentationSpace(ps))
                space->clip = intersectRect(space->clip, RECTL{0, 0, textRight - 2, w->cy});
            platformText(ps, 4, baseline, 0xFFFFFF, frame->text);
        }
        WinEndPaint(ps);
        return nullptr;
    }
    case WM_BUTTON1DOWN: {
        const FrameData* f = frameOf(*w);
        if (f == nullptr)
            return nullptr;
        USHORT command = 0;
        // The casts to SHORT keep a negative coordinate negative instead of making it a large
        // positive one.
        switch (titleBoxAt(*w, static_cast<SHORT>(SHORT1FROMMP(mp1)),
                           static_cast<SHORT>(SHORT2FROMMP(mp1)))) {
        case TitleBox::close:
            command = SC_CLOSE;
            break;
        case TitleBox::maximise:
            // The same box restores a frame that is already maximised; the minimise box does
            // likewise.
            command = f->minMax == SWP_MAXIMIZE ? SC_RESTORE : SC_MAXIMIZE;
            break;
        case TitleBox::minimise:
            command = f->minMax == SWP_MINIMIZE ? SC_RESTORE : SC_MINIMIZE;
            break;
        default:
            break;
        }
        // Zero means that no box was hit. The command is posted, not sent, so this procedure has
        // returned before a close can destroy the bar.
        if (command != 0)
            WinPostMsg(w->parent, WM_SYSCOMMAND, MPFROMSHORT(command),
                       MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        return nullptr;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void registerTitleBarClass() {
    // The boxes are placed from the right edge, so a change of size must repaint the whole bar;
    // CS_SIZEREDRAW asks for that.
    registerPlatformClass(WC_TITLEBAR, titleBarProc, CS_SIZEREDRAW);
}

// Gives places from the right edge leftwards, and only to boxes the frame has. With `cx` 200 and
// `cy` 20 a box measures 16: close is at 182 to 198 and maximise at 164 to 180; without a close
// box, maximise moves to 182. An absent box gives an empty rectangle.
RECTL titleBoxRect(const Window& titleBar, TitleBox box) {
    const FrameData* f = frameOf(titleBar);
    if (f == nullptr || !hasBox(*f, box))
        return RECTL{0, 0, 0, 0};
    LONG size = std::max<LONG>(titleBar.cy - 4, 4);
    LONG right = titleBar.cx - 2;
    for (TitleBox at : {TitleBox::close, TitleBox::maximise, TitleBox::minimise}) {
        if (!hasBox(*f, at))
            continue;
        RECTL r{right - size, 2, right, 2 + size};
        if (at == box)
            return r;
        right -= size + 2;
    }
    return RECTL{0, 0, 0, 0};
}

// An empty rectangle contains no point, so absent boxes are never hit; the gaps between boxes give
// TitleBox::none.
TitleBox titleBoxAt(const Window& titleBar, LONG x, LONG y) {
    for (TitleBox box : {TitleBox::close, TitleBox::maximise, TitleBox::minimise}) {
        RECTL r = titleBoxRect(titleBar, box);
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop)
            return box;
    }
    return TitleBox::none;
}
