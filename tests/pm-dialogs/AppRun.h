// Runs the dialog test program for real, headless, with a script, and reads
// back what it wrote: its log, dumps and screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AppRun {
    int exitCode = -1;
    bool timedOut = false;
    std::vector<std::string> log;
    std::string errors; // standard error
};

// A fresh folder for one test's files.
std::string workDirectory(const std::string& name);
// Runs `pm_dialogapp scenario LOG [stay]` with PM_SCRIPT holding `script`.
AppRun runDialogApp(const std::string& dir, const std::string& scenario, const std::string& script,
                    bool stay = false);
std::vector<std::string> readLines(const std::string& path);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // top row first
};
bool readPng(const std::string& path, Picture& picture);
// The pel at PM coordinates (origin bottom-left) as 0xRRGGBB.
std::uint32_t pelAt(const Picture& picture, int x, int y);
