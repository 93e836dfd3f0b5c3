// The command table against the texts that name its commands: every row,
// and every command that runs on firmware without RAID, has a HELP topic
// and a line in the general usage text.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Help.h"
#include "keldru.h"

namespace {

// The command words of the usage text's "NAME - what it does" lines.
std::set<std::string> UsageCommandWords()
{
    testing::internal::CaptureStdout();
    PrintUsage();
    std::istringstream text(testing::internal::GetCapturedStdout());

    std::set<std::string> words;
    std::string line;
    while (std::getline(text, line))
    {
        const std::string indent(6, ' ');
        if (line.compare(0, indent.size(), indent) != 0 || line.size() <= indent.size() || line[indent.size()] == ' ')
        {
            continue;
        }
        size_t end = line.find(' ', indent.size());
        if (end != std::string::npos && line.find_first_not_of(' ', end) == line.find("- ", end))
        {
            words.insert(line.substr(indent.size(), end - indent.size()));
        }
    }
    return words;
}

struct HelpRun
{
    U32 result;
    std::string out;
};

HelpRun Help(const std::string &topic)
{
    std::vector<std::string> words = { "keldru", "help", topic };
    std::vector<CHAR *> argv;
    for (std::string &w : words)
    {
        argv.push_back(&w[0]);
    }
    testing::internal::CaptureStdout();
    U32 result = CmndHelp(3, argv.data());
    return { result, testing::internal::GetCapturedStdout() };
}

std::vector<std::string> TableCommands()
{
    std::vector<std::string> names;
    for (const CmndProcTable *row = ValidCmnds; row->CmndName != nullptr; row++)
    {
        EXPECT_NE(row->CmndProc, nullptr) << row->CmndName;
        names.push_back(row->CmndName);
    }
    return names;
}

std::vector<std::string> NonRaidCommands()
{
    std::vector<std::string> names;
    for (const CHAR *const *name = gNonRaidCmnds; *name != nullptr; name++)
    {
        names.push_back(*name);
    }
    return names;
}

void ExpectHelpTopicAndUsageLine(const std::vector<std::string> &names)
{
    const std::set<std::string> usage = UsageCommandWords();
    for (const std::string &name : names)
    {
        EXPECT_EQ(usage.count(name), 1u) << name << " has no line in the usage text";

        HelpRun help = Help(name);
        EXPECT_EQ(help.result, (U32)SUCCESS) << name << " has no HELP topic";
        // The topic's text is the command's own: its first line shows the
        // command line, with the word and then a blank or the line's end.
        std::istringstream text(help.out);
        std::string first;
        std::getline(text, first);
        first.erase(0, first.find_first_not_of(' '));
        first += ' ';
        EXPECT_EQ(first.find("keldru <controller #> " + name + " "), 0u) << name << ": " << first;
    }
}

TEST(CommandTable, EveryRowHasAHelpTopicAndAUsageLine)
{
    std::vector<std::string> rows = TableCommands();
    ASSERT_FALSE(rows.empty());
    ExpectHelpTopicAndUsageLine(rows);
}

// A misspelt name would refuse its command on firmware without RAID.
TEST(CommandTable, CommandsWithoutRaidAreCommands)
{
    std::vector<std::string> names = NonRaidCommands();
    EXPECT_EQ(names, (std::vector<std::string>{ "DISPLAY", "LOCATE" }));
    ExpectHelpTopicAndUsageLine(names);
}

}  // namespace
