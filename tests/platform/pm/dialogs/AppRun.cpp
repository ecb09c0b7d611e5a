/*
 * Carries out one run of the dialog program and collects what it leaves behind. workDirectory
 * empties and recreates a folder under WORK_DIR; runDialogApp then writes the script into such a
 * folder, starts the program with its environment set, waits for it, and reads the log and
 * standard error back into an AppRun.
 */
#include "AppRun.h"

#include "ProgramRun.h"

#include <filesystem>
#include <fstream>

std::string workDirectory(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(WORK_DIR) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

AppRun runDialogApp(const std::string& dir, const std::string& scenario, const std::string& script,
                    bool stay) {
    const std::string scriptPath = dir + "/script.txt";
    const std::string logPath = dir + "/log.txt";
    const std::string errorPath = dir + "/stderr.txt";
    // The temporary stream dies with this statement, so the script is flushed and closed before
    // the program starts.
    std::ofstream(scriptPath) << script;

    ProgramStart start{.arguments = {scenario, logPath},
                       .set = {{"PM_BACKEND", "headless"},
                               {"PM_SCRIPT", scriptPath},
                               {"PM_PROFILE", dir + "/profile.ini"}},
                       .unset = {"PM_TRACE", "PM_SCREENSHOT", "PM_DESKTOP"},
                       .errorFile = errorPath};
    if (stay)
        start.arguments.push_back("stay");
    // A program that never ends fails the test instead of hanging it.
    const int status = waitForProgram(startProgram(DIALOGAPP_PATH, start), 60);
    AppRun run;
    run.timedOut = status == -1;
    run.exitCode = status;
    run.log = readLines(logPath);
    run.errors = readFile(errorPath);
    return run;
}
