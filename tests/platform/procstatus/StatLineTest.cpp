#include "StatLine.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <string>

namespace {

// A line as a 6.x kernel writes it: 52 fields, the start time 22nd, the
// real-time priority and policy 40th and 41st.
std::string kernelLine(const std::string& name, const std::string& blank = " ") {
    const std::string tail =
        "S 1 1234 1234 0 -1 4194560 312 0 0 0 3 5 0 0 20 -5 7 0 98765 23306240 "
        "1357 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 2 50 1 0 0 0 0 "
        "0 0 0 0 0 0 0";
    std::string line = "4321 (" + name + ")" + blank;
    for (const char c : tail)
        line += c == ' ' ? blank : std::string(1, c);
    return line + "\n";
}

bool parse(const std::string& line, StatFields* out) {
    return parseStatLine(line.data(), line.size(), out);
}

TEST(StatLine, ReadsTheFieldsItKeepsFromAKernelLine) {
    StatFields fields{};
    ASSERT_TRUE(parse(kernelLine("bash"), &fields));
    EXPECT_EQ(fields.pid, 4321);
    EXPECT_STREQ(fields.name, "bash");
    EXPECT_EQ(fields.state, 'S');
    EXPECT_EQ(fields.parentPid, 1);
    EXPECT_EQ(fields.sessionId, 1234);
    EXPECT_EQ(fields.flags, 4194560u);
    EXPECT_EQ(fields.nice, -5);
    EXPECT_EQ(fields.threadCount, 7);
    EXPECT_EQ(fields.startTime, 98765u);
    EXPECT_EQ(fields.rtPriority, 50);
    EXPECT_EQ(fields.policy, SCHED_FIFO);
}

// Fields are counted several bytes at a time: every alignment of the name's
// end, and blanks doubled, must read the same fields.
TEST(StatLine, EveryAlignmentAndDoubledBlanksReadTheSameFields) {
    for (const char* blank : {" ", "  "}) {
        for (std::size_t length = 1; length <= 17; ++length) {
            const std::string name(length, 'n');
            StatFields fields{};
            ASSERT_TRUE(parse(kernelLine(name, blank), &fields)) << length;
            EXPECT_EQ(fields.nameLength, length);
            EXPECT_EQ(fields.parentPid, 1) << length;
            EXPECT_EQ(fields.threadCount, 7) << length;
            EXPECT_EQ(fields.startTime, 98765u) << length;
            EXPECT_EQ(fields.rtPriority, 50) << length << " '" << blank << "'";
            EXPECT_EQ(fields.policy, SCHED_FIFO) << length;
        }
    }
}

TEST(StatLine, TheNameRunsToTheLastParenthesisAndIsCut) {
    StatFields fields{};
    ASSERT_TRUE(parse(kernelLine("a) (b c"), &fields));
    EXPECT_STREQ(fields.name, "a) (b c");
    EXPECT_EQ(fields.threadCount, 7);

    ASSERT_TRUE(parse(kernelLine(std::string(300, 'x')), &fields));
    EXPECT_EQ(fields.nameLength, STAT_NAME_MAX);
    EXPECT_EQ(std::string(fields.name), std::string(STAT_NAME_MAX, 'x'));
}

// An older kernel's line stops after the start time or a little later: the
// scheduling fields then keep their defaults. Fewer fields is no stat line.
TEST(StatLine, ShortLines) {
    const std::string head = "7 (old) R 1 7 7 0 -1 0 0 0 0 0 1 2 0 0 20 0 1 0 ";
    struct Case {
        std::string line;
        bool parsed;
    };
    const Case cases[] = {
        {head + "555\n", true},
        {head + "555 1 2 3", true},
        {head + "\n", false},       // ends before the start time
        {head + "x\n", false},      // the start time is not a number
        {"7 (old) R x 7 7", false}, // nor is the parent
        {"7 (old)", false},         // no state
        {"7 old) R 1 7", false},    // no opening parenthesis
        {"7 (old R 1 7", false},    // no closing one
        {"7 (old) R1 7 7", false},  // the state runs into the parent
        {"", false},
    };
    for (const Case& c : cases) {
        StatFields fields{};
        fields.rtPriority = 99;
        fields.policy = 99;
        EXPECT_EQ(parse(c.line, &fields), c.parsed) << c.line;
        if (c.parsed) {
            EXPECT_EQ(fields.startTime, 555u) << c.line;
            EXPECT_EQ(fields.rtPriority, 0) << c.line;
            EXPECT_EQ(fields.policy, SCHED_OTHER) << c.line;
        }
    }
}

// What follows the line's end is not read as fields.
TEST(StatLine, StopsAtTheEndOfTheLine) {
    const std::string head = "7 (old) R 1 7 7 0 -1 0 0 0 0 0 1 2 0 0 20 0 1 0 555";
    StatFields fields{};
    ASSERT_TRUE(parse(head + "\n 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20", &fields));
    EXPECT_EQ(fields.rtPriority, 0);
    EXPECT_EQ(fields.policy, SCHED_OTHER);
}

} // namespace
