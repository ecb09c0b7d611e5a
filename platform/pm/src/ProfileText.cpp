// Reading and writing the text of the user profile.
#include "Profile.h"

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Carriage returns count as blanks: a line is read the same whether or not
// it lost one when it was last written.
std::string_view trimmed(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Two digits make one byte, the high one first: "4f" gives 4 * 16 + 15 = 79. Empty text is a valid
// value of no bytes. After a bad digit the bytes before it are still in `value`, so the caller
// must clear it.
bool parseHex(std::string_view text, std::vector<std::uint8_t>* value) {
    if (text.size() % 2 != 0 || text.size() / 2 > PROFILE_VALUE_MAX) {
        return false;
    }
    value->clear();
    for (std::size_t at = 0; at < text.size(); at += 2) {
        int high = hexValue(text[at]);
        int low = hexValue(text[at + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        value->push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

std::string keyLine(std::string_view key, const std::uint8_t* data, std::size_t length) {
    std::string line(key);
    line += '=';
    for (std::size_t at = 0; at < length; ++at) {
        line += HEX_DIGITS[data[at] >> 4];
        line += HEX_DIGITS[data[at] & 0x0F];
    }
    return line;
}

// Reads one line; `inSection` says whether a readable section header came
// before it, and is updated by section lines.
ProfileLine parseLine(std::string_view raw, bool* inSection) {
    ProfileLine line;
    line.text = std::string(raw);
    std::string_view text = trimmed(raw);
    if (text.empty() || text.front() == ';' || text.front() == '#') {
        line.kind = ProfileLine::Other;
        return line;
    }
    if (text.front() == '[') {
        // "[ORMIC]" gives the name between the brackets, untrimmed, so "[ ORMIC ]" is refused for
        // its blanks. A missing closing bracket gives an empty name, which is refused as well.
        std::string_view name = text.back() == ']' ? text.substr(1, text.size() - 2) : "";
        *inSection = isPlainProfileName(name);
        line.kind = *inSection ? ProfileLine::Section : ProfileLine::Damaged;
        if (*inSection) {
            line.name = std::string(name);
        }
        return line;
    }
    // The first '=' ends the name, since a plain name cannot hold one; a second '=' falls into the
    // value and fails there as bad hex.
    std::size_t equals = text.find('=');
    if (equals != std::string_view::npos && *inSection) {
        std::string_view name = trimmed(text.substr(0, equals));
        if (isPlainProfileName(name)) {
            // A damaged value keeps its key's name, so that writing the key
            // replaces it.
            line.name = std::string(name);
            if (parseHex(trimmed(text.substr(equals + 1)), &line.value)) {
                line.kind = ProfileLine::Key;
                return line;
            }
        }
    }
    line.kind = ProfileLine::Damaged;
    line.value.clear();
    return line;
}

} // namespace

bool isPlainProfileName(std::string_view name) {
    if (name.empty() || name.front() == ';' || name.front() == '#') {
        return false;
    }
    for (char c : name) {
        // Bytes above 127 are refused whether char is signed or not: they are then either
        // negative, so below the blank, or greater than '~'.
        if (c <= ' ' || c > '~' || c == '[' || c == ']' || c == '=') {
            return false;
        }
    }
    return true;
}

ProfileText parseProfile(std::string_view text) {
    ProfileText profile;
    bool inSection = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // Text that ends in a newline leaves nothing over, so "a\nb" and "a\nb\n" both give two
        // lines.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
        }
        profile.lines.push_back(parseLine(raw, &inSection));
        // The count goes up only for a damaged line. The line is already in the list, so the
        // list's size is its number counted from 1.
        if (profile.lines.back().kind == ProfileLine::Damaged && profile.damagedLines++ == 0) {
            profile.firstDamagedLine = static_cast<int>(profile.lines.size());
        }
    }
    return profile;
}

// Writes each line's `text` and ignores `name` and `value`, so code that changes a value must
// renew the text with it.
std::string formatProfile(const ProfileText& profile) {
    std::string text;
    for (const ProfileLine& line : profile.lines) {
        text += line.text;
        text += '\n';
    }
    return text;
}

// A damaged section header makes the keys after it damaged too, so only
// readable sections hold keys.
const std::vector<std::uint8_t>*
findProfileValue(const ProfileText& profile, std::string_view application, std::string_view key) {
    bool inApplication = false;
    for (const ProfileLine& line : profile.lines) {
        if (line.kind == ProfileLine::Section) {
            // The search goes on through later sections of the same name when an earlier one lacks
            // the key.
            inApplication = line.name == application;
        } else if (inApplication && line.kind == ProfileLine::Key && line.name == key) {
            return &line.value;
        }
    }
    return nullptr;
}

// Moves the lines to keep into a new list in their order, changing the first readable copy of the
// key in place. Only when there is none does it insert a new line. Pointers from findProfileValue
// do not survive the call.
bool setProfileValue(ProfileText& profile, std::string_view application, std::string_view key,
                     const std::uint8_t* data, std::size_t length) {
    std::vector<std::uint8_t> value;
    if (data != nullptr) {
        value.assign(data, data + length);
    }
    bool changed = false;
    bool found = false;
    bool inApplication = false;
    bool sectionSeen = false;
    bool inFirstBlock = false;
    std::size_t insertAt = 0; // after the last key of the application's first section
    std::vector<ProfileLine> kept;
    // At most three lines are added below: a blank one, a section header and the key.
    kept.reserve(profile.lines.size() + 3);
    for (ProfileLine& line : profile.lines) {
        ProfileLine::Kind kind = line.kind;
        if (kind == ProfileLine::Section) {
            inApplication = line.name == application;
            inFirstBlock = inApplication && !sectionSeen;
            sectionSeen = sectionSeen || inApplication;
        } else if (inApplication && kind == ProfileLine::Damaged && line.name == key) {
            // A damaged value of the key gives way to the value written now.
            changed = true;
            continue;
        } else if (inApplication && kind == ProfileLine::Key && line.name == key) {
            // The first one takes the value; later copies go.
            if (data == nullptr || found) {
                changed = true;
                continue;
            }
            found = true;
            // Equal bytes leave the line as it was typed, so capital hex digits or blanks around
            // '=' alone do not cause the file to be rewritten.
            if (line.value != value) {
                line.text = keyLine(key, data, length);
                line.value = value;
                changed = true;
            }
        }
        kept.push_back(std::move(line));
        // Comments and blank lines do not move the place. With "[ORMIC]", "A=00", a blank line and
        // "[B]", insertAt ends as 2, so a new key lands right after "A=00" and above the blank
        // line.
        if (inFirstBlock && (kind == ProfileLine::Section || kind == ProfileLine::Key)) {
            insertAt = kept.size();
        }
    }
    profile.lines = std::move(kept);
    // A removal ends here too, so removing a key never creates a section.
    if (found || data == nullptr) {
        return changed;
    }

    if (!sectionSeen) {
        // A blank line sets the new section apart, unless the file is empty or already ends in
        // one.
        if (!profile.lines.empty() && !trimmed(profile.lines.back().text).empty()) {
            profile.lines.push_back(ProfileLine{});
        }
        ProfileLine section;
        section.kind = ProfileLine::Section;
        section.name = std::string(application);
        section.text = "[" + section.name + "]";
        profile.lines.push_back(std::move(section));
        insertAt = profile.lines.size();
    }
    ProfileLine line;
    line.kind = ProfileLine::Key;
    line.name = std::string(key);
    line.text = keyLine(key, data, length);
    line.value = std::move(value);
    profile.lines.insert(profile.lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                         std::move(line));
    return true;
}
