// Configuration pages as the firmware builds them from the model: address
// forms, get-next walks and their end, pages that agree with each other,
// and the pages the host writes.
#include "SimSupport.h"

#include <set>

using namespace simtest;

namespace {

// Reads and writes simulated configuration pages through a Rig and checks what the firmware
// answers against the topology the model was built from. A read goes through ReadPage: a header
// exchange gives the status and length, then a page exchange fetches that many bytes. Tests build
// their own Rig, so a page written in one does not reach another. This shared topology lists
// volume 400 before 330 and states physical disk numbers 9 and 4 while leaving others to the
// model, so order and numbering can be checked.
const char kTopology[] = R"({
  "adapters": [ {
    "enclosures": [ { "handle": 2, "slots": 8 }, { "handle": 5, "slots": 4, "startSlot": 10 } ],
    "disks": [
      { "enclosure": 2, "slot": 0 }, { "enclosure": 2, "slot": 1 },
      { "enclosure": 2, "slot": 2, "protocol": "SATA", "media": "SSD" },
      { "enclosure": 2, "slot": 3, "protocol": "SATA" },
      { "enclosure": 5, "slot": 10 }, { "enclosure": 5, "slot": 11 }, { "enclosure": 5, "slot": 12 } ],
    "volumes": [
      { "handle": 400, "type": "RAID1E", "name": "three", "members": [ "5:10", "5:11", "5:12" ] },
      { "handle": 330, "type": "RAID1", "members": [ { "disk": "2:0", "number": 9 }, "2:1" ] } ],
    "hotSpares": [ { "disk": "2:3", "number": 4 } ],
    "log": [ { "timeStamp": 77, "qualifier": 3, "data": "01020304" }, { "data": "aa" } ]
  } ]
})";

// Marks pages whose real type travels in the separate extended type field. Calls for ordinary
// pages pass their own type and leave the extended type 0.
constexpr U8 kExt = MPI2_CONFIG_PAGETYPE_EXTENDED;

// Walks a get-next page from its start value and returns the keys in the
// order the firmware gave them; the walk must end with CONFIG_INVALID_PAGE.
template <typename Page, typename Key>
std::vector<unsigned> Walk(Rig &rig, U8 type, U8 number, U8 ext, unsigned start, Key Page::*key)
{
    // The key found on one page is the address of the next request. Handles and disk numbers fit
    // in the low bits, so the form bits stay zero, which selects get-next. The member pointer lets
    // one loop serve 16-bit handles and 8-bit disk numbers, both widened to unsigned.
    std::vector<unsigned> keys;
    unsigned previous = start;
    // Bounds the walk at 300 reads, so firmware that kept returning the same key would end in a
    // test failure instead of a hang.
    for (int guard = 0; guard < 300; guard++)
    {
        PageRead r = ReadPage(rig, type, number, ext, previous);
        // The end may be reported by the header step or by the page step, since ReadPage puts
        // whichever status stopped it in r.status.
        if (r.status == MPI2_IOCSTATUS_CONFIG_INVALID_PAGE)
        {
            return keys;
        }
        EXPECT_EQ(r.status, 0);
        auto page = qevsim::RecordOf<Page>(r.page);
        // For the volumes of kTopology this goes 0xFFFF to 330, 330 to 400, and the read after 400
        // ends the walk.
        previous = page.*key;
        keys.push_back(previous);
    }
    ADD_FAILURE() << "walk does not end";
    return keys;
}

// The walks must follow key order, not the order of the JSON. Besides order, the test checks which
// objects belong to a walk: enclosure processors count as SAS devices, volumes do not.
TEST(SimConfig, GetNextWalksAscendAndEndWithInvalidPage)
{
    Rig rig(kTopology);
    const qevsim::Adapter &a = rig.model.adapters[0];
    // The topology states 400 first, so getting 330 first shows that the firmware looks for the
    // next higher handle.
    std::vector<unsigned> volumes =
        Walk(rig, MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 0, 0, 0xFFFF, &MPI2_CONFIG_PAGE_RAID_VOL_0::DevHandle);
    EXPECT_EQ(volumes, (std::vector<unsigned>{330, 400}));

    std::vector<unsigned> disks =
        Walk(rig, MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK, 0, 0, 0xFF, &MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0::PhysDiskNum);
    std::vector<unsigned> expected;
    // Numbers the topology leaves out are chosen by the model, so the expected list is taken from
    // there and sorted rather than written down here.
    for (const qevsim::PhysDisk &pd : a.physDisks)
    {
        expected.push_back(pd.number);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(disks, expected);
    // The comparison above would also hold if the model had renumbered its disks; this one pins
    // the stated number 9.
    EXPECT_TRUE(std::find(disks.begin(), disks.end(), 9u) != disks.end());

    std::vector<unsigned> devices = Walk(rig, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE, 0xFFFF,
                                         &MPI2_CONFIG_PAGE_SAS_DEV_0::DevHandle);
    // Seven disks and two enclosures make nine devices, SATA disks included.
    EXPECT_EQ(devices.size(), a.disks.size() + a.enclosures.size()) << "disks and enclosure processors";
    EXPECT_TRUE(std::is_sorted(devices.begin(), devices.end()));
    EXPECT_TRUE(std::find(devices.begin(), devices.end(), 330u) == devices.end()) << "volumes are no SAS devices";

    std::vector<unsigned> enclosures = Walk(rig, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_ENCLOSURE, 0xFFFF,
                                            &MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0::EnclosureHandle);
    EXPECT_EQ(enclosures, (std::vector<unsigned>{2, 5}));
}

// An address carries its form in the high bits and a handle or number in the low bits. The cases
// cover exact lookups and the two kinds of refusal: INVALID_PAGE when the type is known but the
// page or object is not, INVALID_TYPE when the type itself is unknown.
TEST(SimConfig, AddressFormsNameOneObject)
{
    Rig rig(kTopology);
    const qevsim::Adapter &a = rig.model.adapters[0];
    const qevsim::Disk *disk = a.FindDiskAt(2, 2);
    // Must stop the test here, because the case table below reads the disk's handle.
    ASSERT_TRUE(disk);
    struct Case
    {
        const char *what;
        U8 type, number, ext;
        U32 address;
        uint16_t status;
    };
    // Handle 331 tells an exact lookup from get-next: a search for the next handle after 331 would
    // find volume 400, while the handle form must refuse it. The PHY cases pass a bare number, as
    // that form has no high bits set.
    const Case cases[] = {
        {"volume by handle", MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 0, 0, MPI2_RAID_VOLUME_PGAD_FORM_HANDLE | 400, 0},
        {"volume page 1 by handle", MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 1, 0, MPI2_RAID_VOLUME_PGAD_FORM_HANDLE | 330, 0},
        {"no such volume", MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 0, 0, MPI2_RAID_VOLUME_PGAD_FORM_HANDLE | 331,
         MPI2_IOCSTATUS_CONFIG_INVALID_PAGE},
        {"physical disk by number", MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK, 0, 0, MPI2_PHYSDISK_PGAD_FORM_PHYSDISKNUM | 9, 0},
        {"physical disk page 1 by number", MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK, 1, 0,
         MPI2_PHYSDISK_PGAD_FORM_PHYSDISKNUM | 4, 0},
        {"no such physical disk", MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK, 0, 0, MPI2_PHYSDISK_PGAD_FORM_PHYSDISKNUM | 200,
         MPI2_IOCSTATUS_CONFIG_INVALID_PAGE},
        {"SAS device by handle", kExt, 0, MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE,
         static_cast<U32>(MPI2_SAS_DEVICE_PGAD_FORM_HANDLE | disk->handle), 0},
        {"a volume's handle is no SAS device", kExt, 0, MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE,
         MPI2_SAS_DEVICE_PGAD_FORM_HANDLE | 400, MPI2_IOCSTATUS_CONFIG_INVALID_PAGE},
        {"enclosure by handle", kExt, 0, MPI2_CONFIG_EXTPAGETYPE_ENCLOSURE, MPI2_SAS_ENCLOS_PGAD_FORM_HANDLE | 5, 0},
        {"PHY by number", kExt, 0, MPI2_CONFIG_EXTPAGETYPE_SAS_PHY, 3, 0},
        {"PHY beyond the adapter's", kExt, 0, MPI2_CONFIG_EXTPAGETYPE_SAS_PHY, 8, MPI2_IOCSTATUS_CONFIG_INVALID_PAGE},
        {"SAS IO Unit page 5", kExt, 5, MPI2_CONFIG_EXTPAGETYPE_SAS_IO_UNIT, 0, 0},
        {"a page number the type lacks", MPI2_CONFIG_PAGETYPE_IOC, 9, 0, 0, MPI2_IOCSTATUS_CONFIG_INVALID_PAGE},
        {"an unknown page type", 0x05, 0, 0, 0, MPI2_IOCSTATUS_CONFIG_INVALID_TYPE},
        {"an unknown extended type", kExt, 0, 0x1F, 0, MPI2_IOCSTATUS_CONFIG_INVALID_TYPE},
    };
    for (const Case &c : cases)
    {
        // ReadPage also expects the ioctl itself to succeed, so a refused page has to come back as
        // an IOC status in the reply and not as a failed call.
        PageRead r = ReadPage(rig, c.type, c.number, c.ext, c.address);
        EXPECT_EQ(r.status, c.status) << c.what;
    }
    PageRead dev = ReadPage(rig, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE, MPI2_SAS_DEVICE_PGAD_FORM_HANDLE | disk->handle);
    auto sas = qevsim::RecordOf<MPI2_CONFIG_PAGE_SAS_DEV_0>(dev.page);
    // The page buffer starts out filled with 0xEE, so a matching field shows that the firmware
    // wrote it.
    EXPECT_EQ(sas.DevHandle, disk->handle);
    EXPECT_EQ(sas.EnclosureHandle, 2);
    EXPECT_EQ(sas.Slot, 2);
    // Masking with both bits and comparing with one of them checks two things: the SATA bit is set
    // and the SSP target bit is clear.
    EXPECT_EQ(sas.DeviceInfo & (MPI2_SAS_DEVICE_INFO_SATA_DEVICE | MPI2_SAS_DEVICE_INFO_SSP_TARGET),
              static_cast<U32>(MPI2_SAS_DEVICE_INFO_SATA_DEVICE));
    EXPECT_EQ(sas.Header.PageType, MPI2_CONFIG_PAGETYPE_EXTENDED);
    EXPECT_EQ(sas.Header.ExtPageType, MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE);
    // Extended pages give their length in 32-bit words in ExtPageLength, hence the factor of four.
    EXPECT_EQ(4u * sas.Header.ExtPageLength, sizeof(MPI2_CONFIG_PAGE_SAS_DEV_0));

    // The third address form names a physical disk by its device handle. Disk 2:1 has no stated
    // number, so the lookup relies on the handle alone.
    PageRead pd = ReadPage(rig, MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK, 0, 0,
                           MPI2_PHYSDISK_PGAD_FORM_DEVHANDLE | a.FindDiskAt(2, 1)->handle);
    ASSERT_EQ(pd.status, 0);
    auto page = qevsim::RecordOf<MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0>(pd.page);
    EXPECT_EQ(page.DevHandle, a.FindDiskAt(2, 1)->handle);
    EXPECT_EQ(page.PhysDiskState, MPI2_RAID_PD_STATE_OPTIMAL);
}

// Page 0 of a volume ends in one entry per member, so its length differs between volumes and the
// header step has to look at the addressed volume before it can announce it.
TEST(SimConfig, VolumePageLengthFollowsItsMembers)
{
    Rig rig(kTopology);
    PageRead three = ReadPage(rig, MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 0, 0, MPI2_RAID_VOLUME_PGAD_FORM_HANDLE | 400);
    PageRead two = ReadPage(rig, MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 0, 0, MPI2_RAID_VOLUME_PGAD_FORM_HANDLE | 330);
    // ReadPage sizes the buffer from the header reply, so these two checks are about the announced
    // length.
    EXPECT_EQ(three.page.size(), MPI2_RAIDVOL0_PAGE_LENGTH(3));
    EXPECT_EQ(two.page.size(), MPI2_RAIDVOL0_PAGE_LENGTH(2));
    auto v = qevsim::RecordOf<MPI2_CONFIG_PAGE_RAID_VOL_0>(three.page);
    EXPECT_EQ(v.NumPhysDisks, 3);
    EXPECT_EQ(v.VolumeType, MPI2_RAID_VOL_TYPE_RAID1E);
    EXPECT_EQ(v.VolumeState, MPI2_RAID_VOL_STATE_OPTIMAL);
    EXPECT_EQ(v.VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_ENABLED, static_cast<U32>(MPI2_RAIDVOL0_STATUS_FLAG_ENABLED));
    // The default size is what the library would ask for: coerced usable
    // size of the smallest member, times three, halved.
    uint64_t maxLba = (uint64_t(v.MaxLBA.High) << 32) | v.MaxLBA.Low;
    // MaxLBA is the last block's address, not the block count, hence the minus one. The integer
    // steps run left to right: 1498500000000 bytes over 512 is 2926757812 after truncation, so the
    // last block is 2926757811.
    EXPECT_EQ(maxLba, 999000000000ull * 3 / 2 / 512 - 1);

    PageRead name = ReadPage(rig, MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 1, 0, MPI2_RAID_VOLUME_PGAD_FORM_HANDLE | 400);
    auto v1 = qevsim::RecordOf<MPI2_CONFIG_PAGE_RAID_VOL_1>(name.page);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(v1.Name), 5), "three");
    // The topology gives no WWID, so a nonzero value must have come from the model.
    EXPECT_NE(v1.WWID.Low | v1.WWID.High, 0u);
}

// Checks the configuration page's counts against its own element list, then follows its volume
// handles to the volume pages.
TEST(SimConfig, RaidConfigurationAgreesWithTheOtherPages)
{
    Rig rig(kTopology);
    PageRead r = ReadPage(rig, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG, MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG);
    ASSERT_EQ(r.status, 0);
    auto c = qevsim::RecordOf<MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0>(r.page);
    EXPECT_EQ(c.NumVolumes, 2);
    // Three members of volume 400 and two of volume 330; the hot spare has its own count.
    EXPECT_EQ(c.NumPhysDisks, 5) << "members only";
    EXPECT_EQ(c.NumHotSpares, 1);
    // The loop below steps through NumElements entries, so a shorter page would take its iterators
    // past the end. That is why this check stops the test.
    ASSERT_EQ(r.page.size(), MPI2_RAIDCONFIG0_PAGE_LENGTH(c.NumElements));
    std::set<unsigned> volumes;
    unsigned members = 0;
    for (unsigned i = 0; i < c.NumElements; i++)
    {
        // Copies the page from element i onward, so the element's record sits at the front where
        // RecordOf reads it. Element 2, for example, starts two strides after ConfigElement.
        std::vector<uint8_t> at(r.page.begin() + offsetof(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, ConfigElement) +
                                    i * MPI2_RAIDCONFIG0_ELEMENT_STRIDE,
                                r.page.end());
        auto e = qevsim::RecordOf<MPI2_RAIDCONFIG0_CONFIG_ELEMENT>(at);
        // The flags word holds more than the type, so it is masked before comparing. A hot spare
        // element matches neither branch and is left out of the member count.
        unsigned type = e.ElementFlags & MPI2_RAIDCONFIG0_EFLAGS_MASK_ELEMENT_TYPE;
        if (type == MPI2_RAIDCONFIG0_EFLAGS_VOLUME_ELEMENT)
        {
            volumes.insert(e.VolDevHandle);
            // A handle listed in the configuration must also open as a volume page.
            PageRead v = ReadPage(rig, MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 0, 0,
                                  MPI2_RAID_VOLUME_PGAD_FORM_HANDLE | e.VolDevHandle);
            EXPECT_EQ(v.status, 0);
        }
        else if (type == MPI2_RAIDCONFIG0_EFLAGS_VOL_PHYS_DISK_ELEMENT)
        {
            members++;
        }
    }
    EXPECT_EQ(volumes, (std::set<unsigned>{330, 400}));
    EXPECT_EQ(members, c.NumPhysDisks);
}

// An expander stated in the topology is one more SAS device, in handle
// order, known by its device type; the index the firmware serves from and
// a search of the lists agree.
TEST(SimConfig, ExpanderIsASasDevice)
{
    Rig rig(R"({"adapters": [{"enclosures": [{"slots": 2}], "disks": 2,
                              "expanders": [{"enclosure": 1, "sasAddress": "0x5f1e7a0000000042", "phy": 4}]}]})");
    // The unindexed pass has to come first, since nothing here takes the index away again.
    for (bool indexed : {false, true})
    {
        if (indexed)
        {
            rig.model.IndexDevices();
        }
        std::vector<unsigned> devices = Walk(rig, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE, 0xFFFF,
                                             &MPI2_CONFIG_PAGE_SAS_DEV_0::DevHandle);
        // The topology states no handles, so these are the model's own numbering: the enclosure
        // processor gets 9, the two disks 10 and 11, the expander 12.
        EXPECT_EQ(devices, (std::vector<unsigned>{9, 10, 11, 12})) << "processor, disks, then the expander";
        PageRead r = ReadPage(rig, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE, MPI2_SAS_DEVICE_PGAD_FORM_HANDLE | 12);
        ASSERT_EQ(r.status, 0);
        auto page = qevsim::RecordOf<MPI2_CONFIG_PAGE_SAS_DEV_0>(r.page);
        // Compared without a mask, so a stray end device or protocol bit would fail too.
        EXPECT_EQ(page.DeviceInfo, MPI2_SAS_DEVICE_INFO_EXPANDER | MPI2_SAS_DEVICE_INFO_SMP_TARGET);
        EXPECT_EQ(page.EnclosureHandle, 1);
        EXPECT_EQ(page.PhyNum, 4);
        // The high half is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined.
        EXPECT_EQ(uint64_t(page.SASAddress.High) << 32 | page.SASAddress.Low, 0x5f1e7a0000000042ull);
    }
}

// An inactive volume may stand outside the active configuration, as one
// brought from another controller does: RAID Configuration page 0 leaves
// it and its members out, the volume pages still show it.
TEST(SimConfig, InactiveVolumeOutsideTheActiveConfiguration)
{
    Rig rig(R"({"adapters": [{"disks": 4, "volumes": [
                  {"handle": 320, "members": ["1:0", "1:1"]},
                  {"handle": 321, "inactiveStatus": 2, "activeConfig": false, "members": ["1:2", "1:3"]}]}]})");
    PageRead r = ReadPage(rig, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG, MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG);
    ASSERT_EQ(r.status, 0);
    auto c = qevsim::RecordOf<MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0>(r.page);
    EXPECT_EQ(c.NumVolumes, 1);
    EXPECT_EQ(c.NumPhysDisks, 2);
    // One volume element and its two member elements; volume 321 would have added three more.
    EXPECT_EQ(c.NumElements, 3);
    EXPECT_EQ(ReadPage(rig, MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 0, 0, MPI2_RAID_VOLUME_PGAD_FORM_HANDLE | 321).status, 0);

    // With its one volume outside the active configuration, the adapter has none to describe, and
    // the read must fail rather than return a page with zero counts.
    Rig alone(R"({"adapters": [{"disks": 2, "volumes": [
                    {"inactiveStatus": 2, "activeConfig": false, "members": ["1:0", "1:1"]}]}]})");
    EXPECT_EQ(ReadPage(alone, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG, MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG).status,
              MPI2_IOCSTATUS_CONFIG_INVALID_PAGE)
        << "no active configuration at all";
}

// The header step succeeds even when there is no configuration to read, announcing the length of a
// page with no elements. The refusal comes with the page step, so a caller cannot take a good
// header as proof that a configuration exists.
TEST(SimConfig, NoActiveConfigurationIsTheReadNotTheHeader)
{
    Rig rig(R"({"adapters": [{"disks": 2}]})");
    MpiCall header;
    header.message = ConfigMessage(MPI2_CONFIG_ACTION_PAGE_HEADER, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG,
                                   MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG);
    header.replySize = sizeof(MPI2_CONFIG_REPLY);
    Exchange h = rig.Mpi(header);
    ASSERT_EQ(h.result, 0);
    EXPECT_EQ(h.IocStatus(), 0);
    EXPECT_EQ(PageLength(h.reply), MPI2_RAIDCONFIG0_PAGE_LENGTH(0));
    PageRead r = ReadPage(rig, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG, MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG);
    EXPECT_EQ(r.status, MPI2_IOCSTATUS_CONFIG_INVALID_PAGE);
    // With no volumes, get-next ends on its first step with the same status that closes a longer
    // walk.
    EXPECT_EQ(ReadPage(rig, MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 0, 0, 0xFFFF).status, MPI2_IOCSTATUS_CONFIG_INVALID_PAGE);
}

// Without RAID support the volume page type is unknown, so the status is INVALID_TYPE. Firmware
// that has RAID but no volumes answers INVALID_PAGE to the same request. IOC page 6 stays readable
// and reports no RAID levels.
TEST(SimConfig, FirmwareWithoutRaidHasNoRaidPages)
{
    Rig rig(R"({"adapters": [{"firmware": {"ir": false}, "disks": 2}]})");
    EXPECT_EQ(ReadPage(rig, MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 0, 0, 0xFFFF).status, MPI2_IOCSTATUS_CONFIG_INVALID_TYPE);
    PageRead ioc6 = ReadPage(rig, MPI2_CONFIG_PAGETYPE_IOC, 6, 0, 0);
    ASSERT_EQ(ioc6.status, 0);
    auto p = qevsim::RecordOf<MPI2_CONFIG_PAGE_IOC_6>(ioc6.page);
    EXPECT_EQ(p.CapabilitiesFlags & MPI2_IOCPAGE6_CAP_FLAGS_RAID_LEVELS_MASK, 0u);
}

// Follows a host's read, modify and write of BIOS page 2, then checks that writes to a read-only
// page are refused.
TEST(SimConfig, BootChoiceWrittenToNvramShowsInCurrentValues)
{
    Rig rig(kTopology);
    PageRead before = ReadPage(rig, MPI2_CONFIG_PAGETYPE_BIOS, 2, 0, 0);
    ASSERT_EQ(before.status, 0);
    ASSERT_EQ(before.page.size(), sizeof(MPI2_CONFIG_PAGE_BIOS_2));
    auto page = qevsim::RecordOf<MPI2_CONFIG_PAGE_BIOS_2>(before.page);
    // The form says which member of the boot device union holds, so it has to be set together with
    // the slot number.
    page.ReqAltBootDeviceForm = MPI2_BIOSPAGE2_FORM_ENCLOSURE_SLOT;
    page.RequestedAltBootDevice.EnclosureSlot.SlotNumber = 3;

    MpiCall header;
    header.message = ConfigMessage(MPI2_CONFIG_ACTION_PAGE_HEADER, MPI2_CONFIG_PAGETYPE_BIOS, 2, 0, 0);
    header.replySize = sizeof(MPI2_CONFIG_REPLY);
    Exchange h = rig.Mpi(header);
    MpiCall write;
    // The header reply is passed on because ConfigMessage copies the page header and length from
    // it into the write request.
    write.message = ConfigMessage(MPI2_CONFIG_ACTION_PAGE_WRITE_NVRAM, MPI2_CONFIG_PAGETYPE_BIOS, 2, 0, 0, h.reply);
    write.replySize = sizeof(MPI2_CONFIG_REPLY);
    // The page goes out as request data; inSize stays 0 since a write brings no page back.
    write.out = Bytes(page);
    Exchange w = rig.Mpi(write);
    ASSERT_EQ(w.result, 0);
    EXPECT_EQ(w.IocStatus(), 0);
    // The driver must report that its model was altered by the write.
    EXPECT_TRUE(rig.driver.Changed());

    // The write named NVRAM, yet the current values must show it as well as the NVRAM copy.
    for (U8 action : {MPI2_CONFIG_ACTION_PAGE_READ_CURRENT, MPI2_CONFIG_ACTION_PAGE_READ_NVRAM})
    {
        auto after = qevsim::RecordOf<MPI2_CONFIG_PAGE_BIOS_2>(ReadPage(rig, MPI2_CONFIG_PAGETYPE_BIOS, 2, 0, 0, action).page);
        EXPECT_EQ(after.ReqAltBootDeviceForm, MPI2_BIOSPAGE2_FORM_ENCLOSURE_SLOT);
        EXPECT_EQ(after.RequestedAltBootDevice.EnclosureSlot.SlotNumber, 3);
    }

    // Read-only pages refuse writes.
    MpiCall ioc;
    Exchange ih = rig.Mpi([&] {
        MpiCall c;
        c.message = ConfigMessage(MPI2_CONFIG_ACTION_PAGE_HEADER, MPI2_CONFIG_PAGETYPE_IOC, 6, 0, 0);
        c.replySize = sizeof(MPI2_CONFIG_REPLY);
        return c;
    }());
    // The request is well formed, with a header from the firmware and a page of the right size, so
    // the refusal is about the action and not the message.
    ioc.message = ConfigMessage(MPI2_CONFIG_ACTION_PAGE_WRITE_CURRENT, MPI2_CONFIG_PAGETYPE_IOC, 6, 0, 0, ih.reply);
    ioc.out.assign(sizeof(MPI2_CONFIG_PAGE_IOC_6), 0);
    EXPECT_EQ(rig.Mpi(ioc).IocStatus(), MPI2_IOCSTATUS_CONFIG_INVALID_ACTION);
    MpiCall bad = ioc;
    // Byte 0 of a configuration request is its Action. The rest of the message stays as it was.
    bad.message[0] = 0x09;
    EXPECT_EQ(rig.Mpi(bad).IocStatus(), MPI2_IOCSTATUS_CONFIG_INVALID_ACTION);
}

// The log page grows with its entries, and the host empties it by writing the page back with an
// entry count of zero.
TEST(SimConfig, LogPageCarriesItsEntriesAndClears)
{
    Rig rig(kTopology);
    PageRead r = ReadPage(rig, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_LOG, 0);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.page.size(), MPI2_LOG_0_PAGE_LENGTH(2));
    auto log = qevsim::RecordOf<MPI2_CONFIG_PAGE_LOG_0>(r.page);
    EXPECT_EQ(log.NumLogEntries, 2);
    EXPECT_EQ(log.LogEntry[0].TimeStamp.Low, 77u);
    EXPECT_EQ(log.LogEntry[0].LogEntryQualifier, 3);
    // The data string is read as hex pairs: "01020304" gives byte 0 the value 1 and byte 3 the
    // value 4.
    EXPECT_EQ(log.LogEntry[0].LogData[0], 1);
    EXPECT_EQ(log.LogEntry[0].LogData[3], 4);

    log.NumLogEntries = 0;
    MpiCall header;
    header.message = ConfigMessage(MPI2_CONFIG_ACTION_PAGE_HEADER, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_LOG, 0);
    header.replySize = sizeof(MPI2_CONFIG_REPLY);
    Exchange h = rig.Mpi(header);
    MpiCall clear;
    clear.message = ConfigMessage(MPI2_CONFIG_ACTION_PAGE_WRITE_CURRENT, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_LOG, 0, h.reply);
    clear.out = r.page;
    // Copies just the part before the entries, so the page keeps its full length and both old
    // entries, and the zero count is what asks for the clearing.
    memcpy(clear.out.data(), &log, offsetof(MPI2_CONFIG_PAGE_LOG_0, LogEntry));
    EXPECT_EQ(rig.Mpi(clear).IocStatus(), 0);
    PageRead after = ReadPage(rig, kExt, 0, MPI2_CONFIG_EXTPAGETYPE_LOG, 0);
    EXPECT_EQ(after.page.size(), MPI2_LOG_0_PAGE_LENGTH(0));
    // Peeks at the one field because a page without entries is shorter than the whole record,
    // which has room for an entry.
    EXPECT_EQ(QEVSIM_PEEK(after.page, MPI2_CONFIG_PAGE_LOG_0, NumLogEntries), 0);
}

// Values stated in the JSON must arrive unchanged in the pages that carry them, hex strings as
// numbers. The adapter has no disks or volumes stated, so these pages do not depend on any.
TEST(SimConfig, SettingsPagesCarryTheModel)
{
    Rig rig(R"({"adapters": [{"settings": {"ioUnit1Flags": "0x40", "pciSlot": 7, "manufacturing4Flags": "0x00018000",
                                            "oemIdentifier": 4, "genericFlags0": "0x00020104"},
                               "raid": {"maxGlobalHotSpares": 1, "maxPhysDisks": 12, "maxVolumes": 3}}]})");
    auto io1 = qevsim::RecordOf<MPI2_CONFIG_PAGE_IO_UNIT_1>(ReadPage(rig, MPI2_CONFIG_PAGETYPE_IO_UNIT, 1, 0, 0).page);
    // The flags are compared whole, so a bit the settings did not state would fail the test.
    EXPECT_EQ(io1.Flags, static_cast<U32>(MPI2_IOUNITPAGE1_DISABLE_IR));
    // An ordinary page keeps its length in the one-byte PageLength, again in 32-bit words.
    EXPECT_EQ(4u * io1.Header.PageLength, sizeof io1);
    auto ioc1 = qevsim::RecordOf<MPI2_CONFIG_PAGE_IOC_1>(ReadPage(rig, MPI2_CONFIG_PAGETYPE_IOC, 1, 0, 0).page);
    EXPECT_EQ(ioc1.PCISlotNum, 7);
    auto ioc6 = qevsim::RecordOf<MPI2_CONFIG_PAGE_IOC_6>(ReadPage(rig, MPI2_CONFIG_PAGETYPE_IOC, 6, 0, 0).page);
    EXPECT_EQ(ioc6.MaxGlobalHotSpares, 1);
    EXPECT_EQ(ioc6.MaxPhysDisks, 12);
    EXPECT_EQ(ioc6.MaxVolumes, 3);
    auto m4 = qevsim::RecordOf<MPI2_CONFIG_PAGE_MAN_4>(ReadPage(rig, MPI2_CONFIG_PAGETYPE_MANUFACTURING, 4, 0, 0).page);
    EXPECT_EQ(m4.Flags, 0x00018000u);
    auto m10 = qevsim::RecordOf<IOC_CONFIG_PAGE_MFG_PAGE_10>(ReadPage(rig, MPI2_CONFIG_PAGETYPE_MANUFACTURING, 10, 0, 0).page);
    EXPECT_EQ(m10.OEMIdentifier, IOC_MFG10_OEM_ID_YOR);
    EXPECT_EQ(m10.GenericFlags0, 0x00020104u);
    // The settings say nothing about this page, so its length is what is checked.
    EXPECT_EQ(ReadPage(rig, MPI2_CONFIG_PAGETYPE_IO_UNIT, 7, 0, 0).page.size(), sizeof(MPI2_CONFIG_PAGE_IO_UNIT_7));
}

}  // namespace
