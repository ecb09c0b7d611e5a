// What the dialogs remember between one opening and the next, for the whole
// run. Only the user-interface thread touches these records.
#pragma once

#include "AppSettings.h"
#include "pm/pm.h"

#include <cstddef>

// The Colours dialog: the colours under edit and the numbers of its nine
// entry fields. Loaded from the saved colours at every opening.
struct ColoursDialogRecord {
    ULONG workingTextColour; // 0x00RRGGBB
    ULONG workingLineColour;
    ULONG workingBackColour;
    USHORT textRed, textGreen, textBlue;
    USHORT lineRed, lineGreen, lineBlue;
    USHORT backRed, backGreen, backBlue;
};

// The Threads dialog: the list item displayed last, preselected when the
// dialog opens again from the same Process Information dialog.
struct ThreadsDialogRecord {
    USHORT threadSelection;
};

inline constexpr std::size_t CHOSEN_FACE_SIZE = 80;

// The Font dialog: the face and size selected last in this run, whether or
// not the dialog then ended with OK.
struct FontDialogRecord {
    USHORT faceSelection; // index in faceTable
    USHORT sizeSelection; // index in the size list of that face
    char chosenFace[CHOSEN_FACE_SIZE];
    SHORT chosenSize; // decipoints, whole points
};

// The Find dialog: the text of the last Find, offered again at the next.
struct FindDialogRecord {
    char lastText[FIND_TEXT_SIZE];
};

extern ColoursDialogRecord ColoursDialog;
extern ThreadsDialogRecord ThreadsDialog;
extern FontDialogRecord FontDialog;
extern FindDialogRecord FindDialog;
