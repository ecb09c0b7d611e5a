// Any bytes as a user profile: parsing must keep every line as it stands,
// read only what it can read, and a value written must read back byte for
// byte while every other line stays. The file reader gets the same bytes.
#include "Profile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "profile fault: %s\n", what);
    std::abort();
}

// The kinds and values a profile reads as.
std::string reading(const ProfileText& profile) {
    std::string summary;
    for (const ProfileLine& line : profile.lines) {
        summary += static_cast<char>('0' + line.kind);
        summary += line.name;
        summary += '=';
        summary.append(line.value.begin(), line.value.end());
        summary += '\n';
    }
    return summary;
}

void checkFileReader(std::string_view bytes) {
    static const int fd = memfd_create("profile", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        fail("no file in memory");
    std::string text;
    const Status read = readProfileFile(path, &text);
    const bool binary = bytes.find('\0') != std::string_view::npos;
    if (read ? binary || text != bytes : !binary || read.reason.empty() || !text.empty())
        fail("the file reader disagrees with the bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkFileReader(text);

    ProfileText profile = parseProfile(text);
    int damaged = 0;
    for (const ProfileLine& line : profile.lines) {
        damaged += line.kind == ProfileLine::Damaged;
        if (line.text.find('\n') != std::string::npos)
            fail("a line holds a newline");
    }
    if (damaged != profile.damagedLines)
        fail("damaged lines miscounted");

    // Written out, it reads back the same.
    const std::string written = formatProfile(profile);
    if (reading(parseProfile(written)) != reading(profile))
        fail("the written text reads differently");

    // A new value reads back, and only its own key changes.
    const std::uint8_t value[] = {0x00, 0x0a, 0x5b, 0xff};
    ProfileText changed = profile;
    setProfileValue(changed, "FUZZ", "KEY", value, sizeof value);
    ProfileText reread = parseProfile(formatProfile(changed));
    const std::vector<std::uint8_t>* found = findProfileValue(reread, "FUZZ", "KEY");
    if (found == nullptr || *found != std::vector<std::uint8_t>(value, value + sizeof value))
        fail("a written value does not read back");
    for (const ProfileLine& line : profile.lines)
        if (line.kind == ProfileLine::Key && line.name != "KEY") {
            bool kept = false;
            for (const ProfileLine& after : reread.lines)
                kept = kept || (after.kind == ProfileLine::Key && after.name == line.name &&
                                after.value == line.value);
            if (!kept)
                fail("another key was lost");
        }
    // Removed, it is gone.
    setProfileValue(reread, "FUZZ", "KEY", nullptr, 0);
    if (findProfileValue(parseProfile(formatProfile(reread)), "FUZZ", "KEY") != nullptr)
        fail("a removed value still reads");
    return 0;
}
