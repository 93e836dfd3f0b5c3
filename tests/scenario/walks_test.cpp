// The firmware's get-next walks (SAS devices, RAID volumes, RAID physical
// disks) when the firmware answers a step with the handle or number it
// was asked from, or a lower one: discovery fails at that step, so LIST,
// DISPLAY and STATUS fail at once instead of showing part of the
// controller or walking round without end.
#include "sim_run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

// Disks in slots 0 to 5 (handles 10 to 15) behind the enclosure processor
// (handle 9); RAID1 volumes 320 of slots 0 and 1 (physical disks 0 and 1)
// and 321 of slots 2 and 3 (2 and 3); the hot spare in slot 4 (4).
const char *const kTwoVolumes =
    R"({ "disks": 6, "volumes": [ { "members": [ "1:0", "1:1" ] }, { "members": [ "1:2", "1:3" ] } ],
         "hotSpares": [ "1:4" ] })";

std::string Topology(const std::string &faults)
{
    return std::string("{ \"adapters\": [ ") + kTwoVolumes + " ], \"faults\": [ " + faults + " ] }";
}

// A rule that overwrites the handle or number of every answer to the
// get-next read from ADDRESS.
std::string Overwrite(const std::string &page, const char *address, int offset, int size, int value,
                      const std::string &window = std::string())
{
    return "{ \"kind\": \"CONFIG\", \"action\": \"READ_CURRENT\", " + page + ", \"address\": \"" + address +
           "\", " + window + "\"scope\": \"process\", \"set\": [ { \"buffer\": \"data\", \"offset\": " +
           std::to_string(offset) + ", \"size\": " + std::to_string(size) + ", \"value\": " + std::to_string(value) +
           " } ] }";
}

const std::string kSasDevice = "\"pageType\": \"0x0f\", \"extType\": \"0x12\"";
const std::string kRaidVolume = "\"pageType\": 8";
const std::string kPhysDisk = "\"pageType\": 10";

struct WalkCase
{
    const char *name;
    std::string rule;
};

void PrintTo(const WalkCase &c, std::ostream *os)
{
    *os << c.name;
}

class WalkThatDoesNotRise : public ::testing::TestWithParam<WalkCase>
{
};

TEST_P(WalkThatDoesNotRise, FailsListDisplayAndStatusPromptly)
{
    const WalkCase &c = GetParam();
    SimController behaving = SimController::FromJson(Topology(""));
    SimController faulty = SimController::FromJson(Topology(c.rule));
    struct Command
    {
        std::vector<std::string> args;
        std::string expected;
    };
    const Command commands[] = {
        { { "LIST" }, "KELDRU: QEVLib2 Error 1\n" },
        { { "0", "DISPLAY" }, "KELDRU: No Controller Found at index 0.\n" },
        { { "0", "STATUS" }, "KELDRU: No Controller Found at index 0.\n" },
    };
    for (const Command &command : commands)
    {
        SCOPED_TRACE(command.args.back());
        SimRunResult r = faulty.Keldru(command.args);
        EXPECT_EQ(r.run.out, Banner() + command.expected);
        EXPECT_EQ(r.run.err, "");
        EXPECT_EQ(r.run.status, 1);
        EXPECT_NE(r.trace.find(" fault="), std::string::npos) << "the rule never matched";
        // Discovery stops where the walk went wrong: fewer requests than
        // the whole run sends on a firmware that behaves.
        SimRunResult whole = behaving.Keldru(command.args);
        EXPECT_EQ(whole.run.status, 0);
        EXPECT_LT(TraceLines(r.trace, "ioctl ").size(), TraceLines(whole.trace, "ioctl ").size());
    }
}

// Handles and numbers sit at offset 20 of SAS Device page 0 (DevHandle),
// 4 of RAID Volume page 0 (DevHandle), 7 of RAID Physical Disk page 0
// (PhysDiskNum). The physical-disk rules meet the walks of the device
// check, the hot-spare scan and the filter alike.
INSTANTIATE_TEST_SUITE_P(Walks, WalkThatDoesNotRise, ::testing::Values(
    WalkCase{ "DeviceWalkRepeats", Overwrite(kSasDevice, "0x0000000e", 20, 2, 14) },
    WalkCase{ "DeviceWalkGoesBack", Overwrite(kSasDevice, "0x0000000e", 20, 2, 13) },
    WalkCase{ "VolumeWalkRepeats", Overwrite(kRaidVolume, "0x00000140", 4, 2, 0x140) },
    WalkCase{ "VolumeWalkGoesBack", Overwrite(kRaidVolume, "0x00000140", 4, 2, 0x13f) },
    WalkCase{ "PhysDiskWalksRepeat", Overwrite(kPhysDisk, "0x00000003", 7, 1, 3) },
    WalkCase{ "PhysDiskWalksGoBack", Overwrite(kPhysDisk, "0x00000003", 7, 1, 2) }),
    [](const ::testing::TestParamInfo<WalkCase> &info) { return std::string(info.param.name); });

// The walks that only ask whether a device is a RAID physical disk, while
// devices are listed and in the filter after the RAID map: a step that
// does not rise ends that walk as a failed read does, the device counts
// as no physical disk there, and the report is the one of a firmware that
// behaves. The rule's window holds the reads of one of them, counted in
// a run of that firmware.
struct CheckCase
{
    const char *name;
    bool filter;   // the filter's walks, else the device check's
    int value;     // the number answered instead of 4
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class PhysDiskCheckThatDoesNotRise : public ::testing::TestWithParam<CheckCase>
{
};

bool IsPhysDiskGetNext(const std::string &line)
{
    return line.find(" type=0x0a number=0 ext=0x00 address=0x000000") != std::string::npos;
}

TEST_P(PhysDiskCheckThatDoesNotRise, EndsThatWalkOnly)
{
    const CheckCase &c = GetParam();
    const char *const address = "0x00000003";
    const std::string fromThree = std::string("READ_CURRENT type=0x0a number=0 ext=0x00 address=") + address + " ";

    SimController behaving = SimController::FromJson(Topology(""));
    SimRunResult whole = behaving.Keldru({ "0", "DISPLAY" });
    ASSERT_EQ(whole.run.status, 0);
    // The device check's reads come before the volume walk's first read,
    // then one of the hot-spare scan, then the filter's.
    size_t checkReads = 0;
    size_t allReads = 0;
    bool volumesWalked = false;
    for (const std::string &line : TraceLines(whole.trace, "ioctl "))
    {
        volumesWalked = volumesWalked ||
                        line.find(" type=0x08 number=0 ext=0x00 address=0x0000ffff ") != std::string::npos;
        if (line.find(fromThree) != std::string::npos)
        {
            allReads++;
            checkReads += !volumesWalked;
        }
    }
    const size_t filterReads = allReads - checkReads - 1;
    ASSERT_GT(checkReads, 0u);
    ASSERT_GT(filterReads, 0u);
    const std::string window = c.filter ? "\"from\": " + std::to_string(checkReads + 2) + ", "
                                        : "\"count\": " + std::to_string(checkReads) + ", ";

    SimController faulty = SimController::FromJson(Topology(Overwrite(kPhysDisk, address, 7, 1, c.value, window)));
    SimRunResult r = faulty.Keldru({ "0", "DISPLAY" });
    EXPECT_EQ(r.run.out, whole.run.out);
    EXPECT_EQ(r.run.status, 0);

    // Each walk ends at its answer that did not rise: the next walk starts
    // afresh from 0xFF.
    std::vector<std::string> lines = TraceLines(r.trace, "ioctl ");
    size_t faults = 0;
    for (size_t i = 0; i < lines.size(); i++)
    {
        if (!IsPhysDiskGetNext(lines[i]) || lines[i].find(" fault=") == std::string::npos)
        {
            continue;
        }
        faults++;
        for (size_t j = i + 1; j < lines.size(); j++)
        {
            if (IsPhysDiskGetNext(lines[j]))
            {
                EXPECT_NE(lines[j].find("address=0x000000ff "), std::string::npos) << lines[j];
                break;
            }
        }
    }
    EXPECT_EQ(faults, c.filter ? filterReads : checkReads) << "one answer that did not rise per walk that met it";
}

INSTANTIATE_TEST_SUITE_P(Walks, PhysDiskCheckThatDoesNotRise, ::testing::Values(
    CheckCase{ "DeviceCheckRepeats", false, 3 },
    CheckCase{ "DeviceCheckGoesBack", false, 2 },
    CheckCase{ "FilterRepeats", true, 3 },
    CheckCase{ "FilterGoesBack", true, 2 }),
    [](const ::testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

}  // namespace

#endif
