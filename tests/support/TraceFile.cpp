/*
 * Parses the line-based trace into paint passes, keeping each drawing line raw and also sorting
 * known kinds into their own lists.
 */
#include "TraceFile.h"

#include <fstream>
#include <sstream>

namespace {

// Drops the first and last characters, taken to be the quotes, and resolves backslashes: "a\"b"
// gives a"b.
std::string unquote(const std::string& quoted) {
    std::string text;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 2 < quoted.size())
            ++i;
        text += quoted[i];
    }
    return text;
}

} // namespace

// Returns the first exact match; the pointer leads into `texts` and lasts only while that list is
// unchanged.
const TracedText* PaintPass::text(const std::string& label) const {
    for (const TracedText& drawn : texts) {
        if (drawn.text == label)
            return &drawn;
    }
    return nullptr;
}

std::vector<PaintPass> readTrace(const std::filesystem::path& path) {
    std::vector<PaintPass> passes;
    std::ifstream file(path);
    std::string line;
    PaintPass current;
    bool inPass = false;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "paint") {
            // A new paint line discards a pass that never reached its end line.
            current = PaintPass{};
            words >> std::hex >> current.window >> std::dec >> current.width >> current.height;
            inPass = true;
        } else if (kind == "end" && inPass) {
            passes.push_back(current);
            inPass = false;
        } else if (inPass && file.good()) {
            // A last line without a newline sets end of file, so good() is false and a
            // half-written drawing line is not parsed.
            current.lines.push_back(line);
            if (kind == "text") {
                TracedText text;
                words >> text.x >> text.y >> text.colour;
                std::string rest;
                std::getline(words, rest);
                // getline keeps blanks inside the label, which >> would split at; the part before
                // the opening quote is cut off.
                text.text = unquote(rest.substr(rest.find('"')));
                current.texts.push_back(text);
            } else if (kind == "line") {
                TracedLine drawn;
                words >> drawn.x1 >> drawn.y1 >> drawn.x2 >> drawn.y2 >> drawn.colour;
                current.drawnLines.push_back(drawn);
            } else if (kind == "fill") {
                current.fills.push_back(line);
            } else if (kind == "font") {
                current.fonts.push_back(line);
            }
        }
    }
    return passes;
}
