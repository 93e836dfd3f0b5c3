// CREATE's report of a refused creation: which of the library's entries it
// prints, and that it never reads past the record's eight entries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Create.h"
#include "refusal_report.h"

namespace {

// Each row pairs the library's entries, written as reason code then sub-status, with the sentences
// expected on the console. The tests pass the entries through Report, which runs
// PrintCreateRefusalReasons on them, and compare the result with RefusalLines of the expected
// sentences.
struct ReasonsCase
{
    const char *name;
    std::vector<RefusalEntry> entries;
    std::vector<std::string> printed;
};

// The 2 in brackets is the sub-status of the { 5, 2 } row, so the two change together.
const std::string kMaxVolumes = "Maximum number of Volumes (2) reached.";
const std::string kWillExceed =
    "The number of drives specified exceeds the maximum allowed for all volumes combined in the adapter.";
const std::string kConfigurable =
    "The number of drives specified exceeds the maximum configurable drives on the controller.";
const std::string kNotEnough =
    "The number of drives specified does not meet the minimum required to create a RAID volume of requested type";
const std::string kSasSata =
    "Drives specified cannot be used as RAID member as they are a mix of SAS and SATA type drives";
const std::string kSsd =
    "Drives specified cannot be used as RAID member as they are a mix of SSD and Non-SSD type drives";

// The claimed count is separate from the vector's size so that a test can claim more entries than
// it supplies.
std::string Report(const std::vector<RefusalEntry> &entries, U32 claimed)
{
    return RefusalReport(PrintCreateRefusalReasons, entries, claimed);
}

TEST(CreateRefusalReasons, RepeatsAndIncompatibilitiesShownOnce)
{
    // Repeats are judged against neighbours only: 8, 8 prints one line, but 8, 28, 8 prints three.
    // Code 26 prints its own text only as the first entry, and the entry after it is passed over
    // wherever it stands: 26, 28, 8 prints the texts of 26 and 8.
    const ReasonsCase cases[] = {
        { "none", {}, {} },
        { "one", { { 5, 2 } }, { kMaxVolumes } },
        { "two codes", { { 7, 1 }, { 28, 0 } }, { kWillExceed, kConfigurable } },
        { "a code repeated", { { 8, 2 }, { 8, 2 } }, { kNotEnough } },
        { "a code back after another", { { 8, 2 }, { 28, 0 }, { 8, 2 } }, { kNotEnough, kConfigurable, kNotEnough } },
        { "incompatibilities after the first", { { 26, 2 }, { 26, 1 } }, { kSsd } },
        { "after an incompatibility", { { 26, 2 }, { 2, 0 } }, { kSsd } },
        // Neither the incompatibility nor the entry right after it.
        { "an incompatibility after another code", { { 2, 0 }, { 26, 1 }, { 28, 0 } }, { kSasSata } },
        { "two entries after an incompatibility", { { 26, 1 }, { 28, 0 }, { 8, 2 } }, { kSasSata, kNotEnough } },
    };
    for (const ReasonsCase &c : cases)
    {
        EXPECT_EQ(Report(c.entries, (U32)c.entries.size()), RefusalLines(c.printed)) << c.name;
    }
}

// A record that claims more than eight entries is read up to its eighth.
TEST(CreateRefusalReasons, AtMostEightEntries)
{
    std::vector<RefusalEntry> alternating;
    std::vector<std::string> printed;
    for (int i = 0; i < 8; i++)
    {
        // Alternating codes leave no neighbouring repeats to drop, so all eight entries must
        // print.
        alternating.push_back(i % 2 ? RefusalEntry{ 28, 0 } : RefusalEntry{ 8, 2 });
        printed.push_back(i % 2 ? kConfigurable : kNotEnough);
    }
    EXPECT_EQ(Report(alternating, 8), RefusalLines(printed));
    EXPECT_EQ(Report(alternating, 9), RefusalLines(printed));
    // As a signed number this count would be -1 and print nothing, so the limit has to be applied
    // to the unsigned value.
    EXPECT_EQ(Report(alternating, 0xFFFFFFFF), RefusalLines(printed));
}

}  // namespace
