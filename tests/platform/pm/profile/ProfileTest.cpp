/*
 * Stores binary values through PrfWriteProfileData, reads them back through PrfQueryProfileData
 * and, where the layout matters, compares the whole text of the profile file. Most tests go
 * through the fixture's write and read. Those that need a null pointer, another handle or a look
 * at the buffer beyond the copied bytes call the two functions directly. No file exists when a
 * test begins, so each test writes what it later expects to find.
 */
#include "pm/profile.h"
#include "ProfileFixture.h"
#include "pm/types.h"

#include <numeric>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes everyByte() {
    Bytes bytes(256);
    std::iota(bytes.begin(), bytes.end(), 0);
    return bytes;
}

// The face field: a name, its terminator, then bytes that mean nothing.
Bytes faceField() {
    Bytes field(80, 0xFF);
    const char name[] = "Tms Rmn";
    // sizeof counts the terminator, so eight bytes are copied. The line break, equals sign and
    // bracket placed further on are marks that the profile's own text uses, and they must survive
    // as data although they lie behind the name's end.
    std::copy(name, name + sizeof name, field.begin());
    field[40] = '\n';
    field[41] = '=';
    field[42] = '[';
    return field;
}

TEST_F(ProfileTest, EveryValueReadsBackByteForByte) {
    struct Case {
        const char* key;
        Bytes value;
    };
    const std::vector<Case> cases = {
        {"TEXTCOLOUR", {0x00, 0xFF, 0x49, 0x00}},
        {"BACKCOLOUR", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"INTERVAL", {0x00, 0x00}},
        {"FONTFACE", faceField()},
        {"EVERYBYTE", everyByte()},
        {"EMPTY", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(write(c.key, c.value)) << c.key;
    }
    // Reading starts only after the last write, so a write that damaged an earlier key would show.
    // EMPTY must come back as a present value of no bytes, which is not equal to an absent one.
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.key), c.value) << c.key;
    }
}

TEST_F(ProfileTest, WritesTheDocumentedText) {
    ASSERT_TRUE(write("TEXTCOLOUR", {0x00, 0xFF, 0x49, 0x00}));
    ASSERT_TRUE(write("INTERVAL", {0x02, 0x00}));
    ASSERT_TRUE(write("X", {0xAB}, "OTHER"));
    // Each byte becomes two lower-case hex digits in memory order, so {0x02, 0x00} is written
    // 0200.
    EXPECT_EQ(contents(file), "[ORMIC]\nTEXTCOLOUR=00ff4900\nINTERVAL=0200\n\n[OTHER]\nX=ab\n");
}

TEST_F(ProfileTest, CopiesAtMostTheBufferAndSaysHowMuch) {
    ASSERT_TRUE(write("WINDOWPOS", {1, 2, 3, 4, 5, 6, 7, 8}));

    // The buffer is two bytes longer than the length passed in. Those two must keep 0xEE, which
    // shows that nothing is written past the stated length.
    Bytes buffer(6, 0xEE);
    ULONG length = 4;
    ASSERT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "ORMIC", "WINDOWPOS", buffer.data(), &length),
              TRUE);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4, 0xEE, 0xEE}));

    EXPECT_EQ(read("WINDOWPOS", "ORMIC", 100), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ProfileTest, ReplacingAValueKeepsOneLine) {
    ASSERT_TRUE(write("INTERVAL", {2, 0}));
    ASSERT_TRUE(write("FONTSIZE", {100, 0}));
    ASSERT_TRUE(write("INTERVAL", {5, 0}));
    EXPECT_EQ(read("INTERVAL"), (Bytes{5, 0}));
    EXPECT_EQ(read("FONTSIZE"), (Bytes{100, 0}));
    // The replaced key keeps its place ahead of FONTSIZE, whose 100 is 0x64 and so reads 6400.
    EXPECT_EQ(contents(file), "[ORMIC]\nINTERVAL=0500\nFONTSIZE=6400\n");
}

TEST_F(ProfileTest, AbsentKeysReadAsAbsent) {
    EXPECT_FALSE(read("TEXTCOLOUR")) << "no file yet";
    ASSERT_TRUE(write("LINECOLOUR", {0, 0, 0, 0}));
    ASSERT_TRUE(write("TEXTCOLOUR", {1, 1, 1, 0}, "OTHER"));
    EXPECT_FALSE(read("TEXTCOLOUR")) << "another application's key";
    EXPECT_FALSE(read("linecolour")) << "names are compared exactly";
    EXPECT_TRUE(read("LINECOLOUR"));
}

TEST_F(ProfileTest, NoDataRemovesTheKeyOnly) {
    ASSERT_TRUE(write("LINECOLOUR", {9, 9, 9, 0}));
    ASSERT_TRUE(write("INTERVAL", {2, 0}));
    // Called directly because write() never passes a null pointer: it turns an empty vector into a
    // stored empty value.
    ASSERT_EQ(PrfWriteProfileData(HINI_USERPROFILE, "ORMIC", "LINECOLOUR", nullptr, 0), TRUE);
    EXPECT_FALSE(read("LINECOLOUR"));
    EXPECT_EQ(read("INTERVAL"), (Bytes{2, 0}));
    // Removing what is not there changes nothing and is no failure.
    EXPECT_EQ(PrfWriteProfileData(HINI_USERPROFILE, "ORMIC", "LINECOLOUR", nullptr, 0), TRUE);
}

TEST_F(ProfileTest, OnlyTheUserProfileAndPlainNamesAreServed) {
    const Bytes value = {1, 2};
    struct Case {
        HINI ini;
        const char* application;
        const char* key;
    };
    // Each row has one unusable argument and is otherwise acceptable, so a refusal can only come
    // from that argument.
    for (Case c :
         {Case{NULLHANDLE, "ORMIC", "KEY"}, Case{0xFFFF0002, "ORMIC", "KEY"},
          Case{HINI_USERPROFILE, nullptr, "KEY"}, Case{HINI_USERPROFILE, "ORMIC", nullptr},
          Case{HINI_USERPROFILE, "", "KEY"}, Case{HINI_USERPROFILE, "ORMIC", "A KEY"},
          Case{HINI_USERPROFILE, "ORMIC", "A=B"}, Case{HINI_USERPROFILE, "[ORMIC]", "KEY"},
          Case{HINI_USERPROFILE, "ORMIC", ";KEY"}, Case{HINI_USERPROFILE, "ORMIC", "K\nEY"},
          Case{HINI_USERPROFILE, "ORMIC", "KÉY"}}) {
        SCOPED_TRACE(testing::Message() << c.ini << " " << (c.application ? c.application : "null")
                                        << " " << (c.key ? c.key : "null"));
        EXPECT_EQ(PrfWriteProfileData(c.ini, c.application, c.key, value.data(), 2), FALSE);
        Bytes buffer(2);
        ULONG length = 2;
        EXPECT_EQ(PrfQueryProfileData(c.ini, c.application, c.key, buffer.data(), &length), FALSE);
    }
    EXPECT_FALSE(fs::exists(file)) << "a refused write touched the file";
}

} // namespace
