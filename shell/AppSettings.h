// The viewer's process-wide records: the settings that the user changes and
// that survive between runs (AppSettings), and the run-time handles and flags
// through which the window procedure, the refresh thread, the paint pass and
// the dialogs tell each other what happened (AppState).
#pragma once

#include "kernel/kernel.h"
#include "pm/pm.h"

#include <cstdint>

struct sortedItem;

// A colour nobody has chosen yet; the first paint replaces it.
inline constexpr ULONG colourUnset = 0xFFFFFFFF;

inline constexpr USHORT DEFAULT_REFRESH_INTERVAL = 2; // seconds
inline constexpr std::size_t FONT_FACE_SIZE = 80;
inline constexpr std::size_t REFRESH_THREAD_STACK_SIZE = 4096;
// A Find text: as many characters as an entry field holds, and the terminator.
inline constexpr std::size_t FIND_TEXT_SIZE = 33;

// Bits of AppState.startupFlags.
inline constexpr BYTE STARTUP_FONTFACE_READ = 0x01;  // FONTFACE came from the profile
inline constexpr BYTE STARTUP_FONTSIZE_READ = 0x02;  // FONTSIZE came from the profile
inline constexpr BYTE STARTUP_TIME_CRITICAL = 0x08;  // option /G
inline constexpr BYTE STARTUP_ALWAYS_REDRAW = 0x10;  // option /N
inline constexpr BYTE STARTUP_KERNEL_THREADS = 0x20; // option /K

struct AppSettingsRecord {
    ULONG textColour; // 0x00RRGGBB or colourUnset
    ULONG lineColour;
    ULONG backColour;
    USHORT refreshInterval; // seconds
    SHORT fontSize;         // decipoints
    char fontFace[FONT_FACE_SIZE];
    POINTL windowPos;     // lower-left corner of the frame, desktop pels
    SIZEL windowSize;     // frame width and height
    USHORT kernelThreads; // 1: the kernel's own threads are shown; kept for the next run
    USHORT showIds;       // every label carries the system's process id
};

struct AppStateRecord {
    HAB anchorBlock;
    HMQ messageQueue;
    HWND frameWindow;
    HWND clientWindow;
    TID refreshThreadId;
    std::uint8_t refreshThreadStack[REFRESH_THREAD_STACK_SIZE];
    USHORT refreshEnabled = 1; // every run starts with automatic refresh on
    BYTE refreshDue;           // written by the refresh thread, cleared by the paint pass
    BYTE repaintRequested;     // the user asked for a picture: the next paint draws
    BYTE sizeRestored;         // the frame was restored or maximised
    USHORT infoDialogOpen;     // the Process Information dialog is up: no rebuilds
    USHORT processKilled;
    sortedItem* selectedItem; // valid only while infoDialogOpen is 1
    BYTE startupFlags;
    LONG deviceColours;      // CAPS_COLORS of the display
    BYTE kernelThreadsShown; // in this run's snapshots: the setting, or /K
    // The Find in force: every process it matches is drawn highlighted,
    // looked up again in every snapshot. Empty while nothing is.
    char findText[FIND_TEXT_SIZE];
};

extern AppSettingsRecord AppSettings;
extern AppStateRecord AppState;

// Reads the settings from the user profile; true only when both the window
// position and size were stored.
bool loadSettings();
// Writes every setting to the user profile.
void saveSettings();

// Takes kernel threads into the snapshots, or leaves them out, as
// kernelThreadsShown says, and checks the menu item while they are in.
void applyKernelThreadChoice();

// Sets the option bits of startupFlags from the arguments after the program
// name; parsing stops at the first argument it does not know.
void parseOptions(int argumentCount, char** arguments);
// --help or --version as the first argument: prints the answer on standard
// output and returns true (the program then ends with 0).
bool answerInformationOption(int argumentCount, char** arguments);
