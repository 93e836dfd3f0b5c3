// CREATE's report of a refused creation: which of the library's entries it
// prints, and that it never reads past the record's eight entries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Create.h"
#include "QevLib2.h"
#include "palutil.h"

namespace {

struct Entry
{
    U32 code;
    U32 subStatus;
};

struct ReasonsCase
{
    const char *name;
    std::vector<Entry> entries;
    std::vector<std::string> printed;
};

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

std::string Printed(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
    {
        text += "KELDRU: " + line + "\n";
    }
    return text;
}

// The record is allocated at its exact size, so a read past its eight
// entries is caught by the sanitized build.
std::string Report(const std::vector<Entry> &entries, U32 claimed)
{
    auto *status = static_cast<QEVLIB2_RAID_COMMAND_STATUS *>(PalZeroAlloc(sizeof(QEVLIB2_RAID_COMMAND_STATUS)));
    status->Size = sizeof(*status);
    status->NumValidEntries = claimed;
    for (size_t i = 0; i < entries.size() && i < QEVLIB2_MAX_STATUS_ENTRIES; i++)
    {
        status->StatusArray[i].StatusValue = static_cast<QEVLIB2_RAID_COMSTATUS_VAL>(entries[i].code);
        status->StatusArray[i].SubStatus = entries[i].subStatus;
    }
    testing::internal::CaptureStdout();
    PrintCreateRefusalReasons(status);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    PalMemFree(status);
    return out;
}

TEST(CreateRefusalReasons, RepeatsAndIncompatibilitiesShownOnce)
{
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
        EXPECT_EQ(Report(c.entries, (U32)c.entries.size()), Printed(c.printed)) << c.name;
    }
}

// A record that claims more than eight entries is read up to its eighth.
TEST(CreateRefusalReasons, AtMostEightEntries)
{
    std::vector<Entry> alternating;
    std::vector<std::string> printed;
    for (int i = 0; i < 8; i++)
    {
        alternating.push_back(i % 2 ? Entry{ 28, 0 } : Entry{ 8, 2 });
        printed.push_back(i % 2 ? kConfigurable : kNotEnough);
    }
    EXPECT_EQ(Report(alternating, 8), Printed(printed));
    EXPECT_EQ(Report(alternating, 9), Printed(printed));
    EXPECT_EQ(Report(alternating, 0xFFFFFFFF), Printed(printed));
}

}  // namespace
