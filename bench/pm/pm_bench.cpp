// Measures the test program of the window core, run headless:
//   pm_bench startup [RUNS]   start to the end of the first paint pass
//                             (goal: under 250 ms with the installed fonts)
//   pm_bench idle [SECONDS]   processor time of a program that sleeps and
//                             repaints every 2 seconds (goal: under 0.5%)
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

pid_t start(const char* mode) {
    pid_t child = fork();
    if (child == 0) {
        setenv("PM_BACKEND", "headless", 1);
        // Cleared in the child alone, so settings inherited from the caller's shell don't reach
        // the test program and the bench's own environment stays as it was.
        for (const char* name : {"PM_SCRIPT", "PM_SCREENSHOT", "PM_TRACE", "TESTAPP_LOG"})
            unsetenv(name);
        std::freopen("/dev/null", "w", stderr);
        execl(PM_TESTAPP, PM_TESTAPP, mode, static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without flushing stdio buffers copied from
        // the parent, and startup() sees the 127 as a failed run.
        _exit(127);
    }
    return child;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

// Each time runs from before the fork until the child has been reaped, so process creation and
// exit count too.
int startup(int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto begin = std::chrono::steady_clock::now();
        pid_t child = start("once");
        int status = 0;
        waitpid(child, &status, 0);
        auto end = std::chrono::steady_clock::now();
        // One failed run or death by signal drops the whole measurement, so no such time enters
        // the median.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "pm_bench: the test program failed\n");
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    }
    std::sort(times.begin(), times.end());
    // With an even count this takes the upper of the two middle times: 20 runs give index 10, the
    // eleventh smallest. It needs at least one run, which main() ensures.
    std::printf("startup to first paint: median %.1f ms, best %.1f ms, worst %.1f ms (%d runs)\n",
                times[times.size() / 2], times.front(), times.back(), runs);
    return 0;
}

int idle(int duration) {
    pid_t child = start("idle");
    auto begin = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(duration));
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    rusage usage{};
    // RUSAGE_CHILDREN covers only children already waited for, so this must follow waitpid. For
    // example, 0.05 s of processor time in 10 s of wall time prints as 0.5%.
    getrusage(RUSAGE_CHILDREN, &usage);
    double cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    std::printf("idle with a repaint every 2 s: %.3f s of processor time in %.1f s, %.3f%% of one "
                "core (start-up included)\n",
                cpu, wall, 100.0 * cpu / wall);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "startup";
    // atoi gives 0 for text that is no number, so that, zero and negative amounts all fall back to
    // the default of the chosen mode.
    int amount = argc > 2 ? std::atoi(argv[2]) : 0;
    if (what == "startup")
        return startup(amount > 0 ? amount : 20);
    if (what == "idle")
        return idle(amount > 0 ? amount : 10);
    std::fprintf(stderr, "usage: pm_bench startup [RUNS] | idle [SECONDS]\n");
    return 2;
}
