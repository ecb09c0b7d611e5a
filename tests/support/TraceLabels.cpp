// tracelabels TRACE: counts the labels of the first paint pass that drew
// something, and how many of them overlap another label. Each label is
// measured in the font the trace names for it, through the platform's own
// text box, so the figures match what the window shows. Run it with
// PM_BACKEND=headless (and the PM_FONT_RES of the traced run).
#include "pm/pm.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The box of one label in the coordinates of the trace, with y growing upwards, so bottom is less
// than top.
struct Label {
    long left, bottom, right, top;
    std::string text;
};

MRESULT quietProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(window, msg, mp1, mp2);
}

// The bitmap font of this face and nominal size at the display's resolution.
void selectFont(HPS ps, const std::string& face, long decipoints) {
    LONG resolution = 0;
    DevQueryCaps(GpiQueryDevice(ps), CAPS_HORIZONTAL_FONT_RES, 1, &resolution);
    LONG count = 0;
    // Asking for 0 fonts returns how many exist, which sizes the array for the second call. A
    // negative result signals an error and is treated as no fonts.
    count = GpiQueryFonts(ps, QF_PUBLIC, face.c_str(), &count, sizeof(FONTMETRICS), nullptr);
    std::vector<FONTMETRICS> fonts(static_cast<std::size_t>(count > 0 ? count : 0));
    GpiQueryFonts(ps, QF_PUBLIC, face.c_str(), &count, sizeof(FONTMETRICS), fonts.data());
    FATTRS attributes{};
    attributes.usRecordLength = sizeof attributes;
    // Copying one byte less than the field keeps the zero from the initialisation as terminator,
    // even for a long face name.
    std::strncpy(attributes.szFacename, face.c_str(), sizeof attributes.szFacename - 1);
    // Sizes are in tenths of a point, so 120 is 12 points. lMatch picks exactly the font found; if
    // none fits it stays 0 and the choice is left to the system's matching by face name.
    for (const FONTMETRICS& font : fonts)
        if (font.sNominalPointSize == decipoints && font.sXDeviceRes == resolution &&
            (font.fsDefn & FM_DEFN_OUTLINE) == 0)
            attributes.lMatch = font.lMatch;
    GpiCreateLogFont(ps, nullptr, 1, &attributes);
    GpiSetCharSet(ps, 1);
}

// `at` is the position of the opening quote. Reading stops at the first unescaped quote, so fields
// after the string, such as a font's size, are left out.
std::string unquoted(const std::string& line, std::size_t at) {
    std::string text;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] == '\\' && at + 1 < line.size())
            ++at;
        text += line[at];
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tracelabels TRACE\n");
        return 1;
    }
    std::ifstream trace(argv[1]);
    if (!trace) {
        std::fprintf(stderr, "tracelabels: cannot read %s\n", argv[1]);
        return 1;
    }
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Measure", quietProc, 0, 0);
    // The window is never shown: it exists to supply a presentation space in which to measure
    // text.
    HWND window = WinCreateWindow(HWND_DESKTOP, "Measure", "", 0, 0, 0, 10, 10, NULLHANDLE,
                                  HWND_TOP, 1, nullptr, nullptr);
    HPS ps = WinGetPS(window);

    std::vector<Label> labels;
    bool open = false;
    for (std::string line; std::getline(trace, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "paint") {
            open = true;
            labels.clear();
        } else if (kind == "end") {
            // The first pass with a text line ends the search. A pass without one is skipped, even
            // if it drew lines or fills.
            if (!labels.empty())
                break;
            open = false;
        } else if (open && kind == "font") {
            // The size follows the last quote on the line, so digits in the face name cannot be
            // mistaken for it.
            const std::size_t close = line.rfind('"');
            selectFont(ps, unquoted(line, line.find('"')), std::atol(line.c_str() + close + 1));
        } else if (open && kind == "text") {
            long x = 0, y = 0;
            std::string colour;
            words >> x >> y >> colour;
            Label label{0, 0, 0, 0, unquoted(line, line.find('"'))};
            POINTL box[TXTBOX_COUNT];
            // Measures in the font selected last, so the trace must name a font before the texts
            // that use it.
            GpiQueryTextBox(ps, static_cast<LONG>(label.text.size()), label.text.c_str(),
                            TXTBOX_COUNT, box);
            // The box is relative to the text's starting point, and its bottom is usually negative
            // by the descent. With x 10, y 50 and a box from (0, -3) to (30, 9), the label spans
            // 10 to 40 across and 47 to 59 up.
            label.left = x;
            label.right = x + box[TXTBOX_BOTTOMRIGHT].x - box[TXTBOX_BOTTOMLEFT].x;
            label.bottom = y + box[TXTBOX_BOTTOMLEFT].y;
            label.top = y + box[TXTBOX_TOPLEFT].y;
            labels.push_back(label);
        }
    }
    std::size_t overlapping = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t j = 0; j < labels.size(); ++j) {
            const Label& a = labels[i];
            const Label& b = labels[j];
            // The comparisons are strict, so labels that only touch, one ending at 40 and the next
            // starting there, do not overlap.
            if (i != j && a.left < b.right && b.left < a.right && a.bottom < b.top &&
                b.bottom < a.top) {
                ++overlapping;
                // Stopping at the first hit counts labels, not pairs: two labels over each other
                // give 2, and a label over three others still adds 1 for itself.
                break;
            }
        }
    }
    std::printf("labels %zu overlapping %zu\n", labels.size(), overlapping);
    WinReleasePS(ps);
    WinDestroyWindow(window);
    WinTerminate(hab);
    return 0;
}
