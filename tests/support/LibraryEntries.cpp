/*
 * The controller library's lists the request tests and the fuzz targets
 * start from; see LibraryEntries.h.
 */
#include "LibraryEntries.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Sets up and tears down the device lists that the request tests work on. A temporary file plays
// the control node: its path goes into the adapter entry, so it has to exist before
// AddLibraryEntries runs, and its inode and device number let IsStandInNode recognise it later
// from a descriptor alone. Entries are added parent first, because each child is attached through
// the handle its parent's header received. RemoveLibraryEntries empties the lists, while the file
// is removed separately by RemoveStandInNode.
bool MakeStandInNode(STAND_IN_NODE *PtrNode)
{
    memset(PtrNode, 0, sizeof(*PtrNode));
    snprintf(PtrNode->Path, sizeof(PtrNode->Path), "/tmp/qevnode-XXXXXX");
    const int descriptor = mkstemp(PtrNode->Path);
    if (descriptor < 0)
    {
        return false;
    }
    struct stat status;
    const bool known = fstat(descriptor, &status) == 0;
    close(descriptor);
    if (!known)
    {
        // Inode is still 0 here, so RemoveStandInNode would skip this file; it has to be unlinked
        // on the spot.
        unlink(PtrNode->Path);
        return false;
    }
    PtrNode->Inode = status.st_ino;
    PtrNode->Device = status.st_dev;
    return true;
}

// Inode doubles as the "made" flag: clearing it makes a second call do nothing and makes
// IsStandInNode answer false from then on.
void RemoveStandInNode(STAND_IN_NODE *PtrNode)
{
    if (PtrNode->Inode != 0)
    {
        unlink(PtrNode->Path);
        PtrNode->Inode = 0;
    }
}

// Inode numbers are unique only within one file system, so the device number has to match as well.
bool IsStandInNode(const STAND_IN_NODE *PtrNode, int Descriptor)
{
    struct stat status;
    return PtrNode->Inode != 0 && fstat(Descriptor, &status) == 0 && status.st_ino == PtrNode->Inode &&
           status.st_dev == PtrNode->Device;
}

// Fills in an entry's header and returns the handle read back from it. The last argument is 0 for
// every entry made here.
static QEVLIB2_HANDLE Header(PTR_LIBRARY_EXTENSION PtrLibraryExtension, ENTRY_HEADER *PtrHeader, U32 Flags,
                             U32 AdapterNumber, U32 Bus, U32 Target)
{
    QevLib2CreateEntryHeaderWithLun1(PtrLibraryExtension, PtrHeader, Flags, AdapterNumber, Bus, Target, 0);
    return PtrHeader->Handle;
}

/* A RAID physical disk added to the list `Add` keeps under `PtrParent`
 * (a volume's members or the adapter's hot spares). */
static ZAM_STATUS AddPhysDisk(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              ZAM_STATUS (*Add)(PTR_LIBRARY_EXTENSION, PTR_RAID_PHYS_DISK_ENTRY *, PTR_QEVLIB2_HANDLE),
                              PTR_QEVLIB2_HANDLE PtrParent, U32 AdapterNumber, U32 Target, U16 DevHandle,
                              U8 PhysDiskNum, QEVLIB2_HANDLE *PtrHandle)
{
    PTR_RAID_PHYS_DISK_ENTRY disk = NULL;
    const ZAM_STATUS status = Add(PtrLibraryExtension, &disk, PtrParent);
    if (status != ZAM_STATUS_SUCCESS)
    {
        return status;
    }
    *PtrHandle = Header(PtrLibraryExtension, &disk->Header, QEVLIB2_ENTRY_FLAGS_RAID_PHYS_DISK, AdapterNumber, 1, Target);
    disk->PhysDiskInfo.RaidPhysDiskConfig.DevHandle = DevHandle;
    disk->PhysDiskInfo.RaidPhysDiskConfig.PhysDiskNum = PhysDiskNum;
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS AddLibraryEntries(PTR_LIBRARY_EXTENSION PtrLibraryExtension, U32 AdapterNumber,
                             const STAND_IN_NODE *PtrNode, LIBRARY_ENTRIES *PtrEntries)
{
    // Zeroed first, so after an early return the handles not reached are still 0. Entries already
    // added stay in the lists; nothing is rolled back here.
    memset(PtrEntries, 0, sizeof(*PtrEntries));
    PTR_LIBRARY_EXTENSION ext = PtrLibraryExtension;
    ZAM_STATUS status;

    PTR_ADAPTER_ENTRY adapter = NULL;
    if ((status = QevLib2DeviceListAddAdapterEntry(ext, &adapter)) != ZAM_STATUS_SUCCESS)
    {
        return status;
    }
    PtrEntries->PtrAdapter = adapter;
    PtrEntries->Adapter = Header(ext, &adapter->Header, QEVLIB2_ENTRY_FLAGS_ADAPTER, AdapterNumber, 0, 0);
    // The comparison is >= because the terminator needs a byte too: "/tmp/qevnode-" and six more
    // characters make 19, and 20 bytes are copied.
    if (strlen(PtrNode->Path) >= sizeof(adapter->ControlNodePath))
    {
        return ZAM_STATUS_FAILED;
    }
    memcpy(adapter->ControlNodePath, PtrNode->Path, strlen(PtrNode->Path) + 1);
    adapter->UsesMpi25 = TRUE;

    PTR_DEVICE_ENTRY device = NULL;
    if ((status = QevLib2DeviceListAddDeviceEntry(ext, &device, &PtrEntries->Adapter)) != ZAM_STATUS_SUCCESS)
    {
        return status;
    }
    PtrEntries->Device = Header(ext, &device->Header, QEVLIB2_ENTRY_FLAGS_DEVICE, AdapterNumber, 0, 0);
    device->DeviceInfo.Handle = PtrEntries->Device;
    device->DeviceInfo.DriverDeviceInfo.InternalDevHandle = FIXTURE_DEVICE_DEV_HANDLE;
    device->DeviceType = QevLib2DeviceTypeDisk;
    device->DeviceLun = 0;

    PTR_RAID_VOLUME_ENTRY volume = NULL;
    if ((status = QevLib2DeviceListAddRaidVolume(ext, &volume, &PtrEntries->Adapter)) != ZAM_STATUS_SUCCESS)
    {
        return status;
    }
    PtrEntries->Volume = Header(ext, &volume->Header, QEVLIB2_ENTRY_FLAGS_RAID_VOLUME, AdapterNumber, 1, 0);
    volume->VolDevHandle = FIXTURE_VOLUME_DEV_HANDLE;

    // The member hangs under the volume's handle, whereas the hot spare below hangs under the
    // adapter's.
    if ((status = AddPhysDisk(ext, QevLib2DeviceListAddRaidPhysDisk, &PtrEntries->Volume, AdapterNumber, 1,
                              FIXTURE_MEMBER_DEV_HANDLE, FIXTURE_MEMBER_PHYS_DISK_NUM, &PtrEntries->Member)) !=
        ZAM_STATUS_SUCCESS)
    {
        return status;
    }
    return AddPhysDisk(ext, QevLib2DeviceListAddRaidHotSpare, &PtrEntries->Adapter, AdapterNumber, 2,
                       FIXTURE_SPARE_DEV_HANDLE, FIXTURE_SPARE_PHYS_DISK_NUM, &PtrEntries->HotSpare);
}

ZAM_STATUS RemoveLibraryEntries(PTR_LIBRARY_EXTENSION PtrLibraryExtension)
{
    ZAM_STATUS result = ZAM_STATUS_SUCCESS;
    while (PtrLibraryExtension != NULL && PtrLibraryExtension->PtrAdapterList != NULL)
    {
        QEVLIB2_HANDLE handle = PtrLibraryExtension->PtrAdapterList->Header.Handle;
        // A failed clean-up is remembered but does not stop the loop, so the remaining adapters
        // are still tried.
        if (CleanAdapterDeviceLists(PtrLibraryExtension, &handle) != ZAM_STATUS_SUCCESS)
        {
            result = ZAM_STATUS_FAILED;
        }
        const ZAM_STATUS removed = QevLib2RemoveAdapterEntry(PtrLibraryExtension, handle);
        if (removed != ZAM_STATUS_SUCCESS)
        {
            // Returning at once matters: the loop always takes the list's head, and an adapter
            // that could not be removed would be met again without end.
            return removed;
        }
    }
    return result;
}
