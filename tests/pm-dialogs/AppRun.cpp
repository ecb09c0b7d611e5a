/*
 * Starts the test program as a child process and gathers what it leaves behind, so that a test can
 * judge a whole run from outside. The folder from workDirectory carries the exchange: the script
 * goes in before the fork, and the log and standard error are read back once the child has ended.
 * readPng loads a picture into memory, where pelAt looks up single pels by bottom-left
 * coordinates.
 */
#include "AppRun.h"

#include <png.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

std::string workDirectory(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(WORK_DIR) / name;
    // Leftovers go first, so that a log from an earlier run cannot pass for this one's.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

AppRun runDialogApp(const std::string& dir, const std::string& scenario, const std::string& script,
                    bool stay) {
    std::string scriptPath = dir + "/script.txt";
    std::string logPath = dir + "/log.txt";
    std::string errorPath = dir + "/stderr.txt";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the child starts.
    std::ofstream(scriptPath) << script;

    AppRun run;
    pid_t child = fork();
    if (child == 0) {
        int errors = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors >= 0)
            dup2(errors, STDERR_FILENO);
        setenv("PM_BACKEND", "headless", 1);
        setenv("PM_SCRIPT", scriptPath.c_str(), 1);
        setenv("PM_PROFILE", (dir + "/profile.ini").c_str(), 1);
        unsetenv("PM_TRACE");
        unsetenv("PM_SCREENSHOT");
        unsetenv("PM_DESKTOP");
        const char* program = DIALOGAPP_PATH;
        if (stay)
            execl(program, program, scenario.c_str(), logPath.c_str(), "stay", nullptr);
        else
            execl(program, program, scenario.c_str(), logPath.c_str(), nullptr);
        // Reached only when execl fails. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    // A program that never ends fails the test instead of hanging it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal has no exit code: exitCode stays -1 while timedOut is false.
    if (!run.timedOut && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.log = readLines(logPath);
    std::ifstream errors(errorPath);
    std::stringstream text;
    text << errors.rdbuf();
    run.errors = text.str();
    return run;
}

bool readPng(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

std::uint32_t pelAt(const Picture& picture, int x, int y) {
    // Colours use only 24 bits, so no pel inside the picture can equal this value.
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return 0xFFFFFFFFu;
    // Rows are stored top first, so y is flipped: in a picture 4 wide and 3 high, (1, 0) lies in
    // row 2, at byte (2 * 4 + 1) * 3 = 27.
    std::size_t at = (static_cast<std::size_t>(picture.height - 1 - y) * picture.width + x) * 3;
    return (std::uint32_t{picture.rgb[at]} << 16) | (std::uint32_t{picture.rgb[at + 1]} << 8) |
           picture.rgb[at + 2];
}
