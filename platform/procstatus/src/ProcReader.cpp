#include "ProcReader.h"

#include "StatLine.h"
#include "TaskMapping.h"
#include "platform/Owned.h"
#include "procstatus/DosQProcStatus.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stat line is well under this; a longer one is cut and still parses.
constexpr std::size_t STAT_LINE_MAX = 2048;
constexpr std::size_t DIRENT_BUFFER = 16384;
constexpr int PID_DIGITS_MAX = 10;
// Descriptors left for the rest of the program when the cache is full.
constexpr rlim_t FD_RESERVE = 256;

// The task flag of the kernel's own threads (PF_KTHREAD).
constexpr unsigned long KERNEL_THREAD_FLAG = 0x00200000;

// kthreadd, the parent of every kernel thread, carries the flag on today's
// kernels; older ones knew it only by its name and its place below no parent.
bool isKernelThread(const StatFields& fields) {
    return (fields.flags & KERNEL_THREAD_FLAG) != 0 ||
           (fields.parentPid == 0 && std::strcmp(fields.name, "kthreadd") == 0);
}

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

// Builds relative paths such as "123/task/456/stat" without allocating.
struct Path {
    char text[64];
    std::size_t length = 0;
    Path& number(pid_t value) {
        char digits[PID_DIGITS_MAX + 1];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (count > 0)
            text[length++] = digits[--count];
        text[length] = '\0';
        return *this;
    }
    Path& part(const char* piece) {
        const std::size_t size = std::strlen(piece);
        std::memcpy(text + length, piece, size + 1);
        length += size;
        return *this;
    }
};

bool readStatAt(int fd, StatFields* out) {
    char line[STAT_LINE_MAX];
    ssize_t got;
    do
        got = pread(fd, line, sizeof line, 0);
    while (got < 0 && errno == EINTR);
    return got > 0 && parseStatLine(line, static_cast<std::size_t>(got), out);
}

void closeProcess(CachedProcess* process) {
    process->statFd.reset();
    process->others.clear();
}

// Reads the stat file at `path` relative to `directory`; keeps the descriptor
// in `kept`, when given, while the budget allows.
bool openAndReadStat(ProcCache* cache, int directory, const char* path, StatFields* out,
                     CachedFd* kept) {
    UniqueFd fd(openat(directory, path, O_RDONLY | O_CLOEXEC));
    if (!fd)
        return false;
    const bool read = readStatAt(fd.get(), out);
    if (read && kept != nullptr && cache->openFds < cache->fdBudget)
        *kept = CachedFd(std::move(fd), &cache->openFds);
    return read;
}

// Calls `visit(id)` for every numeric entry of the open directory `name`,
// from its start.
template <typename Visit>
Status listNumericEntries(int directory, const char* name, Visit&& visit) {
    if (lseek(directory, 0, SEEK_SET) < 0)
        return Status::fromErrno(std::string("cannot read ") + name);
    alignas(8) char buffer[DIRENT_BUFFER];
    for (;;) {
        const ssize_t got = getdents64(directory, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Status::fromErrno(std::string("cannot read ") + name);
        }
        if (got == 0)
            return Status::success();
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const pid_t id = numericName(entry->d_name);
            if (id > 0)
                visit(id);
        }
    }
}

ThreadEntry threadEntry(pid_t tid, const StatFields& fields) {
    return ThreadEntry{tid, threadStateCode(fields.state),
                       priorityWord(fields.policy, fields.nice, fields.rtPriority)};
}

// Rereads the threads met last time. False when the set may have changed: a
// thread is gone, or the process counts another number of them.
bool rereadKnownThreads(ProcCache* cache, const CachedProcess& process, int threadCount,
                        LiveSnapshot* out) {
    if (process.others.size() + 1 != static_cast<std::size_t>(threadCount))
        return false;
    for (const CachedThread& thread : process.others) {
        StatFields fields;
        bool read;
        if (thread.statFd) {
            read = readStatAt(thread.statFd.get(), &fields);
        } else {
            Path path;
            path.number(process.pid).part("/task/").number(thread.tid).part("/stat");
            read = openAndReadStat(cache, cache->rootFd.get(), path.text, &fields, nullptr);
        }
        if (!read)
            return false;
        out->threads.push_back(threadEntry(thread.tid, fields));
    }
    return true;
}

// Lists the process's task directory afresh. False when the process has gone.
bool relistThreads(ProcCache* cache, CachedProcess* process, std::vector<CachedThread>* scratch,
                   LiveSnapshot* out) {
    Path path;
    path.number(process->pid).part("/task");
    const UniqueFd tasks(
        openat(cache->rootFd.get(), path.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!tasks)
        return false;
    scratch->clear();
    const Status listed = listNumericEntries(tasks.get(), path.text, [&](pid_t tid) {
        if (tid != process->pid)
            scratch->push_back(CachedThread{tid, {}});
    });
    if (!listed)
        return false;
    std::sort(scratch->begin(), scratch->end(),
              [](const CachedThread& a, const CachedThread& b) { return a.tid < b.tid; });

    // Both lists ascend: take over the descriptors of threads still there.
    auto old = process->others.begin();
    std::size_t kept = 0;
    for (CachedThread& thread : *scratch) {
        while (old != process->others.end() && old->tid < thread.tid)
            (old++)->statFd.reset();
        StatFields fields;
        bool read = false;
        if (old != process->others.end() && old->tid == thread.tid && old->statFd) {
            read = readStatAt(old->statFd.get(), &fields);
            if (read)
                thread.statFd = std::move(old->statFd);
            else
                old->statFd.reset();
        }
        if (!read) {
            Path statPath;
            statPath.number(thread.tid).part("/stat");
            read = openAndReadStat(cache, tasks.get(), statPath.text, &fields, &thread.statFd);
        }
        if (!read)
            continue; // gone meanwhile: left out
        out->threads.push_back(threadEntry(thread.tid, fields));
        (*scratch)[kept++] = std::move(thread);
    }
    scratch->resize(kept);
    process->others.swap(*scratch);
    scratch->clear(); // closes those of threads that have gone
    return true;
}

// Reads one process and its threads into the snapshot. False, with nothing
// added, when it has gone.
bool readProcess(ProcCache* cache, CachedProcess* cached, std::vector<CachedThread>* scratch,
                 LiveSnapshot* out) {
    StatFields fields;
    bool read = cached->statFd && readStatAt(cached->statFd.get(), &fields);
    if (!read) {
        // Never opened, or its process is gone and the pid may be another's now.
        closeProcess(cached);
        Path path;
        path.number(cached->pid).part("/stat");
        read = openAndReadStat(cache, cache->rootFd.get(), path.text, &fields, &cached->statFd);
    }
    if (!read)
        return false;

    ProcessEntry process{};
    process.pid = cached->pid;
    process.parentPid = fields.parentPid;
    process.sessionId = fields.sessionId;
    process.startTime = fields.startTime;
    process.kernelThread = isKernelThread(fields);
    process.firstThread = static_cast<std::uint32_t>(out->threads.size());
    // The main thread's own values are those of the process's stat line.
    out->threads.push_back(threadEntry(cached->pid, fields));
    if (fields.threadCount <= 1) {
        cached->others.clear();
    } else if (!rereadKnownThreads(cache, *cached, fields.threadCount, out)) {
        out->threads.resize(process.firstThread + 1);
        if (!relistThreads(cache, cached, scratch, out)) {
            out->threads.resize(process.firstThread);
            closeProcess(cached);
            return false;
        }
    }
    process.threadCount = static_cast<std::uint32_t>(out->threads.size() - process.firstThread);
    process.zombie = true;
    for (std::uint32_t t = 0; t < process.threadCount; ++t)
        if (out->threads[process.firstThread + t].state != THREAD_STATE_ZOMBIE)
            process.zombie = false;
    process.nameStart = static_cast<std::uint32_t>(out->names.size());
    process.nameLength = static_cast<std::uint32_t>(fields.nameLength);
    out->names.insert(out->names.end(), fields.name, fields.name + fields.nameLength);
    out->processes.push_back(process);
    return true;
}

// The newest pid of the system, from the last field of loadavg; -1 when the
// tree has no such file (a test fixture).
long newestPid(ProcCache* cache) {
    if (!cache->loadavgFd)
        return -1;
    char text[256];
    ssize_t got;
    do
        got = pread(cache->loadavgFd.get(), text, sizeof text - 1, 0);
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return -1;
    std::size_t end = static_cast<std::size_t>(got);
    while (end > 0 && (text[end - 1] < '0' || text[end - 1] > '9'))
        --end;
    std::size_t start = end;
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
        --start;
    if (start == end)
        return -1;
    long value = 0;
    for (std::size_t i = start; i < end && value < 0x7FFFFFFF; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// How many stat files the cache may keep open: what the descriptor limit
// leaves beside a reserve for the rest of the program.
std::size_t descriptorBudget() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur <= FD_RESERVE)
        return 0;
    const rlim_t room = std::min(limit.rlim_cur - FD_RESERVE, limit.rlim_cur / 4 * 3);
    return static_cast<std::size_t>(std::min<rlim_t>(room, 1 << 20));
}

// Opens `root` unless the cache already holds that very directory.
Status openRoot(const char* root, ProcCache* cache) {
    struct stat now;
    if (stat(root, &now) != 0)
        return Status::fromErrno(std::string("cannot read ") + root);
    if (cache->rootFd && cache->root == root) {
        struct stat held;
        if (fstat(cache->rootFd.get(), &held) == 0 && held.st_dev == now.st_dev &&
            held.st_ino == now.st_ino) {
            // A second snapshot of the same tree: from now on the caller
            // repeats itself, and keeping the stat files open pays.
            cache->fdBudget = descriptorBudget();
            return Status::success();
        }
    }
    clearProcCache(cache);
    cache->rootFd.reset(open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!cache->rootFd)
        return Status::fromErrno(std::string("cannot read ") + root);
    cache->root = root;
    cache->loadavgFd.reset(openat(cache->rootFd.get(), "loadavg", O_RDONLY | O_CLOEXEC));
    cache->newestPid = -1;
    // A first snapshot keeps nothing open: a caller that takes one and ends
    // (qv, procsnap) would only pay for a larger descriptor table.
    cache->fdBudget = 0;
    return Status::success();
}

// Lists the root afresh and carries the cache over to the processes listed;
// closes what is gone.
Status listProcesses(ProcCache* cache) {
    cache->listed.clear();
    if (Status listed = listNumericEntries(cache->rootFd.get(), cache->root.c_str(),
                                           [&](pid_t pid) { cache->listed.push_back(pid); });
        !listed)
        return listed;
    std::sort(cache->listed.begin(), cache->listed.end());
    cache->spare.swap(cache->processes);
    cache->processes.clear();
    auto old = cache->spare.begin();
    for (const pid_t pid : cache->listed) {
        while (old != cache->spare.end() && old->pid < pid)
            closeProcess(&*old++);
        if (old != cache->spare.end() && old->pid == pid)
            cache->processes.push_back(std::move(*old++));
        else
            cache->processes.push_back(CachedProcess{pid, {}, {}});
    }
    for (; old != cache->spare.end(); ++old)
        closeProcess(&*old);
    return Status::success();
}

} // namespace

void clearProcCache(ProcCache* cache) {
    cache->processes.clear();
    cache->spare.clear();
    cache->threadScratch.clear();
    cache->rootFd.reset();
    cache->loadavgFd.reset();
    cache->newestPid = -1;
    cache->root.clear();
}

Status readLiveSnapshot(const char* root, ProcCache* cache, LiveSnapshot* out) {
    out->processes.clear();
    out->threads.clear();
    out->names.clear();
    if (Status opened = openRoot(root, cache); !opened)
        return opened;
    // No pid has been handed out since the last listing: no process can have
    // started, and those that ended show when their stat is read. Read before
    // listing, so that a process starting meanwhile changes it next time.
    const long newest = newestPid(cache);
    if (newest < 0 || newest != cache->newestPid) {
        if (Status listed = listProcesses(cache); !listed)
            return listed;
        cache->newestPid = newest;
    }
    bool anyGone = false;
    for (CachedProcess& process : cache->processes) {
        if (!readProcess(cache, &process, &cache->threadScratch, out)) {
            process.pid = -1;
            anyGone = true;
        }
    }
    if (anyGone)
        std::erase_if(cache->processes, [](const CachedProcess& p) { return p.pid < 0; });
    return Status::success();
}

bool procstatusCurrentStartTime(pid_t pid, unsigned long long* startTime) {
    const std::string path = procstatusProcRoot() + "/" + std::to_string(pid) + "/stat";
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return false;
    StatFields fields{};
    const bool read = readStatAt(fd.get(), &fields);
    if (read)
        *startTime = fields.startTime;
    return read;
}
