// The user profile: one text file, a section per application, one key a
// line with its value as hex bytes, so every value reads back byte for byte:
//
//   ; comments start with ';' or '#'
//   [ORMIC]
//   TEXTCOLOUR=00ff4900
//
// Application and key names are plain: printable ASCII without blanks, '[',
// ']' or '=', and not starting with ';' or '#'. Other names are refused, not
// escaped. Names are compared exactly, case included.
//
// A line that is neither a section, a key, a comment nor blank, a key with bad
// hex or a key outside any section is damaged: it reads as absent and is
// reported once per run. A damaged value of a key in a readable section goes
// when that key is written; every other damaged line is kept as it stands.
#pragma once

#include "platform/Status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ProfileLine {
    enum Kind { Other, Section, Key, Damaged };
    Kind kind = Other;
    std::string text;                // as it stands in the file
    std::string name;                // the section's or key's name
    std::vector<std::uint8_t> value; // a key's value
};

struct ProfileText {
    std::vector<ProfileLine> lines;
    int damagedLines = 0;
    int firstDamagedLine = 0; // counted from 1
};

// Values longer than this are refused; a profile holds settings, not files.
inline constexpr std::size_t PROFILE_VALUE_MAX = 65536;
// A file larger than this is not read, and not replaced.
inline constexpr std::size_t PROFILE_FILE_MAX = 16 * 1024 * 1024;

bool isPlainProfileName(std::string_view name);

ProfileText parseProfile(std::string_view text);
std::string formatProfile(const ProfileText& profile);

// The value of `key` in the first section named `application` that has it.
const std::vector<std::uint8_t>*
findProfileValue(const ProfileText& profile, std::string_view application, std::string_view key);

// Replaces the value (data null: removes the key). False when nothing changed.
bool setProfileValue(ProfileText& profile, std::string_view application, std::string_view key,
                     const std::uint8_t* data, std::size_t length);

// PM_PROFILE, else ${XDG_CONFIG_HOME:-~/.config}/pm/user-profile.ini; none
// when no home folder is known.
std::optional<std::string> userProfilePath();

// The whole file into `text`; a missing file reads as empty. A failure's
// reason is short: not a regular file, larger than PROFILE_FILE_MAX (checked
// before reading, so a huge file costs nothing), binary (a NUL byte), or the
// system's reason.
Status readProfileFile(const std::string& path, std::string* text);

// Reads, changes and writes back under an exclusive lock on PATH.lock, so
// that each change is made to the file as the last writer left it. The new
// text goes to a temporary file in the same folder (the old file's
// permissions, or 0600; the folder is made 0700 when missing), is synced and
// renamed over the old file: the old file stays whole until the new one is
// complete. `change` returns false when it changed nothing, and then nothing
// is written. Fails when the file could not be read or written. A link is
// followed to its file (a link to no file is refused); a file that is
// read-only, or not a regular file, is refused too. Inside a ProfileBatch
// the lock stays held until the batch ends or releaseProfileLock, so that
// the writes of one moment land together.
Status updateProfileFile(const std::string& path, const std::function<bool(ProfileText&)>& change);

// Open while the program handles a message; batches nest, and the lock of
// the profile is let go when the outermost ends.
struct ProfileBatch {
    ProfileBatch();
    ~ProfileBatch();
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;
};
// Lets other programs update the profile again; called when the program goes
// idle (a modal loop inside a handler too) and when it ends.
void releaseProfileLock();

// One line on standard error, once per run for reading and once for writing.
enum class ProfileProblem { Reading, Writing };
void reportProfileProblem(ProfileProblem kind, const std::string& path, const std::string& problem);
void reportDamagedLines(const std::string& path, const ProfileText& profile);
