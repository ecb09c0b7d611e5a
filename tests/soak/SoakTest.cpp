// The churn soak: while churn starts and ends children by the thousand,
// ormic refreshes the live tree without pause (interval 0) and a script keeps
// opening and closing the Process Information and Threads dialogs on whatever
// it hits, and qv -nt runs over and over. Nothing may crash or hang, every qv
// run must print two tables that agree, and ormic's resident memory and open
// descriptors must come back to where they were once the churn is over.
//
// SOAK_SECONDS sets how long the churn lasts (20 unless set).
#include "Files.h"
#include "ProgramRun.h"
#include "QvTables.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

int soakSeconds() {
    const char* text = std::getenv("SOAK_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 20;
}

struct Usage {
    long rssKb = -1;
    long fds = -1;     // all open descriptors
    long procFds = -1; // of them, those open on files under /proc
};

Usage usageOf(pid_t pid) {
    Usage usage;
    const std::string base = "/proc/" + std::to_string(pid);
    std::ifstream status(base + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            usage.rssKb = std::atol(line.c_str() + 6);
    DIR* folder = opendir((base + "/fd").c_str());
    if (folder == nullptr)
        return usage;
    usage.fds = usage.procFds = 0;
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[PATH_MAX] = {};
        const std::string link = base + "/fd/" + entry->d_name;
        // A descriptor that is gone by the time its link is read was closed
        // meanwhile (ormic refreshes without pause): it is not held.
        if (readlink(link.c_str(), target, sizeof target - 1) <= 0)
            continue;
        ++usage.fds;
        if (std::string(target).rfind("/proc/", 0) == 0)
            ++usage.procFds;
    }
    closedir(folder);
    return usage;
}

// Processes and threads on the system now: each may hold one open stat file
// of the live source.
long tasksNow() {
    long tasks = 0;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc")) {
        const std::string name = process.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code error;
        for (fs::directory_iterator t(process.path() / "task", error), end; !error && t != end;
             t.increment(error))
            ++tasks;
    }
    return tasks;
}

std::string describe(const Usage& u) {
    return "VmRSS " + std::to_string(u.rssKb) + " kB, " + std::to_string(u.fds) + " descriptors (" +
           std::to_string(u.procFds) + " on /proc)";
}

// The figures of one kind, each after a space.
std::string tenthsOf(const std::vector<Usage>& tenths, long Usage::*figure) {
    std::string text;
    for (const Usage& u : tenths)
        text += " " + std::to_string(u.*figure);
    return text;
}

// A dump the script has finished writing (not one on its way in).
bool isDump(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.rfind("dump-", 0) == 0 && path.extension() == ".txt";
}

// The script: after the first paint a pause for the test to take its first
// figures, then rounds that each click a label (ormic's own, or whatever lies
// under a point of the client area), open the Threads dialog, close both
// dialogs; every step is one that does nothing when the click opened no
// dialog. A dump now and then shows what was open.
std::vector<std::string> soakScript(const TempFolder& folder, int rounds) {
    std::vector<std::string> script{"wait-paint", "dump " + (folder / "started.txt").string(),
                                    "sleep 1500"};
    for (int round = 0; round < rounds; ++round) {
        if (round % 3 == 0) {
            script.push_back("click-text ormic");
        } else {
            // Spread over the default client area, 632 x 428.
            const int x = 8 + (round * 97) % 616;
            const int y = 8 + (round * 61) % 412;
            script.push_back("click " + std::to_string(x) + " " + std::to_string(y));
        }
        script.push_back("key i");
        if (round % 8 == 0)
            script.push_back("dump " +
                             (folder / ("dump-" + std::to_string(round) + ".txt")).string());
        script.push_back("key Enter");
        script.push_back("key Escape");
        script.push_back("sleep 200");
    }
    script.push_back("sleep 2500");
    script.push_back("key F3");
    return script;
}

TEST(Soak, ChurnLeavesBothProgramsWorkingAndOrmicFlat) {
    const int seconds = soakSeconds();
    TempFolder folder("soak");
    writeFileAtomically(folder / "profile.ini", "[ORMIC]\nINTERVAL=0000\n");
    // Each round lasts at least its 200 ms pause: enough rounds to outlast
    // the churn with room to spare.
    const std::vector<std::string> script = soakScript(folder, seconds * 5 + 60);
    {
        std::ofstream file(folder / "script.txt");
        for (const std::string& line : script)
            file << line << '\n';
    }
    const std::string ormicOutput = (folder / "ormic.txt").string();
    const pid_t ormic = startProgram(ORMIC_PATH, {.set = {{"PM_BACKEND", "headless"},
                                                          {"PM_PROFILE", (folder / "profile.ini")},
                                                          {"PM_SCRIPT", (folder / "script.txt")}},
                                                  .withoutPlatformSettings = true,
                                                  .outputFile = ormicOutput,
                                                  .errorFile = ormicOutput});
    struct Stopper {
        pid_t pid;
        ~Stopper() { stopProgram(pid); }
    } stopOrmic{ormic};

    ASSERT_TRUE(waitUntil([&] { return fs::exists(folder / "started.txt"); }, 120))
        << readFile(ormicOutput);
    const Usage first = usageOf(ormic);
    ASSERT_GT(first.rssKb, 0);

    const std::string churnOutput = (folder / "churn.txt").string();
    const pid_t churn = startProgram(
        CHURN_PATH, {.arguments = {std::to_string(seconds), std::to_string(seconds * 500),
                                   folder.path.string()},
                     .outputFile = churnOutput,
                     .errorFile = churnOutput});
    struct ChurnStopper {
        pid_t pid;
        ~ChurnStopper() { stopProgram(pid); }
    } stopChurn{churn};

    int qvRuns = 0, qvFailures = 0;
    std::size_t mostProcesses = 0, mostThreads = 0;
    std::string firstFailure;
    Usage peak = first;
    // One figure in the middle of each tenth of the churn, to show the course
    // between first and last.
    std::vector<Usage> tenths;
    const auto churnStart = std::chrono::steady_clock::now();
    while (programRunning(churn)) {
        const RunResult qv =
            runProgram(QV_PATH, {.arguments = {"-nt"}, .withoutPlatformSettings = true},
                       StdoutMode::pipe, 120);
        ++qvRuns;
        const QvTablesCheck check = checkQvTables(qv.out);
        if (qv.status != 0 || !check.problem.empty()) {
            if (qvFailures++ == 0)
                firstFailure =
                    "status " + std::to_string(qv.status) + ": " + check.problem + "\n" + qv.err;
        }
        mostProcesses = std::max(mostProcesses, check.processes);
        mostThreads = std::max(mostThreads, check.threads);
        const Usage now = usageOf(ormic);
        ASSERT_GT(now.rssKb, 0) << "ormic ended during the churn:\n" << readFile(ormicOutput);
        peak.rssKb = std::max(peak.rssKb, now.rssKb);
        peak.fds = std::max(peak.fds, now.fds);
        peak.procFds = std::max(peak.procFds, now.procFds);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - churnStart).count();
        if (elapsed >= seconds * (static_cast<double>(tenths.size()) + 0.5) / 10 &&
            tenths.size() < 10)
            tenths.push_back(now);
    }
    EXPECT_EQ(waitForProgram(churn, 60), 0) << readFile(churnOutput);
    const std::string churnLine = readFile(churnOutput);

    // The next dump is written by a round after the churn ended; ormic has
    // refreshed since.
    std::size_t dumpsBefore = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder.path))
        dumpsBefore += isDump(e.path());
    const bool settled = waitUntil(
        [&] {
            std::size_t dumps = 0;
            for (const fs::directory_entry& e : fs::directory_iterator(folder.path))
                dumps += isDump(e.path());
            return dumps > dumpsBefore + 1 || !programRunning(ormic);
        },
        120);
    // ormic holds a stat file of each task of its last snapshot, and other
    // programs' tasks may end between that snapshot and the count: count
    // around the reading, and again a little later while the two disagree. A
    // leak stays; a task that ended does not.
    Usage last = usageOf(ormic);
    long tasks = tasksNow();
    for (int again = 0; again < 10 && last.procFds > tasks + 16; ++again) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const long before = tasksNow();
        last = usageOf(ormic);
        tasks = std::max(before, tasksNow());
    }
    const int ormicStatus = waitForProgram(ormic, 300);
    stopOrmic.pid = -1;
    const std::string ormicText = readFile(ormicOutput);

    int threadsDialogs = 0, infoDialogs = 0, dumps = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder.path)) {
        if (!isDump(e.path()))
            continue;
        ++dumps;
        const std::string text = readFile(e.path());
        threadsDialogs += text.rfind("window 305 ", 0) == 0;
        infoDialogs += text.rfind("window 303 ", 0) == 0;
    }

    std::cout << churnLine << "soak: " << qvRuns << " qv runs, " << qvFailures
              << " failed; at most " << mostProcesses << " processes and " << mostThreads
              << " threads in one table\n"
              << "soak: ormic first " << describe(first) << "\n"
              << "soak: ormic peak  " << describe(peak) << "\n"
              << "soak: ormic last  " << describe(last) << " with " << tasks
              << " tasks on the system\n"
              << "soak: ormic in each tenth of the churn: VmRSS" << tenthsOf(tenths, &Usage::rssKb)
              << " kB; descriptors" << tenthsOf(tenths, &Usage::fds) << "\n"
              << "soak: " << dumps << " dumps, " << threadsDialogs
              << " with the Threads dialog up, " << infoDialogs << " with Process Information up\n"
              << "soak: ormic ended with status " << ormicStatus << "\n";

    EXPECT_EQ(ormicStatus, 0) << ormicText;
    EXPECT_EQ(ormicText.find("pm: script"), std::string::npos) << ormicText;
    EXPECT_EQ(ormicText.find("Sanitizer"), std::string::npos) << ormicText;
    EXPECT_EQ(ormicText.find("runtime error"), std::string::npos) << ormicText;
    EXPECT_GT(qvRuns, 0);
    EXPECT_EQ(qvFailures, 0) << firstFailure;
    EXPECT_GT(threadsDialogs, 0) << "no round opened the Threads dialog";

    ASSERT_TRUE(settled);
    ASSERT_GT(last.rssKb, 0) << "ormic ended before the churn was over";
    // Descriptors of anything but the stat files come back exactly; those of
    // the stat files stay within one per task that exists now.
    EXPECT_LE(last.fds - last.procFds, first.fds - first.procFds);
    EXPECT_LE(last.procFds, tasks + 16);
    // The sanitizer keeps freed memory in quarantine, so only a plain build
    // says anything about resident memory.
    if (!underAddressSanitizer) {
        EXPECT_LE(last.rssKb, first.rssKb + first.rssKb / 2 + 8 * 1024);
    }
}

} // namespace
