// Runs tests of this program again in a fresh process, for what a process
// decides once: the display's colours and font resolution, the trace file.
#pragma once

#include <string>
#include <vector>

// The variable that marks a child run; tests meant only for one skip without it.
inline constexpr const char* CHILD_MARK = "PM_GRAPHICS_CHILD";

bool runningAsChild();
// Runs the tests matching `filter` in a child with the extra NAME=VALUE
// settings; returns its exit status (0: every test passed), -1 when it could
// not start.
int runChildTests(const std::string& filter, const std::vector<std::string>& settings);
