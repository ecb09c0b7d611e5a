// PM_TRACE=FILE: one line for every drawing call of the program's own paint passes.
#pragma once

#include <string>

// PM_TRACE names a file that could be opened (and emptied) for the trace.
bool traceEnabled();
// Writes one line and flushes it; from any thread. Nothing without a trace.
void traceLine(const std::string& line);
// "#RRGGBB"
std::string traceColour(unsigned rgb);
// The text in double quotes, with \ and " escaped.
std::string traceQuoted(const std::string& text);
