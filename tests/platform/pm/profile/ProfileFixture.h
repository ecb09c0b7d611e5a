// Each test gets a folder of its own and PM_PROFILE pointing into it.
#pragma once

#include "TempFolder.h"
#include "pm/profile.h"
#include "pm/types.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// GoogleTest builds a new object of this class for each test, so no profile text carries over from
// one test to the next. The environment variable belongs to the whole process, which is why it is
// set and removed around each test.
class ProfileTest : public ::testing::Test {
  public:
    void SetUp() override { setenv("PM_PROFILE", file.c_str(), 1); }
    void TearDown() override { unsetenv("PM_PROFILE"); }

    static bool write(const char* key, const std::vector<std::uint8_t>& value,
                      const char* application = "ORMIC") {
        // An empty vector may have no data, and no data removes the key.
        static const std::uint8_t none = 0;
        return PrfWriteProfileData(HINI_USERPROFILE, application, key,
                                   value.empty() ? &none : value.data(),
                                   static_cast<ULONG>(value.size())) == TRUE;
    }
    // The stored value, or nothing when the key reads as absent.
    static std::optional<std::vector<std::uint8_t>>
    read(const char* key, const char* application = "ORMIC", ULONG room = 1024) {
        // The length goes in as the room available and comes back as the number of bytes copied,
        // so a value longer than the room is returned cut, without a sign of it. Any refusal
        // counts as absent, whatever its cause.
        std::vector<std::uint8_t> buffer(room);
        ULONG length = room;
        if (PrfQueryProfileData(HINI_USERPROFILE, application, key, buffer.data(), &length) !=
            TRUE) {
            return std::nullopt;
        }
        buffer.resize(length);
        return buffer;
    }
    static std::string contents(const fs::path& path) {
        // A file that cannot be opened gives an empty string, the same as an empty file.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    void writeFile(const std::string& text) const {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    std::string contentsOfProfile() const { return contents(file); }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order, so the names are sorted before a test compares
        // them.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder temporary{"profile-test"};
    // Members are initialised in the order they are declared: folder needs temporary, and file
    // needs folder.
    fs::path folder = temporary.path;
    fs::path file = folder / "profile.ini";
};
