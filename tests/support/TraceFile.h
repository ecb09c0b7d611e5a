// Reading the drawing trace that our platform writes under PM_TRACE.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct TracedText {
    long x, y;
    std::string colour;
    std::string text;
};

struct TracedLine {
    long x1, y1, x2, y2;
    std::string colour;
};

// One paint pass of a window, from its `paint` line to its `end` line.
struct PaintPass {
    unsigned long window = 0;
    long width = 0, height = 0;
    std::vector<std::string> lines; // the drawing lines between paint and end
    std::vector<TracedText> texts;
    std::vector<TracedLine> drawnLines;
    std::vector<std::string> fills;
    std::vector<std::string> fonts;
    bool drew() const { return !texts.empty() || !drawnLines.empty() || !fills.empty(); }
    const TracedText* text(const std::string& label) const;
};

// The complete passes of the trace; a pass still being written is left out.
std::vector<PaintPass> readTrace(const std::filesystem::path& path);
