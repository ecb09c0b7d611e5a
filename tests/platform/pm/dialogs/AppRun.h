// Runs the dialog test program for real, headless, with a script, and reads
// back what it wrote: its log, dumps and screenshots.
#pragma once

#include "Files.h"
#include "Picture.h"

#include <string>
#include <vector>

struct AppRun {
    int exitCode = -1; // 128 + the signal when one ended it
    bool timedOut = false;
    std::vector<std::string> log;
    std::string errors; // standard error
};

// A fresh folder for one test's files, kept in the build tree for a look.
std::string workDirectory(const std::string& name);
// Runs `pm_dialogapp scenario LOG [stay]` with PM_SCRIPT holding `script`.
AppRun runDialogApp(const std::string& dir, const std::string& scenario, const std::string& script,
                    bool stay = false);
