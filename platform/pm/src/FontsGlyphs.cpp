/*
 * Loads fonts through FreeType on first use, then measures and draws text without it. Loading
 * renders the 256 character codes in one bit per pel and keeps each glyph as horizontal runs in
 * one array shared by the font, together with metrics corrected from the file. Measuring and
 * drawing only walk those runs, so they need no lock once ensureFontLoaded has returned. A font
 * that cannot be loaded falls back to its listed metrics with blank glyphs, so layout still works.
 * Public calls given a null font use the system font.
 */
#include "FontRecords.h"
#include "platform/Owned.h"
#include "pm/fonts.h"
#include "pm/types.h"

#include FT_GZIP_H
#include FT_SYSTEM_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// A font file larger than this is not a font we can use.
constexpr std::size_t MAX_FONT_FILE = 64u << 20;

void* allocate(FT_Memory, long size) {
    return std::malloc(static_cast<std::size_t>(size));
}
void release(FT_Memory, void* block) {
    std::free(block);
}
void* reallocate(FT_Memory, long, long size, void* block) {
    return std::realloc(block, static_cast<std::size_t>(size));
}
// A malloc-backed allocator for FT_Gzip_Uncompress, which takes a memory object rather than a
// library.
FT_MemoryRec_ plainMemory{nullptr, allocate, release, reallocate};

// Done under the lock: a font that another thread is loading at exit is
// loaded whole first.
void doneFreeType(FT_Library library) {
    std::lock_guard guard(freetypeLock());
    FT_Done_FreeType(library);
}
using OwnedLibrary = Owned<FT_LibraryRec_, doneFreeType>;

bool readWholeFile(const std::string& path, std::vector<unsigned char>* data) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 on failure, so this refuses unreadable and empty files as well as huge ones,
    // before any memory is reserved.
    if (size <= 0 || static_cast<std::size_t>(size) > MAX_FONT_FILE)
        return false;
    in.seekg(0);
    data->resize(static_cast<std::size_t>(size));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(data->data()), size));
}

// FreeType reads a .gz font through a stream that starts inflating again on
// every backward seek; inflating it once into memory is several times faster.
bool inflateGzip(const std::vector<unsigned char>& packed, std::vector<unsigned char>* data) {
    // A gzip file has at least a 10-byte header and an 8-byte trailer; this also makes the reads
    // from the end below valid.
    if (packed.size() < 18)
        return false;
    std::size_t n = packed.size();
    // The gzip trailer ends with the unpacked size, low byte first: 00 10 00 00 means 4096. The
    // top byte is widened before its shift, because as an int a value of 0x80 or more would run
    // into the sign bit. The size comes from the file, so it is bounded before the buffer is made
    // and compared with the real length afterwards.
    std::size_t size = packed[n - 4] | packed[n - 3] << 8 | packed[n - 2] << 16 |
                       static_cast<std::size_t>(packed[n - 1]) << 24;
    if (size == 0 || size > MAX_FONT_FILE)
        return false;
    data->resize(size);
    FT_ULong length = size;
    if (FT_Gzip_Uncompress(&plainMemory, data->data(), &length, packed.data(), packed.size()) !=
            0 ||
        length != size)
        return false;
    return true;
}

bool endsWith(const std::string& text, const char* ending) {
    std::size_t n = std::strlen(ending);
    return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

bool bitIsSet(const FT_Bitmap& bitmap, unsigned row, unsigned column) {
    // The pitch may be negative, so the row is made signed first; an unsigned product would wrap.
    const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    // In one-bit bitmaps the leftmost pel is the highest bit: column 10 is tested in byte 1 with
    // mask 0x20.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        return line[column / 8] & (0x80 >> (column % 8));
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
        return line[column] >= 128;
    return false;
}

// Keeps the rendered glyph in the slot as runs of inked pels.
void keepGlyph(const Font& font, int code, FT_GlyphSlot slot, LONG* inkTop, LONG* inkBelow) {
    Glyph& glyph = font.glyphs[code];
    // Advances come in 64ths of a pel and are rounded to the nearest: 480, or 7.5 pels, becomes 8.
    // A negative advance becomes 0, so the pen never moves back.
    glyph.advance = static_cast<std::int32_t>(std::max<FT_Pos>(0, (slot->advance.x + 32) >> 6));
    glyph.firstSpan = static_cast<std::uint32_t>(font.spans.size());
    const FT_Bitmap& bitmap = slot->bitmap;
    LONG left = INT32_MAX, right = 0;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // Bitmap rows run downwards while y counts up: with bitmap_top 9, row 0 is y 8 and row 9
        // is y -1, the first row below the baseline.
        int y = slot->bitmap_top - 1 - static_cast<int>(row);
        unsigned column = 0;
        while (column < bitmap.width) {
            if (!bitIsSet(bitmap, row, column)) {
                ++column;
                continue;
            }
            unsigned end = column;
            while (end < bitmap.width && bitIsSet(bitmap, row, end))
                ++end;
            int x = slot->bitmap_left + static_cast<int>(column);
            font.spans.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                  static_cast<std::int16_t>(end - column)});
            left = std::min<LONG>(left, x);
            right = std::max<LONG>(right, x + static_cast<LONG>(end - column));
            // Control codes do not count towards the ink height, so a placeholder drawn for them
            // cannot make the font's lines taller.
            if (code >= 0x20) {
                *inkTop = std::max<LONG>(*inkTop, y + 1);
                *inkBelow = std::max<LONG>(*inkBelow, -y);
            }
            column = end;
        }
    }
    // A glyph without ink never changes `left`, so the marker value must not escape as a
    // measurement.
    glyph.inkLeft = left == INT32_MAX ? 0 : left;
    glyph.inkRight = right;
    glyph.spanCount = static_cast<std::uint32_t>(font.spans.size()) - glyph.firstSpan;
}

// Without its file a font still measures: every character as wide as the
// average, and nothing drawn.
void useListedMeasures(const Font& font) {
    font.metrics = font.listed;
    font.ascent = font.listed.lMaxAscender;
    font.descent = font.listed.lMaxDescender;
    font.glyphs.assign(256, Glyph{std::max<LONG>(1, font.listed.lAveCharWidth), 0, 0, 0, 0});
}

// Runs with freetypeLock held by ensureFontLoaded. The returns of false all come before the glyphs
// and metrics are touched, so the caller can fill in the listed measures instead.
bool loadFromFile(const Font& font) {
    FT_Library library = freetypeLibrary();
    if (library == nullptr || font.path.empty())
        return false;
    std::vector<unsigned char> data;
    if (endsWith(font.path, ".gz")) {
        std::vector<unsigned char> packed;
        if (readWholeFile(font.path, &packed) && !inflateGzip(packed, &data))
            data.clear();
    } else if (!readWholeFile(font.path, &data)) {
        data.clear();
    }
    FT_Face opened = nullptr;
    // Empty data means the file could not be read or inflated here; FreeType then gets the path
    // and tries by itself.
    FT_Error error = data.empty()
                         ? FT_New_Face(library, font.path.c_str(), 0, &opened)
                         : FT_New_Memory_Face(library, data.data(),
                                              static_cast<FT_Long>(data.size()), 0, &opened);
    if (error != 0)
        return false;
    // A memory face reads from `data` for as long as it is open. The owner is declared later than
    // `data` and so is destroyed first.
    const OwnedFace owner(opened);
    FT_Face face = owner.get();
    // A font without a Unicode map uses its first one, so character codes are then looked up in
    // the font's own encoding.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
    if (font.outline) {
        FT_UInt resolution = static_cast<FT_UInt>(font.listed.sYDeviceRes);
        // The size is listed in tenths of a point and FreeType wants 64ths: 120 becomes 768, which
        // is 12 points. A width of 0 means the same as the height.
        error = FT_Set_Char_Size(face, 0, font.listed.sNominalPointSize * 64 / 10, resolution,
                                 resolution);
    } else if (face->num_fixed_sizes > 0) {
        error = FT_Select_Size(face, 0);
    }
    if (error != 0)
        return false;
    LONG inkTop = 0, inkBelow = 0, widthSum = 0, maxAdvance = 0;
    font.spans.clear();
    font.glyphs.assign(256, Glyph{});
    for (int code = 0; code < 256; ++code) {
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        // A character the font lacks has index 0 and shows the font's missing-glyph picture, which
        // also replaces a glyph that fails to load. If that fails too, the entry stays blank with
        // no advance.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 &&
            FT_Load_Glyph(face, 0, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
            continue;
        }
        keepGlyph(font, code, face->glyph, &inkTop, &inkBelow);
        maxAdvance = std::max<LONG>(maxAdvance, font.glyphs[code].advance);
        if (code >= 0x20 && code < 0x7F)
            widthSum += font.glyphs[code].advance;
    }
    const FT_Size_Metrics& size = face->size->metrics;
    // Both are rounded up to whole pels, so an ascender of 650/64 gives 11, then raised to the ink
    // found, since a glyph may reach past what the file declares. FreeType's descender is negative
    // below the baseline, hence the sign change.
    font.ascent = std::max<LONG>(static_cast<LONG>((size.ascender + 63) >> 6), inkTop);
    font.descent = std::max<LONG>(static_cast<LONG>((-size.descender + 63) >> 6), inkBelow);

    FONTMETRICS& m = font.metrics;
    m = font.listed;
    m.lMaxAscender = font.ascent;
    m.lMaxDescender = font.descent;
    m.lMaxBaselineExt = font.ascent + font.descent;
    m.lEmHeight = font.outline ? size.y_ppem : std::max<LONG>(1, font.pixelSize);
    m.lInternalLeading = std::max<LONG>(0, m.lMaxBaselineExt - m.lEmHeight);
    m.lMaxCharInc = maxAdvance;
    // The sum covers the 95 characters from 0x20 to 0x7E, and adding 47 rounds to the nearest: 720
    // gives 8. A bitmap font with a listed width keeps it, so fontAverageWidth answers the same
    // before and after loading.
    if (font.outline || m.lAveCharWidth <= 0)
        m.lAveCharWidth = std::max<LONG>(1, (widthSum + 47) / 95);
    // The x-height is taken from the top inked row of 'x'; if that glyph is blank, the listed
    // value stays.
    const Glyph& x = font.glyphs['x'];
    LONG xTop = 0;
    for (std::uint32_t i = 0; i < x.spanCount; ++i)
        xTop = std::max<LONG>(xTop, font.spans[x.firstSpan + i].y + 1);
    if (xTop > 0)
        m.lXHeight = xTop;
    return true;
}

const Font* orSystemFont(const Font* font) {
    return font != nullptr ? font : systemFont();
}

} // namespace

std::mutex& freetypeLock() {
    static std::mutex lock;
    return lock;
}

FT_Library freetypeLibrary() {
    // Built once: if FreeType fails to start, the null result is kept and the message is not
    // repeated. This function must not lock the mutex itself, because ensureFontLoaded already
    // holds it when loading gets here.
    static const OwnedLibrary library = [] {
        // The lock is made first, so that it outlives the library it guards.
        (void)freetypeLock();
        FT_Library opened = nullptr;
        if (FT_Init_FreeType(&opened) != 0) {
            std::fprintf(stderr, "pm: FreeType cannot start; text is not drawn\n");
            opened = nullptr;
        }
        return OwnedLibrary(opened);
    }();
    return library.get();
}

// The flag is read once without the lock for speed and again under it, in case another thread
// loaded the font meanwhile. The release store comes last, so a thread that sees the flag set also
// sees the finished glyphs and metrics, which are not written again. A failed load sets it too, so
// a bad file is tried and reported once.
void ensureFontLoaded(const Font* font) {
    if (font == nullptr || font->loaded.load(std::memory_order_acquire))
        return;
    std::lock_guard guard(freetypeLock());
    if (font->loaded.load(std::memory_order_relaxed))
        return;
    if (!loadFromFile(*font)) {
        if (!font->path.empty())
            std::fprintf(stderr, "pm: cannot load the font %s; its text is not drawn\n",
                         font->path.c_str());
        font->spans.clear();
        useListedMeasures(*font);
    }
    font->loaded.store(true, std::memory_order_release);
}

const FONTMETRICS& fontMetrics(const Font* font) {
    font = orSystemFont(font);
    ensureFontLoaded(font);
    return font->metrics;
}

LONG fontAscent(const Font* font) {
    font = orSystemFont(font);
    ensureFontLoaded(font);
    return font->ascent;
}

LONG fontDescent(const Font* font) {
    font = orSystemFont(font);
    ensureFontLoaded(font);
    return font->descent;
}

LONG fontAverageWidth(const Font* font) {
    font = orSystemFont(font);
    // A bitmap font's name gives its average width: no need to open it.
    if (!font->outline && font->listed.lAveCharWidth > 0)
        return font->listed.lAveCharWidth;
    ensureFontLoaded(font);
    return font->metrics.lAveCharWidth;
}

namespace {

// Where a string's ink starts and ends. Ink left of the start point (a "j"
// reaching back under the pen) moves the whole string right by `shift`, so
// that everything drawn lies inside the box that GpiQueryTextBox gives.
struct TextExtent {
    std::int64_t shift = 0;
    std::int64_t width = 0;
};

// The font must be loaded already. A single glyph with inkLeft -2, inkRight 3 and advance 4 gives
// shift 2 and width 6: the pen ends at 4, past the ink, and 2 pels are added on the left. Blank
// glyphs count only through their advance.
TextExtent measure(const Font* font, const char* text, LONG length) {
    std::int64_t pen = 0, left = 0, right = 0;
    for (LONG i = 0; i < length; ++i) {
        const Glyph& glyph = font->glyphs[static_cast<unsigned char>(text[i])];
        if (glyph.spanCount > 0) {
            left = std::min<std::int64_t>(left, pen + glyph.inkLeft);
            right = std::max<std::int64_t>(right, pen + glyph.inkRight);
        }
        pen += glyph.advance;
    }
    return {-left, std::max(pen, right) - left};
}

} // namespace

LONG textWidth(const Font* font, const char* text, LONG length) {
    if (text == nullptr || length <= 0)
        return 0;
    font = orSystemFont(font);
    ensureFontLoaded(font);
    // The sum is kept in 64 bits and capped, so a very long string gives INT32_MAX instead of
    // wrapping.
    return static_cast<LONG>(std::min<std::int64_t>(measure(font, text, length).width, INT32_MAX));
}

void drawText(Surface& surface, const RECTL& clip, const Font* font, LONG x, LONG y,
              std::uint32_t rgb, const char* text, LONG length) {
    if (text == nullptr || length <= 0)
        return;
    font = orSystemFont(font);
    ensureFontLoaded(font);
    RECTL box = intersectRect(clip, surfaceRect(surface));
    if (rectIsEmpty(box))
        return;
    // Starting at the same shift that textWidth counts in keeps leftward ink at or right of x.
    std::int64_t pen = x + measure(font, text, length).shift;
    for (LONG i = 0; i < length; ++i) {
        const Glyph& glyph = font->glyphs[static_cast<unsigned char>(text[i])];
        const GlyphSpan* span = font->spans.data() + glyph.firstSpan;
        for (std::uint32_t s = 0; s < glyph.spanCount; ++s, ++span) {
            std::int64_t row = std::int64_t{y} + span->y;
            if (row < box.yBottom || row >= box.yTop)
                continue;
            // Each run is cut to the box before pixelAt is called, so that only gets points on the
            // surface. Right edges are exclusive, and a run with nothing left is skipped.
            std::int64_t left = std::max<std::int64_t>(pen + span->x, box.xLeft);
            std::int64_t right = std::min<std::int64_t>(pen + span->x + span->length, box.xRight);
            if (left >= right)
                continue;
            std::uint32_t* pixels =
                &pixelAt(surface, static_cast<int>(left), static_cast<int>(row));
            std::fill(pixels, pixels + (right - left), rgb);
        }
        pen += glyph.advance;
    }
}
