/*
 * Library frame: state record, handle numbering, the entry lists with their
 * lookups, counts, removals and validations, and the small helpers.
 *
 * The fixture builds adapters the way discovery does: every adapter first,
 * then, adapter by adapter, its devices, its volumes each followed by its
 * members, and its hot spares, all through the library's own add and
 * header operations.
 */
#include "QevLib2Internal.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

// Describes one device entry to build: the firmware handle that searches by DevHandle use, and the
// type that validation for RAID requests looks at.
struct DeviceLayout
{
    U16 DevHandle;
    U32 DeviceType;
};

// A volume and its members, listed by firmware handle; the members are added in vector order.
struct VolumeLayout
{
    U16 VolDevHandle;
    std::vector<U16> MemberDevHandles;
};

// Input of Build. The order inside each vector becomes the list order and thereby the order of the
// handle numbers.
struct AdapterLayout
{
    U32 AdapterNumber;
    std::vector<DeviceLayout> Devices;
    std::vector<VolumeLayout> Volumes;
    std::vector<U16> HotSpareDevHandles;
};

// Library handles that Build got back, kept at the same positions as the layout they came from, so
// that Devices[2] here belongs to Devices[2] there.
struct BuiltAdapter
{
    QEVLIB2_HANDLE Handle = 0;
    std::vector<QEVLIB2_HANDLE> Devices;
    std::vector<QEVLIB2_HANDLE> Volumes;
    // Parallel to Volumes: Members[v] holds the disks of Volumes[v], and is empty for a volume
    // without members.
    std::vector<std::vector<QEVLIB2_HANDLE>> Members;
    std::vector<QEVLIB2_HANDLE> HotSpares;
};

/* Handles no entry ever gets in these tests. */
const QEVLIB2_HANDLE kUnknownAdapter  = QEVLIB2_HANDLE_TYPE_ADAPTER | 0x00FFFFF0u;
// The kind byte is right for the lookup, so it is the search that fails and not the kind check.
// Numbers in these tests start at 1 and stay far below 0xFFFFF0.
const QEVLIB2_HANDLE kUnknownDevice   = QEVLIB2_HANDLE_TYPE_DEVICE | 0x00FFFFF0u;
const QEVLIB2_HANDLE kUnknownVolume   = QEVLIB2_HANDLE_TYPE_RAID_VOLUME | 0x00FFFFF0u;
const QEVLIB2_HANDLE kUnknownPhysDisk = QEVLIB2_HANDLE_TYPE_RAID_PHYS_DISK | 0x00FFFFF0u;

// Put into outputs before a call, so that "left alone" can be told apart from "set to 0".
const U32 kUntouched = 0xDEADBEEFu;

/* Removes every entry of every adapter, so that a fresh state record
 * leaves nothing behind. */
void ReleaseAllEntries()
{
    PTR_LIBRARY_EXTENSION Ext = gPtrLibraryExtension;
    // No state record exists before the first QevLib2Init of the process, so there is nothing to
    // release.
    if (Ext == NULL)
    {
        return;
    }
    while (Ext->PtrAdapterList != NULL)
    {
        // A copy is taken because the entry that holds the handle goes away during the removal.
        QEVLIB2_HANDLE Adapter = Ext->PtrAdapterList->Header.Handle;
        // Devices, volumes and hot spares go before their adapter, since they hang on lists inside
        // the adapter entry and can be reached only through it.
        EXPECT_EQ(ZAM_STATUS_SUCCESS, CleanAdapterDeviceLists(Ext, &Adapter));
        // ASSERT leaves the function when the removal fails; otherwise the same adapter would stay
        // at the head and the loop would never end.
        ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2RemoveAdapterEntry(Ext, Adapter));
    }
}

// Gives every test an empty library record and the means to fill it. Tests may rely on handle
// numbers starting at 1, which is why literal handles such as 0x02000003 can be expected.
class LibraryFrame : public testing::Test
{
protected:
    // Entries are released before the init because QevLib2Init puts a fresh record in place of the
    // old one, and the entries listed in the old one would then be out of reach.
    void SetUp() override
    {
        ReleaseAllEntries();
        ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2Init());
        // This pointer is a cached copy; a test that calls QevLib2Init again has to reload it from
        // gPtrLibraryExtension.
        Ext = gPtrLibraryExtension;
        ASSERT_NE(nullptr, Ext);
    }

    void TearDown() override { ReleaseAllEntries(); }

    // Adding takes two steps, here and in the helpers below: the list call links a zeroed entry,
    // then the header call gives it its handle. Until the second step the entry has no handle by
    // which it could be found. Returns 0 if no entry came back.
    QEVLIB2_HANDLE AddAdapter(U32 AdapterNumber)
    {
        PTR_ADAPTER_ENTRY Entry = NULL;
        EXPECT_EQ(ZAM_STATUS_SUCCESS, QevLib2DeviceListAddAdapterEntry(Ext, &Entry));
        if (Entry == NULL)
        {
            return 0;
        }
        QevLib2CreateEntryHeaderWithLun1(Ext, &Entry->Header, QEVLIB2_ENTRY_FLAGS_ADAPTER,
                                         AdapterNumber, 0, 0, 0);
        return Entry->Header.Handle;
    }

    // Fills in, beyond the header, the fields that other operations read: the type for validation,
    // and the firmware handle for the search by DevHandle.
    QEVLIB2_HANDLE AddDevice(QEVLIB2_HANDLE Adapter, U16 DevHandle, U32 DeviceType)
    {
        PTR_DEVICE_ENTRY Entry = NULL;
        EXPECT_EQ(ZAM_STATUS_SUCCESS, QevLib2DeviceListAddDeviceEntry(Ext, &Entry, &Adapter));
        if (Entry == NULL)
        {
            return 0;
        }
        QevLib2CreateEntryHeaderWithLun1(Ext, &Entry->Header, QEVLIB2_ENTRY_FLAGS_DEVICE,
                                         AdapterNumberOf(Adapter), 0, 0, 0);
        Entry->DeviceType = DeviceType;
        Entry->DriverInfoValid = TRUE;
        // The public info record repeats the entry's handle, so it can be filled only after the
        // header call has assigned one.
        Entry->DeviceInfo.Handle = Entry->Header.Handle;
        Entry->DeviceInfo.DriverDeviceInfo.InternalDevHandle = DevHandle;
        return Entry->Header.Handle;
    }

    // Places the volume on bus 1 with the low byte of its firmware handle as target, so 0x0141
    // gets target 0x41.
    QEVLIB2_HANDLE AddVolume(QEVLIB2_HANDLE Adapter, U16 VolDevHandle)
    {
        PTR_RAID_VOLUME_ENTRY Entry = NULL;
        EXPECT_EQ(ZAM_STATUS_SUCCESS, QevLib2DeviceListAddRaidVolume(Ext, &Entry, &Adapter));
        if (Entry == NULL)
        {
            return 0;
        }
        QevLib2CreateEntryHeaderWithLun1(Ext, &Entry->Header, QEVLIB2_ENTRY_FLAGS_RAID_VOLUME,
                                         AdapterNumberOf(Adapter), 1, VolDevHandle & 0xFFu, 0);
        Entry->VolDevHandle = VolDevHandle;
        return Entry->Header.Handle;
    }

    // Needs the volume's handle, not the adapter's; the member then takes adapter number, bus and
    // target from the volume's header.
    QEVLIB2_HANDLE AddMember(QEVLIB2_HANDLE Volume, U16 DevHandle)
    {
        PTR_RAID_PHYS_DISK_ENTRY Entry = NULL;
        EXPECT_EQ(ZAM_STATUS_SUCCESS, QevLib2DeviceListAddRaidPhysDisk(Ext, &Entry, &Volume));
        if (Entry == NULL)
        {
            return 0;
        }
        PTR_RAID_VOLUME_ENTRY VolumeEntry = NULL;
        // The result goes unchecked because the add just above accepted the same volume handle;
        // VolumeEntry would stay NULL if the lookup failed.
        GetRaidVolumeEntry(Ext, &Volume, &VolumeEntry, NULL);
        QevLib2CreateEntryHeaderWithLun1(Ext, &Entry->Header, QEVLIB2_ENTRY_FLAGS_RAID_PHYS_DISK,
                                         VolumeEntry->Header.AdapterNumber, VolumeEntry->Header.Bus,
                                         VolumeEntry->Header.Target, 0);
        Entry->PhysDiskInfo.Handle = Entry->Header.Handle;
        Entry->PhysDiskInfo.RaidPhysDiskConfig.DevHandle = DevHandle;
        return Entry->Header.Handle;
    }

    // Hot spares share the entry type and the handle kind of volume members. What tells them apart
    // is the list they are on: the adapter's own instead of a volume's.
    QEVLIB2_HANDLE AddHotSpare(QEVLIB2_HANDLE Adapter, U16 DevHandle)
    {
        PTR_RAID_PHYS_DISK_ENTRY Entry = NULL;
        EXPECT_EQ(ZAM_STATUS_SUCCESS, QevLib2DeviceListAddRaidHotSpare(Ext, &Entry, &Adapter));
        if (Entry == NULL)
        {
            return 0;
        }
        QevLib2CreateEntryHeaderWithLun1(Ext, &Entry->Header, QEVLIB2_ENTRY_FLAGS_RAID_PHYS_DISK,
                                         AdapterNumberOf(Adapter), 0, 0, 0);
        Entry->PhysDiskInfo.Handle = Entry->Header.Handle;
        Entry->PhysDiskInfo.RaidPhysDiskConfig.DevHandle = DevHandle;
        return Entry->Header.Handle;
    }

    // Returns 0 on a failed lookup, which is also a valid adapter number; the EXPECT is what makes
    // the failure visible.
    U32 AdapterNumberOf(QEVLIB2_HANDLE Adapter)
    {
        PTR_ADAPTER_ENTRY Entry = NULL;
        EXPECT_EQ(ZAM_STATUS_SUCCESS, GetAdapterEntry(Ext, &Adapter, &Entry));
        return Entry != NULL ? Entry->Header.AdapterNumber : 0;
    }

    /* Adapters first, then each adapter's objects, as discovery numbers them. */
    std::vector<BuiltAdapter> Build(const std::vector<AdapterLayout> &Layouts)
    {
        // Sized up front so both passes can address an adapter by the same index as its layout.
        std::vector<BuiltAdapter> Built(Layouts.size());
        for (size_t i = 0; i < Layouts.size(); i++)
        {
            // All adapters get their numbers in this first pass. With two of them, adapter handles
            // end in 1 and 2, and the first device gets 3.
            Built[i].Handle = AddAdapter(Layouts[i].AdapterNumber);
        }
        for (size_t i = 0; i < Layouts.size(); i++)
        {
            for (const DeviceLayout &Device : Layouts[i].Devices)
            {
                Built[i].Devices.push_back(AddDevice(Built[i].Handle, Device.DevHandle, Device.DeviceType));
            }
            for (const VolumeLayout &Volume : Layouts[i].Volumes)
            {
                // Each volume is followed at once by its members, so numbers of volumes and disks
                // alternate: volume 7, members 8 and 9, then the next volume at 0x0A.
                QEVLIB2_HANDLE VolumeHandle = AddVolume(Built[i].Handle, Volume.VolDevHandle);
                Built[i].Volumes.push_back(VolumeHandle);
                // An empty vector is added even when the volume has no members, which keeps
                // Members in step with Volumes.
                Built[i].Members.emplace_back();
                for (U16 Member : Volume.MemberDevHandles)
                {
                    Built[i].Members.back().push_back(AddMember(VolumeHandle, Member));
                }
            }
            for (U16 Spare : Layouts[i].HotSpareDevHandles)
            {
                Built[i].HotSpares.push_back(AddHotSpare(Built[i].Handle, Spare));
            }
        }
        return Built;
    }

    /* Two adapters: A with four devices, two volumes and two hot spares;
     * B with one device (using the same firmware handle as A's first), one
     * volume and one hot spare. */
    std::vector<BuiltAdapter> BuildTwoAdapters()
    {
        // Several values repeat on purpose. Firmware handle 0x0009 exists on both adapters, so a
        // search must stay on one adapter. 0x0140 is both a device and a volume of A. Adapter
        // numbers 0 and 2 leave a gap, so a number cannot be mistaken for a list position.
        return Build({
            { 0,
              { { 0x0009, QevLib2DeviceTypeDisk },
                { 0x000A, QevLib2DeviceTypeSES },
                { 0x000B, Qevlib2DeviceTypeSMRDisk },
                { 0x0140, QevLib2DeviceTypeOther } },
              { { 0x0140, { 0x0011, 0x0012 } },
                { 0x0141, { 0x0013, 0x0014, 0x0015 } } },
              { 0x0016, 0x0017 } },
            { 2,
              { { 0x0009, QevLib2DeviceTypeDisk } },
              { { 0x0142, { 0x0021 } } },
              { 0x0022 } },
        });
    }

    PTR_LIBRARY_EXTENSION Ext = NULL;
};

// Walks the list from its head and returns the handles in link order, so comparing with a vector
// checks order, length and content in one step.
std::vector<QEVLIB2_HANDLE> DeviceListOf(PTR_ADAPTER_ENTRY Adapter)
{
    std::vector<QEVLIB2_HANDLE> Handles;
    for (PTR_DEVICE_ENTRY Entry = Adapter->PtrDeviceList; Entry != NULL; Entry = Entry->PtrNext)
    {
        Handles.push_back(Entry->Header.Handle);
    }
    return Handles;
}

std::vector<QEVLIB2_HANDLE> VolumeListOf(PTR_ADAPTER_ENTRY Adapter)
{
    std::vector<QEVLIB2_HANDLE> Handles;
    for (PTR_RAID_VOLUME_ENTRY Entry = Adapter->PtrRaidVolumeList; Entry != NULL; Entry = Entry->PtrNext)
    {
        Handles.push_back(Entry->Header.Handle);
    }
    return Handles;
}

// Takes the first entry rather than an owner, because a volume's members and an adapter's hot
// spares use the same entry type.
std::vector<QEVLIB2_HANDLE> DiskListOf(PTR_RAID_PHYS_DISK_ENTRY First)
{
    std::vector<QEVLIB2_HANDLE> Handles;
    for (PTR_RAID_PHYS_DISK_ENTRY Entry = First; Entry != NULL; Entry = Entry->PtrNext)
    {
        Handles.push_back(Entry->Header.Handle);
    }
    return Handles;
}

/* ------------------------------------------------------------------------
 * State record.
 */

TEST_F(LibraryFrame, InitStartsAnEmptyRecordWithHandleNumberOne)
{
    EXPECT_EQ(0u, Ext->AdapterCount);
    EXPECT_EQ(nullptr, Ext->PtrAdapterList);
    EXPECT_EQ(0u, Ext->DiscoveryFlags);
    // Number 1 goes to the first entry created, so the first adapter's handle is 0x01000001.
    EXPECT_EQ(1u, Ext->NextHandleNumber);
    EXPECT_EQ(0u, Ext->LastIocStatus.Size);
    EXPECT_EQ(0u, Ext->LastIocStatus.Flags);
}

TEST_F(LibraryFrame, SecondInitReplacesTheRecordWithAFreshOne)
{
    // Values that differ from a fresh record, so the checks after the second init can tell a new
    // record from the old one kept.
    Ext->DiscoveryFlags = 0x84000202u;
    Ext->NextHandleNumber = 40;
    Ext->LastIocStatus = { 16, QEVLIB2_IS_FLAGS_VI_IOC_STATUS_VALID, 0x0022, 0 };

    ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2Init());
    // The old pointer must not be used past the init, which puts a new record in place.
    Ext = gPtrLibraryExtension;
    ASSERT_NE(nullptr, Ext);
    EXPECT_EQ(0u, Ext->AdapterCount);
    EXPECT_EQ(0u, Ext->DiscoveryFlags);
    EXPECT_EQ(1u, Ext->NextHandleNumber);
    EXPECT_EQ(0u, Ext->LastIocStatus.IocStatus);
    // Shows the restart in use: the first adapter after the second init gets number 1, not 40.
    EXPECT_EQ(QEVLIB2_HANDLE_TYPE_ADAPTER | 1u, AddAdapter(0));
}

TEST_F(LibraryFrame, LastErrorCopiesAllFourFields)
{
    Ext->LastIocStatus = { 16, QEVLIB2_IS_FLAGS_VI_IOC_STATUS_VALID | QEVLIB2_IS_FLAGS_VI_IOC_LOG_INFO_VALID,
                           0x0022, 0x31170000u };
    // No field starts with a value the copy is expected to bring, so a field that is skipped shows
    // up.
    QEVLIB2_IOC_STATUS Copy = { kUntouched, kUntouched, 0xFFFF, kUntouched };

    EXPECT_EQ(ZAM_STATUS_SUCCESS, QevLib2GetLastError(&Copy));
    EXPECT_EQ(16u, Copy.Size);
    // 3 is the two valid bits combined: one announces the IOC status, the other the log info.
    EXPECT_EQ(3u, Copy.Flags);
    EXPECT_EQ(0x0022u, Copy.IocStatus);
    EXPECT_EQ(0x31170000u, Copy.IocLogInfo);
}

TEST_F(LibraryFrame, LastErrorBeforeInitLeavesTheRecordAlone)
{
    PTR_LIBRARY_EXTENSION Saved = gPtrLibraryExtension;
    // Stands for a library that was never initialised. The call still reports success, so a caller
    // can notice the missing record only by its unchanged fields.
    gPtrLibraryExtension = NULL;

    QEVLIB2_IOC_STATUS Copy = { kUntouched, kUntouched, 0xABCD, kUntouched };
    ZAM_STATUS Status = QevLib2GetLastError(&Copy);

    // Restored before the checks, since TearDown releases the entries through this pointer.
    gPtrLibraryExtension = Saved;
    EXPECT_EQ(ZAM_STATUS_SUCCESS, Status);
    EXPECT_EQ(kUntouched, Copy.Size);
    EXPECT_EQ(kUntouched, Copy.Flags);
    EXPECT_EQ(0xABCDu, Copy.IocStatus);
    EXPECT_EQ(kUntouched, Copy.IocLogInfo);
}

/* ------------------------------------------------------------------------
 * Handles.
 */

TEST_F(LibraryFrame, AdaptersAreNumberedFirstThenEachAdaptersObjects)
{
    // The expected literals follow from the build order: adapters 1 and 2, A's four devices 3 to
    // 6, first volume 7 with members 8 and 9, second volume 0x0A with members 0x0B to 0x0D, hot
    // spares 0x0E and 0x0F. The top byte gives the kind, the rest is one running number shared by
    // all kinds.
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();

    EXPECT_EQ(0x01000001u, Built[0].Handle);
    EXPECT_EQ(0x01000002u, Built[1].Handle);
    /* Adapter A's objects take 3 to 15, then adapter B's. */
    EXPECT_EQ((std::vector<QEVLIB2_HANDLE>{ 0x02000003u, 0x02000004u, 0x02000005u, 0x02000006u }),
              Built[0].Devices);
    EXPECT_EQ(0x10000007u, Built[0].Volumes[0]);
    EXPECT_EQ((std::vector<QEVLIB2_HANDLE>{ 0x08000008u, 0x08000009u }), Built[0].Members[0]);
    EXPECT_EQ(0x1000000Au, Built[0].Volumes[1]);
    EXPECT_EQ((std::vector<QEVLIB2_HANDLE>{ 0x0800000Eu, 0x0800000Fu }), Built[0].HotSpares);
    EXPECT_EQ(0x02000010u, Built[1].Devices[0]);
    EXPECT_EQ(0x10000011u, Built[1].Volumes[0]);
    EXPECT_EQ(0x08000012u, Built[1].Members[0][0]);
    EXPECT_EQ(0x08000013u, Built[1].HotSpares[0]);
    // Nineteen entries were made (0x13), so the next number is 0x14.
    EXPECT_EQ(0x14u, Ext->NextHandleNumber);
}

TEST_F(LibraryFrame, HeaderCarriesHandleFlagsAndAddress)
{
    // The volume is added without the fixture's helper, because the test passes its own flag word
    // to the header call.
    PTR_RAID_VOLUME_ENTRY Volume = NULL;
    QEVLIB2_HANDLE Adapter = AddAdapter(5);
    ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2DeviceListAddRaidVolume(Ext, &Volume, &Adapter));

    /* Any kind bits below the top byte are dropped from the handle, bit 0
     * is set and bit 8 cleared in the flags. */
    EXPECT_EQ(ZAM_STATUS_SUCCESS,
              QevLib2CreateEntryHeaderWithLun1(Ext, &Volume->Header, 0x10000100u, 5, 1, 33, 0));
    // Worked through: 0x10000100 keeps only its top byte for the handle and gets number 2, the
    // adapter having taken 1. In the flags bit 8 goes and bit 0 comes, giving 0x10000001.
    EXPECT_EQ(0x10000002u, Volume->Header.Handle);
    EXPECT_EQ(0x10000002u, Volume->Header.HandleCopy);
    EXPECT_EQ(0x10000001u, Volume->Header.EntryFlags);
    EXPECT_EQ(5u, Volume->Header.AdapterNumber);
    EXPECT_EQ(1u, Volume->Header.Bus);
    EXPECT_EQ(33u, Volume->Header.Target);
    EXPECT_EQ(0u, Volume->Header.Lun);

    PTR_ADAPTER_ENTRY AdapterEntry = NULL;
    ASSERT_EQ(ZAM_STATUS_SUCCESS, GetAdapterEntry(Ext, &Adapter, &AdapterEntry));
    EXPECT_EQ(0x01000001u, AdapterEntry->Header.EntryFlags);
    EXPECT_EQ(5u, AdapterEntry->Header.AdapterNumber);
}

TEST_F(LibraryFrame, RemovedNumbersAreNotReused)
{
    QEVLIB2_HANDLE Adapter = AddAdapter(0);
    QEVLIB2_HANDLE First = AddDevice(Adapter, 0x0009, QevLib2DeviceTypeDisk);
    // Removal does not hand the number back. A stale handle therefore fails the lookup instead of
    // naming a newer entry.
    ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2DeviceListRemoveDeviceEntry(Ext, &First));
    QEVLIB2_HANDLE Second = AddDevice(Adapter, 0x0009, QevLib2DeviceTypeDisk);

    EXPECT_EQ(0x02000002u, First);
    EXPECT_EQ(0x02000003u, Second);
}

/* ------------------------------------------------------------------------
 * List order.
 */

TEST_F(LibraryFrame, EveryListKeepsInsertionOrder)
{
    // Vectors in Built hold the handles in the order of the add calls; comparing them with the
    // linked lists shows that new entries go to the tail, not the head.
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();

    ASSERT_EQ(2u, Ext->AdapterCount);
    PTR_ADAPTER_ENTRY A = Ext->PtrAdapterList;
    ASSERT_NE(nullptr, A);
    PTR_ADAPTER_ENTRY B = A->PtrNext;
    ASSERT_NE(nullptr, B);
    EXPECT_EQ(nullptr, B->PtrNext);
    EXPECT_EQ(Built[0].Handle, A->Header.Handle);
    EXPECT_EQ(Built[1].Handle, B->Header.Handle);

    EXPECT_EQ(Built[0].Devices, DeviceListOf(A));
    EXPECT_EQ(Built[0].Volumes, VolumeListOf(A));
    EXPECT_EQ(Built[0].Members[0], DiskListOf(A->PtrRaidVolumeList->PtrPhysDiskList));
    // The second volume's members hang on the second volume entry, so this also checks that
    // members were not all linked to the first one.
    EXPECT_EQ(Built[0].Members[1], DiskListOf(A->PtrRaidVolumeList->PtrNext->PtrPhysDiskList));
    EXPECT_EQ(Built[0].HotSpares, DiskListOf(A->PtrHotSpareList));
    EXPECT_EQ(Built[1].Devices, DeviceListOf(B));
    EXPECT_EQ(Built[1].HotSpares, DiskListOf(B->PtrHotSpareList));
}

/* ------------------------------------------------------------------------
 * Lookups.
 */

enum class Subject
{
    NullPointer,
    AdapterA,
    DeviceOfA,
    DeviceOfB,
    VolumeOfB,
    MemberOfA,
    HotSpareOfB,
    DeviceNumberAsVolume,   /* a device's running number with the volume kind */
    UnknownAdapter,
    UnknownDevice,
    UnknownVolume,
    UnknownPhysDisk,
};

/* The handle a subject names; 0 for the null pointer, which callers pass
 * as NULL. */
QEVLIB2_HANDLE Resolve(Subject Which, const std::vector<BuiltAdapter> &Built)
{
    switch (Which)
    {
    case Subject::NullPointer:          return 0;
    case Subject::AdapterA:             return Built[0].Handle;
    // The second device rather than the first, so that the search has to move past the head of the
    // list.
    case Subject::DeviceOfA:            return Built[0].Devices[1];
    case Subject::DeviceOfB:            return Built[1].Devices[0];
    case Subject::VolumeOfB:            return Built[1].Volumes[0];
    // Last member of the second volume, which a search that stops at the first volume or the first
    // disk would miss.
    case Subject::MemberOfA:            return Built[0].Members[1][2];
    case Subject::HotSpareOfB:          return Built[1].HotSpares[0];
    case Subject::DeviceNumberAsVolume:
        // Turns 0x02000003 into 0x10000003. The number is in use, but by a device, so a lookup
        // that compared numbers without the kind would wrongly succeed.
        return (Built[0].Devices[0] & ~QEVLIB2_HANDLE_TYPE_MASK) | QEVLIB2_HANDLE_TYPE_RAID_VOLUME;
    case Subject::UnknownAdapter:       return kUnknownAdapter;
    case Subject::UnknownDevice:        return kUnknownDevice;
    case Subject::UnknownVolume:        return kUnknownVolume;
    case Subject::UnknownPhysDisk:      return kUnknownPhysDisk;
    }
    // Reached only by a value outside the enumeration; 0 is no handle any entry gets.
    return 0;
}

/* Stand-ins for "not yet written" outputs; never dereferenced. */
ADAPTER_ENTRY gNotWrittenAdapter;
DEVICE_ENTRY gNotWrittenDevice;
RAID_VOLUME_ENTRY gNotWrittenVolume;
RAID_PHYS_DISK_ENTRY gNotWrittenDisk;

enum class LookupKind { Adapter, Device, Volume, PhysDisk };

// One lookup and the status it must return; the name becomes part of the test name, so it may use
// only letters, digits and underscores and must be unique within the table.
struct LookupCase
{
    const char *Name;
    LookupKind Kind;
    Subject Which;
    ZAM_STATUS Expected;
};

// The statuses differ by kind. A missing adapter, or a null pointer in its place, gives
// ADAPTER_NOT_FOUND, while devices, volumes and disks answer INVALID_HANDLE in both situations. A
// handle of the wrong kind is INVALID_HANDLE throughout.
const LookupCase kLookupCases[] = {
    { "AdapterFound",               LookupKind::Adapter,  Subject::AdapterA,             ZAM_STATUS_SUCCESS },
    { "AdapterNullPointer",         LookupKind::Adapter,  Subject::NullPointer,          ZAM_STATUS_ADAPTER_NOT_FOUND },
    { "AdapterGivenADevice",        LookupKind::Adapter,  Subject::DeviceOfA,            ZAM_STATUS_INVALID_HANDLE },
    { "AdapterNotListed",           LookupKind::Adapter,  Subject::UnknownAdapter,       ZAM_STATUS_ADAPTER_NOT_FOUND },
    { "DeviceFound",                LookupKind::Device,   Subject::DeviceOfB,            ZAM_STATUS_SUCCESS },
    { "DeviceNullPointer",          LookupKind::Device,   Subject::NullPointer,          ZAM_STATUS_INVALID_HANDLE },
    { "DeviceGivenAVolume",         LookupKind::Device,   Subject::VolumeOfB,            ZAM_STATUS_INVALID_HANDLE },
    { "DeviceGivenAnAdapter",       LookupKind::Device,   Subject::AdapterA,             ZAM_STATUS_INVALID_HANDLE },
    { "DeviceNotListed",            LookupKind::Device,   Subject::UnknownDevice,        ZAM_STATUS_INVALID_HANDLE },
    { "VolumeFound",                LookupKind::Volume,   Subject::VolumeOfB,            ZAM_STATUS_SUCCESS },
    { "VolumeNullPointer",          LookupKind::Volume,   Subject::NullPointer,          ZAM_STATUS_INVALID_HANDLE },
    { "VolumeGivenAMember",         LookupKind::Volume,   Subject::MemberOfA,            ZAM_STATUS_INVALID_HANDLE },
    { "VolumeGivenADevicesNumber",  LookupKind::Volume,   Subject::DeviceNumberAsVolume, ZAM_STATUS_INVALID_HANDLE },
    { "VolumeNotListed",            LookupKind::Volume,   Subject::UnknownVolume,        ZAM_STATUS_INVALID_HANDLE },
    { "MemberFound",                LookupKind::PhysDisk, Subject::MemberOfA,            ZAM_STATUS_SUCCESS },
    { "HotSpareFound",              LookupKind::PhysDisk, Subject::HotSpareOfB,          ZAM_STATUS_SUCCESS },
    { "PhysDiskNullPointer",        LookupKind::PhysDisk, Subject::NullPointer,          ZAM_STATUS_INVALID_HANDLE },
    { "PhysDiskGivenADevice",       LookupKind::PhysDisk, Subject::DeviceOfA,            ZAM_STATUS_INVALID_HANDLE },
    { "PhysDiskNotListed",          LookupKind::PhysDisk, Subject::UnknownPhysDisk,      ZAM_STATUS_INVALID_HANDLE },
};

class Lookups : public LibraryFrame, public testing::WithParamInterface<LookupCase> {};

/* A found entry carries the handle asked for and reports its owners;
 * a failed lookup reports no entry and no owner. */
TEST_P(Lookups, FindByFullHandleOrFailWithTheKindsStatus)
{
    const LookupCase &Case = GetParam();
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();
    QEVLIB2_HANDLE Asked = Resolve(Case.Which, Built);
    // Resolve gives 0 for the null subject, but the lookup must see a null pointer and not a
    // pointer to a zero handle.
    PTR_QEVLIB2_HANDLE Pointer = Case.Which == Subject::NullPointer ? NULL : &Asked;

    // Starts as a status that no row expects, so a case that never reaches its lookup cannot pass.
    ZAM_STATUS Status = ZAM_STATUS_LAST_ERROR;
    QEVLIB2_HANDLE FoundHandle = 0;
    // Starts out non-null so that a failed lookup has to write NULL itself to pass.
    PTR_ADAPTER_ENTRY Owner = &gNotWrittenAdapter;
    switch (Case.Kind)
    {
    case LookupKind::Adapter:
    {
        // This output begins as NULL, unlike the others, because the adapter lookup does not write
        // it when the handle is of the wrong kind. The adapter is also treated as its own owner,
        // which lets the common checks below serve this kind too.
        PTR_ADAPTER_ENTRY Entry = NULL;
        Status = GetAdapterEntry(Ext, Pointer, &Entry);
        FoundHandle = Entry != NULL ? Entry->Header.Handle : 0;
        Owner = Entry;
        break;
    }
    case LookupKind::Device:
    {
        PTR_DEVICE_ENTRY Entry = &gNotWrittenDevice;
        Status = GetDeviceEntry(Ext, Pointer, &Entry, &Owner);
        // Ties status and output together: an entry is returned exactly when the lookup succeeds.
        EXPECT_EQ(Status == ZAM_STATUS_SUCCESS, Entry != NULL);
        FoundHandle = Entry != NULL ? Entry->Header.Handle : 0;
        break;
    }
    case LookupKind::Volume:
    {
        PTR_RAID_VOLUME_ENTRY Entry = &gNotWrittenVolume;
        Status = GetRaidVolumeEntry(Ext, Pointer, &Entry, &Owner);
        EXPECT_EQ(Status == ZAM_STATUS_SUCCESS, Entry != NULL);
        FoundHandle = Entry != NULL ? Entry->Header.Handle : 0;
        break;
    }
    case LookupKind::PhysDisk:
    {
        PTR_RAID_PHYS_DISK_ENTRY Entry = &gNotWrittenDisk;
        PTR_RAID_VOLUME_ENTRY Volume = &gNotWrittenVolume;
        Status = GetRaidPhysDiskEntry(Ext, Pointer, &Entry, &Volume, &Owner);
        EXPECT_EQ(Status == ZAM_STATUS_SUCCESS, Entry != NULL);
        FoundHandle = Entry != NULL ? Entry->Header.Handle : 0;
        // Only a volume member has an owning volume. Hot spares, found by the same call, report
        // NULL there, as do failed lookups.
        if (Case.Which == Subject::MemberOfA)
        {
            ASSERT_NE(nullptr, Volume);
            EXPECT_EQ(Built[0].Volumes[1], Volume->Header.Handle);
        }
        else
        {
            EXPECT_EQ(nullptr, Volume);
        }
        break;
    }
    }

    EXPECT_EQ(Case.Expected, Status);
    if (Case.Expected == ZAM_STATUS_SUCCESS)
    {
        EXPECT_EQ(Asked, FoundHandle);
        ASSERT_NE(nullptr, Owner);
        // Among the rows that succeed, AdapterA and MemberOfA lie on the first adapter; the
        // device, volume and hot spare are taken from the second.
        QEVLIB2_HANDLE ExpectedOwner =
            (Case.Which == Subject::AdapterA || Case.Which == Subject::MemberOfA) ? Built[0].Handle
                                                                                  : Built[1].Handle;
        EXPECT_EQ(ExpectedOwner, Owner->Header.Handle);
    }
    else
    {
        EXPECT_EQ(nullptr, Owner);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, Lookups, testing::ValuesIn(kLookupCases),
                         [](const testing::TestParamInfo<LookupCase> &Info) { return std::string(Info.param.Name); });

TEST_F(LibraryFrame, AdapterLookupOfTheWrongKindLeavesTheOutputAlone)
{
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();
    PTR_ADAPTER_ENTRY Entry = &gNotWrittenAdapter;

    // Wrong kind and not listed differ in more than the status: the first returns before touching
    // the output, the second sets it to NULL. Callers should start with a NULL pointer if they
    // test it afterwards.
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetAdapterEntry(Ext, &Built[0].Devices[0], &Entry));
    EXPECT_EQ(&gNotWrittenAdapter, Entry);
    EXPECT_EQ(ZAM_STATUS_ADAPTER_NOT_FOUND, GetAdapterEntry(Ext, (PTR_QEVLIB2_HANDLE)&kUnknownAdapter, &Entry));
    EXPECT_EQ(nullptr, Entry);
}

TEST_F(LibraryFrame, LookupsWithoutAnyAdapterFail)
{
    // Number 1 is the first that would be given out, so these handles are well formed and fail
    // only because nothing is listed.
    QEVLIB2_HANDLE Device = QEVLIB2_HANDLE_TYPE_DEVICE | 1u;
    QEVLIB2_HANDLE Volume = QEVLIB2_HANDLE_TYPE_RAID_VOLUME | 1u;
    QEVLIB2_HANDLE Disk = QEVLIB2_HANDLE_TYPE_RAID_PHYS_DISK | 1u;
    QEVLIB2_HANDLE Adapter = QEVLIB2_HANDLE_TYPE_ADAPTER | 1u;
    PTR_DEVICE_ENTRY DeviceEntry = NULL;
    PTR_RAID_VOLUME_ENTRY VolumeEntry = NULL;
    PTR_RAID_PHYS_DISK_ENTRY DiskEntry = NULL;
    PTR_ADAPTER_ENTRY AdapterEntry = NULL;

    EXPECT_EQ(ZAM_STATUS_ADAPTER_NOT_FOUND, GetAdapterEntry(Ext, &Adapter, &AdapterEntry));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetDeviceEntry(Ext, &Device, &DeviceEntry, NULL));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetRaidVolumeEntry(Ext, &Volume, &VolumeEntry, NULL));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetRaidPhysDiskEntry(Ext, &Disk, &DiskEntry, NULL, NULL));
}

// A listed entry's handle given to the lookup of another kind names
// nothing, whether the handle index answers or the lists are walked: the
// entry must never come back as an entry of the kind asked for.
TEST_F(LibraryFrame, LookupsRefuseAListedHandleOfAnotherKind)
{
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();
    const QEVLIB2_HANDLE Device = Built[0].Devices[0];
    const QEVLIB2_HANDLE Volume = Built[0].Volumes[0];
    const QEVLIB2_HANDLE Member = Built[0].Members[0][0];
    const QEVLIB2_HANDLE Spare = Built[0].HotSpares[0];

    // Each check runs twice, as HandleIndexComplete selects whether the index answers or the lists
    // are walked; both ways must give the same refusal.
    for (BOOLEAN Indexed : { TRUE, FALSE })
    {
        Ext->HandleIndexComplete = Indexed;
        for (QEVLIB2_HANDLE Other : { Volume, Member, Spare })
        {
            // A non-null marker that is never dereferenced; the lookup has to replace it with
            // NULL.
            PTR_DEVICE_ENTRY Entry = (PTR_DEVICE_ENTRY)1;
            EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetDeviceEntry(Ext, &Other, &Entry, NULL)) << std::hex << Other;
            EXPECT_EQ(nullptr, Entry);
        }
        for (QEVLIB2_HANDLE Other : { Device, Member, Spare })
        {
            PTR_RAID_VOLUME_ENTRY Entry = (PTR_RAID_VOLUME_ENTRY)1;
            EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetRaidVolumeEntry(Ext, &Other, &Entry, NULL)) << std::hex << Other;
            EXPECT_EQ(nullptr, Entry);
        }
        // Member and Spare are missing here because both are of the physical-disk kind and would
        // be found.
        for (QEVLIB2_HANDLE Other : { Device, Volume })
        {
            PTR_RAID_PHYS_DISK_ENTRY Entry = (PTR_RAID_PHYS_DISK_ENTRY)1;
            EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetRaidPhysDiskEntry(Ext, &Other, &Entry, NULL, NULL))
                << std::hex << Other;
            EXPECT_EQ(nullptr, Entry);
        }
    }
}

// A search for a firmware handle among the devices of one adapter; adapter and expected device are
// given as indexes because the handles exist only once the test has built them.
struct DevHandleCase
{
    const char *Name;
    int AdapterIndex;           /* -1: null pointer, 2: unknown adapter, 3: a device handle */
    U16 DevHandle;
    ZAM_STATUS Expected;
    int ExpectedDeviceIndex;    /* among the adapter's devices */
};

// Firmware handles are unique only within an adapter: 0x0009 finds the first device of either one,
// and 0x000A, present on the first, is not found through the second. 0x0011 belongs to a volume
// member and is not on the device list, so it is refused as well.
const DevHandleCase kDevHandleCases[] = {
    { "FirstAdapterFirstDevice",  0, 0x0009, ZAM_STATUS_SUCCESS,           0 },
    { "FirstAdapterVolumeDevice", 0, 0x0140, ZAM_STATUS_SUCCESS,           3 },
    { "SameHandleOtherAdapter",   1, 0x0009, ZAM_STATUS_SUCCESS,           0 },
    { "OnlyOnTheOtherAdapter",    1, 0x000A, ZAM_STATUS_INVALID_HANDLE,   -1 },
    { "MemberIsNoDevice",         0, 0x0011, ZAM_STATUS_INVALID_HANDLE,   -1 },
    { "NullAdapterPointer",      -1, 0x0009, ZAM_STATUS_INVALID_HANDLE,   -1 },
    { "UnknownAdapter",           2, 0x0009, ZAM_STATUS_ADAPTER_NOT_FOUND, -1 },
    { "AdapterOfTheWrongKind",    3, 0x0009, ZAM_STATUS_INVALID_HANDLE,   -1 },
};

class DevHandleLookups : public LibraryFrame, public testing::WithParamInterface<DevHandleCase> {};

TEST_P(DevHandleLookups, SearchOneAdaptersDevices)
{
    const DevHandleCase &Case = GetParam();
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();
    QEVLIB2_HANDLE Adapter = 0;
    switch (Case.AdapterIndex)
    {
    case 0: case 1: Adapter = Built[Case.AdapterIndex].Handle; break;
    case 2:         Adapter = kUnknownAdapter; break;
    // Takes index 3, and also -1, where the value does not matter because a null pointer is passed
    // instead.
    default:        Adapter = Built[0].Devices[0]; break;
    }

    PTR_DEVICE_ENTRY Entry = &gNotWrittenDevice;
    ZAM_STATUS Status = GetDeviceEntryByDevHandle(Ext, Case.AdapterIndex < 0 ? NULL : &Adapter, &Entry,
                                                  Case.DevHandle);
    EXPECT_EQ(Case.Expected, Status);
    if (Case.ExpectedDeviceIndex >= 0)
    {
        ASSERT_NE(nullptr, Entry);
        EXPECT_EQ(Built[Case.AdapterIndex].Devices[Case.ExpectedDeviceIndex], Entry->Header.Handle);
    }
    else
    {
        // All five failing rows, the null adapter among them, must replace the marker with NULL.
        EXPECT_EQ(nullptr, Entry);
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, DevHandleLookups, testing::ValuesIn(kDevHandleCases),
                         [](const testing::TestParamInfo<DevHandleCase> &Info) { return std::string(Info.param.Name); });

/* ------------------------------------------------------------------------
 * Counts.
 */

enum class CountKind { Devices, Volumes, HotSpares, Members };

// Brings the four count functions under one signature. Handle names a volume for Members and an
// adapter for the other three.
ZAM_STATUS Count(PTR_LIBRARY_EXTENSION Ext, CountKind Kind, PTR_QEVLIB2_HANDLE Handle, PU32 Result)
{
    switch (Kind)
    {
    case CountKind::Devices:   return GetDeviceCount(Ext, Handle, Result);
    case CountKind::Volumes:   return GetRaidVolumeCount(Ext, Handle, Result);
    case CountKind::HotSpares: return GetHotSpareCount(Ext, Handle, Result);
    case CountKind::Members:   return GetRaidPhysDiskCount(Ext, Handle, Result);
    }
    return ZAM_STATUS_LAST_ERROR;
}

struct CountCase
{
    const char *Name;
    CountKind Kind;
    Subject Which;
    ZAM_STATUS Expected;
    // On failure this tells what is left in the result: 0 if the lookup failed, kUntouched if the
    // handle pointer was null.
    U32 ExpectedCount;
};

// Two kinds of failure are kept apart: a null pointer is refused before the result is written,
// while an unknown or wrong handle sets the result to 0 first. For a null adapter pointer the
// status is INVALID_HANDLE, although GetAdapterEntry itself would say ADAPTER_NOT_FOUND.
const CountCase kCountCases[] = {
    { "DevicesOfA",              CountKind::Devices,   Subject::AdapterA,       ZAM_STATUS_SUCCESS,           4 },
    { "DevicesNullPointer",      CountKind::Devices,   Subject::NullPointer,    ZAM_STATUS_INVALID_HANDLE,    kUntouched },
    { "DevicesUnknownAdapter",   CountKind::Devices,   Subject::UnknownAdapter, ZAM_STATUS_ADAPTER_NOT_FOUND, 0 },
    { "DevicesOfADevice",        CountKind::Devices,   Subject::DeviceOfA,      ZAM_STATUS_INVALID_HANDLE,    0 },
    { "VolumesOfA",              CountKind::Volumes,   Subject::AdapterA,       ZAM_STATUS_SUCCESS,           2 },
    { "VolumesNullPointer",      CountKind::Volumes,   Subject::NullPointer,    ZAM_STATUS_INVALID_HANDLE,    kUntouched },
    { "VolumesUnknownAdapter",   CountKind::Volumes,   Subject::UnknownAdapter, ZAM_STATUS_ADAPTER_NOT_FOUND, 0 },
    { "HotSparesOfA",            CountKind::HotSpares, Subject::AdapterA,       ZAM_STATUS_SUCCESS,           2 },
    { "HotSparesNullPointer",    CountKind::HotSpares, Subject::NullPointer,    ZAM_STATUS_INVALID_HANDLE,    kUntouched },
    { "HotSparesUnknownAdapter", CountKind::HotSpares, Subject::UnknownAdapter, ZAM_STATUS_ADAPTER_NOT_FOUND, 0 },
    { "MembersOfVolume",         CountKind::Members,   Subject::VolumeOfB,      ZAM_STATUS_SUCCESS,           1 },
    { "MembersNullPointer",      CountKind::Members,   Subject::NullPointer,    ZAM_STATUS_INVALID_HANDLE,    kUntouched },
    { "MembersUnknownVolume",    CountKind::Members,   Subject::UnknownVolume,  ZAM_STATUS_INVALID_HANDLE,    0 },
    { "MembersOfAnAdapter",      CountKind::Members,   Subject::AdapterA,       ZAM_STATUS_INVALID_HANDLE,    0 },
};

class Counts : public LibraryFrame, public testing::WithParamInterface<CountCase> {};

TEST_P(Counts, GiveTheListLengthOrZeroOnALookupFailure)
{
    const CountCase &Case = GetParam();
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();
    QEVLIB2_HANDLE Asked = Resolve(Case.Which, Built);

    U32 Result = kUntouched;
    EXPECT_EQ(Case.Expected,
              Count(Ext, Case.Kind, Case.Which == Subject::NullPointer ? NULL : &Asked, &Result));
    EXPECT_EQ(Case.ExpectedCount, Result);
}

INSTANTIATE_TEST_SUITE_P(AllLists, Counts, testing::ValuesIn(kCountCases),
                         [](const testing::TestParamInfo<CountCase> &Info) { return std::string(Info.param.Name); });

TEST_F(LibraryFrame, AnAdapterWithoutObjectsCountsZeroEverywhere)
{
    QEVLIB2_HANDLE Adapter = AddAdapter(0);
    // Here 0 comes with success, so the count alone cannot tell an empty list from a failed
    // lookup; callers need the status too.
    for (CountKind Kind : { CountKind::Devices, CountKind::Volumes, CountKind::HotSpares })
    {
        U32 Result = kUntouched;
        EXPECT_EQ(ZAM_STATUS_SUCCESS, Count(Ext, Kind, &Adapter, &Result));
        EXPECT_EQ(0u, Result);
    }
}

TEST_F(LibraryFrame, ExportedDeviceCountValidatesTheAdapterFirst)
{
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();
    U32 Result = kUntouched;

    // The exported call takes no library record; it works on the global one.
    EXPECT_EQ(ZAM_STATUS_SUCCESS, QevLib2GetDeviceCount(&Built[1].Handle, &Result));
    EXPECT_EQ(1u, Result);

    /* Failures of the adapter lookup come back unchanged, count untouched. */
    Result = kUntouched;
    // Differs from the internal GetDeviceCount in the same situation, which answers INVALID_HANDLE
    // for a null pointer and writes 0 for an unknown adapter. The adapter lookup comes first here,
    // so its status is returned and the count is never reached.
    EXPECT_EQ(ZAM_STATUS_ADAPTER_NOT_FOUND, QevLib2GetDeviceCount(NULL, &Result));
    EXPECT_EQ(kUntouched, Result);
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, QevLib2GetDeviceCount(&Built[0].Devices[0], &Result));
    EXPECT_EQ(kUntouched, Result);
    QEVLIB2_HANDLE Unknown = kUnknownAdapter;
    EXPECT_EQ(ZAM_STATUS_ADAPTER_NOT_FOUND, QevLib2GetDeviceCount(&Unknown, &Result));
    EXPECT_EQ(kUntouched, Result);
}

/* ------------------------------------------------------------------------
 * Adding.
 */

TEST_F(LibraryFrame, AddingUnderAMissingOwnerLinksNothing)
{
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();
    QEVLIB2_HANDLE UnknownAdapter = kUnknownAdapter;
    QEVLIB2_HANDLE UnknownVolume = kUnknownVolume;
    // Remembered to show at the end that refused additions use up no handle number.
    U32 NextNumber = Ext->NextHandleNumber;

    struct
    {
        ZAM_STATUS Expected;
        PTR_QEVLIB2_HANDLE Owner;
    } Cases[] = {
        { ZAM_STATUS_INVALID_HANDLE,    NULL },
        { ZAM_STATUS_ADAPTER_NOT_FOUND, &UnknownAdapter },
        { ZAM_STATUS_INVALID_HANDLE,    &Built[0].Volumes[0] },
    };
    // Devices, volumes and hot spares all hang on an adapter, so one set of bad owners serves the
    // three calls. The volume handle in the last row is listed, but of the wrong kind.
    for (auto &Case : Cases)
    {
        PTR_DEVICE_ENTRY Device = &gNotWrittenDevice;
        PTR_RAID_VOLUME_ENTRY Volume = &gNotWrittenVolume;
        PTR_RAID_PHYS_DISK_ENTRY Spare = &gNotWrittenDisk;
        EXPECT_EQ(Case.Expected, QevLib2DeviceListAddDeviceEntry(Ext, &Device, Case.Owner));
        EXPECT_EQ(Case.Expected, QevLib2DeviceListAddRaidVolume(Ext, &Volume, Case.Owner));
        EXPECT_EQ(Case.Expected, QevLib2DeviceListAddRaidHotSpare(Ext, &Spare, Case.Owner));
        EXPECT_EQ(nullptr, Device);
        EXPECT_EQ(nullptr, Volume);
        EXPECT_EQ(nullptr, Spare);
    }

    PTR_RAID_PHYS_DISK_ENTRY Member = &gNotWrittenDisk;
    // Members hang on a volume, so the owner lookup is the volume one and gives INVALID_HANDLE for
    // a null, an unknown and a wrong-kind owner alike.
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, QevLib2DeviceListAddRaidPhysDisk(Ext, &Member, NULL));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, QevLib2DeviceListAddRaidPhysDisk(Ext, &Member, &UnknownVolume));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, QevLib2DeviceListAddRaidPhysDisk(Ext, &Member, &Built[0].Handle));
    EXPECT_EQ(nullptr, Member);

    U32 Devices = 0, Volumes = 0, Spares = 0, Members = 0;
    GetDeviceCount(Ext, &Built[0].Handle, &Devices);
    GetRaidVolumeCount(Ext, &Built[0].Handle, &Volumes);
    GetHotSpareCount(Ext, &Built[0].Handle, &Spares);
    GetRaidPhysDiskCount(Ext, &Built[0].Volumes[0], &Members);
    // The same numbers as in the layout of adapter A: four devices, two volumes, two spares and
    // two members in the first volume.
    EXPECT_EQ(4u, Devices);
    EXPECT_EQ(2u, Volumes);
    EXPECT_EQ(2u, Spares);
    EXPECT_EQ(2u, Members);
    EXPECT_EQ(NextNumber, Ext->NextHandleNumber);
}

TEST_F(LibraryFrame, AddedEntriesStartZeroed)
{
    // The device gets no header in this test, as the header call would fill the very fields that
    // are to be found zero. Teardown then releases an entry whose handle is still 0.
    QEVLIB2_HANDLE Adapter = AddAdapter(0);
    PTR_DEVICE_ENTRY Device = NULL;
    ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2DeviceListAddDeviceEntry(Ext, &Device, &Adapter));

    /* Zero but for the adapter that lists it. */
    PTR_ADAPTER_ENTRY Owner = NULL;
    ASSERT_EQ(ZAM_STATUS_SUCCESS, GetAdapterEntry(Ext, &Adapter, &Owner));
    EXPECT_EQ(Owner, Device->PtrOwnerAdapter);
    DEVICE_ENTRY Copy = *Device;
    // The owner pointer is cleared in a copy, not in the listed entry, which still needs it when
    // it is removed.
    Copy.PtrOwnerAdapter = NULL;
    static const DEVICE_ENTRY Zero = {};
    // Compares the raw bytes, so a new field that the add operation starts with something other
    // than zero fails here without the test naming it.
    EXPECT_EQ(0, memcmp(&Zero, &Copy, sizeof(DEVICE_ENTRY)));
    EXPECT_EQ(1u, Ext->AdapterCount);
}

/* ------------------------------------------------------------------------
 * Removal.
 */

TEST_F(LibraryFrame, RemovingADeviceKeepsTheOthersInOrder)
{
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();
    std::vector<QEVLIB2_HANDLE> Devices = Built[0].Devices;

    /* The entry's own buffer goes with it; the sanitized build reports a
     * leak otherwise. */
    PTR_DEVICE_ENTRY Entry = NULL;
    ASSERT_EQ(ZAM_STATUS_SUCCESS, GetDeviceEntry(Ext, &Devices[1], &Entry, NULL));
    // Attached to the device that is removed first. It comes from the library's own allocator,
    // because the removal gives it back through the library.
    Entry->PtrPartitionInfo = Portable_QevLib2Alloc(Ext, TRUE, 64);

    // The indexes refer to the shrinking vector. Starting from numbers 3, 4, 5, 6, the steps
    // remove 4, then 3, then 6, and leave 5. Head, middle and tail each need their links mended
    // differently.
    for (size_t Which : { size_t{1}, size_t{0}, size_t{1} })  /* middle, head, tail */
    {
        QEVLIB2_HANDLE Gone = Devices[Which];
        ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2DeviceListRemoveDeviceEntry(Ext, &Gone));
        Devices.erase(Devices.begin() + Which);
        EXPECT_EQ(Devices, DeviceListOf(Ext->PtrAdapterList));
        EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetDeviceEntry(Ext, &Gone, &Entry, NULL));
        // A second removal of the same handle is refused, not ignored, so callers see that the
        // entry had already gone.
        EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, QevLib2DeviceListRemoveDeviceEntry(Ext, &Gone));
    }
    EXPECT_EQ(Built[1].Devices, DeviceListOf(Ext->PtrAdapterList->PtrNext));
}

TEST_F(LibraryFrame, RemovingAVolumeRemovesItsMembersFirst)
{
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();
    // The volume with three members is the last one on its list; the first volume, its members and
    // the hot spares must come through unchanged.
    QEVLIB2_HANDLE Volume = Built[0].Volumes[1];

    ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2DeviceListRemoveRaidVolume(Ext, &Volume));

    PTR_RAID_VOLUME_ENTRY VolumeEntry = NULL;
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetRaidVolumeEntry(Ext, &Volume, &VolumeEntry, NULL));
    // Members cannot outlive their volume, because lookups reach them through it and their memory
    // would be lost.
    for (QEVLIB2_HANDLE Member : Built[0].Members[1])
    {
        PTR_RAID_PHYS_DISK_ENTRY Disk = NULL;
        EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetRaidPhysDiskEntry(Ext, &Member, &Disk, NULL, NULL));
    }
    EXPECT_EQ((std::vector<QEVLIB2_HANDLE>{ Built[0].Volumes[0] }), VolumeListOf(Ext->PtrAdapterList));
    EXPECT_EQ(Built[0].Members[0], DiskListOf(Ext->PtrAdapterList->PtrRaidVolumeList->PtrPhysDiskList));
    EXPECT_EQ(Built[0].HotSpares, DiskListOf(Ext->PtrAdapterList->PtrHotSpareList));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, QevLib2DeviceListRemoveRaidVolume(Ext, &Volume));
}

TEST_F(LibraryFrame, RemovingAMemberShortensItsVolumeOnly)
{
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();
    // The middle one of three, so the disk before it has to be linked to the disk after it.
    QEVLIB2_HANDLE Member = Built[0].Members[1][1];

    ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2DeviceListRemovePhysDisk(Ext, &Member));

    U32 Members = 0;
    EXPECT_EQ(ZAM_STATUS_SUCCESS, GetRaidPhysDiskCount(Ext, &Built[0].Volumes[1], &Members));
    EXPECT_EQ(2u, Members);
    EXPECT_EQ((std::vector<QEVLIB2_HANDLE>{ Built[0].Members[1][0], Built[0].Members[1][2] }),
              DiskListOf(Ext->PtrAdapterList->PtrRaidVolumeList->PtrNext->PtrPhysDiskList));
    PTR_RAID_PHYS_DISK_ENTRY Disk = NULL;
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetRaidPhysDiskEntry(Ext, &Member, &Disk, NULL, NULL));
}

TEST_F(LibraryFrame, RemovingAHotSpareSearchesOnlyTheGivenAdapter)
{
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();
    QEVLIB2_HANDLE UnknownAdapter = kUnknownAdapter;
    QEVLIB2_HANDLE UnknownDisk = kUnknownPhysDisk;

    /* Found by the lookup, but not in the list that should hold it. */
    EXPECT_EQ(ZAM_STATUS_FAILED, QevLib2DeviceListRemoveHotSpare(Ext, &Built[0].Handle, &Built[1].HotSpares[0]));
    EXPECT_EQ(ZAM_STATUS_FAILED, QevLib2DeviceListRemoveHotSpare(Ext, &Built[0].Handle, &Built[0].Members[0][0]));
    // A hot spare cannot be taken away as a member, nor a member as a hot spare, though both
    // handles are of the same kind: each call searches just its own list. FAILED means the disk
    // exists but elsewhere, INVALID_HANDLE that it does not exist.
    EXPECT_EQ(ZAM_STATUS_FAILED, QevLib2DeviceListRemovePhysDisk(Ext, &Built[0].HotSpares[0]));
    /* Owner or entry missing. */
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, QevLib2DeviceListRemoveHotSpare(Ext, NULL, &Built[0].HotSpares[0]));
    EXPECT_EQ(ZAM_STATUS_ADAPTER_NOT_FOUND,
              QevLib2DeviceListRemoveHotSpare(Ext, &UnknownAdapter, &Built[0].HotSpares[0]));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, QevLib2DeviceListRemoveHotSpare(Ext, &Built[0].Handle, &UnknownDisk));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, QevLib2DeviceListRemovePhysDisk(Ext, &UnknownDisk));

    /* Nothing was removed by the refusals. */
    EXPECT_EQ(Built[0].HotSpares, DiskListOf(Ext->PtrAdapterList->PtrHotSpareList));
    EXPECT_EQ(Built[1].HotSpares, DiskListOf(Ext->PtrAdapterList->PtrNext->PtrHotSpareList));
    EXPECT_EQ(Built[0].Members[0], DiskListOf(Ext->PtrAdapterList->PtrRaidVolumeList->PtrPhysDiskList));

    // Copied so the handle can be looked up again after its entry has been removed.
    QEVLIB2_HANDLE Spare = Built[0].HotSpares[0];
    ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2DeviceListRemoveHotSpare(Ext, &Built[0].Handle, &Spare));
    EXPECT_EQ((std::vector<QEVLIB2_HANDLE>{ Built[0].HotSpares[1] }),
              DiskListOf(Ext->PtrAdapterList->PtrHotSpareList));
    PTR_RAID_PHYS_DISK_ENTRY Disk = NULL;
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetRaidPhysDiskEntry(Ext, &Spare, &Disk, NULL, NULL));
}

TEST_F(LibraryFrame, RemovingAnAdapterFindsItByValue)
{
    QEVLIB2_HANDLE First = AddAdapter(0);
    QEVLIB2_HANDLE Second = AddAdapter(1);
    QEVLIB2_HANDLE Third = AddAdapter(2);

    EXPECT_EQ(ZAM_STATUS_ADAPTER_NOT_FOUND, QevLib2RemoveAdapterEntry(Ext, kUnknownAdapter));
    // Removes the middle adapter first, then the head, then the last one left, so that each
    // position in the list is covered and the count falls from 3 to 0. These adapters own nothing,
    // so no cleaning is needed before.
    ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2RemoveAdapterEntry(Ext, Second));
    EXPECT_EQ(2u, Ext->AdapterCount);
    ASSERT_NE(nullptr, Ext->PtrAdapterList);
    EXPECT_EQ(First, Ext->PtrAdapterList->Header.Handle);
    ASSERT_NE(nullptr, Ext->PtrAdapterList->PtrNext);
    EXPECT_EQ(Third, Ext->PtrAdapterList->PtrNext->Header.Handle);

    PTR_ADAPTER_ENTRY Entry = NULL;
    EXPECT_EQ(ZAM_STATUS_ADAPTER_NOT_FOUND, GetAdapterEntry(Ext, &Second, &Entry));
    EXPECT_EQ(ZAM_STATUS_ADAPTER_NOT_FOUND, QevLib2RemoveAdapterEntry(Ext, Second));

    ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2RemoveAdapterEntry(Ext, First));
    ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2RemoveAdapterEntry(Ext, Third));
    EXPECT_EQ(0u, Ext->AdapterCount);
    EXPECT_EQ(nullptr, Ext->PtrAdapterList);
    // Removing from an empty list is an ordinary "not found".
    EXPECT_EQ(ZAM_STATUS_ADAPTER_NOT_FOUND, QevLib2RemoveAdapterEntry(Ext, First));
}

TEST_F(LibraryFrame, CleaningAnAdapterEmptiesItsThreeListsOnly)
{
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();

    // Cleaning empties the adapter but keeps its entry, so its handle stays valid and new objects
    // can be added under it.
    ASSERT_EQ(ZAM_STATUS_SUCCESS, CleanAdapterDeviceLists(Ext, &Built[0].Handle));

    PTR_ADAPTER_ENTRY A = Ext->PtrAdapterList;
    EXPECT_EQ(nullptr, A->PtrDeviceList);
    EXPECT_EQ(nullptr, A->PtrRaidVolumeList);
    EXPECT_EQ(nullptr, A->PtrHotSpareList);
    EXPECT_EQ(2u, Ext->AdapterCount);
    for (QEVLIB2_HANDLE Device : Built[0].Devices)
    {
        PTR_DEVICE_ENTRY Entry = NULL;
        EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetDeviceEntry(Ext, &Device, &Entry, NULL));
    }
    // Members are released along with their volumes; no separate call for them is needed.
    for (const std::vector<QEVLIB2_HANDLE> &Members : Built[0].Members)
    {
        for (QEVLIB2_HANDLE Member : Members)
        {
            PTR_RAID_PHYS_DISK_ENTRY Entry = NULL;
            EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, GetRaidPhysDiskEntry(Ext, &Member, &Entry, NULL, NULL));
        }
    }

    /* The other adapter keeps everything. */
    PTR_ADAPTER_ENTRY B = A->PtrNext;
    EXPECT_EQ(Built[1].Devices, DeviceListOf(B));
    EXPECT_EQ(Built[1].Volumes, VolumeListOf(B));
    EXPECT_EQ(Built[1].HotSpares, DiskListOf(B->PtrHotSpareList));

    /* A rebuilt list takes new numbers. */
    QEVLIB2_HANDLE Fresh = AddDevice(Built[0].Handle, 0x0009, QevLib2DeviceTypeDisk);
    // The two adapters used numbers up to 0x13, so the new device gets 0x14 even though A's old
    // numbers are free.
    EXPECT_EQ(0x02000014u, Fresh);

    QEVLIB2_HANDLE Unknown = kUnknownAdapter;
    EXPECT_EQ(ZAM_STATUS_ADAPTER_NOT_FOUND, CleanAdapterDeviceLists(Ext, &Unknown));
    EXPECT_EQ(ZAM_STATUS_ADAPTER_NOT_FOUND, CleanAdapterDeviceLists(Ext, NULL));
}

/* ------------------------------------------------------------------------
 * Validation for RAID requests.
 */

struct ValidateCase
{
    const char *Name;
    // Otherwise 0 or 1, an index into the built adapters; this is the adapter the object is
    // checked against, which may differ from the one that owns it.
    int AdapterIndex;   /* -1: null pointer */
    int ObjectKind;     /* 0 device, 1 member, 2 hot spare, 3 unknown, 4 null pointer */
    int ObjectAdapter;
    // For members it counts across all volumes of the adapter, not within one volume.
    int ObjectIndex;
    ZAM_STATUS Expected;
    // Read only by rows that succeed; for a failing row the test expects the output to be
    // unchanged, whatever stands here.
    U16 ExpectedDevHandle;
};

// Devices 0 and 2 are a disk and an SMR disk and pass; the enclosure and the volume's own device
// are listed but are no disks, hence FAILED. The same status covers a disk that belongs to another
// adapter. INVALID_HANDLE is kept for objects or adapters that cannot be looked up at all.
const ValidateCase kValidateCases[] = {
    { "Disk",                    0, 0, 0, 0, ZAM_STATUS_SUCCESS,        0x0009 },
    { "SmrDisk",                 0, 0, 0, 2, ZAM_STATUS_SUCCESS,        0x000B },
    { "EnclosureIsNoDisk",       0, 0, 0, 1, ZAM_STATUS_FAILED,         0 },
    { "VolumeDeviceIsNoDisk",    0, 0, 0, 3, ZAM_STATUS_FAILED,         0 },
    { "DiskOfAnotherAdapter",    0, 0, 1, 0, ZAM_STATUS_FAILED,         0 },
    { "Member",                  0, 1, 0, 3, ZAM_STATUS_SUCCESS,        0x0014 },
    { "HotSpare",                1, 2, 1, 0, ZAM_STATUS_SUCCESS,        0x0022 },
    { "MemberOfAnotherAdapter",  1, 1, 0, 0, ZAM_STATUS_FAILED,         0 },
    { "UnknownObject",           0, 3, 0, 0, ZAM_STATUS_INVALID_HANDLE, 0 },
    { "NullObject",              0, 4, 0, 0, ZAM_STATUS_INVALID_HANDLE, 0 },
    { "NullAdapter",            -1, 0, 0, 0, ZAM_STATUS_INVALID_HANDLE, 0 },
};

class DeviceValidation : public LibraryFrame, public testing::WithParamInterface<ValidateCase> {};

TEST_P(DeviceValidation, AcceptsOnlyDisksOfTheAdapter)
{
    const ValidateCase &Case = GetParam();
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();

    // Kinds 3 and 4 keep this value; for kind 4 it goes unused, as a null pointer is passed.
    QEVLIB2_HANDLE Object = kUnknownDevice;
    switch (Case.ObjectKind)
    {
    case 0: Object = Built[Case.ObjectAdapter].Devices[Case.ObjectIndex]; break;
    case 1:
    {
        /* Members numbered across the adapter's volumes. */
        std::vector<QEVLIB2_HANDLE> All;
        for (const std::vector<QEVLIB2_HANDLE> &Members : Built[Case.ObjectAdapter].Members)
        {
            All.insert(All.end(), Members.begin(), Members.end());
        }
        // On adapter A the joined list is 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, so index 3 is
        // 0x0014, the second member of the second volume.
        Object = All[Case.ObjectIndex];
        break;
    }
    case 2: Object = Built[Case.ObjectAdapter].HotSpares[Case.ObjectIndex]; break;
    default: break;
    }

    U16 DevHandle = 0xFFFF;
    ZAM_STATUS Status = ValidateDeviceHandle(Ext, Case.AdapterIndex < 0 ? NULL : &Built[Case.AdapterIndex].Handle,
                                             Case.ObjectKind == 4 ? NULL : &Object, &DevHandle);
    EXPECT_EQ(Case.Expected, Status);
    // The output is written on success only, so a caller must check the status before using the
    // handle.
    EXPECT_EQ(Case.Expected == ZAM_STATUS_SUCCESS ? Case.ExpectedDevHandle : 0xFFFF, DevHandle);
}

INSTANTIATE_TEST_SUITE_P(Objects, DeviceValidation, testing::ValuesIn(kValidateCases),
                         [](const testing::TestParamInfo<ValidateCase> &Info) { return std::string(Info.param.Name); });

TEST_F(LibraryFrame, VolumeValidationChecksTheOwningAdapter)
{
    std::vector<BuiltAdapter> Built = BuildTwoAdapters();
    QEVLIB2_HANDLE Unknown = kUnknownVolume;
    U16 VolDevHandle = 0xFFFF;

    EXPECT_EQ(ZAM_STATUS_SUCCESS, ValidateVolumeHandle(Ext, &Built[0].Handle, &Built[0].Volumes[1], &VolDevHandle));
    EXPECT_EQ(0x0141u, VolDevHandle);

    VolDevHandle = 0xFFFF;
    // A volume that exists on the other adapter gives FAILED; one that exists nowhere, or a null
    // pointer, gives INVALID_HANDLE.
    EXPECT_EQ(ZAM_STATUS_FAILED, ValidateVolumeHandle(Ext, &Built[0].Handle, &Built[1].Volumes[0], &VolDevHandle));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, ValidateVolumeHandle(Ext, &Built[0].Handle, &Unknown, &VolDevHandle));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, ValidateVolumeHandle(Ext, &Built[0].Handle, NULL, &VolDevHandle));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, ValidateVolumeHandle(Ext, NULL, &Built[0].Volumes[0], &VolDevHandle));
    // One check covers the four refusals above: none of them may have written the output.
    EXPECT_EQ(0xFFFFu, VolDevHandle);
}

/* ------------------------------------------------------------------------
 * Memory and helpers.
 */

// A zeroed block is cleared even when the heap hands back memory it had
// given out before (the block just freed, still full of an earlier
// request's bytes): small blocks and one the size of a BIOS image.
TEST(LibraryMemory, ZeroFlagClearsAReusedBlock)
{
    for (U32 Size : { 256u, 0x18000u })
    {
        // Allocated without the zero flag, since the block is about to be filled by hand; the
        // library record may be NULL for these calls.
        U8 *Used = (U8 *)Portable_QevLib2Alloc(NULL, FALSE, Size);
        ASSERT_NE(nullptr, Used);
        memset(Used, 0xA5, Size);
        // Freed just before the next request of the same size, which makes it likely, though not
        // certain, that the heap returns this very block.
        Portable_QevLib2Free(NULL, Used);

        U8 *Block = (U8 *)Portable_QevLib2Alloc(NULL, TRUE, Size);
        ASSERT_NE(nullptr, Block);
        U32 Dirty = 0;
        for (U32 i = 0; i < Size; i++)
        {
            // Counts the bytes that are not zero, so a failure shows how much was left dirty and
            // not just that something was.
            Dirty += Block[i] != 0;
        }
        EXPECT_EQ(0u, Dirty) << Size << " bytes";
        Portable_QevLib2Free(NULL, Block);
    }
    // Freeing a null pointer has to be harmless.
    Portable_QevLib2Free(NULL, NULL);
}

TEST(LibraryHelpers, SixtyFourBitHalvesJoinAndSplit)
{
    // The low half comes first in the structure, so the initialiser reads in reverse of the joined
    // number.
    U64 Pair = { 0x89ABCDEFu, 0x01234567u };
    EXPECT_EQ(0x0123456789ABCDEFull, U64ToZAM_UINT64(Pair));

    // Both halves have their top bit set, so a sign extension while splitting or joining would
    // spoil the result.
    U64 Back = ZAM_U64ToU64(0xFEDCBA9876543210ull);
    EXPECT_EQ(0x76543210u, Back.Low);
    EXPECT_EQ(0xFEDCBA98u, Back.High);
}

TEST(LibraryHelpers, SwabReversesTheFourBytes)
{
    EXPECT_EQ(0x78563412u, SWAB4(0x12345678u));
    // The top byte has to arrive at the bottom without its sign bit spreading, which would give
    // 0xFFFFFFFF.
    EXPECT_EQ(0x000000FFu, SWAB4(0xFF000000u));
}

}  // namespace
