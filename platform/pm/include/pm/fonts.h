// Device capabilities, font metrics and attributes, and the font calls.
#pragma once

#include "pm/types.h"

// ------------------------------------------------------------- devices

inline constexpr LONG CAPS_COLORS = 14;
inline constexpr LONG CAPS_HORIZONTAL_FONT_RES = 37;
inline constexpr LONG CAPS_VERTICAL_FONT_RES = 38;

// ---------------------------------------------------------------- fonts

inline constexpr LONG TXTBOX_TOPLEFT = 0;
inline constexpr LONG TXTBOX_BOTTOMLEFT = 1;
inline constexpr LONG TXTBOX_TOPRIGHT = 2;
inline constexpr LONG TXTBOX_BOTTOMRIGHT = 3;
inline constexpr LONG TXTBOX_CONCAT = 4;
inline constexpr LONG TXTBOX_COUNT = 5;

inline constexpr ULONG QF_PUBLIC = 0x0001;
inline constexpr ULONG QF_PRIVATE = 0x0002;

inline constexpr USHORT FM_DEFN_OUTLINE = 0x0001;
inline constexpr USHORT FM_DEFN_IFI = 0x0002;
inline constexpr USHORT FM_DEFN_GENERIC = 0x8000;

inline constexpr USHORT FM_SEL_ITALIC = 0x0001;
inline constexpr USHORT FM_SEL_UNDERSCORE = 0x0002;
inline constexpr USHORT FM_SEL_NEGATIVE = 0x0004;
inline constexpr USHORT FM_SEL_OUTLINE = 0x0008;
inline constexpr USHORT FM_SEL_STRIKEOUT = 0x0010;
inline constexpr USHORT FM_SEL_BOLD = 0x0020;

inline constexpr LONG GPI_ERROR = 0;
inline constexpr LONG FONT_DEFAULT = 1; // GpiCreateLogFont fell back to the default font
inline constexpr LONG FONT_MATCH = 2;   // GpiCreateLogFont found the font asked for

// The metrics of one font, 208 bytes. Sizes are in pels at the font's
// resolution; sNominalPointSize is in decipoints.
struct FONTMETRICS {
    CHAR szFamilyname[32];
    CHAR szFacename[32];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lMaxBaselineExt;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    SHORT sNominalPointSize;
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT usWeightClass;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT reserved0;
    LONG lMatch;
    BYTE reserved[80];
};
static_assert(sizeof(FONTMETRICS) == 208);

// The attributes of a logical font, 56 bytes.
struct FATTRS {
    USHORT usRecordLength;
    USHORT fsSelection;
    LONG lMatch;
    CHAR szFacename[32];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lMaxBaselineExt;
    LONG lAveCharWidth;
    USHORT fsType;
    USHORT fsFontUse;
};
static_assert(sizeof(FATTRS) == 56);

// Devices and fonts
HDC GpiQueryDevice(HPS ps);
BOOL DevQueryCaps(HDC dc, LONG start, LONG count, LONG* values);
LONG GpiQueryFonts(HPS ps, ULONG options, PCSZ faceName, LONG* fontCount, LONG metricsLength,
                   FONTMETRICS* metrics);
LONG GpiCreateLogFont(HPS ps, const char* logicalName, LONG localId, const FATTRS* attributes);
BOOL GpiSetCharSet(HPS ps, LONG localId);
BOOL GpiQueryFontMetrics(HPS ps, LONG metricsLength, FONTMETRICS* metrics);
