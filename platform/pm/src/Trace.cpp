#include "Trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::FILE* traceFile() {
    static std::FILE* file = [] {
        const char* path = std::getenv("PM_TRACE");
        if (path == nullptr || *path == '\0')
            return static_cast<std::FILE*>(nullptr);
        std::FILE* opened = std::fopen(path, "w");
        if (opened == nullptr)
            std::fprintf(stderr, "pm: cannot write the trace to %s\n", path);
        return opened;
    }();
    return file;
}

} // namespace

bool traceEnabled() {
    return traceFile() != nullptr;
}

void traceLine(const std::string& line) {
    static std::mutex lock;
    std::FILE* file = traceFile();
    if (file == nullptr)
        return;
    std::lock_guard guard(lock);
    std::fputs(line.c_str(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

std::string traceColour(unsigned rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
    return text;
}

std::string traceQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}
