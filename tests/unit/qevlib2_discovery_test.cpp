// Discovery's pure rules: the node and family filters of the discovery
// flags, the BIOS version carried by a PCI expansion-ROM image, the bounds
// kept when reading lists out of firmware and device data, and the
// translation of volume and physical-disk flags into the public records.
#include "QevLib2DeviceIds.h"
#include "QevLib2Discovery.h"
#include "QevLib2Scsi.h"
#include "qev_ioctl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Rows that use this word expect it to act as a family filter for SAS3: of the IDs tried below,
// only 0x0300 and 0x0329 pass it, and the QEV2CTL and KUVRACTL nodes are turned away.
constexpr U32 kCommandLayerFlags = 0x84000202u;

// ---------------------------------------------------------------------------
// Node filter

struct NodeCase
{
    U32 flags;
    const char *path;
    BOOLEAN admitted;
};

// The path alone decides nothing: QEV2CTL is refused under kCommandLayerFlags but admitted once
// the SAS2 or PCIESSD bit is set beside the filter flag. QEV2CTL_WD is admitted even when the
// filter flag stands with no family bit, so that row keeps the node from being tied to a family.
TEST(DiscoveryFilters, NodeFilterFollowsTheFamilyFlags)
{
    const NodeCase cases[] = {
        { kCommandLayerFlags, DRIVER_NODE_QEV2CTL_WD, TRUE },
        { kCommandLayerFlags, DRIVER_NODE_QEV2CTL, FALSE },
        { kCommandLayerFlags, DRIVER_NODE_KUVRACTL, FALSE },
        { kCommandLayerFlags, DRIVER_NODE_QEV3CTL, TRUE },
        { QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER | QEVLIB2_DISC_FLAG_PCIESSD, DRIVER_NODE_QEV2CTL, TRUE },
        { QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER | QEVLIB2_DISC_FLAG_FAMILY_SAS2, DRIVER_NODE_QEV2CTL, TRUE },
        { QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER | QEVLIB2_DISC_FLAG_FAMILY_SAS2, DRIVER_NODE_QEV3CTL, FALSE },
        { QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER | QEVLIB2_DISC_FLAG_FAMILY_OEM_RAIDMODE, DRIVER_NODE_KUVRACTL, TRUE },
        { QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER, DRIVER_NODE_QEV2CTL_WD, TRUE },
        // Without the filter flag every node is opened, whatever the family bits.
        { QEVLIB2_DISC_FLAG_FAMILY_SAS3, DRIVER_NODE_KUVRACTL, TRUE },
        { 0, DRIVER_NODE_QEV2CTL, TRUE },
    };
    for (const NodeCase &c : cases)
    {
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the message
        // names the row by its flags and node because the table has no case names.
        EXPECT_EQ(IsControlNodeAdmitted(c.flags, c.path), c.admitted)
            << std::hex << "flags 0x" << c.flags << " node " << c.path;
    }
}

// ---------------------------------------------------------------------------
// Family filter

struct FamilyCase
{
    U32 flags;
    U32 deviceId;
    BOOLEAN kept;
};

// Two device IDs overlap on purpose: QEVLIB2_NIMBRA_CHIP_DEVICE_ID passes under both the SAS2 and
// the PCIESSD bit, while QEVLIB2_NIMBRA_DEVICE_ID passes under PCIESSD only. An ID of no family is
// dropped as soon as the filter flag is set, and kept without it.
TEST(DiscoveryFilters, FamilyFilterKeepsOnlyTheFamiliesAskedFor)
{
    const U32 sas3First = 0x0300;
    const U32 sas3Last = 0x0329;
    // Entries 2 and 0 of the library's table are picked by position, so reordering that table can
    // change which family these IDs stand for; the assertions below catch that.
    const U32 sas2 = gQevLib2DeviceIdTable[2].PciDeviceId;
    const U32 oem = gQevLib2DeviceIdTable[0].PciDeviceId;
    const U32 unknown = 0x7777;
    // ASSERT stops the test here if an ID is not in the family its name says, since the rows
    // further down would then fail for a reason unrelated to the filter.
    ASSERT_EQ(QevLib2DeviceFamily(sas3First), QevLib2FamilySas3);
    ASSERT_EQ(QevLib2DeviceFamily(sas3Last), QevLib2FamilySas3);
    ASSERT_EQ(QevLib2DeviceFamily(sas2), QevLib2FamilySas2);
    ASSERT_EQ(QevLib2DeviceFamily(oem), QevLib2FamilyOemRaidMode);
    ASSERT_EQ(QevLib2DeviceFamily(unknown), QevLib2FamilyNone);

    // Each of these three words pairs the filter flag with a single family bit, so a row shows the
    // effect of that bit alone.
    const U32 sas2Only = QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER | QEVLIB2_DISC_FLAG_FAMILY_SAS2;
    const U32 flashOnly = QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER | QEVLIB2_DISC_FLAG_PCIESSD;
    const U32 oemOnly = QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER | QEVLIB2_DISC_FLAG_FAMILY_OEM_RAIDMODE;
    const FamilyCase cases[] = {
        { kCommandLayerFlags, sas3First, TRUE },
        { kCommandLayerFlags, sas3Last, TRUE },
        { kCommandLayerFlags, sas2, FALSE },
        { kCommandLayerFlags, QEVLIB2_NIMBRA_CHIP_DEVICE_ID, FALSE },
        { kCommandLayerFlags, QEVLIB2_NIMBRA_DEVICE_ID, FALSE },
        { kCommandLayerFlags, oem, FALSE },
        { kCommandLayerFlags, unknown, FALSE },
        { sas2Only, sas2, TRUE },
        { sas2Only, QEVLIB2_NIMBRA_CHIP_DEVICE_ID, TRUE },
        { sas2Only, QEVLIB2_NIMBRA_DEVICE_ID, FALSE },
        { sas2Only, sas3First, FALSE },
        { flashOnly, QEVLIB2_NIMBRA_CHIP_DEVICE_ID, TRUE },
        { flashOnly, QEVLIB2_NIMBRA_DEVICE_ID, TRUE },
        { flashOnly, sas2, FALSE },
        { oemOnly, oem, TRUE },
        { oemOnly, sas2, FALSE },
        // Without the filter flag every answering adapter is kept.
        { QEVLIB2_DISC_FLAG_FAMILY_SAS3, unknown, TRUE },
        { 0, sas2, TRUE },
    };
    for (const FamilyCase &c : cases)
    {
        EXPECT_EQ(IsAdapterFamilyAdmitted(c.flags, c.deviceId), c.kept)
            << std::hex << "flags 0x" << c.flags << " device 0x" << c.deviceId;
    }
}

// Rows sit on both sides of the run limits: 0x0307 in and 0x0308 out, 0x031F out and 0x0320 in,
// 0x0329 in and 0x032A out. Treating the two runs as one range from 0x0300 to 0x0329 would fail on
// 0x0308 and 0x031F.
TEST(DiscoveryFilters, Mpi25FormsFollowTheTwoSas3Runs)
{
    // The runs are 0x0300-0x0307 and 0x0320-0x0329; their neighbours, the
    // other families and unknown IDs use the older forms.
    const struct { U32 deviceId; BOOLEAN usesMpi25; } cases[] = {
        { 0x0300, TRUE }, { 0x0304, TRUE }, { 0x0307, TRUE }, { 0x0308, FALSE },
        { 0x031F, FALSE }, { 0x0320, TRUE }, { 0x0329, TRUE }, { 0x032A, FALSE },
        { 0x0211, FALSE }, { QEVLIB2_NIMBRA_CHIP_DEVICE_ID, FALSE },
        { QEVLIB2_NIMBRA_DEVICE_ID, FALSE }, { 0x0A10, FALSE }, { 0x7777, FALSE },
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(QevLib2UsesMpi25(c.deviceId), c.usesMpi25) << std::hex << "device 0x" << c.deviceId;
    }
}

// ---------------------------------------------------------------------------
// BIOS image version

struct RomImage
{
    // The defaults describe an image that yields version 0x08110207; a test changes one field and
    // so knows which rule made the result differ.
    U32 size = 0x200;
    U32 pciData = 0x40;         // offset of the PCI data structure
    // Stored low byte first, so 0xAA55 becomes the bytes 55 AA at the start of the image.
    U16 signature = 0xAA55;
    // Decides where the version bytes go: directly after 24 bytes of structure for revisions up to
    // 2, after 28 for later ones.
    U8 structureRevision = 3;
    U8 codeType = 0;
    // Forms the upper 16 bits of the expected version; the two version bytes form the lower 16,
    // giving 0x0811, 0x02, 0x07.
    U16 codeRevision = 0x0811;
    U8 versionBytes[2] = { 0x02, 0x07 };

    // Lays the fields out in a zero-filled image. Writes that fall outside the image are dropped,
    // which lets a test place the structure at 0x1F0 or 0xFFF0 without the builder itself
    // overrunning the vector.
    std::vector<U8> Build() const
    {
        std::vector<U8> image(size, 0);
        auto put16 = [&](U32 offset, U16 value) {
            // Both bytes must fit or neither is written, so a 16-bit field is never left half in
            // the image.
            if (offset + 2 <= image.size())
            {
                image[offset] = (U8)value;
                image[offset + 1] = (U8)(value >> 8);
            }
        };
        auto put8 = [&](U32 offset, U8 value) {
            if (offset < image.size())
            {
                image[offset] = value;
            }
        };
        put16(0, signature);
        // The offset is stored in 16 bits; the largest one used in these tests, 0xFFF0, still
        // fits, so the cast loses nothing.
        put16(0x18, (U16)pciData);
        put8(pciData + 0, 'P');
        put8(pciData + 1, 'C');
        put8(pciData + 2, 'I');
        put8(pciData + 3, 'R');
        put8(pciData + 12, structureRevision);
        put16(pciData + 18, codeRevision);
        put8(pciData + 20, codeType);
        // No length is written into the image, so the reader has to arrive at the same 24 or 28
        // from the revision. With the defaults the version bytes land at 0x40 + 28 = 0x5C.
        const U32 length = structureRevision <= 2 ? 24 : 28;
        put8(pciData + length, versionBytes[0]);
        put8(pciData + length + 1, versionBytes[1]);
        return image;
    }
};

TEST(BiosImageVersion, VersionFollowsThePciDataStructure)
{
    RomImage rev3;
    std::vector<U8> image = rev3.Build();
    EXPECT_EQ(ExtractBiosVersion(image.data(), (U32)image.size()), 0x08110207u);

    // Revision 2 and earlier: a 24-byte structure; the bytes at 28 are not read.
    RomImage rev2;
    rev2.structureRevision = 2;
    image = rev2.Build();
    // Offset 0x5C is where a revision 3 image keeps its version; the real bytes are at 0x58 here.
    // Reading the wrong place would give 0x0811EE00.
    image[rev2.pciData + 28] = 0xEE;
    EXPECT_EQ(ExtractBiosVersion(image.data(), (U32)image.size()), 0x08110207u);
}

// Every row spoils one thing in an otherwise valid image, and zero is the single answer for "no
// version", whatever the cause.
TEST(BiosImageVersion, ImagesThatAreNotVersionedBiosImagesGiveZero)
{
    struct Case
    {
        const char *what;
        RomImage rom;
        U32 passedSize;     // 0: the whole image
    };
    // The sizes sit near the limits: reading the 16-bit offset at 0x18 takes 0x1A bytes, so 0x19
    // is one short. A 28-byte structure at 0x1F0 would end at 0x20C, past 0x200. At 0x200 - 28 the
    // structure just fits, but its two version bytes would start at 0x200.
    std::vector<Case> cases;
    { Case c{ "bytes 0-1 not 55 AA", {}, 0 }; c.rom.signature = 0xAA56; cases.push_back(c); }
    { Case c{ "code type not 0", {}, 0 }; c.rom.codeType = 1; cases.push_back(c); }
    { Case c{ "image too short for the data offset", {}, 0x19 }; cases.push_back(c); }
    { Case c{ "data structure past the end", {}, 0 }; c.rom.pciData = 0x1F0; cases.push_back(c); }
    { Case c{ "data structure offset far beyond the image", {}, 0 }; c.rom.pciData = 0xFFF0; cases.push_back(c); }
    { Case c{ "version bytes past the end", {}, 0 }; c.rom.pciData = 0x200 - 28; cases.push_back(c); }
    for (const Case &c : cases)
    {
        std::vector<U8> image = c.rom.Build();
        // A shortened size is only told to the function; the buffer behind it keeps its full
        // length, so the result has to come from respecting the size argument.
        U32 size = c.passedSize ? c.passedSize : (U32)image.size();
        EXPECT_EQ(ExtractBiosVersion(image.data(), size), 0u) << c.what;
    }
    // A null image gives zero even though the size passed with it is not zero.
    EXPECT_EQ(ExtractBiosVersion(nullptr, 0x200), 0u);
}

TEST(BiosImageVersion, VersionBytesEndingExactlyAtTheImageEndAreRead)
{
    RomImage rom;
    // Puts the structure at 0x1E2, so the version bytes occupy 0x1FE and 0x1FF, the last two of
    // the image. Moving it two bytes further is the failing row of the test above; together they
    // fix the bound exactly.
    rom.pciData = 0x200 - 30;   // 28-byte structure, then the two bytes
    std::vector<U8> image = rom.Build();
    EXPECT_EQ(ExtractBiosVersion(image.data(), (U32)image.size()), 0x08110207u);
}

// ---------------------------------------------------------------------------
// VPD page 0x00

TEST(VpdSupportedPages, SearchStaysWithinTheListAndTheData)
{
    // Layout the search relies on: byte 1 holds the page code, byte 3 the list length, and the
    // listed codes start at byte 4. Here the list is bytes 4 to 6.
    U8 data[QEVLIB2_VPD_DATA_LENGTH] = {};
    data[1] = 0x00;
    data[3] = 3;
    data[4] = 0x00;
    data[5] = 0x80;
    data[6] = 0xB1;
    EXPECT_TRUE(VpdPageListed(data, sizeof data, 0xB1));
    EXPECT_FALSE(VpdPageListed(data, sizeof data, 0x83));

    // The page length bounds the list: a code after it is not listed.
    data[3] = 2;
    // Length 2 ends the list at byte 5, although 0xB1 still stands in byte 6.
    EXPECT_FALSE(VpdPageListed(data, sizeof data, 0xB1));

    // A page length of 0 lists nothing.
    data[3] = 0;
    // Byte 4 does hold 0x00, so only the length check can make this answer FALSE.
    EXPECT_FALSE(VpdPageListed(data, sizeof data, 0x00));

    // A page length beyond the data read: only the bytes read are searched.
    memset(data, 0, sizeof data);
    // Length 0xFF claims codes up to byte 258, more than either short read supplies. With 10 bytes
    // the code at index 12 is out of reach; with 13 it is the last byte searched.
    data[3] = 0xFF;
    data[12] = 0xB1;
    EXPECT_FALSE(VpdPageListed(data, 10, 0xB1));
    EXPECT_TRUE(VpdPageListed(data, 13, 0xB1));
    data[254] = 0x83;
    EXPECT_TRUE(VpdPageListed(data, sizeof data, 0x83));
}

// ---------------------------------------------------------------------------
// RAID Physical Disk page 1 paths

TEST(PhysDiskPaths, UsablePathsAreThoseNeitherInvalidNorBrokenWithinThePage)
{
    // Two of the four paths count as usable: the one with no flags and the one with 0x0004, a bit
    // that marks neither an invalid nor a broken path.
    const U16 flags[] = { 0x0000, MPI2_RAID_PHYSDISK1_FLAG_INVALID, MPI2_RAID_PHYSDISK1_FLAG_BROKEN, 0x0004 };
    const U32 pathCount = sizeof flags / sizeof flags[0];
    std::vector<U8> page(MPI2_RAIDPHYSDISK1_PAGE_LENGTH(pathCount), 0);
    page[offsetof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, NumPhysDiskPaths)] = pathCount;
    for (U32 i = 0; i < pathCount; i++)
    {
        // The length of a page holding i paths is also the offset of path i, so the same macro
        // serves as size and as position.
        U32 at = MPI2_RAIDPHYSDISK1_PAGE_LENGTH(i) + offsetof(MPI2_RAIDPHYSDISK1_PATH, Flags);
        memcpy(&page[at], &flags[i], sizeof flags[i]);
    }
    auto *ptrPage = reinterpret_cast<const MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1 *>(page.data());
    EXPECT_EQ(CountUsablePhysDiskPaths(ptrPage, (U32)page.size()), 2);

    // A count beyond what the page holds: only the paths within it count.
    page[offsetof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, NumPhysDiskPaths)] = 200;
    // The claimed 200 paths are cut to the four the buffer holds, which gives the same count as
    // before.
    EXPECT_EQ(CountUsablePhysDiskPaths(ptrPage, (U32)page.size()), 2);
    EXPECT_EQ(CountUsablePhysDiskPaths(ptrPage, MPI2_RAIDPHYSDISK1_PAGE_LENGTH(1)), 1);
    // One byte less than a whole path makes that path not count at all; a partly read path is
    // never judged by its flags.
    EXPECT_EQ(CountUsablePhysDiskPaths(ptrPage, MPI2_RAIDPHYSDISK1_PAGE_LENGTH(1) - 1), 0);
    EXPECT_EQ(CountUsablePhysDiskPaths(ptrPage, 4), 0);
}

// ---------------------------------------------------------------------------
// Volume records

TEST(VolumeRecord, MpiVolumeTypesTranslateOneToOneOrToUnknown)
{
    // Known codes are not contiguous: 3 and 4 lie between 2 and 5 yet translate to unknown, so a
    // plain upper-limit check would not do. Codes 1 and 2 map to RAID1E and RAID1 in that order.
    const struct { U8 mpi; QEVLIB2_RAID_VOLUME_TYPE type; } cases[] = {
        { 0, QevLib2RaidVolumeTypeRaid0 }, { 1, QevLib2RaidVolumeTypeRaid1E },
        { 2, QevLib2RaidVolumeTypeRaid1 }, { 5, QevLib2RaidVolumeTypeRaid10 },
        { 3, QevLib2RaidVolumeTypeUnknown }, { 4, QevLib2RaidVolumeTypeUnknown },
        { 0xFF, QevLib2RaidVolumeTypeUnknown },
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(TranslateMpiVolumeType(c.mpi), c.type) << "MPI type " << (int)c.mpi;
    }
}

TEST(VolumeRecord, EachStatusFlagSetsItsFieldAndMirroringIsOneOfTwo)
{
    // Pointers to members let one loop check every flag against every field in the table.
    // RAID1EOffsetMirroring is left out because it has no flag of its own here and follows from
    // the absence of 0x10.
    const struct { U32 flag; BOOLEAN QEVLIB2_RAID_VOLUME_STATUS::*field; } cases[] = {
        { 0x00100000, &QEVLIB2_RAID_VOLUME_STATUS::DataScrubAllowed },
        { 0x00080000, &QEVLIB2_RAID_VOLUME_STATUS::ConsistencyCheckInProgress },
        { 0x00040000, &QEVLIB2_RAID_VOLUME_STATUS::OnlineCapacityExpansionInProgress },
        { 0x00020000, &QEVLIB2_RAID_VOLUME_STATUS::BackgroundInitInProgress },
        { 0x00000008, &QEVLIB2_RAID_VOLUME_STATUS::BadBlockTableFull },
        { 0x00000010, &QEVLIB2_RAID_VOLUME_STATUS::RAID1EAdjacentMirroring },
        { 0x00000004, &QEVLIB2_RAID_VOLUME_STATUS::VolumeInactive },
        { 0x00010000, &QEVLIB2_RAID_VOLUME_STATUS::ResyncInProgress },
        { 0x00000002, &QEVLIB2_RAID_VOLUME_STATUS::VolumeQuiesced },
        { 0x00000001, &QEVLIB2_RAID_VOLUME_STATUS::VolumeEnabled },
        { 0x02000000, &QEVLIB2_RAID_VOLUME_STATUS::ResyncPending },
        { 0x01000000, &QEVLIB2_RAID_VOLUME_STATUS::BackgroundInitPending },
        { 0x00800000, &QEVLIB2_RAID_VOLUME_STATUS::MakeDataConsistentPending },
        { 0x00400000, &QEVLIB2_RAID_VOLUME_STATUS::UserConsistentPending },
        { 0x00200000, &QEVLIB2_RAID_VOLUME_STATUS::MakeDataConsistentInProgress },
        { 0x00000040, &QEVLIB2_RAID_VOLUME_STATUS::OnlineCapacityExpansionAllowed },
        { 0x00000020, &QEVLIB2_RAID_VOLUME_STATUS::BackgroundInitComplete },
        { 0x00000080, &QEVLIB2_RAID_VOLUME_STATUS::VolumeNotConsistent },
    };
    for (const auto &c : cases)
    {
        QEVLIB2_RAID_VOLUME_STATUS status;
        // Filling with 0xA5 makes a field that the function forgets to write differ from both TRUE
        // and FALSE.
        memset(&status, 0xA5, sizeof status);
        // One flag is passed at a time, with 5 as the raw volume state, which must come out as
        // optimal.
        FillRaidVolumeStatusFlags(&status, 5, c.flag);
        EXPECT_EQ(status.Size, sizeof status);
        EXPECT_EQ(status.VolumeState, QevLib2RaidVolStateOptimal);
        // Comparing all fields, not just the expected one, catches a flag that sets a second field
        // or two flags that are swapped.
        for (const auto &other : cases)
        {
            EXPECT_EQ(status.*(other.field), other.flag == c.flag ? TRUE : FALSE)
                << std::hex << "flag 0x" << c.flag << " field of 0x" << other.flag;
        }
        // Offset mirroring is reported whenever adjacent mirroring is not.
        EXPECT_EQ(status.RAID1EOffsetMirroring, c.flag == 0x10 ? FALSE : TRUE) << std::hex << c.flag;
    }
}

TEST(PhysDiskRecord, StatusFieldsFollowPage0AndPreviousOptimalIsInverted)
{
    MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 page;
    memset(&page, 0, sizeof page);
    page.PhysDiskState = MPI2_RAID_PD_STATE_OFFLINE;
    page.OfflineReason = MPI2_PHYSDISK0_OFFLINE_REQUESTED;
    page.IncompatibleReason = MPI2_PHYSDISK0_INCOMPATIBLE_MEDIA_TYPE;
    // The word carries a bit for each of the six directly copied fields and leaves out the "not
    // optimal previously" bit, so PreviousStateOptimal must read TRUE along with the rest.
    page.PhysDiskStatusFlags = 0x20 | 0x10 | 0x04 | 0x02 | 0x01 | 0x40;
    QEVLIB2_RAID_PHYSDISK_STATUS status;
    FillRaidPhysDiskStatus(&status, &page);
    // A literal 44 pins the size of the public record, so a change in its layout shows up here.
    EXPECT_EQ(status.Size, 44u);
    EXPECT_EQ(status.PhysDiskState, QevLib2PhysDiskStateOffline);
    EXPECT_EQ(status.PhysDiskOfflineReason, QevLib2PhysDiskOfflineRequested);
    EXPECT_EQ(status.PhysDiskIncompatibleReason, QevLib2PhysDiskIncompatibleMediaType);
    EXPECT_TRUE(status.OCETarget);
    EXPECT_TRUE(status.WriteCacheEnabled);
    EXPECT_TRUE(status.PreviousStateOptimal);
    EXPECT_TRUE(status.InactiveVolMember);
    EXPECT_TRUE(status.DiskQuiesced);
    EXPECT_TRUE(status.OutOfSync);
    EXPECT_TRUE(status.NotCertified);

    // Now only the inverted bit is set. The same record is filled again, so TRUE values left from
    // the first call must be overwritten with FALSE.
    page.PhysDiskStatusFlags = MPI2_PHYSDISK0_STATUS_FLAG_NOT_OPTIMAL_PREVIOUS;
    FillRaidPhysDiskStatus(&status, &page);
    EXPECT_FALSE(status.PreviousStateOptimal);
    EXPECT_FALSE(status.OCETarget);
    EXPECT_FALSE(status.NotCertified);
}

}  // namespace
