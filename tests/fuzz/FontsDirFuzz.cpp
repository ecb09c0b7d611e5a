// Any text as a fonts.dir: every font listed must be a bitmap font of one
// size in the folder given, with names that end within their fields.
#include "FontRecords.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "fonts.dir fault: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string folder = "/fonts";
    std::size_t entries = 0;
    for (char c : text)
        entries += c == '\n';
    const auto fonts = parseFontsDir(folder, text);
    if (fonts.size() > entries)
        fail("more fonts than lines");
    for (const auto& font : fonts) {
        const FONTMETRICS& m = font->listed;
        if (font->path.rfind(folder + "/", 0) != 0 ||
            font->path.find('/', folder.size() + 1) != std::string::npos)
            fail("a font outside its folder");
        if (std::memchr(m.szFacename, 0, sizeof m.szFacename) == nullptr ||
            std::memchr(m.szFamilyname, 0, sizeof m.szFamilyname) == nullptr)
            fail("a name without its terminator");
        if (font->outline || font->pixelSize <= 0 || m.sNominalPointSize <= 0 ||
            m.lAveCharWidth < 1 || m.lMaxAscender + m.lMaxDescender != m.lEmHeight)
            fail("a font that is not a bitmap font of one size");
    }
    return 0;
}
