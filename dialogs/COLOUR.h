// Identifiers of ormic's dialogs and of their controls. Control ids are
// unique within their dialog only; DID_OK and DID_CANCEL come from the
// platform.
#pragma once

#include "pm/pm.h"

// Numbers by which the dialog code addresses dialogs and the controls inside them. Dialogs take
// 300 to 307 and controls 256 to 292, so the two ranges do not meet. A control number is used
// together with its dialog's window: the Colours code passes both when it reads or fills a field,
// and its procedure switches on the button numbers that arrive with WM_COMMAND.
inline constexpr USHORT IDD_COLOURS = 300;
inline constexpr USHORT IDD_ABOUT = 301;
inline constexpr USHORT IDD_REFRESH = 302;
inline constexpr USHORT IDD_PROCESSINFO = 303;
inline constexpr USHORT IDD_CONFIRMKILL = 304;
inline constexpr USHORT IDD_THREADS = 305;
inline constexpr USHORT IDD_FONT = 306;
inline constexpr USHORT IDD_FIND = 307;

// IDD_COLOURS
inline constexpr USHORT IDC_COLOURS_TITLE = 256;
inline constexpr USHORT IDC_BACK_LABEL = 257;
inline constexpr USHORT IDC_TEXT_LABEL = 258;
inline constexpr USHORT IDC_LINE_LABEL = 259;
// The three background fields are not consecutive: red is 260, but green and blue are 264 and 265,
// with labels between. Name each field instead of adding to the red one.
inline constexpr USHORT IDC_BACK_RED = 260;
inline constexpr USHORT IDC_RED_LABEL = 261;
inline constexpr USHORT IDC_GREEN_LABEL = 262;
inline constexpr USHORT IDC_BLUE_LABEL = 263;
inline constexpr USHORT IDC_BACK_GREEN = 264;
inline constexpr USHORT IDC_BACK_BLUE = 265;
inline constexpr USHORT IDC_TEXT_RED = 266;
inline constexpr USHORT IDC_TEXT_GREEN = 267;
inline constexpr USHORT IDC_TEXT_BLUE = 268;
inline constexpr USHORT IDC_LINE_RED = 269;
inline constexpr USHORT IDC_LINE_GREEN = 270;
inline constexpr USHORT IDC_LINE_BLUE = 271;
// paintSamples asks only for this control's position and fills that rectangle itself.
inline constexpr USHORT IDC_SAMPLE_TEXT = 272;
// A number of its own, not DID_OK; the Colours procedure stores the colours in AppSettings on this
// one alone.
inline constexpr USHORT IDC_COLOURS_OK = 273;
// Posts WM_USER, which repaints the samples from the fields and leaves AppSettings as it was.
inline constexpr USHORT IDC_COLOURS_TEST = 274;
// Differs from DID_CANCEL, which is how the procedure tells the button from Escape.
inline constexpr USHORT IDC_COLOURS_CANCEL = 275;
inline constexpr USHORT IDC_SAMPLE_LINE = 276;
inline constexpr USHORT IDC_SAMPLE_BACK = 277;

// IDD_PROCESSINFO
inline constexpr USHORT IDC_TERMINATE = 256;
inline constexpr USHORT IDC_NAME_LABEL = 259;
inline constexpr USHORT IDC_PROCESSINFO_TITLE = 261;
inline constexpr USHORT IDC_PID_LABEL = 263;
inline constexpr USHORT IDC_PARENT_PID_LABEL = 273;
inline constexpr USHORT IDC_THREAD_COUNT_LABEL = 275;
inline constexpr USHORT IDC_CHILD_COUNT_LABEL = 278;
inline constexpr USHORT IDC_CHILD_COUNT = 279;
inline constexpr USHORT IDC_THREAD_COUNT = 280;
inline constexpr USHORT IDC_PROCESS_NAME = 281;
inline constexpr USHORT IDC_PID = 282;
inline constexpr USHORT IDC_PARENT_PID = 283;
inline constexpr USHORT IDC_THREAD_INFO = 284;

// IDD_CONFIRMKILL
inline constexpr USHORT IDC_CONFIRM_TEXT = 259;

// IDD_THREADS
inline constexpr USHORT IDC_THREAD_LIST = 261;
inline constexpr USHORT IDC_THREADS_TITLE = 263;
inline constexpr USHORT IDC_TID_LABEL = 273;
inline constexpr USHORT IDC_PRIORITY_LABEL = 275;
inline constexpr USHORT IDC_STATE_LABEL = 278;
inline constexpr USHORT IDC_OWNER_PID_LABEL = 285;
inline constexpr USHORT IDC_OWNER_NAME_LABEL = 286;
inline constexpr USHORT IDC_TID = 287;
inline constexpr USHORT IDC_PRIORITY = 288;
inline constexpr USHORT IDC_STATE = 289;
inline constexpr USHORT IDC_OWNER_PID = 290;
inline constexpr USHORT IDC_OWNER_NAME = 291;
inline constexpr USHORT IDC_DISPLAY = 292;

// IDD_FONT
inline constexpr USHORT IDC_FACE_LIST = 273;
inline constexpr USHORT IDC_SIZE_LIST = 275;
inline constexpr USHORT IDC_FONT_TITLE = 285;

// IDD_REFRESH
inline constexpr USHORT IDC_REFRESH_TITLE = 256;
inline constexpr USHORT IDC_REFRESH_ON = 257;
inline constexpr USHORT IDC_REFRESH_OFF = 258;
inline constexpr USHORT IDC_REFRESH_LABEL = 259;
inline constexpr USHORT IDC_INTERVAL_LABEL = 261;
inline constexpr USHORT IDC_INTERVAL = 262;
inline constexpr USHORT IDC_SECONDS_LABEL = 263;
// 273 is also IDC_COLOURS_OK, so a WM_COMMAND number must be read by its own dialog's procedure.
inline constexpr USHORT IDC_REFRESH_CANCEL = 273;

// IDD_ABOUT
inline constexpr USHORT IDC_ABOUT_DESCRIPTION = 256;

// IDD_FIND
inline constexpr USHORT IDC_FIND_LABEL = 256;
inline constexpr USHORT IDC_FIND_TEXT = 257;
inline constexpr USHORT IDC_FIND_MESSAGE = 258;
