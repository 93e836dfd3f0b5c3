// The front end's own rules: the debug level taken from the environment,
// and where the "noprompt" word counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "keldru.h"

namespace {

// Two parameterized suites run tables of inputs through CheckForDebugLevel and CheckForPromptFlag
// and compare the outcome with an expected value. The first passes its input through two
// environment variables and finds the result in the global gDebugLevel, so a case has to set the
// variables before the call and read the global after it. The second puts a program name in front
// of the listed words and checks the return value directly.
struct DebugLevelCase
{
    const char *debug;       // KELDRU_DEBUG, null for unset
    const char *level;       // KELDRU_DEBUG_LEVEL, null for unset
    U32 expected;
};

class DebugLevel : public ::testing::TestWithParam<DebugLevelCase>
{
protected:
    // The environment and gDebugLevel belong to the whole process, so without this the last case's
    // settings would leak into later tests of the same binary.
    void TearDown() override
    {
        unsetenv("KELDRU_DEBUG");
        unsetenv("KELDRU_DEBUG_LEVEL");
        gDebugLevel = 0;
    }
};

TEST_P(DebugLevel, IsZeroOrOneFromTheEnvironment)
{
    const DebugLevelCase &c = GetParam();
    unsetenv("KELDRU_DEBUG");
    unsetenv("KELDRU_DEBUG_LEVEL");
    // Null keeps the variable unset, which is a different input from an empty string; the table
    // has rows for both.
    if (c.debug)
    {
        setenv("KELDRU_DEBUG", c.debug, 1);
    }
    if (c.level)
    {
        setenv("KELDRU_DEBUG_LEVEL", c.level, 1);
    }
    gDebugLevel = 0;
    CheckForDebugLevel();
    EXPECT_EQ(gDebugLevel, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugLevel, ::testing::Values(
    DebugLevelCase{ nullptr, nullptr, 0 },
    DebugLevelCase{ nullptr, "1", 0 },
    DebugLevelCase{ "on", nullptr, 1 },
    DebugLevelCase{ "ON", "4", 1 },          // a larger level does not raise it
    DebugLevelCase{ "On", "1", 1 },
    DebugLevelCase{ "on", "0", 0 },
    DebugLevelCase{ "on", "0x0", 0 },
    DebugLevelCase{ "on", "abc", 1 },        // unparseable counts as on
    DebugLevelCase{ "on", "", 1 },
    DebugLevelCase{ "yes", "1", 0 },
    DebugLevelCase{ "on ", "1", 0 },         // the word must be exactly "on"
    DebugLevelCase{ "", nullptr, 0 }));

struct PromptFlagCase
{
    std::vector<std::string> args;   // after the program name
    BOOLEAN expected;
};

class PromptFlag : public ::testing::TestWithParam<PromptFlagCase>
{
};

TEST_P(PromptFlag, CountsOnlyFromTheThirdWordOn)
{
    std::vector<std::string> words = { "keldru" };
    words.insert(words.end(), GetParam().args.begin(), GetParam().args.end());
    std::vector<CHAR *> argv;
    // The loop variable is a reference because argv must point into the strings held by words; a
    // copy would leave dangling pointers.
    for (std::string &w : words)
    {
        argv.push_back(&w[0]);
    }
    EXPECT_EQ(CheckForPromptFlag(static_cast<U32>(argv.size()), argv.data()), GetParam().expected);
}

// Position counts as well as spelling: in "0 delete noprompt" the word is argv[3] and counts, in
// "0 noprompt" it is argv[2] and does not.
INSTANTIATE_TEST_SUITE_P(Cases, PromptFlag, ::testing::Values(
    PromptFlagCase{ {}, FALSE },
    PromptFlagCase{ { "0", "delete" }, FALSE },
    PromptFlagCase{ { "0", "delete", "noprompt" }, TRUE },
    PromptFlagCase{ { "0", "delete", "NoPrompt" }, TRUE },
    PromptFlagCase{ { "0", "create", "RAID1", "MAX", "1:0", "1:1", "NOPROMPT" }, TRUE },
    PromptFlagCase{ { "noprompt", "delete" }, FALSE },
    PromptFlagCase{ { "0", "noprompt" }, FALSE },
    PromptFlagCase{ { "0", "delete", "noprompt " }, FALSE },
    PromptFlagCase{ { "0", "delete", "nopromptx" }, FALSE }));

}  // namespace
