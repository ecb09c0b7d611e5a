/*
 * Checks DosSetPrty against what Linux itself reports. The first test starts two stepper threads
 * in a child process, lowers and then raises the whole process, and reads the nice values back
 * from /proc after each change. The second passes arguments that must be refused and compares the
 * error codes.
 */
#include "Steppers.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Field 19 of every /proc/self/task/TID/stat: the nice of each thread.
std::set<int> niceOfEveryThread() {
    // Equal values collapse, so a single element means that all the threads read agree.
    std::set<int> values;
    DIR* dir = opendir("/proc/self/task");
    while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream file(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string line((std::istreambuf_iterator<char>(file)), {});
        // The command name in field 2 may itself hold spaces and brackets, so counting starts
        // after the last ")". A thread that ended since the listing can leave no text and is
        // skipped.
        std::size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        // The text after ") " begins with field 3, so 17 reads leave field 19 in `field`.
        for (int number = 3; number <= 19 && fields >> field; ++number) {
        }
        values.insert(std::stoi(field));
    }
    if (dir != nullptr) {
        closedir(dir);
    }
    return values;
}

// Priorities are changed in a child process, so the test run keeps its own.
TEST(SetPriority, MovesEveryThreadOfTheProcess) {
    // In this style the child starts the test binary afresh, so the steppers are created there and
    // not carried over a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startStepper<0>(5);
            startStepper<1>(5);
            if (!eventually([] { return stepper<0>.steps > 0 && stepper<1>.steps > 0; })) {
                // The exit codes 1 to 4 tell which stage failed; only 0 passes.
                std::exit(1);
            }
            if (DosSetPrty(PRTYS_PROCESS, PRTYC_IDLETIME, 0, 0) != NO_ERROR ||
                niceOfEveryThread() != std::set<int>{19}) {
                std::exit(2);
            }
            // The raise may be refused in part; every thread still gets the same.
            APIRET raised = DosSetPrty(PRTYS_PROCESS, PRTYC_TIMECRITICAL, PRTYD_MAXIMUM, 0);
            std::set<int> after = niceOfEveryThread();
            if (after.size() != 1) {
                std::exit(3);
            }
            bool highest = *after.begin() == -20;
            std::exit(highest == (raised == NO_ERROR) ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SetPriority, RefusesWhatItCannotDo) {
    // Each row has one bad argument, so the expected code belongs to that argument alone.
    struct Case {
        std::uint16_t scope, priorityClass;
        std::int16_t delta;
        std::uint16_t id;
        APIRET expected;
    };
    // Any process id but our own will do.
    std::uint16_t notUs = getpid() == 4242 ? 4243 : 4242;
    for (Case c : {Case{PRTYS_PROCESS, 4, 0, 0, ERROR_INVALID_PARAMETER},
                   Case{PRTYS_PROCESS, PRTYC_REGULAR, 32, 0, ERROR_INVALID_PARAMETER},
                   Case{PRTYS_PROCESS, PRTYC_REGULAR, -32, 0, ERROR_INVALID_PARAMETER},
                   Case{PRTYS_PROCESSTREE, PRTYC_REGULAR, 0, 0, ERROR_INVALID_PARAMETER},
                   Case{PRTYS_PROCESS, PRTYC_REGULAR, 0, notUs, ERROR_INVALID_PROCID},
                   Case{PRTYS_THREAD, PRTYC_REGULAR, 0, 65000, ERROR_INVALID_THREADID}}) {
        SCOPED_TRACE(testing::Message()
                     << c.scope << " " << c.priorityClass << " " << c.delta << " " << c.id);
        EXPECT_EQ(DosSetPrty(c.scope, c.priorityClass, c.delta, c.id), c.expected);
    }
}

} // namespace
