// The tables' columns, written as printf writes "%*x", "%*d", "%-*s" and
// "%s", into a row in memory: a table row costs a copy, not a format string
// read again for every process and thread.
#pragma once

namespace qv {

// Each writes at `at` and returns where the row goes on; the caller's row has
// room for the widest column and the text.
char* putHex(char* at, unsigned value, int width);
char* putDecimal(char* at, int value, int width);
char* putLeft(char* at, const char* text, int width);
char* putText(char* at, const char* text);

} // namespace qv
