// Volume creation through the library, against the simulated controller:
// the checks of a proposed volume with the entries they record, in commit
// mode (stop at the first refusal) and in check-only mode (collect), run
// by qevlib2_probe after a normal discovery.
#include "probe_records.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(QEVLIB2_PROBE)

namespace {

// One adapter with a 16-slot enclosure (its processor is device 0x0009),
// the disks given (device handles from 0x000a, operating-system targets
// from 0 in order) and the adapter fields given.
std::string Topology(const std::string &disks, const std::string &adapterFields = std::string(),
                     const std::string &faults = std::string())
{
    std::string text = R"({ "adapters": [ { "enclosures": [ { "handle": 1, "slots": 16 } ], "disks": [ )" + disks +
                       " ]";
    if (!adapterFields.empty())
    {
        text += ", " + adapterFields;
    }
    text += " } ]";
    if (!faults.empty())
    {
        text += R"(, "faults": [ )" + faults + " ]";
    }
    return text + " }";
}

// N default disks: 1 TB SAS hard disks of 512-byte blocks.
std::string Disks(unsigned n, const std::string &fields = std::string())
{
    std::string text;
    for (unsigned i = 0; i < n; i++)
    {
        text += std::string(i ? ", " : "") + "{ " + fields + " }";
    }
    return text;
}

// The probe's create line without its last request's IOC status.
std::string CreateLine(const std::string &out)
{
    size_t at = out.find("create ");
    if (at == std::string::npos)
    {
        return "(no create line)";
    }
    size_t end = out.find(" iocstatus=", at);
    return out.substr(at, end - at);
}

struct CheckCase
{
    const char *name;
    std::string topology;
    std::vector<std::string> request;  // the create request's words
    std::string expected;              // the create line
};

SimRunResult RunCreate(SimController &c, const std::vector<std::string> &request,
                       const std::vector<std::string> &more = std::vector<std::string>())
{
    std::vector<std::string> argv = { QEVLIB2_PROBE, "discover", "create" };
    argv.insert(argv.end(), request.begin(), request.end());
    argv.insert(argv.end(), more.begin(), more.end());
    return c.Program(argv);
}

void RunCases(const std::vector<CheckCase> &cases)
{
    for (const CheckCase &k : cases)
    {
        SCOPED_TRACE(k.name);
        SimController c = SimController::FromJson(k.topology);
        SimRunResult r = RunCreate(c, k.request);
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        EXPECT_EQ(CreateLine(r.run.out), k.expected);
        // A refused or only checked volume sends no create action.
        EXPECT_EQ(r.trace.find("RAID_ACTION action=0x02"), std::string::npos);
    }
}

const std::string kTwoMirrors =
    R"("volumes": [ { "members": [ "1:0", "1:1" ] }, { "members": [ "1:2", "1:3" ] } ])";

// In commit mode the first step that refuses ends creation with its
// entries; every case names the refusal of one step.
TEST(QevLib2Create, EachCheckRefusesWithItsEntry)
{
    const std::string piController = R"("settings": { "genericFlags0": "0x100" })";
    RunCases({
        { "volume limit, before any disk is examined", Topology(Disks(6), kTwoMirrors),
          { "commit=1", "type=2", "disks=0x000e,lib:0x02999999" }, "create status=0x300 volume=0x00000000 entries=1 5/0x00000002" },
        { "configured-disk limit", Topology(Disks(4), R"("raid": { "maxPhysDisks": 3 }, "volumes": [ { "members": [ "1:0", "1:1" ] } ], "hotSpares": [ "1:2" ])"),
          { "commit=1", "type=2", "disks=0x000d,0x000a" }, "create status=0x300 volume=0x00000000 entries=1 28/0x00000003" },
        { "a disk that is no device of the adapter", Topology(Disks(2)),
          { "commit=1", "type=2", "disks=0x000a,lib:0x02999999" }, "create status=0x300 volume=0x00000000 entries=1 1/0x08000000" },
        { "PI on a controller without PI: only code 27", Topology(Disks(2)),
          { "commit=1", "type=2", "pi=1", "disks=0x000a,0x000b" }, "create status=0x1 volume=0x00000000 entries=1 27/0x00000000" },
        { "PI with disks that do not support it", Topology(Disks(2), piController),
          { "commit=1", "type=2", "pi=1", "disks=0x000a,0x000b" },
          "create status=0x1 volume=0x00000000 entries=2 1/0x0b000000 1/0x0b000001" },
        { "RAID level the controller does not offer", Topology(Disks(3), R"("raid": { "capabilities": "0x39" })"),
          { "commit=1", "type=1", "disks=0x000a,0x000b,0x000c" }, "create status=0x300 volume=0x00000000 entries=1 15/0x00000000" },
        { "a processor is no disk, and has no block size", Topology(Disks(2)),
          { "commit=1", "type=2", "disks=0x000a,0x0009" },
          "create status=0x300 volume=0x00000000 entries=2 1/0x01000002 1/0x09000002" },
        { "4096-byte blocks without 4K support", Topology(Disks(2, R"("blockSize": 4096, "blocks": 244190646)"), R"("raid": { "capabilities": "0x1f" })"),
          { "commit=1", "type=2", "disks=0x000a,0x000b" }, "create status=0x300 volume=0x00000000 entries=2 1/0x0a000000 1/0x0a000001" },
        { "4096-byte blocks withheld by Manufacturing page 10", Topology(Disks(2, R"("blockSize": 4096, "blocks": 244190646)"), R"("settings": { "genericFlags0": "0x2000" })"),
          { "commit=1", "type=2", "disks=0x000a,0x000b" }, "create status=0x300 volume=0x00000000 entries=2 1/0x0a000000 1/0x0a000001" },
        { "520-byte blocks", Topology(Disks(1) + R"(, { "blockSize": 520 })"),
          { "commit=1", "type=2", "disks=0x000a,0x000b" }, "create status=0x300 volume=0x00000000 entries=1 1/0x09000001" },
        { "a block size of 0 is refused, nothing divides by it",
          Topology(Disks(2), "", R"({ "kind": "SCSI_IO", "handle": "0x000b", "opcode": "0x25", "set": [ { "buffer": "data", "offset": 4, "size": 4, "value": 0 } ] })"),
          { "commit=1", "type=2", "disks=0x000a,0x000b" }, "create status=0x300 volume=0x00000000 entries=1 1/0x09000001" },
        { "removable medium", Topology(Disks(1) + R"(, { "removable": true })"),
          { "commit=1", "type=2", "disks=0x000a,0x000b" }, "create status=0x300 volume=0x00000000 entries=1 1/0x04000001" },
        { "three disks for RAID1", Topology(Disks(3)),
          { "commit=1", "type=2", "disks=0x000a,0x000b,0x000c" }, "create status=0x300 volume=0x00000000 entries=1 6/0x00000002" },
        { "one disk for RAID1", Topology(Disks(1)),
          { "commit=1", "type=2", "disks=0x000a" }, "create status=0x300 volume=0x00000000 entries=1 8/0x00000002" },
        { "RAID10 of four disks where Manufacturing page 10 names no OEM", Topology(Disks(4), R"("settings": { "oemIdentifier": 0 })"),
          { "commit=1", "type=1", "raid10=1", "disks=0x000a,0x000b,0x000c,0x000d" }, "create status=0x300 volume=0x00000000 entries=1 24/0x00000000" },
        { "RAID1E of three disks where pairs are asked for", Topology(Disks(3), R"("settings": { "genericFlags0": "0x2" })"),
          { "commit=1", "type=1", "disks=0x000a,0x000b,0x000c" }, "create status=0x300 volume=0x00000000 entries=1 23/0x00000003" },
        { "SAS with SATA: one entry, the later disks unexamined", Topology(Disks(1) + R"(, { "protocol": "SATA" }, { "peripheralType": 0 })"),
          { "commit=1", "type=1", "disks=0x000a,0x000b,0x000c" }, "create status=0x300 volume=0x00000000 entries=1 2/0x00000000" },
        { "solid-state SAS with SATA without the mix flag", Topology(R"({ "media": "SSD" }, { "media": "SSD", "protocol": "SATA" })"),
          { "commit=1", "type=2", "disks=0x000a,0x000b" }, "create status=0x300 volume=0x00000000 entries=1 2/0x00000000" },
        { "a hard disk with a solid-state disk, by the firmware's judgement", Topology(R"({ }, { "media": "SSD" })"),
          { "commit=1", "type=2", "disks=0x000a,0x000b" }, "create status=0x300 volume=0x00000000 entries=1 26/0x00000002" },
        { "the same disk named twice", Topology(Disks(2)),
          { "commit=1", "type=2", "disks=0x000b,0x000b" }, "create status=0x300 volume=0x00000000 entries=1 25/0x00010001" },
        { "migration into anything but RAID1", Topology(Disks(2)),
          { "commit=1", "type=0", "migrate=1", "disks=0x000a,0x000b" }, "create status=0x300 volume=0x00000000 entries=1 11/0x00000002" },
        { "RAID1 larger than the disks allow", Topology(Disks(2)),
          { "commit=1", "type=2", "maxlba=1048575999488", "disks=0x000a,0x000b" }, "create status=0x300 volume=0x00000000 entries=1 12/0x000e8990" },
        { "RAID0 larger than the disks allow", Topology(Disks(2)),
          { "commit=1", "type=0", "maxlba=2097151999488", "disks=0x000a,0x000b" }, "create status=0x300 volume=0x00000000 entries=1 12/0x001d1321" },
        { "a disk smaller than the metadata reserve has nothing to give", Topology(Disks(1) + R"(, { "blocks": 1000000 })"),
          { "commit=1", "type=2", "maxlba=1048064", "disks=0x000a,0x000b" }, "create status=0x300 volume=0x00000000 entries=1 12/0x00000000" },
        { "below 2 MiB coercion leaves nothing", Topology(Disks(2, R"("blocks": 1050625)")),
          { "commit=1", "type=2", "maxlba=2096640", "disks=0x000a,0x000b" }, "create status=0x300 volume=0x00000000 entries=1 12/0x00000000" },
    });
}

// Disk counts against the controller's limits, and the parity rules.
TEST(QevLib2Create, DiskCountsAgainstTheLimits)
{
    // 12 members and a pool-0 hot spare under MaxPhysDisks 14.
    const std::string full = Topology(Disks(16), R"("raid": { "maxVolumes": 3 }, "volumes": [
        { "type": "RAID1E", "members": [ "1:0", "1:1", "1:2", "1:3", "1:4", "1:5", "1:6", "1:7", "1:8", "1:9" ] },
        { "members": [ "1:10", "1:11" ] } ], "hotSpares": [ "1:12" ])");
    RunCases({
        { "three disks more: codes 7 and 28", full, { "commit=1", "type=1", "disks=0x0017,0x0018,0x0019" },
          "create status=0x300 volume=0x00000000 entries=2 7/0x00000002 28/0x00000000" },
        { "two disks more: code 28 alone", full, { "commit=1", "type=2", "disks=0x0017,0x0018" },
          "create status=0x300 volume=0x00000000 entries=1 28/0x00000000" },
        { "five-disk RAID10", Topology(Disks(5)), { "commit=0", "type=1", "raid10=1", "disks=0x000a,0x000b,0x000c,0x000d,0x000e" },
          "create status=0x0 volume=0x00000000 entries=1 21/0x00000005" },
        { "five-disk RAID10 without an OEM", Topology(Disks(5), R"("settings": { "oemIdentifier": 0 })"),
          { "commit=0", "type=1", "raid10=1", "disks=0x000a,0x000b,0x000c,0x000d,0x000e" },
          "create status=0x0 volume=0x00000000 entries=2 24/0x00000000 21/0x00000005" },
        { "three-disk RAID1", Topology(Disks(3)), { "commit=0", "type=2", "disks=0x000a,0x000b,0x000c" },
          "create status=0x0 volume=0x00000000 entries=1 6/0x00000002" },
    });
}

// Check-only mode runs every step and collects what each refuses; a full
// record ends it, and so does a request the library cannot read.
TEST(QevLib2Create, CheckOnlyModeCollectsUntilTheRecordIsFull)
{
    const std::string tenMissing = "disks=lib:0x02999990,lib:0x02999991,lib:0x02999992,lib:0x02999993,"
                                   "lib:0x02999994,lib:0x02999995,lib:0x02999996,lib:0x02999997,lib:0x02999998,"
                                   "lib:0x02999999";
    RunCases({
        { "entries past the failures", Topology(R"({ }, { "protocol": "SATA" }, { "media": "SSD" }, { "blockSize": 520 })"),
          { "commit=0", "type=2", "pi=1", "maxlba=1048575999488", "disks=0x000a,0x000b,0x000c,0x000d" },
          "create status=0x300 volume=0x00000000 entries=6 27/0x00000000 1/0x09000003 6/0x00000002 2/0x00000000 "
          "26/0x00000001 12/0x000df0d3" },
        { "a ninth entry is refused with a full record", Topology(Disks(1)), { "commit=0", "type=0", tenMissing },
          "create status=0x14 volume=0x00000000 entries=8 1/0x08000000 1/0x08000000 1/0x08000000 1/0x08000000 "
          "1/0x08000000 1/0x08000000 1/0x08000000 1/0x08000000" },
        { "a record below its size takes no entry", Topology(Disks(3)),
          { "commit=1", "type=2", "statussize=71", "disks=0x000a,0x000b,0x000c" }, "create status=0x11 volume=0x00000000 entries=0" },
        { "a handle without driver information leaves the smallest size to the other disks", Topology(Disks(1)),
          { "commit=0", "type=2", "maxlba=1048575999488", "disks=0x000a,lib:0x10999999" },
          "create status=0x300 volume=0x00000000 entries=2 1/0x08000000 12/0x000e8990" },
        { "no disks", Topology(Disks(2)), { "commit=0", "type=2", "count=0" }, "create status=0x12 volume=0x00000000 entries=0" },
        { "more than ten disks", Topology(Disks(2)), { "commit=0", "type=0", "count=11", "disks=0x000a,0x000b" },
          "create status=0x12 volume=0x00000000 entries=0" },
    });
}

}  // namespace

#endif
