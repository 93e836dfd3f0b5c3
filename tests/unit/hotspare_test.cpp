// HOTSPARE's report of a refused hot spare: an entry that repeats the one
// before it is left out, and the record is never read past its eight
// entries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetState.h"
#include "refusal_report.h"

namespace {

const std::string kSasSata =
    "Drives specified cannot be used as RAID member as they are a mix of SAS and SATA type drives";
const std::string kSsd =
    "Drives specified cannot be used as RAID member as they are a mix of SSD and Non-SSD type drives";
const std::string kSectors =
    "Drives specified cannot be used as RAID members as they are a mix of different sector sizes";
const std::string kSasSataAndSsd =
    "Drives specified cannot be used as RAID member as they are a mix of SAS and SATA type drives, "
    "SSD and Non-SSD type drives. ";
const std::string kTooSmall =
    "Cannot add HotSpare as the size of the drive is smaller than the size of exising volumes. "
    "The minimum required HotSpare drive size is 2567586816 Bytes.";
const std::string kLimit = "Limit on Maximum Global HotSpares (2) reached.";
const std::string kNoMirror = "There are no RAID1/RAID1E volumes on the controller to allow adding a HotSpare.";

struct ReasonsCase
{
    const char *name;
    std::vector<RefusalEntry> entries;
    std::vector<std::string> printed;
};

std::string Report(const std::vector<RefusalEntry> &entries, U32 claimed)
{
    return RefusalReport(PrintHotSpareRefusal, entries, claimed);
}

TEST(HotSpareRefusal, RepeatsOfThePreviousEntryLeftOut)
{
    const ReasonsCase cases[] = {
        { "none", {}, {} },
        { "one", { { 17, 2567586816u } }, { kTooSmall } },
        { "same code again", { { 20, 2 }, { 20, 2 } }, { kLimit } },
        { "same code, other sub-status", { { 17, 2567586816u }, { 17, 5 } }, { kTooSmall } },
        { "a code back after another", { { 20, 2 }, { 19, 0 }, { 20, 2 } }, { kLimit, kNoMirror, kLimit } },
        { "incompatibilities with different bits", { { 26, 1 }, { 26, 4 } }, { kSasSata, kSectors } },
        { "incompatibilities with the same bits", { { 26, 4 }, { 26, 4 } }, { kSectors } },
        // The mix said by its own code and as an incompatibility bit, in
        // either order.
        { "SAS/SATA code, then its bit, then too small", { { 2, 0 }, { 26, 1 }, { 17, 2567586816u } },
          { kSasSata, kTooSmall } },
        { "SAS/SATA bit, then its code", { { 26, 1 }, { 2, 0 } }, { kSasSata } },
        { "SSD code, then its bit", { { 3, 0 }, { 26, 2 } }, { kSsd } },
        { "SSD bit, then its code", { { 26, 2 }, { 3, 0 } }, { kSsd } },
        // Only the matching bit alone repeats a code.
        { "SAS/SATA code, then the SSD bit", { { 2, 0 }, { 26, 2 } }, { kSasSata, kSsd } },
        { "SSD code, then the SAS/SATA bit", { { 3, 0 }, { 26, 1 } }, { kSsd, kSasSata } },
        { "SAS/SATA code, then both bits", { { 2, 0 }, { 26, 3 } }, { kSasSata, kSasSataAndSsd } },
        { "both bits, then the SAS/SATA code", { { 26, 3 }, { 2, 0 } }, { kSasSataAndSsd, kSasSata } },
        // Judged against the entry right before, not every entry before.
        { "the code after a left-out bit", { { 2, 0 }, { 26, 1 }, { 2, 0 } }, { kSasSata } },
    };
    for (const ReasonsCase &c : cases)
    {
        EXPECT_EQ(Report(c.entries, (U32)c.entries.size()), RefusalLines(c.printed)) << c.name;
    }
}

// A record that claims more than eight entries is read up to its eighth.
TEST(HotSpareRefusal, AtMostEightEntries)
{
    std::vector<RefusalEntry> alternating;
    std::vector<std::string> printed;
    for (int i = 0; i < 8; i++)
    {
        alternating.push_back(i % 2 ? RefusalEntry{ 19, 0 } : RefusalEntry{ 20, 2 });
        printed.push_back(i % 2 ? kNoMirror : kLimit);
    }
    EXPECT_EQ(Report(alternating, 8), RefusalLines(printed));
    EXPECT_EQ(Report(alternating, 9), RefusalLines(printed));
    EXPECT_EQ(Report(alternating, 0xFFFFFFFF), RefusalLines(printed));
}

}  // namespace
