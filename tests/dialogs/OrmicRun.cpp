/*
 * Runs a program under a script and turns the text files it leaves behind into structures. run()
 * writes the script, starts the child with the environment map and collects its output; dump() and
 * passes() then parse files from the same folder, and menuItemChecked() searches a parsed dump.
 * That folder is shared state: a further run writes under the same names, so results are read
 * before it starts, while the profile file stays and carries settings over. The parsers depend on
 * line order, since a line belongs to the latest window, control or paint pass above it.
 */
#include "OrmicRun.h"

#include "pm/pm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Reads a quoted string as the platform writes it; `at` moves past it.
std::string unquote(const std::string& line, std::size_t& at) {
    std::string text;
    // With no opening quote the result is empty and `at` is npos, so dump() clamps it to the
    // line's length before cutting there.
    at = line.find('"', at);
    if (at == std::string::npos)
        return text;
    // A backslash hands over the next character as it stands, so an escaped quote does not end the
    // text. In `item 5 "~Refresh" checked` the opening quote is at 7 and the closing one at 16;
    // `at` ends at 17, where " checked" begins.
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] == '\\' && at + 1 < line.size())
            ++at;
        text += line[at];
    }
    // When the closing quote is missing this goes one past the line's length, a position at which
    // substr would throw.
    ++at;
    return text;
}

} // namespace

const DumpControl& DumpWindow::control(unsigned controlId) const {
    for (const DumpControl& c : controls)
        if (c.id == controlId)
            return c;
    ADD_FAILURE() << "window " << id << " has no control " << controlId;
    // ADD_FAILURE lets the test go on, so there must be something to refer to. The static object
    // outlives the call and reads as empty text with selected at -2.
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
    // ORMIC_LAUNCHER, words split at blanks, runs every ormic of the test
    // under a checker such as valgrind.
    if (const char* words = std::getenv("ORMIC_LAUNCHER"); words != nullptr) {
        std::istringstream split(words);
        // Quotes have no meaning here, so a word cannot contain a blank: "valgrind -q" gives two
        // entries.
        for (std::string word; split >> word;)
            launcher.push_back(word);
    }
    // Tests add their own entries after construction; run() passes the map as it stands at that
    // moment.
    environment = {{"PM_BACKEND", "headless"},
                   {"PM_PROFILE", path("profile.ini")},
                   {"PM_TRACE", path("trace.txt")},
                   {"PM_SCRIPT", path("script.txt")}};
}

void OrmicRun::useSnapshot(const BufferBuilder& buffer) {
    // The file is written at once: later changes to the builder do not reach it, and a second call
    // replaces it.
    buffer.writeCapture(path("snapshot.cap"));
    environment["PROCSTATUS_CAPTURE"] = path("snapshot.cap");
}

// The profile is read and written through the platform's own calls, pointed
// at this run's file.
void OrmicRun::setProfile(const std::string& key, const std::vector<std::uint8_t>& bytes) {
    // The environment map reaches the child alone, while this call works in the test's own
    // process. The variable is set anew each time because another OrmicRun may have pointed it at
    // its own file.
    setenv("PM_PROFILE", path("profile.ini").c_str(), 1);
    if (!PrfWriteProfileData(HINI_USERPROFILE, "ORMIC", key.c_str(), bytes.data(),
                             static_cast<ULONG>(bytes.size())))
        throw std::runtime_error("cannot write the profile key " + key);
}

std::optional<std::vector<std::uint8_t>> OrmicRun::profileValue(const std::string& key) const {
    setenv("PM_PROFILE", path("profile.ini").c_str(), 1);
    std::vector<std::uint8_t> bytes(256);
    // Goes in as the room in the buffer and comes back as the length of the value, to which the
    // buffer is then cut.
    ULONG length = static_cast<ULONG>(bytes.size());
    if (!PrfQueryProfileData(HINI_USERPROFILE, "ORMIC", key.c_str(), bytes.data(), &length))
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

int OrmicRun::run(const std::vector<std::string>& script, int limitSeconds) {
    {
        // The inner block closes the file, and so flushes it, before the program is started.
        std::ofstream file(path("script.txt"), std::ios::trunc);
        for (const std::string& line : script)
            file << line << '\n';
    }
    // The first word becomes the program and the rest its arguments. With launcher {"valgrind",
    // "-q"} and the option /K, valgrind is started with -q, ormic's path and /K; with no launcher,
    // ormic itself is started with /K.
    std::vector<std::string> arguments = launcher;
    arguments.push_back(ORMIC_PATH);
    arguments.insert(arguments.end(), this->arguments.begin(), this->arguments.end());
    const std::string program = arguments.front();
    arguments.erase(arguments.begin());
    const std::string outputPath = path("output.txt");
    const pid_t pid = startProgram(program, {.arguments = arguments,
                                             .set = environment,
                                             .withoutPlatformSettings = true,
                                             .outputFile = outputPath,
                                             .errorFile = outputPath});
    // A guard against a script that leaves the program running, not a
    // measurement; a failed script command leaves it waiting for nothing.
    waitUntil(
        [&] {
            // The second condition ends the wait as soon as a script error is reported, instead of
            // sitting out the whole time limit.
            return !programRunning(pid) ||
                   readFile(outputPath).find("pm: script") != std::string::npos;
        },
        limitSeconds);
    // Stays -1 when the program is still running after the wait, be it for the time limit or a
    // script error.
    int result = -1;
    if (programRunning(pid))
        stopProgram(pid);
    else
        result = waitForProgram(pid);
    // Read after the program has ended or been stopped, and on failure too, since the tests print
    // it with a wrong status.
    output = readFile(outputPath);
    return result;
}

Dump OrmicRun::dump(const std::string& name) const {
    Dump dump;
    std::istringstream lines(readFile(folder / name));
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
            // The flags are looked for behind the closing quote, so a control whose own text
            // contains " checked" or "selected=" is not misread.
            const std::string rest = line.substr(std::min(at, line.size()));
            // 9 is the length of "selected=".
            if (std::size_t s = rest.find("selected="); s != std::string::npos)
                c.selected = std::atoi(rest.c_str() + s + 9);
            c.checked = rest.find(" checked") != std::string::npos;
            c.isDefault = rest.find(" default") != std::string::npos;
            dump.windows.back().controls.push_back(c);
        } else if (kind == "item" && !dump.windows.empty() &&
                   !dump.windows.back().controls.empty()) {
            DumpControl& control = dump.windows.back().controls.back();
            control.items.push_back(unquote(line, at));
            // For an item the whole remainder of the line has to be " checked". The item's text is
            // stored again, so checkedItems can be searched by text.
            if (line.compare(std::min(at, line.size()), std::string::npos, " checked") == 0)
                control.checkedItems.push_back(control.items.back());
        }
    }
    return dump;
}

bool OrmicRun::menuItemChecked(const std::string& dumpName, const std::string& item) const {
    for (const DumpWindow& window : dump(dumpName).windows)
        for (const DumpControl& control : window.controls)
            if (control.windowClass == "menu" && control.id == 0)
                for (const std::string& text : control.items)
                    if (text == item)
                        return std::find(control.checkedItems.begin(), control.checkedItems.end(),
                                         item) != control.checkedItems.end();
    ADD_FAILURE() << "no open pull-down in " << dumpName << " has the item " << item;
    return false;
}

std::vector<TracePass> OrmicRun::passes() const {
    std::vector<TracePass> passes;
    std::istringstream lines(readFile(folder / "trace.txt"));
    // Lines outside a paint and its end are skipped, which also guarantees that back() has a pass
    // to refer to.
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
            // Cuts off "font " and keeps the rest whole, because a face name may contain blanks.
            passes.back().fonts.push_back(line.substr(5));
        } else if (open && kind == "fill") {
            long l, b, r, t;
            std::string colour;
            words >> l >> b >> r >> t >> colour;
            passes.back().fills.push_back(colour);
            passes.back().filled.push_back(TraceFill{l, b, r, t, colour});
        } else if (open && kind == "line") {
            long x1, y1, x2, y2;
            std::string colour;
            // The coordinates are read just to get to the colour behind them.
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

std::string screenshotPath(const std::string& name) {
    // ORMIC_SCREENSHOT_DIR keeps the pictures of a second run of the same
    // tests (under memcheck) apart from the first one's.
    const char* chosen = std::getenv("ORMIC_SCREENSHOT_DIR");
    // The folder is created when missing, so a screenshot command finds it.
    const std::filesystem::path folder = chosen != nullptr ? chosen : SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

std::vector<std::uint8_t> longBytes(std::uint32_t value) {
    // Lowest byte first, whatever the host's order: 0x12345678 gives 78 56 34 12.
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::vector<std::uint8_t> shortBytes(std::uint16_t value) {
    // 3600 is 0x0e10 and gives 10 0e.
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

std::uint32_t longFrom(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t value = 0;
    // Missing bytes count as zero and those past the fourth are ignored, so the two bytes 10 0e
    // give 3600. Widening before the shift keeps a high fourth byte out of the sign bit of an int.
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
        value |= std::uint32_t{bytes[i]} << (8 * i);
    return value;
}
