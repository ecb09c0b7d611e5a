// Churn: starts and ends short-lived children in bursts, so that a process
// viewer watching the live system sees processes and threads come and go.
//
//   churn SECONDS CHILDREN FOLDER
//
// runs until SECONDS have passed or CHILDREN have been started, whichever
// comes first. Children of five kinds take turns: one that ends at once, one
// that sleeps a little, one that execs into a new name (through a link in
// FOLDER), one whose threads come and go, one that renames itself. Every
// other burst is left unreaped for a while, so zombies stand in the table;
// threads of churn itself come and go too. It ends by itself, kills and
// reaps whatever is left, and prints one line of what it did. It dies with
// its parent, and so do its children.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> stopRequested{false};

void requestStop(int) {
    stopRequested = true;
}

void sleepMs(long ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A small generator of our own, so that every run churns alike.
struct Random {
    unsigned long long state;
    long below(long n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<long>((state >> 33) % static_cast<unsigned long long>(n));
    }
};

// Threads with small stacks that sleep and end.
void startShortThreads(int count, long maxMs, Random& random, std::vector<pthread_t>* started) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    for (int i = 0; i < count; ++i) {
        auto* ms = new long(1 + random.below(maxMs));
        pthread_t thread;
        if (pthread_create(
                &thread, &attr,
                [](void* p) -> void* {
                    long* ms = static_cast<long*>(p);
                    sleepMs(*ms);
                    delete ms;
                    return nullptr;
                },
                ms) == 0)
            started->push_back(thread);
        else
            delete ms;
    }
    pthread_attr_destroy(&attr);
}

void joinAll(std::vector<pthread_t>* threads) {
    for (pthread_t thread : *threads)
        pthread_join(thread, nullptr);
    threads->clear();
}

// What a child that exec'd into its new name does: a few threads, then out.
int execChild(long seed) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    Random random{static_cast<unsigned long long>(seed)};
    std::vector<pthread_t> threads;
    startShortThreads(1 + static_cast<int>(random.below(3)), 60, random, &threads);
    sleepMs(5 + random.below(80));
    joinAll(&threads);
    return 0;
}

[[noreturn]] void runChild(int kind, long seed, const std::string& execLink) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    Random random{static_cast<unsigned long long>(seed)};
    switch (kind) {
    case 0:
        _exit(0);
    case 1:
        sleepMs(5 + random.below(200));
        _exit(0);
    case 2: {
        const std::string seedText = std::to_string(seed);
        execl(execLink.c_str(), execLink.c_str(), "--exec-child", seedText.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    case 3: {
        std::vector<pthread_t> threads;
        for (int round = 0; round < 3; ++round) {
            startShortThreads(2 + static_cast<int>(random.below(4)), 40, random, &threads);
            joinAll(&threads);
        }
        _exit(0);
    }
    default:
        prctl(PR_SET_NAME, "churnrenamed");
        sleepMs(10 + random.below(120));
        _exit(0);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--exec-child") == 0)
        return execChild(std::atol(argv[2]));
    if (argc != 4) {
        std::fprintf(stderr, "usage: churn SECONDS CHILDREN FOLDER\n");
        return 2;
    }
    const long seconds = std::atol(argv[1]);
    const long maxChildren = std::atol(argv[2]);
    if (seconds <= 0 || maxChildren <= 0) {
        std::fprintf(stderr, "churn: SECONDS and CHILDREN must be positive\n");
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);

    // The link's name becomes the command name of a child that execs.
    const std::string execLink = std::string(argv[3]) + "/churnexec";
    unlink(execLink.c_str());
    char self[4096] = {};
    const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
    if (selfLength <= 0 || symlink(self, execLink.c_str()) != 0) {
        std::fprintf(stderr, "churn: cannot make %s: %s\n", execLink.c_str(), std::strerror(errno));
        return 1;
    }

    Random random{12345};
    std::vector<pid_t> children; // not reaped yet
    std::vector<pthread_t> ownThreads;
    long started = 0, forkFailures = 0, bursts = 0, zombiesHeld = 0, ownThreadsStarted = 0;
    long ofKind[5] = {};     // children started of each kind
    long failedChildren = 0; // reaped with a status other than 0 before the end
    long peakRate = 0, thisSecond = 0, peakLive = 0;
    const Clock::time_point begin = Clock::now();
    const Clock::time_point deadline = begin + std::chrono::seconds(seconds);
    Clock::time_point secondStart = begin;
    // Never more than this many unreaped at once: the machine is shared.
    constexpr std::size_t liveLimit = 300;

    auto reap = [&](bool block) {
        std::vector<pid_t> still;
        for (pid_t child : children) {
            int status = 0;
            const pid_t done = waitpid(child, &status, block ? 0 : WNOHANG);
            if (done == 0)
                still.push_back(child);
            else if (done == child && !stopRequested &&
                     !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                ++failedChildren;
        }
        children.swap(still);
    };

    for (long burst = 0; !stopRequested && Clock::now() < deadline && started < maxChildren;
         ++burst) {
        ++bursts;
        const long size = std::min(20 + random.below(130), maxChildren - started);
        for (long i = 0; i < size && children.size() < liveLimit; ++i) {
            const long seed = random.below(1L << 30);
            const int kind = static_cast<int>(started % 5);
            const pid_t pid = fork();
            if (pid == 0)
                runChild(kind, seed, execLink);
            if (pid < 0) {
                ++forkFailures;
                break;
            }
            children.push_back(pid);
            ++ofKind[kind];
            ++started;
            ++thisSecond;
        }
        peakLive = std::max(peakLive, static_cast<long>(children.size()));
        // churn's own threads come and go too.
        if (ownThreads.size() > 64)
            joinAll(&ownThreads);
        const int extra = 1 + static_cast<int>(random.below(3));
        startShortThreads(extra, 300, random, &ownThreads);
        ownThreadsStarted += extra;

        // Every other burst stays unreaped for a while: its children that
        // have ended stand in the table as zombies meanwhile.
        const bool holdZombies = burst % 2 == 1;
        if (holdZombies)
            ++zombiesHeld;
        else
            reap(false);
        if (children.size() >= liveLimit)
            reap(true);
        sleepMs(holdZombies ? 150 + random.below(250) : 10 + random.below(60));

        const Clock::time_point now = Clock::now();
        if (now - secondStart >= std::chrono::seconds(1)) {
            const double elapsed = std::chrono::duration<double>(now - secondStart).count();
            peakRate = std::max(peakRate, static_cast<long>(thisSecond / elapsed));
            thisSecond = 0;
            secondStart = now;
        }
    }

    // Those still running are killed: their status says nothing.
    stopRequested = true;
    for (pid_t child : children)
        kill(child, SIGKILL);
    reap(true);
    joinAll(&ownThreads);
    unlink(execLink.c_str());
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("churn: %ld children in %.1f s (%ld ended at once, %ld slept, %ld exec'd into a "
                "new name, %ld started threads that came and went, %ld renamed themselves), "
                "%ld failed\n",
                started, elapsed, ofKind[0], ofKind[1], ofKind[2], ofKind[3], ofKind[4],
                failedChildren);
    std::printf("churn: %ld bursts, %ld of them held as zombies; peak %ld per second, at most "
                "%ld unreaped; %ld threads of its own; %ld forks refused\n",
                bursts, zombiesHeld, peakRate, peakLive, ownThreadsStarted, forkFailures);
    return 0;
}
