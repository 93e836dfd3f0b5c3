// The library's RAID actions against simulated controllers, through the
// probe: the action data words the firmware receives, the hot-spare rules
// with the reasons they record, volume deletion with its hot-spare sweep
// (the rediscovery when a hot spare's page went with the volume included),
// and what the library's lists hold afterwards without a new discovery.
#include "probe_records.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(QEVLIB2_PROBE)

namespace {

SimRunResult Probe(SimController &sim, std::vector<std::string> requests)
{
    std::vector<std::string> argv = { QEVLIB2_PROBE, "actions" };
    argv.insert(argv.end(), requests.begin(), requests.end());
    return sim.Program(argv);
}

// The probe's one line for a request kind (the first of them).
ProbeRecord Line(const SimRunResult &r, const std::string &kind)
{
    std::vector<ProbeRecord> records = ProbeRecords(r.run.out, kind);
    return records.empty() ? ProbeRecord() : records.front();
}

size_t CountLines(const std::string &trace, const std::string &part)
{
    std::vector<std::string> lines = TraceLines(trace, "ioctl");
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string &line) { return line.find(part) != std::string::npos; });
}

std::vector<std::string> Places(const SimRunResult &r, const std::string &kind)
{
    std::vector<std::string> places;
    for (const ProbeRecord &record : ProbeRecords(r.run.out, kind))
    {
        places.push_back(record.at("place"));
    }
    return places;
}

// A RAID function is mapped to its code and flags, the function judged
// first; stopping, pausing and unknown functions send nothing.
TEST(QevLib2RaidActions, RaidFunctionWords)
{
    struct Case
    {
        const char *function;
        const char *flags;
        const char *status;
        const char *sent;   // the word, or "" for nothing sent
    };
    const Case cases[] = {
        { "3", "1", "0x0", "0x00000002" },      // consistency check, new
        { "1", "1", "0x302", "0x00000000" },    // background init of an initialised volume
        { "2", "2", "0x302", "0x00000101" },    // capacity expansion, resumed
        { "3", "3", "0x50", "" },               // stop abort
        { "3", "4", "0x50", "" },               // stop pause
        { "4", "1", "0x50", "" },               // no such function
        { "4", "3", "0x50", "" },
    };
    for (const Case &c : cases)
    {
        SimController sim = SimController::FromPreset("default");
        SimRunResult r = Probe(sim, { "function", "v0", c.function, c.flags });
        EXPECT_EQ(Line(r, "function")["status"], c.status) << c.function << "/" << c.flags;
        std::vector<std::string> expected;
        if (*c.sent)
        {
            expected.push_back(std::string("action=0x21 volume=0x0140 physdisk=0 word=") + c.sent);
        }
        EXPECT_EQ(RaidActions(r.trace), expected) << c.function << "/" << c.flags;
    }
}

// Offline and online address a RAID physical disk: a volume's handle is no
// such disk and nothing is sent.
TEST(QevLib2RaidActions, DiskActionWithAVolumeHandle)
{
    SimController sim = SimController::FromPreset("default");
    SimRunResult r = Probe(sim, { "disk", "v0", "0x0a", "disk", "m1:1", "0x10a", "disk", "m1:1", "0x0a", "show" });
    std::vector<ProbeRecord> lines = ProbeRecords(r.run.out, "disk");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["status"], "0x30");
    EXPECT_EQ(lines[1]["status"], "0x50");
    EXPECT_EQ(lines[2]["status"], "0x0");
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x0a volume=0x0000 physdisk=1 word=0x00000000" }));
}

// DELETE_VOLUME carries 1 when LBA 0 is to be cleared, else 0; deleting the
// only volume deletes both hot spares, the later-listed first, and the
// lists are empty without a rediscovery.
TEST(QevLib2RaidActions, DeleteOnlyVolumeDeletesEveryHotSpare)
{
    const char *const topology = R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 4, "processor": false}],
        "disks": 4, "volumes": [{"members": ["1:0", "1:1"]}], "hotSpares": ["1:2", "1:3"]}]})";
    for (const char *clear : { "1", "0" })
    {
        SimController sim = SimController::FromJson(topology);
        SimRunResult r = Probe(sim, { "delete", "v0", clear, "show" });
        EXPECT_EQ(Line(r, "delete")["status"], "0x0");
        EXPECT_EQ(RaidActions(r.trace),
                  std::vector<std::string>({ std::string("action=0x03 volume=0x0140 physdisk=0 word=0x0000000") + clear,
                                             "action=0x1e volume=0x0000 physdisk=3 word=0x00000000",
                                             "action=0x1e volume=0x0000 physdisk=2 word=0x00000000" }));
        EXPECT_EQ(Line(r, "volumes")["count"], "0");
        EXPECT_EQ(Line(r, "hotspares")["count"], "0");
        // No rediscovery: the former members are not devices yet, the
        // volume's own device entry stays.
        EXPECT_EQ(Line(r, "devices")["count"], "1");
    }
}

// Which hot spares the sweep keeps: a stripe keeps none (in a process that
// created no hot spare), a mirror keeps the one that suits it.
TEST(QevLib2RaidActions, SweepKeepsOnlyWhatARemainingMirrorCanUse)
{
    const char *const topology = R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 6, "processor": false}],
        "disks": 6,
        "volumes": [{"type": "RAID1", "members": ["1:0", "1:1"]}, {"type": "RAID0", "members": ["1:2", "1:3"]}],
        "hotSpares": ["1:4", "1:5"]}]})";

    SimController mirrorGoes = SimController::FromJson(topology);
    SimRunResult r = Probe(mirrorGoes, { "delete", "v0", "0", "show" });
    EXPECT_EQ(Line(r, "delete")["status"], "0x0");
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x03 volume=0x0140 physdisk=0 word=0x00000000",
                                                           "action=0x1e volume=0x0000 physdisk=5 word=0x00000000",
                                                           "action=0x1e volume=0x0000 physdisk=4 word=0x00000000" }));
    EXPECT_EQ(Line(r, "hotspares")["count"], "0");

    SimController stripeGoes = SimController::FromJson(topology);
    r = Probe(stripeGoes, { "delete", "v1", "1", "show" });
    EXPECT_EQ(Line(r, "delete")["status"], "0x0");
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x03 volume=0x0141 physdisk=0 word=0x00000001" }));
    EXPECT_EQ(Places(r, "spare"), std::vector<std::string>({ "1:4", "1:5" }));
}

// The hot-spare rules from real states, with the reasons each records.
struct RuleCase
{
    const char *name;
    const char *topology;
    const char *candidate;
    const char *status;
    const char *reasons;    // "" for none
};

const char *const kNoVolume = R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 4}], "disks": 4}]})";
const char *const kOnlyStripes = R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 4}], "disks": 4,
    "volumes": [{"type": "RAID0", "members": ["1:0", "1:1"]}]}]})";
const char *const kLimitReached = R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 8}], "disks": 7,
    "volumes": [{"members": ["1:0", "1:1"]}, {"members": ["1:2", "1:3"]}], "hotSpares": ["1:4", "1:5"]}]})";
const char *const kSmallDisk = R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 4}],
    "disks": [{"slot": 0}, {"slot": 1}, {"slot": 2, "blocks": 976773168}, {"slot": 3, "blocks": 1953525168}],
    "volumes": [{"members": ["1:0", "1:1"], "maxLba": 1951171874}]}]})";
const char *const kZonedDisk = R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 4}],
    "disks": [{"slot": 0}, {"slot": 1}, {"slot": 2, "peripheralType": 20}],
    "volumes": [{"members": ["1:0", "1:1"]}]}]})";
const char *const kMedia = R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 4}],
    "disks": [{"slot": 0}, {"slot": 1}, {"slot": 2, "media": "SSD", "blocks": 3907029168}],
    "volumes": [{"members": ["1:0", "1:1"]}]}]})";

std::vector<RuleCase> RuleCases()
{
    return {
        { "NoVolume", kNoVolume, "d1:0", "0x300", "18/0x0" },
        { "OnlyStripes", kOnlyStripes, "d1:2", "0x1", "19/0x0" },
        // Two mirrors judged, the limit recorded once for each.
        { "LimitReached", kLimitReached, "d1:6", "0x1", "20/0x2,20/0x2" },
        // 998,999,999,488 bytes per member; the low 32 bits recorded.
        { "TooSmall", kSmallDisk, "d1:2", "0x300", "17/0x990a4400" },
        { "LargeEnough", kSmallDisk, "d1:3", "0x0", "" },
        { "SataForSas", nullptr, "d1:3", "0x300", "26/0x1,2/0x0" },
        { "OtherMedium", kMedia, "d1:2", "0x300", "26/0x2" },
        // A host-managed zoned disk is no direct-access disk: refusal code
        // 0x01 with its bus 0 and target 2.
        { "ZonedDisk", kZonedDisk, "d1:2", "0x300", "1/0x1000002" },
    };
}

class HotSpareRule : public ::testing::TestWithParam<RuleCase>
{
};

// Judged without committing: the compatibility queries reach the firmware,
// nothing is created.
TEST_P(HotSpareRule, RecordsItsReasons)
{
    const RuleCase &c = GetParam();
    SimController sim = c.topology ? SimController::FromJson(c.topology) : SimController::FromPreset("default");
    SimRunResult r = Probe(sim, { "hotspare", c.candidate, "0" });
    ProbeRecord line = Line(r, "hotspare");
    EXPECT_EQ(line["status"], c.status);
    EXPECT_EQ(line.count("reasons") ? line["reasons"] : std::string(), c.reasons);
    EXPECT_TRUE(RaidActions(r.trace).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, HotSpareRule, ::testing::ValuesIn(RuleCases()),
                         [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

// Without a record the same refusals are still refusals.
TEST(QevLib2RaidActions, RulesWithoutARecord)
{
    SimController sim = SimController::FromJson(kNoVolume);
    SimRunResult r = Probe(sim, { "hotsparenull", "d1:0", "1" });
    EXPECT_EQ(Line(r, "hotsparenull")["status"], "0x300");

    SimController small = SimController::FromJson(kSmallDisk);
    r = Probe(small, { "hotsparenull", "d1:2", "1" });
    EXPECT_EQ(Line(r, "hotsparenull")["status"], "0x300");
    EXPECT_TRUE(RaidActions(r.trace).empty());
}

// Check-only mode asks the firmware and creates nothing; commit mode sends
// pool 0x01 with the disk's device handle in bits 16-31, and the new hot
// spare is listed at once under the number the page walk found.
TEST(QevLib2RaidActions, CreateHotSpareChecksThenCommits)
{
    SimController sim = SimController::FromPreset("default");
    SimRunResult r = Probe(sim, { "hotspare", "d1:2", "0", "show" });
    EXPECT_EQ(Line(r, "hotspare")["status"], "0x0");
    EXPECT_GT(CountLines(r.trace, "action=0x23 "), 0u);
    EXPECT_TRUE(RaidActions(r.trace).empty());
    EXPECT_EQ(Line(r, "hotspares")["count"], "1");

    r = Probe(sim, { "hotspare", "d1:2", "1", "show" });
    EXPECT_EQ(Line(r, "hotspare")["status"], "0x0");
    EXPECT_EQ(Line(r, "hotspare")["entries"], "0");
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x1d volume=0x0000 physdisk=0 word=0x000c0001" }));
    std::vector<ProbeRecord> spares = ProbeRecords(r.run.out, "spare");
    ASSERT_EQ(spares.size(), 2u);
    EXPECT_EQ(spares[1]["place"], "1:2");
    EXPECT_EQ(spares[1]["num"], "3");
    EXPECT_EQ(spares[1]["pool"], "1");
    EXPECT_EQ(spares[1]["state"], "4");
}

// The firmware's own refusal of a hot spare: its IOC status is the last
// error and the lists are unchanged.
TEST(QevLib2RaidActions, FirmwareRefusesAHotSpare)
{
    SimController sim = SimController::FromPreset("default");
    sim.AddFaultWords({ "kind=RAID_ACTION", "action=0x1d", "iocStatus=0x8004", "logInfo=0x0e1d0012" });
    SimRunResult r = Probe(sim, { "hotspare", "d1:2", "1", "show" });
    EXPECT_EQ(Line(r, "hotspare")["status"], "0x302");
    EXPECT_EQ(Line(r, "hotspare")["last"], "0x0004,0x0e1d0012");
    EXPECT_EQ(Line(r, "hotspares")["count"], "1");
}

// A volume whose configuration reports no members has no share per
// member: the space is refused instead of divided by zero.
TEST(QevLib2RaidActions, SpaceOfAVolumeWithoutMembers)
{
    SimController sim = SimController::FromPreset("default");
    SimRunResult r = Probe(sim, { "space", "v0" });
    EXPECT_EQ(Line(r, "space")["bytes"], "998999999488");

    sim.AddFaultWords({ "kind=CONFIG", "pageType=8", "pageNumber=0", "action=READ_CURRENT",
                        R"(set=[{"buffer": "data", "offset": 36, "size": 1, "value": 0}])" });
    r = Probe(sim, { "space", "v0" });
    EXPECT_EQ(Line(r, "space")["status"], "0x1");
    EXPECT_EQ(Line(r, "space")["bytes"], "0");
}

// The sweep reads a hot spare whose RAID Physical Disk page the controller
// no longer has. With no volume left the adapter is discovered
// again; with a volume left that is still active, the sweep ends with the
// read's status and deletes nothing.
class SweepOfAnUnreadableHotSpare : public ::testing::Test
{
protected:
    // Fails the first read of the page of hot spare Number after discovery
    // with the given IOC status.
    static void FailSpareReadAfterDiscovery(SimController &sim, const std::string &iocStatus, unsigned number = 2)
    {
        const std::string address = Hex(0x10000000u + number, 8);
        const std::string read = "type=0x0a number=0 ext=0x00 address=" + address;
        SimRunResult discovery = Probe(sim, {});
        size_t seen = 0;
        for (const std::string &line : TraceLines(discovery.trace, "ioctl"))
        {
            if (line.find("action=READ_CURRENT " + read) != std::string::npos)
            {
                seen++;
            }
        }
        sim.AddFaultWords({ "kind=CONFIG", "action=READ_CURRENT", "pageType=0x0a", "pageNumber=0", "address=" + address,
                            "scope=process", "from=" + std::to_string(seen + 1), "count=1", "iocStatus=" + iocStatus });
    }
};

TEST_F(SweepOfAnUnreadableHotSpare, NoVolumeLeftRediscovers)
{
    SimController sim = SimController::FromPreset("default");
    FailSpareReadAfterDiscovery(sim, "0x0022");
    SimRunResult r = Probe(sim, { "delete", "v0", "0", "show" });
    EXPECT_EQ(Line(r, "delete")["status"], "0x0");
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x03 volume=0x0140 physdisk=0 word=0x00000000" }));
    // Discovered again: the former members are devices (eight disks and
    // the enclosure processor, the volume's device gone), the hot spare
    // the controller kept is listed.
    EXPECT_EQ(Line(r, "devices")["count"], "9");
    EXPECT_EQ(Line(r, "volumes")["count"], "0");
    EXPECT_EQ(Places(r, "spare"), std::vector<std::string>({ "1:6" }));
}

TEST_F(SweepOfAnUnreadableHotSpare, OtherFailureDeletesNothing)
{
    SimController sim = SimController::FromPreset("default");
    FailSpareReadAfterDiscovery(sim, "0x0004");
    SimRunResult r = Probe(sim, { "delete", "v0", "0", "show" });
    EXPECT_EQ(Line(r, "delete")["status"], "0x1");
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x03 volume=0x0140 physdisk=0 word=0x00000000" }));
    // Not discovered again.
    EXPECT_EQ(Line(r, "devices")["count"], "8");
    EXPECT_EQ(Line(r, "hotspares")["count"], "1");
}

TEST_F(SweepOfAnUnreadableHotSpare, ActiveVolumeLeftEndsTheSweep)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 5, "processor": false}], "disks": 5,
        "volumes": [{"members": ["1:0", "1:1"]}, {"members": ["1:2", "1:3"]}], "hotSpares": ["1:4"]}]})");
    FailSpareReadAfterDiscovery(sim, "0x0022", 4);
    SimRunResult r = Probe(sim, { "delete", "v0", "0", "show" });
    EXPECT_EQ(Line(r, "delete")["status"], "0x102");
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x03 volume=0x0140 physdisk=0 word=0x00000000" }));
    // Not discovered again: the two volumes' device entries, no member.
    EXPECT_EQ(Line(r, "devices")["count"], "2");
    EXPECT_EQ(Line(r, "volumes")["count"], "1");
    EXPECT_EQ(Places(r, "spare"), std::vector<std::string>({ "1:4" }));
}

}  // namespace

#endif
