#include "Columns.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

using namespace qv;

std::string printedHex(int width, unsigned value) {
    char text[64];
    std::snprintf(text, sizeof text, "%*x", width, value);
    return text;
}

std::string printedDecimal(int width, int value) {
    char text[64];
    std::snprintf(text, sizeof text, "%*d", width, value);
    return text;
}

// The columns must come out as printf would print them, in every width the
// tables use and at the ends of the ranges.
TEST(Columns, NumbersAsPrintfWritesThem) {
    const unsigned values[] = {
        0,       1,      9,       10,    0xf,    0x10,    0xfff,
        0x1000,  0xffff, 0x10000, 99999, 100000, INT_MAX, static_cast<unsigned>(INT_MAX) + 1,
        UINT_MAX};
    for (const int width : {0, 1, 3, 5, 11}) {
        for (const unsigned value : values) {
            char row[64];
            *putHex(row, value, width) = '\0';
            EXPECT_EQ(row, printedHex(width, value)) << value << " in " << width;
            // Every int, INT_MIN among them, and its negation where there is one.
            const int number = static_cast<int>(value);
            for (const int signedValue : {number, number == INT_MIN ? number : -number}) {
                *putDecimal(row, signedValue, width) = '\0';
                EXPECT_EQ(row, printedDecimal(width, signedValue))
                    << signedValue << " in " << width;
            }
        }
    }
}

TEST(Columns, TextLeftAlignedAndAsItIs) {
    for (const char* text : {"", "Ready", "Blocked", "exactly11ch", "longer than eleven"}) {
        char row[64];
        char expected[64];
        *putLeft(row, text, 11) = '\0';
        std::snprintf(expected, sizeof expected, "%-11s", text);
        EXPECT_STREQ(row, expected);
        char* end = putText(row, text);
        EXPECT_EQ(std::string(row, end), text);
    }
}

} // namespace
