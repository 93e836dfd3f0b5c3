/*
 * QevLib2 RAID compatibility checks of a proposed volume, and the record
 * of their refusals.
 */
#include "QevLib2RaidCheck.h"
#include "QevLib2Config.h"
#include "QevLib2Discovery.h"

#include "mpi2_raid.h"

#include <string.h>

// Judges a proposed RAID volume and notes refusals in a record that the caller supplies. The
// checks read controller pages, the library's device entries or the firmware's compatibility
// verdict, and report refusals through AddRaidCommandStatus, which returns
// ZAM_STATUS_RAID_CREATE_FAILED even when the entry was stored, so a check can return its result
// directly. Checks that go on after a refusal use Refuse to merge the results. A full or too small
// record gives its own status instead. The caller sets the record's Size, and entries are appended
// behind those already counted.
ZAM_STATUS AddRaidCommandStatus(PTR_QEVLIB2_RAID_COMMAND_STATUS PtrCommandStatus,
                                QEVLIB2_RAID_COMSTATUS_VAL StatusValue,
                                U32 SubStatus)
{
    // A caller without a record still gets the refusal, only without its reason.
    if (PtrCommandStatus == NULL)
        return ZAM_STATUS_RAID_CREATE_FAILED;
    // Size is the caller's statement of how much memory the record has; a smaller one is refused
    // before the count or an entry is touched.
    if (PtrCommandStatus->Size < sizeof(QEVLIB2_RAID_COMMAND_STATUS))
        return ZAM_STATUS_INSUFFICIENT_BUFFER;
    /* A count beyond the array, which only a caller's garbage can give, is
     * full as well: nothing is ever written past the eight entries. */
    if (PtrCommandStatus->NumValidEntries >= QEVLIB2_MAX_STATUS_ENTRIES)
        return ZAM_STATUS_BUFFER_FULL;

    PTR_QEVLIB2_RAID_COMMAND_STATUS_ENTRY ptrEntry =
        &PtrCommandStatus->StatusArray[PtrCommandStatus->NumValidEntries];
    ptrEntry->StatusValue = StatusValue;
    ptrEntry->SubStatus = SubStatus;
    PtrCommandStatus->NumValidEntries++;
    return ZAM_STATUS_RAID_CREATE_FAILED;
}

/* Records an entry for a check that goes on after it: the check's result
 * becomes the recording's, except that a record that could take no entry
 * keeps saying so. TRUE when the walk cannot record anything more. */
static BOOLEAN Refuse(PTR_QEVLIB2_RAID_COMMAND_STATUS PtrCommandStatus,
                      QEVLIB2_RAID_COMSTATUS_VAL StatusValue,
                      U32 SubStatus,
                      ZAM_STATUS *PtrResult)
{
    ZAM_STATUS status = AddRaidCommandStatus(PtrCommandStatus, StatusValue, SubStatus);
    // A result of success or plain refusal is replaced, any other is kept. Starting from an empty
    // record of eight entries, eight refusals each give ZAM_STATUS_RAID_CREATE_FAILED; the ninth
    // gives ZAM_STATUS_BUFFER_FULL, which then stays the result.
    if (*PtrResult == ZAM_STATUS_SUCCESS || *PtrResult == ZAM_STATUS_RAID_CREATE_FAILED)
        *PtrResult = status;
    // Only a full record ends the walk. A missing or undersized one does not, so the caller's loop
    // goes on and its result still shows that something was refused.
    return status == ZAM_STATUS_BUFFER_FULL ? TRUE : FALSE;
}

// Packs a refusal code with the disk's bus and target into one word, each masked to its own field
// so that a large number cannot spill into its neighbour. Without a device entry the code stands
// alone.
U32 RaidDiskRefusalWord(PTR_DEVICE_ENTRY PtrDeviceEntry, U32 RefusalCode)
{
    if (PtrDeviceEntry == NULL)
        return RefusalCode;
    return RefusalCode |
           ((PtrDeviceEntry->DeviceBus << QEVLIB2_RCS_SUB_IDF_BUS_SHIFT) & QEVLIB2_RCS_SUB_IDF_BUS_MASK) |
           (PtrDeviceEntry->DeviceTarget & QEVLIB2_RCS_SUB_IDF_TARGET_MASK);
}

/* ------------------------------------------------------------------------
 * Controller settings.
 */

/* Reads a page whole into a zeroed record; fewer valid bytes than Needed
 * count as a failed read. */
static ZAM_STATUS ReadSettingsPage(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                   U8 PageType, U8 PageNumber, U8 ExtPageType, U32 PageAddress,
                                   PVOID PtrPage, U32 PageSize, U32 Needed)
{
    // Zeroed first, so fields beyond the end of a short page read as 0 and not as leftovers.
    memset(PtrPage, 0, PageSize);
    U32 length = PageSize;
    ZAM_STATUS status = ReadConfigPage(PtrLibraryExtension, PtrAdapterHandle, PageAddress, PageType, PageNumber,
                                       ExtPageType, QevLib2ConfigActionCurrent, (PU8)PtrPage, &length);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    // A page may be shorter than the record, so only the bytes up to the field the caller names as
    // the last one needed are demanded.
    if (QevLib2ValidLength(PageSize, length) < Needed)
        return ZAM_STATUS_FAILED;
    return ZAM_STATUS_SUCCESS;
}

// Offset just past a field, used as the least number of bytes a page must have for that field to
// be valid. A one-byte field at offset 5 gives 6.
#define QEVLIB2_PAGE_END(Type, Field) ((U32)(offsetof(Type, Field) + sizeof(((Type *)0)->Field)))

ZAM_STATUS ReadIocPage6(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                        MPI2_CONFIG_PAGE_IOC_6 *PtrPage)
{
    return ReadSettingsPage(PtrLibraryExtension, PtrAdapterHandle, MPI2_CONFIG_PAGETYPE_IOC, 6, 0, 0,
                            PtrPage, sizeof(*PtrPage),
                            QEVLIB2_PAGE_END(MPI2_CONFIG_PAGE_IOC_6, DefaultMetadataSize));
}

ZAM_STATUS ReadManufacturingPage4(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                  MPI2_CONFIG_PAGE_MAN_4 *PtrPage)
{
    return ReadSettingsPage(PtrLibraryExtension, PtrAdapterHandle, MPI2_CONFIG_PAGETYPE_MANUFACTURING, 4, 0, 0,
                            PtrPage, sizeof(*PtrPage), QEVLIB2_PAGE_END(MPI2_CONFIG_PAGE_MAN_4, Flags));
}

ZAM_STATUS ReadManufacturingPage10(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                   IOC_CONFIG_PAGE_MFG_PAGE_10 *PtrPage)
{
    return ReadSettingsPage(PtrLibraryExtension, PtrAdapterHandle, MPI2_CONFIG_PAGETYPE_MANUFACTURING, 10, 0, 0,
                            PtrPage, sizeof(*PtrPage),
                            QEVLIB2_PAGE_END(IOC_CONFIG_PAGE_MFG_PAGE_10, GenericFlags0));
}

// Reads how many spares, member disks and volumes the active RAID configuration has. The counts
// are cleared first, so the case without a configuration returns success with three zeros, while
// any other failed read is passed on.
ZAM_STATUS ReadRaidConfigCounts(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                PTR_RAID_CONFIG_COUNTS PtrCounts)
{
    memset(PtrCounts, 0, sizeof(*PtrCounts));
    MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0 page;
    ZAM_STATUS status = ReadSettingsPage(PtrLibraryExtension, PtrAdapterHandle, MPI2_CONFIG_PAGETYPE_EXTENDED, 0,
                                         MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG, MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG,
                                         &page, sizeof(page),
                                         QEVLIB2_PAGE_END(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, NumVolumes));
    /* No active configuration yet: nothing is configured. */
    if (status == ZAM_STATUS_CONFIG_INVALID_PAGE)
        return ZAM_STATUS_SUCCESS;
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    PtrCounts->NumHotSpares = page.NumHotSpares;
    PtrCounts->NumPhysDisks = page.NumPhysDisks;
    PtrCounts->NumVolumes = page.NumVolumes;
    return ZAM_STATUS_SUCCESS;
}

/* The device entry of request disk Index. */
static ZAM_STATUS RequestDisk(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest,
                              U32 Index,
                              PTR_DEVICE_ENTRY *PtrPtrDeviceEntry,
                              PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry)
{
    return GetDeviceEntry(PtrLibraryExtension, &PtrRequest->PhysDisk[Index].PhysDiskHandle,
                          PtrPtrDeviceEntry, PtrPtrAdapterEntry);
}

/* ------------------------------------------------------------------------
 * Controller limits.
 */

/* IOC page 6 with the counts of the active configuration. */
static ZAM_STATUS ReadConfigLimits(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                   MPI2_CONFIG_PAGE_IOC_6 *PtrIocPage6,
                                   PTR_RAID_CONFIG_COUNTS PtrCounts)
{
    ZAM_STATUS status = ReadIocPage6(PtrLibraryExtension, PtrAdapterHandle, PtrIocPage6);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    return ReadRaidConfigCounts(PtrLibraryExtension, PtrAdapterHandle, PtrCounts);
}

ZAM_STATUS CheckMaxNumberConfigDisksLimit(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                          PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                          PTR_QEVLIB2_RAID_COMMAND_STATUS PtrCommandStatus)
{
    MPI2_CONFIG_PAGE_IOC_6 ioc6;
    RAID_CONFIG_COUNTS counts;
    ZAM_STATUS status = ReadConfigLimits(PtrLibraryExtension, PtrAdapterHandle, &ioc6, &counts);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    // Refuses when there is no room for even one more disk, members and spares taken together:
    // with a maximum of 10, 8 members and 2 spares are refused, 8 and 1 pass. The proposed disks
    // are not counted here; CheckIfValidNumDisks does that.
    if (counts.NumHotSpares + counts.NumPhysDisks >= ioc6.MaxPhysDisks)
        return AddRaidCommandStatus(PtrCommandStatus, QevLib2RCSExceedsMaxConfigurableDiskCount, ioc6.MaxPhysDisks);
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS CheckMaxNumberVolumesLimit(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                      PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                      PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    MPI2_CONFIG_PAGE_IOC_6 ioc6;
    RAID_CONFIG_COUNTS counts;
    ZAM_STATUS status = ReadConfigLimits(PtrLibraryExtension, PtrAdapterHandle, &ioc6, &counts);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    // The existing volumes are compared without the new one, so equality already refuses: with
    // MaxVolumes 2, two existing volumes leave no room for a third.
    if (counts.NumVolumes >= ioc6.MaxVolumes)
        return AddRaidCommandStatus(&PtrRequest->CommandStatus, QevLib2RCSExceedsMaxVolumeCount, ioc6.MaxVolumes);
    return ZAM_STATUS_SUCCESS;
}

// Confirms that each requested disk is known and belongs to the given adapter. It goes on after a
// refusal so that one call can name several offending disks, and stops when the record is full.
ZAM_STATUS CheckDevicesOnSameAdapter(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                     PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    ZAM_STATUS result = ZAM_STATUS_SUCCESS;
    for (U32 i = 0; i < PtrRequest->NumPhysDisks; i++)
    {
        PTR_DEVICE_ENTRY ptrDevice = NULL;
        PTR_ADAPTER_ENTRY ptrOwner = NULL;
        BOOLEAN full = FALSE;
        if (RequestDisk(PtrLibraryExtension, PtrRequest, i, &ptrDevice, &ptrOwner) != ZAM_STATUS_SUCCESS)
        {
            // A disk that is not found has no entry to take a bus and target from, so its refusal
            // carries the bare code.
            full = Refuse(&PtrRequest->CommandStatus, QevLib2RCSInvalidDiskFound,
                          QEVLIB2_RCS_SUB_IDF_CODE_DISK_NOT_FOUND, &result);
        }
        else if (PtrAdapterHandle == NULL || ptrOwner->Header.Handle != *PtrAdapterHandle)
        {
            // A null adapter handle matches no disk, so each disk that was found is refused here.
            full = Refuse(&PtrRequest->CommandStatus, QevLib2RCSInvalidDiskFound,
                          RaidDiskRefusalWord(ptrDevice, QEVLIB2_RCS_SUB_IDF_CODE_DISK_NOT_MATCH_ADAPTER), &result);
        }
        if (full)
            break;
    }
    return result;
}

/* ------------------------------------------------------------------------
 * Protection information and RAID levels.
 */

/* The firmware's own attributes of one object. */
static ZAM_STATUS QuerySourceAttributes(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                        PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                        PTR_QEVLIB2_HANDLE PtrSourceHandle,
                                        PTR_QEVLIB2_RAID_COMPATIBILITY_REPLY PtrReply)
{
    // Asks for the source's attributes alone: ReportSourceInfo is set and no candidate is named,
    // its handle staying null from the zeroing.
    QEVLIB2_RAID_COMPATIBILITY_REQUEST request;
    memset(&request, 0, sizeof(request));
    request.PtrSourceDeviceHandle = PtrSourceHandle;
    request.ReportSourceInfo = TRUE;
    memset(PtrReply, 0, sizeof(*PtrReply));
    return CheckRaidCompatibility(PtrLibraryExtension, PtrAdapterHandle, &request, PtrReply);
}

// Passes when protection information is not asked for. Otherwise the controller must have it
// enabled and each disk must report support for it. Refusals come back as ZAM_STATUS_FAILED, not
// as the ZAM_STATUS_RAID_CREATE_FAILED that AddRaidCommandStatus returns, while a full record
// keeps its own status.
ZAM_STATUS CheckPIStatus(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                         PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                         PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    if (PtrRequest->EnablePI != TRUE)
        return ZAM_STATUS_SUCCESS;

    IOC_CONFIG_PAGE_MFG_PAGE_10 mfg10;
    ZAM_STATUS status = ReadManufacturingPage10(PtrLibraryExtension, PtrAdapterHandle, &mfg10);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    if ((mfg10.GenericFlags0 & IOC_MFG10_GF0_ENABLE_PI) == 0)
    {
        // Without the controller's support the disks do not matter, so nothing is asked about
        // them.
        status = AddRaidCommandStatus(&PtrRequest->CommandStatus, QevLib2RCSAdapterDoesNotSupportPI, 0);
        return status == ZAM_STATUS_BUFFER_FULL ? status : ZAM_STATUS_FAILED;
    }

    ZAM_STATUS result = ZAM_STATUS_SUCCESS;
    for (U32 i = 0; i < PtrRequest->NumPhysDisks; i++)
    {
        QEVLIB2_RAID_COMPATIBILITY_REPLY reply;
        BOOLEAN full = FALSE;
        if (QuerySourceAttributes(PtrLibraryExtension, PtrAdapterHandle, &PtrRequest->PhysDisk[i].PhysDiskHandle,
                                  &reply) != ZAM_STATUS_SUCCESS)
        {
            full = Refuse(&PtrRequest->CommandStatus, QevLib2RCSInvalidDiskFound,
                          QEVLIB2_RCS_SUB_IDF_CODE_DISK_NOT_FOUND, &result);
        }
        else if ((reply.OEMSpecificAttributes & MPI2_RAID_COMPAT_OEMATTRIB_PI_SUPPORTED) == 0)
        {
            // The entry is wanted only for the bus and target in the refusal word. The lookup's
            // status is dropped, because the disk is refused either way.
            PTR_DEVICE_ENTRY ptrDevice = NULL;
            (void)RequestDisk(PtrLibraryExtension, PtrRequest, i, &ptrDevice, NULL);
            full = Refuse(&PtrRequest->CommandStatus, QevLib2RCSInvalidDiskFound,
                          RaidDiskRefusalWord(ptrDevice, QEVLIB2_RCS_SUB_IDF_CODE_INVALID_DISK_TYPE), &result);
        }
        if (full)
            return ZAM_STATUS_BUFFER_FULL;
    }
    if (result == ZAM_STATUS_SUCCESS)
        return ZAM_STATUS_SUCCESS;
    return result == ZAM_STATUS_BUFFER_FULL ? result : ZAM_STATUS_FAILED;
}

ZAM_STATUS DoesAdapterSupportRequestedRaidLevel(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                                PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                                PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    MPI2_CONFIG_PAGE_IOC_6 ioc6;
    ZAM_STATUS status = ReadIocPage6(PtrLibraryExtension, PtrAdapterHandle, &ioc6);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    U32 needed;
    switch (PtrRequest->VolumeType)
    {
    case QevLib2RaidVolumeTypeRaid0:  needed = MPI2_IOCPAGE6_CAP_FLAGS_RAID0_SUPPORT;  break;
    case QevLib2RaidVolumeTypeRaid1:  needed = MPI2_IOCPAGE6_CAP_FLAGS_RAID1_SUPPORT;  break;
    case QevLib2RaidVolumeTypeRaid1E: needed = MPI2_IOCPAGE6_CAP_FLAGS_RAID1E_SUPPORT; break;
    case QevLib2RaidVolumeTypeRaid10: needed = MPI2_IOCPAGE6_CAP_FLAGS_RAID10_SUPPORT; break;
    default:
        // The remaining types have no capability bit tested here and pass; only RAID 0, 1, 1E and
        // 10 can be refused.
        return ZAM_STATUS_SUCCESS;
    }
    if ((ioc6.CapabilitiesFlags & needed) == 0)
        return AddRaidCommandStatus(&PtrRequest->CommandStatus, QevLib2RCSRequestedVolumeTypeNotAvailable, 0);
    return ZAM_STATUS_SUCCESS;
}

/* ------------------------------------------------------------------------
 * One disk.
 */

ZAM_STATUS DoesDiskHavePartition(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrDiskHandle,
                                 BOOLEAN *PtrHasPartitions)
{
    *PtrHasPartitions = FALSE;
    PTR_DEVICE_ENTRY ptrDevice = NULL;
    return GetDeviceEntry(PtrLibraryExtension, PtrDiskHandle, &ptrDevice, NULL);
}

// The answer is 4096 only if the controller has the 4K capability and manufacturing page 10 does
// not disable it. A failed read of either page counts as no support and gives 512, so callers
// never see an error.
U32 CheckMaxSupportedIOCBlockSize(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                  PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    MPI2_CONFIG_PAGE_IOC_6 ioc6;
    if (ReadIocPage6(PtrLibraryExtension, PtrAdapterHandle, &ioc6) != ZAM_STATUS_SUCCESS ||
        (ioc6.CapabilitiesFlags & MPI2_IOCPAGE6_CAP_FLAGS_4K_SECTORS_SUPPORT) == 0)
        return 512;
    IOC_CONFIG_PAGE_MFG_PAGE_10 mfg10;
    if (ReadManufacturingPage10(PtrLibraryExtension, PtrAdapterHandle, &mfg10) != ZAM_STATUS_SUCCESS ||
        (mfg10.GenericFlags0 & IOC_MFG10_GF0_DISABLE_4K_SECTORS) != 0)
        return 512;
    return 4096;
}

// TRUE only when protection information is enabled and mixing is not. The mask isolates both bits,
// so the comparison fails as soon as the mixing bit is set, whatever the other flags hold. An
// unreadable page also gives FALSE.
BOOLEAN IsCompatibilityCheckNeeded(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    IOC_CONFIG_PAGE_MFG_PAGE_10 mfg10;
    if (ReadManufacturingPage10(PtrLibraryExtension, PtrAdapterHandle, &mfg10) != ZAM_STATUS_SUCCESS)
        return FALSE;
    return (mfg10.GenericFlags0 & (IOC_MFG10_GF0_ENABLE_PI | IOC_MFG10_GF0_ENABLE_PI_MIXING)) ==
                   IOC_MFG10_GF0_ENABLE_PI
               ? TRUE : FALSE;
}

// Blocks of 512 bytes pass without any page read, blocks of 4096 bytes only if the controller
// takes them, and any other size, such as 520 or 0, is refused as invalid.
ZAM_STATUS CheckBlockSizeCompatible(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                    PTR_DEVICE_ENTRY PtrDeviceEntry,
                                    PTR_QEVLIB2_RAID_COMMAND_STATUS PtrCommandStatus)
{
    U32 bytesPerBlock = PtrDeviceEntry->DeviceInfo.DriverDeviceInfo.BytesPerBlock;
    if (bytesPerBlock == 512)
        return ZAM_STATUS_SUCCESS;
    if (bytesPerBlock == 4096)
    {
        if (CheckMaxSupportedIOCBlockSize(PtrLibraryExtension, PtrAdapterHandle) == 4096)
            return ZAM_STATUS_SUCCESS;
        return AddRaidCommandStatus(PtrCommandStatus, QevLib2RCSInvalidDiskFound,
                                    RaidDiskRefusalWord(PtrDeviceEntry,
                                                        QEVLIB2_RCS_SUB_IDF_CODE_4K_BLOCK_SIZE_NOT_SUPPORTED));
    }
    return AddRaidCommandStatus(PtrCommandStatus, QevLib2RCSInvalidDiskFound,
                                RaidDiskRefusalWord(PtrDeviceEntry, QEVLIB2_RCS_SUB_IDF_CODE_INVALID_BLOCK_SIZE));
}

#define QEVLIB2_INQUIRY_REMOVABLE_BYTE  1
#define QEVLIB2_INQUIRY_REMOVABLE_BIT   0x80

// Tests one disk for type, block size, logical unit and removable medium, and goes on after each
// refusal so that the record can get all reasons in one call. A disk that cannot be looked up ends
// it at once.
ZAM_STATUS CheckIfRaidDevValid(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                               PTR_QEVLIB2_HANDLE PtrDiskHandle,
                               PTR_QEVLIB2_RAID_COMMAND_STATUS PtrCommandStatus)
{
    PTR_DEVICE_ENTRY ptrDevice = NULL;
    ZAM_STATUS status = GetDeviceEntry(PtrLibraryExtension, PtrDiskHandle, &ptrDevice, NULL);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    const QEVLIB2_DRIVER_DEVICE_INFO &info = ptrDevice->DeviceInfo.DriverDeviceInfo;

    ZAM_STATUS result = ZAM_STATUS_SUCCESS;
    /* A host-managed zoned disk (type 0x14) is no direct-access disk
     * either. */
    if (ptrDevice->DeviceType != QevLib2DeviceTypeDisk)
        Refuse(PtrCommandStatus, QevLib2RCSInvalidDiskFound,
               RaidDiskRefusalWord(ptrDevice, QEVLIB2_RCS_SUB_IDF_CODE_NON_DISK_DEVICE), &result);
    // The full block size check needs valid driver information; without it the disk is refused on
    // this count only if its block size is zero.
    if (ptrDevice->DriverInfoValid)
    {
        status = CheckBlockSizeCompatible(PtrLibraryExtension, PtrAdapterHandle, ptrDevice, PtrCommandStatus);
        // The same merging rule as in Refuse, applied by hand because CheckBlockSizeCompatible has
        // already made the entry: calling Refuse here would record the disk twice.
        if (status != ZAM_STATUS_SUCCESS && (result == ZAM_STATUS_SUCCESS || result == ZAM_STATUS_RAID_CREATE_FAILED))
            result = status;
    }
    else if (info.BytesPerBlock == 0)
    {
        /* Without a block size nothing about the disk's size can be
         * known, and the volume size would divide by it. */
        Refuse(PtrCommandStatus, QevLib2RCSInvalidDiskFound,
               RaidDiskRefusalWord(ptrDevice, QEVLIB2_RCS_SUB_IDF_CODE_INVALID_BLOCK_SIZE), &result);
    }
    if (ptrDevice->DeviceLun != 0)
        Refuse(PtrCommandStatus, QevLib2RCSInvalidDiskFound,
               RaidDiskRefusalWord(ptrDevice, QEVLIB2_RCS_SUB_IDF_CODE_NOT_LUN0), &result);
    // The inquiry bytes are consulted only when the driver information is valid. In standard SCSI
    // inquiry data the removable bit is the top bit of byte 1.
    if (ptrDevice->DriverInfoValid &&
        (info.inquiryData.AsBytes[QEVLIB2_INQUIRY_REMOVABLE_BYTE] & QEVLIB2_INQUIRY_REMOVABLE_BIT) != 0)
        Refuse(PtrCommandStatus, QevLib2RCSInvalidDiskFound,
               RaidDiskRefusalWord(ptrDevice, QEVLIB2_RCS_SUB_IDF_CODE_REMOVABLE_MEDIA), &result);
    return result;
}

/* ------------------------------------------------------------------------
 * Disk counts.
 */

ZAM_STATUS GetExistingHotSpareCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                    BOOLEAN CountAll,
                                    PU32 PtrCount)
{
    *PtrCount = 0;
    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    ZAM_STATUS status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    for (PTR_RAID_PHYS_DISK_ENTRY ptrSpare = ptrAdapter->PtrHotSpareList; ptrSpare != NULL;
         ptrSpare = ptrSpare->PtrNext)
    {
        // A plain count needs only the list. The pool filter has to ask for each spare's current
        // record, and the first that cannot be read ends the count with an error and a partial
        // total.
        if (CountAll)
        {
            (*PtrCount)++;
            continue;
        }
        QEVLIB2_RAID_PHYSDISK_INFO info;
        memset(&info, 0, sizeof(info));
        U32 size = sizeof(info);
        QEVLIB2_HANDLE spareHandle = ptrSpare->Header.Handle;
        status = GetRaidHotSpareInfo(PtrLibraryExtension, &spareHandle, 0, PtrAdapterHandle, FALSE, &info, &size);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        if (info.RaidPhysDiskConfig.HotSparePool == MPI2_RAID_HOT_SPARE_POOL_0)
            (*PtrCount)++;
    }
    return ZAM_STATUS_SUCCESS;
}

// Tests the number of disks first against the controller's total and then against the range of the
// RAID level. The second part runs only when the first has refused nothing.
ZAM_STATUS CheckIfValidNumDisks(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    MPI2_CONFIG_PAGE_IOC_6 ioc6;
    RAID_CONFIG_COUNTS counts;
    ZAM_STATUS status = ReadConfigLimits(PtrLibraryExtension, PtrAdapterHandle, &ioc6, &counts);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    U32 spares = 0;
    status = GetExistingHotSpareCount(PtrLibraryExtension, PtrAdapterHandle, FALSE, &spares);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    PTR_QEVLIB2_RAID_COMMAND_STATUS ptrRecord = &PtrRequest->CommandStatus;
    const U32 n = PtrRequest->NumPhysDisks;
    const U32 e = counts.NumPhysDisks;
    const U32 m = ioc6.MaxPhysDisks;
    ZAM_STATUS result = ZAM_STATUS_SUCCESS;
    // The three limits build on one another: the requested disks alone, then with existing
    // members, then with the counted spares. With a maximum of 10, 3 members and 1 spare, 6 disks
    // pass at 6, 9 and 10, while 7 disks reach 7, 10 and 11 and fail the third. A request that
    // fails the first fails the others too and asks for three entries.
    if (n > m)
        Refuse(ptrRecord, QevLib2RCSExceedsMaxDiskCount, m, &result);
    if (n + e > m)
        Refuse(ptrRecord, QevLib2RCSWillExceedMaxDiskCount, m - e, &result);  /* wraps past the limit */
    if (n + e + spares > m)
        Refuse(ptrRecord, QevLib2RCSExceedsMaxConfigurableDiskCount, 0, &result);
    if (result != ZAM_STATUS_SUCCESS)
        return result;

    U32 minimum, maximum;
    switch (PtrRequest->VolumeType)
    {
    case QevLib2RaidVolumeTypeRaid0:  minimum = ioc6.MinDrivesRAID0;  maximum = ioc6.MaxDrivesRAID0;  break;
    case QevLib2RaidVolumeTypeRaid1:  minimum = ioc6.MinDrivesRAID1;  maximum = ioc6.MaxDrivesRAID1;  break;
    case QevLib2RaidVolumeTypeRaid1E: minimum = ioc6.MinDrivesRAID1E; maximum = ioc6.MaxDrivesRAID1E; break;
    default:
        // Other volume types have no range tested here; fitting the totals is enough for them.
        return ZAM_STATUS_SUCCESS;
    }
    // Both ends of the range are allowed, and the limit that was broken goes into the entry's
    // substatus: with a range of 3 to 10, 2 disks record 3 and 11 disks record 10.
    if (n < minimum)
        Refuse(ptrRecord, QevLib2RCSNotEnoughDisks, minimum, &result);
    if (n > maximum)
        Refuse(ptrRecord, QevLib2RCSExceedsMaxDiskCount, maximum, &result);
    return result;
}

// Applies the drive-count rules to RAID 1E requests, the simulated RAID 10 kind included; other
// types pass without a page read. Simulated RAID 10 needs an even count in any case, plain RAID 1E
// only if the page's flag asks for it.
ZAM_STATUS CheckIfValidNumDisksManPage10(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                         PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                         PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    if (PtrRequest->VolumeType != QevLib2RaidVolumeTypeRaid1E)
        return ZAM_STATUS_SUCCESS;

    PTR_QEVLIB2_RAID_COMMAND_STATUS ptrRecord = &PtrRequest->CommandStatus;
    const U32 n = PtrRequest->NumPhysDisks;
    const BOOLEAN odd = (n & 1) ? TRUE : FALSE;
    IOC_CONFIG_PAGE_MFG_PAGE_10 mfg10;
    ZAM_STATUS readStatus = ReadManufacturingPage10(PtrLibraryExtension, PtrAdapterHandle, &mfg10);
    // The flag is looked at only after a good read, so a failed read counts as no even-count rule.
    const BOOLEAN pairs = (readStatus == ZAM_STATUS_SUCCESS &&
                           (mfg10.GenericFlags0 & IOC_MFG10_GF0_R1E_DRIVE_COUNT) != 0) ? TRUE : FALSE;
    ZAM_STATUS result = ZAM_STATUS_SUCCESS;

    // An OEM identifier of 0 rules simulated RAID 10 out. That branch does not return, so an odd
    // count follows as a second reason: with 5 disks both refusals are made. A plain RAID 1E
    // request is settled here.
    if (readStatus == ZAM_STATUS_SUCCESS && mfg10.OEMIdentifier == 0)
    {
        if (PtrRequest->SimulatedRaid10)
        {
            Refuse(ptrRecord, QevLib2RCSAdapterDoesNotSupportSRaid10, 0, &result);
        }
        else
        {
            if (pairs && odd)
                Refuse(ptrRecord, QevLib2RCSEvenDrivesRequiredForRaid1E, n, &result);
            return result;
        }
    }
    if (PtrRequest->SimulatedRaid10 && odd)
        Refuse(ptrRecord, QevLib2RCSEvenDrivesRequiredForSRaid10, n, &result);
    // The read error is returned only now, since the odd count of a simulated RAID 10 can be
    // judged without the page. It takes precedence over that refusal, whose entry stays in the
    // record.
    if (readStatus != ZAM_STATUS_SUCCESS)
        return readStatus;
    if (result != ZAM_STATUS_SUCCESS)
        return result;
    if (pairs && odd)
        Refuse(ptrRecord, QevLib2RCSEvenDrivesRequiredForRaid1E, n, &result);
    return result;
}

/* ------------------------------------------------------------------------
 * The disks against each other.
 */

ZAM_STATUS CheckDiskTypeMatch(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                              PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    ZAM_STATUS status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    // The comparison relies on SAS Device pages, so on an adapter that is not a SAS product the
    // check passes without looking at a disk.
    if (!IsSasProduct(ptrAdapter))
        return ZAM_STATUS_SUCCESS;

    ZAM_STATUS result = ZAM_STATUS_SUCCESS;
    BOOLEAN referenceIsSas = FALSE;
    for (U32 i = 0; i < PtrRequest->NumPhysDisks; i++)
    {
        PTR_DEVICE_ENTRY ptrDevice = NULL;
        status = RequestDisk(PtrLibraryExtension, PtrRequest, i, &ptrDevice, NULL);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        MPI2_CONFIG_PAGE_SAS_DEV_0 page;
        status = ReadSasDevicePage0(PtrAdapterHandle, QEVLIB2_SAS_DEVICE_PAGE0_FORM_HANDLE,
                                    ptrDevice->DeviceInfo.DriverDeviceInfo.InternalDevHandle, &page);
        if (status != ZAM_STATUS_SUCCESS)
            return status;

        // A SATA device and an STP target both count as SATA. A device with none of these bits
        // leaves both flags FALSE, which is the unknown type refused below.
        const BOOLEAN isSas = (page.DeviceInfo & MPI2_SAS_DEVICE_INFO_SSP_TARGET) ? TRUE : FALSE;
        const BOOLEAN isSata =
            (page.DeviceInfo & (MPI2_SAS_DEVICE_INFO_SATA_DEVICE | MPI2_SAS_DEVICE_INFO_STP_TARGET)) ? TRUE : FALSE;
        if (i == 0)
        {
            // Disk 0 sets the reference for the others: if it is SAS, a SATA disk at index 1 is a
            // mismatch, while a SAS disk there passes.
            referenceIsSas = isSas;
        }
        else if (isSas || isSata)
        {
            if (isSas != referenceIsSas)
            {
                /* One mismatch says it all: no further disk is looked at. */
                Refuse(&PtrRequest->CommandStatus, QevLib2RCSSasSataMismatch, 0, &result);
                return result;
            }
        }
        else if (Refuse(&PtrRequest->CommandStatus, QevLib2RCSInvalidDiskFound,
                        RaidDiskRefusalWord(ptrDevice, QEVLIB2_RCS_SUB_IDF_CODE_UNKNOWN_DEVICE_TYPE), &result))
        {
            break;
        }
    }
    return result;
}

// Lets solid-state disks of both protocols be mixed when manufacturing page 4 allows it, and
// leaves the other cases to CheckDiskTypeMatch. One disk that is not solid state settles the
// question, so the walk stops there and the page is not read.
ZAM_STATUS CheckSasSataMix(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                           PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    BOOLEAN allSolidState = TRUE;
    for (U32 i = 0; i < PtrRequest->NumPhysDisks; i++)
    {
        PTR_DEVICE_ENTRY ptrDevice = NULL;
        ZAM_STATUS status = RequestDisk(PtrLibraryExtension, PtrRequest, i, &ptrDevice, NULL);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        if (!ptrDevice->DeviceInfo.DriverDeviceInfo.SolidStateDevice)
        {
            allSolidState = FALSE;
            break;
        }
    }
    if (allSolidState)
    {
        MPI2_CONFIG_PAGE_MAN_4 mfg4;
        ZAM_STATUS status = ReadManufacturingPage4(PtrLibraryExtension, PtrAdapterHandle, &mfg4);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        if (mfg4.Flags & MPI2_MANPAGE4_MIX_SSD_SAS_SATA)
            return ZAM_STATUS_SUCCESS;
    }
    return CheckDiskTypeMatch(PtrLibraryExtension, PtrAdapterHandle, PtrRequest);
}

// Turns two attribute replies into the reason bits of one entry. The bits add up: a SAS hard disk
// against a SATA solid-state disk gets both the protocol and the media bit. If none of the tests
// finds a difference, an entry is still requested, with substatus 0.
ZAM_STATUS AddRaidIncompatStatus(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 const QEVLIB2_RAID_COMPATIBILITY_REPLY *PtrSourceReply,
                                 const QEVLIB2_RAID_COMPATIBILITY_REPLY *PtrCandidateReply,
                                 PTR_QEVLIB2_RAID_COMMAND_STATUS PtrCommandStatus,
                                 U32 PiSelector)
{
    const U32 sourceGeneric = PtrSourceReply->GenericAttributes;
    const U32 candidateGeneric = PtrCandidateReply->GenericAttributes;
    const U32 sourceProtocol = sourceGeneric & MPI2_RAID_COMPAT_GENATTRIB_PROTOCOL_MASK;
    const U32 candidateProtocol = candidateGeneric & MPI2_RAID_COMPAT_GENATTRIB_PROTOCOL_MASK;
    const U32 sourceMedia = sourceGeneric & MPI2_RAID_COMPAT_GENATTRIB_MEDIA_MASK;
    const U32 candidateMedia = candidateGeneric & MPI2_RAID_COMPAT_GENATTRIB_MEDIA_MASK;
    U32 bits = 0;

    // Only a definite pair of SAS against SATA counts; a protocol value that is neither sets no
    // bit. The media test below works the same way.
    if ((sourceProtocol == MPI2_RAID_COMPAT_GENATTRIB_SAS_PROTOCOL &&
         candidateProtocol == MPI2_RAID_COMPAT_GENATTRIB_SATA_PROTOCOL) ||
        (sourceProtocol == MPI2_RAID_COMPAT_GENATTRIB_SATA_PROTOCOL &&
         candidateProtocol == MPI2_RAID_COMPAT_GENATTRIB_SAS_PROTOCOL))
        bits |= QEVLIB2_RCS_SUB_IDF_SAS_SATA_INCOMPATIBILITY;
    if ((sourceMedia == MPI2_RAID_COMPAT_GENATTRIB_SOLID_STATE_DRIVE &&
         candidateMedia == MPI2_RAID_COMPAT_GENATTRIB_HARD_DISK) ||
        (sourceMedia == MPI2_RAID_COMPAT_GENATTRIB_HARD_DISK &&
         candidateMedia == MPI2_RAID_COMPAT_GENATTRIB_SOLID_STATE_DRIVE))
        bits |= QEVLIB2_RCS_SUB_IDF_HDD_SSD_INCOMPATIBILITY;
    // The exclusive or leaves the 4K bit set only if exactly one of the two disks has it. The
    // difference is named only on a controller that takes 4K sectors at all.
    if (CheckMaxSupportedIOCBlockSize(PtrLibraryExtension, PtrAdapterHandle) == 4096 &&
        ((sourceGeneric ^ candidateGeneric) & MPI2_RAID_COMPAT_GENATTRIB_4K_SECTOR) != 0)
        bits |= QEVLIB2_RCS_SUB_IDF_4K_SECTOR_INCOMPATIBILITY;
    // A selector of 0 always compares protection information; any other value does so only if the
    // controller enables it without mixing. A difference in support hides one in enablement, so at
    // most one of the two bits is set.
    if (PiSelector == 0 || IsCompatibilityCheckNeeded(PtrLibraryExtension, PtrAdapterHandle))
    {
        const U32 oemDiffer = PtrSourceReply->OEMSpecificAttributes ^ PtrCandidateReply->OEMSpecificAttributes;
        if (oemDiffer & MPI2_RAID_COMPAT_OEMATTRIB_PI_SUPPORTED)
            bits |= QEVLIB2_RCS_SUB_IDF_PI_INCOMPATIBILITY;
        else if (oemDiffer & MPI2_RAID_COMPAT_OEMATTRIB_PI_ENABLED)
            bits |= QEVLIB2_RCS_SUB_IDF_PI_ENABLED_INCOMPATIBILITY;
    }
    return AddRaidCommandStatus(PtrCommandStatus, QevLib2RCSIncompatibleDriveFound, bits);
}

ZAM_STATUS CheckDisksInVolForRaidCompatibility(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                               PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                               PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    // Disk 0 is the source that each later disk is compared with, so fewer than two disks leave
    // nothing to ask.
    if (PtrRequest->NumPhysDisks < 2)
        return ZAM_STATUS_SUCCESS;

    PTR_QEVLIB2_HANDLE ptrSource = &PtrRequest->PhysDisk[0].PhysDiskHandle;
    for (U32 i = 1; i < PtrRequest->NumPhysDisks; i++)
    {
        QEVLIB2_RAID_COMPATIBILITY_REQUEST query;
        memset(&query, 0, sizeof(query));
        query.PtrSourceDeviceHandle = ptrSource;
        query.PtrCandidateDeviceHandle = &PtrRequest->PhysDisk[i].PhysDiskHandle;
        query.ReportSourceInfo = FALSE;
        QEVLIB2_RAID_COMPATIBILITY_REPLY candidate;
        memset(&candidate, 0, sizeof(candidate));
        ZAM_STATUS status = CheckRaidCompatibility(PtrLibraryExtension, PtrAdapterHandle, &query, &candidate);
        if (status == ZAM_STATUS_RAID_ACTION_FAILED)
            return ZAM_STATUS_SUCCESS;  /* a firmware that will not judge lets the disks pass */
        if (status != ZAM_STATUS_SUCCESS)
            return ZAM_STATUS_FAILED;
        if (candidate.State == MPI2_RAID_COMPAT_STATE_NOT_COMPATIBLE)
        {
            // The reply at hand was asked for without source information, so the source's
            // attributes need a query of their own before the two can be compared.
            QEVLIB2_RAID_COMPATIBILITY_REPLY source;
            status = QuerySourceAttributes(PtrLibraryExtension, PtrAdapterHandle, ptrSource, &source);
            if (status != ZAM_STATUS_SUCCESS)
                return status;
            return AddRaidIncompatStatus(PtrLibraryExtension, PtrAdapterHandle, &source, &candidate,
                                         &PtrRequest->CommandStatus, 1);
        }
    }
    return ZAM_STATUS_SUCCESS;
}

/* The logical identifier of a disk's enclosure. */
static ZAM_STATUS ReadEnclosureLogicalId(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                         PTR_DEVICE_ENTRY PtrDeviceEntry,
                                         U64 *PtrLogicalId)
{
    MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0 page;
    memset(&page, 0, sizeof(page));
    U32 length = sizeof(page);
    ZAM_STATUS status = QevLib2ConfigGetSasEnclosurePage0(PtrAdapterHandle, (PU8)&page, &length,
                                                          QevLib2ConfigActionCurrent, FALSE,
                                                          PtrDeviceEntry->DeviceInfo.DriverDeviceInfo.EnclosureNum);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    // The caller's value is written only when the page reaches through the identifier; a shorter
    // page is a failure.
    if (!QEVLIB2_PAGE_HOLDS(QevLib2ValidLength(sizeof(page), length), MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0,
                            EnclosureLogicalID))
        return ZAM_STATUS_FAILED;
    *PtrLogicalId = page.EnclosureLogicalID;
    return ZAM_STATUS_SUCCESS;
}

// Finds one drive listed twice through two paths: two entries with equal slots, in enclosures with
// the same logical identifier, are taken for the same drive. Each pair is compared once, so 4
// disks make up to 6 comparisons, each with two enclosure page reads. The first match ends the
// check.
ZAM_STATUS CheckMultiPathDrive(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                               PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    const U32 n = PtrRequest->NumPhysDisks;
    for (U32 i = 0; i < n; i++)
    {
        for (U32 j = i + 1; j < n; j++)
        {
            PTR_DEVICE_ENTRY ptrFirst = NULL;
            PTR_DEVICE_ENTRY ptrSecond = NULL;
            ZAM_STATUS status = RequestDisk(PtrLibraryExtension, PtrRequest, i, &ptrFirst, NULL);
            if (status == ZAM_STATUS_SUCCESS)
                status = RequestDisk(PtrLibraryExtension, PtrRequest, j, &ptrSecond, NULL);
            if (status != ZAM_STATUS_SUCCESS)
                return status;
            U64 firstId, secondId;
            status = ReadEnclosureLogicalId(PtrAdapterHandle, ptrFirst, &firstId);
            if (status == ZAM_STATUS_SUCCESS)
                status = ReadEnclosureLogicalId(PtrAdapterHandle, ptrSecond, &secondId);
            if (status != ZAM_STATUS_SUCCESS)
                return status;
            const QEVLIB2_DRIVER_DEVICE_INFO &second = ptrSecond->DeviceInfo.DriverDeviceInfo;
            if (memcmp(&firstId, &secondId, sizeof(firstId)) == 0 &&
                ptrFirst->DeviceInfo.DriverDeviceInfo.SlotNum == second.SlotNum)
            {
                // Names the second disk of the pair by enclosure number and slot, each masked to
                // its field. The widening to U32 comes before the shift so that the result has
                // room for the shifted bits.
                U32 word = (((U32)second.EnclosureNum << QEVLIB2_RCS_SUB_MPD_ENCLHANDLE_SHIFT) &
                            QEVLIB2_RCS_SUB_MPD_ENCLHANDLE_MASK) |
                           ((U32)second.SlotNum & QEVLIB2_RCS_SUB_MPD_SLOT_MASK);
                return AddRaidCommandStatus(&PtrRequest->CommandStatus, QevLib2RCSMultiplePathsToSameDriveFound,
                                            word);
            }
        }
    }
    return ZAM_STATUS_SUCCESS;
}
