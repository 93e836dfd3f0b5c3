// Enclosure:Bay lookups by keldru's own code against the simulated
// controller: which entry of the device, volume-member and hot-spare lists
// a designation names, and that every lookup reads its list afresh.
#include "sim_run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(SASENCL_PROBE)

namespace {

struct LookupCase
{
    const char *name;
    const char *preset;     // a preset, or null for the topology
    const char *topology;
    std::vector<std::string> requests;
    std::string expected;
};

void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.name;
}

class Lookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(Lookup, NamesOnlyTheEntryAtTheSlot)
{
    const LookupCase &c = GetParam();
    SimController controller = c.preset ? SimController::FromPreset(c.preset) : SimController::FromJson(c.topology);
    std::vector<std::string> argv = { SASENCL_PROBE, "0" };
    argv.insert(argv.end(), c.requests.begin(), c.requests.end());
    SimRunResult r = controller.Program(argv);
    EXPECT_EQ(r.run.out, c.expected);
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.run.status, 0);
}

// The default preset: enclosure 1 with its processor (handle 9) after
// the twelfth bay, disks in slots 0 to 8 (handles 10 to 18), a RAID1
// volume (handle 0x140) of slots 0 and 1, a hot spare in slot 6.
const char *const kDefaultDisk4 = " at=1:4 devhandle=0x000e sasaddress=0x5f1e700000100040 type=0\n";

// An enclosure processor (handle 9) that reports itself at the slot of
// the disk in slot 4, or at the empty slot 11; it comes first in the walk.
const char *const kProcessorAtSlot4 = R"({ "adapters": [ { "disks": 6 } ], "faults": [
    { "kind": "CONFIG", "pageType": "0x0f", "extType": "0x12", "address": "0x20000009",
      "set": [ { "buffer": "data", "offset": 8, "size": 2, "value": 4 } ] } ] })";
const char *const kProcessorAtSlot11 = R"({ "adapters": [ { "disks": 6 } ], "faults": [
    { "kind": "CONFIG", "pageType": "0x0f", "extType": "0x12", "address": "0x20000009",
      "set": [ { "buffer": "data", "offset": 8, "size": 2, "value": 11 } ] } ] })";

INSTANTIATE_TEST_SUITE_P(Cases, Lookup, ::testing::Values(
    LookupCase{ "DefaultPreset", "default", nullptr,
                { "device", "1:4", "device", "65537:4", "device", "0x1:04", "device", "1:0", "device", "1:12",
                  "member", "1:0", "member", "1:1", "member", "1:4", "hotspare", "1:6", "hotspare", "1:0" },
                std::string("device 1:4 found=1 count=8") + kDefaultDisk4 +
                "device 65537:4 found=1 count=8" + kDefaultDisk4 +
                "device 0x1:04 found=1 count=8" + kDefaultDisk4 +
                // A member is no device of its own; the enclosure
                // processor is no disk.
                "device 1:0 found=0 count=8\n"
                "device 1:12 found=0 count=8\n"
                "member 1:0 found=1 count=2 at=1:0 devhandle=0x000a sasaddress=0x5f1e700000100000 type=0 number=0 state=7\n"
                "member 1:1 found=1 count=2 at=1:1 devhandle=0x000b sasaddress=0x5f1e700000100010 type=0 number=1 state=7\n"
                "member 1:4 found=0 count=2\n"
                "hotspare 1:6 found=1 count=1 at=1:6 devhandle=0x0010 sasaddress=0x5f1e700000100060 type=0 number=2 state=4\n"
                "hotspare 1:0 found=0 count=1\n" },
    // The volume's own device and nothing else carries enclosure 0.
    LookupCase{ "ZeroNamesNothingOnTheDefaultPreset", "default", nullptr,
                { "device", "0:0", "member", "0:0", "hotspare", "0:0", "device", "65536:0" },
                "device 0:0 found=0 count=8\n"
                "member 0:0 found=0 count=2\n"
                "hotspare 0:0 found=0 count=1\n"
                "device 65536:0 found=0 count=8\n" },
    // Here enclosure 0 is also where the missing and the failed member
    // of the degraded RAID1E stand.
    LookupCase{ "ZeroNamesNothingOnTheShowcasePreset", "showcase", nullptr,
                { "device", "0:0", "member", "0:0", "hotspare", "0:0" },
                "device 0:0 found=0 count=13\n"
                "member 0:0 found=0 count=13\n"
                "hotspare 0:0 found=0 count=2\n" },
    LookupCase{ "ShowcasePreset", "showcase", nullptr,
                { "device", "1:6", "device", "1:7", "member", "2:0", "member", "2:3", "member", "1:12",
                  "member", "1:14", "hotspare", "1:2", "hotspare", "2:9" },
                // A host-managed zoned disk is a disk, a tape is not.
                "device 1:6 found=1 count=13 at=1:6 devhandle=0x0010 sasaddress=0x5f1e700000100060 type=20\n"
                "device 1:7 found=0 count=13\n"
                "member 2:0 found=1 count=13 at=2:0 devhandle=0x001a sasaddress=0x5f1e700000200000 type=0 number=6 state=3\n"
                "member 2:3 found=1 count=13 at=2:3 devhandle=0x001d sasaddress=0x5f1e700000200030 type=0 number=9 state=2\n"
                "member 1:12 found=1 count=13 at=1:12 devhandle=0x0016 sasaddress=0x5f1e7000001000c0 type=0 number=2 state=7\n"
                // A member of the inactive volume, which is not enabled.
                "member 1:14 found=0 count=13\n"
                "hotspare 1:2 found=1 count=2 at=1:2 devhandle=0x000c sasaddress=0x5f1e700000100020 type=0 number=15 state=4\n"
                "hotspare 2:9 found=1 count=2 at=2:9 devhandle=0x0023 sasaddress=0x5f1e700000200090 type=0 number=16 state=4\n" },
    LookupCase{ "MemberOfADisabledVolumeIsNotFound", nullptr,
                R"({ "adapters": [ { "disks": 4, "volumes": [ { "members": [ "1:0", "1:1" ] },
                     { "members": [ "1:2", "1:3" ], "statusFlags": "0x00000020" } ] } ] })",
                { "member", "1:1", "member", "1:2", "device", "1:2" },
                "member 1:1 found=1 count=2 at=1:1 devhandle=0x000b sasaddress=0x5f1e700000100010 type=0 number=1 state=7\n"
                "member 1:2 found=0 count=2\n"
                "device 1:2 found=0 count=2\n" },
    LookupCase{ "EnclosureProcessorAtADisksSlotIsPassedOver", nullptr, kProcessorAtSlot4,
                { "device", "1:4" }, std::string("device 1:4 found=1 count=7") + kDefaultDisk4 },
    LookupCase{ "EnclosureProcessorAloneAtASlotIsNotFound", nullptr, kProcessorAtSlot11,
                { "device", "1:11" }, "device 1:11 found=0 count=7\n" },
    // The device list holds every device the library reports, past the
    // 512 DISPLAY lists: the 512th (21:5), the 513th (21:6) and the last
    // disk (25:23) of 627 devices.
    LookupCase{ "DeviceListHoldsEveryDevice", "many-devices", nullptr,
                { "device", "21:5", "device", "21:6", "device", "25:23" },
                "device 21:5 found=1 count=627 at=21:5 devhandle=0x020b sasaddress=0x5f1e700001500050 type=0\n"
                "device 21:6 found=1 count=627 at=21:6 devhandle=0x020c sasaddress=0x5f1e700001500060 type=0\n"
                "device 25:23 found=1 count=627 at=25:23 devhandle=0x027d sasaddress=0x5f1e700001900170 type=0\n" },
    LookupCase{ "HotSpareListHoldsAtMost2", nullptr,
                R"({ "adapters": [ { "disks": 4, "hotSpares": [ "1:0", "1:1", "1:2" ] } ] })",
                { "hotspare", "1:1", "hotspare", "1:2" },
                "hotspare 1:1 found=1 count=2 at=1:1 devhandle=0x000b sasaddress=0x5f1e700000100010 type=0 number=1 state=4\n"
                "hotspare 1:2 found=0 count=2\n" },
    // The lookups' own messages; nothing is looked up.
    LookupCase{ "DesignationsThatAreNoSlot", "default", nullptr,
                { "device", "1", "member", "1:2:3", "hotspare", "0x:1" },
                "KELDRU: Only Enclosure:Bay option type supported\n"
                "device 1 found=0 count=0\n"
                "KELDRU: Invalid Encl:Bay value specified for disk : \"1:2:3\"!\n"
                "member 1:2:3 found=0 count=0\n"
                "KELDRU: Invalid Encl:Bay value specified for disk : \"0x:1\"!\n"
                "hotspare 0x:1 found=0 count=0\n" }),
    [](const ::testing::TestParamInfo<LookupCase> &info) { return std::string(info.param.name); });

// Each lookup reads its list afresh: a disk that reports another slot
// from some request on is found there by the next lookup, and no longer
// at its old slot. The rule's window opens right after the first lookup,
// counted in a run that made only that one.
struct RebuildCase
{
    const char *lookup;
    const char *handle;   // the disk's SAS Device page 0 address
    const char *slot;
};

class LookupRebuild : public ::testing::TestWithParam<RebuildCase>
{
};

const char *const kSmallRaid = R"({ "disks": 4, "volumes": [ { "members": [ "1:0", "1:1" ] } ], "hotSpares": [ "1:2" ] })";

TEST_P(LookupRebuild, SeesTheSlotTheDiskReportsNow)
{
    const RebuildCase &c = GetParam();
    const std::string place = std::string("1:") + c.slot;
    const std::string read = std::string("READ_CURRENT type=0x0f number=0 ext=0x12 address=") + c.handle + " ";

    SimController counting = SimController::FromJson(std::string("{ \"adapters\": [ ") + kSmallRaid + " ] }");
    SimRunResult first = counting.Program({ SASENCL_PROBE, "0", c.lookup, place });
    ASSERT_EQ(first.run.status, 0);
    size_t reads = 0;
    for (const std::string &line : TraceLines(first.trace, "ioctl "))
    {
        reads += line.find(read) != std::string::npos;
    }
    ASSERT_GT(reads, 0u);

    SimController moving = SimController::FromJson(
        std::string("{ \"adapters\": [ ") + kSmallRaid + " ], \"faults\": [ { \"kind\": \"CONFIG\", \"action\": "
        "\"READ_CURRENT\", \"pageType\": \"0x0f\", \"extType\": \"0x12\", \"address\": \"" + c.handle +
        "\", \"from\": " + std::to_string(reads + 1) + ", \"scope\": \"process\", \"set\": [ { \"buffer\": "
        "\"data\", \"offset\": 8, \"size\": 2, \"value\": 9 } ] } ] }");
    SimRunResult r = moving.Program({ SASENCL_PROBE, "0", c.lookup, place, c.lookup, place, c.lookup, "1:9" });
    std::vector<std::string> lines = TraceLines(r.run.out);
    ASSERT_EQ(lines.size(), 3u) << r.run.out;
    EXPECT_EQ(lines[0].substr(0, lines[0].find(" count=")), std::string(c.lookup) + " " + place + " found=1");
    EXPECT_EQ(lines[1].substr(0, lines[1].find(" count=")), std::string(c.lookup) + " " + place + " found=0");
    EXPECT_EQ(lines[2].substr(0, lines[2].find(" devhandle=")),
              std::string(c.lookup) + " 1:9 found=1 count=" + (std::string(c.lookup) == "member" ? "2" : "1") +
                  " at=1:9");
    EXPECT_EQ(r.run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, LookupRebuild, ::testing::Values(
    RebuildCase{ "member", "0x2000000a", "0" },
    RebuildCase{ "hotspare", "0x2000000c", "2" }),
    [](const ::testing::TestParamInfo<RebuildCase> &info) { return std::string(info.param.lookup); });

}  // namespace

#endif
