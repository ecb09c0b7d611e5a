#include "ProcReader.h"

#include "StatLine.h"
#include "TaskMapping.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A stat line is well under this; a longer one is cut and still parses.
constexpr std::size_t STAT_LINE_MAX = 2048;
constexpr std::size_t DIRENT_BUFFER = 16384;
constexpr int PID_DIGITS_MAX = 10;

// Owns one descriptor.
struct Descriptor {
    int fd;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0)
            close(fd);
    }
};

// The numeric value of a directory entry name, or -1 for any other name.
pid_t numericName(const char* name) {
    if (*name < '1' || *name > '9')
        return -1;
    long value = 0;
    for (int length = 0; name[length] != '\0'; ++length) {
        if (name[length] < '0' || name[length] > '9' || length == PID_DIGITS_MAX)
            return -1;
        value = value * 10 + (name[length] - '0');
    }
    return value > 0x7FFFFFFF ? -1 : static_cast<pid_t>(value);
}

// "NAME/SUFFIX" into `out`; NAME is a numeric entry name, so it is short.
struct EntryPath {
    char text[PID_DIGITS_MAX + 8];
    EntryPath(const char* name, const char* suffix) {
        const std::size_t nameLength = std::strlen(name);
        std::memcpy(text, name, nameLength);
        text[nameLength] = '/';
        std::strcpy(text + nameLength + 1, suffix);
    }
};

// Reads and parses the stat file at `path` relative to `directory`.
bool readStat(int directory, const char* path, StatFields* out) {
    Descriptor file(openat(directory, path, O_RDONLY | O_CLOEXEC));
    if (file.fd < 0)
        return false;
    char line[STAT_LINE_MAX];
    std::size_t length = 0;
    while (length < sizeof line) {
        const ssize_t got = read(file.fd, line + length, sizeof line - length);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    return parseStatLine(line, length, out);
}

// Calls `visit(pid_t)` for every numeric entry of the open directory.
template <typename Visit> bool listNumericEntries(int directory, Visit&& visit) {
    alignas(8) char buffer[DIRENT_BUFFER];
    for (;;) {
        const ssize_t got = getdents64(directory, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const pid_t id = numericName(entry->d_name);
            if (id > 0)
                visit(id, entry->d_name);
        }
    }
}

// Reads the threads of `process` into the snapshot's thread list. False when
// the process has gone meanwhile.
bool readThreads(int root, const char* pidName, ProcessEntry* process, LiveSnapshot* out) {
    const EntryPath path(pidName, "task");
    Descriptor tasks(openat(root, path.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (tasks.fd < 0)
        return false;
    process->firstThread = static_cast<std::uint32_t>(out->threads.size());
    bool mainSeen = false;
    bool allDead = true;
    const bool listed = listNumericEntries(tasks.fd, [&](pid_t tid, const char* tidName) {
        const EntryPath statPath(tidName, "stat");
        StatFields fields;
        if (!readStat(tasks.fd, statPath.text, &fields))
            return;
        const std::uint16_t state = threadStateCode(fields.state);
        if (state != THREAD_STATE_ZOMBIE)
            allDead = false;
        if (tid == process->pid)
            mainSeen = true;
        out->threads.push_back(
            ThreadEntry{tid, state, priorityWord(fields.policy, fields.nice, fields.rtPriority)});
    });
    if (!listed || !mainSeen) {
        out->threads.resize(process->firstThread);
        return false;
    }
    process->threadCount = static_cast<std::uint32_t>(out->threads.size() - process->firstThread);
    process->zombie = process->zombie && allDead;
    const pid_t mainTid = process->pid;
    std::sort(out->threads.begin() + process->firstThread, out->threads.end(),
              [mainTid](const ThreadEntry& a, const ThreadEntry& b) {
                  if ((a.tid == mainTid) != (b.tid == mainTid))
                      return a.tid == mainTid;
                  return a.tid < b.tid;
              });
    return true;
}

} // namespace

bool readLiveSnapshot(const char* root, LiveSnapshot* out) {
    out->processes.clear();
    out->threads.clear();
    out->names.clear();
    Descriptor rootDir(open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rootDir.fd < 0)
        return false;
    const bool listed = listNumericEntries(rootDir.fd, [&](pid_t pid, const char* pidName) {
        const EntryPath path(pidName, "stat");
        StatFields fields;
        if (!readStat(rootDir.fd, path.text, &fields))
            return;
        ProcessEntry process{};
        process.pid = pid;
        process.parentPid = fields.parentPid;
        process.sessionId = fields.sessionId;
        process.startTime = fields.startTime;
        process.zombie = threadStateCode(fields.state) == THREAD_STATE_ZOMBIE;
        if (!readThreads(rootDir.fd, pidName, &process, out))
            return;
        process.nameStart = static_cast<std::uint32_t>(out->names.size());
        process.nameLength = static_cast<std::uint32_t>(fields.nameLength);
        out->names.insert(out->names.end(), fields.name, fields.name + fields.nameLength);
        out->processes.push_back(process);
    });
    if (!listed)
        return false;
    std::sort(out->processes.begin(), out->processes.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return true;
}
