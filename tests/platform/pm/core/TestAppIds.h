// Identifiers of the test program's resources and the messages it posts itself.
#pragma once

inline constexpr unsigned short IDR_TESTAPP = 256;
inline constexpr unsigned short IDM_FILE = 300;
inline constexpr unsigned short IDM_OPEN = 301;
inline constexpr unsigned short IDM_LOCKED = 302;
inline constexpr unsigned short IDM_HELP = 303;
inline constexpr unsigned short IDM_EXIT = 261;
inline constexpr unsigned short IDM_DIALOG = 304;

inline constexpr unsigned short IDD_TEST = 400;
inline constexpr unsigned short IDC_LABEL = 401;
inline constexpr unsigned short IDC_LIST = 402;
inline constexpr unsigned short IDC_RED = 403;
inline constexpr unsigned short IDC_BLUE = 404;
inline constexpr unsigned short IDC_ENTRY = 405;

// What the test program draws, so that tests can look for it.
inline constexpr unsigned TESTAPP_BACKGROUND = 0x204060;
inline constexpr unsigned TESTAPP_LINE = 0xFF0000;
inline constexpr unsigned TESTAPP_TEXT = 0xFFFF00;
