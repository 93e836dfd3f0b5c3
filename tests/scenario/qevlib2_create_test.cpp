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
    // The disk text is pasted in as it stands, so it must already be a comma-separated list of
    // JSON objects. Callers build mixed lists by appending to Disks(), as in Disks(1) + ", { ...
    // }".
    std::string text = R"({ "adapters": [ { "enclosures": [ { "handle": 1, "slots": 16 } ], "disks": [ )" + disks +
                       " ]";
    // The comma comes with the optional part, because an empty adapterFields would otherwise leave
    // a trailing comma, which is not valid JSON.
    if (!adapterFields.empty())
    {
        text += ", " + adapterFields;
    }
    text += " } ]";
    // Fault rules belong to the controller state as a whole, so they go beside "adapters" at the
    // top level, after the adapter object and its array have been closed.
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
    // The separator goes before each object except the first, so Disks(2) gives two objects with
    // one comma and Disks(0) gives an empty string. The fields text is repeated in each object, so
    // the disks differ only in what the simulator assigns them.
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
    // Without an iocstatus field, end is npos, and npos - at still exceeds what is left of the
    // text. substr clamps the count, so the rest of the output is returned and the comparison
    // fails with the text visible.
    size_t end = out.find(" iocstatus=", at);
    return out.substr(at, end - at);
}

// One row of a table for RunCases. The topology is complete JSON, so a row can give its controller
// limits, disks and fault rules that no other row shares.
struct CheckCase
{
    const char *name;
    std::string topology;
    // Device handles such as 0x000a follow the order of the disks in the topology. The lib: form
    // passes a library handle directly, which lets a row name a device that does not exist.
    std::vector<std::string> request;  // the create request's words
    std::string expected;              // the create line
};

// Discovery and creation run in one probe process, so the create request works on the lists that
// discovery has just filled. Requests in more come last: a "show" there prints the library's lists
// as creation left them, after the copy that "discover" printed.
SimRunResult RunCreate(SimController &c, const std::vector<std::string> &request,
                       const std::vector<std::string> &more = std::vector<std::string>())
{
    std::vector<std::string> argv = { QEVLIB2_PROBE, "discover", "create" };
    argv.insert(argv.end(), request.begin(), request.end());
    argv.insert(argv.end(), more.begin(), more.end());
    return c.Program(argv);
}

// Runs each row against its own new controller, so a row cannot see volumes, spares or fault rules
// of the row before it.
void RunCases(const std::vector<CheckCase> &cases)
{
    for (const CheckCase &k : cases)
    {
        // The rows share the assertions below, so without this trace a failure message would not
        // tell which row it came from.
        SCOPED_TRACE(k.name);
        SimController c = SimController::FromJson(k.topology);
        SimRunResult r = RunCreate(c, k.request);
        // The probe exits with 0 even when the volume is refused; the refusal is in the create
        // line. A nonzero exit means the run itself failed, and the ASSERT then leaves RunCases,
        // so the remaining rows are skipped.
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        EXPECT_EQ(CreateLine(r.run.out), k.expected);
        // A refused or only checked volume sends no create action.
        EXPECT_EQ(r.trace.find("RAID_ACTION action=0x02"), std::string::npos);
    }
}

// Uses the first four disks, handles 0x000a to 0x000d, so a row with six disks still has 0x000e
// and 0x000f free. The volume-limit row pairs 0x000e with a handle that does not exist: a code 1
// entry in its result would mean that disks were examined before the limit.
const std::string kTwoMirrors =
    R"("volumes": [ { "members": [ "1:0", "1:1" ] }, { "members": [ "1:2", "1:3" ] } ])";

// In commit mode the first step that refuses ends creation with its
// entries; every case names the refusal of one step.
TEST(QevLib2Create, EachCheckRefusesWithItsEntry)
{
    // With this flag set the controller itself passes the PI check, so the row that uses it gets
    // past code 27 and reaches the check of the single disks, which records one entry for each of
    // them.
    const std::string piController = R"("settings": { "genericFlags0": "0x100" })";
    // Entries read code/value. For code 1 the top byte of the value is the reason and the low part
    // the target: the processor is named second but is target 2, after two disks, hence
    // 0x01000002. For code 12 the value is the largest size in MiB. RAID1 gives 0x000e8990,
    // 952,720. RAID0 gives 0x001d1321, 1,905,441, one more than twice that, because the shares are
    // added before rounding down.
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
    // The full controller has 12 members, one spare and a limit of 14. Three more disks make 15
    // members, so code 7 appears with the 2 that would still fit; two more make exactly 14, and
    // only the count that includes the spare is exceeded. Allowing three volumes keeps the volume
    // limit, code 5, out of the way. In the check-only rows status 0x0 does not mean the volume is
    // acceptable: three disks for RAID1 end in 0x0 here but in 0x300 in commit mode, with the same
    // entry.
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
    // Ten is the largest count the library accepts, as the row with count=11 shows, so this
    // request gets as far as the disk check. Each handle there would add an entry, two more than
    // the eight the record holds.
    const std::string tenMissing = "disks=lib:0x02999990,lib:0x02999991,lib:0x02999992,lib:0x02999993,"
                                   "lib:0x02999994,lib:0x02999995,lib:0x02999996,lib:0x02999997,lib:0x02999998,"
                                   "lib:0x02999999";
    // The statuses tell the early endings apart: 0x14 for a full record, which keeps its eight
    // entries, 0x11 for a record that is too small, and 0x12 for a disk count out of range. The
    // last two leave no entries. In the migration row 0x000e8c0d is 953,357 MiB, 637 more than the
    // coerced 952,720 of the same kind of disk, so a coerced comparison would be noticed.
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
        { "migration holds the size against each of the two disks, uncoerced",
          Topology(R"({ "blocks": 3907029168 }, { })"),
          { "commit=0", "type=2", "migrate=1", "maxlba=1048575999488", "disks=0x000a,0x000b" },
          "create status=0x300 volume=0x00000000 entries=1 12/0x000e8c0d" },
        { "no disks", Topology(Disks(2)), { "commit=0", "type=2", "count=0" }, "create status=0x12 volume=0x00000000 entries=0" },
        { "more than ten disks", Topology(Disks(2)), { "commit=0", "type=0", "count=11", "disks=0x000a,0x000b" },
          "create status=0x12 volume=0x00000000 entries=0" },
    });
}

// The data of the trace's create action, "" when none was sent.
std::string CreateData(const std::string &trace)
{
    for (const std::string &line : TraceLines(trace, "ioctl"))
    {
        // The leading space and the full action number select the create action itself.
        // Compatibility queries are RAID actions too, with action 0x23, and may come before it in
        // the trace.
        if (line.find(" function=RAID_ACTION action=0x02 ") == std::string::npos)
        {
            continue;
        }
        size_t at = line.find(" data=");
        size_t end = line.find(' ', at + 1);
        // The offset 6 is the length of " data=". An action sent without data gives a text of its
        // own, so that an empty result keeps one meaning: no create action was sent.
        // FirmwareRefusalLeavesTheMapUnchanged depends on that.
        return at == std::string::npos ? std::string("(no data)") : line.substr(at + 6, end - at - 6);
    }
    return std::string();
}

// The create action's data word, "" when none was sent.
std::string CreateWord(const std::string &trace)
{
    for (const std::string &line : TraceLines(trace, "ioctl"))
    {
        size_t at = line.find(" function=RAID_ACTION action=0x02 ");
        if (at != std::string::npos)
        {
            // Searching on from the action's position finds the word that belongs to it. The ten
            // characters taken are "0x" and eight hexadecimal digits.
            at = line.find(" word=", at);
            return line.substr(at + 6, 10);
        }
    }
    return std::string();
}

// Lets the expected bytes be written in groups by field, while the trace has them as one run of
// digits.
std::string Unspaced(const std::string &text)
{
    std::string out;
    for (char ch : text)
    {
        if (ch != ' ')
        {
            out += ch;
        }
    }
    return out;
}

// A created volume is in the library's map at once: the getters report it
// and its members without a rediscovery, and the member disks are still
// devices of the adapter.
TEST(QevLib2Create, CreatedVolumeIsReportedWithoutRediscovery)
{
    SimController c = SimController::FromJson(Topology(Disks(3)));
    SimRunResult r = RunCreate(c, { "commit=1", "type=2", "bgi=1", "name=data", "disks=0x000a,0x000b" }, { "show" });
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    EXPECT_EQ(CreateLine(r.run.out), "create status=0x0 volume=0x10000006 entries=0");

    // The first line comes from "discover", before the volume exists, and the second from "show",
    // after creation in the same process. A count of 1 in the second therefore comes from the
    // library's updated map.
    std::vector<ProbeRecord> counts = ProbeRecords(r.run.out, "volumes");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].at("count"), "0");
    EXPECT_EQ(counts[1].at("count"), "1");
    std::vector<ProbeRecord> devices = ProbeRecords(r.run.out, "devices");
    ASSERT_EQ(devices.size(), 2u);
    // Creation neither removes the two members from the device list nor adds the new volume to it;
    // either change alone would alter the count.
    EXPECT_EQ(devices[1].at("count"), devices[0].at("count"));
    size_t listed = 0;
    for (const ProbeRecord &device : ProbeRecords(r.run.out, "device"))
    {
        // Each comparison adds 0 or 1. Two members in two listings make 4.
        listed += device.at("devhandle") == "0x000a" || device.at("devhandle") == "0x000b";
    }
    EXPECT_EQ(listed, 4u) << "both members, before and after the creation";

    std::vector<ProbeRecord> volumes = ProbeRecords(r.run.out, "volume");
    // The discovery listing had no volume, so the one line here comes from "show".
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].at("handle"), "0x10000006");
    EXPECT_EQ(volumes[0].at("devhandle"), "0x0140");
    EXPECT_EQ(volumes[0].at("type"), "2");
    EXPECT_EQ(volumes[0].at("name"), ProbeQuoted("data"));
    EXPECT_EQ(volumes[0].at("bgi"), "1");
    // No size was requested, so the volume gets the largest one. The last block 1,951,171,874
    // means 1,951,171,875 blocks of 512 bytes, exactly 999,000,000,000 bytes.
    EXPECT_EQ(volumes[0].at("maxlba"), "1951171874");
    EXPECT_EQ(volumes[0].at("members"), "0x08000007/0/1/0,0x08000008/1/2/0");
    std::vector<ProbeRecord> members = ProbeRecords(r.run.out, "member");
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].at("pdhandle"), "0x000a");
    EXPECT_EQ(members[1].at("pdhandle"), "0x000b");
    // The map of the entries stays 0 until the next rediscovery.
    EXPECT_EQ(members[0].at("map"), "0");

    // RAID1 of the largest size, background initialisation, the library's
    // own settings (write caching and auto-configuration off), maps
    // primary and secondary.
    EXPECT_EQ(CreateData(r.trace), Unspaced("02 02 0000 04000000 0500 00 00 00 00 0000 0000000000000000 00000000"
                                            " 64617461000000000000000000000000 00 01 0a00 00 02 0b00"));
    // The top bit of this word is what protection information sets, as the last row of
    // CreationStructureCarriesTheRequest shows. This request did not ask for it.
    EXPECT_EQ(CreateWord(r.trace), "0x00000000");

    // The next run finds the same volume on the controller.
    SimRunResult next = c.Program({ QEVLIB2_PROBE, "discover" });
    std::vector<ProbeRecord> again = ProbeRecords(next.run.out, "volume");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].at("name"), ProbeQuoted("data"));
    // Skips the ten characters of the member's handle, which the library assigns, and compares
    // what follows it for the first member. The check thus does not depend on the handle given in
    // this run.
    EXPECT_EQ(again[0].at("members").substr(10, 6), "/0/1/0");
}

// The creation structure as the firmware received it, byte for byte.
TEST(QevLib2Create, CreationStructureCarriesTheRequest)
{
    // A row holds the request and the two things the firmware receives for it: the creation
    // structure and the separate data word.
    struct StructureCase
    {
        const char *name;
        std::string topology;
        // Written without commit=1, which the loop puts in front, since a check-only request would
        // send no structure to compare.
        std::vector<std::string> request;
        std::string data;  // spaces for reading only
        std::string word;
    };
    // Both parts are needed: the tests of the single checks show that PI is refused when either
    // the controller flag or the disks' support is missing.
    const std::string piController =
        Topology(Disks(2, R"("piCapable": true)"), R"("settings": { "genericFlags0": "0x100" })");
    // Numbers are little-endian. A maxlba of 1,048,575,488 bytes is block 2,047,999 on 512-byte
    // disks, 0x1f3fff, sent as ff3f1f. On 4096-byte disks the division gives 255,999.875, rounded
    // down to 0x3e7ff and sent as ffe703. Zero in that field asks for the largest size. With
    // default settings the caching, resync, scrub and pool values are left at zero, while the
    // stripe size of 64 is still sent as 40000000. A name of 16 characters leaves no room for a
    // terminating zero.
    const StructureCase cases[] = {
        { "RAID1E of three disks: maps 0, 1 and 2", Topology(Disks(3)),
          { "type=1", "disks=0x000a,0x000b,0x000c" },
          "03 01 0000 00000000 0500 00 00 00 00 0000 0000000000000000 00000000 " + std::string(32, '0') +
              " 00 00 0a00 00 01 0b00 00 02 0c00", "0x00000000" },
        { "1000 MB on 512-byte disks: the last block 2,047,999", Topology(Disks(2)),
          { "type=2", "maxlba=1048575488", "disks=0x000a,0x000b" },
          "02 02 0000 00000000 0500 00 00 00 00 0000 ff3f1f0000000000 00000000 " + std::string(32, '0') +
              " 00 01 0a00 00 02 0b00", "0x00000000" },
        { "1000 MB on 4096-byte disks: the last block 255,999",
          Topology(Disks(2, R"("blockSize": 4096, "blocks": 244190646)")),
          { "type=0", "maxlba=1048575488", "disks=0x000a,0x000b" },
          "02 00 0000 00000000 0500 00 00 00 00 0000 ffe7030000000000 00000000 " + std::string(32, '0') +
              " 00 00 0a00 00 01 0b00", "0x00000000" },
        { "default settings send no settings", Topology(Disks(2)),
          { "type=2", "defaults=1", "wcache=1", "pool=1", "resync=5", "scrub=9", "stripe=64", "lli=1",
            "disks=0x000a,0x000b" },
          "02 02 0000 02000080 0000 00 00 00 00 0000 0000000000000000 40000000 " + std::string(32, '0') +
              " 00 01 0a00 00 02 0b00", "0x00000000" },
        { "own settings: caching, auto-configuration, suffix, pool", Topology(Disks(2)),
          { "type=2", "wcache=1", "autoconfig=1", "suffix=1", "pool=1", "resync=5", "scrub=9", "disks=0x000a,0x000b" },
          "02 02 0000 00000000 0a00 01 00 00 05 0900 0000000000000000 00000000 " + std::string(32, '0') +
              " 00 01 0a00 00 02 0b00", "0x00000000" },
        { "a 16-character name fills the field", Topology(Disks(2)),
          { "type=0", "name=ABCDEFGHIJKLMNOP", "disks=0x000a,0x000b" },
          "02 00 0000 00000000 0500 00 00 00 00 0000 0000000000000000 00000000 4142434445464748494a4b4c4d4e4f50"
          " 00 00 0a00 00 01 0b00", "0x00000000" },
        { "protection information", piController, { "type=2", "pi=1", "disks=0x000a,0x000b" },
          "02 02 0000 00000000 0500 00 00 00 00 0000 0000000000000000 00000000 " + std::string(32, '0') +
              " 00 01 0a00 00 02 0b00", "0x80000000" },
    };
    for (const StructureCase &k : cases)
    {
        SCOPED_TRACE(k.name);
        SimController c = SimController::FromJson(k.topology);
        std::vector<std::string> request = { "commit=1" };
        request.insert(request.end(), k.request.begin(), k.request.end());
        SimRunResult r = RunCreate(c, request);
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        // Shows only that a result was printed, whatever its status. Success is checked last, and
        // since these are EXPECTs, a refused creation still reports how its bytes differ.
        EXPECT_EQ(CreateLine(r.run.out).substr(0, 16), "create status=0x") << r.run.out;
        EXPECT_EQ(CreateData(r.trace), Unspaced(k.data));
        EXPECT_EQ(CreateWord(r.trace), k.word);
        EXPECT_NE(r.run.out.find("create status=0x0 "), std::string::npos) << r.run.out;
    }
}

// A request the library's checks let through may still be refused by the
// firmware: the result says so, the IOC status tells why, and the RAID
// map is unchanged.
TEST(QevLib2Create, FirmwareRefusalLeavesTheMapUnchanged)
{
    // A row pairs a firmware refusal with the IOC status and log info the probe must print for it.
    struct RefusalCase
    {
        const char *name;
        std::string faults;
        std::vector<std::string> request;
        std::string ioc;
        // Rows that leave this out get two default disks; the last row replaces them with a hard
        // disk and a solid-state disk.
        std::string disks = Disks(2);
    };
    // The fault's 0x8004 is reported as 0x0004, without the top bit. In the last row the library
    // itself would normally refuse the mixed disks with entry 26/0x00000002. The failing 0x23
    // query takes that judgement away, so the create action is sent and the firmware refuses it
    // with 0x0003.
    const RefusalCase cases[] = {
        { "a fault rule on the action", R"({ "kind": "RAID_ACTION", "action": 2, "iocStatus": "0x8004", "logInfo": "0x0e020010" })",
          { "commit=1", "type=2", "disks=0x000a,0x000b" }, "iocstatus=0x0004 loginfo=0x0e020010" },
        { "the firmware's own rule on the stripe size", "", { "commit=1", "type=2", "stripe=3", "disks=0x000a,0x000b" },
          "iocstatus=0x0002 loginfo=0x0e02000f" },
        { "a firmware that will not judge lets the compatibility step pass, then refuses the disks",
          R"({ "kind": "RAID_ACTION", "action": "0x23", "iocStatus": "0x8002" })",
          { "commit=1", "type=2", "disks=0x000a,0x000b" }, "iocstatus=0x0003 loginfo=0x0e02000d",
          R"({ }, { "media": "SSD" })" },
    };
    for (const RefusalCase &k : cases)
    {
        SCOPED_TRACE(k.name);
        SimController c = SimController::FromJson(Topology(k.disks, "", k.faults));
        SimRunResult r = RunCreate(c, k.request, { "show" });
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        // Searches the raw output because CreateLine cuts off the IOC status. Status 0x302 with no
        // entries marks the firmware's refusal, where the library's own checks give 0x300 and an
        // entry. The newline makes the log info match to its end.
        EXPECT_NE(r.run.out.find("create status=0x302 volume=0x00000000 entries=0 " + k.ioc + "\n"), std::string::npos)
            << r.run.out;
        std::vector<ProbeRecord> counts = ProbeRecords(r.run.out, "volumes");
        ASSERT_EQ(counts.size(), 2u);
        // Index 1 is the count from "show", taken after the refused creation.
        EXPECT_EQ(counts[1].at("count"), "0");
        // Shows that the create action really went out; a library that refused the request by
        // itself would leave this empty.
        EXPECT_NE(CreateData(r.trace), "");
    }
}

}  // namespace

#endif
