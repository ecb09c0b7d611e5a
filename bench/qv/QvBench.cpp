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

#include "ProgramCost.h"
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
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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

// The wall time of one run of `command`; a run that fails ends the bench.
double timeProgram(const std::vector<std::string>& command) {
    const ProgramCost cost = runProgram(command);
    if (!cost.ok)
        std::exit(1);
    return cost.wall;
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
        double start = monotonicSeconds();
        if (DosQProcStatus(FarPointer{segment, STATUS_SEGMENT_BASE}, STATUS_BUFFER_SIZE) != 0)
            return 1;
        callTimes.push_back(monotonicSeconds() - start);
        start = monotonicSeconds();
        readAllStats();
        readTimes.push_back(monotonicSeconds() - start);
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
