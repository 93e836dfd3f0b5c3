// RAID actions as the firmware takes them: what each one changes in the
// model and in the pages derived from it, what it refuses and with which
// IOC status and log information, and the background operations that the
// simulated clock drives.
#include "SimSupport.h"

#include <functional>
#include <ostream>

#include "Background.h"
#include "EventLog.h"
#include "Text.h"
#include "mpi2_raid.h"

using namespace simtest;

namespace {

// Log information of a refused action: 0x0E000000 | action << 16 | reason.
uint32_t LogInfo(U8 action, uint8_t reason)
{
    // The three parts occupy separate bits, so OR joins them without carries. Action 0x05 refused
    // for reason 0x01, a case tested near the end of the SimRaidAction suite, gives 0x0E050001.
    // Tests pass the action they sent, so a refusal logged under another action's code fails the
    // comparison even when the reason matches.
    return 0x0E000000u | uint32_t(action) << 16 | reason;
}

// Outcome of one RAID action, taken apart for the assertions. Comparing rawStatus with 0 is
// stricter than comparing status: it also demands that the log-information flag is clear. The
// reply member has no initialiser, so its bytes mean nothing until Act assigns it.
struct Action
{
    // What the Mpi call itself returned, kept apart from the IOC status inside the reply, since a
    // call can go through and still carry a refusal.
    int result = 0;
    uint16_t status = 0;     // masked
    uint16_t rawStatus = 0;  // with the log-information flag
    uint32_t logInfo = 0;
    alignas(8) MPI2_RAID_ACTION_REPLY reply;
};

// Sends one RAID action through the rig and decodes the answer; most tests here act on the model
// through it. The volume argument is a device handle, while physDisk is a physical disk number, a
// different numbering from the disk's device handle. Pass 0 for whichever the action does not use.
// The out bytes travel as the request's data, needed by creation and compatibility checks.
Action Act(Rig &rig, U8 action, U16 volume, U8 physDisk, U32 word, const std::vector<uint8_t> &out = {})
{
    MpiCall call;
    call.message = RaidActionMessage(action, volume, physDisk, word);
    call.out = out;
    // Room for the action reply including its largest data used here, such as the indicator and
    // compatibility results; the process tests below ask for the same 64 bytes.
    call.replySize = 64;
    Exchange x = rig.Mpi(call);
    Action a;
    a.result = x.result;
    a.reply = qevsim::RecordOf<MPI2_RAID_ACTION_REPLY>(x.reply);
    a.rawStatus = a.reply.IOCStatus;
    // Without the mask a refusal would not equal its MPI2_IOCSTATUS_ constant, because the flag
    // announcing log information shares the 16-bit field.
    a.status = a.reply.IOCStatus & MPI2_IOCSTATUS_MASK;
    a.logInfo = a.reply.IOCLogInfo;
    return a;
}

// Builds the variable-length data of a CREATE_VOLUME action: a fixed head followed by one entry
// per member, in the order of the handles. A maxLba of 0 leaves the size to the firmware, which
// then picks its own largest one. Nothing is validated here, so tests can pass wrong types,
// duplicate handles or wrong member counts and let the firmware refuse them.
std::vector<uint8_t> Creation(U8 type, const std::vector<uint16_t> &handles, uint64_t maxLba = 0,
                              const std::string &name = "", U32 flags = 0x80000006, U32 stripe = 0)
{
    auto c = Zeroed<MPI2_RAID_VOLUME_CREATION_STRUCT>();
    c.NumPhysDisks = static_cast<U8>(handles.size());
    c.VolumeType = type;
    c.VolumeCreationFlags = flags;
    // The 64-bit address goes out as two 32-bit halves, the reverse of what Value does when
    // reading one back.
    c.VolumeMaxLBA.Low = static_cast<U32>(maxLba);
    c.VolumeMaxLBA.High = static_cast<U32>(maxLba >> 32);
    c.StripeSize = stripe;
    // A name longer than the field is cut to fit, and one that fills it has no terminator. A
    // shorter name is followed by zeros because the structure started zeroed.
    memcpy(c.Name, name.data(), std::min(name.size(), sizeof c.Name));
    // Offset at which the member array begins. It splits the two copies below: the head comes from
    // the structure, the entries are written one at a time, so the structure's own declared array
    // is not used and its size does not limit the member count.
    constexpr size_t kFixed = offsetof(MPI2_RAID_VOLUME_CREATION_STRUCT, PhysDisk);
    std::vector<uint8_t> b(MPI2_RAID_VOLUME_CREATION_LENGTH(handles.size()), 0);
    memcpy(b.data(), &c, kFixed);
    for (size_t i = 0; i < handles.size(); i++)
    {
        MPI2_RAID_VOLUME_PHYSDISK e;
        e.RAIDSetNum = 0;
        // A RAID1 marks its first disk 1 and the others 2, matching the primary and secondary
        // marks that volume page 0 reports later. Other types use the position, so three RAID0
        // disks get 0, 1 and 2. The deliberately wrong three-disk RAID1 gets 1, 2, 2.
        e.PhysDiskMap = static_cast<U8>(type == MPI2_RAID_VOL_TYPE_RAID1 ? (i == 0 ? 1 : 2) : i);
        e.PhysDiskDevHandle = handles[i];
        // Entries are placed by the header's stride rather than by sizeof, so the layout matches
        // the length macro that sized the buffer. The copy avoids writing through a cast pointer
        // into a byte vector.
        memcpy(b.data() + kFixed + i * MPI2_RAID_VOLUME_CREATION_PHYSDISK_STRIDE, &e, sizeof e);
    }
    return b;
}

// Data of a COMPATIBILITY_CHECK action. The flags decide how the handles are read: whether source
// names a volume instead of a disk, and whether the source's own attributes are wanted, in which
// case the tests pass candidate 0.
std::vector<uint8_t> CompatData(U16 source, U16 candidate, U32 flags)
{
    auto in = Zeroed<MPI2_RAID_COMPATIBILITY_INPUT_STRUCT>();
    in.SourceDevHandle = source;
    in.CandidateDevHandle = candidate;
    in.Flags = flags;
    return Bytes(in);
}

uint16_t DiskAt(const Rig &rig, unsigned slot)
{
    // Looks on adapter 0 in enclosure 1, the one written as the 1 in "1:3". Handles are looked up
    // by slot instead of being written into the tests, which keeps most of them independent of how
    // the model numbers its devices.
    const qevsim::Disk *d = rig.model.adapters[0].FindDiskAt(1, static_cast<uint16_t>(slot));
    // A missing disk records a failure but does not end the test, since this function returns a
    // value; 0 is then returned so that the null pointer is not followed.
    EXPECT_TRUE(d) << "slot " << slot;
    return d ? d->handle : 0;
}

// RAID Volume page 0 by handle, with its member array.
struct VolumePage
{
    // IOC status of the page read. When it is not 0 the member list stays empty, so check it, or
    // the list's size, before indexing members.
    uint16_t status = 0;
    alignas(8) MPI2_CONFIG_PAGE_RAID_VOL_0 page;
    std::vector<MPI2_RAIDVOL0_PHYS_DISK> members;
};

VolumePage Volume0(Rig &rig, uint16_t handle)
{
    // The page address combines the form selector with the handle, which asks for exactly this
    // volume instead of stepping to the next one.
    PageRead r = ReadPage(rig, MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 0, 0, MPI2_RAID_VOLUME_PGAD_FORM_HANDLE | handle);
    VolumePage v;
    v.status = r.status;
    v.page = qevsim::RecordOf<MPI2_CONFIG_PAGE_RAID_VOL_0>(r.page);
    // Testing the status in the loop condition keeps a refused read from being interpreted: its
    // NumPhysDisks would not describe a real volume.
    for (size_t i = 0; r.status == 0 && i < v.page.NumPhysDisks; i++)
    {
        // Members are read from the raw page bytes at the header's stride, since their number
        // varies from volume to volume. Entry i starts i strides after the PhysDisk offset.
        v.members.push_back(qevsim::PeekAt<MPI2_RAIDVOL0_PHYS_DISK>(
            r.page, offsetof(MPI2_CONFIG_PAGE_RAID_VOL_0, PhysDisk) + i * MPI2_RAIDVOL0_PHYSDISK_STRIDE));
    }
    return v;
}

struct DiskPage
{
    uint16_t status = 0;
    alignas(8) MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 page;
};

// Reads physical disk page 0 by number, not by device handle. Tests use a status of
// CONFIG_INVALID_PAGE from here as the sign that a number has left the configuration, and
// page.DevHandle to get from a number back to the device.
DiskPage PhysDisk0(Rig &rig, uint8_t number)
{
    PageRead r =
        ReadPage(rig, MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK, 0, 0, MPI2_PHYSDISK_PGAD_FORM_PHYSDISKNUM | number);
    DiskPage d;
    d.status = r.status;
    d.page = qevsim::RecordOf<MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0>(r.page);
    return d;
}

// Totals of the active RAID configuration. The two statuses belong to the two steps of a
// configuration read, header first and then page; with nothing configured the header still
// succeeds while the page is refused.
struct ConfigCounts
{
    uint16_t headerStatus = 0;
    uint16_t status = 0;
    unsigned volumes = 0, physDisks = 0, hotSpares = 0;
};

ConfigCounts RaidConfig0(Rig &rig)
{
    PageRead r = ReadPage(rig, MPI2_CONFIG_PAGETYPE_EXTENDED, 0, MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG,
                          MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG);
    ConfigCounts c;
    c.headerStatus = r.headerStatus;
    c.status = r.status;
    auto p = qevsim::RecordOf<MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0>(r.page);
    // On a refused page the counts keep their zeros instead of picking up whatever the buffer
    // holds, so a test that expects zeros should check status as well.
    if (r.status == 0)
    {
        c.volumes = p.NumVolumes;
        c.physDisks = p.NumPhysDisks;
        c.hotSpares = p.NumHotSpares;
    }
    return c;
}

// The driver's bus and target for a handle, all ones for what the host
// does not see.
uint32_t TargetOf(Rig &rig, uint16_t handle)
{
    auto r = Zeroed<DRIVER_BUS_TARGET_MAPPING>();
    // The driver ioctl carries its own record size in the header, so it must be set before the
    // record is turned into bytes.
    r.Header.RecordSize = sizeof r;
    // Bus and target go in as all ones, the value that stands for no address. Any other value
    // coming back was therefore written by the driver.
    r.Bus = 0xFFFFFFFF;
    r.TargetId = 0xFFFFFFFF;
    r.DevHandle = handle;
    std::vector<uint8_t> record = Bytes(r);
    int error = 0;
    EXPECT_EQ(rig.Ioctl(DRIVER_NODE_QEV3CTL, IOCTL_BUS_TARGET_MAPPING, &record, &error), 0) << handle;
    // Only the target is returned. Targets repeat from one bus to the next, so a test with more
    // than 256 devices has to send the ioctl itself and look at the bus too.
    return qevsim::RecordOf<DRIVER_BUS_TARGET_MAPPING>(record).TargetId;
}

uint64_t Value(const U64 &v)
{
    // High is widened before the shift; shifting a 32-bit value by 32 places would be undefined.
    return uint64_t(v.High) << 32 | v.Low;
}

// The progress indicator in host order.
struct Progress
{
    uint64_t total = 0, remaining = 0;
    uint32_t flags = 0, elapsed = 0;
};

// Fetches a volume's progress through the same action the host uses. The volume must exist,
// otherwise the expectation on the status fails. A total of 0 is how an idle volume answers, and
// tests rely on that to see that an operation has ended.
Progress IndicatorOf(Rig &rig, uint16_t volume)
{
    Action a = Act(rig, MPI2_RAID_ACTION_INDICATOR_STRUCT, volume, 0, 0);
    EXPECT_EQ(a.status, 0);
    // A reference into the local Action, so the values are copied out before it goes away.
    const MPI2_RAID_VOL_INDICATOR &i = a.reply.ActionData.RaidVolumeIndicator;
    Progress p;
    p.total = Value(i.TotalBlocks);
    p.remaining = Value(i.BlocksRemaining);
    p.flags = i.Flags;
    p.elapsed = i.ElapsedSeconds;
    return p;
}

// The whole model as text. Comparing it before and after a refused action shows that nothing the
// text carries has changed, without naming fields, so a new field in the model's text is covered
// without touching these tests.
std::string Snapshot(const Rig &rig)
{
    return qevsim::ModelToText(rig.model);
}

// Twelve disks: 1 TB SAS hard disks unless said. An optimal RAID1 (320)
// of slots 0 and 1, a one-disk RAID0 (330) of slot 11, a global hot spare
// in slot 2. Physical disk numbers: 0 and 1 (320), 2 (330), 3 (the hot
// spare).
const char kTopology[] = R"({
  "adapters": [ {
    "raid": { "maxVolumes": 4 },
    "enclosures": [ { "handle": 1, "slots": 12 } ],
    "disks": [
      { "slot": 0 }, { "slot": 1 }, { "slot": 2 }, { "slot": 3 },
      { "slot": 4, "protocol": "SATA" }, { "slot": 5, "media": "SSD" },
      { "slot": 6, "blocks": 976773168 }, { "slot": 7, "blockSize": 4096, "blocks": 244190646 },
      { "slot": 8, "removable": true }, { "slot": 9 },
      { "slot": 10, "blockSize": 4096, "blocks": 244190646 }, { "slot": 11 } ],
    "volumes": [
      { "handle": 320, "type": "RAID1", "members": [ "1:0", "1:1" ] },
      { "handle": 330, "type": "RAID0", "members": [ "1:11" ] } ],
    "hotSpares": [ "1:2" ]
  } ]
})";

TEST(SimRaidCreate, NewVolumeAppearsInEveryPageAndItsMembersLeaveTheHost)
{
    Rig rig(kTopology);
    // Both handles are taken before the action, in the order they will be sent, so that the member
    // order can be checked against them afterwards.
    uint16_t d3 = DiskAt(rig, 3), d9 = DiskAt(rig, 9);
    Action a = Act(rig, MPI2_RAID_ACTION_CREATE_VOLUME, 0, 0, 0,
                   Creation(MPI2_RAID_VOL_TYPE_RAID1, {d3, d9}, 0, "data"));
    ASSERT_EQ(a.result, 0);
    ASSERT_EQ(a.rawStatus, 0);
    EXPECT_EQ(a.reply.Function, MPI2_FUNCTION_RAID_ACTION);
    // The first free handle from 0x0140 up: 0x0140 is taken.
    const uint16_t handle = a.reply.ActionData.VolDevHandle;
    // 0x0140 is 320, held by the existing mirror, and 330 is 0x014A, so the search stops one step
    // after its start.
    EXPECT_EQ(handle, 0x0141);

    VolumePage v = Volume0(rig, handle);
    ASSERT_EQ(v.status, 0);
    EXPECT_EQ(v.page.VolumeType, MPI2_RAID_VOL_TYPE_RAID1);
    EXPECT_EQ(v.page.VolumeState, MPI2_RAID_VOL_STATE_OPTIMAL);
    // The volume is usable at once: it is optimal and enabled while its background initialisation
    // is still running.
    EXPECT_EQ(v.page.VolumeStatusFlags, MPI2_RAIDVOL0_STATUS_FLAG_ENABLED | MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT);
    EXPECT_EQ(v.page.VolumeSettings.HotSparePool, MPI2_RAID_HOT_SPARE_POOL_0);
    // The largest RAID1 of two 1 TB disks, as the controller library sizes it.
    EXPECT_EQ(Value(v.page.MaxLBA), 1951171874u);
    ASSERT_EQ(v.members.size(), 2u);
    // Member i is the disk sent as PhysDisk[i], under new numbers.
    const uint16_t sent[] = {d3, d9};
    for (size_t i = 0; i < 2; i++)
    {
        EXPECT_EQ(v.members[i].PhysDiskMap, i == 0 ? MPI2_RAIDVOL0_PHYSDISK_PRIMARY : MPI2_RAIDVOL0_PHYSDISK_SECONDARY);
        // The topology already holds numbers 0 to 3, with the hot spare at 3, so the new members
        // become 4 and 5.
        EXPECT_EQ(v.members[i].PhysDiskNum, 4 + i) << "the lowest free numbers";
        DiskPage d = PhysDisk0(rig, v.members[i].PhysDiskNum);
        ASSERT_EQ(d.status, 0);
        EXPECT_EQ(d.page.DevHandle, sent[i]);
        EXPECT_EQ(d.page.PhysDiskState, MPI2_RAID_PD_STATE_OPTIMAL);
        EXPECT_EQ(TargetOf(rig, sent[i]), 0xFFFFFFFFu) << "a member is hidden from the host";
    }
    PageRead v1 = ReadPage(rig, MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 1, 0, MPI2_RAID_VOLUME_PGAD_FORM_HANDLE | handle);
    ASSERT_EQ(v1.status, 0);
    // The name lies 32 bytes into volume page 1; four bytes are compared, the length of the name
    // that was sent.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(v1.page.data()) + 32, 4), "data");

    ConfigCounts c = RaidConfig0(rig);
    EXPECT_EQ(c.volumes, 3u);
    // Two members of 320, one of 330 and two of the new volume make five. The hot spare has a
    // number too but is counted separately.
    EXPECT_EQ(c.physDisks, 5u);
    EXPECT_EQ(c.hotSpares, 1u);

    // The host sees the volume at a target of its own.
    uint32_t target = TargetOf(rig, handle);
    EXPECT_NE(target, 0xFFFFFFFFu);
    // The comparison runs over hidden disks as well, because a member keeps its target in the
    // model and gets it back when its volume is deleted.
    for (const qevsim::Disk &d : rig.model.adapters[0].disks)
    {
        EXPECT_NE(d.target, target);
    }

    // Background initialisation runs over the whole volume.
    Progress ind = IndicatorOf(rig, handle);
    // MaxLBA is the last block's address, so the block count is one more: 1,951,171,874 + 1. No
    // time has passed on the simulated clock, hence the whole volume remains.
    EXPECT_EQ(ind.total, 1951171875u);
    EXPECT_EQ(ind.remaining, 1951171875u);
    EXPECT_EQ(ind.flags, MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT);
}

TEST(SimRaidCreate, HandlesStartAt0x0140AndStripingNeedsNoInitialisation)
{
    Rig rig(R"({"adapters": [ {"disks": 3} ]})");
    Action a = Act(rig, MPI2_RAID_ACTION_CREATE_VOLUME, 0, 0, 0,
                   Creation(MPI2_RAID_VOL_TYPE_RAID0, {DiskAt(rig, 0), DiskAt(rig, 1), DiskAt(rig, 2)}));
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.reply.ActionData.VolDevHandle, 0x0140);
    VolumePage v = Volume0(rig, 0x0140);
    // Striping has no second copy to bring into agreement, so the initialisation is marked
    // complete from the start and the indicator below has nothing to count.
    EXPECT_EQ(v.page.VolumeStatusFlags,
              MPI2_RAIDVOL0_STATUS_FLAG_ENABLED | MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_COMPLETE);
    EXPECT_EQ(IndicatorOf(rig, 0x0140).total, 0u);
    EXPECT_EQ(v.members.size(), 3u);
    // With no earlier volume or hot spare, numbering begins at 0.
    EXPECT_EQ(v.members[0].PhysDiskNum, 0);
}

// Beyond 256 exposed devices the new volume takes an address on the next
// bus, as the devices themselves do.
TEST(SimRaidCreate, VolumeFindsAnAddressBeyondTheFirstBus)
{
    std::string enclosures;
    // Twelve enclosures of 24 disks make 288 devices. Even after the two members are hidden 286
    // remain exposed, more than the 256 targets of one bus.
    for (int i = 0; i < 12; i++)
    {
        enclosures += std::string(i ? ", " : "") + R"({"slots": 24, "disks": 24})";
    }
    Rig rig(R"({"adapters": [ {"enclosures": [)" + enclosures + "]} ]}");
    Action a = Act(rig, MPI2_RAID_ACTION_CREATE_VOLUME, 0, 0, 0,
                   Creation(MPI2_RAID_VOL_TYPE_RAID1, {DiskAt(rig, 0), DiskAt(rig, 1)}));
    ASSERT_EQ(a.status, 0);
    // The ioctl is issued directly instead of through TargetOf because the bus is what this test
    // is about.
    auto r = Zeroed<DRIVER_BUS_TARGET_MAPPING>();
    r.Header.RecordSize = sizeof r;
    r.Bus = 0xFFFFFFFF;
    r.TargetId = 0xFFFFFFFF;
    r.DevHandle = a.reply.ActionData.VolDevHandle;
    std::vector<uint8_t> record = Bytes(r);
    int error = 0;
    ASSERT_EQ(rig.Ioctl(DRIVER_NODE_QEV3CTL, IOCTL_BUS_TARGET_MAPPING, &record, &error), 0);
    DRIVER_BUS_TARGET_MAPPING answer = qevsim::RecordOf<DRIVER_BUS_TARGET_MAPPING>(record);
    // Buses count from 0, so 1 is the second one; the target is counted afresh on it and must
    // again stay below 256.
    EXPECT_EQ(answer.Bus, 1u);
    EXPECT_LT(answer.TargetId, 256u);
}

TEST(SimRaidCreate, RequestedSizeMayReachWhatTheDisksHold)
{
    // 1 TB disks: usable 999,668,014,592 bytes each, 1,952,476,591 blocks;
    // a RAID1 may end at block 1,952,476,590 and no further.
    struct Case
    {
        // Last block address asked for. The first case is above the 1,951,171,874 the firmware
        // picks by itself: a request may use the 1,304,716 blocks that the default size leaves
        // free. The last case asks for 20,971,520 blocks, 10 GiB at 512 bytes each.
        uint64_t maxLba;
        uint16_t status;
    } cases[] = {{1952476590u, MPI2_IOCSTATUS_SUCCESS}, {1952476591u, MPI2_IOCSTATUS_INVALID_FIELD},
                 {20971519u, MPI2_IOCSTATUS_SUCCESS}};
    for (const Case &c : cases)
    {
        // Each case gets a fresh rig; a volume created by one case would otherwise hold slots 3
        // and 9 when the next one asks for them.
        Rig rig(kTopology);
        Action a = Act(rig, MPI2_RAID_ACTION_CREATE_VOLUME, 0, 0, 0,
                       Creation(MPI2_RAID_VOL_TYPE_RAID1, {DiskAt(rig, 3), DiskAt(rig, 9)}, c.maxLba));
        EXPECT_EQ(a.status, c.status) << c.maxLba;
        if (a.status == 0)
        {
            // The page must report the requested address exactly, not a rounded one.
            EXPECT_EQ(Value(Volume0(rig, a.reply.ActionData.VolDevHandle).page.MaxLBA), c.maxLba);
        }
        else
        {
            EXPECT_EQ(a.logInfo, LogInfo(MPI2_RAID_ACTION_CREATE_VOLUME, 0x0E));
        }
    }
}

// Table of CREATE_VOLUME refusals. A case changes as little as it can from a request that would
// succeed, RAID1 on slots 3 and 9, so that the expected reason is the one that applies. When
// adding a case, keep the rest of the request valid, or an earlier check may answer with a
// different reason.
TEST(SimRaidCreate, RefusalsChangeNothingAndSayWhy)
{
    struct Case
    {
        const char *what;
        // Optional change to the adapter made before the snapshot, for limits and capabilities
        // that the shared topology does not have; nullptr leaves the topology alone.
        std::function<void(qevsim::Adapter &)> setup;
        // A function and not ready bytes, because the disk handles are known only once the case's
        // rig exists.
        std::function<std::vector<uint8_t>(Rig &)> data;
        U32 word;
        uint16_t status;
        uint8_t reason;
    };
    // Returns a builder that remembers the two slots and turns them into handles when it is given
    // a rig. Passing the same slot twice yields the duplicate-disk case.
    auto raid1 = [](unsigned a, unsigned b) {
        return [a, b](Rig &rig) { return Creation(MPI2_RAID_VOL_TYPE_RAID1, {DiskAt(rig, a), DiskAt(rig, b)}); };
    };
    const uint16_t kField = MPI2_IOCSTATUS_INVALID_FIELD, kState = MPI2_IOCSTATUS_INVALID_STATE,
                   kResources = MPI2_IOCSTATUS_INSUFFICIENT_RESOURCES;
    // The limit cases count what the topology already uses. It has two volumes, so a limit of 2
    // leaves no room. It has four numbered disks, three members and a hot spare, so a limit of 5
    // is exceeded by two more members. The 4K case uses slots 7 and 10, which agree in sector
    // size, so the withheld feature is what refuses them and not a mismatch.
    const Case cases[] = {
        {"no structure", nullptr, [](Rig &) { return std::vector<uint8_t>(40, 0); }, 0, kField, 0x05},
        {"fewer members than counted", nullptr,
         [](Rig &rig) {
             std::vector<uint8_t> b = Creation(MPI2_RAID_VOL_TYPE_RAID1, {DiskAt(rig, 3), DiskAt(rig, 9)});
             // The first byte is the member count. Raising it to 3 while the data holds two
             // entries makes the count reach beyond the data that was sent.
             b[0] = 3;
             return b;
         },
         0, kField, 0x05},
        {"unknown data word", nullptr, raid1(3, 9), 0x00000005, kField, 0x06},
        {"unknown volume type", nullptr,
         [](Rig &rig) { return Creation(3, {DiskAt(rig, 3), DiskAt(rig, 9)}); }, 0, kField, 0x07},
        {"type the controller lacks", [](qevsim::Adapter &a) { a.raid.capabilities &= ~0x08u; }, raid1(3, 9), 0,
         kField, 0x07},
        {"three disks for RAID1", nullptr,
         [](Rig &rig) {
             // Slot 6 is a smaller disk, yet the expected reason is the count: the number of disks
             // is judged before their sizes matter.
             return Creation(MPI2_RAID_VOL_TYPE_RAID1, {DiskAt(rig, 3), DiskAt(rig, 9), DiskAt(rig, 6)});
         },
         0, kField, 0x08},
        {"an odd RAID1E where pairs are required",
         [](qevsim::Adapter &a) { a.genericFlags0 |= IOC_MFG10_GF0_R1E_DRIVE_COUNT; },
         [](Rig &rig) {
             // Three disks are refused here only because the setup turned on the flag that demands
             // an even drive count for this type.
             return Creation(MPI2_RAID_VOL_TYPE_RAID1E, {DiskAt(rig, 3), DiskAt(rig, 9), DiskAt(rig, 6)});
         },
         0, kField, 0x08},
        {"no such disk", nullptr,
         [](Rig &rig) { return Creation(MPI2_RAID_VOL_TYPE_RAID1, {DiskAt(rig, 3), 0x0777}); },
         0, kField, 0x04},
        {"one disk twice", nullptr, raid1(3, 3), 0, kField, 0x09},
        {"a member of a volume", nullptr, raid1(3, 0), 0, kState, 0x0A},
        {"a hot spare", nullptr, raid1(2, 3), 0, kState, 0x0A},
        {"a removable disk", nullptr, raid1(3, 8), 0, kState, 0x0B},
        {"a blocked disk", [](qevsim::Adapter &a) { a.FindDisk(a.FindDiskAt(1, 9)->handle)->accessStatus = 7; },
         raid1(3, 9), 0, kState, 0x0B},
        {"4K sectors withheld", [](qevsim::Adapter &a) { a.genericFlags0 |= IOC_MFG10_GF0_DISABLE_4K_SECTORS; },
         raid1(7, 10), 0, kField, 0x0C},
        {"SAS and SATA", nullptr, raid1(3, 4), 0, kState, 0x0D},
        {"hard disk and solid-state disk", nullptr, raid1(3, 5), 0, kState, 0x0D},
        {"512 and 4096-byte sectors", nullptr, raid1(3, 7), 0, kState, 0x0D},
        {"stripe not a power of two", nullptr,
         [](Rig &rig) {
             return Creation(MPI2_RAID_VOL_TYPE_RAID0, {DiskAt(rig, 3), DiskAt(rig, 9)}, 0, "", 0x80000006, 100);
         },
         0, kField, 0x0F},
        {"protection information without PI firmware", nullptr, raid1(3, 9), MPI2_RAID_ACTION_ADATA_CREATE_PI, kState,
         0x14},
        {"protection information on disks without it",
         [](qevsim::Adapter &a) { a.genericFlags0 |= IOC_MFG10_GF0_ENABLE_PI; }, raid1(3, 9),
         MPI2_RAID_ACTION_ADATA_CREATE_PI, kState, 0x14},
        {"volume limit", [](qevsim::Adapter &a) { a.raid.maxVolumes = 2; }, raid1(3, 9), 0, kResources, 0x10},
        {"physical disk limit", [](qevsim::Adapter &a) { a.raid.maxPhysDisks = 5; }, raid1(3, 9), 0, kResources,
         0x11},
    };
    for (const Case &c : cases)
    {
        Rig rig(kTopology);
        if (c.setup)
        {
            c.setup(rig.model.adapters[0]);
        }
        // Taken after setup, so that the comparison sees what the action did and not what the case
        // prepared.
        std::string before = Snapshot(rig);
        Action a = Act(rig, MPI2_RAID_ACTION_CREATE_VOLUME, 0, 0, c.word, c.data(rig));
        EXPECT_EQ(a.status, c.status) << c.what;
        // The flag tells the host that IOCLogInfo is meaningful; a reason delivered without it
        // would go unread.
        EXPECT_EQ(a.rawStatus & MPI2_IOCSTATUS_FLAG_LOG_INFO_AVAILABLE, MPI2_IOCSTATUS_FLAG_LOG_INFO_AVAILABLE)
            << c.what;
        EXPECT_EQ(a.logInfo, LogInfo(MPI2_RAID_ACTION_CREATE_VOLUME, c.reason)) << c.what;
        // A refusal must not hand back a handle that a caller could take for a new volume.
        EXPECT_EQ(a.reply.ActionData.VolDevHandle, 0) << c.what;
        EXPECT_EQ(Snapshot(rig), before) << c.what;
    }
}

// The counterpart of the two 0x14 refusals above: here the adapter's setting and both disks allow
// protection information, so the same data word succeeds. The result is read back by a
// compatibility check with the new volume as its own source, which reports protection as both
// supported and switched on.
TEST(SimRaidCreate, ProtectedVolumeReportsItsProtection)
{
    Rig rig(R"({"adapters": [ {"settings": {"genericFlags0": "0x100"},
        "disks": [ {"slot": 0, "piCapable": true}, {"slot": 1, "piCapable": true} ]} ]})");
    Action a = Act(rig, MPI2_RAID_ACTION_CREATE_VOLUME, 0, 0, MPI2_RAID_ACTION_ADATA_CREATE_PI,
                   Creation(MPI2_RAID_VOL_TYPE_RAID1, {DiskAt(rig, 0), DiskAt(rig, 1)}));
    ASSERT_EQ(a.status, 0);
    Action info = Act(rig, MPI2_RAID_ACTION_COMPATIBILITY_CHECK, 0, 0, 0,
                      CompatData(a.reply.ActionData.VolDevHandle, 0,
                                 MPI2_RAID_COMPAT_SOURCE_IS_VOLUME_FLAG | MPI2_RAID_COMPAT_REPORT_SOURCE_INFO_FLAG));
    ASSERT_EQ(info.status, 0);
    EXPECT_EQ(info.reply.ActionData.RaidCompatibilityResult.OEMSpecificAttributes,
              MPI2_RAID_COMPAT_OEMATTRIB_PI_SUPPORTED | MPI2_RAID_COMPAT_OEMATTRIB_PI_ENABLED);
}

// Both data words must lead to the same configuration: the volume's page and its members' numbers
// are gone, the other volume and the hot spare are untouched, and the former members have
// addresses again.
TEST(SimRaidDelete, MembersReturnToTheHostWhateverTheLbaZeroWord)
{
    for (U32 word : {MPI2_RAID_ACTION_ADATA_KEEP_LBA0, MPI2_RAID_ACTION_ADATA_ZERO_LBA0})
    {
        Rig rig(kTopology);
        uint16_t d0 = DiskAt(rig, 0), d1 = DiskAt(rig, 1);
        // The target is read from the model while the disk is still hidden. After the deletion the
        // ioctl must report this same one, so a disk comes back where it was before and does not
        // take a new address.
        uint32_t t0 = rig.model.adapters[0].FindDisk(d0)->target;
        Action a = Act(rig, MPI2_RAID_ACTION_DELETE_VOLUME, 320, 0, word);
        ASSERT_EQ(a.rawStatus, 0) << word;
        EXPECT_EQ(Volume0(rig, 320).status, MPI2_IOCSTATUS_CONFIG_INVALID_PAGE) << word;
        EXPECT_EQ(PhysDisk0(rig, 0).status, MPI2_IOCSTATUS_CONFIG_INVALID_PAGE) << word;
        EXPECT_EQ(PhysDisk0(rig, 1).status, MPI2_IOCSTATUS_CONFIG_INVALID_PAGE) << word;
        // The other volume and the hot spare keep their numbers.
        EXPECT_EQ(PhysDisk0(rig, 2).page.PhysDiskNum, 2) << word;
        EXPECT_EQ(PhysDisk0(rig, 3).page.PhysDiskState, MPI2_RAID_PD_STATE_HOT_SPARE) << word;
        EXPECT_EQ(TargetOf(rig, d0), t0) << "an exposed disk again";
        EXPECT_NE(TargetOf(rig, d1), 0xFFFFFFFFu);
        ConfigCounts c = RaidConfig0(rig);
        // What stays is volume 330 with its single member, and the hot spare.
        EXPECT_EQ(c.volumes, 1u);
        EXPECT_EQ(c.physDisks, 1u);
        EXPECT_EQ(c.hotSpares, 1u);
    }
}

TEST(SimRaidDelete, NothingLeftMeansNoActiveConfiguration)
{
    Rig rig(kTopology);
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_DELETE_VOLUME, 320, 0, 0).status, 0);
    // The second deletion uses data word 1, accepted like 0; word 2 is refused in the test that
    // follows.
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_DELETE_VOLUME, 330, 0, 1).status, 0);
    ConfigCounts c = RaidConfig0(rig);
    EXPECT_EQ(c.status, 0) << "the hot spare is still configured";
    EXPECT_EQ(c.hotSpares, 1u);
    // The hot spare is deleted by its number, 3, passed as the physical disk. It was the last
    // thing configured, so the page read below turns from success to refusal.
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_DELETE_HOT_SPARE, 0, 3, 0).status, 0);
    c = RaidConfig0(rig);
    EXPECT_EQ(c.headerStatus, 0);
    EXPECT_EQ(c.status, MPI2_IOCSTATUS_CONFIG_INVALID_PAGE);
}

TEST(SimRaidDelete, Refusals)
{
    // Handle 0x0199 is 409, which no volume of the topology has. The second case names a real
    // volume, so the data word is the sole thing wrong with it.
    struct Case
    {
        const char *what;
        U16 volume;
        U32 word;
        uint8_t reason;
    } cases[] = {{"unknown volume", 0x0199, 0, 0x02}, {"unknown word", 320, 2, 0x06}};
    for (const Case &c : cases)
    {
        Rig rig(kTopology);
        std::string before = Snapshot(rig);
        Action a = Act(rig, MPI2_RAID_ACTION_DELETE_VOLUME, c.volume, 0, c.word);
        EXPECT_EQ(a.status, MPI2_IOCSTATUS_INVALID_FIELD) << c.what;
        EXPECT_EQ(a.logInfo, LogInfo(MPI2_RAID_ACTION_DELETE_VOLUME, c.reason)) << c.what;
        EXPECT_EQ(Snapshot(rig), before) << c.what;
    }
}

U32 HotSpareWord(uint16_t handle, U8 pool = MPI2_RAID_HOT_SPARE_POOL_0)
{
    // The handle fills the upper 16 bits and the pool the lowest byte; handle 0x000C in pool 1
    // becomes 0x000C0001. Bits 8 to 15 stay zero, and the refusal table sets one of them to show
    // that it is rejected. The cast keeps handles from 0x8000 up from shifting into the sign bit
    // of an int.
    return uint32_t(handle) << 16 | pool;
}

TEST(SimRaidHotSpare, CreatedHotSpareIsFoundByTheWalk)
{
    Rig rig(kTopology);
    uint16_t d3 = DiskAt(rig, 3);
    Action a = Act(rig, MPI2_RAID_ACTION_CREATE_HOT_SPARE, 0, 0, HotSpareWord(d3));
    ASSERT_EQ(a.rawStatus, 0);
    uint8_t number = a.reply.ActionData.PhysDiskNum;
    // Numbers 0 to 3 are in use, so the new hot spare is given 4.
    EXPECT_EQ(number, 4);
    // The walk from 0xFF reaches a page with the disk's handle.
    bool found = false;
    // The walk passes each page's number as the address of the next read, with no form bits set.
    // 0xFF stands before the first disk.
    unsigned previous = 0xFF;
    // Bounds the walk so that a page returning its own number cannot hang the test. Five numbered
    // disks need five successful reads and a sixth that is refused.
    for (int guard = 0; guard < 20; guard++)
    {
        PageRead r = ReadPage(rig, MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK, 0, 0, previous);
        if (r.status)
        {
            break;
        }
        alignas(8) auto p = qevsim::RecordOf<MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0>(r.page);
        if (p.DevHandle == d3)
        {
            found = true;
            EXPECT_EQ(p.PhysDiskNum, number);
            EXPECT_EQ(p.PhysDiskState, MPI2_RAID_PD_STATE_HOT_SPARE);
            EXPECT_EQ(p.PhysDiskSettings.HotSparePool, MPI2_RAID_HOT_SPARE_POOL_0);
        }
        previous = p.PhysDiskNum;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(RaidConfig0(rig).hotSpares, 2u);
    EXPECT_EQ(TargetOf(rig, d3), 0xFFFFFFFFu);

    // Deletion takes the physical disk number from the create reply, not the device handle, and a
    // data word of 0. It must undo the effects seen above: the page, the count and the hidden
    // address.
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_DELETE_HOT_SPARE, 0, number, 0).rawStatus, 0);
    EXPECT_EQ(PhysDisk0(rig, number).status, MPI2_IOCSTATUS_CONFIG_INVALID_PAGE);
    EXPECT_EQ(RaidConfig0(rig).hotSpares, 1u);
    EXPECT_NE(TargetOf(rig, d3), 0xFFFFFFFFu);
}

// Refusals of both hot-spare actions in one table, with the action itself as a column. As with
// creation, a case keeps the remaining arguments valid so that one rule decides.
TEST(SimRaidHotSpare, Refusals)
{
    struct Case
    {
        const char *what;
        std::function<void(qevsim::Adapter &)> setup;
        U8 action;
        std::function<U32(Rig &)> word;
        U8 physDisk;
        uint16_t status;
        uint8_t reason;
    };
    const U8 kCreate = MPI2_RAID_ACTION_CREATE_HOT_SPARE, kDelete = MPI2_RAID_ACTION_DELETE_HOT_SPARE;
    // Builds the data word for a slot once the rig exists. The pool defaults to 1; the first case
    // passes 0 to show that a hot spare must belong to a pool.
    auto spareOf = [](unsigned slot, U8 pool = 1) {
        return [slot, pool](Rig &rig) { return HotSpareWord(DiskAt(rig, slot), pool); };
    };
    auto zero = [](Rig &) { return U32(0); };
    // The spare limit of 1 is used up by the topology's own hot spare, and a physical disk limit
    // of 4 by its four numbers. The last case deletes number 3, which is a hot spare, so its
    // nonzero word is what gets refused.
    const Case cases[] = {
        {"pool 0", nullptr, kCreate, spareOf(3, 0), 0, MPI2_IOCSTATUS_INVALID_FIELD, 0x06},
        {"reserved bits", nullptr, kCreate, [](Rig &rig) { return HotSpareWord(DiskAt(rig, 3)) | 0x100; }, 0,
         MPI2_IOCSTATUS_INVALID_FIELD, 0x06},
        {"no such disk", nullptr, kCreate, [](Rig &) { return HotSpareWord(0x0777); }, 0,
         MPI2_IOCSTATUS_INVALID_FIELD, 0x04},
        {"a volume member", nullptr, kCreate, spareOf(0), 0, MPI2_IOCSTATUS_INVALID_STATE, 0x0A},
        {"already a hot spare", nullptr, kCreate, spareOf(2), 0, MPI2_IOCSTATUS_INVALID_STATE, 0x0A},
        {"a removable disk", nullptr, kCreate, spareOf(8), 0, MPI2_IOCSTATUS_INVALID_STATE, 0x0B},
        {"no global hot spares", [](qevsim::Adapter &a) { a.raid.capabilities &= ~1u; }, kCreate, spareOf(3), 0,
         MPI2_IOCSTATUS_INVALID_FIELD, 0x22},
        {"hot-spare limit", [](qevsim::Adapter &a) { a.raid.maxGlobalHotSpares = 1; }, kCreate, spareOf(3), 0,
         MPI2_IOCSTATUS_INSUFFICIENT_RESOURCES, 0x12},
        {"physical disk limit", [](qevsim::Adapter &a) { a.raid.maxPhysDisks = 4; }, kCreate, spareOf(3), 0,
         MPI2_IOCSTATUS_INSUFFICIENT_RESOURCES, 0x11},
        // 500 GB cannot take the place of a member of the 1 TB mirror.
        {"smaller than a mirror's member", nullptr, kCreate, spareOf(6), 0, MPI2_IOCSTATUS_INVALID_FIELD, 0x25},
        {"delete a member", nullptr, kDelete, zero, 1, MPI2_IOCSTATUS_INVALID_STATE, 0x16},
        {"delete an unknown number", nullptr, kDelete, zero, 77, MPI2_IOCSTATUS_INVALID_FIELD, 0x03},
        {"delete with a word", nullptr, kDelete, [](Rig &) { return U32(1); }, 3, MPI2_IOCSTATUS_INVALID_FIELD, 0x06},
    };
    for (const Case &c : cases)
    {
        Rig rig(kTopology);
        if (c.setup)
        {
            c.setup(rig.model.adapters[0]);
        }
        std::string before = Snapshot(rig);
        Action a = Act(rig, c.action, 0, c.physDisk, c.word(rig));
        EXPECT_EQ(a.status, c.status) << c.what;
        // The action comes from the case, because the table mixes creation and deletion and the
        // log information names the action refused.
        EXPECT_EQ(a.logInfo, LogInfo(c.action, c.reason)) << c.what;
        EXPECT_EQ(Snapshot(rig), before) << c.what;
    }
}

// A native RAID10 of four 1 TB disks keeps two copies of each block: each
// member holds half the volume. A 600 GB disk cannot take a member's place
// and is refused; a 1 TB disk is taken.
TEST(SimRaidHotSpare, NativeRaid10JudgedByEachMembersWholeShare)
{
    // The 600 GB disk, 1,171,875,000 blocks of 512 bytes, is chosen to tell two sizings apart. The
    // volume is about 2 TB; a quarter of it, the plain share of four members, would fit on that
    // disk, whereas the half that a member really stores does not.
    Rig rig(R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 6}],
        "disks": [{"slot": 0}, {"slot": 1}, {"slot": 2}, {"slot": 3}, {"slot": 4, "blocks": 1171875000}, {"slot": 5}],
        "volumes": [{"type": "RAID10", "members": ["1:0", "1:1", "1:2", "1:3"]}]}]})");
    const std::string before = Snapshot(rig);
    Action small = Act(rig, MPI2_RAID_ACTION_CREATE_HOT_SPARE, 0, 0, HotSpareWord(DiskAt(rig, 4)));
    EXPECT_EQ(small.status, MPI2_IOCSTATUS_INVALID_FIELD);
    EXPECT_EQ(small.logInfo, LogInfo(MPI2_RAID_ACTION_CREATE_HOT_SPARE, 0x25));
    EXPECT_EQ(Snapshot(rig), before);
    EXPECT_EQ(Act(rig, MPI2_RAID_ACTION_CREATE_HOT_SPARE, 0, 0, HotSpareWord(DiskAt(rig, 5))).rawStatus, 0);
    EXPECT_EQ(RaidConfig0(rig).hotSpares, 1u);
}

// A RAID1 (320) of slots 0 and 1 (numbers 0 and 1) and whatever hot spare
// the case adds; rebuilds run at 1,000,000 blocks a second.
std::string Mirror(const std::string &hotSpares, const std::string &extraDisks = "")
{
    // Both arguments are pasted into the JSON as they are. An empty hotSpares gives an empty list,
    // while extraDisks follows the last disk and so has to begin with a comma. Slots 3, 4 and 5
    // differ from the mirror's disks in size, protocol and medium, for the cases that need an
    // unsuitable spare.
    return R"({"adapters": [ {"rates": {"resync": 1000000},
        "enclosures": [ { "handle": 1, "slots": 12 } ],
        "disks": [ {"slot": 0}, {"slot": 1}, {"slot": 2}, {"slot": 3, "blocks": 976773168},
                   {"slot": 4, "protocol": "SATA"}, {"slot": 5, "media": "SSD"} )" +
           extraDisks + R"( ],
        "volumes": [ {"handle": 320, "members": ["1:0", "1:1"]} ],
        "hotSpares": [ )" +
           hotSpares + R"( ] } ]})";
}

TEST(SimRaidRebuild, MirrorDegradesAndRebuildsOntoTheHotSpare)
{
    // The spare is given number 7 so that it cannot be confused with a member's position or with
    // the next free number.
    Rig rig(Mirror(R"({"disk": "1:2", "number": 7})"));
    uint16_t d0 = DiskAt(rig, 0), d2 = DiskAt(rig, 2);
    // The 0 sent as the physical disk is the number of the first member. This one action degrades
    // the mirror, brings in the spare and starts the rebuild; no clock step is needed for it.
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_PHYSDISK_OFFLINE, 0, 0, 0).rawStatus, 0);

    VolumePage v = Volume0(rig, 320);
    EXPECT_EQ(v.page.VolumeState, MPI2_RAID_VOL_STATE_DEGRADED);
    EXPECT_TRUE(v.page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_IN_PROGRESS);
    ASSERT_EQ(v.members.size(), 2u);
    EXPECT_EQ(v.members[0].PhysDiskNum, 7) << "the hot spare takes the member's place";
    EXPECT_EQ(v.members[1].PhysDiskNum, 1);
    DiskPage spare = PhysDisk0(rig, 7);
    EXPECT_EQ(spare.page.DevHandle, d2);
    EXPECT_EQ(spare.page.PhysDiskState, MPI2_RAID_PD_STATE_REBUILDING);
    // The member it replaced leaves the configuration: the host sees it.
    EXPECT_EQ(PhysDisk0(rig, 0).status, MPI2_IOCSTATUS_CONFIG_INVALID_PAGE);
    EXPECT_NE(TargetOf(rig, d0), 0xFFFFFFFFu);
    ConfigCounts c = RaidConfig0(rig);
    // Numbers 7 and 1. The spare has moved from one count to the other, and the replaced disk is
    // in neither.
    EXPECT_EQ(c.physDisks, 2u);
    EXPECT_EQ(c.hotSpares, 0u);

    const uint64_t total = 1951171875u;
    Progress ind = IndicatorOf(rig, 320);
    EXPECT_EQ(ind.total, total);
    EXPECT_EQ(ind.remaining, total);
    EXPECT_EQ(ind.flags, MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_IN_PROGRESS);

    qevsim::AdvanceClock(&rig.model, 1000);
    ind = IndicatorOf(rig, 320);
    // 1000 seconds at 1,000,000 blocks rebuild 1,000,000,000 of 1,951,171,875 blocks and leave
    // 951,171,875. A rebuild under way does not change the volume state, which stays degraded
    // until the end.
    EXPECT_EQ(ind.remaining, total - 1000u * 1000000u);
    EXPECT_EQ(ind.elapsed, 1000u);
    EXPECT_EQ(Volume0(rig, 320).page.VolumeState, MPI2_RAID_VOL_STATE_DEGRADED);

    // The second 1000 seconds are more than the remaining blocks need; the surplus is dropped and
    // the operation ends instead of counting below zero.
    qevsim::AdvanceClock(&rig.model, 1000);
    v = Volume0(rig, 320);
    EXPECT_EQ(v.page.VolumeState, MPI2_RAID_VOL_STATE_OPTIMAL);
    EXPECT_FALSE(v.page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_IN_PROGRESS);
    EXPECT_EQ(PhysDisk0(rig, 7).page.PhysDiskState, MPI2_RAID_PD_STATE_OPTIMAL);
    EXPECT_EQ(IndicatorOf(rig, 320).total, 0u);
}

// A spare must match the mirror in size, protocol, medium and pool. When it does not, the mirror
// has to stay degraded with no rebuild running, the offline member keeps its place and number, and
// the spare stays a spare.
TEST(SimRaidRebuild, UnsuitableHotSparesAreLeftAlone)
{
    struct Case
    {
        const char *what;
        const char *spare;
    } cases[] = {
        {"too small", R"({"disk": "1:3"})"},
        {"SATA for a SAS mirror", R"({"disk": "1:4"})"},
        {"solid-state for a hard-disk mirror", R"({"disk": "1:5"})"},
        {"another pool", R"({"disk": "1:2", "pool": 2})"},
    };
    for (const Case &c : cases)
    {
        Rig rig(Mirror(c.spare));
        ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_PHYSDISK_OFFLINE, 0, 0, 0).status, 0) << c.what;
        VolumePage v = Volume0(rig, 320);
        EXPECT_EQ(v.page.VolumeState, MPI2_RAID_VOL_STATE_DEGRADED) << c.what;
        EXPECT_EQ(v.page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_IN_PROGRESS, 0u) << c.what;
        EXPECT_EQ(v.members[0].PhysDiskNum, 0) << c.what;
        DiskPage m = PhysDisk0(rig, 0);
        EXPECT_EQ(m.page.PhysDiskState, MPI2_RAID_PD_STATE_OFFLINE) << c.what;
        EXPECT_EQ(m.page.OfflineReason, MPI2_PHYSDISK0_OFFLINE_REQUESTED) << c.what;
        // The spare has number 2, the first one after the two members.
        EXPECT_EQ(PhysDisk0(rig, 2).page.PhysDiskState, MPI2_RAID_PD_STATE_HOT_SPARE) << c.what;
    }
}

// The reverse order of the previous tests: the mirror degrades first and the spare comes later.
// Creating the spare must itself look for a degraded volume, and the number in the reply stays
// with the disk when it becomes a member.
TEST(SimRaidRebuild, HotSpareAddedToADegradedMirrorIsTakenAtOnce)
{
    Rig rig(Mirror(""));
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_PHYSDISK_OFFLINE, 0, 0, 0).status, 0);
    Action a = Act(rig, MPI2_RAID_ACTION_CREATE_HOT_SPARE, 0, 0, HotSpareWord(DiskAt(rig, 2)));
    ASSERT_EQ(a.status, 0);
    uint8_t number = a.reply.ActionData.PhysDiskNum;
    VolumePage v = Volume0(rig, 320);
    EXPECT_EQ(v.members[0].PhysDiskNum, number);
    EXPECT_EQ(PhysDisk0(rig, number).page.PhysDiskState, MPI2_RAID_PD_STATE_REBUILDING);
    EXPECT_TRUE(v.page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_IN_PROGRESS);
}

TEST(SimRaidRebuild, MemberBroughtBackOnlineIsRebuilt)
{
    Rig rig(Mirror(""));
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_PHYSDISK_OFFLINE, 0, 0, 0).status, 0);
    // With no spare and the member still offline, time alone must not repair anything.
    qevsim::AdvanceClock(&rig.model, 5000);
    EXPECT_EQ(Volume0(rig, 320).page.VolumeState, MPI2_RAID_VOL_STATE_DEGRADED) << "nothing to rebuild onto";
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_PHYSDISK_ONLINE, 0, 0, 0).rawStatus, 0);
    DiskPage m = PhysDisk0(rig, 0);
    EXPECT_EQ(m.page.PhysDiskState, MPI2_RAID_PD_STATE_REBUILDING);
    // The offline reason is cleared together with the state; a leftover reason would describe a
    // disk that is no longer offline.
    EXPECT_EQ(m.page.OfflineReason, 0);
    VolumePage v = Volume0(rig, 320);
    EXPECT_EQ(v.page.VolumeState, MPI2_RAID_VOL_STATE_DEGRADED);
    EXPECT_TRUE(v.page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_IN_PROGRESS);
    // Elapsed time starts with the action that brought the member back, not with the 5000 seconds
    // that passed while it was away.
    EXPECT_EQ(IndicatorOf(rig, 320).elapsed, 0u);
    // The shortest whole time that suffices: 1951 seconds cover 1,951,000,000 blocks, short of
    // 1,951,171,875, and 1952 cover them.
    qevsim::AdvanceClock(&rig.model, 1952);
    EXPECT_EQ(PhysDisk0(rig, 0).page.PhysDiskState, MPI2_RAID_PD_STATE_OPTIMAL);
    EXPECT_EQ(Volume0(rig, 320).page.VolumeState, MPI2_RAID_VOL_STATE_OPTIMAL);

    // With the other member failed meanwhile there is nothing to rebuild
    // from: the member returns with its own data and the mirror stays
    // degraded on it alone.
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_PHYSDISK_OFFLINE, 0, 0, 0).status, 0);
    // Member 1 was the remaining copy, so the mirror goes from degraded to failed. That differs
    // from taking it offline by request, which is refused for the last member with data.
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_FAIL_PHYSDISK, 0, 1, 0).status, 0);
    EXPECT_EQ(Volume0(rig, 320).page.VolumeState, MPI2_RAID_VOL_STATE_FAILED);
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_PHYSDISK_ONLINE, 0, 0, 0).status, 0);
    EXPECT_EQ(PhysDisk0(rig, 0).page.PhysDiskState, MPI2_RAID_PD_STATE_OPTIMAL);
    v = Volume0(rig, 320);
    EXPECT_EQ(v.page.VolumeState, MPI2_RAID_VOL_STATE_DEGRADED);
    EXPECT_EQ(v.page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_IN_PROGRESS, 0u);
}

TEST(SimRaidRebuild, FailedMembers)
{
    // A failed mirror member is replaced like one taken offline; a failed
    // member of a stripe fails the volume.
    Rig rig(R"({"adapters": [ {"raid": {"maxVolumes": 3}, "disks": 5,
        "volumes": [ {"handle": 320, "members": ["1:0", "1:1"]}, {"handle": 330, "type": "RAID0", "members": ["1:2"]} ],
        "hotSpares": ["1:3"] } ]})");
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_FAIL_PHYSDISK, 0, 1, 0).status, 0);
    VolumePage v = Volume0(rig, 320);
    EXPECT_EQ(v.page.VolumeState, MPI2_RAID_VOL_STATE_DEGRADED);
    // Number 3 is the spare, now at index 1, the place of the member that failed; index 0 is not
    // disturbed.
    EXPECT_EQ(v.members[1].PhysDiskNum, 3);
    EXPECT_EQ(PhysDisk0(rig, 3).page.PhysDiskState, MPI2_RAID_PD_STATE_REBUILDING);

    // Number 2 is the stripe's one disk. There is no copy to rebuild from, so the volume fails,
    // and the disk stays a member marked as failed, not as taken offline on request.
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_FAIL_PHYSDISK, 0, 2, 0).status, 0);
    EXPECT_EQ(Volume0(rig, 330).page.VolumeState, MPI2_RAID_VOL_STATE_FAILED);
    DiskPage m = PhysDisk0(rig, 2);
    EXPECT_EQ(m.page.PhysDiskState, MPI2_RAID_PD_STATE_OFFLINE);
    EXPECT_EQ(m.page.OfflineReason, MPI2_PHYSDISK0_OFFLINE_FAILED);
}

TEST(SimRaidMembers, OfflineAndOnlineRefusals)
{
    // 320: RAID1 of numbers 0 and 1; 330: RAID0 of number 2; 340: an
    // inactive RAID1 of numbers 3 and 4; number 5 a hot spare.
    const char kStates[] = R"({"adapters": [ {"raid": {"maxVolumes": 4}, "disks": 8,
        "volumes": [ {"handle": 320, "members": ["1:0", "1:1"]},
                     {"handle": 330, "type": "RAID0", "members": ["1:3"]},
                     {"handle": 340, "inactiveStatus": 2, "members": ["1:4", "1:5"]} ],
        "hotSpares": ["1:2"] } ]})";
    struct Case
    {
        const char *what;
        std::function<void(qevsim::Adapter &)> setup;
        U8 action;
        U8 physDisk;
        U32 word;
        uint16_t status;
        uint8_t reason;
    };
    // Writes the degraded state straight into the model. Disk state, reason and volume state are
    // set together, since the refusals under test depend on them and an action would also have
    // written log entries or looked for a spare.
    auto offlineByRequest = [](qevsim::Adapter &a) {
        a.FindPhysDisk(0)->state = MPI2_RAID_PD_STATE_OFFLINE;
        a.FindPhysDisk(0)->offlineReason = MPI2_PHYSDISK0_OFFLINE_REQUESTED;
        a.FindVolume(320)->state = MPI2_RAID_VOL_STATE_DEGRADED;
    };
    const U8 kOff = MPI2_RAID_ACTION_PHYSDISK_OFFLINE, kOn = MPI2_RAID_ACTION_PHYSDISK_ONLINE;
    const uint16_t kField = MPI2_IOCSTATUS_INVALID_FIELD, kState = MPI2_IOCSTATUS_INVALID_STATE;
    // Two cases share that setup and differ in the disk: number 0 is offline already, number 1
    // holds the last copy. Bringing a disk online is meant for one taken offline on request; an
    // optimal member and a failed one are both refused with 0x1A.
    const Case cases[] = {
        {"offline: unknown number", nullptr, kOff, 77, 0, kField, 0x03},
        {"offline: a data word", nullptr, kOff, 0, 1, kField, 0x06},
        {"offline: a hot spare", nullptr, kOff, 5, 0, kState, 0x15},
        {"offline: a stripe member", nullptr, kOff, 2, 0, kState, 0x18},
        {"offline: an inactive volume's member", nullptr, kOff, 3, 0, kState, 0x17},
        {"offline: already offline", offlineByRequest, kOff, 0, 0, kState, 0x21},
        {"offline: the last member with data", offlineByRequest, kOff, 1, 0, kState, 0x19},
        {"online: an optimal member", nullptr, kOn, 0, 0, kState, 0x1A},
        {"online: a failed member",
         [](qevsim::Adapter &a) {
             a.FindPhysDisk(0)->state = MPI2_RAID_PD_STATE_OFFLINE;
             a.FindPhysDisk(0)->offlineReason = MPI2_PHYSDISK0_OFFLINE_FAILED;
         },
         kOn, 0, 0, kState, 0x1A},
        {"online: a hot spare", nullptr, kOn, 5, 0, kState, 0x15},
    };
    for (const Case &c : cases)
    {
        Rig rig(kStates);
        if (c.setup)
        {
            c.setup(rig.model.adapters[0]);
        }
        std::string before = Snapshot(rig);
        Action a = Act(rig, c.action, 0, c.physDisk, c.word);
        EXPECT_EQ(a.status, c.status) << c.what;
        EXPECT_EQ(a.logInfo, LogInfo(c.action, c.reason)) << c.what;
        EXPECT_EQ(Snapshot(rig), before) << c.what;
    }
}

// The numbers are kept small so that progress reads off the clock: maxLba 999 makes 1000 blocks,
// checked at one block a second. After 750 seconds 250 blocks remain, and after 250 more the check
// is over.
TEST(SimRaidFunction, ConsistencyCheckProgressesWithTheClock)
{
    Rig rig(R"({"adapters": [ {"rates": {"consistencyCheck": 1}, "disks": 2,
        "volumes": [ {"handle": 320, "maxLba": 999, "members": ["1:0", "1:1"]} ] } ]})");
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_START_RAID_FUNCTION, 320, 0, 0x00000002).rawStatus, 0);
    EXPECT_TRUE(Volume0(rig, 320).page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_CONSISTENCY_CHECK);
    Progress ind = IndicatorOf(rig, 320);
    EXPECT_EQ(ind.total, 1000u);
    EXPECT_EQ(ind.remaining, 1000u);

    qevsim::AdvanceClock(&rig.model, 750);
    ind = IndicatorOf(rig, 320);
    EXPECT_EQ(ind.total, 1000u);
    EXPECT_EQ(ind.remaining, 250u);
    EXPECT_EQ(ind.elapsed, 750u);
    EXPECT_EQ(ind.flags, MPI2_RAIDVOL0_STATUS_FLAG_CONSISTENCY_CHECK);

    qevsim::AdvanceClock(&rig.model, 250);
    VolumePage v = Volume0(rig, 320);
    // A finished check clears its status flag and leaves the state alone; the indicator returns to
    // zeros instead of showing a completed run.
    EXPECT_EQ(v.page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_CONSISTENCY_CHECK, 0u);
    EXPECT_EQ(v.page.VolumeState, MPI2_RAID_VOL_STATE_OPTIMAL);
    ind = IndicatorOf(rig, 320);
    EXPECT_EQ(ind.total, 0u);
    EXPECT_EQ(ind.remaining, 0u);

    // A check that is stopped leaves no trace; nothing is left to stop.
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_START_RAID_FUNCTION, 320, 0, 0x00000002).status, 0);
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_STOP_RAID_FUNCTION, 320, 0, 0).status, 0);
    EXPECT_EQ(Volume0(rig, 320).page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_CONSISTENCY_CHECK, 0u);
    // The stop before this one ended the check, so a second one finds nothing running and is
    // refused for the volume's state, not for a bad field.
    Action stop = Act(rig, MPI2_RAID_ACTION_STOP_RAID_FUNCTION, 320, 0, 0);
    EXPECT_EQ(stop.status, MPI2_IOCSTATUS_INVALID_STATE);
    EXPECT_EQ(stop.logInfo, LogInfo(MPI2_RAID_ACTION_STOP_RAID_FUNCTION, 0x1C));
}

TEST(SimRaidFunction, StartRefusals)
{
    // 320 optimal RAID1, 330 RAID0, 340 degraded RAID1, 350 inactive,
    // 360 a RAID1 that was never initialised.
    const char kVolumes[] = R"({"adapters": [ {"raid": {"maxVolumes": 6}, "disks": 9,
        "volumes": [ {"handle": 320, "members": ["1:0", "1:1"]},
                     {"handle": 330, "type": "RAID0", "members": ["1:2"]},
                     {"handle": 340, "state": "degraded",
                      "members": ["1:3", {"disk": "1:4", "state": "offline", "offlineReason": "failed"}]},
                     {"handle": 350, "inactiveStatus": 1, "members": ["1:5", "1:6"]},
                     {"handle": 360, "statusFlags": "0x1", "members": ["1:7", "1:8"]} ] } ]})";
    struct Case
    {
        const char *what;
        // Takes the whole rig and not just the adapter, because one case has to start a check by a
        // real action before the action under test.
        std::function<void(Rig &)> setup;
        U16 volume;
        // The lowest byte selects the function: 0 initialise, 1 expand, 2 check. The next byte
        // holds flags, of which 0x01 asks to resume, and the bits from 16 up must be zero. So
        // 0x0202 is a check with an unknown flag, and 0x0102 a well-formed resume that the
        // volume's state does not allow.
        U32 word;
        uint16_t status;
        uint8_t reason;
    };
    const uint16_t kField = MPI2_IOCSTATUS_INVALID_FIELD, kState = MPI2_IOCSTATUS_INVALID_STATE;
    // Malformed words and unknown handles are answered with INVALID_FIELD. Well-formed requests
    // that the volume or adapter cannot serve now get INVALID_STATE. Keep that split when adding a
    // case.
    const Case cases[] = {
        {"unknown volume", nullptr, 0x0199, 2, kField, 0x02},
        {"unknown function", nullptr, 320, 3, kField, 0x06},
        {"unknown flags", nullptr, 320, 0x0202, kField, 0x06},
        {"reserved bits", nullptr, 320, 0x00010002, kField, 0x06},
        {"check a stripe", nullptr, 330, 2, kState, 0x18},
        {"check a degraded volume", nullptr, 340, 2, kState, 0x23},
        {"check an inactive volume", nullptr, 350, 2, kState, 0x17},
        {"check twice", [](Rig &rig) { Act(rig, MPI2_RAID_ACTION_START_RAID_FUNCTION, 320, 0, 2); }, 320, 2, kState,
         0x1B},
        {"check with checking disabled",
         [](Rig &rig) { rig.model.adapters[0].genericFlags0 |= IOC_MFG10_GF0_CONSISTENCY_CHECKING_DISABLED; }, 320, 2,
         kState, 0x1E},
        {"resume", nullptr, 320, 0x0102, kState, 0x24},
        {"initialise an initialised volume", nullptr, 320, 0, kState, 0x20},
        {"expand without expansion allowed", nullptr, 320, 1, kState, 0x1F},
    };
    for (const Case &c : cases)
    {
        Rig rig(kVolumes);
        if (c.setup)
        {
            c.setup(rig);
        }
        std::string before = Snapshot(rig);
        Action a = Act(rig, MPI2_RAID_ACTION_START_RAID_FUNCTION, c.volume, 0, c.word);
        EXPECT_EQ(a.status, c.status) << c.what;
        EXPECT_EQ(a.logInfo, LogInfo(MPI2_RAID_ACTION_START_RAID_FUNCTION, c.reason)) << c.what;
        EXPECT_EQ(Snapshot(rig), before) << c.what;
    }
    // The volume that was never initialised can be.
    Rig rig(kVolumes);
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_START_RAID_FUNCTION, 360, 0, 0).status, 0);
    // The indicator's flags name the running operation, which shows that function 0 started an
    // initialisation and not a check.
    EXPECT_EQ(IndicatorOf(rig, 360).flags, MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT);
    // Far longer than the work needs, so the test does not depend on the default initialisation
    // rate.
    qevsim::AdvanceClock(&rig.model, 1000000);
    EXPECT_TRUE(Volume0(rig, 360).page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_COMPLETE);
}

TEST(SimRaidActivate, InactiveVolumeBecomesActive)
{
    const char kForeign[] = R"({"adapters": [ {"disks": 4,
        "volumes": [ {"handle": 320, "members": ["1:0", "1:1"]},
                     {"handle": 321, "inactiveStatus": 2, "members": ["1:2", "1:3"]} ] } ]})";
    Rig rig(kForeign);
    // An inactive volume is configured but has no address, and that is what activation must
    // change.
    EXPECT_EQ(TargetOf(rig, 321), 0xFFFFFFFFu);
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_ACTIVATE_VOLUME, 321, 0, 0).rawStatus, 0);
    VolumePage v = Volume0(rig, 321);
    EXPECT_EQ(v.page.InactiveStatus, 0);
    EXPECT_EQ(v.page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_INACTIVE, 0u);
    // Activation has to reach the volume's flags, the reason for its inactivity and, in the loop
    // below, a flag on each member's own page.
    EXPECT_TRUE(v.page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_ENABLED);
    for (const MPI2_RAIDVOL0_PHYS_DISK &m : v.members)
    {
        EXPECT_EQ(PhysDisk0(rig, m.PhysDiskNum).page.PhysDiskStatusFlags & MPI2_PHYSDISK0_STATUS_FLAG_INACTIVE_VOLUME,
                  0u);
    }
    EXPECT_NE(TargetOf(rig, 321), 0xFFFFFFFFu) << "the host sees it now";

    Action again = Act(rig, MPI2_RAID_ACTION_ACTIVATE_VOLUME, 321, 0, 0);
    EXPECT_EQ(again.status, MPI2_IOCSTATUS_INVALID_STATE);
    EXPECT_EQ(again.logInfo, LogInfo(MPI2_RAID_ACTION_ACTIVATE_VOLUME, 0x1D));

    Rig full(kForeign);
    // One active volume uses up a limit of 1. The limit is lowered after the topology is loaded,
    // so the rig still starts with both volumes in place.
    full.model.adapters[0].raid.maxVolumes = 1;
    Action refused = Act(full, MPI2_RAID_ACTION_ACTIVATE_VOLUME, 321, 0, 0);
    EXPECT_EQ(refused.status, MPI2_IOCSTATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ(refused.logInfo, LogInfo(MPI2_RAID_ACTION_ACTIVATE_VOLUME, 0x10));
    // An unknown handle gives INVALID_FIELD even on this full adapter, so the volume is looked up
    // before the limit is judged.
    EXPECT_EQ(Act(full, MPI2_RAID_ACTION_ACTIVATE_VOLUME, 0x0199, 0, 0).status, MPI2_IOCSTATUS_INVALID_FIELD);
}

TEST(SimRaidCompatibility, JudgedFromTheDisksAttributes)
{
    const char kDisks[] = R"({"adapters": [ {"disks": [
        {"slot": 0}, {"slot": 1}, {"slot": 2, "protocol": "SATA"}, {"slot": 3, "media": "SSD"},
        {"slot": 4, "blockSize": 4096, "blocks": 244190646},
        {"slot": 5, "protocol": "SATA", "media": "SSD"}, {"slot": 6, "media": "SSD"},
        {"slot": 7, "piCapable": true, "piEnabled": true} ] } ]})";
    const uint32_t kSasHdd = MPI2_RAID_COMPAT_GENATTRIB_SAS_PROTOCOL | MPI2_RAID_COMPAT_GENATTRIB_HARD_DISK;
    struct Case
    {
        const char *what;
        // Adapter settings that change the verdict. One case allows SAS and SATA solid-state disks
        // to mix, which turns the same pair from state 1 to 0. Another enables protection, after
        // which a protected and an unprotected disk no longer match.
        uint32_t manufacturing4, genericFlags0;
        unsigned source, candidate;
        // 0 for compatible and 1 for not compatible. The action succeeds in both cases: a mismatch
        // is an answer and not a refusal, which is why the loop expects a raw status of 0
        // throughout.
        uint8_t state;
        uint32_t generic, oem;  // the candidate's
    } cases[] = {
        {"alike", 0, 0, 0, 1, 0, kSasHdd, 0},
        {"SAS and SATA", 0, 0, 0, 2, 1,
         MPI2_RAID_COMPAT_GENATTRIB_SATA_PROTOCOL | MPI2_RAID_COMPAT_GENATTRIB_HARD_DISK, 0},
        {"hard disk and solid-state", 0, 0, 0, 3, 1,
         MPI2_RAID_COMPAT_GENATTRIB_SAS_PROTOCOL | MPI2_RAID_COMPAT_GENATTRIB_SOLID_STATE_DRIVE, 0},
        {"sector sizes", 0, 0, 0, 4, 1, kSasHdd | MPI2_RAID_COMPAT_GENATTRIB_4K_SECTOR, 0},
        {"SAS and SATA solid-state", 0, 0, 6, 5, 1,
         MPI2_RAID_COMPAT_GENATTRIB_SATA_PROTOCOL | MPI2_RAID_COMPAT_GENATTRIB_SOLID_STATE_DRIVE, 0},
        {"SAS and SATA solid-state, mixing allowed", MPI2_MANPAGE4_MIX_SSD_SAS_SATA, 0, 6, 5, 0,
         MPI2_RAID_COMPAT_GENATTRIB_SATA_PROTOCOL | MPI2_RAID_COMPAT_GENATTRIB_SOLID_STATE_DRIVE, 0},
        {"protection, mixing allowed", 0, 0, 0, 7, 0, kSasHdd,
         MPI2_RAID_COMPAT_OEMATTRIB_PI_SUPPORTED | MPI2_RAID_COMPAT_OEMATTRIB_PI_ENABLED},
        {"protection, mixing forbidden", 0, IOC_MFG10_GF0_ENABLE_PI, 0, 7, 1, kSasHdd,
         MPI2_RAID_COMPAT_OEMATTRIB_PI_SUPPORTED | MPI2_RAID_COMPAT_OEMATTRIB_PI_ENABLED},
    };
    for (const Case &c : cases)
    {
        Rig rig(kDisks);
        // Both settings are overwritten and not merged, so a case runs with exactly the flags in
        // its row.
        rig.model.adapters[0].manufacturing4Flags = c.manufacturing4;
        rig.model.adapters[0].genericFlags0 = c.genericFlags0;
        Action a = Act(rig, MPI2_RAID_ACTION_COMPATIBILITY_CHECK, 0, 0, 0,
                       CompatData(DiskAt(rig, c.source), DiskAt(rig, c.candidate), 0));
        ASSERT_EQ(a.rawStatus, 0) << c.what;
        const MPI2_RAID_COMPATIBILITY_RESULT_STRUCT &r = a.reply.ActionData.RaidCompatibilityResult;
        EXPECT_EQ(r.State, c.state) << c.what;
        EXPECT_EQ(r.GenericAttributes, c.generic) << c.what;
        EXPECT_EQ(r.OEMSpecificAttributes, c.oem) << c.what;
    }

    // A source alone reports its own attributes.
    Rig rig(kDisks);
    // With the report flag set the candidate handle is 0 and no comparison is made; the attributes
    // returned are those of slot 5, a SATA solid-state disk.
    Action a = Act(rig, MPI2_RAID_ACTION_COMPATIBILITY_CHECK, 0, 0, 0,
                   CompatData(DiskAt(rig, 5), 0, MPI2_RAID_COMPAT_REPORT_SOURCE_INFO_FLAG));
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.reply.ActionData.RaidCompatibilityResult.GenericAttributes,
              MPI2_RAID_COMPAT_GENATTRIB_SATA_PROTOCOL | MPI2_RAID_COMPAT_GENATTRIB_SOLID_STATE_DRIVE);
}

// Activating a volume outside the active configuration brings it in.
TEST(SimRaidActivate, ActivatedVolumeJoinsTheActiveConfiguration)
{
    // Volume 321 is both inactive and outside the active configuration, two separate properties in
    // the model. Activation must change both.
    Rig rig(R"({"adapters": [ {"disks": 4, "volumes": [ {"handle": 320, "members": ["1:0", "1:1"]},
        {"handle": 321, "inactiveStatus": 2, "activeConfig": false, "members": ["1:2", "1:3"]} ] } ]})");
    // Reads the page anew on every call, so the two uses compare the state before and after the
    // activation.
    auto volumes = [&] {
        PageRead r = ReadPage(rig, MPI2_CONFIG_PAGETYPE_EXTENDED, 0, MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG,
                              MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG);
        return qevsim::RecordOf<MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0>(r.page).NumVolumes;
    };
    EXPECT_EQ(volumes(), 1);
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_ACTIVATE_VOLUME, 321, 0, 0).rawStatus, 0);
    EXPECT_EQ(volumes(), 2);
    EXPECT_TRUE(rig.model.adapters[0].FindVolume(321)->activeConfig);
}

// A compatibility answer stated per disk: the attributes it reports, as a
// source alone and as a candidate, and the state it answers as a candidate;
// what is not stated stays as judged.
TEST(SimRaidCompatibility, StatedAnswersPerDisk)
{
    Rig rig(R"({"adapters": [ {"disks": [ {"slot": 0, "compatibility": {"oem": "0x80"}},
        {"slot": 1, "compatibility": {"generic": "0x41", "state": "not-compatible"}},
        {"slot": 2, "protocol": "SATA", "compatibility": {"state": "compatible"}} ] } ]})");
    const uint32_t kSasHdd = MPI2_RAID_COMPAT_GENATTRIB_SAS_PROTOCOL | MPI2_RAID_COMPAT_GENATTRIB_HARD_DISK;
    struct Case
    {
        const char *what;
        unsigned source, candidate;
        // Nonzero flags ask for the source's own attributes. The loop then sends candidate 0
        // whatever the row says, so the candidate column has no effect in such a row.
        U32 flags;
        uint8_t state;
        uint32_t generic, oem;
    } cases[] = {
        {"stated OEM attributes, generic judged", 0, 0, MPI2_RAID_COMPAT_REPORT_SOURCE_INFO_FLAG, 0, kSasHdd, 0x80},
        {"stated generic attributes and state", 0, 1, 0, 1, 0x41, 0},
        {"stated state over the judgement", 0, 2, 0, 0,
         MPI2_RAID_COMPAT_GENATTRIB_SATA_PROTOCOL | MPI2_RAID_COMPAT_GENATTRIB_HARD_DISK, 0},
    };
    for (const Case &c : cases)
    {
        // One rig serves the whole table, since a compatibility check changes nothing that a later
        // row depends on. In the last row a SAS source meets a SATA candidate, which would be
        // judged incompatible; the answer stated for that disk makes it 0.
        Action a = Act(rig, MPI2_RAID_ACTION_COMPATIBILITY_CHECK, 0, 0, 0,
                       CompatData(DiskAt(rig, c.source), c.flags ? 0 : DiskAt(rig, c.candidate), c.flags));
        ASSERT_EQ(a.rawStatus, 0) << c.what;
        const MPI2_RAID_COMPATIBILITY_RESULT_STRUCT &r = a.reply.ActionData.RaidCompatibilityResult;
        EXPECT_EQ(r.State, c.state) << c.what;
        EXPECT_EQ(r.GenericAttributes, c.generic) << c.what;
        EXPECT_EQ(r.OEMSpecificAttributes, c.oem) << c.what;
    }
}

TEST(SimRaidCompatibility, VolumeAsSourceAndRefusals)
{
    Rig rig(R"({"adapters": [ {"disks": [ {"slot": 0}, {"slot": 1}, {"slot": 2}, {"slot": 3, "protocol": "SATA"} ],
        "volumes": [ {"handle": 320, "members": ["1:0", "1:1"]} ] } ]})");
    // A volume can be the source in place of a disk. It then reports the attributes of its
    // members, here SAS hard disks without protection.
    Action info = Act(rig, MPI2_RAID_ACTION_COMPATIBILITY_CHECK, 0, 0, 0,
                      CompatData(320, 0,
                                 MPI2_RAID_COMPAT_SOURCE_IS_VOLUME_FLAG | MPI2_RAID_COMPAT_REPORT_SOURCE_INFO_FLAG));
    ASSERT_EQ(info.status, 0);
    EXPECT_EQ(info.reply.ActionData.RaidCompatibilityResult.GenericAttributes,
              MPI2_RAID_COMPAT_GENATTRIB_SAS_PROTOCOL | MPI2_RAID_COMPAT_GENATTRIB_HARD_DISK);
    EXPECT_EQ(info.reply.ActionData.RaidCompatibilityResult.OEMSpecificAttributes, 0u);
    // Compares a candidate disk with the volume, as one would before adding a spare. Slot 2 is
    // like the members and fits; slot 3 is SATA and does not.
    auto stateWith = [&](unsigned slot) {
        Action a = Act(rig, MPI2_RAID_ACTION_COMPATIBILITY_CHECK, 0, 0, 0,
                       CompatData(320, DiskAt(rig, slot), MPI2_RAID_COMPAT_SOURCE_IS_VOLUME_FLAG));
        EXPECT_EQ(a.status, 0);
        return a.reply.ActionData.RaidCompatibilityResult.State;
    };
    EXPECT_EQ(stateWith(2), MPI2_RAID_COMPAT_STATE_COMPATIBLE);
    EXPECT_EQ(stateWith(3), MPI2_RAID_COMPAT_STATE_NOT_COMPATIBLE);

    // Disk and volume handles are looked up separately, and the flag selects which. Handle 320
    // sent as a disk is an unknown disk, 0x04, although the volume exists, and a disk's handle
    // sent as a volume is an unknown volume, 0x02.
    struct Case
    {
        const char *what;
        std::vector<uint8_t> data;
        uint8_t reason;
    } cases[] = {
        {"short data", std::vector<uint8_t>(8, 0), 0x05},
        {"unknown flags", CompatData(DiskAt(rig, 0), 0, 0x05), 0x06},
        {"unknown source disk", CompatData(0x0777, 0, MPI2_RAID_COMPAT_REPORT_SOURCE_INFO_FLAG), 0x04},
        {"a disk named as a volume", CompatData(DiskAt(rig, 0), 0, MPI2_RAID_COMPAT_SOURCE_IS_VOLUME_FLAG | 1), 0x02},
        {"a volume named as a disk", CompatData(320, DiskAt(rig, 2), 0), 0x04},
        {"unknown candidate", CompatData(DiskAt(rig, 0), 0x0777, 0), 0x04},
    };
    for (const Case &c : cases)
    {
        Action a = Act(rig, MPI2_RAID_ACTION_COMPATIBILITY_CHECK, 0, 0, 0, c.data);
        EXPECT_EQ(a.status, MPI2_IOCSTATUS_INVALID_FIELD) << c.what;
        EXPECT_EQ(a.logInfo, LogInfo(MPI2_RAID_ACTION_COMPATIBILITY_CHECK, c.reason)) << c.what;
    }
}

TEST(SimRaidIndicator, EveryVolumeAnswersAndUnknownOnesAreRefused)
{
    Rig rig(R"({"adapters": [ {"raid": {"maxVolumes": 3}, "disks": 6,
        "volumes": [ {"handle": 320, "state": "failed", "members": ["1:0", "1:1"]},
                     {"handle": 321, "state": "missing", "members": ["1:2", "1:3"]},
                     {"handle": 322, "inactiveStatus": 6, "members": ["1:4", "1:5"]} ] } ]})");
    for (U16 handle : {320, 321, 322})
    {
        // Failed, missing and inactive volumes still answer with success and a total of 0, so a
        // host can ask about whatever volume it finds listed. An unknown handle is refused.
        Action a = Act(rig, MPI2_RAID_ACTION_INDICATOR_STRUCT, handle, 0, 0);
        EXPECT_EQ(a.rawStatus, 0) << handle;
        EXPECT_EQ(Value(a.reply.ActionData.RaidVolumeIndicator.TotalBlocks), 0u) << handle;
    }
    Action a = Act(rig, MPI2_RAID_ACTION_INDICATOR_STRUCT, 0x0199, 0, 0);
    EXPECT_EQ(a.status, MPI2_IOCSTATUS_INVALID_FIELD);
    EXPECT_EQ(a.logInfo, LogInfo(MPI2_RAID_ACTION_INDICATOR_STRUCT, 0x02));
}

TEST(SimRaidIndicator, StoredOperationsAndInitialisingVolumesReportProgress)
{
    Rig rig(R"({"clock": 100, "adapters": [ {"raid": {"maxVolumes": 3}, "disks": 4,
        "volumes": [ {"handle": 320, "maxLba": 999, "members": ["1:0", "1:1"],
                      "operation": {"kind": "consistency-check", "remaining": 400, "started": 40}},
                     {"handle": 321, "state": "initializing", "maxLba": 1999, "members": ["1:2", "1:3"]} ] } ]})");
    // Progress comes from the stored operation: 400 of 1000 blocks remain, and the elapsed time is
    // the clock less the start, 100 - 40 = 60 seconds.
    Progress check = IndicatorOf(rig, 320);
    EXPECT_EQ(check.total, 1000u);
    EXPECT_EQ(check.remaining, 400u);
    EXPECT_EQ(check.elapsed, 60u);
    EXPECT_TRUE(Volume0(rig, 320).page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_CONSISTENCY_CHECK);
    // No operation is written for this volume; its state alone implies an initialisation over all
    // of its 2000 blocks.
    Progress init = IndicatorOf(rig, 321);
    EXPECT_EQ(init.total, 2000u);
    EXPECT_EQ(init.remaining, 2000u);
    EXPECT_EQ(init.flags, MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT);
    // Initialisation that completes leaves an optimal volume of optimal members.
    qevsim::AdvanceClock(&rig.model, 1);
    VolumePage v = Volume0(rig, 321);
    EXPECT_EQ(v.page.VolumeState, MPI2_RAID_VOL_STATE_OPTIMAL);
    EXPECT_TRUE(v.page.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_COMPLETE);
    EXPECT_EQ(PhysDisk0(rig, v.members[0].PhysDiskNum).page.PhysDiskState, MPI2_RAID_PD_STATE_OPTIMAL);
}

// One entry of the IR event log as Log page 0 reports it.
struct LogLine
{
    // Clock value stamped on the entry, in simulated seconds.
    uint64_t time;
    uint16_t sequence;
    uint16_t qualifier;
    uint16_t volume;
    // Physical disk number, or kNone8 when the event concerns a volume as a whole.
    uint8_t physDisk;
    uint16_t disk;
    // Meaning depends on the event. State changes carry the old and new state, operation events
    // the kind of operation in the first byte, and a created volume its type and state.
    uint8_t before, after;

    // Compares whole lines, so that a test can check a complete log with one vector comparison,
    // order and length included.
    bool operator==(const LogLine &o) const
    {
        return time == o.time && sequence == o.sequence && qualifier == o.qualifier && volume == o.volume &&
               physDisk == o.physDisk && disk == o.disk && before == o.before && after == o.after;
    }
};

std::ostream &operator<<(std::ostream &os, const LogLine &l)
{
    // Single-byte fields are converted to int because a stream would print them as characters. The
    // test framework uses this operator to show lines that differ.
    return os << "{t=" << l.time << " seq=" << l.sequence << " q=" << l.qualifier << " vol=" << l.volume
              << " pd=" << int(l.physDisk) << " disk=" << l.disk << " " << int(l.before) << "->" << int(l.after)
              << "}";
}

// Reads Log page 0 and unpacks its entries. The event's own data sits in LogData in little-endian
// order: volume in bytes 0 and 1, disk number in 2, device handle in 4 and 5, then the two values
// in 6 and 7.
std::vector<LogLine> LogOf(Rig &rig)
{
    PageRead r = ReadPage(rig, MPI2_CONFIG_PAGETYPE_EXTENDED, 0, MPI2_CONFIG_EXTPAGETYPE_LOG, 0);
    EXPECT_EQ(r.status, 0);
    std::vector<LogLine> lines;
    uint16_t count = QEVSIM_PEEK(r.page, MPI2_CONFIG_PAGE_LOG_0, NumLogEntries);
    for (size_t i = 0; i < count; i++)
    {
        // The length of a page with i entries is also the offset of entry i, so the header's
        // length macro locates it.
        auto e = qevsim::PeekAt<MPI2_LOG_0_ENTRY>(r.page, MPI2_LOG_0_PAGE_LENGTH(i));
        // The events use the first eight bytes; the rest must be zero, so that stale memory does
        // not show up in a log that hosts read.
        for (size_t b = 8; b < sizeof e.LogData; b++)
        {
            EXPECT_EQ(e.LogData[b], 0) << "entry " << i << " byte " << b;
        }
        uint64_t time = uint64_t(e.TimeStamp.High) << 32 | e.TimeStamp.Low;
        lines.push_back({time, e.LogSequence, e.LogEntryQualifier,
                         uint16_t(e.LogData[0] | e.LogData[1] << 8), e.LogData[2],
                         uint16_t(e.LogData[4] | e.LogData[5] << 8), e.LogData[6], e.LogData[7]});
    }
    return lines;
}

// Marks for a field that does not apply: this one for a volume or device handle, the next for a
// physical disk number. All ones is used because 0 is a real disk number.
constexpr uint16_t kNone16 = 0xFFFF;
constexpr uint8_t kNone8 = 0xFF;

// A CREATE, a member taken offline, a hot spare the degraded mirror takes
// and the rebuild that finishes as the clock moves: each leaves its
// events, stamped with the clock, in order.
TEST(SimRaidLog, ActionsAndBackgroundWorkAreLogged)
{
    // The stored entry has sequence 40, so the new events must continue with 41 and leave the old
    // entry in front.
    Rig rig(R"({"clock": 100, "adapters": [ {"rates": {"resync": 1000000}, "disks": 4,
        "log": [ {"timeStamp": 5, "sequence": 40, "qualifier": "0x00AA"} ] } ]})");
    uint16_t d0 = DiskAt(rig, 0), d2 = DiskAt(rig, 2);
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_CREATE_VOLUME, 0, 0, 0,
                  Creation(MPI2_RAID_VOL_TYPE_RAID1, {d0, DiskAt(rig, 1)}))
                  .status,
              0);
    // The volume is still initialising at this point. Taking its member offline therefore logs
    // three events: the member's change, the volume's change to degraded, and the stop of the
    // initialisation.
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_PHYSDISK_OFFLINE, 0, 0, 0).status, 0);
    qevsim::AdvanceClock(&rig.model, 50);
    ASSERT_EQ(Act(rig, MPI2_RAID_ACTION_CREATE_HOT_SPARE, 0, 0, HotSpareWord(d2)).status, 0);
    // The rebuild needs 1952 seconds, so the first step finishes nothing and logs nothing. The
    // second completes it, and the entries carry 2150, the clock after the step, and not 2102, the
    // second at which the last block would have been done.
    qevsim::AdvanceClock(&rig.model, 1000);
    qevsim::AdvanceClock(&rig.model, 1000);

    const uint16_t v = 0x0140;
    // Operation kinds appear as 1 for initialisation and 2 for resync. The order within one action
    // matters: the member's change comes before the volume's, and at the takeover the old member
    // leaves before the spare moves in and the rebuild starts.
    std::vector<LogLine> expected = {
        {5, 40, 0x00AA, 0, 0, 0, 0, 0},
        {100, 41, qevsim::kLogVolumeCreated, v, kNone8, kNone16, MPI2_RAID_VOL_TYPE_RAID1, MPI2_RAID_VOL_STATE_OPTIMAL},
        {100, 42, qevsim::kLogOperationStarted, v, kNone8, kNone16, 1, 0},
        {100, 43, qevsim::kLogMemberStateChanged, v, 0, d0, MPI2_RAID_PD_STATE_OPTIMAL, MPI2_RAID_PD_STATE_OFFLINE},
        {100, 44, qevsim::kLogVolumeStateChanged, v, kNone8, kNone16, MPI2_RAID_VOL_STATE_OPTIMAL,
         MPI2_RAID_VOL_STATE_DEGRADED},
        {100, 45, qevsim::kLogOperationStopped, v, kNone8, kNone16, 1, 0},
        {150, 46, qevsim::kLogHotSpareCreated, kNone16, 2, d2, MPI2_RAID_HOT_SPARE_POOL_0, 0},
        {150, 47, qevsim::kLogMemberStateChanged, v, 0, d0, MPI2_RAID_PD_STATE_OFFLINE,
         MPI2_RAID_PD_STATE_NOT_CONFIGURED},
        {150, 48, qevsim::kLogMemberStateChanged, v, 2, d2, MPI2_RAID_PD_STATE_HOT_SPARE,
         MPI2_RAID_PD_STATE_REBUILDING},
        {150, 49, qevsim::kLogOperationStarted, v, kNone8, kNone16, 2, 0},
        {2150, 50, qevsim::kLogMemberStateChanged, v, 2, d2, MPI2_RAID_PD_STATE_REBUILDING,
         MPI2_RAID_PD_STATE_OPTIMAL},
        {2150, 51, qevsim::kLogVolumeStateChanged, v, kNone8, kNone16, MPI2_RAID_VOL_STATE_DEGRADED,
         MPI2_RAID_VOL_STATE_OPTIMAL},
        {2150, 52, qevsim::kLogOperationCompleted, v, kNone8, kNone16, 2, 0},
    };
    EXPECT_EQ(LogOf(rig), expected);
    // The last entry has 52, so the model must be ready to hand out 53.
    EXPECT_EQ(rig.model.adapters[0].nextLogSequence, 53);
}

// The other events, and none for a refused action or a read.
TEST(SimRaidLog, EachActionsEvents)
{
    const uint16_t v = 320;
    struct Case
    {
        const char *what;
        std::function<void(Rig &)> act;
        // Complete log expected after the steps; an empty list demands that nothing was written at
        // all. The rig's log starts empty, so sequences begin at 1.
        std::vector<LogLine> events;
    };
    // Kind 3 is the consistency check. Its 1,951,171,875 blocks at 1,000,000 a second are done
    // within the 2000 seconds, and the completion is stamped 2000. Stopping and finishing give
    // different events, and the restart after a stop is logged as a new start.
    const std::vector<Case> cases = {
        {"a refused action", [](Rig &rig) { Act(rig, MPI2_RAID_ACTION_PHYSDISK_ONLINE, 0, 0, 0); }, {}},
        {"a progress query", [](Rig &rig) { Act(rig, MPI2_RAID_ACTION_INDICATOR_STRUCT, 320, 0, 0); }, {}},
        {"a deleted volume",
         [](Rig &rig) { Act(rig, MPI2_RAID_ACTION_DELETE_VOLUME, 320, 0, 0); },
         {{0, 1, qevsim::kLogVolumeDeleted, v, kNone8, kNone16, MPI2_RAID_VOL_STATE_OPTIMAL, 0}}},
        {"a deleted hot spare",
         [](Rig &rig) { Act(rig, MPI2_RAID_ACTION_DELETE_HOT_SPARE, 0, 2, 0); },
         {{0, 1, qevsim::kLogHotSpareDeleted, kNone16, 2, 0x000C, MPI2_RAID_HOT_SPARE_POOL_0, 0}}},
        {"a consistency check started, stopped, started and completed",
         [](Rig &rig) {
             Act(rig, MPI2_RAID_ACTION_START_RAID_FUNCTION, 320, 0, 2);
             Act(rig, MPI2_RAID_ACTION_STOP_RAID_FUNCTION, 320, 0, 0);
             Act(rig, MPI2_RAID_ACTION_START_RAID_FUNCTION, 320, 0, 2);
             qevsim::AdvanceClock(&rig.model, 2000);
         },
         {{0, 1, qevsim::kLogOperationStarted, v, kNone8, kNone16, 3, 0},
          {0, 2, qevsim::kLogOperationStopped, v, kNone8, kNone16, 3, 0},
          {0, 3, qevsim::kLogOperationStarted, v, kNone8, kNone16, 3, 0},
          {2000, 4, qevsim::kLogOperationCompleted, v, kNone8, kNone16, 3, 0}}},
    };
    for (const Case &c : cases)
    {
        Rig rig(R"({"adapters": [ {"rates": {"consistencyCheck": 1000000}, "disks": 3,
            "volumes": [ {"handle": 320, "members": ["1:0", "1:1"]} ], "hotSpares": ["1:2"] } ]})");
        // The table has this handle written into an expected entry, built before a rig exists. If
        // the model numbered its devices differently, this would stop the test here instead of
        // leaving a puzzling log mismatch.
        ASSERT_EQ(DiskAt(rig, 2), 0x000C);
        c.act(rig);
        EXPECT_EQ(LogOf(rig), c.events) << c.what;
    }
}

// The log keeps its newest entries up to its capacity.
TEST(SimRaidLog, OldestEntriesAreDropped)
{
    std::string log;
    // Fills the log to the brim, with time stamps counting from 0 so that a surviving entry tells
    // its original position.
    for (size_t i = 0; i < qevsim::kLogCapacity; i++)
    {
        log += std::string(i ? ", " : "") + R"({"timeStamp": )" + std::to_string(i) + "}";
    }
    Rig rig(R"({"adapters": [ {"disks": 3, "volumes": [ {"handle": 320, "members": ["1:0", "1:1"]} ],
        "log": [ )" + log + R"( ] } ]})");
    Act(rig, MPI2_RAID_ACTION_CREATE_HOT_SPARE, 0, 0, HotSpareWord(DiskAt(rig, 2)));
    // Two more events push out two old ones: times 0 and 1 are gone and the front is time 2.
    // Stored entries without a sequence are numbered from 1, so that front entry has sequence 3,
    // and the newest has the capacity plus 2. Dropping entries does not renumber the others.
    Act(rig, MPI2_RAID_ACTION_DELETE_HOT_SPARE, 0, 2, 0);
    std::vector<LogLine> lines = LogOf(rig);
    ASSERT_EQ(lines.size(), qevsim::kLogCapacity);
    EXPECT_EQ(lines.front().time, 2u);
    EXPECT_EQ(lines.front().sequence, 3);
    EXPECT_EQ(lines[lines.size() - 2].qualifier, qevsim::kLogHotSpareCreated);
    EXPECT_EQ(lines.back().qualifier, qevsim::kLogHotSpareDeleted);
    EXPECT_EQ(lines.back().sequence, qevsim::kLogCapacity + 2);
}

TEST(SimRaidAction, UnknownActionsAndFirmwareWithoutRaid)
{
    Rig rig(kTopology);
    for (U8 action : {U8(0x05), U8(MPI2_RAID_ACTION_PRODUCT_SPECIFIC)})
    {
        Action a = Act(rig, action, 0, 0, 0);
        EXPECT_EQ(a.status, MPI2_IOCSTATUS_INVALID_FIELD) << int(action);
        EXPECT_EQ(a.logInfo, LogInfo(action, 0x01)) << int(action);
        // The reply repeats the action it answers even when the firmware does not know it.
        EXPECT_EQ(a.reply.Action, action);
    }
    // Without RAID firmware the whole function is refused with INVALID_FUNCTION, before the action
    // or its volume is looked at.
    Rig plain(R"({"adapters": [ {"firmware": {"ir": false}, "disks": 2} ]})");
    Action a = Act(plain, MPI2_RAID_ACTION_INDICATOR_STRUCT, 320, 0, 0);
    EXPECT_EQ(a.status, MPI2_IOCSTATUS_INVALID_FUNCTION);
}

}  // namespace

#if defined(QEVSIM_BIN) && defined(QEVSIM_CLIENT) && defined(QEVSIM_PRELOAD)

#include <sstream>

#include "sim_run.h"

namespace {

// The reply bytes of the client's "mpi" line.
std::vector<uint8_t> ReplyOf(const std::string &line)
{
    // Decodes the hexadecimal digits after " reply=" in pairs up to the next space or the end of
    // the line; "reply=0a1b" gives 0x0A and 0x1B. A line without the field records a failure and
    // gives no bytes.
    std::vector<uint8_t> bytes;
    size_t at = line.find(" reply=");
    if (at == std::string::npos)
    {
        ADD_FAILURE() << line;
        return bytes;
    }
    // The 7 skips the length of " reply=". Requiring i + 1 to be inside the line keeps a lone last
    // digit from being read as a byte.
    for (size_t i = at + 7; i + 1 < line.size() && line[i] != ' '; i += 2)
    {
        bytes.push_back(static_cast<uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

TEST(SimRaidProcess, ActionsAndTheClockPersistAcrossProcesses)
{
    SimController sim = SimController::FromJson(R"({"adapters": [ {"rates": {"consistencyCheck": 1}, "disks": 3,
        "volumes": [ {"handle": 320, "maxLba": 999, "members": ["1:0", "1:1"]} ] } ]})");
    const std::string &state = sim.StatePath();
    // Sends one action from a client process of its own. Whatever a later call sees has therefore
    // gone through the state file and not through memory.
    auto client = [&](const std::vector<uint8_t> &message) {
        ProcessResult r = sim.Client({"mpi", DRIVER_NODE_QEV3CTL, "0", qevsim::HexBytes(message), "reply=64"}).run;
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("mpi rc=0", 0), 0u) << r.out;
        return qevsim::RecordOf<MPI2_RAID_ACTION_REPLY>(ReplyOf(r.out));
    };

    alignas(8) MPI2_RAID_ACTION_REPLY start = client(RaidActionMessage(MPI2_RAID_ACTION_START_RAID_FUNCTION, 320, 0, 2));
    EXPECT_EQ(start.IOCStatus, 0);
    sim.Advance(750);

    alignas(8) MPI2_RAID_ACTION_REPLY progress = client(RaidActionMessage(MPI2_RAID_ACTION_INDICATOR_STRUCT, 320, 0, 0));
    ASSERT_EQ(progress.IOCStatus, 0);
    EXPECT_EQ(Value(progress.ActionData.RaidVolumeIndicator.TotalBlocks), 1000u);
    EXPECT_EQ(Value(progress.ActionData.RaidVolumeIndicator.BlocksRemaining), 250u);
    EXPECT_EQ(progress.ActionData.RaidVolumeIndicator.ElapsedSeconds, 750u);

    // A hot spare made by one process is there for the next, in the file.
    qevsim::Model before;
    std::string error;
    ASSERT_TRUE(qevsim::ModelFromText(ReadFile(state), &before, &error)) << error;
    // The handle is taken from the stored state, as this test has no rig to ask.
    uint16_t disk = before.adapters[0].FindDiskAt(1, 2)->handle;
    alignas(8) MPI2_RAID_ACTION_REPLY spare =
        client(RaidActionMessage(MPI2_RAID_ACTION_CREATE_HOT_SPARE, 0, 0, HotSpareWord(disk)));
    EXPECT_EQ(spare.IOCStatus, 0);
    qevsim::Model after;
    ASSERT_TRUE(qevsim::ModelFromText(ReadFile(state), &after, &error)) << error;
    const qevsim::PhysDisk *pd = after.adapters[0].PhysDiskOfDevice(disk);
    ASSERT_TRUE(pd);
    EXPECT_EQ(pd->state, MPI2_RAID_PD_STATE_HOT_SPARE);
    EXPECT_EQ(pd->number, spare.ActionData.PhysDiskNum);
    // Creating the spare must not move the clock or disturb the check in progress: both the 750
    // seconds and the 250 remaining blocks survive the extra process.
    EXPECT_EQ(after.clock, 750u);
    EXPECT_EQ(after.adapters[0].FindVolume(320)->operation.remaining, 250u);

    // A refused action leaves the file as it was.
    std::string text = ReadFile(state);
    alignas(8) MPI2_RAID_ACTION_REPLY refused = client(RaidActionMessage(MPI2_RAID_ACTION_DELETE_VOLUME, 0x0199, 0, 0));
    EXPECT_EQ(refused.IOCStatus & MPI2_IOCSTATUS_MASK, MPI2_IOCSTATUS_INVALID_FIELD);
    // Compared as text, so a refused action may not even rewrite the file in a different form.
    EXPECT_EQ(ReadFile(state), text);
}

// keldru itself, run against a state the RAID actions and the clock
// changed: its reports must agree with what the firmware did.
TEST(SimRaidProcess, KeldruReportsProgressAndRebuilds)
{
    SimController sim = SimController::FromPreset("default");
    auto client = [&](const std::vector<uint8_t> &message) {
        ProcessResult r = sim.Client({"mpi", DRIVER_NODE_QEV3CTL, "0", qevsim::HexBytes(message), "reply=64"}).run;
        EXPECT_EQ(r.status, 0) << r.err;
        // The raw status, with the log-information flag left in, so a comparison with 0 demands a
        // plain success.
        return qevsim::RecordOf<MPI2_RAID_ACTION_REPLY>(ReplyOf(r.out)).IOCStatus;
    };
    // Runs one keldru command on adapter 0 against the same state and returns what it printed, for
    // the searches below. The output is attached when the exit status is not 0.
    auto keldru = [&](const std::string &command) {
        ProcessResult r = sim.Keldru({"0", command}).run;
        EXPECT_EQ(r.status, 0) << command << "\n" << r.out;
        return r.out;
    };

    // The default volume (320) is checked at the default rate; a quarter
    // of its 1,951,171,875 blocks takes 1861 seconds.
    EXPECT_EQ(client(RaidActionMessage(MPI2_RAID_ACTION_START_RAID_FUNCTION, 320, 0, 2)), 0);
    // The expected figures imply 262,144 blocks a second: 1861 seconds cover 487,849,984 blocks
    // and leave 1,463,321,891. That is a little over a quarter, which the report rounds to 25.00%.
    sim.Advance(1861);
    std::string status = keldru("STATUS");
    EXPECT_NE(status.find("  Current operation                       : Consistency Check\n"), std::string::npos)
        << status;
    EXPECT_NE(status.find("  Volume size (in sectors)                : 1951171875\n"), std::string::npos) << status;
    EXPECT_NE(status.find("  Number of remaining sectors             : 1463321891\n"), std::string::npos) << status;
    EXPECT_NE(status.find("  Percentage complete                     : 25.00%\n"), std::string::npos) << status;

    // Member 0 (slot 0) goes offline: the hot spare in slot 6 rebuilds in
    // its place, and slot 0 is a plain disk again.
    EXPECT_EQ(client(RaidActionMessage(MPI2_RAID_ACTION_PHYSDISK_OFFLINE, 0, 0, 0)), 0);
    status = keldru("STATUS");
    // The check that was under way has given way to the rebuild; the report shows a single current
    // operation.
    EXPECT_NE(status.find("  Current operation                       : Synchronize\n"), std::string::npos) << status;
    EXPECT_NE(status.find("  Volume state                            : Degraded\n"), std::string::npos) << status;
    std::string display = keldru("DISPLAY");
    EXPECT_NE(display.find("Status of volume                        : Degraded (DGD)"), std::string::npos) << display;
    EXPECT_NE(display.find("Rebuilding (RBLD)"), std::string::npos) << display;

    // At 262,144 blocks a second 7443 seconds cover 1,951,137,792 blocks, 34,083 short of the
    // volume, so 7444 is the first whole second at which the rebuild is done.
    sim.Advance(7444);
    status = keldru("STATUS");
    EXPECT_NE(status.find("  Current operation                       : None\n"), std::string::npos) << status;
    EXPECT_NE(status.find("  Volume state                            : Optimal\n"), std::string::npos) << status;
}

}  // namespace

#endif
