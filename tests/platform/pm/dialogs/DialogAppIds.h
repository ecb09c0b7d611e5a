// Dialog and control ids of the dialog test program, shared by its
// resources, its procedures and the tests that drive it.
#pragma once

// Dialogs
inline constexpr unsigned short IDD_STATICS = 101;
inline constexpr unsigned short IDD_ENTRY = 102;
inline constexpr unsigned short IDD_BUTTONS = 103;
inline constexpr unsigned short IDD_NOCANCEL = 104;
inline constexpr unsigned short IDD_LISTS = 105;
inline constexpr unsigned short IDD_OUTER = 106;
inline constexpr unsigned short IDD_INNER = 107;
inline constexpr unsigned short IDD_MISSING = 999; // in no template

// Statics dialog (its procedure passes everything on)
inline constexpr unsigned short IDC_LEFT_TEXT = 201;
inline constexpr unsigned short IDC_CENTRED_TEXT = 202;
inline constexpr unsigned short IDC_WRAPPED_TEXT = 203;
inline constexpr unsigned short IDC_FILLED_RECT = 204;
inline constexpr unsigned short IDC_OTHER = 205;

// Entry dialog
inline constexpr unsigned short IDC_UNSIGNED_FIELD = 211;
inline constexpr unsigned short IDC_SIGNED_FIELD = 212;
inline constexpr unsigned short IDC_TEXT_FIELD = 213;
inline constexpr unsigned short IDC_EMPTY_FIELD = 214;

// Buttons dialog
inline constexpr unsigned short IDC_APPLY = 221;
inline constexpr unsigned short IDC_TEST = 223;
inline constexpr unsigned short IDC_MODE_LABEL = 224;
inline constexpr unsigned short IDC_RED = 225;
inline constexpr unsigned short IDC_GREEN = 226;
inline constexpr unsigned short IDC_BLUE = 227;
inline constexpr unsigned short IDC_LARGE = 228;
inline constexpr unsigned short IDC_SMALL = 229;
inline constexpr unsigned short IDC_END_LABEL = 230;

// Dialog that ignores the cancel command
inline constexpr unsigned short IDC_NOTE_FIELD = 231;

// Lists dialog
inline constexpr unsigned short IDC_MAIN_LIST = 241;
inline constexpr unsigned short IDC_DETAIL_LIST = 242;

// Nested dialogs
inline constexpr unsigned short IDC_OPEN = 251;
inline constexpr unsigned short IDC_QUIT = 261;
