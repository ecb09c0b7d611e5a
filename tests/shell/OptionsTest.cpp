/*
 * Runs parseOptions on lists of arguments and compares the whole of AppState.startupFlags, so a
 * stray bit fails a case just as a missing one does. The test body is written once and runs for
 * each OptionCase in the table at the end. The lists hold options from their first element on,
 * with no program name before them.
 */
#include "AppSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OptionCase {
    std::vector<std::string> arguments;
    // The bits add up: "/N", "-k", "/G" give 0x10 + 0x20 + 0x08 = 0x38.
    BYTE flags;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionCase.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << "{";
    for (const std::string& argument : c.arguments)
        *os << " \"" << argument << "\"";
    *os << " }";
}

class OptionsTest : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionsTest, SetsTheBitsOfTheOptionsBeforeTheFirstUnknownArgument) {
    // The parameter is const but parseOptions takes char*, so it gets pointers into copies, which
    // must outlive the call.
    std::vector<std::string> copies = GetParam().arguments;
    std::vector<char*> pointers;
    for (std::string& argument : copies)
        pointers.push_back(argument.data());
    // The flags are global and would otherwise carry bits over from the previous case.
    AppState.startupFlags = 0;
    parseOptions(static_cast<int>(pointers.size()), pointers.data());
    EXPECT_EQ(AppState.startupFlags, GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, OptionsTest,
    testing::Values(OptionCase{{}, 0x00}, OptionCase{{"/G"}, 0x08}, OptionCase{{"/g"}, 0x08},
                    OptionCase{{"-G"}, 0x08}, OptionCase{{"-g"}, 0x08}, OptionCase{{"/N"}, 0x10},
                    OptionCase{{"/n"}, 0x10}, OptionCase{{"-N"}, 0x10}, OptionCase{{"-n"}, 0x10},
                    OptionCase{{"/g", "-N"}, 0x18}, OptionCase{{"/K"}, 0x20},
                    OptionCase{{"/k"}, 0x20}, OptionCase{{"-K"}, 0x20}, OptionCase{{"-k"}, 0x20},
                    OptionCase{{"/N", "-k", "/G"}, 0x38}, OptionCase{{"/KN"}, 0x00},
                    // An unknown argument ends parsing; what came before stays.
                    OptionCase{{"/G", "/X", "/N"}, 0x08}, OptionCase{{"x", "/N"}, 0x00},
                    // Empty arguments are skipped.
                    OptionCase{{"/G", "", "/N"}, 0x18}, OptionCase{{"", ""}, 0x00},
                    // Only whole arguments count.
                    OptionCase{{"/GN", "/N"}, 0x00}, OptionCase{{"/Gx"}, 0x00},
                    OptionCase{{"/"}, 0x00}, OptionCase{{"-"}, 0x00}, OptionCase{{"G"}, 0x00},
                    OptionCase{{"--N"}, 0x00}, OptionCase{{"\\N"}, 0x00}));

} // namespace
