// The command line as a user meets it: banner, usage, HELP, invalid words.
#include "keldru_run.h"

#include <gtest/gtest.h>

namespace {

// Each message carries its own newline because the cases join it directly to a usage or help text,
// and the test compares the whole output for equality.
const std::string kNoCommand = "KELDRU: No command specified.\n";
const std::string kInvalidCommand = "KELDRU: Invalid command specified.\n";
const std::string kInvalidParameter = "KELDRU: Invalid command parameter.\n";

// The table fills this by position, so a field added or moved here shifts the meaning of every
// row.
struct CommandLineCase
{
    // Becomes the last part of the gtest name, so it must be unique in the table, not empty, and
    // free of blanks and punctuation.
    const char *name;
    // An empty string still counts as a word: { "0", "" } is an invalid command, while {} gives
    // the "No command specified" message.
    std::vector<std::string> args;
    std::string expected;   // everything after the banner
    int status;
};

std::string Usage()
{
    return TestData("usage.txt");
}

// The topic goes into the file name unchanged, so callers pass it in lower case: the case that
// types "CREATE" expects HelpText("create"), read from help/create.txt.
std::string HelpText(const std::string &topic)
{
    return TestData("help/" + topic + ".txt");
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLine, PrintsBannerThenExpectedTextAndStatus)
{
    const CommandLineCase &c = GetParam();
    ProcessResult r = RunKeldru(c.args);
    EXPECT_EQ(r.out, Banner() + c.expected);
    // Refusals are expected on standard output too, so standard error stays empty even when the
    // status is 1.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, c.status);
}

// Runs while gtest registers the tests, before any test body, so the usage and help texts are
// already read by then. An unknown command word is reported ahead of a bad index: "abc foo" yields
// the invalid command message and the usage. HELP with a missing or unknown topic yields the
// invalid parameter message and HELP's own text instead.
std::vector<CommandLineCase> CommandLineCases()
{
    return {
        { "NoArguments", {}, kNoCommand + Usage(), 1 },
        { "LoneUnknownWord", { "foo" }, kInvalidCommand + Usage(), 1 },
        { "LoneIndex", { "0" }, kInvalidCommand + Usage(), 1 },
        { "ListInCommandPosition", { "0", "list" }, kInvalidCommand + Usage(), 1 },
        { "HelpInCommandPosition", { "0", "help" }, kInvalidCommand + Usage(), 1 },
        { "UnknownWordWinsOverBadIndex", { "abc", "foo" }, kInvalidCommand + Usage(), 1 },
        { "UnknownWordWithGoodIndex", { "0", "frobnicate", "1:2" }, kInvalidCommand + Usage(), 1 },
        { "UnknownWordWithHugeIndex", { "99999999999", "foo" }, kInvalidCommand + Usage(), 1 },
        { "EmptyWord", { "0", "" }, kInvalidCommand + Usage(), 1 },
        { "HelpAlone", { "help" }, kInvalidParameter + HelpText("help"), 1 },
        { "HelpAloneUpperCase", { "HELP" }, kInvalidParameter + HelpText("help"), 1 },
        { "HelpUnknownTopic", { "help", "mfgpage" }, kInvalidParameter + HelpText("help"), 1 },
        { "HelpIndexAsTopic", { "help", "0" }, kInvalidParameter + HelpText("help"), 1 },
        { "HelpTopicPrefixIsNotTopic", { "help", "LISTX" }, kInvalidParameter + HelpText("help"), 1 },
        { "HelpEmptyTopic", { "help", "" }, kInvalidParameter + HelpText("help"), 1 },
        { "HelpHelp", { "HELP", "HELP" }, HelpText("help") + UtilityCompleted(), 0 },
        { "HelpMixedCase", { "HeLp", "Create" }, HelpText("create") + UtilityCompleted(), 0 },
        { "HelpUpperTopic", { "help", "CREATE" }, HelpText("create") + UtilityCompleted(), 0 },
        // With a second topic word, HELP stands where the controller index
        // goes and the topic where the command goes.
        { "HelpWithTwoWordsIsNotHelp", { "help", "frobnicate", "x" }, kInvalidCommand + Usage(), 1 },
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::ValuesIn(CommandLineCases()),
                         [](const ::testing::TestParamInfo<CommandLineCase> &info) {
                             return std::string(info.param.name);
                         });

// Every topic prints its own text, byte for byte, and the run succeeds.
class HelpTopic : public ::testing::TestWithParam<std::string>
{
};

TEST_P(HelpTopic, PrintsItsTextAndSucceeds)
{
    // The parameter serves as both the typed word and the name of the expected text's file, so
    // each topic in the list below needs a lower-case file of that name.
    ProcessResult r = RunKeldru({ "help", GetParam() });
    EXPECT_EQ(r.out, Banner() + HelpText(GetParam()) + UtilityCompleted());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// The list is kept by hand: a topic left out here gets no check of its own from this suite.
INSTANTIATE_TEST_SUITE_P(AllTopics, HelpTopic,
                         ::testing::Values("list", "display", "create", "delete", "deletevolume",
                                           "hotspare", "status", "setoffline", "setonline",
                                           "constchk", "activate", "locate", "logir", "bootir",
                                           "bootencl", "altbootir", "altbootencl", "help"));

// The texts' odd characters survive: trailing blanks and the tab-indented
// lines of the LOCATE text.
TEST(HelpText, KeepsTabsAndTrailingBlanks)
{
    // Comparing with the data file can't notice blanks lost from both the file and the program;
    // the literals below can.
    ProcessResult r = RunKeldru({ "help", "locate" });
    // The newlines at both ends pin the whole line, so a tab turned into spaces or a trimmed end
    // fails the search.
    EXPECT_NE(r.out.find("\n\t   optional option, valid only for ON action\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n\t\t   keldru 1 locate 1:3 ON WAIT 10\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n      ON   -  turn ON the drives LED \n"), std::string::npos);
}

// Debug settings never change what a user sees on these paths, and nothing
// ever reaches standard error.
TEST(DebugSettings, DoNotChangeHelpOutput)
{
    ProcessOptions options;
    options.setEnv["KELDRU_DEBUG"] = "ON";
    options.setEnv["KELDRU_DEBUG_LEVEL"] = "4";
    ProcessResult r = RunKeldru({ "help", "status" }, options);
    // Equality over the whole output means a single added debug line fails the test.
    EXPECT_EQ(r.out, Banner() + HelpText("status") + UtilityCompleted());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
