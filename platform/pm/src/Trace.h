// PM_TRACE=FILE: one line for every drawing call of the program's own paint passes.
#pragma once

#include <string>

bool traceEnabled();
void traceLine(const std::string& line);
// "#RRGGBB"
std::string traceColour(unsigned rgb);
// The text in double quotes, with \ and " escaped.
std::string traceQuoted(const std::string& text);
