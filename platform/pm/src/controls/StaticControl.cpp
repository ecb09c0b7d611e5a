// WC_STATIC: text (aligned, optionally word-wrapped), filled rectangles and
// group boxes. Statics never take the focus.
#include "Fonts.h"
#include "controls/ControlDrawing.h"
#include "controls/ControlProcs.h"
#include "controls/ControlWindows.h"
#include "pm/controls.h"
#include "pm/messages.h"
#include "pm/painting.h"
#include "pm/types.h"
#include "pm/windows.h"

namespace {

// Paints a static control as text, a filled rectangle or a group box, chosen by the type bits of
// its window style. staticWindowProc hands WM_PAINT to paintStatic, which picks the painter. There
// is no state of its own: style and text are read from the window at each paint, so a repaint is
// enough to show a change. y grows upwards, so lines of text are placed by subtracting from the
// top.
LONG alignedX(ULONG style, LONG left, LONG right, LONG width) {
    if (style & DT_CENTER)
        return left + (right - left - width) / 2;
    if (style & DT_RIGHT)
        return right - width;
    return left;
}

void paintText(HPS ps, HWND hwnd, ULONG style, const RECTL& rect) {
    const Font* font = systemFont();
    fillBox(ps, rect.xLeft, rect.yBottom, rect.xRight, rect.yTop, CONTROL_FACE);
    std::string text = windowText(hwnd);
    std::vector<std::string> lines;
    if (style & DT_WORDBREAK) {
        lines = breakIntoLines(font, text, rect.xRight - rect.xLeft);
    } else {
        // Without DT_WORDBREAK only the text before the first line break is shown.
        std::size_t end = text.find_first_of("\r\n");
        lines.push_back(end == std::string::npos ? text : text.substr(0, end));
    }
    LONG height = lineHeight(font);
    LONG block = height * static_cast<LONG>(lines.size());
    LONG top = rect.yTop;
    // Centres the lines as one block: 3 lines of 16 in a height of 100 start 26 below the top.
    // With neither flag the block starts at the top edge.
    if (style & DT_VCENTER)
        top = rect.yTop - (rect.yTop - rect.yBottom - block) / 2;
    else if (style & DT_BOTTOM)
        top = rect.yBottom + block;
    LONG colour = (style & WS_DISABLED) ? CONTROL_DISABLED_TEXT : CONTROL_TEXT;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Label label = (style & DT_MNEMONIC) ? parseLabel(lines[i]) : Label{lines[i], -1};
        // Measured after the label is made, so that alignment goes by the text that is drawn and
        // not by the raw line.
        LONG width = textWidth(font, label.text.data(), static_cast<LONG>(label.text.size()));
        // The baseline lies one descent above the bottom of its line. With top 100, height 16 and
        // descent 3, the lines sit at 87, 71 and so on.
        LONG baseline = top - height * static_cast<LONG>(i + 1) + fontDescent(font);
        drawLabel(ps, font, label, alignedX(style, rect.xLeft, rect.xRight, width), baseline,
                  colour);
    }
}

void paintGroupBox(HPS ps, HWND hwnd, const RECTL& rect) {
    const Font* font = systemFont();
    fillBox(ps, rect.xLeft, rect.yBottom, rect.xRight, rect.yTop, CONTROL_FACE);
    // The upper edge of the frame runs through the middle of the title's line, so the frame starts
    // half a line below the top of the window.
    LONG middle = rect.yTop - lineHeight(font) / 2;
    RECTL box{rect.xLeft, rect.yBottom, rect.xRight, middle + 1};
    drawOutline(ps, box, 1, CONTROL_SHADOW);
    Label label = parseLabel(windowText(hwnd));
    if (!label.text.empty()) {
        LONG x = rect.xLeft + fontAverageWidth(font);
        LONG width = textWidth(font, label.text.data(), static_cast<LONG>(label.text.size()));
        // Clears a gap in the frame for the title, 2 pels wider on each side. It has to come after
        // the outline and before the label.
        fillBox(ps, x - 2, middle - 1, x + width + 2, middle + 2, CONTROL_FACE);
        LONG height = lineHeight(font);
        LONG baseline = centredBaseline(font, middle - height / 2, middle - height / 2 + height);
        drawLabel(ps, font, label, x, baseline, CONTROL_TEXT);
    }
}

void paintStatic(HWND hwnd) {
    HPS ps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL rect;
    WinQueryWindowRect(hwnd, &rect);
    ULONG style = windowStyle(hwnd);
    switch (style & SS_TYPEMASK) {
    case SS_FGNDRECT:
        fillBox(ps, rect.xLeft, rect.yBottom, rect.xRight, rect.yTop, CONTROL_TEXT);
        break;
    case SS_GROUPBOX:
        paintGroupBox(ps, hwnd, rect);
        break;
    default:
        paintText(ps, hwnd, style, rect);
        break;
    }
    WinEndPaint(ps);
}

} // namespace

MRESULT staticWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        paintStatic(hwnd);
        return nullptr;
    // Disabled text has its own colour, so the control is redrawn.
    case WM_ENABLE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
