#include "sdl/SdlTranslate.h"
#include "pm/messages.h"
#include "pm/resources.h"
#include "pm/types.h"

#include <array>

namespace {

struct VirtualKeyEntry {
    SDL_Keycode key;
    USHORT virtualKey;
    USHORT character; // what the key stands for as a character, 0 for none
};

// Keys that type no text of their own: SDL sends no SDL_TEXTINPUT for them.
constexpr std::array<VirtualKeyEntry, 26> virtualKeys{{
    {SDLK_RETURN, VK_NEWLINE, '\r'},
    {SDLK_KP_ENTER, VK_ENTER, '\r'},
    {SDLK_ESCAPE, VK_ESC, 0x1B},
    {SDLK_TAB, VK_TAB, '\t'},
    {SDLK_BACKSPACE, VK_BACKSPACE, 0x08},
    {SDLK_DELETE, VK_DELETE, 0},
    {SDLK_HOME, VK_HOME, 0},
    {SDLK_END, VK_END, 0},
    {SDLK_LEFT, VK_LEFT, 0},
    {SDLK_RIGHT, VK_RIGHT, 0},
    {SDLK_UP, VK_UP, 0},
    {SDLK_DOWN, VK_DOWN, 0},
    {SDLK_PAGEUP, VK_PAGEUP, 0},
    {SDLK_PAGEDOWN, VK_PAGEDOWN, 0},
    {SDLK_F1, VK_F1, 0},
    {SDLK_F2, VK_F2, 0},
    {SDLK_F3, VK_F3, 0},
    {SDLK_F4, VK_F4, 0},
    {SDLK_F5, VK_F5, 0},
    {SDLK_F6, VK_F6, 0},
    {SDLK_F7, VK_F7, 0},
    {SDLK_F8, VK_F8, 0},
    {SDLK_F9, VK_F9, 0},
    {SDLK_F10, VK_F10, 0},
    {SDLK_F11, VK_F11, 0},
    {SDLK_F12, VK_F12, 0},
}};

// The keypad as cursor keys. With NumLock on, or with Shift and NumLock off,
// the keys type digits and a separator as text instead.
constexpr std::array<VirtualKeyEntry, 10> keypadKeys{{
    {SDLK_KP_8, VK_UP, 0},
    {SDLK_KP_2, VK_DOWN, 0},
    {SDLK_KP_4, VK_LEFT, 0},
    {SDLK_KP_6, VK_RIGHT, 0},
    {SDLK_KP_7, VK_HOME, 0},
    {SDLK_KP_1, VK_END, 0},
    {SDLK_KP_9, VK_PAGEUP, 0},
    {SDLK_KP_3, VK_PAGEDOWN, 0},
    {SDLK_KP_0, VK_INSERT, 0},
    {SDLK_KP_PERIOD, VK_DELETE, 0},
}};

USHORT modifierFlags(Uint16 modifiers) {
    USHORT flags = 0;
    if (modifiers & KMOD_SHIFT)
        flags |= KC_SHIFT;
    if (modifiers & KMOD_CTRL)
        flags |= KC_CTRL;
    if (modifiers & KMOD_ALT)
        flags |= KC_ALT;
    return flags;
}

} // namespace

std::optional<KeyReport> keyFromKeyDown(SDL_Keycode key, Uint16 modifiers) {
    const USHORT mods = modifierFlags(modifiers);
    for (const VirtualKeyEntry& entry : virtualKeys) {
        if (entry.key != key)
            continue;
        if (entry.virtualKey == VK_TAB && (mods & KC_SHIFT))
            return KeyReport{static_cast<USHORT>(KC_VIRTUALKEY | mods), 0, VK_BACKTAB};
        const USHORT asCharacter = entry.character != 0 ? KC_CHAR : 0;
        return KeyReport{static_cast<USHORT>(KC_VIRTUALKEY | asCharacter | mods), entry.character,
                         entry.virtualKey};
    }
    const bool digits = ((modifiers & KMOD_NUM) != 0) != ((modifiers & KMOD_SHIFT) != 0);
    for (const VirtualKeyEntry& entry : keypadKeys)
        if (entry.key == key && !digits)
            return KeyReport{static_cast<USHORT>(KC_VIRTUALKEY | mods), 0, entry.virtualKey};
    // Alt with a letter picks a mnemonic: the letter as the unshifted key
    // gives it. Its text event, if one follows, is the same press. Ctrl+Alt
    // is left alone: on many layouts that is AltGr, which types a character
    // of its own.
    const bool altOnly = (mods & KC_ALT) && !(mods & KC_CTRL);
    if (altOnly && key >= SDLK_a && key <= SDLK_z)
        return KeyReport{static_cast<USHORT>(KC_CHAR | mods), static_cast<USHORT>(key), 0};
    // Ctrl with a letter types no text, so only this report carries it: a
    // shortcut such as Ctrl+F.
    const bool ctrlOnly = (mods & KC_CTRL) && !(mods & KC_ALT);
    if (ctrlOnly && key >= SDLK_a && key <= SDLK_z)
        return KeyReport{static_cast<USHORT>(KC_CHAR | mods), static_cast<USHORT>(key), 0};
    return std::nullopt;
}

KeyReport keyFromTypedCharacter(USHORT character) {
    if (character == ' ')
        return KeyReport{static_cast<USHORT>(KC_CHAR | KC_VIRTUALKEY), ' ', VK_SPACE};
    return KeyReport{KC_CHAR, character, 0};
}

std::vector<USHORT> latin1FromUtf8(std::string_view text) {
    std::vector<USHORT> characters;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 1;
        std::uint32_t codePoint = lead;
        if (lead >= 0xC0 && lead < 0xE0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
            codePoint = lead & 0x07;
        } else if (lead >= 0x80) {
            codePoint = 0xFFFFFFFF; // a stray continuation or invalid byte
        }
        bool valid = codePoint != 0xFFFFFFFF && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (!valid) {
            ++i; // resynchronise on the next byte
            continue;
        }
        i += length;
        const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
        // Only one- and two-byte forms can hold ISO 8859-1; a longer or
        // overlong form of a small value is not a character anyone typed.
        const bool fits = length == 1 || (length == 2 && codePoint >= 0x80 && codePoint <= 0xFF);
        if (!control && fits)
            characters.push_back(static_cast<USHORT>(codePoint));
    }
    return characters;
}

std::string utf8FromLatin1(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size() * 2);
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8.push_back(c);
        } else {
            utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return utf8;
}

std::vector<std::uint32_t> iconPixels(const PointerTemplate& icon) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(icon.width) * icon.height);
    const std::size_t rowBytes = (icon.width + 7u) / 8u;
    for (std::size_t row = 0; row < icon.height; ++row) {
        for (std::size_t column = 0; column < icon.width; ++column) {
            const std::size_t byte = row * rowBytes + column / 8;
            const int bit = 7 - static_cast<int>(column % 8);
            const bool andBit = icon.andMask && ((icon.andMask[byte] >> bit) & 1);
            const bool xorBit = icon.xorMask && ((icon.xorMask[byte] >> bit) & 1);
            std::uint32_t argb = 0xFF000000;
            if (andBit && !xorBit)
                argb = 0x00000000;
            else if (!andBit && xorBit)
                argb = 0xFFFFFFFF;
            pixels[row * icon.width + column] = argb;
        }
    }
    return pixels;
}

namespace {

// Rounds down, for points left of or above the screen too.
int floorDivide(int value, int by) {
    return value >= 0 ? value / by : -((-value + by - 1) / by);
}

} // namespace

ScreenPoint screenFromDesktop(const SDL_Rect& desktop, LONG x, LONG y, int height, int scale) {
    return {desktop.x + static_cast<int>(x) * scale,
            desktop.y + desktop.h - (static_cast<int>(y) * scale + height)};
}

POINTL desktopFromScreen(const SDL_Rect& desktop, int x, int y, int height, int scale) {
    return {floorDivide(x - desktop.x, scale),
            floorDivide(desktop.h - (y - desktop.y) - height, scale)};
}

POINTL windowPointFromSdl(int x, int y, int windowHeight, int scale) {
    return {floorDivide(x, scale), floorDivide(windowHeight - 1 - y, scale)};
}

std::string windowManagerTitle(std::string_view title, std::string_view programName) {
    return title.empty() ? std::string(programName) : utf8FromLatin1(title);
}
