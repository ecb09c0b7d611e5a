// Any text as one script line: reading it must say yes or no without running
// anything, and a line it takes must take the same way once more.
#include "Script.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "script fault: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    ScriptLine command;
    const Status taken = parseScriptLine(line, &command);
    if (!taken) {
        if (taken.reason.empty() || !command.verb.empty())
            fail("a refused line without a reason, or with a command");
        return 0;
    }
    // Padded with blanks, it reads the same.
    ScriptLine again;
    if (!parseScriptLine(" \t" + line + " \r", &again) || again.verb != command.verb ||
        again.x != command.x || again.y != command.y || again.text != command.text ||
        again.key.flags != command.key.flags || again.key.character != command.key.character ||
        again.key.virtualKey != command.key.virtualKey)
        fail("blanks around a line change its meaning");
    if (command.verb == "sleep" && command.x < 0)
        fail("a negative sleep");
    if (command.verb == "click-dialog" && (command.x < 0 || command.x > 0xFFFF))
        fail("a control id out of range");
    return 0;
}
