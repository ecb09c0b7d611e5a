/*
 * Reads and writes whole files through standard streams; a failed open gives no text, so the
 * readers return empty results.
 */
#include "Files.h"

#include <fstream>
#include <sstream>

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void writeFileAtomically(const std::filesystem::path& path, const std::string& text) {
    const std::filesystem::path temporary = path.string() + ".new";
    {
        // The inner block closes and flushes the stream before the rename, so the new content is
        // handed over in full.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
    }
    std::filesystem::rename(temporary, path);
}
