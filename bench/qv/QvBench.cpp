// qv_bench [--threads N] [--rounds R]
//
// Measures, side by side in one run:
//   qv -nt            the real binary, output to /dev/null
//   ps -eLf           the same, for comparison
//   floor             this program re-run as a bare reader of /proc/PID/stat
//                     and /proc/PID/task/TID/stat of every process
//   lean              a small C program that does qv's reads and no more: one
//                     stat file per process, the task folder only of processes
//                     with more than one thread; no C++ runtime to start
// and, within this process, a repeated live DosQProcStatus against the same
// bare read. --threads spawns that many idle threads first, so the system has
// enough to measure.

#include "StatusBuffer.h"
#include "procstatus/DosQProcStatus.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The bare reader: every stat file a process and thread lister needs, read
// whole and thrown away. Returns the number of threads read.
int readAllStats() {
    char line[4096];
    char path[600]; // two entry names of up to 255 bytes
    int threads = 0;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return 0;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
        int fd = open(path, O_RDONLY);
        if (fd < 0)
            continue;
        if (read(fd, line, sizeof line) < 0) {
        }
        close(fd);
        std::snprintf(path, sizeof path, "/proc/%s/task", entry->d_name);
        DIR* tasks = opendir(path);
        if (tasks == nullptr)
            continue;
        while (dirent* task = readdir(tasks)) {
            if (task->d_name[0] < '1' || task->d_name[0] > '9')
                continue;
            std::snprintf(path, sizeof path, "/proc/%s/task/%s/stat", entry->d_name, task->d_name);
            fd = open(path, O_RDONLY);
            if (fd < 0)
                continue;
            if (read(fd, line, sizeof line) > 0)
                ++threads;
            close(fd);
        }
        closedir(tasks);
    }
    closedir(proc);
    return threads;
}

// Runs a program with its output to /dev/null; the wall time it took.
double timeProgram(const std::vector<std::string>& command) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const double start = now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "qv_bench: cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double took = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "qv_bench: %s failed\n", argv[0]);
        std::exit(1);
    }
    return took;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Idle threads that make the system larger.
struct IdleThreads {
    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
    std::vector<pthread_t> threads;

    static void* idle(void* self) {
        auto* pool = static_cast<IdleThreads*>(self);
        std::unique_lock<std::mutex> hold(pool->lock);
        pool->wake.wait(hold, [pool] { return pool->done; });
        return nullptr;
    }
    void start(int count) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, 64 * 1024);
        for (int i = 0; i < count; ++i) {
            pthread_t thread;
            if (pthread_create(&thread, &attr, idle, this) != 0)
                break;
            threads.push_back(thread);
        }
        pthread_attr_destroy(&attr);
    }
    ~IdleThreads() {
        {
            std::lock_guard<std::mutex> hold(lock);
            done = true;
        }
        wake.notify_all();
        for (pthread_t thread : threads)
            pthread_join(thread, nullptr);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--floor") == 0) {
        std::printf("%d\n", readAllStats());
        return 0;
    }
    int extraThreads = 0;
    int rounds = 21;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--threads") == 0)
            extraThreads = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    unsetenv("PROCSTATUS_CAPTURE");
    unsetenv("PROCSTATUS_PROC");

    IdleThreads idle;
    idle.start(extraThreads);
    char self[4096];
    const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
    if (selfLength <= 0)
        return 1;
    self[selfLength] = '\0';

    const int threadsSeen = readAllStats();
    std::vector<double> qvTimes, psTimes, floorTimes, leanTimes, leanRatios;
    for (int round = 0; round < rounds; ++round) {
        qvTimes.push_back(timeProgram({QV_PATH, "-nt"}));
        leanTimes.push_back(timeProgram({LEAN_READER_PATH}));
        leanRatios.push_back(qvTimes.back() / leanTimes.back());
        psTimes.push_back(timeProgram({"ps", "-eLf"}));
        floorTimes.push_back(timeProgram({self, "--floor"}));
    }

    static std::uint8_t segment[STATUS_SEGMENT_SIZE];
    std::vector<double> callTimes, readTimes;
    for (int round = 0; round < rounds * 5; ++round) {
        double start = now();
        if (DosQProcStatus(FarPointer{segment, STATUS_SEGMENT_BASE}, STATUS_BUFFER_SIZE) != 0)
            return 1;
        callTimes.push_back(now() - start);
        start = now();
        readAllStats();
        readTimes.push_back(now() - start);
    }

    const double qv = median(qvTimes), ps = median(psTimes), floor = median(floorTimes);
    const double lean = median(leanTimes);
    const double call = median(callTimes), bare = median(readTimes);
    std::printf("system: %d threads (%d spawned by the bench), %d rounds, medians\n", threadsSeen,
                static_cast<int>(idle.threads.size()), rounds);
    std::printf("  qv -nt          %8.2f ms\n", qv * 1e3);
    std::printf("  ps -eLf         %8.2f ms\n", ps * 1e3);
    std::printf("  floor reader    %8.2f ms\n", floor * 1e3);
    std::printf("  lean C reader   %8.2f ms\n", lean * 1e3);
    std::printf("  qv / ps         %8.2f   (goal <= 0.5)\n", qv / ps);
    std::printf("  qv / floor      %8.2f   (goal <= 1.5)\n", qv / floor);
    // Paired round by round, so a drift of the machine's speed cancels out.
    std::printf("  qv / lean       %8.2f   (goal <= 1.15, median of paired rounds)\n",
                median(leanRatios));
    std::printf("in this process:\n");
    std::printf("  DosQProcStatus  %8.3f ms a call, repeated\n", call * 1e3);
    std::printf("  bare read       %8.3f ms\n", bare * 1e3);
    std::printf("  call / bare     %8.2f\n", call / bare);
    return 0;
}
