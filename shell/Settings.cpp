// The settings in the user profile: application "ORMIC", one key per field,
// each value its raw little-endian bytes.
#include "AppSettings.h"

#include <cstring>

AppSettingsRecord AppSettings{};
AppStateRecord AppState{};

namespace {

constexpr PCSZ APPLICATION = "ORMIC";

void putLong(BYTE* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(value >> (8 * i));
}

std::uint32_t getLong(const BYTE* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void putShort(BYTE* at, std::uint16_t value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

std::uint16_t getShort(const BYTE* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// A value shorter than asked for keeps the bytes it does not cover, as a read
// straight into the field would: so the buffer starts as the field's bytes.
bool readKey(PCSZ key, BYTE* value, ULONG length) {
    ULONG count = length;
    return PrfQueryProfileData(HINI_USERPROFILE, APPLICATION, key, value, &count) != FALSE;
}

bool readColour(PCSZ key, ULONG* colour) {
    BYTE bytes[4];
    putLong(bytes, *colour);
    if (!readKey(key, bytes, sizeof bytes))
        return false;
    *colour = getLong(bytes);
    return true;
}

bool readPair(PCSZ key, LONG* first, LONG* second) {
    BYTE bytes[8];
    putLong(bytes, static_cast<std::uint32_t>(*first));
    putLong(bytes + 4, static_cast<std::uint32_t>(*second));
    if (!readKey(key, bytes, sizeof bytes))
        return false;
    *first = static_cast<LONG>(getLong(bytes));
    *second = static_cast<LONG>(getLong(bytes + 4));
    return true;
}

bool readShort(PCSZ key, std::uint16_t* value) {
    BYTE bytes[2];
    putShort(bytes, *value);
    if (!readKey(key, bytes, sizeof bytes))
        return false;
    *value = getShort(bytes);
    return true;
}

void writeKey(PCSZ key, const BYTE* value, ULONG length) {
    PrfWriteProfileData(HINI_USERPROFILE, APPLICATION, key, value, length);
}

void writeColour(PCSZ key, ULONG colour) {
    BYTE bytes[4];
    putLong(bytes, colour);
    writeKey(key, bytes, sizeof bytes);
}

void writePair(PCSZ key, LONG first, LONG second) {
    BYTE bytes[8];
    putLong(bytes, static_cast<std::uint32_t>(first));
    putLong(bytes + 4, static_cast<std::uint32_t>(second));
    writeKey(key, bytes, sizeof bytes);
}

void writeShort(PCSZ key, std::uint16_t value) {
    BYTE bytes[2];
    putShort(bytes, value);
    writeKey(key, bytes, sizeof bytes);
}

} // namespace

bool loadSettings() {
    if (!readColour("TEXTCOLOUR", &AppSettings.textColour))
        AppSettings.textColour = colourUnset;
    if (!readColour("LINECOLOUR", &AppSettings.lineColour))
        AppSettings.lineColour = 0;
    if (!readColour("BACKCOLOUR", &AppSettings.backColour))
        AppSettings.backColour = colourUnset;
    if (!readShort("INTERVAL", &AppSettings.refreshInterval))
        AppSettings.refreshInterval = DEFAULT_REFRESH_INTERVAL;

    std::uint16_t size = static_cast<std::uint16_t>(AppSettings.fontSize);
    if (readShort("FONTSIZE", &size)) {
        AppSettings.fontSize = static_cast<SHORT>(size);
        AppState.startupFlags |= STARTUP_FONTSIZE_READ;
    }
    if (readKey("FONTFACE", reinterpret_cast<BYTE*>(AppSettings.fontFace), FONT_FACE_SIZE)) {
        // Another program may have stored a face without its terminator.
        AppSettings.fontFace[FONT_FACE_SIZE - 1] = '\0';
        AppState.startupFlags |= STARTUP_FONTFACE_READ;
    }
    // Absent, as in profiles written before the key: kernel threads hidden.
    if (!readShort("KERNELTHREADS", &AppSettings.kernelThreads))
        AppSettings.kernelThreads = 0;

    std::uint16_t showIds = 0;
    AppSettings.showIds = readShort("SHOWIDS", &showIds) && showIds != 0 ? 1 : 0;

    if (!readPair("WINDOWPOS", &AppSettings.windowPos.x, &AppSettings.windowPos.y))
        return false;
    return readPair("WINDOWSIZE", &AppSettings.windowSize.cx, &AppSettings.windowSize.cy);
}

void saveSettings() {
    writePair("WINDOWPOS", AppSettings.windowPos.x, AppSettings.windowPos.y);
    writePair("WINDOWSIZE", AppSettings.windowSize.cx, AppSettings.windowSize.cy);
    writeColour("TEXTCOLOUR", AppSettings.textColour);
    writeColour("LINECOLOUR", AppSettings.lineColour);
    writeColour("BACKCOLOUR", AppSettings.backColour);
    writeShort("INTERVAL", AppSettings.refreshInterval);
    // The name and zeros after it: a face read from another program's profile
    // may carry bytes after its terminator that mean nothing.
    char face[FONT_FACE_SIZE] = {};
    std::memcpy(face, AppSettings.fontFace, strnlen(AppSettings.fontFace, FONT_FACE_SIZE - 1));
    writeKey("FONTFACE", reinterpret_cast<const BYTE*>(face), FONT_FACE_SIZE);
    writeShort("FONTSIZE", static_cast<std::uint16_t>(AppSettings.fontSize));
    writeShort("KERNELTHREADS", AppSettings.kernelThreads);
    writeShort("SHOWIDS", AppSettings.showIds);
}
