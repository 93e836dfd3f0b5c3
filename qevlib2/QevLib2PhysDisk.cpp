/*
 * QevLib2 RAID physical-disk records: a volume member's or hot spare's
 * configuration, status and driver device information, assembled afresh
 * on every request from the RAID Physical Disk pages, its SAS Device page
 * and SCSI commands sent to the disk through the RAID passthrough.
 */
#include "QevLib2Discovery.h"
#include "QevLib2Config.h"
#include "QevLib2Transport.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_ioc.h"

#include <string.h>

// Turns a physical disk's handle, or its position in a volume or in the hot-spare list, into one
// record holding its configuration, state and driver device information. Both public entry points
// pass the global library extension down to GetRaidPhysDiskInfo, which finds the disk's entry,
// reads its pages through the config and status helpers, and then asks GetRaidPhysDiskDriverInfo
// for addressing and SCSI data. That order matters, because the last step looks the disk up by the
// record's handle and reads the state filled in before it. The entry supplies the disk number, the
// disk map and the bus, target and device handle of the driver part. With
// QEVLIB2_DISC_FLAG_RAID_ONLY set, the path count and the SCSI commands are left out.
U8 CountUsablePhysDiskPaths(const MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1 *PtrPage, U32 ValidLength)
{
    // The path count is itself a field of the page, so it is read only once the valid length is
    // known to cover it. A page cut before it counts as having no usable path.
    if (!QEVLIB2_PAGE_HOLDS(ValidLength, MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, NumPhysDiskPaths))
    {
        return 0;
    }
    const U8 *PtrBytes = (const U8 *)PtrPage;
    U8 Usable = 0;
    for (U32 Path = 0; Path < PtrPage->NumPhysDiskPaths; Path++)
    {
        const U32 PathOffset = (U32)offsetof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, PhysicalDiskPath) +
                               Path * MPI2_RAIDPHYSDISK1_PATH_STRIDE;
        // The count in the page may promise more elements than were returned. If it says 4 and the
        // valid bytes end after the second element, the loop stops at Path 2 and at most 2 paths
        // are counted.
        if (!QevLib2Holds(ValidLength, PathOffset, MPI2_RAIDPHYSDISK1_PATH_STRIDE))
        {
            break;
        }
        // The element is copied out by byte offset because the paths run on for as many as the
        // page reports, whatever length the structure declares for its array.
        MPI2_RAIDPHYSDISK1_PATH Element;
        memcpy(&Element, PtrBytes + PathOffset, sizeof(Element));
        // Either flag alone rules a path out, so a path counts only when both bits are clear.
        if ((Element.Flags & (MPI2_RAID_PHYSDISK1_FLAG_INVALID | MPI2_RAID_PHYSDISK1_FLAG_BROKEN)) == 0)
        {
            Usable++;
        }
    }
    return Usable;
}

/* The configuration record's fields of RAID Physical Disk page 0, with the
 * operating system's bus and target of its device handle; the paths are
 * left at none. */
static ZAM_STATUS FillRaidPhysDiskConfig(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                         PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                         U8 PhysDiskNum,
                                         const MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 &Disk0,
                                         PTR_QEVLIB2_RAID_PHYSDISK_CONFIG PtrConfig)
{
    // Clearing first is what leaves NumPhysDiskPaths and PhysDiskMap at zero. Neither comes from
    // page 0, and callers that want them must set them after this function returns.
    memset(PtrConfig, 0, sizeof(*PtrConfig));
    PtrConfig->Size = sizeof(*PtrConfig);
    PtrConfig->DevHandle = Disk0.DevHandle;
    PtrConfig->PhysDiskNum = PhysDiskNum;
    PtrConfig->HotSparePool = Disk0.PhysDiskSettings.HotSparePool;
    static_assert(sizeof(PtrConfig->InquiryData) == sizeof(Disk0.InquiryData), "inquiry data of one layout");
    memcpy(&PtrConfig->InquiryData, &Disk0.InquiryData, sizeof(PtrConfig->InquiryData));
    PtrConfig->DeviceMaxLBA = U64ToZAM_UINT64(Disk0.DeviceMaxLBA);
    PtrConfig->HostMaxLBA = U64ToZAM_UINT64(Disk0.HostMaxLBA);
    PtrConfig->CoercedMaxLBA = U64ToZAM_UINT64(Disk0.CoercedMaxLBA);
    PtrConfig->BlockSize = Disk0.BlockSize;
    PtrConfig->PhysDiskAttributes = Disk0.PhysDiskAttributes;

    // Bus and target both unknown, with a known device handle, is the combination that makes
    // GetBusTargetDevHandle look up bus and target from the handle. Giving only one of the two as
    // unknown would be refused with ZAM_STATUS_ILLEGAL_REQUEST, and so would a page whose
    // DevHandle is itself the unknown value.
    U32 Bus = DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
    U32 Target = DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
    // The lookup takes a pointer it could write through, while Disk0 is const, so it gets a copy.
    U16 DevHandle = Disk0.DevHandle;
    const ZAM_STATUS Status = GetBusTargetDevHandle(PtrLibraryExtension, PtrAdapterHandle, &Bus, &Target, &DevHandle);
    // Stored before the status is looked at: when the lookup fails, the record holds the unknown
    // marker in both fields and the caller receives the failure.
    PtrConfig->PhysDiskBus = Bus;
    PtrConfig->PhysDiskTargetId = Target;
    return Status;
}

// Builds the record in two stages: the page 0 fields with bus and target, then the path count from
// page 1. A failure in the second stage returns an error although the page 0 fields are already in
// PtrConfig, so its contents are complete only on ZAM_STATUS_SUCCESS.
ZAM_STATUS GetRaidPhysDiskConfig(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 U8 PhysDiskNum,
                                 PTR_QEVLIB2_RAID_PHYSDISK_CONFIG PtrConfig,
                                 U32 ConfigSize)
{
    if (PtrConfig == NULL || ConfigSize < sizeof(*PtrConfig))
    {
        return ZAM_STATUS_INSUFFICIENT_BUFFER;
    }

    MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 Disk0;
    ZAM_STATUS Status = ReadPhysDiskPage0(PtrAdapterHandle, FALSE, PhysDiskNum, &Disk0);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    Status = FillRaidPhysDiskConfig(PtrLibraryExtension, PtrAdapterHandle, PhysDiskNum, Disk0, PtrConfig);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    // The header action is called without a buffer and serves only to learn the page's length,
    // which varies with the number of paths.
    U32 PageLength = 0;
    Status = QevLib2ConfigGetRaidPhysDiskPage1(PtrAdapterHandle, NULL, &PageLength, QevLib2ConfigActionHeader,
                                               FALSE, NULL, FALSE, PhysDiskNum);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // The buffer is never smaller than the structure, even if the header reports a shorter page,
    // because the bytes are then accessed through the structure type. A longer page gets its full
    // reported length, so the extra paths fit.
    const U32 BufferLength = PageLength > sizeof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1)
                                 ? PageLength : (U32)sizeof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1);
    PU8 PtrPage1 = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, 1, BufferLength);
    if (PtrPage1 == NULL)
    {
        return ZAM_STATUS_INSUFFICIENT_BUFFER;
    }
    // PageLength goes in as the buffer's capacity and is used afterwards as the length returned.
    // It must be reset here because it still holds the header's answer, which may be smaller than
    // the buffer.
    PageLength = BufferLength;
    Status = QevLib2ConfigGetRaidPhysDiskPage1(PtrAdapterHandle, PtrPage1, &PageLength, QevLib2ConfigActionCurrent,
                                               FALSE, NULL, FALSE, PhysDiskNum);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        PtrConfig->NumPhysDiskPaths = CountUsablePhysDiskPaths((const MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1 *)PtrPage1,
                                                               QevLib2ValidLength(BufferLength, PageLength));
    }
    // Reached whether or not the read succeeded, so the page buffer is released on both paths.
    Portable_QevLib2Free(PtrLibraryExtension, PtrPage1);
    return Status;
}

static BOOLEAN StatusFlag(U32 Flags, U32 Bit)
{
    // Yields exactly TRUE or FALSE wherever the bit lies. Storing the masked value directly would
    // lose a high bit in a narrow field: 0x100 kept in one byte becomes 0.
    return (Flags & Bit) ? TRUE : FALSE;
}

// Translates a page 0 that the caller has already read and sends nothing to the adapter, which
// lets GetRaidPhysDiskInfo take configuration and state from the same read. Neither pointer is
// checked.
void FillRaidPhysDiskStatus(PTR_QEVLIB2_RAID_PHYSDISK_STATUS PtrStatus,
                            const MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 *PtrPage)
{
    const U32 Flags = PtrPage->PhysDiskStatusFlags;
    memset(PtrStatus, 0, sizeof(*PtrStatus));
    PtrStatus->Size = sizeof(*PtrStatus);
    // The state and the two reasons are cast without translation, so the enumerations must keep
    // the same numbers as the page's codes. A code without an enumerator passes through as its
    // plain number.
    PtrStatus->PhysDiskState = (QEVLIB2_PHYSDISK_STATE)PtrPage->PhysDiskState;
    PtrStatus->PhysDiskOfflineReason = (QEVLIB2_PHYSDISK_OFFLINE)PtrPage->OfflineReason;
    PtrStatus->PhysDiskIncompatibleReason = (QEVLIB2_PHYSDISK_COMPATIBLE)PtrPage->IncompatibleReason;
    PtrStatus->OCETarget = StatusFlag(Flags, MPI2_PHYSDISK0_STATUS_FLAG_OCE_TARGET);
    PtrStatus->WriteCacheEnabled = StatusFlag(Flags, MPI2_PHYSDISK0_STATUS_FLAG_WRITE_CACHE_ENABLED);
    // The one inverted flag: the page marks a previous state that was not optimal, so a clear bit
    // gives TRUE.
    PtrStatus->PreviousStateOptimal = StatusFlag(Flags, MPI2_PHYSDISK0_STATUS_FLAG_NOT_OPTIMAL_PREVIOUS) ? FALSE : TRUE;
    PtrStatus->InactiveVolMember = StatusFlag(Flags, MPI2_PHYSDISK0_STATUS_FLAG_INACTIVE_VOLUME);
    PtrStatus->DiskQuiesced = StatusFlag(Flags, MPI2_PHYSDISK0_STATUS_FLAG_QUIESCED);
    PtrStatus->OutOfSync = StatusFlag(Flags, MPI2_PHYSDISK0_STATUS_FLAG_OUT_OF_SYNC);
    PtrStatus->NotCertified = StatusFlag(Flags, MPI2_PHYSDISK0_STATUS_FLAG_NOT_CERTIFIED);
}

ZAM_STATUS GetRaidPhysDiskStatus(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 U8 PhysDiskNum,
                                 PTR_QEVLIB2_RAID_PHYSDISK_STATUS PtrStatus,
                                 U32 StatusSize)
{
    (void)PtrLibraryExtension;
    if (PtrStatus == NULL || StatusSize < sizeof(*PtrStatus))
    {
        return ZAM_STATUS_INSUFFICIENT_BUFFER;
    }
    MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 Disk0;
    // The page goes into a local first, so PtrStatus is left untouched when the read fails.
    ZAM_STATUS Status = ReadPhysDiskPage0(PtrAdapterHandle, FALSE, PhysDiskNum, &Disk0);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    FillRaidPhysDiskStatus(PtrStatus, &Disk0);
    return ZAM_STATUS_SUCCESS;
}

// Expects the Handle and RaidPhysDiskStatus of PtrRaidPhysDiskInfo to be filled in already.
// PtrDriverDeviceInfo may point into that same record, as it does when GetRaidPhysDiskInfo calls.
// Only Size is set unconditionally besides the addressing fields, and the record is not cleared
// here, so the caller should zero it first for skipped steps to read as zero.
ZAM_STATUS GetRaidPhysDiskDriverInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo,
                                     PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                                     U32 InfoSize)
{
    if (PtrDriverDeviceInfo == NULL || InfoSize < sizeof(*PtrDriverDeviceInfo))
    {
        return ZAM_STATUS_INSUFFICIENT_BUFFER;
    }
    if (PtrRaidPhysDiskInfo == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }
    QEVLIB2_HANDLE DiskHandle = PtrRaidPhysDiskInfo->Handle;
    PTR_RAID_PHYS_DISK_ENTRY PtrEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetRaidPhysDiskEntry(PtrLibraryExtension, &DiskHandle, &PtrEntry, NULL, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    // Bus, target and device handle are taken from the library's own entry for the disk, not from
    // the configuration in the caller's record.
    const QEVLIB2_RAID_PHYSDISK_CONFIG *PtrEntryConfig = &PtrEntry->PhysDiskInfo.RaidPhysDiskConfig;
    PtrDriverDeviceInfo->Size = sizeof(*PtrDriverDeviceInfo);
    PtrDriverDeviceInfo->BusNumber = PtrEntryConfig->PhysDiskBus;
    PtrDriverDeviceInfo->TargetId = PtrEntryConfig->PhysDiskTargetId;
    PtrDriverDeviceInfo->InternalDevHandle = PtrEntryConfig->DevHandle;

    // SAS address, enclosure and slot are read only for adapters whose product type is SAS. On
    // other types the offline test below is skipped as well, and control goes straight on to the
    // SCSI part.
    if ((PtrAdapterEntry->IocFacts.ProductID & MPI2_FW_HEADER_PID_TYPE_MASK) == MPI2_FW_HEADER_PID_TYPE_SAS)
    {
        /* A missing or failed disk is not addressed. */
        const QEVLIB2_RAID_PHYSDISK_STATUS *PtrStatus = &PtrRaidPhysDiskInfo->RaidPhysDiskStatus;
        // An offline disk ends here with success, its addressing fields set and the rest left as
        // the caller had it, so it can still be reported. A disk taken offline on request is the
        // exception and goes on to be queried.
        if (PtrStatus->PhysDiskState == QevLib2PhysDiskStateOffline &&
            PtrStatus->PhysDiskOfflineReason != QevLib2PhysDiskOfflineRequested)
        {
            return ZAM_STATUS_SUCCESS;
        }

        MPI2_CONFIG_PAGE_SAS_DEV_0 SasDevice;
        memset(&SasDevice, 0, sizeof(SasDevice));
        U32 PageLength = sizeof(SasDevice);
        Status = QevLib2ConfigGetSasDevicePage0(&PtrAdapterEntry->Header.Handle, (PU8)&SasDevice, &PageLength,
                                                QevLib2ConfigActionCurrent, QEVLIB2_SAS_DEVICE_PAGE0_FORM_HANDLE,
                                                PtrEntryConfig->DevHandle);
        // A read can succeed and still return a short page. Slot and EnclosureHandle lie before
        // SASAddress in this page, so a page that holds the address holds all three values used
        // below.
        if (Status == ZAM_STATUS_SUCCESS &&
            !QEVLIB2_PAGE_HOLDS(QevLib2ValidLength(sizeof(SasDevice), PageLength), MPI2_CONFIG_PAGE_SAS_DEV_0, SASAddress))
        {
            Status = ZAM_STATUS_FAILED;
        }
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        PtrDriverDeviceInfo->SASAddress = U64ToZAM_UINT64(SasDevice.SASAddress);
        PtrDriverDeviceInfo->EnclosureNum = SasDevice.EnclosureHandle;
        PtrDriverDeviceInfo->SlotNum = SasDevice.Slot;
    }

    // From here on the data comes from commands addressed to the disk itself, which RAID-only
    // discovery leaves out.
    if (PtrLibraryExtension->DiscoveryFlags & QEVLIB2_DISC_FLAG_RAID_ONLY)
    {
        return ZAM_STATUS_SUCCESS;
    }

    // Capacity, inquiry and device characteristics are required: the first of them to fail ends
    // the call with its status. The serial number and the device identifier are optional, and
    // their outcome is not looked at.
    Status = ReadDeviceCapacity(PtrLibraryExtension, &DiskHandle, PtrDriverDeviceInfo);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    Status = ReadStandardInquiry(PtrLibraryExtension, &DiskHandle, PtrDriverDeviceInfo);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    ReadSerialNumber(PtrLibraryExtension, &DiskHandle, PtrDriverDeviceInfo);

    Status = ReadDeviceCharacteristics(PtrLibraryExtension, &DiskHandle, PtrDriverDeviceInfo);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    ReadDeviceIdentifier(PtrLibraryExtension, &DiskHandle, PtrDriverDeviceInfo);
    return ZAM_STATUS_SUCCESS;
}

/* The volume's member entry of a physical disk number; null when it lists
 * none. */
static PTR_RAID_PHYS_DISK_ENTRY FindMemberByNumber(PTR_RAID_VOLUME_ENTRY PtrVolumeEntry, U8 PhysDiskNum)
{
    for (PTR_RAID_PHYS_DISK_ENTRY PtrMember = PtrVolumeEntry->PtrPhysDiskList; PtrMember != NULL;
         PtrMember = PtrMember->PtrNext)
    {
        if (PtrMember->PhysDiskInfo.RaidPhysDiskConfig.PhysDiskNum == PhysDiskNum)
        {
            return PtrMember;
        }
    }
    return NULL;
}

/* Finds the member at position Index of the volume's PhysDisk array. */
static ZAM_STATUS FindMemberByIndex(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                    U32 Index,
                                    PTR_RAID_PHYS_DISK_ENTRY *PtrPtrEntry,
                                    PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry)
{
    PTR_RAID_VOLUME_ENTRY PtrVolumeEntry = NULL;
    // Fills in the adapter entry as well, which is why the adapter handle can be taken only after
    // the status check. The caller's adapter pointer may therefore be set even when no member is
    // found later.
    ZAM_STATUS Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrRaidVolumeHandle, &PtrVolumeEntry,
                                           PtrPtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    PTR_QEVLIB2_HANDLE PtrAdapterHandle = &(*PtrPtrAdapterEntry)->Header.Handle;

    if (PtrLibraryExtension->DiscoveryFlags & QEVLIB2_DISC_FLAG_RAID_ONLY)
    {
        /* The members by position as discovery found them. */
        PTR_RAID_PHYS_DISK_ENTRY PtrMember =
            Index < PtrVolumeEntry->MemberCount
                ? FindMemberByNumber(PtrVolumeEntry, PtrVolumeEntry->MemberPhysDiskNum[Index])
                : NULL;
        // Covers both an index at or beyond MemberCount and a recorded number that has no entry in
        // the member list.
        if (PtrMember == NULL)
        {
            return ZAM_STATUS_FAILED;
        }
        *PtrPtrEntry = PtrMember;
        return ZAM_STATUS_SUCCESS;
    }

    /* The page holds every field up to InactiveStatus; the PhysDisk array
     * follows it, so a page that holds the element holds NumPhysDisks. */
    PU8 PtrPage = NULL;
    U32 Valid = 0;
    Status = ReadVolumePage0(PtrLibraryExtension, PtrAdapterHandle, PtrRaidVolumeHandle, &PtrPage, &Valid);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // Position 0 starts at PhysDisk itself and position 2 lies two strides further. A very large
    // Index makes this unsigned product wrap, but the offset is used only after Index has passed
    // the NumPhysDisks test, so that test must stay first in the condition.
    const U32 ElementOffset = (U32)offsetof(MPI2_CONFIG_PAGE_RAID_VOL_0, PhysDisk) +
                              Index * MPI2_RAIDVOL0_PHYSDISK_STRIDE;
    const MPI2_CONFIG_PAGE_RAID_VOL_0 *PtrVolume0 = (const MPI2_CONFIG_PAGE_RAID_VOL_0 *)PtrPage;
    // Preset so that an index out of range, a page too short for the element and a disk number
    // missing from the member list all give the same status and all reach the free below.
    Status = ZAM_STATUS_FAILED;
    if (Index < PtrVolume0->NumPhysDisks && QevLib2Holds(Valid, ElementOffset, MPI2_RAIDVOL0_PHYSDISK_STRIDE))
    {
        MPI2_RAIDVOL0_PHYS_DISK Element;
        memcpy(&Element, PtrPage + ElementOffset, sizeof(Element));
        // The page gives only a disk number for the position; the entry with the handle comes from
        // the volume's member list.
        PTR_RAID_PHYS_DISK_ENTRY PtrMember = FindMemberByNumber(PtrVolumeEntry, Element.PhysDiskNum);
        if (PtrMember != NULL)
        {
            *PtrPtrEntry = PtrMember;
            Status = ZAM_STATUS_SUCCESS;
        }
    }
    Portable_QevLib2Free(PtrLibraryExtension, PtrPage);
    return Status;
}

// Assembles the record in a local and copies it out as the last step, so a failure at any stage
// leaves the caller's buffer unchanged. With UsePhysDiskIndex set the disk handle is ignored and
// the volume handle and index select the disk; otherwise it is the other way round.
ZAM_STATUS GetRaidPhysDiskInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                               U32 RaidPhysDiskIndex,
                               PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                               BOOLEAN UsePhysDiskIndex,
                               PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                               PU32 PtrRaidPhysDiskInfoSize)
{
    // The size is required even when no record buffer is given.
    if (PtrRaidPhysDiskInfoSize == NULL)
    {
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }

    PTR_RAID_PHYS_DISK_ENTRY PtrEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status;
    if (UsePhysDiskIndex)
    {
        Status = FindMemberByIndex(PtrLibraryExtension, PtrRaidVolumeHandle, RaidPhysDiskIndex, &PtrEntry,
                                   &PtrAdapterEntry);
    }
    else
    {
        Status = GetRaidPhysDiskEntry(PtrLibraryExtension, PtrRaidPhysDiskHandle, &PtrEntry, NULL, &PtrAdapterEntry);
    }
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    QEVLIB2_HANDLE AdapterHandle = PtrAdapterEntry->Header.Handle;
    const U8 PhysDiskNum = PtrEntry->PhysDiskInfo.RaidPhysDiskConfig.PhysDiskNum;

    QEVLIB2_RAID_PHYSDISK_INFO Info;
    // The zeros matter: the driver information step skips fields for offline disks, non-SAS
    // adapters and RAID-only discovery, and those fields reach the caller as they stand here.
    memset(&Info, 0, sizeof(Info));
    // Must be set before GetRaidPhysDiskDriverInfo is called, since that function finds the disk
    // through this handle.
    Info.Handle = PtrEntry->Header.Handle;

    if (PtrLibraryExtension->DiscoveryFlags & QEVLIB2_DISC_FLAG_RAID_ONLY)
    {
        /* The configuration and the state from one read of page 0, and
         * no paths. */
        MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 Disk0;
        Status = ReadPhysDiskPage0(&AdapterHandle, FALSE, PhysDiskNum, &Disk0);
        if (Status == ZAM_STATUS_SUCCESS)
        {
            Status = FillRaidPhysDiskConfig(PtrLibraryExtension, &AdapterHandle, PhysDiskNum, Disk0,
                                            &Info.RaidPhysDiskConfig);
        }
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        // Uses the same Disk0 as the configuration, so both describe one moment. The other branch
        // reads page 0 once for each part, and the disk's state may change between the two reads.
        FillRaidPhysDiskStatus(&Info.RaidPhysDiskStatus, &Disk0);
    }
    else
    {
        Status = GetRaidPhysDiskConfig(PtrLibraryExtension, &AdapterHandle, PhysDiskNum, &Info.RaidPhysDiskConfig,
                                       sizeof(Info.RaidPhysDiskConfig));
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        Status = GetRaidPhysDiskStatus(PtrLibraryExtension, &AdapterHandle, PhysDiskNum, &Info.RaidPhysDiskStatus,
                                       sizeof(Info.RaidPhysDiskStatus));
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }
    // The map is not in the pages read above. It is restored from the entry after the
    // configuration is built, because building it clears the whole structure.
    Info.RaidPhysDiskConfig.PhysDiskMap = PtrEntry->PhysDiskInfo.RaidPhysDiskConfig.PhysDiskMap;
    // Runs after the status is filled in, because the offline test inside depends on it.
    Status = GetRaidPhysDiskDriverInfo(PtrLibraryExtension, &Info.DriverDeviceInfo, &Info, sizeof(Info.DriverDeviceInfo));
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    if ((PtrLibraryExtension->DiscoveryFlags & QEVLIB2_DISC_FLAG_RAID_ONLY) == 0)
    {
        GetPhysDevicePMInfo(PtrLibraryExtension, &AdapterHandle, &Info.DriverDeviceInfo);
    }

    if (PtrRaidPhysDiskInfo != NULL)
    {
        // A smaller buffer receives the leading part of the record and still gets
        // ZAM_STATUS_SUCCESS: with a size of 16, the first 16 bytes are copied. A larger one is
        // written only up to the record's size. The size variable is not updated, so it does not
        // tell the caller how much was copied.
        U32 Copy = *PtrRaidPhysDiskInfoSize < sizeof(Info) ? *PtrRaidPhysDiskInfoSize : (U32)sizeof(Info);
        memcpy(PtrRaidPhysDiskInfo, &Info, Copy);
    }
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS GetRaidHotSpareInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                               U32 HotSpareIndex,
                               PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                               BOOLEAN UseHotSpareIndex,
                               PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                               PU32 PtrRaidPhysDiskInfoSize)
{
    // A hot spare named by handle is handled like any other physical disk. The zero index and null
    // volume handle are placeholders that go unused when the last flag is FALSE.
    if (!UseHotSpareIndex)
    {
        return GetRaidPhysDiskInfo(PtrLibraryExtension, PtrRaidPhysDiskHandle, 0, NULL, FALSE,
                                   PtrRaidPhysDiskInfo, PtrRaidPhysDiskInfoSize);
    }

    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // The position refers to this adapter's own hot-spare list. A position with no entry gives
    // ZAM_STATUS_FAILED, which a caller counting upwards meets at the end of the list.
    PTR_RAID_PHYS_DISK_ENTRY PtrWalk = QevLib2NthEntry(PtrAdapterEntry->PtrHotSpareList, HotSpareIndex);
    if (PtrWalk == NULL)
    {
        return ZAM_STATUS_FAILED;
    }
    // Only the handle is carried on; GetRaidPhysDiskInfo looks the entry up again from it, so both
    // ways of naming a spare share one path.
    QEVLIB2_HANDLE HotSpareHandle = PtrWalk->Header.Handle;
    return GetRaidPhysDiskInfo(PtrLibraryExtension, &HotSpareHandle, 0, NULL, FALSE,
                               PtrRaidPhysDiskInfo, PtrRaidPhysDiskInfoSize);
}

/* ------------------------------------------------------------------------
 * Entry points.
 */
ZAM_STATUS QevLib2GetRaidPhysDiskInfo(PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                                      U32 RaidPhysDiskIndex,
                                      PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                      BOOLEAN UsePhysDiskIndex,
                                      PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                                      PU32 PtrRaidPhysDiskInfoSize)
{
    // Without a library extension there is nothing to look handles up in. This entry point reports
    // that as ZAM_STATUS_INVALID_HANDLE, while the hot-spare one reports
    // ZAM_STATUS_ADAPTER_NOT_FOUND, so callers should not expect one common code.
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }
    return GetRaidPhysDiskInfo(gPtrLibraryExtension, PtrRaidPhysDiskHandle, RaidPhysDiskIndex, PtrRaidVolumeHandle,
                               UsePhysDiskIndex, PtrRaidPhysDiskInfo, PtrRaidPhysDiskInfoSize);
}

ZAM_STATUS QevLib2GetRaidHotSpareInfo(PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                                      U32 HotSpareIndex,
                                      PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                      BOOLEAN UseHotSpareIndex,
                                      PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                                      PU32 PtrRaidPhysDiskInfoSize)
{
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    return GetRaidHotSpareInfo(gPtrLibraryExtension, PtrRaidPhysDiskHandle, HotSpareIndex, PtrAdapterHandle,
                               UseHotSpareIndex, PtrRaidPhysDiskInfo, PtrRaidPhysDiskInfoSize);
}
