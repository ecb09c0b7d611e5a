// Runs tests of this program again in a fresh process, for what a process
// decides once: the display's colours and font resolution, the trace file.
#pragma once

#include <map>
#include <string>

// The variable that marks a child run; tests meant only for one skip without it.
inline constexpr const char* CHILD_MARK = "PM_GRAPHICS_CHILD";

bool runningAsChild();
// Runs the tests matching `filter` in a child whose environment is ours plus
// `set`; returns its exit status (0: every test passed), -1 when it could not
// start or did not end.
int runChildTests(const std::string& filter, std::map<std::string, std::string> set);
