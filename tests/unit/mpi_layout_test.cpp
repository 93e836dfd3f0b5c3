/*
 * Layout checks of the MPI declarations that static assertions cannot make:
 * elements past the first of a variable-length page, written through the
 * structure as the firmware fills them and found at the byte offsets the
 * library reads; the host-order U64 pair and version word; and the
 * big-endian accessors on SCSI capacity data.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "keldru_endian.h"
#include "mpi2_tool.h"

namespace {

/* A little-endian field of Width bytes (1 or 2) read from the raw page. */
unsigned RawField(const std::vector<U8> &Bytes, size_t Offset, unsigned Width)
{
    return Width == 1 ? Bytes.at(Offset) : Bytes.at(Offset) | (Bytes.at(Offset + 1) << 8);
}

/* One variable-length record: its length for n elements, and a writer that
 * stores Tag into element i's key field through the structure. */
struct VariableLengthCase
{
    const char *Name;
    size_t (*Length)(unsigned Count);
    void (*WriteKey)(U8 *Page, unsigned Index, U16 Tag);
    size_t FirstKeyOffset;          /* key field of element 0 */
    unsigned Width;                 /* key field width in bytes */
    size_t Stride;
};

const VariableLengthCase kVariableLengthCases[] = {
    { "RAID Volume page 0 member number",
      [](unsigned n) -> size_t { return MPI2_RAIDVOL0_PAGE_LENGTH(n); },
      [](U8 *p, unsigned i, U16 tag) {
          reinterpret_cast<PTR_MPI2_CONFIG_PAGE_RAID_VOL_0>(p)->PhysDisk[i].PhysDiskNum = static_cast<U8>(tag);
      },
      40 + 2, 1, MPI2_RAIDVOL0_PHYSDISK_STRIDE },
    { "RAID Physical Disk page 1 path flags",
      [](unsigned n) -> size_t { return MPI2_RAIDPHYSDISK1_PAGE_LENGTH(n); },
      [](U8 *p, unsigned i, U16 tag) {
          reinterpret_cast<PTR_MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1>(p)->PhysicalDiskPath[i].Flags = tag;
      },
      12 + 22, 2, MPI2_RAIDPHYSDISK1_PATH_STRIDE },
    { "RAID Physical Disk page 1 path handle",
      [](unsigned n) -> size_t { return MPI2_RAIDPHYSDISK1_PAGE_LENGTH(n); },
      [](U8 *p, unsigned i, U16 tag) {
          reinterpret_cast<PTR_MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1>(p)->PhysicalDiskPath[i].DevHandle = tag;
      },
      12, 2, MPI2_RAIDPHYSDISK1_PATH_STRIDE },
    { "RAID Configuration page 0 volume handle",
      [](unsigned n) -> size_t { return MPI2_RAIDCONFIG0_PAGE_LENGTH(n); },
      [](U8 *p, unsigned i, U16 tag) {
          reinterpret_cast<PTR_MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0>(p)->ConfigElement[i].VolDevHandle = tag;
      },
      48 + 2, 2, MPI2_RAIDCONFIG0_ELEMENT_STRIDE },
    { "Log page 0 entry sequence",
      [](unsigned n) -> size_t { return MPI2_LOG_0_PAGE_LENGTH(n); },
      [](U8 *p, unsigned i, U16 tag) {
          reinterpret_cast<PTR_MPI2_CONFIG_PAGE_LOG_0>(p)->LogEntry[i].LogSequence = tag;
      },
      20 + 12, 2, MPI2_LOG_0_ENTRY_STRIDE },
    { "SAS IO Unit page 5 PHY settings",
      [](unsigned n) -> size_t { return MPI2_SASIOUNIT5_PAGE_LENGTH(n); },
      [](U8 *p, unsigned i, U16 tag) {
          reinterpret_cast<PTR_MPI2_CONFIG_PAGE_SAS_IO_UNIT_5>(p)->SASPhyPowerManagementSettings[i].PhyNum =
              static_cast<U8>(tag);
      },
      16, 1, MPI2_SASIOUNIT5_PHY_STRIDE },
    { "volume creation member handle",
      [](unsigned n) -> size_t { return MPI2_RAID_VOLUME_CREATION_LENGTH(n); },
      [](U8 *p, unsigned i, U16 tag) {
          reinterpret_cast<PTR_MPI2_RAID_VOLUME_CREATION_STRUCT>(p)->PhysDisk[i].PhysDiskDevHandle = tag;
      },
      46, 2, MPI2_RAID_VOLUME_CREATION_PHYSDISK_STRIDE },
};

TEST(MpiLayout, VariableLengthElementsLandAtTheirStride)
{
    const unsigned kCount = 10;
    for (const VariableLengthCase &c : kVariableLengthCases) {
        SCOPED_TRACE(c.Name);
        const size_t length = c.Length(kCount);
        EXPECT_EQ(0u, length % 4) << "page lengths are whole words";
        EXPECT_EQ(c.Length(1) + (kCount - 1) * c.Stride, length);

        std::vector<U8> page(length, 0);
        for (unsigned i = 0; i < kCount; ++i)
            c.WriteKey(page.data(), i, static_cast<U16>(0xA5C0 + i));

        const unsigned mask = c.Width == 1 ? 0xFFu : 0xFFFFu;
        for (unsigned i = 0; i < kCount; ++i)
            EXPECT_EQ((0xA5C0 + i) & mask, RawField(page, c.FirstKeyOffset + i * c.Stride, c.Width))
                << "element " << i;
        /* The last element's key lies inside the page length. */
        EXPECT_LE(c.FirstKeyOffset + (kCount - 1) * c.Stride + c.Width, length);
    }
}

TEST(MpiLayout, HostOrderFieldsKeepTheirLittleEndianBytes)
{
    std::vector<U8> bytes(sizeof(MPI2_CONFIG_PAGE_SAS_DEV_0), 0);
    PTR_MPI2_CONFIG_PAGE_SAS_DEV_0 dev = reinterpret_cast<PTR_MPI2_CONFIG_PAGE_SAS_DEV_0>(bytes.data());
    dev->SASAddress.Low = 0x12345678u;
    dev->SASAddress.High = 0x5000C500u;

    const U8 expected[8] = { 0x78, 0x56, 0x34, 0x12, 0x00, 0xC5, 0x00, 0x50 };
    EXPECT_EQ(0, memcmp(expected, &bytes[12], sizeof(expected)));
    uint64_t address = 0;
    memcpy(&address, &bytes[12], sizeof(address));
    EXPECT_EQ(0x5000C50012345678ull, address);

    MPI2_VERSION_UNION version;
    version.Word = 0x0E010302u;
    EXPECT_EQ(14, version.Struct.Major);
    EXPECT_EQ(1, version.Struct.Minor);
    EXPECT_EQ(3, version.Struct.Unit);
    EXPECT_EQ(2, version.Struct.Dev);
}

TEST(MpiLayout, BigEndianAccessorsReadCapacityData)
{
    /* READ CAPACITY(16): last LBA in bytes 0-7, block length in 8-11. */
    U8 capacity16[32] = {};
    PutBe64(capacity16, 0x00000001D1C0BEAFull);
    PutBe32(capacity16 + 8, 4096);
    const U8 wire[12] = { 0x00, 0x00, 0x00, 0x01, 0xD1, 0xC0, 0xBE, 0xAF, 0x00, 0x00, 0x10, 0x00 };
    EXPECT_EQ(0, memcmp(wire, capacity16, sizeof(wire)));
    EXPECT_EQ(0x00000001D1C0BEAFull, GetBe64(capacity16));
    EXPECT_EQ(4096u, GetBe32(capacity16 + 8));

    /* READ CAPACITY(10) reporting a disk too large for 32 bits. */
    const U8 capacity10[8] = { 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00 };
    EXPECT_EQ(0xFFFFFFFFu, GetBe32(capacity10));
    EXPECT_EQ(512u, GetBe32(capacity10 + 4));

    /* A VPD page length in bytes 2-3. */
    U8 vpd[8] = { 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
    PutBe16(vpd + 2, 200);
    EXPECT_EQ(0x00, vpd[2]);
    EXPECT_EQ(0xC8, vpd[3]);
    EXPECT_EQ(200, GetBe16(vpd + 2));
}

} // namespace
