// The records the library's public entry points hand out after discovery,
// read by qevlib2_probe under the simulated controller and held against
// small topologies written here: every expected value comes from the
// topology's own figures.
#include "probe_records.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(QEVLIB2_PROBE)

namespace {

struct Discovery
{
    SimRunResult result;
    std::vector<ProbeRecord> devices, volumes, members, hotSpares, adapters;
};

Discovery Discover(SimController &controller)
{
    Discovery d;
    d.result = controller.Program({ QEVLIB2_PROBE, "discover" });
    EXPECT_EQ(d.result.run.status, 0) << d.result.run.err;
    EXPECT_NE(d.result.run.out.find("discovery status=0x0 "), std::string::npos) << d.result.run.out;
    d.adapters = ProbeRecords(d.result.run.out, "adapter");
    d.devices = ProbeRecords(d.result.run.out, "device");
    d.volumes = ProbeRecords(d.result.run.out, "volume");
    d.members = ProbeRecords(d.result.run.out, "member");
    d.hotSpares = ProbeRecords(d.result.run.out, "hotspare");
    return d;
}

// Compares the keys a case names, each with its own message.
void ExpectFields(const ProbeRecord &record, const std::vector<std::pair<std::string, std::string>> &fields,
                  const std::string &what)
{
    for (const auto &field : fields)
    {
        auto it = record.find(field.first);
        ASSERT_NE(it, record.end()) << what << ": no " << field.first;
        EXPECT_EQ(it->second, field.second) << what << ": " << field.first;
    }
}

// ---------------------------------------------------------------------
// Devices: what the SAS device page, INQUIRY, the VPD pages and READ
// CAPACITY of each disk say, on an adapter without integrated RAID.

struct DiskCase
{
    unsigned devHandle;
    unsigned target;
    unsigned slot;
    unsigned long long sasAddress;
    unsigned long long deviceId;     // the NAA identifier of VPD page 0x83
    const char *vendor, *product, *revision;
    const char *serial;              // as the device returns it
    const char *trimmedSerial;       // as the record holds it
    unsigned long long blocks;       // the disk's block count
    unsigned blockSize;
    unsigned rotationRate;
    unsigned formFactor;
    bool removable;
};

// Blocks beyond 2^32 cannot be told by READ CAPACITY(10): the two large
// disks take the 16-byte form, the last block of one lands exactly on
// 0xFFFFFFFF.
const std::vector<DiskCase> kDisks = {
    { 0x20, 10, 4, 0x5f1e7a0000000004ull, 0x6f1e7a0000000004ull, "PELDRIVE", "PD64M-SAS", "A1B2", "  SN0004X  ",
      "SN0004X", 0x20000, 512, 15000, 3, false },
    { 0x21, 11, 5, 0x5f1e7a0000000005ull, 0x6f1e7a0000000005ull, "PELDRIVE", "PD2T-SAS", "A1B3", "SN0005", "SN0005",
      0x100000010ull, 512, 5400, 1, false },
    { 0x22, 12, 6, 0x5f1e7a0000000006ull, 0x6f1e7a0000000006ull, "ATA", "FLASH-4K", "F001", "SSD-0006 ",
      "SSD-0006", 0x1000000, 4096, 1, 4, false },
    { 0x23, 13, 7, 0x5f1e7a0000000007ull, 0x6f1e7a0000000007ull, "PELDRIVE", "PD2T-RMV", "A1B4", " SN0007", "SN0007",
      0x100000000ull, 512, 7200, 2, true },
};

std::string DiskTopology()
{
    std::string disks;
    for (const DiskCase &d : kDisks)
    {
        bool sata = std::string(d.vendor) == "ATA";
        disks += "{ \"handle\": " + std::to_string(d.devHandle) + ", \"slot\": " + std::to_string(d.slot) +
                 ", \"target\": " + std::to_string(d.target) + ", \"sasAddress\": \"" + Hex(d.sasAddress, 16) +
                 "\", \"deviceId\": \"" + Hex(d.deviceId, 16) + "\", \"vendor\": \"" + d.vendor +
                 "\", \"product\": \"" + d.product + "\", \"revision\": \"" + d.revision + "\", \"serial\": \"" +
                 d.serial + "\", \"blocks\": " + std::to_string(d.blocks) +
                 ", \"blockSize\": " + std::to_string(d.blockSize) +
                 ", \"rotationRate\": " + std::to_string(d.rotationRate) +
                 ", \"formFactor\": " + std::to_string(d.formFactor) +
                 ", \"removable\": " + (d.removable ? "true" : "false") +
                 (sata ? ", \"protocol\": \"SATA\", \"media\": \"SSD\"" : "") + " },\n";
    }
    // A blocked device, which discovery passes over.
    disks += "{ \"handle\": 36, \"slot\": 8, \"accessStatus\": 7, \"target\": 14 }";
    return R"({ "adapters": [ { "firmware": { "ir": false },
        "enclosures": [ { "handle": 2, "slots": 8, "startSlot": 4, "processorHandle": 48,
                          "processorSasAddress": "0x5f1e7a00000002ff", "processorTarget": 20 } ],
        "disks": [ )" + disks + " ] } ] }";
}

TEST(QevLib2Records, DevicesHoldWhatTheirPagesAndCommandsReport)
{
    SimController controller = SimController::FromJson(DiskTopology());
    Discovery d = Discover(controller);

    // The disks in the firmware's handle order, then the enclosure
    // processor (handle 48); the blocked device is not listed.
    ASSERT_EQ(d.devices.size(), kDisks.size() + 1) << d.result.run.out;
    for (size_t i = 0; i < kDisks.size(); i++)
    {
        const DiskCase &c = kDisks[i];
        const unsigned long long lastLba = c.blocks - 1;
        ExpectFields(d.devices[i],
                     { { "status", "0x0" },
                       { "handle", Hex(0x02000002u + i, 8) },
                       { "raidvolume", Hex(0, 8) },
                       { "devhandle", Hex(c.devHandle, 4) },
                       { "bus", "0" },
                       { "target", std::to_string(c.target) },
                       { "sas", Hex(c.sasAddress, 16) },
                       { "enclosure", "2" },
                       { "slot", std::to_string(c.slot) },
                       { "type", "0" },
                       { "removable", c.removable ? "1" : "0" },
                       { "vendor", ProbeQuoted(Padded(c.vendor, 8)) },
                       { "product", ProbeQuoted(Padded(c.product, 16)) },
                       { "revision", ProbeQuoted(c.revision) },
                       { "serial", ProbeQuoted(c.trimmedSerial) },
                       { "seriallength", std::to_string(std::string(c.trimmedSerial).size()) },
                       // The number of blocks is the last block's address.
                       { "blocks", std::to_string(lastLba) },
                       { "blocksize", std::to_string(c.blockSize) },
                       { "capacity", std::to_string(lastLba * c.blockSize) },
                       { "rotation", std::to_string(c.rotationRate) },
                       { "ssd", c.rotationRate == 1 ? "1" : "0" },
                       { "formfactor", std::to_string(c.formFactor) },
                       // The logical unit's NAA designator, not the SAS
                       // target port's that follows it.
                       { "guid", Hex(c.deviceId, 16).substr(2) },
                       { "guidlength", "8" },
                       { "codeset", "1" } },
                     "disk " + Hex(c.devHandle, 4));
    }
    // An enclosure processor: identity and serial, no capacity, no
    // identifier, no rotation rate.
    ExpectFields(d.devices.back(), { { "handle", Hex(0x02000006u, 8) },
                                     { "devhandle", Hex(48, 4) },
                                     { "target", "20" },
                                     { "sas", Hex(0x5f1e7a00000002ffull, 16) },
                                     { "enclosure", "2" },
                                     { "type", "13" },
                                     { "blocks", "0" },
                                     { "capacity", "0" },
                                     { "guidlength", "0" },
                                     { "rotation", "0" } },
                 "processor");
    EXPECT_NE(d.devices.back().at("seriallength"), "0");

    // READ CAPACITY(16) goes exactly to the disks whose last block's
    // address does not fit the 10-byte form; every disk gets the 10-byte
    // form first; the processor gets neither.
    for (const DiskCase &c : kDisks)
    {
        const std::string prefix = "function=SCSI_IO handle=" + Hex(c.devHandle, 4) + " cdb=";
        size_t short10 = 0, long16 = 0;
        for (const std::string &line : TraceLines(d.result.trace))
        {
            short10 += line.find(prefix + "25000000000000000000 ") != std::string::npos;
            long16 += line.find(prefix + "9e10000000000000000000000020") != std::string::npos;
        }
        EXPECT_EQ(short10, 1u) << Hex(c.devHandle, 4);
        EXPECT_EQ(long16, c.blocks - 1 >= 0xFFFFFFFFull ? 1u : 0u) << Hex(c.devHandle, 4);
    }
    for (const std::string &line : TraceLines(d.result.trace))
    {
        if (line.find("function=SCSI_IO handle=0x0030 ") != std::string::npos)
        {
            EXPECT_EQ(line.find(" cdb=25"), std::string::npos) << line;
            EXPECT_EQ(line.find(" cdb=9e"), std::string::npos) << line;
        }
    }
}

// The identifier of VPD page 0x83. A SAS disk's page holds the logical
// unit's NAA designator (bytes 4-15: code set, association and type,
// length 8, the name), then the target port's (bytes 16-27, association
// 1). Fault rules rewrite bytes of the page as the disk returns it.
struct DesignatorCase
{
    const char *name;
    std::vector<std::pair<unsigned, unsigned>> bytes;   // offset, new value
    bool chosePort;          // the second designator, else the unit's
    unsigned codeSet;
    bool none;               // no identifier at all
};

const std::vector<DesignatorCase> kDesignators = {
    { "UnitNaa", {}, false, 1, false },
    // The unit's designator is EUI-64 now; the NAA one after it belongs
    // to the target port and is passed over.
    { "PortNaaIsPassedOver", { { 5, 0x02 } }, false, 1, false },
    // A T10 designator, then an NAA one of the unit (code set 2).
    { "NaaOverAnEarlierT10", { { 5, 0x01 }, { 16, 0x62 }, { 17, 0x83 } }, true, 2, false },
    // A T10 designator, then an EUI-64 one of the unit.
    { "Eui64OverT10", { { 5, 0x01 }, { 16, 0x62 }, { 17, 0x82 } }, true, 2, false },
    // Type 7 has the bits of NAA and is taken at once.
    { "TypeIsTestedByItsBits", { { 5, 0x07 }, { 17, 0x83 } }, false, 1, false },
    // A page length of 251 fits the 255 bytes read, 252 does not.
    { "PageOf251Bytes", { { 3, 0xFB } }, false, 1, false },
    { "PageOf252Bytes", { { 3, 0xFC } }, false, 1, true },
};

TEST(QevLib2Records, IdentifierFollowsTheDesignatorRules)
{
    std::string disks, faults;
    for (size_t i = 0; i < kDesignators.size(); i++)
    {
        const unsigned handle = 0x40 + static_cast<unsigned>(i);
        disks += std::string(i ? ",\n" : "") + "{ \"handle\": " + std::to_string(handle) + ", \"slot\": " +
                 std::to_string(i) + ", \"sasAddress\": \"" + Hex(0x5f1e7a0000000000ull + handle, 16) +
                 "\", \"deviceId\": \"" + Hex(0x6f1e7d0000000000ull + handle, 16) + "\" }";
        if (kDesignators[i].bytes.empty())
        {
            continue;
        }
        std::string set;
        for (const auto &b : kDesignators[i].bytes)
        {
            set += std::string(set.empty() ? "" : ", ") + "{ \"buffer\": \"data\", \"offset\": " +
                   std::to_string(b.first) + ", \"value\": " + std::to_string(b.second) + " }";
        }
        faults += std::string(faults.empty() ? "" : ",\n") + "{ \"kind\": \"SCSI_IO\", \"handle\": " +
                  std::to_string(handle) + ", \"cdb\": \"12018300\", \"scope\": \"process\", \"set\": [ " + set +
                  " ] }";
    }
    SimController controller = SimController::FromJson(
        R"({ "adapters": [ { "firmware": { "ir": false },
             "enclosures": [ { "handle": 1, "slots": 8, "processor": false } ],
             "disks": [ )" + disks + " ] } ],\n \"faults\": [ " + faults + " ] }");
    Discovery d = Discover(controller);
    ASSERT_EQ(d.devices.size(), kDesignators.size()) << d.result.run.out;
    for (size_t i = 0; i < kDesignators.size(); i++)
    {
        const DesignatorCase &c = kDesignators[i];
        const unsigned handle = 0x40 + static_cast<unsigned>(i);
        const unsigned long long chosen = c.chosePort ? 0x5f1e7a0000000000ull + handle : 0x6f1e7d0000000000ull + handle;
        ExpectFields(d.devices[i],
                     { { "devhandle", Hex(handle, 4) },
                       { "guid", c.none ? "" : Hex(chosen, 16).substr(2) },
                       { "guidlength", c.none ? "0" : "8" },
                       { "codeset", c.none ? "0" : std::to_string(c.codeSet) } },
                     c.name);
        // The page was read once, and rewritten when the case says so.
        std::vector<std::string> reads;
        for (const std::string &line : TraceLines(d.result.trace))
        {
            if (line.find("function=SCSI_IO handle=" + Hex(handle, 4) + " cdb=12018300ff00 ") != std::string::npos)
            {
                reads.push_back(line);
            }
        }
        ASSERT_EQ(reads.size(), 1u) << c.name;
        EXPECT_EQ(reads[0].find(" fault=") != std::string::npos, !c.bytes.empty()) << reads[0];
    }
}

// ---------------------------------------------------------------------
// Volumes, members and hot spares on an adapter with integrated RAID that
// presents RAID1E volumes as RAID10.

struct MemberCase
{
    unsigned devHandle;
    unsigned slot;
    unsigned number;                 // physical disk number
    unsigned map;                    // PhysDiskMap
    const char *state;               // as the topology names it
    unsigned mpiState;
    unsigned offlineReason;
    bool sata;
};

struct VolumeCase
{
    unsigned devHandle;
    const char *type;
    unsigned publicType;
    bool simulatedRaid10;
    unsigned settings;
    unsigned pool;
    unsigned stripe;
    unsigned resyncRate;
    unsigned scrub;
    unsigned long long maxLba;
    unsigned long long wwid;
    const char *name;
    unsigned statusFlags;
    unsigned inactiveStatus;
    unsigned target;                 // the system's target; 0 for an inactive volume
    unsigned supported;              // SupportedPhysDisks of its members
    std::vector<MemberCase> members;
};

const std::vector<VolumeCase> kVolumes = {
    { 0x150, "RAID1E", 1, true, 0x0006, 3, 64, 50, 720, 1000000, 0x5f1e7b00000a0150ull, "data", 0x00000031, 0, 40,
      0x06,
      { { 0x10, 0, 10, 0, "optimal", 7, 0, false },
        { 0x11, 1, 11, 1, "optimal", 7, 0, false },
        { 0x12, 2, 12, 2, "optimal", 7, 0, false } } },
    // A name of all 16 bytes is not terminated in the page.
    { 0x151, "RAID1", 2, false, 0x0001, 1, 128, 0, 0, 500000, 0x5f1e7b00000a0151ull, "mirror-sixteen16", 0x00000021, 0,
      41, 0x09,
      { { 0x13, 3, 20, 1, "online", 3, 0, true }, { 0x14, 4, 21, 2, "offline", 2, 3, true } } },
    { 0x152, "RAID0", 0, false, 0x0000, 1, 256, 0, 0, 700000, 0x5f1e7b00000a0152ull, "stripe", 0x00000021, 0, 42,
      0x06,
      { { 0x15, 5, 22, 0, "optimal", 7, 0, false }, { 0x16, 6, 23, 1, "optimal", 7, 0, false } } },
    { 0x153, "RAID10", 5, false, 0x0002, 1, 128, 0, 0, 900000, 0x5f1e7b00000a0153ull, "ten", 0x00000021, 0, 43,
      0x06,
      { { 0x17, 7, 24, 0, "optimal", 7, 0, false },
        { 0x18, 8, 25, 1, "optimal", 7, 0, false },
        { 0x19, 9, 26, 2, "optimal", 7, 0, false },
        { 0x1a, 10, 27, 3, "optimal", 7, 0, false } } },
    // A foreign volume: inactive, so the system has no address for it.
    { 0x154, "RAID1", 2, false, 0x0000, 1, 128, 0, 0, 600000, 0x5f1e7b00000a0154ull, "foreign", 0x00000024, 2, 0,
      0x06,
      { { 0x1b, 11, 28, 1, "online", 3, 0, false }, { 0x1c, 12, 29, 2, "online", 3, 0, false } } },
};

struct SpareCase
{
    unsigned devHandle;
    unsigned slot;
    unsigned number;
    unsigned pool;
};

// Listed in the topology out of number order: the library lists them in
// the order the firmware's get-next-number walk returns them.
const std::vector<SpareCase> kSpares = { { 0x1e, 14, 41, 3 }, { 0x1d, 13, 40, 1 } };

// Every RAID disk has its own identity, derived from its slot.
unsigned long long DiskSas(unsigned slot) { return 0x5f1e7c0000000000ull + slot; }
unsigned long long DiskId(unsigned slot) { return 0x6f1e7c0000000000ull + slot; }
std::string DiskSerial(unsigned slot) { return "RD" + std::to_string(1000 + slot); }
unsigned long long DiskBlocks(unsigned slot) { return 2000000ull + slot * 1000ull; }

std::string RaidDisk(unsigned handle, unsigned slot, bool sata)
{
    return "{ \"handle\": " + std::to_string(handle) + ", \"slot\": " + std::to_string(slot) + ", \"sasAddress\": \"" +
           Hex(DiskSas(slot), 16) + "\", \"deviceId\": \"" + Hex(DiskId(slot), 16) + "\", \"vendor\": \"" + (sata ? "ATA" : "PELDRIVE") + "\", \"serial\": \"" +
           DiskSerial(slot) + "\", \"blocks\": " + std::to_string(DiskBlocks(slot)) +
           (sata ? ", \"protocol\": \"SATA\", \"media\": \"SSD\"" : "") + " }";
}

std::string RaidTopology()
{
    std::string disks, volumes, spares;
    for (const VolumeCase &v : kVolumes)
    {
        std::string members;
        for (const MemberCase &m : v.members)
        {
            disks += RaidDisk(m.devHandle, m.slot, m.sata) + ",\n";
            members += std::string(members.empty() ? "" : ", ") + "{ \"disk\": \"1:" + std::to_string(m.slot) +
                       "\", \"number\": " + std::to_string(m.number) + ", \"map\": " + std::to_string(m.map) +
                       ", \"state\": \"" + m.state + "\"" +
                       (m.offlineReason == 3 ? ", \"offlineReason\": \"failed\"" : "") + " }";
        }
        volumes += std::string(volumes.empty() ? "" : ",\n") + "{ \"handle\": " + std::to_string(v.devHandle) +
                   ", \"type\": \"" + v.type + "\", \"name\": \"" + v.name + "\", \"settings\": " +
                   std::to_string(v.settings) + ", \"hotSparePool\": " + std::to_string(v.pool) +
                   ", \"stripeSize\": " + std::to_string(v.stripe) + ", \"resyncRate\": " +
                   std::to_string(v.resyncRate) + ", \"dataScrubDuration\": " + std::to_string(v.scrub) +
                   ", \"maxLba\": " + std::to_string(v.maxLba) + ", \"wwid\": \"" + Hex(v.wwid, 16) +
                   "\", \"statusFlags\": " + std::to_string(v.statusFlags) + ", \"inactiveStatus\": " +
                   std::to_string(v.inactiveStatus) +
                   (v.target ? ", \"target\": " + std::to_string(v.target) : std::string()) +
                   (v.members[1].state == std::string("offline") ? ", \"state\": \"degraded\"" : "") +
                   ", \"members\": [ " + members + " ] }";
    }
    for (const SpareCase &s : kSpares)
    {
        disks += RaidDisk(s.devHandle, s.slot, false) + ",\n";
        spares += std::string(spares.empty() ? "" : ", ") + "{ \"disk\": \"1:" + std::to_string(s.slot) +
                  "\", \"number\": " + std::to_string(s.number) + ", \"pool\": " + std::to_string(s.pool) + " }";
    }
    // One disk the host sees, with handle 0x30.
    disks += RaidDisk(0x30, 15, false);
    return R"({ "adapters": [ {
        "settings": { "genericFlags0": "0x00000004" },
        "raid": { "maxVolumes": 8, "maxPhysDisks": 30 },
        "enclosures": [ { "handle": 1, "slots": 16, "processor": false } ],
        "disks": [ )" + disks + " ],\n \"volumes\": [ " + volumes + " ],\n \"hotSpares\": [ " + spares + " ] } ] }";
}

// The running numbers the frame gives: the adapter first, then its
// devices, then each volume followed by its members, then the hot spares.
struct Numbering
{
    std::vector<unsigned> volumes;
    std::vector<std::vector<unsigned>> members;
    std::vector<unsigned> spares;
};

Numbering RaidNumbering(unsigned firstAfterDevices)
{
    Numbering n;
    unsigned next = firstAfterDevices;
    for (const VolumeCase &v : kVolumes)
    {
        n.volumes.push_back(next++);
        n.members.emplace_back();
        for (size_t m = 0; m < v.members.size(); m++)
        {
            n.members.back().push_back(next++);
        }
    }
    for (size_t s = 0; s < kSpares.size(); s++)
    {
        n.spares.push_back(next++);
    }
    return n;
}

bool Active(const VolumeCase &v)
{
    return (v.statusFlags & 0x5) == 0x1;
}

// The fields a physical-disk record takes from the disk itself: its SAS
// device page, INQUIRY, the serial number, READ CAPACITY, the VPD pages.
void ExpectDiskIdentity(const ProbeRecord &record, unsigned devHandle, unsigned slot, bool sata,
                        const std::string &what)
{
    const unsigned long long lastLba = DiskBlocks(slot) - 1;
    ExpectFields(record,
                 { { "pdhandle", Hex(devHandle, 4) },
                   { "devhandle", Hex(devHandle, 4) },
                   { "sas", Hex(DiskSas(slot), 16) },
                   { "enclosure", "1" },
                   { "slot", std::to_string(slot) },
                   { "vendor", ProbeQuoted(Padded(sata ? "ATA" : "PELDRIVE", 8)) },
                   // The page's inquiry data keeps the serial's padding.
                   { "pdserial", ProbeQuoted(Padded(DiskSerial(slot), 32)) },
                   { "serial", ProbeQuoted(DiskSerial(slot)) },
                   { "blocks", std::to_string(lastLba) },
                   { "blocksize", "512" },
                   { "capacity", std::to_string(lastLba * 512) },
                   { "devicemaxlba", std::to_string(lastLba) },
                   { "pdblocksize", "512" },
                   { "attributes", Hex(sata ? 0x09 : 0x06, 2) },
                   { "ssd", sata ? "1" : "0" },
                   { "guid", Hex(DiskId(slot), 16).substr(2) },
                   { "guidlength", "8" },
                   { "paths", "1" } },
                 what);
}

TEST(QevLib2Records, VolumesMembersAndHotSparesHoldTheConfiguration)
{
    SimController controller = SimController::FromJson(RaidTopology());
    Discovery d = Discover(controller);

    // Devices: the one disk the host sees, then the active volumes in
    // configuration order.
    std::vector<const VolumeCase *> active;
    for (const VolumeCase &v : kVolumes)
    {
        if (Active(v))
        {
            active.push_back(&v);
        }
    }
    ASSERT_EQ(d.devices.size(), 1 + active.size()) << d.result.run.out;
    EXPECT_EQ(d.devices[0].at("devhandle"), Hex(0x30, 4));
    ASSERT_EQ(d.adapters.size(), 1u);
    EXPECT_EQ(d.adapters[0].at("handle"), Hex(0x01000001, 8));
    for (size_t i = 0; i < d.devices.size(); i++)
    {
        EXPECT_EQ(d.devices[i].at("handle"), Hex(0x02000002u + i, 8));
    }
    // Every volume whose state is above failed is entered as a device;
    // the inactive one is taken out again when it does not answer
    // INQUIRY, but its number stays used.
    Numbering n = RaidNumbering(2 + 1 + static_cast<unsigned>(kVolumes.size()));

    ASSERT_EQ(d.volumes.size(), kVolumes.size()) << d.result.run.out;
    size_t member = 0;
    size_t activeIndex = 0;
    for (size_t i = 0; i < kVolumes.size(); i++)
    {
        const VolumeCase &v = kVolumes[i];
        const ProbeRecord &r = d.volumes[i];
        const std::string what = std::string("volume ") + v.name;
        std::string members;
        for (size_t m = 0; m < v.members.size(); m++)
        {
            members += (m ? "," : "") + Hex(0x08000000u | n.members[i][m], 8) + "/" +
                       std::to_string(v.members[m].number) + "/" + std::to_string(v.members[m].map) + "/0";
        }
        ExpectFields(r,
                     { { "handle", Hex(0x10000000u | n.volumes[i], 8) },
                       { "devhandle", Hex(v.devHandle, 4) },
                       { "bus", "0" },
                       { "id", std::to_string(v.target) },
                       { "type", std::to_string(v.publicType) },
                       { "simulatedraid10", v.simulatedRaid10 ? "1" : "0" },
                       { "pool", std::to_string(v.pool) },
                       { "settings", Hex(v.settings, 4) },
                       { "maxlba", std::to_string(v.maxLba) },
                       { "stripe", std::to_string(v.stripe) },
                       { "disks", std::to_string(v.members.size()) },
                       { "scrubduration", std::to_string(v.scrub) },
                       { "resyncrate", std::to_string(v.resyncRate) },
                       { "inactivestatus", std::to_string(v.inactiveStatus) },
                       { "members", members },
                       { "name", ProbeQuoted(v.name) },
                       { "wwid", Hex(v.wwid, 16) },
                       { "supported", Hex(v.supported, 2) } },
                     what);
        // A volume the host sees is its device too, marked with the
        // volume's handle and addressed by its WWID.
        if (Active(v))
        {
            const ProbeRecord &device = d.devices[1 + activeIndex++];
            EXPECT_EQ(device.at("devhandle"), Hex(v.devHandle, 4)) << what;
            EXPECT_EQ(device.at("raidvolume"), Hex(0x10000000u | n.volumes[i], 8)) << what;
            EXPECT_EQ(device.at("sas"), Hex(v.wwid, 16)) << what;
            EXPECT_EQ(device.at("target"), std::to_string(v.target)) << what;
            EXPECT_EQ(device.at("blocks"), std::to_string(v.maxLba)) << what;
        }

        for (size_t m = 0; m < v.members.size(); m++, member++)
        {
            const MemberCase &c = v.members[m];
            ASSERT_LT(member, d.members.size()) << d.result.run.out;
            const ProbeRecord &rec = d.members[member];
            const std::string whatMember = what + " member " + std::to_string(m);
            ExpectFields(rec,
                         { { "status", "0x0" },
                           { "handle", Hex(0x08000000u | n.members[i][m], 8) },
                           { "num", std::to_string(c.number) },
                           { "map", std::to_string(c.map) },
                           { "set", "0" },
                           { "pool", "0" },
                           { "state", std::to_string(c.mpiState) },
                           { "offline", std::to_string(c.offlineReason) },
                           // Members have no address of their own.
                           { "pdbus", "4294967295" },
                           { "pdtarget", "4294967295" },
                           { "bus", "4294967295" },
                           { "target", "4294967295" } },
                         whatMember);
            if (c.mpiState == 2 && c.offlineReason != 5)
            {
                // A failed disk is not addressed: only its handle.
                ExpectFields(rec, { { "devhandle", Hex(c.devHandle, 4) },
                                    { "sas", Hex(0, 16) },
                                    { "vendor", "\"\"" },
                                    { "blocks", "0" },
                                    { "guidlength", "0" } },
                             whatMember);
            }
            else
            {
                ExpectDiskIdentity(rec, c.devHandle, c.slot, c.sata, whatMember);
            }
        }
    }
    EXPECT_EQ(member, d.members.size());

    // Hot spares in number order, with their own pools.
    std::vector<SpareCase> spares = kSpares;
    std::sort(spares.begin(), spares.end(), [](const SpareCase &a, const SpareCase &b) { return a.number < b.number; });
    ASSERT_EQ(d.hotSpares.size(), spares.size()) << d.result.run.out;
    for (size_t s = 0; s < spares.size(); s++)
    {
        const SpareCase &c = spares[s];
        const std::string what = "hot spare " + std::to_string(c.number);
        ExpectFields(d.hotSpares[s],
                     { { "status", "0x0" },
                       { "handle", Hex(0x08000000u | n.spares[s], 8) },
                       { "num", std::to_string(c.number) },
                       { "map", "0" },
                       { "pool", std::to_string(c.pool) },
                       { "state", "4" } },
                     what);
        ExpectDiskIdentity(d.hotSpares[s], c.devHandle, c.slot, false, what);
    }
}

// Volume status: the state and every flag of RAID Volume page 0, and the
// progress of the background operation from the RAID action's indicator.
struct StatusCase
{
    const char *type;
    const char *state;
    unsigned mpiState;
    unsigned statusFlags;
    const char *operation;           // the background operation the flags announce
    unsigned long long total, remaining;
    unsigned inactiveStatus;
};

const std::vector<StatusCase> kStatuses = {
    { "RAID1E", "initializing", 2, 0x00080031, "consistency-check", 1000000, 250000, 0 },
    { "RAID1", "optimal", 5, 0x02A4004B, "capacity-expansion", 500000, 125000, 0 },
    { "RAID0", "online", 3, 0x01510081, "resync", 700000, 700000, 0 },
    { "RAID1", "optimal", 5, 0x00020024, "background-init", 600000, 599999, 2 },
};

// Each field of the record and the flag bit it shows.
const std::vector<std::pair<const char *, unsigned>> kStatusBits = {
    { "enabled", 0x00000001 },      { "quiesced", 0x00000002 },     { "inactive", 0x00000004 },
    { "badblocks", 0x00000008 },    { "adjacent", 0x00000010 },     { "bgicomplete", 0x00000020 },
    { "oceallowed", 0x00000040 },   { "notconsistent", 0x00000080 }, { "resyncing", 0x00010000 },
    { "bgi", 0x00020000 },          { "oce", 0x00040000 },          { "cc", 0x00080000 },
    { "scruballowed", 0x00100000 }, { "mdc", 0x00200000 },          { "ucpending", 0x00400000 },
    { "mdcpending", 0x00800000 },   { "bgipending", 0x01000000 },   { "resyncpending", 0x02000000 },
};

TEST(QevLib2Records, VolumeStatusShowsEveryFlagAndTheProgress)
{
    std::string volumes;
    unsigned slot = 0;
    for (const StatusCase &c : kStatuses)
    {
        std::string members = "\"1:" + std::to_string(slot) + "\", \"1:" + std::to_string(slot + 1) + "\"";
        slot += 2;
        volumes += std::string(volumes.empty() ? "" : ",\n") + "{ \"type\": \"" + c.type + "\", \"state\": \"" +
                   c.state + "\", \"statusFlags\": " + std::to_string(c.statusFlags) +
                   ", \"inactiveStatus\": " + std::to_string(c.inactiveStatus) +
                   ", \"maxLba\": " + std::to_string(c.total - 1) + ", \"operation\": { \"kind\": \"" +
                   c.operation + "\", \"total\": " + std::to_string(c.total) + ", \"remaining\": " +
                   std::to_string(c.remaining) + " }, \"members\": [ " + members + " ] }";
    }
    SimController controller = SimController::FromJson(
        R"({ "adapters": [ { "raid": { "maxVolumes": 4, "minDrivesRaid1E": 2 },
             "enclosures": [ { "handle": 1, "slots": 12, "processor": false } ], "disks": 8,
             "volumes": [ )" + volumes + " ] } ] }");
    Discovery d = Discover(controller);
    ASSERT_EQ(d.volumes.size(), kStatuses.size()) << d.result.run.out;
    for (size_t i = 0; i < kStatuses.size(); i++)
    {
        const StatusCase &c = kStatuses[i];
        std::vector<std::pair<std::string, std::string>> fields = {
            { "status", "0x0" },
            { "state", std::to_string(c.mpiState) },
            // Offset mirroring is whatever adjacent mirroring is not.
            { "offset", c.statusFlags & 0x10 ? "0" : "1" },
            { "total", std::to_string(c.total) },
            { "remaining", std::to_string(c.remaining) },
        };
        for (const auto &bit : kStatusBits)
        {
            fields.emplace_back(bit.first, c.statusFlags & bit.second ? "1" : "0");
        }
        ExpectFields(d.volumes[i], fields, "volume " + std::to_string(i));
    }
}

// Two adapters: both are numbered before any object, and the second
// adapter's objects follow all of the first adapter's.
TEST(QevLib2Records, HandlesFollowAdaptersThenEachAdaptersObjects)
{
    SimController controller = SimController::FromJson(R"({ "adapters": [
        { "number": 0, "enclosures": [ { "handle": 1, "slots": 4, "processor": false } ],
          "disks": [ { "slot": 0 }, { "slot": 1 }, { "slot": 2 }, { "slot": 3 } ],
          "volumes": [ { "members": [ "1:0", "1:1" ] } ], "hotSpares": [ "1:2" ] },
        { "number": 2, "enclosures": [ { "handle": 1, "slots": 4, "processor": false } ],
          "disks": [ { "slot": 0 }, { "slot": 1 } ] } ] })");
    Discovery d = Discover(controller);
    ASSERT_EQ(d.adapters.size(), 2u);
    EXPECT_EQ(d.adapters[0].at("handle"), Hex(0x01000001, 8));
    EXPECT_EQ(d.adapters[1].at("handle"), Hex(0x01000002, 8));
    // First adapter: the disk the host sees (3), the volume's device (4),
    // the volume (5), its members (6, 7), the hot spare (8). Second
    // adapter: its two disks (9, 10).
    std::vector<std::string> devices;
    for (const ProbeRecord &r : d.devices)
    {
        devices.push_back(r.at("handle"));
    }
    EXPECT_EQ(devices, (std::vector<std::string>{ Hex(0x02000003, 8), Hex(0x02000004, 8), Hex(0x02000009, 8),
                                                  Hex(0x0200000a, 8) }));
    ASSERT_EQ(d.volumes.size(), 1u);
    EXPECT_EQ(d.volumes[0].at("handle"), Hex(0x10000005, 8));
    EXPECT_EQ(d.devices[1].at("raidvolume"), Hex(0x10000005, 8));
    ASSERT_EQ(d.members.size(), 2u);
    EXPECT_EQ(d.members[0].at("handle"), Hex(0x08000006, 8));
    EXPECT_EQ(d.members[1].at("handle"), Hex(0x08000007, 8));
    ASSERT_EQ(d.hotSpares.size(), 1u);
    EXPECT_EQ(d.hotSpares[0].at("handle"), Hex(0x08000008, 8));
}

}  // namespace

#endif
