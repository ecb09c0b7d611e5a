// qv's lists and both tables from any status buffer: the text must be one
// line per item under each heading, each line cut to the fields qv prints,
// and building and freeing the lists must end cleanly. The first byte picks
// a raw buffer or records laid out as a well-formed one.
#include "LaidOutBuffer.h"
#include "Lists.h"
#include "Output.h"
#include "Tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace qv;

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "tables fault: %s\n", what);
    std::abort();
}

// Standard output goes to a file in memory, read back after each input.
int captureStandardOutput() {
    static const int fd = [] {
        const int memory = memfd_create("qv-tables", 0);
        if (memory < 0 || dup2(memory, STDOUT_FILENO) < 0)
            fail("no file in memory for the output");
        return memory;
    }();
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        fail("cannot empty the output");
    return fd;
}

std::string capturedOutput(int fd) {
    std::string text;
    if (lseek(fd, 0, SEEK_SET) != 0)
        fail("cannot read the output");
    char chunk[65536];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    return text;
}

std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::vector<std::uint8_t> buffer = fuzzedBuffer(data, size);
    const StatusBufferView view{buffer.data(), buffer.size(), STATUS_SEGMENT_BASE};

    if (buildLists(view) != ListOutcome::ok || countThreads() != ListOutcome::ok) {
        freeLists();
        return 0;
    }
    nameProcesses(view);
    fillThreadOwners();
    std::size_t processes = 0;
    std::size_t threads = 0;
    std::size_t nameBytes = 0;
    for (const ProcessItem* p = processList; p != nullptr; p = p->next, ++processes)
        for (const char* c = p->name; *c != '\0'; ++c)
            if (*c == '\n')
                ++nameBytes; // a newline in a name makes an extra line
    for (const threadItem* t = threadList; t != nullptr; t = t->next, ++threads)
        for (const char* c = t->ownerName; *c != '\0'; ++c)
            if (*c == '\n')
                ++nameBytes;

    const int fd = captureStandardOutput();
    printProcessTable();
    printThreadTable();
    outFlush();
    const std::string text = capturedOutput(fd);
    // Headings and blank lines: 2 + 2 around the process table, 1 + 2 for threads.
    if (lines(text) != processes + threads + 7 + nameBytes)
        fail("the tables have the wrong number of lines");
    if (text.find("\nSID     PID    PPID   THR   CMD\n") != 0)
        fail("the process table does not start with its heading");
    // The widest line: the thread state, five numbers and a 29-character name.
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (end - start > 11 + 4 * 7 + 4 + ITEM_NAME_SIZE)
            fail("a line longer than its fields");
    freeLists();
    if (processList != nullptr || threadList != nullptr || moduleList != nullptr)
        fail("freeLists left items");
    return 0;
}
