/*
 * Starts the running test binary again through /proc/self/exe with a test filter, extra
 * environment variables and one report file for both output streams, then waits for it. The mark
 * placed in the child's environment is what runningAsChild finds there.
 */
#include "ChildProcess.h"

#include "ProgramRun.h"
#include "TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

bool runningAsChild() {
    return std::getenv(CHILD_MARK) != nullptr;
}

int runChildTests(const std::string& filter, std::map<std::string, std::string> set) {
    // Assigning replaces a mark the caller may have put in the set.
    set.insert_or_assign(CHILD_MARK, std::string(1, '1'));
    // The child's report is shown only when it failed.
    const TempFolder folder{"pm-graphics-child"};
    const std::string report = (folder / "report.txt").string();
    int result = -1;
    try {
        result = waitForProgram(
            startProgram("/proc/self/exe", {.arguments = {"--gtest_filter=" + filter},
                                            .set = set,
                                            .outputFile = report,
                                            .errorFile = report}),
            120);
    } catch (const std::exception& failure) {
        // A failed start or wait ends here, without showing the report.
        std::cerr << failure.what() << '\n';
        return -1;
    }
    if (result != 0) {
        std::ifstream in(report);
        std::cerr << std::string(std::istreambuf_iterator<char>(in), {});
    }
    return result;
}
