/*
 * Runs a separate program under a prepared script and turns the files it leaves behind into values
 * that tests can check. An OrmicRun owns one temporary folder holding the profile, script, trace,
 * snapshot and output, and passes their paths to the child through environment variables. Snapshot
 * and profile are set before run(), which starts the child, waits for it and keeps its output.
 * Afterwards dump() and passes() parse the text files in that folder, while the free functions
 * build script lines, decode pictures and convert little-endian numbers.
 */
#include "OrmicRun.h"

#include "pm/pm.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// A file that cannot be opened gives an empty string, so run() can poll the output and the parsers
// can read a missing dump without a special case.
std::string readText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Reads a quoted string as the platform writes it; `at` moves past it.
std::string unquote(const std::string& line, std::size_t& at) {
    std::string text;
    at = line.find('"', at);
    // With no quote left, `at` becomes npos, so a caller must clamp it before using it as an
    // offset.
    if (at == std::string::npos)
        return text;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        // A backslash is dropped and the character after it is taken literally, so an escaped
        // quote does not end the text: "a\"b" yields a"b.
        if (line[at] == '\\' && at + 1 < line.size())
            ++at;
        text += line[at];
    }
    ++at;
    return text;
}

void stopProgram(pid_t pid) {
    kill(pid, SIGTERM);
    // Allows about five seconds, 250 polls of 20 ms, for an orderly end. The final blocking wait
    // after SIGKILL reaps the child so that no zombie is left.
    for (int i = 0; i < 250; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

const DumpControl& DumpWindow::control(unsigned controlId) const {
    for (const DumpControl& c : controls)
        if (c.id == controlId)
            return c;
    // A missing control marks the test as failed but lets it go on; the static empty control keeps
    // the returned reference valid.
    ADD_FAILURE() << "window " << id << " has no control " << controlId;
    static const DumpControl none;
    return none;
}

bool Dump::hasWindow(unsigned id) const {
    for (const DumpWindow& w : windows)
        if (w.id == id)
            return true;
    return false;
}

bool TracePass::hasText(const std::string& text) const {
    for (const TraceText& t : texts)
        if (t.text == text)
            return true;
    return false;
}

OrmicRun::OrmicRun() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ormic-dialogs-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the string must be writable and holds the
    // real folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    folder = pattern;
    environment = {{"PM_BACKEND", "headless"},
                   {"PM_PROFILE", path("profile.ini")},
                   {"PM_TRACE", path("trace.txt")},
                   {"PM_SCRIPT", path("script.txt")}};
}

OrmicRun::~OrmicRun() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void OrmicRun::useSnapshot(const BufferBuilder& buffer) {
    buffer.writeCapture(path("snapshot.cap"));
    // The setting stays in `environment`, so it applies to each later run() of this object.
    environment["PROCSTATUS_CAPTURE"] = path("snapshot.cap");
}

// The profile is read and written through the platform's own calls, pointed
// at this run's file.
void OrmicRun::setProfile(const std::string& key, const std::vector<std::uint8_t>& bytes) {
    // The profile calls run in the test process itself, so its own environment must name the file;
    // the child gets the same path from `environment`.
    setenv("PM_PROFILE", path("profile.ini").c_str(), 1);
    if (!PrfWriteProfileData(HINI_USERPROFILE, "ORMIC", key.c_str(), bytes.data(),
                             static_cast<ULONG>(bytes.size())))
        throw std::runtime_error("cannot write the profile key " + key);
}

std::optional<std::vector<std::uint8_t>> OrmicRun::profileValue(const std::string& key) const {
    setenv("PM_PROFILE", path("profile.ini").c_str(), 1);
    std::vector<std::uint8_t> bytes(256);
    // `length` goes in as the buffer's capacity and comes back as the value's length, to which the
    // vector is then cut.
    ULONG length = static_cast<ULONG>(bytes.size());
    if (!PrfQueryProfileData(HINI_USERPROFILE, "ORMIC", key.c_str(), bytes.data(), &length))
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

int OrmicRun::run(const std::vector<std::string>& script, int limitSeconds) {
    {
        std::ofstream file(path("script.txt"), std::ios::trunc);
        for (const std::string& line : script)
            file << line << '\n';
    }
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        // Inherited settings of these two families are dropped, including the PM_PROFILE set by
        // setProfile(), so that the child sees just the ones chosen for this run.
        if (variable.rfind("PM_", 0) != 0 && variable.rfind("PROCSTATUS_", 0) != 0)
            variables.push_back(variable);
    }
    for (const auto& [name, value] : environment)
        variables.push_back(name + "=" + value);
    // These pointers refer into the strings of `variables`, which must not grow or change until
    // the child has been started. The same holds for `argv` and `arguments`.
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = launcher;
    arguments.push_back(ORMIC_PATH);
    // A launcher, when given, becomes the program and receives the tested path as its last
    // argument. posix_spawn does not search PATH, so the first entry must be a usable path.
    const std::string program = arguments.front();
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const std::string outputPath = path("output.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Must follow the open action: descriptor 2 then shares the file and its offset with
    // descriptor 1, and the two streams do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));

    // A guard against a script that leaves the program running, not a measurement.
    int result = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    for (;;) {
        int status = 0;
        // Checked before the deadline and the output, so a child that has already ended reports
        // its own status. Death by signal 15 gives 128 + 15 = 143.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // A failed script command leaves the program waiting for nothing.
        if (std::chrono::steady_clock::now() > deadline ||
            readText(outputPath).find("pm: script") != std::string::npos) {
            // Stopping the child here leaves the result at -1, which tells a forced stop from an
            // exit status.
            stopProgram(pid);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    output = readText(outputPath);
    return result;
}

Dump OrmicRun::dump(const std::string& name) const {
    Dump dump;
    std::istringstream lines(readText(folder / name));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        std::size_t at = 0;
        if (kind == "window") {
            DumpWindow w;
            words >> w.id;
            dump.windows.push_back(w);
        } else if (kind == "control" && !dump.windows.empty()) {
            DumpControl c;
            words >> c.id >> c.windowClass;
            c.text = unquote(line, at);
            // Attributes are searched after the quoted text, so a caption such as "checked" is not
            // taken for a state. Clamping covers a line without quotes or with an unclosed one.
            const std::string rest = line.substr(std::min(at, line.size()));
            if (std::size_t s = rest.find("selected="); s != std::string::npos)
                c.selected = std::atoi(rest.c_str() + s + 9);
            c.checked = rest.find(" checked") != std::string::npos;
            dump.windows.back().controls.push_back(c);
        } else if (kind == "item" && !dump.windows.empty() &&
                   !dump.windows.back().controls.empty()) {
            // Items carry no owner of their own: they belong to the control read last, as controls
            // belong to the window read last.
            dump.windows.back().controls.back().items.push_back(unquote(line, at));
        }
    }
    return dump;
}

std::vector<TracePass> OrmicRun::passes() const {
    std::vector<TracePass> passes;
    std::istringstream lines(readText(folder / "trace.txt"));
    // Drawing records count between "paint" and "end"; those outside a pass are ignored. A pass
    // cut short before its "end" is still returned.
    bool open = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "paint") {
            passes.emplace_back();
            open = true;
        } else if (kind == "end") {
            open = false;
        } else if (open && kind == "font") {
            passes.back().fonts.push_back(line.substr(5));
        } else if (open && kind == "fill") {
            // The coordinates are read just to reach the colour behind them.
            long l, b, r, t;
            std::string colour;
            words >> l >> b >> r >> t >> colour;
            passes.back().fills.push_back(colour);
        } else if (open && kind == "line") {
            long x1, y1, x2, y2;
            std::string colour;
            words >> x1 >> y1 >> x2 >> y2 >> colour;
            passes.back().lines.push_back(colour);
        } else if (open && kind == "text") {
            TraceText t;
            words >> t.x >> t.y >> t.colour;
            std::size_t at = line.find('"');
            t.text = unquote(line, at);
            passes.back().texts.push_back(t);
        }
    }
    return passes;
}

std::vector<std::string> openMenuItem(char letter) {
    return {"key Alt+O", std::string("key ") + letter};
}

Picture readPng(const std::string& path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    // Set after the header is read, because that step fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        return picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(std::size_t(picture.width) * picture.height);
    // Packs each pixel as 0xRRGGBB: bytes 12, 34, 56 in hexadecimal become 0x123456.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = (std::uint32_t{bytes[3 * i]} << 16) |
                            (std::uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    return picture;
}

std::string screenshotPath(const std::string& name) {
    // The folder is created on each call, which does nothing if it exists, so the returned path
    // can be written to at once.
    std::filesystem::create_directories(SCREENSHOT_DIR);
    return (std::filesystem::path(SCREENSHOT_DIR) / name).string();
}

std::vector<std::uint8_t> longBytes(std::uint32_t value) {
    // Lowest byte first, whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::vector<std::uint8_t> shortBytes(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

std::uint32_t longFrom(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t value = 0;
    // Missing high bytes count as zero and bytes past the fourth are ignored, so the two bytes 34
    // 12 read as 0x1234.
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
        value |= std::uint32_t{bytes[i]} << (8 * i);
    return value;
}
