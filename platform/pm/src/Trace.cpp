#include "Trace.h"
#include "platform/Owned.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

// The trace file, opened (and emptied) on first use and closed at exit. Lines
// are written under the lock and the file is closed under it, so a line that
// another thread writes meanwhile is whole or not written at all.
struct TraceFile {
    std::mutex lock;
    UniqueFile file;      // none when PM_TRACE is unset or cannot be written
    bool enabled = false; // whether it was opened; fixed from then on
    ~TraceFile() {
        std::lock_guard guard(lock);
        file.reset();
    }
};

UniqueFile openTrace() {
    const char* path = std::getenv("PM_TRACE");
    if (path == nullptr || *path == '\0')
        return nullptr;
    UniqueFile opened(std::fopen(path, "w"));
    if (!opened)
        std::fprintf(stderr, "pm: cannot write the trace to %s\n", path);
    return opened;
}

TraceFile& traceFile() {
    static TraceFile trace = [] {
        UniqueFile opened = openTrace();
        const bool enabled = opened != nullptr;
        return TraceFile{{}, std::move(opened), enabled};
    }();
    return trace;
}

} // namespace

bool traceEnabled() {
    return traceFile().enabled;
}

void traceLine(const std::string& line) {
    TraceFile& trace = traceFile();
    if (!trace.enabled)
        return;
    std::lock_guard guard(trace.lock);
    if (!trace.file)
        return; // closed at exit
    std::fputs(line.c_str(), trace.file.get());
    std::fputc('\n', trace.file.get());
    std::fflush(trace.file.get());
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
