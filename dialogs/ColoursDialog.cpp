// The Colours dialog: the three colours of the tree picture, each as red,
// green and blue numbers in entry fields, with samples drawn the way the
// tree would draw them. Only "~Cancel" cancels; Escape is ignored.
#include "ColoursDialog.h"

#include "AppSettings.h"
#include "COLOUR.h"
#include "DialogProcs.h"
#include "DialogState.h"

ColoursDialogRecord ColoursDialog;

ULONG packColour(USHORT red, USHORT green, USHORT blue) {
    return static_cast<ULONG>(red) * 65536u + ((static_cast<ULONG>(green) * 256u) % 65536u) + blue;
}

ColourComponents splitColour(ULONG colour) {
    return ColourComponents{static_cast<USHORT>((colour >> 16) & 0xFF),
                            static_cast<USHORT>((colour >> 8) & 0xFF),
                            static_cast<USHORT>(colour & 0xFF)};
}

RECTL sampleRectangle(const SWP& position) {
    return RECTL{LONG{position.x}, LONG{position.y}, LONG{position.x} + LONG{position.cx},
                 LONG{position.y} + LONG{position.cy}};
}

namespace {

void showComponents(HWND dialog, ULONG colour, USHORT redId, USHORT greenId, USHORT blueId,
                    USHORT& red, USHORT& green, USHORT& blue) {
    const ColourComponents parts = splitColour(colour);
    red = parts.red;
    green = parts.green;
    blue = parts.blue;
    WinSetDlgItemShort(dialog, redId, red, FALSE);
    WinSetDlgItemShort(dialog, greenId, green, FALSE);
    WinSetDlgItemShort(dialog, blueId, blue, FALSE);
}

// The success flag is not looked at: a field that holds no number leaves
// the component as it was.
USHORT readField(HWND dialog, USHORT id, USHORT was) {
    SHORT value = static_cast<SHORT>(was);
    WinQueryDlgItemShort(dialog, id, &value, FALSE);
    return static_cast<USHORT>(value);
}

RECTL sampleOf(HWND dialog, USHORT id) {
    SWP position{};
    WinQueryWindowPos(WinWindowFromID(dialog, id), &position);
    return sampleRectangle(position);
}

} // namespace

void showColourFields(HWND dialog) {
    ColoursDialogRecord& c = ColoursDialog;
    c.workingTextColour = AppSettings.textColour;
    c.workingLineColour = AppSettings.lineColour;
    c.workingBackColour = AppSettings.backColour;
    showComponents(dialog, c.workingTextColour, IDC_TEXT_RED, IDC_TEXT_GREEN, IDC_TEXT_BLUE,
                   c.textRed, c.textGreen, c.textBlue);
    showComponents(dialog, c.workingLineColour, IDC_LINE_RED, IDC_LINE_GREEN, IDC_LINE_BLUE,
                   c.lineRed, c.lineGreen, c.lineBlue);
    showComponents(dialog, c.workingBackColour, IDC_BACK_RED, IDC_BACK_GREEN, IDC_BACK_BLUE,
                   c.backRed, c.backGreen, c.backBlue);
}

void readColourFields(HWND dialog) {
    ColoursDialogRecord& c = ColoursDialog;
    c.textRed = readField(dialog, IDC_TEXT_RED, c.textRed);
    c.textGreen = readField(dialog, IDC_TEXT_GREEN, c.textGreen);
    c.textBlue = readField(dialog, IDC_TEXT_BLUE, c.textBlue);
    c.lineRed = readField(dialog, IDC_LINE_RED, c.lineRed);
    c.lineGreen = readField(dialog, IDC_LINE_GREEN, c.lineGreen);
    c.lineBlue = readField(dialog, IDC_LINE_BLUE, c.lineBlue);
    c.backRed = readField(dialog, IDC_BACK_RED, c.backRed);
    c.backGreen = readField(dialog, IDC_BACK_GREEN, c.backGreen);
    c.backBlue = readField(dialog, IDC_BACK_BLUE, c.backBlue);
    c.workingTextColour = packColour(c.textRed, c.textGreen, c.textBlue);
    c.workingLineColour = packColour(c.lineRed, c.lineGreen, c.lineBlue);
    c.workingBackColour = packColour(c.backRed, c.backGreen, c.backBlue);
}

// The colour set-up of the tree's paint pass applied to the working colours,
// so that a sample matches what the tree will show on this display.
void paintSamples(HWND dialog) {
    readColourFields(dialog);
    // Our controls paint when the queue is empty, not as the dialog is shown:
    // let the samples' own (black) painting happen first, so that it does
    // not cover the colours about to be filled in.
    WinUpdateWindow(dialog);
    const RECTL textRect = sampleOf(dialog, IDC_SAMPLE_TEXT);
    const RECTL lineRect = sampleOf(dialog, IDC_SAMPLE_LINE);
    const RECTL backRect = sampleOf(dialog, IDC_SAMPLE_BACK);
    WinInvalidateRect(dialog, &textRect, FALSE);
    WinInvalidateRect(dialog, &lineRect, FALSE);
    WinInvalidateRect(dialog, &backRect, FALSE);

    HPS ps = WinGetPS(dialog);
    const ColoursDialogRecord& c = ColoursDialog;
    if (AppState.deviceColours > 16) {
        const LONG table[3] = {static_cast<LONG>(c.workingBackColour),
                               static_cast<LONG>(c.workingLineColour),
                               static_cast<LONG>(c.workingTextColour)};
        GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 3, table);
    }
    const LONG backIndex = GpiQueryColorIndex(ps, 0, static_cast<LONG>(c.workingBackColour));
    const LONG lineIndex = GpiQueryColorIndex(ps, 0, static_cast<LONG>(c.workingLineColour));
    const LONG textIndex = GpiQueryColorIndex(ps, 0, static_cast<LONG>(c.workingTextColour));
    GpiSetColor(ps, textIndex);
    WinFillRect(ps, &textRect, textIndex);
    GpiSetColor(ps, lineIndex);
    WinFillRect(ps, &lineRect, lineIndex);
    GpiSetColor(ps, backIndex);
    WinFillRect(ps, &backRect, backIndex);
    WinReleasePS(ps);
}

MRESULT coloursDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        WinSetFocus(HWND_DESKTOP, dialog);
        showColourFields(dialog);
        // The samples are painted once the dialog is up.
        return MRFROMLONG(static_cast<ULONG>(WinPostMsg(dialog, WM_USER, MPVOID, MPVOID)));
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDC_COLOURS_OK:
            readColourFields(dialog);
            AppSettings.textColour = ColoursDialog.workingTextColour;
            AppSettings.lineColour = ColoursDialog.workingLineColour;
            AppSettings.backColour = ColoursDialog.workingBackColour;
            WinDismissDlg(dialog, 1);
            break;
        case IDC_COLOURS_TEST:
            WinPostMsg(dialog, WM_USER, MPVOID, MPVOID);
            break;
        case IDC_COLOURS_CANCEL:
            WinDismissDlg(dialog, 1);
            break;
        default: // DID_CANCEL from Escape included: only the button cancels
            break;
        }
        return nullptr;
    case WM_USER:
        paintSamples(dialog);
        return nullptr;
    default:
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}
