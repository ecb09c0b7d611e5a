// The status call reading a stream of captures from PROCSTATUS_COMMAND,
// fed by shell scripts that this test writes: good captures, bad data, a
// capture cut short, a command that ends and one that never writes.
#include "BufferBuilder.h"
#include "DecodedChain.h"
#include "Files.h"
#include "ProgramRun.h"
#include "TempFolder.h"
#include "procstatus/DosQProcStatus.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Standard error of this process, and so of the command, goes to a file the
// test can read while the command runs.
struct ErrorsToFile {
    std::string path;
    int saved = -1;
    explicit ErrorsToFile(std::string file) : path(std::move(file)) {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~ErrorsToFile() {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    std::string text() const { return readFile(path); }
};

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A snapshot of one process, `pid`, named `name`.
std::string captureOf(std::uint16_t pid, const std::string& name) {
    BufferBuilder builder;
    builder.segmentBase = 0x2000; // not the caller's, so every offset is relocated
    builder.process(pid, 0, 1, 1);
    builder.module(1, name);
    builder.thread(pid, 1, 0x200, 2);
    builder.end();
    const std::vector<std::uint8_t> file = builder.capture();
    return std::string(file.begin(), file.end());
}

// Children of this process that have ended and not been reaped.
int zombieChildren() {
    int zombies = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string stat = readFile(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent == getpid() && state == 'Z')
            ++zombies;
    }
    return zombies;
}

// This process's open descriptors.
std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator()));
}

struct Call {
    std::uint16_t code = 0;
    std::string name; // of the one process, when the call succeeded
};

class CommandSource : public testing::Test {
  protected:
    TempFolder folder{"command-source"};
    std::vector<std::uint8_t> segment = std::vector<std::uint8_t>(65536);

    void TearDown() override { unsetenv("PROCSTATUS_COMMAND"); }

    std::string at(const std::string& name) const { return (folder / name).string(); }

    // The command is `sh SCRIPT`, the script written with DIR standing for
    // the test's folder.
    void useScript(std::string script) {
        for (std::size_t p = script.find("DIR"); p != std::string::npos; p = script.find("DIR", p))
            script.replace(p, 3, folder.path.string());
        std::ofstream(at("feed")) << script;
        setenv("PROCSTATUS_COMMAND", ("sh " + at("feed")).c_str(), 1);
    }

    Call call() {
        Call result;
        result.code = DosQProcStatus(FarPointer{segment.data(), 256}, STATUS_BUFFER_SIZE);
        if (result.code == PROCSTATUS_NO_ERROR) {
            const DecodedChain chain =
                decodeChain(StatusBufferView{segment.data() + 256, STATUS_BUFFER_SIZE, 256});
            EXPECT_EQ(chain.end, ChainEnd::endRecord);
            EXPECT_EQ(chain.order, "PMT");
            if (!chain.processes.empty())
                result.name = chain.nameOf(chain.processes[0].pid);
        }
        return result;
    }

    // Calls until one satisfies `condition`; counts the calls that failed
    // on the way. False when none did within a generous limit.
    bool callUntil(const std::function<bool(const Call&)>& condition, int* failures = nullptr,
                   std::vector<std::string>* names = nullptr) {
        return waitUntil([&] {
            const Call c = call();
            if (c.code != PROCSTATUS_NO_ERROR && failures != nullptr)
                ++*failures;
            if (c.code == PROCSTATUS_NO_ERROR && names != nullptr &&
                (names->empty() || names->back() != c.name))
                names->push_back(c.name);
            return condition(c);
        });
    }
};

TEST_F(CommandSource, FollowsTheStreamThroughBadDataAHalfCaptureAndRestarts) {
    std::ofstream(at("a.cap")) << captureOf(11, "alpha");
    std::ofstream(at("b.cap")) << captureOf(22, "bravo");
    std::ofstream(at("c.cap")) << captureOf(33, "charlie");
    // Each run counts itself; the test opens each gate when it has seen what
    // came before it.
    useScript(R"sh(
n=$(cat DIR/runs 2>/dev/null || echo 0); n=$((n + 1)); echo $n > DIR/runs
gate() { while [ ! -e DIR/$1 ]; do sleep 0.02; done; }
case $n in
1) cat DIR/a.cap; gate go1; cat DIR/b.cap; gate go2; printf 'this is no capture at all' ;;
2) gate go3; head -c 40 DIR/c.cap ;;
*) gate go4; cat DIR/c.cap; gate never ;;
esac
)sh");
    ErrorsToFile errors(at("errors.txt"));

    const Call first = call();
    ASSERT_EQ(first.code, PROCSTATUS_NO_ERROR) << errors.text();
    EXPECT_EQ(first.name, "alpha");
    const std::size_t openWhileTheFirstRuns = openDescriptors();

    std::vector<std::string> names{"alpha"};
    std::ofstream(at("go1")).close();
    ASSERT_TRUE(callUntil([](const Call& c) { return c.name == "bravo"; }, nullptr, &names));
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "bravo"})) << "newest first, no going back";

    std::ofstream(at("go2")).close();
    int badDataFailures = 0;
    ASSERT_TRUE(
        callUntil([](const Call& c) { return c.code != PROCSTATUS_NO_ERROR; }, &badDataFailures));
    EXPECT_EQ(call().code, PROCSTATUS_ERROR_BAD_CAPTURE);
    ASSERT_TRUE(waitUntil([&] {
        call();
        return readFile(at("runs")) == "2\n";
    })) << "the command was not started again";
    EXPECT_NE(call().code, PROCSTATUS_NO_ERROR) << "nothing good came since the bad data";

    std::ofstream(at("go3")).close();
    ASSERT_TRUE(waitUntil([&] {
        call();
        return errors.text().find("in the middle of a capture") != std::string::npos;
    })) << errors.text();
    int halfFailures = 0;
    for (int i = 0; i < 3; ++i)
        halfFailures += call().code != PROCSTATUS_NO_ERROR;

    std::ofstream(at("go4")).close();
    ASSERT_TRUE(callUntil([](const Call& c) { return c.name == "charlie"; }));
    EXPECT_EQ(call().name, "charlie") << "a running command's newest capture answers every call";
    EXPECT_EQ(readFile(at("runs")), "3\n");

    // Each reason once, however many calls failed for it.
    const std::string said = errors.text();
    EXPECT_EQ(occurrences(said, "procstatus: the command \"sh " + at("feed") +
                                    "\" sent something that is not a capture: "
                                    "not a capture file (bad magic); starting it again\n"),
              1)
        << said;
    EXPECT_EQ(occurrences(said, "ended in the middle of a capture; starting it again\n"), 1)
        << said;
    EXPECT_EQ(occurrences(said, "procstatus:"), 2) << said;
    EXPECT_EQ(halfFailures, 3);
    EXPECT_EQ(zombieChildren(), 0) << "every ended run is reaped";
    EXPECT_EQ(openDescriptors(), openWhileTheFirstRuns) << "every ended run's pipe is closed";
}

// Output shorter than a capture's header is judged by what it holds: a
// line of text (a shell's or ssh's message, a wrong command's output) is no
// capture; only the start of one is a capture cut short.
TEST_F(CommandSource, ShortOutputIsNoCaptureUnlessItStartsLikeOne) {
    struct Case {
        const char* script;
        const char* reason;
    };
    const Case cases[] = {
        {"echo hi\n", "sent something that is not a capture: not a capture file (bad magic)"},
        {"printf P\n", "ended in the middle of a capture"},
        {"printf PROCSNAP\n", "ended in the middle of a capture"},
        {"printf PROCSNAX\n",
         "sent something that is not a capture: not a capture file (bad magic)"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A command of its own for each case: each reason is told once per
        // command.
        const std::string feed = at("feed" + std::to_string(++number));
        std::ofstream(feed) << c.script;
        setenv("PROCSTATUS_COMMAND", ("sh " + feed).c_str(), 1);
        ErrorsToFile errors(at("errors" + std::to_string(number) + ".txt"));
        ASSERT_TRUE(waitUntil([&] {
            call();
            return !errors.text().empty();
        }));
        EXPECT_EQ(errors.text(), "procstatus: the command \"sh " + feed + "\" " + c.reason +
                                     "; starting it again\n");
    }
}

TEST_F(CommandSource, ACommandThatNeverWritesFailsTheCallsWithoutHangingThem) {
    useScript("exec sleep 600\n");
    ErrorsToFile errors(at("errors.txt"));
    // No time is measured: the calls return, and fail.
    EXPECT_EQ(call().code, PROCSTATUS_ERROR_READ);
    EXPECT_EQ(call().code, PROCSTATUS_ERROR_READ);
    EXPECT_EQ(errors.text(),
              "procstatus: the command \"sh " + at("feed") + "\" sent no capture within 2 s\n");
}

TEST_F(CommandSource, ACaptureThatCameBeforeTheEndIsStillReturnedOnce) {
    std::ofstream(at("a.cap")) << captureOf(11, "alpha");
    std::ofstream(at("b.cap")) << captureOf(22, "bravo");
    useScript(R"sh(
n=$(cat DIR/runs 2>/dev/null || echo 0); n=$((n + 1)); echo $n > DIR/runs
gate() { while [ ! -e DIR/$1 ]; do sleep 0.02; done; }
if [ $n = 1 ]; then cat DIR/a.cap; gate go1; cat DIR/b.cap; exit 3; fi
gate never
)sh");
    ErrorsToFile errors(at("errors.txt"));
    ASSERT_EQ(call().name, "alpha") << errors.text();
    // bravo comes, then the end; no call sees either until the command has
    // been started again, long after both.
    std::ofstream(at("go1")).close();
    ASSERT_TRUE(waitUntil([&] { return readFile(at("runs")) == "2\n"; }));
    const Call late = call();
    EXPECT_EQ(late.code, PROCSTATUS_NO_ERROR);
    EXPECT_EQ(late.name, "bravo");
    EXPECT_EQ(call().code, PROCSTATUS_ERROR_READ);
    EXPECT_EQ(call().code, PROCSTATUS_ERROR_READ);
    EXPECT_EQ(errors.text(), "procstatus: the command \"sh " + at("feed") +
                                 "\" ended with status 3; starting it again\n");
}

// The command is the shell's command text even when it starts with a dash,
// never an option of the shell.
TEST_F(CommandSource, ACommandStartingWithADashIsRunAsACommand) {
    std::ofstream(at("a.cap")) << captureOf(11, "alpha");
    setenv("PROCSTATUS_COMMAND",
           ("-no-such-program 2>/dev/null; cat " + at("a.cap") + "; exec sleep 600").c_str(), 1);
    EXPECT_EQ(call().name, "alpha");
}

TEST_F(CommandSource, TheCommandRunsAloneInItsOwnSession) {
    std::ofstream(at("a.cap")) << captureOf(11, "alpha");
    // This process ignores SIGPIPE, as qv does; the command must not.
    std::signal(SIGPIPE, SIG_IGN);
    const int null = open("/dev/null", O_RDONLY);
    const int stray = fcntl(null, F_DUPFD, 100); // not close-on-exec
    close(null);
    useScript(R"sh(
{
  echo "command=${PROCSTATUS_COMMAND-unset}"
  echo "stdin=$(readlink /proc/$$/fd/0)"
  for fd in /proc/$$/fd/*; do printf '%s ' "${fd##*/}"; done; echo
  grep SigIgn /proc/$$/status
  cat /proc/$PPID/stat
} > DIR/probe.txt
cat DIR/a.cap
exec sleep 600
)sh");
    const Call first = call();
    close(stray);
    std::signal(SIGPIPE, SIG_DFL);
    ASSERT_EQ(first.code, PROCSTATUS_NO_ERROR);

    const std::vector<std::string> probe = readLines(at("probe.txt"));
    ASSERT_EQ(probe.size(), 5u) << readFile(at("probe.txt"));
    EXPECT_EQ(probe[0], "command=unset");
    EXPECT_EQ(probe[1], "stdin=/dev/null");
    // The shell holds descriptors of its own; none of ours.
    ASSERT_GE(stray, 100);
    EXPECT_EQ((" " + probe[2]).find(" " + std::to_string(stray) + " "), std::string::npos)
        << probe[2];
    const unsigned long ignored =
        std::stoul(probe[3].substr(probe[3].find_last_of(" \t") + 1), nullptr, 16);
    EXPECT_EQ(ignored & (1ul << (SIGPIPE - 1)), 0u) << probe[3];
    // The shell that runs the command (the script's parent) is this
    // process's child and leads a session of its own.
    std::istringstream stat(probe[4].substr(probe[4].rfind(')') + 2));
    std::string state, parent, group, session;
    stat >> state >> parent >> group >> session;
    EXPECT_EQ(session, probe[4].substr(0, probe[4].find(' ')));
    EXPECT_EQ(parent, std::to_string(getpid()));
}

} // namespace
