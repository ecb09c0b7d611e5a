/*
 * Checks how loadSettings and saveSettings carry the global AppSettings and AppState records from
 * and to the ORMIC section of the user profile. The fixture points PM_PROFILE at a file of its own
 * and clears both records before each test. The helpers store and stored go straight to the
 * profile functions, so the bytes of a key are planted or inspected without the code under test.
 * Tests either plant bytes and load, or fill the record and save; the round trip does both, with
 * the record cleared in between.
 */
#include "AppSettings.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Each test gets a profile file of its own in a fresh folder.
class SettingsTest : public testing::Test {
  protected:
    // Both records are globals that outlive a test in the same process, so they are reset here.
    // The profile path is ready by now, because the members are initialised before SetUp runs.
    void SetUp() override {
        setenv("PM_PROFILE", profile.c_str(), 1);
        AppSettings = AppSettingsRecord{};
        AppState = AppStateRecord{};
    }
    // Keeps the path of this test's profile from reaching whatever runs next in the process.
    void TearDown() override { unsetenv("PM_PROFILE"); }

    // ASSERT_TRUE needs a function returning void. A failure leaves only this helper; the calling
    // test is marked failed but goes on.
    static void store(const char* key, const Bytes& value) {
        ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "ORMIC", key, value.data(),
                                        static_cast<ULONG>(value.size())));
    }
    // False when the key cannot be read, and then the value is left untouched. The length goes in
    // as the room in the buffer and comes back as the bytes read; 128 leaves room for the longest
    // value here, the 80-byte face.
    static bool stored(const char* key, Bytes* value) {
        BYTE buffer[128];
        ULONG length = sizeof buffer;
        if (!PrfQueryProfileData(HINI_USERPROFILE, "ORMIC", key, buffer, &length))
            return false;
        value->assign(buffer, buffer + length);
        return true;
    }
    // A face is stored as a fixed 80-byte field padded with zeros: "Helv" gives 4 letters and 76
    // zeros. The copy does not check the length, so a face must not exceed 80 characters.
    static Bytes faceBytes(const char* face) {
        Bytes bytes(80, 0);
        std::memcpy(bytes.data(), face, std::strlen(face));
        return bytes;
    }

    // The order of these three matters: each path is built from the member declared above it.
    TempFolder folder{"ormic-settings"};
    std::filesystem::path directory = folder.path;
    std::filesystem::path profile = directory / "user-profile.ini";
};

// The false result means that no window geometry was found, not that loading failed: the defaults
// are in place all the same.
TEST_F(SettingsTest, EmptyProfileGivesTheDefaults) {
    EXPECT_FALSE(loadSettings());
    EXPECT_EQ(AppSettings.textColour, colourUnset);
    EXPECT_EQ(AppSettings.lineColour, 0u);
    EXPECT_EQ(AppSettings.backColour, colourUnset);
    EXPECT_EQ(AppSettings.refreshInterval, 2);
    EXPECT_EQ(AppSettings.fontSize, 0);
    EXPECT_STREQ(AppSettings.fontFace, "");
    EXPECT_EQ(AppSettings.kernelThreads, 0) << "kernel threads hidden";
    EXPECT_EQ(AppState.startupFlags, 0);
    EXPECT_EQ(AppState.refreshEnabled, 1);
}

TEST_F(SettingsTest, KernelThreadsAreReadWhateverTheGeometry) {
    store("KERNELTHREADS", {0x01, 0x00});
    EXPECT_FALSE(loadSettings()) << "no geometry stored";
    EXPECT_EQ(AppSettings.kernelThreads, 1);
}

// The position reaches the record although the result is false; true needs the size as well.
TEST_F(SettingsTest, PositionWithoutSizeIsNoSavedGeometry) {
    store("WINDOWPOS", {10, 0, 0, 0, 20, 0, 0, 0});
    EXPECT_FALSE(loadSettings());
    EXPECT_EQ(AppSettings.windowPos.x, 10);
    EXPECT_EQ(AppSettings.windowPos.y, 20);
}

// The reverse of the test above: without a position even a well-formed size is left out of the
// record.
TEST_F(SettingsTest, SizeWithoutPositionIsNotRead) {
    store("WINDOWSIZE", {100, 0, 0, 0, 200, 0, 0, 0});
    EXPECT_FALSE(loadSettings());
    EXPECT_EQ(AppSettings.windowSize.cx, 0);
    EXPECT_EQ(AppSettings.windowSize.cy, 0);
}

// The bytes are stored low first, so 0x78, 0x00 reads as 120. The exact comparison of the flags
// also shows that the face bit stays clear.
TEST_F(SettingsTest, SizeWithoutFaceSetsOnlyTheSizeBit) {
    store("FONTSIZE", {0x78, 0x00});
    loadSettings();
    EXPECT_EQ(AppSettings.fontSize, 120);
    EXPECT_EQ(AppState.startupFlags, STARTUP_FONTSIZE_READ);
    EXPECT_STREQ(AppSettings.fontFace, "");
}

TEST_F(SettingsTest, FaceWithoutSizeSetsOnlyTheFaceBit) {
    store("FONTFACE", faceBytes("Helv"));
    loadSettings();
    EXPECT_STREQ(AppSettings.fontFace, "Helv");
    EXPECT_EQ(AppState.startupFlags, STARTUP_FONTFACE_READ);
}

// An interval of 0 stays 0 and is not replaced by the default of 2. The colour keeps its top byte
// too: 01 02 03 7F, low byte first, becomes 0x7F030201.
TEST_F(SettingsTest, StoredValuesAreTakenWithoutRangeTests) {
    store("INTERVAL", {0, 0});
    store("TEXTCOLOUR", {0x01, 0x02, 0x03, 0x7F});
    loadSettings();
    EXPECT_EQ(AppSettings.refreshInterval, 0);
    EXPECT_EQ(AppSettings.textColour, 0x7F030201u);
}

// The stored bytes fill all 80 places and hold no zero. The last place must become the terminator,
// which leaves 79 letters; otherwise strlen would read past the field.
TEST_F(SettingsTest, FaceWithoutTerminatorIsCutInsideTheField) {
    store("FONTFACE", Bytes(80, 'A'));
    loadSettings();
    EXPECT_EQ(std::strlen(AppSettings.fontFace), 79u);
}

// Pins the format on disk, so that a change of type or byte order shows up. For example x = -5 is
// FB FF FF FF and y = 300, which is 0x12C, is 2C 01 00 00.
TEST_F(SettingsTest, SaveWritesEveryKeyWithItsByteLayout) {
    AppSettings.textColour = 0x49FF00;
    AppSettings.lineColour = 0x010203;
    AppSettings.backColour = colourUnset;
    AppSettings.refreshInterval = 0x1234;
    AppSettings.fontSize = 100;
    std::strcpy(AppSettings.fontFace, "Tms Rmn");
    AppSettings.windowPos = POINTL{-5, 300};
    AppSettings.windowSize = SIZEL{640, 480};
    AppSettings.kernelThreads = 1;
    saveSettings();

    // The rows stand in the order in which the keys must be written; the position check at the end
    // depends on it.
    const struct {
        const char* key;
        Bytes bytes;
    } expected[] = {
        {"WINDOWPOS", {0xFB, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0x00, 0x00}},
        {"WINDOWSIZE", {0x80, 0x02, 0x00, 0x00, 0xE0, 0x01, 0x00, 0x00}},
        {"TEXTCOLOUR", {0x00, 0xFF, 0x49, 0x00}},
        {"LINECOLOUR", {0x03, 0x02, 0x01, 0x00}},
        {"BACKCOLOUR", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"INTERVAL", {0x34, 0x12}},
        {"FONTFACE", faceBytes("Tms Rmn")},
        {"FONTSIZE", {0x64, 0x00}},
        {"KERNELTHREADS", {0x01, 0x00}},
    };
    for (const auto& entry : expected) {
        Bytes value;
        ASSERT_TRUE(stored(entry.key, &value)) << entry.key;
        EXPECT_EQ(value, entry.bytes) << entry.key;
    }

    // A fresh profile lists its keys in the order they were written.
    std::ifstream file(profile);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::size_t> positions;
    // The newline before and the equals sign after make the search match a whole key at the start
    // of a line, not the same letters inside a value.
    for (const auto& entry : expected)
        positions.push_back(text.str().find(std::string("\n") + entry.key + "="));
    for (std::size_t i = 1; i < positions.size(); ++i)
        EXPECT_LT(positions[i - 1], positions[i]) << expected[i].key;
}

// Both bytes count, and the result is brought down to 0 or 1: {0, 1} is 256 and {7, 0} is 7, yet
// both load as 1.
TEST_F(SettingsTest, ShowIdsIsOnOnlyForAStoredNonZeroValue) {
    const struct {
        const char* what;
        std::optional<Bytes> stored;
        USHORT showIds;
    } cases[] = {
        {"absent", std::nullopt, 0},   {"off", Bytes{0, 0}, 0},         {"on", Bytes{1, 0}, 1},
        {"high byte", Bytes{0, 1}, 1}, {"other value", Bytes{7, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the "absent" case could find a key left by another. In the first round
        // there is no file yet, which remove accepts.
        std::filesystem::remove(profile);
        AppSettings = AppSettingsRecord{};
        AppSettings.showIds = 1 - c.showIds; // the value before must not leak through
        if (c.stored)
            store("SHOWIDS", *c.stored);
        // Read whether or not the window geometry is stored.
        EXPECT_FALSE(loadSettings());
        EXPECT_EQ(AppSettings.showIds, c.showIds);
    }
}

TEST_F(SettingsTest, ShowIdsIsWrittenAfterTheEightKeysAndChangesNoneOfThem) {
    store("SHOWIDS", {1, 0});
    store("INTERVAL", {5, 0});
    store("TEXTCOLOUR", {1, 2, 3, 0});
    loadSettings();
    EXPECT_EQ(AppSettings.refreshInterval, 5);
    EXPECT_EQ(AppSettings.textColour, 0x030201u);
    EXPECT_EQ(AppState.startupFlags, 0);

    // The stores above put SHOWIDS first in the file. Only a fresh file shows the order in which
    // saveSettings itself writes.
    std::filesystem::remove(profile);
    saveSettings();
    Bytes value;
    ASSERT_TRUE(stored("SHOWIDS", &value));
    EXPECT_EQ(value, (Bytes{1, 0}));
    // Switching the option off must overwrite the stored 1 with an explicit 0, not merely skip the
    // key.
    AppSettings.showIds = 0;
    saveSettings();
    ASSERT_TRUE(stored("SHOWIDS", &value));
    EXPECT_EQ(value, (Bytes{0, 0}));
    std::ifstream file(profile);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_LT(text.str().find("\nFONTSIZE="), text.str().find("\nSHOWIDS="));
}

// The numbers include edges of 16 bits, such as -32768, 32767 and 65535, which would change if a
// coordinate were narrowed or lost its sign.
TEST_F(SettingsTest, RoundTripOfEveryKey) {
    AppSettings.textColour = 0x123456;
    AppSettings.lineColour = 0xABCDEF;
    AppSettings.backColour = colourUnset;
    AppSettings.refreshInterval = 7;
    AppSettings.fontSize = 240;
    std::strcpy(AppSettings.fontFace, "Courier Bold");
    AppSettings.windowPos = POINTL{-32768, 32767};
    AppSettings.windowSize = SIZEL{1, 65535};
    AppSettings.kernelThreads = 1;
    // A copy, since the global record is cleared before loading; equal values afterwards can then
    // only come from the file.
    const AppSettingsRecord written = AppSettings;
    saveSettings();

    AppSettings = AppSettingsRecord{};
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(AppSettings.textColour, written.textColour);
    EXPECT_EQ(AppSettings.lineColour, written.lineColour);
    EXPECT_EQ(AppSettings.backColour, colourUnset);
    EXPECT_EQ(AppSettings.refreshInterval, written.refreshInterval);
    EXPECT_EQ(AppSettings.fontSize, written.fontSize);
    EXPECT_STREQ(AppSettings.fontFace, written.fontFace);
    EXPECT_EQ(AppSettings.windowPos.x, written.windowPos.x);
    EXPECT_EQ(AppSettings.windowPos.y, written.windowPos.y);
    EXPECT_EQ(AppSettings.windowSize.cx, written.windowSize.cx);
    EXPECT_EQ(AppSettings.windowSize.cy, written.windowSize.cy);
    EXPECT_EQ(AppSettings.kernelThreads, 1);
    EXPECT_EQ(AppState.startupFlags, STARTUP_FONTFACE_READ | STARTUP_FONTSIZE_READ);
}

} // namespace
