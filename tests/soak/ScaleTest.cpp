// Both programs on a made-up /proc of a large system: 3,000 processes and
// 30,000 threads, more than the status buffer holds. The chain must keep, in
// this order, the user's processes with their program names, the kernel
// threads, then threads while they fit (those of user processes first); qv's
// tables must agree and ormic must draw the tree and show its dialogs.
#include "FakeProc.h"
#include "Files.h"
#include "ProgramRun.h"
#include "QvTables.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one snapshot takes of the buffer, as the README gives it.
constexpr std::size_t bufferSize = 65280;
constexpr std::size_t endBytes = 4, processBytes = 24, nameBytes = 15, threadBytes = 18;
constexpr unsigned long kernelThreadFlags = 0x00208040;

struct Scale {
    const char* what;
    int userProcesses;   // init included
    int threads;         // of all user processes together
    int kernelProcesses; // kthreadd and its workers, one thread each
};

void PrintTo(const Scale& scale, std::ostream* out) {
    *out << scale.what;
}

struct Expected {
    std::set<unsigned long> pids; // the processes kept
    std::size_t threads = 0;
    std::size_t processesLeftOut = 0;
};

struct LargeSystem {
    FakeProcTree tree;
    Expected expected;
};

std::string programName(int pid) {
    return "programme" + std::to_string(pid % 40);
}

// Kernel threads take the pids after kthreadd's (2), as on a booting
// system; user processes take 1 and the rest.
void build(const Scale& scale, LargeSystem* system) {
    std::vector<FakeProcess> users, kernel;
    users.push_back({.pid = 1, .name = "init", .parentPid = 0});
    kernel.push_back({.pid = 2, .name = "kthreadd", .parentPid = 0, .flags = kernelThreadFlags});
    for (int k = 1; k < scale.kernelProcesses; ++k)
        kernel.push_back({.pid = 2 + k,
                          .name = "kworker/" + std::to_string(k),
                          .parentPid = 2,
                          .sessionId = 0,
                          .flags = kernelThreadFlags});
    const int firstUser = 2 + scale.kernelProcesses;
    for (int u = 1; u < scale.userProcesses; ++u) {
        const int pid = firstUser + u - 1;
        // A parent among the earlier user processes: a tree, not a fan.
        const int parent = u < 10 ? 1 : firstUser + (u - 1) / 10 - 1;
        users.push_back({.pid = pid, .name = programName(pid), .parentPid = parent});
    }
    // Threads spread evenly, the first processes one more where they do not
    // divide.
    pid_t nextTid = 200000;
    for (std::size_t i = 0; i < users.size(); ++i) {
        const int count = scale.threads / scale.userProcesses +
                          (static_cast<int>(i) < scale.threads % scale.userProcesses ? 1 : 0);
        users[i].threads.push_back({.tid = users[i].pid});
        for (int t = 1; t < count; ++t)
            users[i].threads.push_back({.tid = nextTid++});
    }
    for (const FakeProcess& p : users)
        system->tree.add(p);
    for (const FakeProcess& p : kernel)
        system->tree.add(p);
    system->tree.setNewestPid(nextTid);

    // The rule, on the documented sizes: users in pid order while they fit,
    // then kernel threads while they fit, then threads while they fit.
    std::size_t used = endBytes;
    std::set<std::string> names;
    bool full = false;
    std::size_t userThreads = 0, kernelThreads = 0;
    auto keep = [&](const std::vector<FakeProcess>& group, std::size_t* threads) {
        for (const FakeProcess& p : group) {
            const std::size_t need =
                processBytes + (names.count(p.name) ? 0 : nameBytes + p.name.size());
            full = full || used + need > bufferSize;
            if (full) {
                ++system->expected.processesLeftOut;
                continue;
            }
            used += need;
            names.insert(p.name);
            system->expected.pids.insert(static_cast<unsigned long>(p.pid));
            *threads += p.threads.empty() ? 1 : p.threads.size();
        }
    };
    keep(users, &userThreads);
    keep(kernel, &kernelThreads);
    system->expected.threads =
        std::min((bufferSize - used) / threadBytes, userThreads + kernelThreads);
}

class LargeSystems : public testing::TestWithParam<Scale> {};

// One test per system for both programs: a large tree takes seconds to write.
TEST_P(LargeSystems, BothProgramsKeepTheRuleAndStayConsistent) {
    LargeSystem system;
    build(GetParam(), &system);
    const RunResult qv = runProgram(QV_PATH,
                                    {.arguments = {"-nt"},
                                     .set = {{"PROCSTATUS_PROC", system.tree.root}},
                                     .withoutPlatformSettings = true},
                                    StdoutMode::pipe, 120);
    ASSERT_EQ(qv.status, 0) << qv.err;
    const QvTablesCheck check = checkQvTables(qv.out);
    ASSERT_EQ(check.problem, "");

    std::set<unsigned long> shown;
    std::istringstream lines(qv.out);
    bool inTable = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("SID", 0) == 0) {
            inTable = true;
        } else if (inTable && line.empty()) {
            break;
        } else if (inTable) {
            unsigned long sid = 0, pid = 0;
            std::sscanf(line.c_str(), "%lx %lx", &sid, &pid);
            shown.insert(pid);
        }
    }
    EXPECT_EQ(shown, system.expected.pids);
    EXPECT_EQ(check.threads, system.expected.threads);
    // One line says what was left out.
    EXPECT_EQ(countLines(qv.err), 1) << qv.err;
    EXPECT_NE(qv.err.find("full"), std::string::npos) << qv.err;

    TempFolder folder("scale");
    const std::vector<std::string> script{"wait-paint",
                                          "click-text init",
                                          "dump " + (folder / "info.txt").string(),
                                          "key i",
                                          "dump " + (folder / "threads.txt").string(),
                                          "key Enter",
                                          "key Escape",
                                          "key F3"};
    {
        std::ofstream file(folder / "script.txt");
        for (const std::string& line : script)
            file << line << '\n';
    }
    const std::string output = (folder / "output.txt").string();
    const pid_t ormic = startProgram(ORMIC_PATH, {.set = {{"PM_BACKEND", "headless"},
                                                          {"PM_PROFILE", folder / "profile.ini"},
                                                          {"PM_SCRIPT", folder / "script.txt"},
                                                          {"PM_TRACE", folder / "trace.txt"},
                                                          {"PROCSTATUS_PROC", system.tree.root}},
                                                  .withoutPlatformSettings = true,
                                                  .outputFile = output,
                                                  .errorFile = output});
    ASSERT_EQ(waitForProgram(ormic, 120), 0) << readFile(output);

    // The first pass draws a label for processes of the snapshot and nothing
    // else.
    std::set<std::string> known{"init", "kthreadd"};
    for (int pid = 0; pid < 40; ++pid)
        known.insert(programName(pid));
    int labels = 0;
    std::istringstream trace(readFile(folder / "trace.txt"));
    for (std::string line; std::getline(trace, line);) {
        if (line == "end")
            break;
        if (line.rfind("text ", 0) != 0)
            continue;
        const std::string text =
            line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1);
        ++labels;
        EXPECT_TRUE(known.count(text) != 0 || text.rfind("kworker/", 0) == 0) << text;
    }
    EXPECT_GT(labels, 0);

    // init's counts and its thread list tell the same story.
    const std::vector<std::string> info = readLines(folder / "info.txt");
    const std::vector<std::string> threads = readLines(folder / "threads.txt");
    ASSERT_FALSE(info.empty());
    ASSERT_FALSE(threads.empty());
    EXPECT_EQ(info.front().rfind("window 303 ", 0), 0u) << info.front();
    EXPECT_EQ(threads.front().rfind("window 305 ", 0), 0u) << threads.front();
    std::string threadCount;
    for (const std::string& line : info)
        if (line.rfind("control 280 ", 0) == 0)
            threadCount = line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1);
    // The items of the thread list (the menu's follow their own control).
    int items = 0;
    bool inList = false;
    for (const std::string& line : threads) {
        if (line.rfind("item ", 0) != 0)
            inList = line.rfind("control 261 ", 0) == 0;
        else
            items += inList;
    }
    EXPECT_EQ(threadCount, std::to_string(items));

    const Scale& scale = GetParam();
    std::string warning = qv.err;
    if (!warning.empty() && warning.back() == '\n')
        warning.pop_back();
    std::cout << "scale " << scale.what << ": " << scale.userProcesses + scale.kernelProcesses
              << " processes, " << scale.threads + scale.kernelProcesses << " threads; qv showed "
              << shown.size() << " processes and " << check.threads << " threads ("
              << system.expected.processesLeftOut << " processes left out: \"" << warning
              << "\"); ormic drew " << labels << " labels, init's Threads dialog " << items
              << " threads\n";
}

INSTANTIATE_TEST_SUITE_P(Scales, LargeSystems,
                         testing::Values(Scale{"threads_cut", 1000, 10000, 100},
                                         Scale{"processes_cut", 2800, 29800, 200}),
                         [](const testing::TestParamInfo<Scale>& info) {
                             return std::string(info.param.what);
                         });

} // namespace
