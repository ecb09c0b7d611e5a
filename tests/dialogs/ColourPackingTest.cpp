// The Colours dialog's arithmetic: how three field numbers become a colour,
// how a colour becomes three numbers, and a sample's rectangle.
#include "ColoursDialog.h"

#include <gtest/gtest.h>

namespace {

struct PackCase {
    USHORT red, green, blue;
    ULONG colour;
};

class PackColour : public testing::TestWithParam<PackCase> {};

TEST_P(PackColour, BuildsTheColourWithoutClampingLargeNumbers) {
    const PackCase& c = GetParam();
    EXPECT_EQ(packColour(c.red, c.green, c.blue), c.colour);
}

INSTANTIATE_TEST_SUITE_P(Fields, PackColour,
                         testing::Values(PackCase{0, 0, 0, 0x000000}, PackCase{0, 255, 0, 0x00FF00},
                                         PackCase{0x12, 0x34, 0x56, 0x123456},
                                         PackCase{255, 255, 255, 0xFFFFFF},
                                         // A blue above 255 carries into green.
                                         PackCase{0, 0, 256, 0x000100},
                                         // Only the low 8 bits of a green count: 300 is 44.
                                         PackCase{0, 300, 0, 0x002C00},
                                         // A red above 255 sets bits above bit 23.
                                         PackCase{256, 0, 0, 0x01000000},
                                         // Everything at its largest wraps in 32 bits.
                                         PackCase{65535, 65535, 65535, 0x0000FEFF}));

TEST(SplitColour, TakesTheThreeBytesAndDropsTheTop) {
    const struct {
        ULONG colour;
        USHORT red, green, blue;
    } cases[] = {{0x00FF00, 0, 255, 0},
                 {0x123456, 0x12, 0x34, 0x56},
                 {0xFFFFFFFF, 255, 255, 255},
                 {0xAB000102, 0, 1, 2}};
    for (const auto& c : cases) {
        const ColourComponents parts = splitColour(c.colour);
        EXPECT_EQ(parts.red, c.red) << std::hex << c.colour;
        EXPECT_EQ(parts.green, c.green) << std::hex << c.colour;
        EXPECT_EQ(parts.blue, c.blue) << std::hex << c.colour;
    }
}

TEST(SampleRectangle, WidensEachValueWithItsSign) {
    SWP position{};
    position.x = -3;
    position.y = 7;
    position.cx = 40;
    position.cy = -2;
    const RECTL r = sampleRectangle(position);
    EXPECT_EQ(r.xLeft, -3);
    EXPECT_EQ(r.yBottom, 7);
    EXPECT_EQ(r.xRight, 37);
    EXPECT_EQ(r.yTop, 5);
}

} // namespace
