// A folder of its own for one test, removed with everything in it. Every test
// that needs a temporary folder or file makes it here.
#pragma once

#include <filesystem>
#include <string>

struct TempFolder {
    std::filesystem::path path;
    // Left in place for a look, when a test failed.
    bool keep = false;

    // Made in the system's temporary folder, named `prefix` and a unique tail.
    explicit TempFolder(const std::string& prefix = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path / name; }
};
