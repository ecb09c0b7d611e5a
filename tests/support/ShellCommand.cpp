/*
 * Runs a command line under the timeout tool and collects its output through popen.
 */
#include "ShellCommand.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and reopens them: it's becomes 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string runShellCommand(const std::string& command, int* status, int timeoutSeconds) {
    // Quoting makes the command one argument of the inner sh, so the limit covers all of it,
    // pipelines included.
    const std::string bounded = "timeout -k 2 " + std::to_string(timeoutSeconds) + " sh -c " +
                                shellQuote(command) + " </dev/null";
    std::string output;
    FILE* pipe = popen(bounded.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr)
            *status = -1;
        return output;
    }
    std::array<char, 4096> buffer;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        output.append(buffer.data(), got);
    const int result = pclose(pipe);
    if (status != nullptr)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}
