/*
 * QevLib2 lists: adding, looking up, counting, removing and validating the
 * adapter, device, RAID volume and RAID physical-disk entries.
 *
 * Every list is singly linked and appended at the tail. A lookup compares
 * the full 32-bit handle, so a handle names one entry of one kind.
 */
#include "QevLib2Internal.h"

/* ------------------------------------------------------------------------
 * Operations every list kind shares. The four entry kinds are distinct
 * records, each linked through its own PtrNext field, so these take the
 * entry kind as a parameter rather than repeating one walk per kind.
 */

/* The entry of the list whose handle is Handle; null when none is. */
template <typename ENTRY>
static ENTRY *FindEntryByHandle(ENTRY *PtrListHead, QEVLIB2_HANDLE Handle)
{
    for (ENTRY *PtrEntry = PtrListHead; PtrEntry != NULL; PtrEntry = PtrEntry->PtrNext)
    {
        if (PtrEntry->Header.Handle == Handle)
        {
            return PtrEntry;
        }
    }
    return NULL;
}

template <typename ENTRY>
static U32 CountEntries(const ENTRY *PtrListHead)
{
    U32 Count = 0;
    for (const ENTRY *PtrEntry = PtrListHead; PtrEntry != NULL; PtrEntry = PtrEntry->PtrNext)
    {
        Count++;
    }
    return Count;
}

/* Appends a zero-filled entry at the tail of the list whose head link is
 * PtrPtrListHead. A failed allocation leaves the list and *PtrPtrNewEntry
 * as they were. */
template <typename ENTRY>
static ZAM_STATUS AppendNewEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 ENTRY **PtrPtrListHead,
                                 ENTRY **PtrPtrNewEntry)
{
    ENTRY *PtrNew = (ENTRY *)Portable_QevLib2Alloc(PtrLibraryExtension, TRUE, sizeof(ENTRY));
    if (PtrNew == NULL)
    {
        return ZAM_STATUS_NO_MEMORY;
    }

    ENTRY **PtrPtrLink = PtrPtrListHead;
    while (*PtrPtrLink != NULL)
    {
        PtrPtrLink = &(*PtrPtrLink)->PtrNext;
    }
    *PtrPtrLink = PtrNew;

    *PtrPtrNewEntry = PtrNew;
    return ZAM_STATUS_SUCCESS;
}

/* Unlinks PtrEntry from the list whose head link is PtrPtrListHead; an
 * entry that list does not hold is ZAM_STATUS_FAILED. Freeing is the
 * caller's, as what an entry owns differs by kind. */
template <typename ENTRY>
static ZAM_STATUS UnlinkEntry(ENTRY **PtrPtrListHead, ENTRY *PtrEntry)
{
    for (ENTRY **PtrPtrLink = PtrPtrListHead; *PtrPtrLink != NULL; PtrPtrLink = &(*PtrPtrLink)->PtrNext)
    {
        if (*PtrPtrLink == PtrEntry)
        {
            *PtrPtrLink = PtrEntry->PtrNext;
            return ZAM_STATUS_SUCCESS;
        }
    }
    return ZAM_STATUS_FAILED;
}

/* ------------------------------------------------------------------------
 * Lookups.
 */
ZAM_STATUS GetAdapterEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                           PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry)
{
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    if ((*PtrAdapterHandle & QEVLIB2_HANDLE_TYPE_MASK) != QEVLIB2_HANDLE_TYPE_ADAPTER)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    *PtrPtrAdapterEntry = FindEntryByHandle(PtrLibraryExtension->PtrAdapterList, *PtrAdapterHandle);
    return *PtrPtrAdapterEntry != NULL ? ZAM_STATUS_SUCCESS : ZAM_STATUS_ADAPTER_NOT_FOUND;
}

/* The adapter a list operation names. Unlike GetAdapterEntry, a null
 * handle pointer is an invalid handle here. */
static ZAM_STATUS GetNamedAdapterEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                       PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                       PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry)
{
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }
    return GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, PtrPtrAdapterEntry);
}

ZAM_STATUS GetDeviceEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrDeviceHandle,
                          PTR_DEVICE_ENTRY *PtrPtrDeviceEntry,
                          PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry)
{
    *PtrPtrDeviceEntry = NULL;
    if (PtrPtrAdapterEntry != NULL)
    {
        *PtrPtrAdapterEntry = NULL;
    }
    if (PtrDeviceHandle == NULL || PtrLibraryExtension->PtrAdapterList == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    for (PTR_ADAPTER_ENTRY PtrAdapter = PtrLibraryExtension->PtrAdapterList;
         PtrAdapter != NULL; PtrAdapter = PtrAdapter->PtrNext)
    {
        PTR_DEVICE_ENTRY PtrDevice = FindEntryByHandle(PtrAdapter->PtrDeviceList, *PtrDeviceHandle);
        if (PtrDevice != NULL)
        {
            *PtrPtrDeviceEntry = PtrDevice;
            if (PtrPtrAdapterEntry != NULL)
            {
                *PtrPtrAdapterEntry = PtrAdapter;
            }
            return ZAM_STATUS_SUCCESS;
        }
    }
    return ZAM_STATUS_INVALID_HANDLE;
}

ZAM_STATUS GetDeviceEntryByDevHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                     PTR_DEVICE_ENTRY *PtrPtrDeviceEntry,
                                     U16 DevHandle)
{
    *PtrPtrDeviceEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetNamedAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    for (PTR_DEVICE_ENTRY PtrDevice = PtrAdapter->PtrDeviceList;
         PtrDevice != NULL; PtrDevice = PtrDevice->PtrNext)
    {
        if (PtrDevice->DeviceInfo.DriverDeviceInfo.InternalDevHandle == DevHandle)
        {
            *PtrPtrDeviceEntry = PtrDevice;
            return ZAM_STATUS_SUCCESS;
        }
    }
    return ZAM_STATUS_INVALID_HANDLE;
}

ZAM_STATUS GetRaidVolumeEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                              PTR_RAID_VOLUME_ENTRY *PtrPtrRaidVolumeEntry,
                              PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry)
{
    *PtrPtrRaidVolumeEntry = NULL;
    if (PtrPtrAdapterEntry != NULL)
    {
        *PtrPtrAdapterEntry = NULL;
    }
    if (PtrRaidVolumeHandle == NULL || PtrLibraryExtension->PtrAdapterList == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    for (PTR_ADAPTER_ENTRY PtrAdapter = PtrLibraryExtension->PtrAdapterList;
         PtrAdapter != NULL; PtrAdapter = PtrAdapter->PtrNext)
    {
        PTR_RAID_VOLUME_ENTRY PtrVolume = FindEntryByHandle(PtrAdapter->PtrRaidVolumeList, *PtrRaidVolumeHandle);
        if (PtrVolume != NULL)
        {
            *PtrPtrRaidVolumeEntry = PtrVolume;
            if (PtrPtrAdapterEntry != NULL)
            {
                *PtrPtrAdapterEntry = PtrAdapter;
            }
            return ZAM_STATUS_SUCCESS;
        }
    }
    return ZAM_STATUS_INVALID_HANDLE;
}

/* Members of every volume are searched before the adapter's hot spares,
 * adapter by adapter. A hot spare reports no volume. */
ZAM_STATUS GetRaidPhysDiskEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                                PTR_RAID_PHYS_DISK_ENTRY *PtrPtrRaidPhysDiskEntry,
                                PTR_RAID_VOLUME_ENTRY *PtrPtrRaidVolumeEntry,
                                PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry)
{
    *PtrPtrRaidPhysDiskEntry = NULL;
    if (PtrPtrRaidVolumeEntry != NULL)
    {
        *PtrPtrRaidVolumeEntry = NULL;
    }
    if (PtrPtrAdapterEntry != NULL)
    {
        *PtrPtrAdapterEntry = NULL;
    }
    if (PtrRaidPhysDiskHandle == NULL || PtrLibraryExtension->PtrAdapterList == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    for (PTR_ADAPTER_ENTRY PtrAdapter = PtrLibraryExtension->PtrAdapterList;
         PtrAdapter != NULL; PtrAdapter = PtrAdapter->PtrNext)
    {
        for (PTR_RAID_VOLUME_ENTRY PtrVolume = PtrAdapter->PtrRaidVolumeList;
             PtrVolume != NULL; PtrVolume = PtrVolume->PtrNext)
        {
            PTR_RAID_PHYS_DISK_ENTRY PtrDisk = FindEntryByHandle(PtrVolume->PtrPhysDiskList, *PtrRaidPhysDiskHandle);
            if (PtrDisk != NULL)
            {
                *PtrPtrRaidPhysDiskEntry = PtrDisk;
                if (PtrPtrRaidVolumeEntry != NULL)
                {
                    *PtrPtrRaidVolumeEntry = PtrVolume;
                }
                if (PtrPtrAdapterEntry != NULL)
                {
                    *PtrPtrAdapterEntry = PtrAdapter;
                }
                return ZAM_STATUS_SUCCESS;
            }
        }

        PTR_RAID_PHYS_DISK_ENTRY PtrSpare = FindEntryByHandle(PtrAdapter->PtrHotSpareList, *PtrRaidPhysDiskHandle);
        if (PtrSpare != NULL)
        {
            *PtrPtrRaidPhysDiskEntry = PtrSpare;
            if (PtrPtrAdapterEntry != NULL)
            {
                *PtrPtrAdapterEntry = PtrAdapter;
            }
            return ZAM_STATUS_SUCCESS;
        }
    }
    return ZAM_STATUS_INVALID_HANDLE;
}

/* ------------------------------------------------------------------------
 * Counts. A null handle pointer leaves the count as it was; a failed
 * lookup reports 0.
 */
ZAM_STATUS GetDeviceCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrDeviceCount)
{
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    *PtrDeviceCount = Status == ZAM_STATUS_SUCCESS ? CountEntries(PtrAdapter->PtrDeviceList) : 0;
    return Status;
}

ZAM_STATUS GetRaidVolumeCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrRaidVolumeCount)
{
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    *PtrRaidVolumeCount = Status == ZAM_STATUS_SUCCESS ? CountEntries(PtrAdapter->PtrRaidVolumeList) : 0;
    return Status;
}

ZAM_STATUS GetHotSpareCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrHotSpareCount)
{
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    *PtrHotSpareCount = Status == ZAM_STATUS_SUCCESS ? CountEntries(PtrAdapter->PtrHotSpareList) : 0;
    return Status;
}

ZAM_STATUS GetRaidPhysDiskCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle, PU32 PtrRaidPhysDiskCount)
{
    if (PtrRaidVolumeHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_RAID_VOLUME_ENTRY PtrVolume = NULL;
    ZAM_STATUS Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrRaidVolumeHandle, &PtrVolume, NULL);
    *PtrRaidPhysDiskCount = Status == ZAM_STATUS_SUCCESS ? CountEntries(PtrVolume->PtrPhysDiskList) : 0;
    return Status;
}

/* ------------------------------------------------------------------------
 * Adding. Each operation appends a zero-filled entry at the tail of its
 * list; the caller then gives it its header. A failed allocation leaves
 * the list unchanged.
 */
ZAM_STATUS QevLib2DeviceListAddAdapterEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                            PTR_ADAPTER_ENTRY *PtrPtrNewEntry)
{
    *PtrPtrNewEntry = NULL;
    ZAM_STATUS Status = AppendNewEntry(PtrLibraryExtension, &PtrLibraryExtension->PtrAdapterList, PtrPtrNewEntry);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        PtrLibraryExtension->AdapterCount++;
    }
    return Status;
}

ZAM_STATUS QevLib2DeviceListAddDeviceEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                           PTR_DEVICE_ENTRY *PtrPtrNewEntry,
                                           PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    *PtrPtrNewEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetNamedAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    return AppendNewEntry(PtrLibraryExtension, &PtrAdapter->PtrDeviceList, PtrPtrNewEntry);
}

ZAM_STATUS QevLib2DeviceListAddRaidVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                          PTR_RAID_VOLUME_ENTRY *PtrPtrNewEntry,
                                          PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    *PtrPtrNewEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetNamedAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    return AppendNewEntry(PtrLibraryExtension, &PtrAdapter->PtrRaidVolumeList, PtrPtrNewEntry);
}

ZAM_STATUS QevLib2DeviceListAddRaidHotSpare(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                            PTR_RAID_PHYS_DISK_ENTRY *PtrPtrNewEntry,
                                            PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    *PtrPtrNewEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetNamedAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    return AppendNewEntry(PtrLibraryExtension, &PtrAdapter->PtrHotSpareList, PtrPtrNewEntry);
}

ZAM_STATUS QevLib2DeviceListAddRaidPhysDisk(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                            PTR_RAID_PHYS_DISK_ENTRY *PtrPtrNewEntry,
                                            PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle)
{
    *PtrPtrNewEntry = NULL;
    if (PtrRaidVolumeHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_RAID_VOLUME_ENTRY PtrVolume = NULL;
    ZAM_STATUS Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrRaidVolumeHandle, &PtrVolume, NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    return AppendNewEntry(PtrLibraryExtension, &PtrVolume->PtrPhysDiskList, PtrPtrNewEntry);
}

/* ------------------------------------------------------------------------
 * Removal. Each operation finds the entry through its lookup, unlinks it
 * from the list that should hold it and frees it. An entry that list does
 * not hold is left alone and reported as ZAM_STATUS_FAILED.
 */

ZAM_STATUS QevLib2RemoveAdapterEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     QEVLIB2_HANDLE AdapterHandle)
{
    PTR_ADAPTER_ENTRY PtrAdapter = FindEntryByHandle(PtrLibraryExtension->PtrAdapterList, AdapterHandle);
    if (PtrAdapter == NULL ||
        UnlinkEntry(&PtrLibraryExtension->PtrAdapterList, PtrAdapter) != ZAM_STATUS_SUCCESS)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }

    /* Only the adapter entry goes: adapter discovery removes adapters
     * while their lists are still empty. */
    PtrLibraryExtension->AdapterCount--;
    Portable_QevLib2Free(PtrLibraryExtension, PtrAdapter);
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS QevLib2DeviceListRemoveDeviceEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                              PTR_QEVLIB2_HANDLE PtrDeviceHandle)
{
    PTR_DEVICE_ENTRY PtrDevice = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetDeviceEntry(PtrLibraryExtension, PtrDeviceHandle, &PtrDevice, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    Status = UnlinkEntry(&PtrAdapter->PtrDeviceList, PtrDevice);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        Portable_QevLib2Free(PtrLibraryExtension, PtrDevice->PtrPartitionInfo);
        Portable_QevLib2Free(PtrLibraryExtension, PtrDevice);
    }
    return Status;
}

ZAM_STATUS QevLib2DeviceListRemovePhysDisk(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                           PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle)
{
    PTR_RAID_PHYS_DISK_ENTRY PtrDisk = NULL;
    PTR_RAID_VOLUME_ENTRY PtrVolume = NULL;
    ZAM_STATUS Status = GetRaidPhysDiskEntry(PtrLibraryExtension, PtrRaidPhysDiskHandle,
                                             &PtrDisk, &PtrVolume, NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    /* A hot spare belongs to no volume's member list. */
    if (PtrVolume == NULL)
    {
        return ZAM_STATUS_FAILED;
    }

    Status = UnlinkEntry(&PtrVolume->PtrPhysDiskList, PtrDisk);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        Portable_QevLib2Free(PtrLibraryExtension, PtrDisk);
    }
    return Status;
}

ZAM_STATUS QevLib2DeviceListRemoveRaidVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                             PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle)
{
    PTR_RAID_VOLUME_ENTRY PtrVolume = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrRaidVolumeHandle,
                                           &PtrVolume, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    /* Members first: a volume leaves no member entry behind. */
    while (PtrVolume->PtrPhysDiskList != NULL)
    {
        QEVLIB2_HANDLE MemberHandle = PtrVolume->PtrPhysDiskList->Header.Handle;
        Status = QevLib2DeviceListRemovePhysDisk(PtrLibraryExtension, &MemberHandle);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }

    Status = UnlinkEntry(&PtrAdapter->PtrRaidVolumeList, PtrVolume);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        Portable_QevLib2Free(PtrLibraryExtension, PtrVolume);
    }
    return Status;
}

ZAM_STATUS QevLib2DeviceListRemoveHotSpare(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                           PTR_QEVLIB2_HANDLE PtrHotSpareHandle)
{
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetNamedAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    PTR_RAID_PHYS_DISK_ENTRY PtrDisk = NULL;
    Status = GetRaidPhysDiskEntry(PtrLibraryExtension, PtrHotSpareHandle, &PtrDisk, NULL, NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    /* Only this adapter's hot-spare list is searched: a volume member or
     * another adapter's hot spare is not in it. */
    Status = UnlinkEntry(&PtrAdapter->PtrHotSpareList, PtrDisk);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        Portable_QevLib2Free(PtrLibraryExtension, PtrDisk);
    }
    return Status;
}

ZAM_STATUS CleanAdapterDeviceLists(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    PTR_DEVICE_ENTRY PtrDevice = PtrAdapter->PtrDeviceList;
    while (PtrDevice != NULL)
    {
        PTR_DEVICE_ENTRY PtrNextDevice = PtrDevice->PtrNext;
        QEVLIB2_HANDLE DeviceHandle = PtrDevice->Header.Handle;
        Status = QevLib2DeviceListRemoveDeviceEntry(PtrLibraryExtension, &DeviceHandle);
        PtrDevice = PtrNextDevice;
    }
    PtrAdapter->PtrDeviceList = NULL;
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    PTR_RAID_VOLUME_ENTRY PtrVolume = PtrAdapter->PtrRaidVolumeList;
    while (PtrVolume != NULL)
    {
        PTR_RAID_VOLUME_ENTRY PtrNextVolume = PtrVolume->PtrNext;
        QEVLIB2_HANDLE VolumeHandle = PtrVolume->Header.Handle;
        Status = QevLib2DeviceListRemoveRaidVolume(PtrLibraryExtension, &VolumeHandle);
        PtrVolume = PtrNextVolume;
    }
    PtrAdapter->PtrRaidVolumeList = NULL;
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    PTR_RAID_PHYS_DISK_ENTRY PtrSpare = PtrAdapter->PtrHotSpareList;
    while (PtrSpare != NULL)
    {
        PTR_RAID_PHYS_DISK_ENTRY PtrNextSpare = PtrSpare->PtrNext;
        QEVLIB2_HANDLE SpareHandle = PtrSpare->Header.Handle;
        Status = QevLib2DeviceListRemoveHotSpare(PtrLibraryExtension, PtrAdapterHandle, &SpareHandle);
        PtrSpare = PtrNextSpare;
    }
    PtrAdapter->PtrHotSpareList = NULL;
    return Status;
}

/* ------------------------------------------------------------------------
 * Handle validation for RAID requests.
 */
ZAM_STATUS ValidateDeviceHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                PTR_QEVLIB2_HANDLE PtrObjectHandle,
                                PU16 PtrDevHandle)
{
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_DEVICE_ENTRY PtrDevice = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetDeviceEntry(PtrLibraryExtension, PtrObjectHandle, &PtrDevice, &PtrAdapter);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        if (PtrAdapter->Header.Handle != *PtrAdapterHandle)
        {
            return ZAM_STATUS_FAILED;
        }
        if (PtrDevice->DeviceType != QevLib2DeviceTypeDisk &&
            PtrDevice->DeviceType != Qevlib2DeviceTypeSMRDisk)
        {
            return ZAM_STATUS_FAILED;
        }
        *PtrDevHandle = PtrDevice->DeviceInfo.DriverDeviceInfo.InternalDevHandle;
        return ZAM_STATUS_SUCCESS;
    }

    PTR_RAID_PHYS_DISK_ENTRY PtrDisk = NULL;
    Status = GetRaidPhysDiskEntry(PtrLibraryExtension, PtrObjectHandle, &PtrDisk, NULL, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    if (PtrAdapter->Header.Handle != *PtrAdapterHandle)
    {
        return ZAM_STATUS_FAILED;
    }
    *PtrDevHandle = PtrDisk->PhysDiskInfo.RaidPhysDiskConfig.DevHandle;
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS ValidateVolumeHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                PU16 PtrVolDevHandle)
{
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_RAID_VOLUME_ENTRY PtrVolume = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrRaidVolumeHandle, &PtrVolume, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    if (PtrAdapter->Header.Handle != *PtrAdapterHandle)
    {
        return ZAM_STATUS_FAILED;
    }
    *PtrVolDevHandle = PtrVolume->VolDevHandle;
    return ZAM_STATUS_SUCCESS;
}
