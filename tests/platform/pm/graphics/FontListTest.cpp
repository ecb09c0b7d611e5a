/*
 * Follows bitmap and outline fonts from their X names to the records a program gets from
 * GpiQueryFonts. The first tests need no font files: they parse names and read a fonts.dir written
 * to a temporary folder. The InstalledFonts tests then check rules that hold over the whole list
 * of the machine, such as order, numbering and unique paths, and fail if the expected fonts are
 * not installed. The display's font resolution is fixed for a process, so 75 dots is tested in a
 * child started with PM_FONT_RES=75. The last test covers the counting rules of the query call.
 */
#include "Canvas.h"
#include "ChildProcess.h"
#include "FontRecords.h"
#include "TempFolder.h"
#include "pm/fonts.h"
#include "pm/types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// An X font name with the face it must be listed under and whether it counts as italic.
struct NamingCase {
    const char* xlfd;
    const char* face;
    bool italic;
};

// A bold or demibold weight adds "Bold" to the face, while medium adds nothing. Slants i and o do
// not enter the name; they only make the font italic, so "Tms Rmn Bold" stands for both the
// upright and the italic one. Families with a classic name are renamed, and the others are written
// with capitals.
TEST(FontNames, ClassicNamesBoldFacesAndItalicsUnderTheirUprightName) {
    const NamingCase cases[] = {
        {"-adobe-times-medium-r-normal--14-100-100-100-p-74-iso10646-1", "Tms Rmn", false},
        {"-adobe-times-bold-i-normal--14-100-100-100-p-77-iso10646-1", "Tms Rmn Bold", true},
        {"-adobe-helvetica-medium-o-normal--11-80-100-100-p-57-iso10646-1", "Helv", true},
        {"-adobe-courier-bold-r-normal--14-100-100-100-m-90-iso10646-1", "Courier Bold", false},
        {"-b&h-lucida-medium-r-normal-sans-14-100-100-100-p-80-iso10646-1", "System Proportional",
         false},
        {"-b&h-lucidabright-demibold-i-normal--14-100-100-100-p-84-iso10646-1",
         "Lucida Bright Bold", true},
        {"-b&h-lucidatypewriter-medium-r-normal-sans-14-100-100-100-m-80-iso10646-1",
         "Lucida Typewriter", false},
        {"-adobe-new century schoolbook-medium-r-normal--14-100-100-100-p-82-iso10646-1",
         "New Century Schoolbook", false},
        {"-bitstream-charter-medium-r-normal--14-100-100-100-p-78-iso8859-1", "Charter", false},
        {"-adobe-symbol-medium-r-normal--14-100-100-100-p-85-adobe-fontspecific", "Symbol", false},
    };
    for (const NamingCase& c : cases) {
        XlfdName name;
        ASSERT_TRUE(parseXlfd(c.xlfd, &name)) << c.xlfd;
        EXPECT_EQ(faceNameOf(name), c.face) << c.xlfd;
        EXPECT_EQ(isItalicSlant(name.slant), c.italic) << c.xlfd;
    }
}

// The pixel size, point size, resolutions and average width all differ here, so a mix-up of
// neighbouring fields would show.
TEST(FontNames, XlfdFieldsAndMalformedNames) {
    XlfdName name;
    ASSERT_TRUE(parseXlfd("-adobe-helvetica-medium-r-normal--11-80-75-72-p-56-iso10646-1", &name));
    EXPECT_EQ(name.pixelSize, 11);
    EXPECT_EQ(name.pointSize, 80);
    EXPECT_EQ(name.resolutionX, 75);
    EXPECT_EQ(name.resolutionY, 72);
    EXPECT_EQ(name.averageWidth, 56);
    EXPECT_EQ(name.registry, "iso10646");
    // In order: an empty string, an alias without fields, a name lacking its registry and
    // encoding, a point size that is not a number, one field too many, and an empty family. The
    // empty field before the pixel size is no fault, as the accepted names have it too.
    for (const char* bad : {"", "helvR08", "-adobe-helvetica-medium-r-normal--11-80-75-75-p-56",
                            "-adobe-helvetica-medium-r-normal--11-x-75-75-p-56-iso10646-1",
                            "-adobe-helvetica-medium-r-normal--11-80-75-75-p-56-iso10646-1-x",
                            "-adobe--medium-r-normal--11-80-75-75-p-56-iso10646-1"})
        EXPECT_FALSE(parseXlfd(bad, &name)) << bad;
}

// Gives each test its own folder to hold a fonts.dir. The folder member must stay before the
// directory member, which is initialised from it.
class FontsDirectory : public testing::Test {
  protected:
    TempFolder folder{"pm-graphics-fonts"};
    std::filesystem::path directory = folder.path;
    // The stream is a temporary, so the file is closed and complete when this returns. A second
    // call replaces the text.
    void write(const std::string& text) { std::ofstream(directory / "fonts.dir") << text; }
};

TEST_F(FontsDirectory, EachFontOnceInItsPreferredEncodingWithoutOpeningFiles) {
    // None of these files exists: the list comes from fonts.dir alone.
    write(
        "7\n"
        "helvR08-ISO8859-1.pcf.gz -adobe-helvetica-medium-r-normal--11-80-100-100-p-56-iso8859-1\n"
        "helvR08.pcf.gz -adobe-helvetica-medium-r-normal--11-80-100-100-p-56-iso10646-1\n"
        "term14.pcf.gz -bitstream-terminal-medium-r-normal--18-140-100-100-c-110-iso8859-1\n"
        "tech14.pcf.gz -bitstream-terminal-medium-r-normal--18-140-100-100-c-110-dec-dectech\n"
        "utopia.pfa -adobe-utopia-medium-r-normal--0-0-0-0-p-0-iso8859-1\n"
        "broken.pcf.gz not-a-font-name\n"
        "../escape.pcf.gz -adobe-times-medium-r-normal--14-100-100-100-p-74-iso10646-1\n");
    auto fonts = listBitmapFonts(directory.string());
    // Two of the seven lines survive. The ISO8859-1 Helvetica gives way to the iso10646 one, while
    // Terminal keeps its ISO8859-1 file because there is no better choice. The dectech encoding,
    // the scalable font with zero sizes, the malformed name and the path leading out of the
    // directory are all left out.
    ASSERT_EQ(fonts.size(), 2u);
    const Font& helv = *fonts[0];
    EXPECT_EQ(helv.path, (directory / "helvR08.pcf.gz").string());
    EXPECT_STREQ(helv.listed.szFacename, "Helv");
    EXPECT_EQ(helv.listed.sNominalPointSize, 80);
    EXPECT_EQ(helv.listed.sXDeviceRes, 100);
    EXPECT_EQ(helv.listed.sYDeviceRes, 100);
    // The name gives the width in tenths of a pel, 56, which is rounded and not cut to 5.
    EXPECT_EQ(helv.listed.lAveCharWidth, 6); // 5.6 pels
    EXPECT_EQ(helv.listed.lEmHeight, 11);
    EXPECT_EQ(helv.listed.fsDefn & FM_DEFN_OUTLINE, 0);
    EXPECT_EQ(fonts[1]->path, (directory / "term14.pcf.gz").string());
    EXPECT_STREQ(fonts[1]->listed.szFacename, "Terminal");
    // Listing leaves the font unloaded; its file is opened only when something needs the glyphs.
    EXPECT_FALSE(fonts[0]->loaded.load());
}

// A directory that does not exist and a list without even a count line both give an empty result,
// not an exception.
TEST_F(FontsDirectory, MissingListGivesNoFonts) {
    EXPECT_TRUE(listBitmapFonts((directory / "absent").string()).empty());
    write("");
    EXPECT_TRUE(listBitmapFonts(directory.string()).empty());
}

TEST_F(FontsDirectory, ADamagedFontFileStillMeasuresAndDrawsNothing) {
    write("1\nhelvR08.pcf.gz -adobe-helvetica-medium-r-normal--11-80-100-100-p-56-iso10646-1\n");
    std::ofstream(directory / "helvR08.pcf.gz") << "this is not a font";
    auto fonts = listBitmapFonts(directory.string());
    ASSERT_EQ(fonts.size(), 1u);
    const Font* font = fonts[0].get();
    // Capturing starts before the first measurement, because that is what opens the file and
    // reports the damage.
    testing::internal::CaptureStderr();
    // With no glyphs to measure, each character takes the average width from the listed record: 4
    // * 6 = 24 pels.
    EXPECT_EQ(textWidth(font, "abcd", 4), 4 * 6);
    std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_NE(complaint.find("helvR08.pcf.gz"), std::string::npos);
    EXPECT_GT(fontAscent(font), 0);
    Surface surface;
    resizeSurface(surface, 40, 20, 0xFFFFFF);
    // Drawing with the damaged font must return normally and leave every pel white.
    drawText(surface, surfaceRect(surface), font, 2, 5, 0, "abcd", 4);
    for (std::uint32_t pixel : surface.pixels)
        ASSERT_EQ(pixel, 0xFFFFFFu);
}

// The installed fonts, as every program sees them.
class InstalledFonts : public testing::Test {
  protected:
    // A reference to the list shared by the process; the tests only read it.
    const std::vector<FONTMETRICS>& all = publicFontMetrics();
    static bool italic(const FONTMETRICS& m) { return m.fsSelection & FM_SEL_ITALIC; }
    static bool outline(const FONTMETRICS& m) { return m.fsDefn & FM_DEFN_OUTLINE; }
    // Face names are compared without regard to case. The cast to unsigned char matters because
    // tolower is undefined for negative values, which a plain char may hold.
    static std::string lower(std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
};

TEST_F(InstalledFonts, ClassicFacesAreThereAtBothResolutions) {
    std::map<std::string, std::set<int>> resolutions;
    // Outline and italic fonts are left out, so they cannot stand in for an upright bitmap font
    // missing at one resolution.
    for (const FONTMETRICS& m : all)
        if (!outline(m) && !italic(m))
            resolutions[m.szFacename].insert(m.sXDeviceRes);
    // Looking up a missing face creates an empty set, which then fails the comparison. The exact
    // match also rules out any third resolution.
    for (const char* face : {"Tms Rmn", "Helv", "Courier", "System Proportional", "Helv Bold",
                             "Courier Bold", "Tms Rmn Bold"})
        EXPECT_EQ(resolutions[face], (std::set<int>{75, 100})) << face;
    // The X family names must not appear next to the classic names that replace them.
    EXPECT_EQ(resolutions.count("Times"), 0u);
    EXPECT_EQ(resolutions.count("Lucida"), 0u);
}

TEST_F(InstalledFonts, EveryFontFileOnceAndIso10646WhereThereIsAChoice) {
    std::set<std::string> paths;
    for (const auto& font : allFonts()) {
        // Inserting fails for a path already seen, which is how a file listed twice is found.
        EXPECT_TRUE(paths.insert(font->path).second) << font->path;
        EXPECT_EQ(font->path.find("-ISO8859-1.pcf.gz"), std::string::npos) << font->path;
    }
    EXPECT_TRUE(paths.count("/usr/share/fonts/X11/100dpi/helvR08.pcf.gz"));
    // The paths are unique, so equal sizes mean one public record for each font.
    EXPECT_EQ(paths.size(), all.size());
}

TEST_F(InstalledFonts, MatchNumbersCountFromOneInEnumerationOrder) {
    ASSERT_FALSE(all.empty());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].lMatch, static_cast<LONG>(i + 1));
        // Addresses are compared, not values: the match number must lead to the very font object
        // at that place in the list, not to an equal copy.
        EXPECT_EQ(&fontFromMatch(all[i].lMatch)->listed.lMatch, &allFonts()[i]->listed.lMatch);
    }
    // Zero and the number just past the end are the nearest values outside the range, and both
    // give null.
    EXPECT_EQ(fontFromMatch(0), nullptr);
    EXPECT_EQ(fontFromMatch(static_cast<LONG>(all.size() + 1)), nullptr);
}

TEST_F(InstalledFonts, FacesContiguousSizesAscendingItalicBeforeUpright) {
    // Holds each face that has begun. When the face changes, the new one is inserted, and a failed
    // insertion means that it had a run earlier in the list.
    std::set<std::string> finished;
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::string face = lower(all[i].szFacename);
        if (i > 0 && lower(all[i - 1].szFacename) == face) {
            const FONTMETRICS& before = all[i - 1];
            // Within a run the sizes may repeat but not fall.
            ASSERT_LE(before.sNominalPointSize, all[i].sNominalPointSize) << face;
            if (before.sNominalPointSize == all[i].sNominalPointSize) {
                // Among equal sizes only the step from upright to italic is forbidden; two italics
                // or two uprights may follow each other, as happens with two resolutions.
                EXPECT_FALSE(!italic(before) && italic(all[i])) << face;
            }
        } else {
            EXPECT_TRUE(finished.insert(face).second) << face << " comes in two runs";
        }
    }
}

TEST_F(InstalledFonts, ItalicsShareTheirUprightFaceAndOutlinesAreFlagged) {
    std::set<std::string> uprightFaces;
    // Upright faces are collected in a pass of their own, since an italic comes before its upright
    // font of the same size and a single pass would not know the face yet.
    for (const FONTMETRICS& m : all)
        if (!italic(m))
            uprightFaces.insert(m.szFacename);
    int italics = 0, outlines = 0;
    for (const auto& font : allFonts()) {
        const FONTMETRICS& m = font->listed;
        std::string face = m.szFacename;
        EXPECT_EQ(face.find("Italic"), std::string::npos);
        EXPECT_EQ(face.find("Oblique"), std::string::npos);
        if (italic(m)) {
            ++italics;
            EXPECT_TRUE(uprightFaces.count(face)) << face;
        }
        // The folder in the path tells independently of the record whether a font is an outline.
        bool isOutline = font->path.find("/truetype/") != std::string::npos;
        EXPECT_EQ(outline(m), isOutline) << font->path;
        if (isOutline) {
            ++outlines;
            // An outline has no resolution of its own, so its record carries that of the display.
            EXPECT_EQ(m.sXDeviceRes, displayFontResolution());
        }
    }
    EXPECT_GT(italics, 100);
    EXPECT_GT(outlines, 0);
    EXPECT_TRUE(uprightFaces.count("DejaVu Sans"));
    EXPECT_TRUE(uprightFaces.count("DejaVu Sans Bold"));
}

// What the tree's font catalogue keeps: bitmap fonts at the display's font
// resolution.
std::map<std::string, std::set<int>> fontsForTheDisplay(HPS hps, LONG* resolution) {
    HDC dc = GpiQueryDevice(hps);
    // One query reads two capabilities in a row, the horizontal font resolution and the one after
    // it; they are expected to be equal.
    LONG caps[2] = {0, 0};
    EXPECT_TRUE(DevQueryCaps(dc, CAPS_HORIZONTAL_FONT_RES, 2, caps));
    *resolution = caps[0];
    EXPECT_EQ(caps[1], caps[0]);
    LONG count = 0;
    // With room for no records the call copies nothing and returns how many are left, which is the
    // full number.
    LONG more = GpiQueryFonts(hps, QF_PUBLIC, nullptr, &count, sizeof(FONTMETRICS), nullptr);
    std::vector<FONTMETRICS> metrics(static_cast<std::size_t>(more));
    // The count goes in as the room available and comes back as the number copied, so it must be
    // set again before the second call, which should leave nothing.
    count = more;
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, &count, sizeof(FONTMETRICS), metrics.data()),
              0);
    std::map<std::string, std::set<int>> faces;
    // Both resolutions must match the display's. Outlines are dropped explicitly, because their
    // records carry the display's resolution and would pass that test.
    for (const FONTMETRICS& m : metrics)
        if (m.sXDeviceRes == static_cast<SHORT>(caps[0]) &&
            m.sYDeviceRes == static_cast<SHORT>(caps[1]) && !(m.fsDefn & FM_DEFN_OUTLINE))
            faces[m.szFacename].insert(m.sNominalPointSize);
    return faces;
}

TEST(FontResolutionChild, DisplayAtSeventyFiveDotsGetsTheOtherBitmapFonts) {
    if (!runningAsChild())
        GTEST_SKIP() << "runs inside FontResolution.*";
    Canvas canvas(1, 1);
    LONG resolution = 0;
    auto faces = fontsForTheDisplay(canvas.hps, &resolution);
    EXPECT_EQ(resolution, 75);
    // Sizes are in tenths of a point, so 80 is 8 points. The sets are compared exactly, and a size
    // too many fails like a missing one.
    EXPECT_EQ(faces["System Proportional"], (std::set<int>{80, 100, 120, 140, 180, 190, 240}));
    EXPECT_EQ(faces["Tms Rmn"], (std::set<int>{80, 100, 120, 140, 180, 240}));
    // The system font must follow the display's resolution too, at the same nominal 10 points.
    EXPECT_EQ(fontMetrics(systemFont()).sXDeviceRes, 75);
    EXPECT_EQ(fontMetrics(systemFont()).sNominalPointSize, 100);
    // The folder is checked against the record, so a 75-dot font found elsewhere would fail.
    for (const auto& font : allFonts()) {
        if (font->listed.sXDeviceRes == 75 && !font->outline) {
            EXPECT_NE(font->path.find("/75dpi/"), std::string::npos) << font->path;
        }
    }
}

TEST(FontResolution, HundredDotsByDefaultSeventyFiveOnRequest) {
    if (runningAsChild())
        GTEST_SKIP();
    Canvas canvas(1, 1);
    LONG resolution = 0;
    auto faces = fontsForTheDisplay(canvas.hps, &resolution);
    EXPECT_EQ(resolution, 100);
    const std::set<int> classicSizes{80, 100, 120, 140, 180, 240};
    for (const char* face : {"Tms Rmn", "Helv", "Courier", "Courier Bold"})
        EXPECT_EQ(faces[face], classicSizes) << face;
    EXPECT_EQ(faces["System Proportional"], (std::set<int>{80, 100, 120, 140, 180, 190, 240}));
    // DejaVu Sans is installed only as an outline, so it must not get past the filter for bitmap
    // fonts.
    EXPECT_EQ(faces.count("DejaVu Sans"), 0u);
    for (const auto& font : allFonts()) {
        if (font->listed.sXDeviceRes == 100 && !font->outline) {
            EXPECT_NE(font->path.find("/100dpi/"), std::string::npos) << font->path;
        }
    }
    EXPECT_EQ(fontMetrics(systemFont()).sXDeviceRes, 100);
    EXPECT_STREQ(fontMetrics(systemFont()).szFacename, "System Proportional");
    // This process already has its resolution, so the other one needs a child with PM_FONT_RES set
    // before it starts.
    EXPECT_EQ(runChildTests("FontResolutionChild.*", {{"PM_FONT_RES", "75"}}), 0);
}

// GpiQueryFonts takes the room in the count, writes back the number copied and returns the number
// left over. If n fonts match and there is room for 3, it copies 3 and returns n - 3.
TEST(QueryFonts, CountsWhatWasCopiedAndAnswersWhatWasLeft) {
    Canvas canvas(1, 1);
    LONG helvFonts = 0;
    // Counted straight from the public list, so the test does not depend on how many Helv fonts
    // are installed.
    for (const FONTMETRICS& m : publicFontMetrics())
        helvFonts += std::strcmp(m.szFacename, "Helv") == 0;
    // More than three are needed, or the call with room for three would leave nothing over.
    ASSERT_GT(helvFonts, 3);

    LONG count = 0;
    // The odd capitals check that a face is matched without regard to case.
    EXPECT_EQ(GpiQueryFonts(canvas.hps, QF_PUBLIC, "hELV", &count, sizeof(FONTMETRICS), nullptr),
              helvFonts);
    EXPECT_EQ(count, 0);

    std::vector<FONTMETRICS> three(3);
    count = 3;
    EXPECT_EQ(
        GpiQueryFonts(canvas.hps, QF_PUBLIC, "helv", &count, sizeof(FONTMETRICS), three.data()),
        helvFonts - 3);
    EXPECT_EQ(count, 3);
    for (const FONTMETRICS& m : three)
        EXPECT_STREQ(m.szFacename, "Helv");

    // Room for more than there are: all of them, and nothing left.
    std::vector<FONTMETRICS> room(static_cast<std::size_t>(helvFonts) + 5);
    count = static_cast<LONG>(room.size());
    EXPECT_EQ(
        GpiQueryFonts(canvas.hps, QF_PUBLIC, "Helv", &count, sizeof(FONTMETRICS), room.data()), 0);
    EXPECT_EQ(count, helvFonts);

    // Shorter records: only their first bytes are written, packed at that length.
    std::vector<unsigned char> packed(2 * 64 + 1, 0xEE);
    count = 2;
    GpiQueryFonts(canvas.hps, QF_PUBLIC, "Helv", &count, 64,
                  reinterpret_cast<FONTMETRICS*>(packed.data()));
    // The face name begins 32 bytes into a record. Finding it at 32 and again at 64 + 32 = 96
    // shows that the records are spaced by the length passed in, not by sizeof(FONTMETRICS).
    EXPECT_STREQ(reinterpret_cast<const char*>(packed.data() + 32), "Helv");
    EXPECT_STREQ(reinterpret_cast<const char*>(packed.data() + 64 + 32), "Helv");
    // The guard byte just after 2 * 64 bytes must be untouched, so the second record was cut to
    // its length.
    EXPECT_EQ(packed[128], 0xEE);

    // A face that matches nothing is no error: the call returns 0 and the count drops from 1 to 0.
    // The query for private fonts ends the same way.
    count = 1;
    EXPECT_EQ(GpiQueryFonts(canvas.hps, QF_PUBLIC, "No Such Face", &count, sizeof(FONTMETRICS),
                            room.data()),
              0);
    EXPECT_EQ(count, 0);
    count = 1;
    EXPECT_EQ(
        GpiQueryFonts(canvas.hps, QF_PRIVATE, nullptr, &count, sizeof(FONTMETRICS), room.data()),
        0);
    EXPECT_EQ(count, 0);
    // A negative room is an error and answers -1, which differs from 0 for nothing left.
    count = -1;
    EXPECT_EQ(
        GpiQueryFonts(canvas.hps, QF_PUBLIC, nullptr, &count, sizeof(FONTMETRICS), room.data()),
        -1);
    // The count is made valid again, so that the handle is the only thing wrong in this call.
    count = 1;
    EXPECT_EQ(GpiQueryFonts(0xBAD, QF_PUBLIC, nullptr, &count, sizeof(FONTMETRICS), room.data()),
              -1);
}

} // namespace
