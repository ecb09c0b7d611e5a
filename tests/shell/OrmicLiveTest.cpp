// The real ormic on the live system, compared with what qv lists and with
// processes this test starts and ends.
#include "OrmicSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ListedProcess {
    unsigned pid, parentPid;
    std::string name;
    bool operator<(const ListedProcess& other) const {
        return std::tie(pid, parentPid, name) < std::tie(other.pid, other.parentPid, other.name);
    }
};

// Names lower-cased, as ormic shows them. A process without a program is
// "(kernal)" to qv and "(kernel)" or "-zombie-" to ormic. Kernel workers
// rename themselves after the work they do ("kworker/0:1-events", or with a
// "+" while they rescue a queue), so only their first part counts.
std::string comparable(std::string text) {
    if (text == "(kernal)" || text == "(kernel)" || text == "-zombie-")
        return "(no program)";
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    if (text.rfind("kworker/", 0) == 0)
        text = text.substr(0, text.find_first_of("-+"));
    return text;
}

// The process table of `qv -n`: SID, PID, PPID (hexadecimal), THR, CMD.
std::set<ListedProcess> qvProcesses(const TempFolder& folder) {
    const std::filesystem::path output = folder / "qv.txt";
    const pid_t pid = startProgram(QV_PATH, {.arguments = {"-n"},
                                             .withoutPlatformSettings = true,
                                             .outputFile = output.string(),
                                             .errorFile = output.string()});
    EXPECT_EQ(waitForProgram(pid), 0);
    std::set<ListedProcess> processes;
    std::istringstream lines(readFile(output));
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (line.rfind("SID", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable)
            continue;
        if (line.empty())
            break;
        std::istringstream words(line);
        std::string sid, pidText, parentText, threads;
        words >> sid >> pidText >> parentText >> threads;
        std::string name;
        std::getline(words, name);
        name.erase(0, name.find_first_not_of(' '));
        processes.insert({static_cast<unsigned>(std::stoul(pidText, nullptr, 16)),
                          static_cast<unsigned>(std::stoul(parentText, nullptr, 16)),
                          comparable(name)});
    }
    return processes;
}

// Whether the process is one of the kernel's own threads (PF_KTHREAD in
// field 9 of its stat line); false once it is gone.
bool isKernelThread(unsigned pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int number = 3; number < 9 && fields >> field; ++number) {
    }
    unsigned long flags = 0;
    fields >> flags;
    return (flags & 0x00200000) != 0;
}

struct LiveComparison {
    std::set<ListedProcess> before, after, stable;
    std::set<unsigned> kernelThreads; // of the stable ones
};

// Lists the system with qv before and after one run of ormic with these
// options; processes alive at both listings were in ormic's snapshot.
LiveComparison compareWithQv(OrmicSession& session, const std::vector<std::string>& options) {
    LiveComparison live;
    session.setProfile("INTERVAL", shortBytes(3600));
    live.before = qvProcesses(session.folder);
    session.start({"wait-paint", "key F3"}, options);
    EXPECT_EQ(session.finish(), 0) << readFile(session.output());
    live.after = qvProcesses(session.folder);
    std::set_intersection(live.before.begin(), live.before.end(), live.after.begin(),
                          live.after.end(), std::inserter(live.stable, live.stable.begin()));
    for (const ListedProcess& process : live.stable)
        if (isKernelThread(process.pid))
            live.kernelThreads.insert(process.pid);
    return live;
}

TEST(OrmicLive, ShowsALabelForEveryUserProcessThatQvListsAndNoKernelThread) {
    OrmicSession session;
    const LiveComparison live = compareWithQv(session, {});
    ASSERT_FALSE(live.before.empty());

    // Of the user's processes, those whose parents all were in the snapshot
    // stand in the tree; a process whose parent is a kernel thread stands as
    // a root.
    std::map<unsigned, const ListedProcess*> byPid;
    for (const ListedProcess& process : live.stable)
        byPid[process.pid] = &process;
    std::map<std::string, int> required;
    for (const ListedProcess& process : live.stable) {
        if (live.kernelThreads.count(process.pid) != 0)
            continue;
        const ListedProcess* step = &process;
        for (int guard = 0; step != nullptr && step->parentPid != 0 &&
                            live.kernelThreads.count(step->parentPid) == 0 && guard < 10000;
             ++guard) {
            const auto parent = byPid.find(step->parentPid);
            step = parent == byPid.end() ? nullptr : parent->second;
        }
        if (step != nullptr)
            ++required[process.name];
    }
    ASSERT_FALSE(required.empty());

    const PaintPass pass = session.passes().at(0);
    std::map<std::string, int> drawn;
    for (const TracedText& text : pass.texts)
        ++drawn[comparable(text.text)];
    for (const auto& [name, count] : required)
        EXPECT_GE(drawn[name], count) << name;

    // A kernel thread's name is drawn only as often as user processes have it.
    std::map<std::string, int> userNames;
    for (const std::set<ListedProcess>* listing : {&live.before, &live.after}) {
        std::map<std::string, int> counted;
        for (const ListedProcess& process : *listing) {
            if (live.kernelThreads.count(process.pid) == 0)
                ++counted[process.name];
        }
        for (const auto& [name, count] : counted)
            userNames[name] = std::max(userNames[name], count);
    }
    for (const ListedProcess& process : live.stable) {
        if (live.kernelThreads.count(process.pid) != 0) {
            EXPECT_LE(drawn[process.name], userNames[process.name])
                << "kernel thread " << process.name << " drawn";
        }
    }

    std::set<std::string> listed{"ormic"};
    for (const ListedProcess& process : live.before)
        listed.insert(process.name);
    for (const ListedProcess& process : live.after)
        listed.insert(process.name);
    // A process that started and ended between the two listings (other tests
    // run beside this one) may be drawn without qv seeing it; a few such names
    // are churn, many would mean invented labels.
    std::string unknown;
    int unknownCount = 0, drawnCount = 0;
    for (const auto& [name, count] : drawn) {
        drawnCount += count;
        if (listed.count(name) == 0) {
            unknownCount += count;
            unknown += " " + name;
        }
    }
    EXPECT_LE(unknownCount, std::max(3, drawnCount / 10)) << "drawn but never listed:" << unknown;
}

TEST(OrmicLive, WithTheOptionKEveryKernelThreadIsDrawnToo) {
    OrmicSession session;
    const LiveComparison live = compareWithQv(session, {"/K"});
    if (live.kernelThreads.empty())
        GTEST_SKIP() << "no kernel threads in this pid namespace";
    const PaintPass pass = session.passes().at(0);
    std::map<std::string, int> drawn;
    for (const TracedText& text : pass.texts)
        ++drawn[comparable(text.text)];
    std::map<std::string, int> required;
    for (const ListedProcess& process : live.stable) {
        if (live.kernelThreads.count(process.pid) != 0)
            ++required[process.name];
    }
    for (const auto& [name, count] : required)
        EXPECT_GE(drawn[name], count) << name;
}

TEST(OrmicLive, StartedProcessAppearsAndEndedOneDisappears) {
    OrmicSession session;
    // A copy of sleep under a name of its own, short enough for the system
    // to keep whole.
    const std::string name = "ormzz" + std::to_string(getpid() % 100000);
    const std::filesystem::path program = session.folder / name;
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    session.setProfile("INTERVAL", shortBytes(1));
    session.start({});
    ASSERT_TRUE(session.waitForPasses(1)) << readFile(session.output());
    ASSERT_EQ(session.passes().at(0).text(name), nullptr);

    std::size_t before = session.passes().size();
    const pid_t sleeper =
        startProgram(program.string(), {.arguments = {"60"}, .withoutPlatformSettings = true});
    const long shown = session.waitForPass(
        before, [&](const PaintPass& pass) { return pass.text(name) != nullptr; }, 15);
    ASSERT_GE(shown, 0) << "the new process was never drawn";
    // The first timed pass after the start shows it; one more may have been
    // under way when the process started.
    EXPECT_LE(static_cast<std::size_t>(shown), before + 2);

    before = session.passes().size();
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
    const long gone = session.waitForPass(
        before, [&](const PaintPass& pass) { return pass.drew() && pass.text(name) == nullptr; },
        15);
    ASSERT_GE(gone, 0) << "the ended process stayed in the picture";
    EXPECT_LE(static_cast<std::size_t>(gone), before + 2);
}

// A copy of sleep under a name of its own, short enough for the system to
// keep whole, started for the length of a test.
struct NamedSleeper {
    std::string name;
    pid_t pid = -1;
    NamedSleeper(const OrmicSession& session, const std::string& programName) : name(programName) {
        const std::filesystem::path program = session.folder / name;
        std::filesystem::copy_file("/bin/sleep", program);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        pid =
            startProgram(program.string(), {.arguments = {"60"}, .withoutPlatformSettings = true});
    }
    ~NamedSleeper() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

std::string hexadecimal(pid_t pid) {
    std::ostringstream text;
    text << "0x" << std::hex << pid;
    return text.str();
}

// The Process Information dialog that a Find of the sleeper's id opened.
TEST(OrmicLive, FindByDecimalAndHexadecimalIdOpensThatProcess) {
    OrmicSession session;
    session.setProfile("INTERVAL", shortBytes(3600));
    const NamedSleeper sleeper(session, "ormid" + std::to_string(getpid() % 100000));
    const std::string decimal = std::to_string(sleeper.pid);
    const std::filesystem::path byDecimal = session.folder / "decimal.txt";
    const std::filesystem::path byHex = session.folder / "hex.txt";
    std::vector<std::string> script = {
        "wait-paint", "key Ctrl+F", "type " + decimal, "key Enter", "dump " + byDecimal.string(),
        "key Escape", "key Ctrl+F"};
    script.insert(script.end(), decimal.size(), "key Backspace");
    script.insert(script.end(), {"type " + hexadecimal(sleeper.pid), "key Enter",
                                 "dump " + byHex.string(), "key Escape", "key F3"});
    session.start(script);
    ASSERT_EQ(session.finish(), 0) << readFile(session.output());
    for (const auto& dump : {byDecimal, byHex}) {
        SCOPED_TRACE(dump.filename().string());
        const std::string text = readFile(dump);
        EXPECT_EQ(text.rfind("window 303 ", 0), 0u) << text;
        EXPECT_NE(text.find("control 281 static \"" + sleeper.name + "\""), std::string::npos)
            << text;
        EXPECT_NE(text.find("control 282 static \"" + decimal + "\""), std::string::npos) << text;
    }
}

TEST(OrmicLive, AProcessStartedAfterTheFindIsHighlightedAtTheNextRefresh) {
    OrmicSession session;
    const std::string base = "ormfd" + std::to_string(getpid() % 100000);
    const NamedSleeper first(session, base + "a");
    session.setProfile("INTERVAL", shortBytes(1));
    const std::filesystem::path info = session.folder / "info.txt";
    // One match: its information opens at once, and Escape closes it.
    session.start({"wait-paint", "key Ctrl+F", "type " + base, "key Enter", "dump " + info.string(),
                   "key Escape", "key Alt+O", "key i"});
    // The main window is dumped last: once it is in the file, the dialog
    // above it is too.
    ASSERT_TRUE(waitUntil([&] {
        return std::filesystem::exists(info) &&
               readFile(info).find("window 256 ") != std::string::npos;
    })) << readFile(session.output());
    EXPECT_NE(readFile(info).find("control 281 static \"" + first.name + "\""), std::string::npos)
        << readFile(info);
    const std::string firstLabel = first.name + " " + std::to_string(first.pid);
    const long shown = session.waitForPass(0, [&](const PaintPass& pass) {
        const TracedText* text = pass.text(firstLabel);
        return text != nullptr && text->colour == "#492400";
    });
    ASSERT_GE(shown, 0) << "the match was never highlighted with its id";

    const std::size_t before = session.passes().size();
    const NamedSleeper second(session, base + "b");
    const std::string secondLabel = second.name + " " + std::to_string(second.pid);
    const long later = session.waitForPass(
        before, [&](const PaintPass& pass) { return pass.text(secondLabel) != nullptr; }, 15);
    ASSERT_GE(later, 0) << "the new process was never drawn";
    const PaintPass pass = session.passes()[static_cast<std::size_t>(later)];
    for (const std::string& label : {firstLabel, secondLabel}) {
        const TracedText* text = pass.text(label);
        ASSERT_NE(text, nullptr) << label;
        EXPECT_EQ(text->colour, "#492400") << label;
    }
    const TracedText* ormic = pass.text("ormic " + std::to_string(session.pid));
    ASSERT_NE(ormic, nullptr);
    EXPECT_NE(ormic->colour, "#492400");
}

// Another machine's tree, as ssh would bring it: here a local procsnap
// streams the snapshots. The tree is the live one, and it follows the
// system as a local source does.
TEST(OrmicLive, ACommandSourceDrawsTheLiveTreeAndFollowsIt) {
    OrmicSession session;
    const std::string name = "ormrm" + std::to_string(getpid() % 100000);
    const std::filesystem::path program = session.folder / name;
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    session.environment["PROCSTATUS_COMMAND"] = std::string("'") + PROCSNAP_PATH + "' --every 1 -";
    session.setProfile("INTERVAL", shortBytes(1));
    session.start({"wait-paint", "dump " + (session.folder / "dump.txt").string()});
    ASSERT_TRUE(session.waitForPasses(1)) << readFile(session.output());
    const long first = session.waitForPass(0, [](const PaintPass& pass) {
        return pass.text("ormic") != nullptr && pass.text("procsnap") != nullptr;
    });
    ASSERT_GE(first, 0) << "the tree never showed ormic and its procsnap";
    EXPECT_EQ(session.passes().at(static_cast<std::size_t>(first)).text(name), nullptr);

    std::size_t before = session.passes().size();
    const pid_t sleeper =
        startProgram(program.string(), {.arguments = {"60"}, .withoutPlatformSettings = true});
    const long shown = session.waitForPass(
        before, [&](const PaintPass& pass) { return pass.text(name) != nullptr; }, 20);
    EXPECT_GE(shown, 0) << "the new process was never drawn";

    before = session.passes().size();
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
    const long gone = session.waitForPass(
        before, [&](const PaintPass& pass) { return pass.drew() && pass.text(name) == nullptr; },
        20);
    EXPECT_GE(gone, 0) << "the ended process stayed in the picture";

    // The frame keeps the title it is given, whatever the source.
    const std::vector<std::string> dump = readLines(session.folder / "dump.txt");
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.front().substr(dump.front().find(' ', 7)), " \"\"");
    session.stop();
    EXPECT_EQ(readFile(session.output()), "") << "no failure, no message";
}

} // namespace
