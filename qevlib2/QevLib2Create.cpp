/*
 * QevLib2 volume creation: checks a proposed volume, works out the largest
 * volume its disks allow, sends the CREATE_VOLUME action and enters the
 * new volume and its members into the RAID map.
 */
#include "QevLib2Create.h"
#include "QevLib2Discovery.h"
#include "QevLib2RaidCheck.h"

#include "mpi2_cnfg.h"

#include <string.h>

#define QEVLIB2_ALL_ONES_SIZE  (~(ZAM_UINT64)0)
#define QEVLIB2_ONE_GB         1000000000ull
#define QEVLIB2_MIB_SHIFT      20

/* ------------------------------------------------------------------------
 * Sizes.
 */

ZAM_STATUS CalculateMaximumDiskSize(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                    PTR_QEVLIB2_HANDLE PtrDiskHandle,
                                    PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest,
                                    PTR_ZAM_UINT64 PtrSize)
{
    (void)PtrRequest;
    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    ZAM_STATUS status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    if (PtrDiskHandle == NULL)
        return ZAM_STATUS_INVALID_HANDLE;

    ZAM_UINT64 capacity = 0;
    switch (*PtrDiskHandle & QEVLIB2_HANDLE_TYPE_MASK)
    {
    case QEVLIB2_HANDLE_TYPE_DEVICE:
    {
        PTR_DEVICE_ENTRY ptrDevice = NULL;
        PTR_ADAPTER_ENTRY ptrOwner = NULL;
        status = GetDeviceEntry(PtrLibraryExtension, PtrDiskHandle, &ptrDevice, &ptrOwner);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        if (!ptrOwner->AdapterInfoValid)
        {
            status = GetAdapterInfo(PtrLibraryExtension, 0, &ptrOwner->Header.Handle, NULL);
            if (status != ZAM_STATUS_SUCCESS)
                return status;
        }
        if (!ptrDevice->DriverInfoValid)
        {
            status = GetDeviceDriverInfo(PtrLibraryExtension, ptrDevice, ptrOwner);
            if (status != ZAM_STATUS_SUCCESS)
                return status;
            ptrDevice->DriverInfoValid = TRUE;
        }
        capacity = ptrDevice->DeviceInfo.DriverDeviceInfo.Capacity;
        break;
    }
    case QEVLIB2_HANDLE_TYPE_RAID_PHYS_DISK:
    {
        QEVLIB2_RAID_PHYSDISK_INFO info;
        memset(&info, 0, sizeof(info));
        U32 infoSize = sizeof(info);
        QEVLIB2_HANDLE diskHandle = *PtrDiskHandle;
        status = GetRaidPhysDiskInfo(PtrLibraryExtension, &diskHandle, 0, NULL, FALSE, &info, &infoSize);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        capacity = info.DriverDeviceInfo.Capacity;
        break;
    }
    default:
        /* No driver information: the size stays as the caller set it. */
        return ZAM_STATUS_SUCCESS;
    }

    MPI2_CONFIG_PAGE_IOC_6 ioc6;
    status = ReadIocPage6(PtrLibraryExtension, PtrAdapterHandle, &ioc6);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    MPI2_CONFIG_PAGE_MAN_4 mfg4;
    status = ReadManufacturingPage4(PtrLibraryExtension, PtrAdapterHandle, &mfg4);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    ZAM_UINT64 reserve = (mfg4.Flags & MPI2_MANPAGE4_METADATA_SIZE_MASK) == MPI2_MANPAGE4_METADATA_512MB
                             ? QEVLIB2_DEFAULT_METADATA_RESERVE
                             : (ZAM_UINT64)ioc6.DefaultMetadataSize << QEVLIB2_MIB_SHIFT;
    /* Every adapter the library admits keeps its metadata the same way. A
     * disk smaller than the reserve holds nothing of a volume. */
    *PtrSize = capacity > reserve ? capacity - reserve : 0;
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS CalculateMaximumDiskSizeForVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                             PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                             PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest,
                                             PTR_ZAM_UINT64 PtrSize)
{
    ZAM_UINT64 smallest = QEVLIB2_ALL_ONES_SIZE;
    ZAM_STATUS result = ZAM_STATUS_SUCCESS;
    for (U32 i = 0; i < PtrRequest->NumPhysDisks && i < QEVLIB2_MAX_PHYS_DISKS; i++)
    {
        /* "No limit" until the disk says otherwise. */
        ZAM_UINT64 size = QEVLIB2_ALL_ONES_SIZE;
        ZAM_STATUS status = CalculateMaximumDiskSize(PtrLibraryExtension, PtrAdapterHandle,
                                                     &PtrRequest->PhysDisk[i].PhysDiskHandle, PtrRequest, &size);
        if (status != ZAM_STATUS_SUCCESS)
        {
            result = status;
            continue;
        }
        if (size < smallest)
            smallest = size;
    }
    *PtrSize = result == ZAM_STATUS_SUCCESS ? smallest : 0;
    return result;
}

ZAM_STATUS CalculateVolumeSize(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest,
                               ZAM_UINT64 DiskSize,
                               PTR_ZAM_UINT64 PtrVolumeSize)
{
    (void)PtrLibraryExtension;
    const ZAM_UINT64 disks = PtrRequest->NumPhysDisks;
    ZAM_UINT64 size = (disks != 0 && DiskSize > QEVLIB2_ALL_ONES_SIZE / disks) ? QEVLIB2_ALL_ONES_SIZE
                                                                              : DiskSize * disks;
    if (PtrRequest->VolumeType == QevLib2RaidVolumeTypeRaid1E || PtrRequest->VolumeType == QevLib2RaidVolumeTypeRaid1)
        size >>= 1;
    *PtrVolumeSize = size;
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS DoDiskCoercion(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          ZAM_UINT64 Size,
                          PTR_ZAM_UINT64 PtrCoercedSize)
{
    (void)PtrLibraryExtension;
    if (Size >= QEVLIB2_ONE_GB)
    {
        *PtrCoercedSize = Size - Size % QEVLIB2_ONE_GB;
        return ZAM_STATUS_SUCCESS;
    }
    const ZAM_UINT64 mib = Size >> QEVLIB2_MIB_SHIFT;
    ZAM_UINT64 rounded = (mib + 128) & ~(ZAM_UINT64)127;
    ZAM_UINT64 tens = rounded / 10 * 10;
    if (tens > mib)
    {
        rounded = mib & ~(ZAM_UINT64)127;
        tens = rounded / 10 * 10;
    }
    /* Below 2 MiB nothing is left after the firmware's own 2 MiB. */
    *PtrCoercedSize = tens >= 2 ? (tens - 2) << QEVLIB2_MIB_SHIFT : 0;
    return ZAM_STATUS_SUCCESS;
}

/* ------------------------------------------------------------------------
 * Checks and size rule.
 */

/* Whether a step's status ends creation: in commit mode any failure, in
 * check-only mode only a record that is full. */
static BOOLEAN EndsCreation(ZAM_STATUS Status, BOOLEAN CommitAction)
{
    if (Status == ZAM_STATUS_SUCCESS)
        return FALSE;
    return (CommitAction || Status == ZAM_STATUS_BUFFER_FULL) ? TRUE : FALSE;
}

/* A failure of a step that records nothing of its own (a size that cannot
 * be had) counts as a refusal. */
static ZAM_STATUS SizeRule(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                           PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    PTR_QEVLIB2_RAID_COMMAND_STATUS ptrRecord = &PtrRequest->CommandStatus;
    const ZAM_UINT64 requested = PtrRequest->VolumeMaxLba;

    if (!PtrRequest->MigrateData)
    {
        ZAM_UINT64 diskSize = 0;
        ZAM_STATUS status = CalculateMaximumDiskSizeForVolume(PtrLibraryExtension, PtrAdapterHandle, PtrRequest,
                                                              &diskSize);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        ZAM_UINT64 volumeSize = 0;
        CalculateVolumeSize(PtrLibraryExtension, PtrRequest, diskSize, &volumeSize);
        if (requested != 0 && requested > volumeSize)
        {
            ZAM_UINT64 coerced = 0;
            ZAM_UINT64 largest = 0;
            DoDiskCoercion(PtrLibraryExtension, diskSize, &coerced);
            CalculateVolumeSize(PtrLibraryExtension, PtrRequest, coerced, &largest);
            return AddRaidCommandStatus(ptrRecord, QevLib2RCSMaxCapacityOutOfRange,
                                        (U32)((largest >> QEVLIB2_MIB_SHIFT) & QEVLIB2_RCS_SUB_MCOOR_CALC_MAXLBA_MASK));
        }
        return ZAM_STATUS_SUCCESS;
    }

    /* Migration keeps disk 0's data and copies it onto disk 1. */
    ZAM_UINT64 primary = QEVLIB2_ALL_ONES_SIZE;
    ZAM_UINT64 secondary = QEVLIB2_ALL_ONES_SIZE;
    ZAM_STATUS status = CalculateMaximumDiskSize(PtrLibraryExtension, PtrAdapterHandle,
                                                 &PtrRequest->PhysDisk[0].PhysDiskHandle, PtrRequest, &primary);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    PTR_DEVICE_ENTRY ptrSecond = NULL;
    status = GetDeviceEntry(PtrLibraryExtension, &PtrRequest->PhysDisk[1].PhysDiskHandle, &ptrSecond, NULL);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    status = CalculateMaximumDiskSize(PtrLibraryExtension, PtrAdapterHandle,
                                      &PtrRequest->PhysDisk[1].PhysDiskHandle, PtrRequest, &secondary);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    ZAM_STATUS result = ZAM_STATUS_SUCCESS;
    if (requested > primary)
        result = AddRaidCommandStatus(ptrRecord, QevLib2RCSMaxCapacityOutOfRange,
                                      (U32)((primary >> QEVLIB2_MIB_SHIFT) & QEVLIB2_RCS_SUB_MCOOR_CALC_MAXLBA_MASK));
    if (requested > secondary)
    {
        status = AddRaidCommandStatus(ptrRecord, QevLib2RCSMaxCapacityOutOfRange,
                                      (U32)((secondary >> QEVLIB2_MIB_SHIFT) & QEVLIB2_RCS_SUB_MCOOR_CALC_MAXLBA_MASK));
        if (result != ZAM_STATUS_BUFFER_FULL)
            result = status;
    }
    return result;
}

/* Every disk of the request, from First on, must be found; none has
 * partitions on this platform. */
static ZAM_STATUS PartitionStep(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    for (U32 i = PtrRequest->MigrateData ? 1 : 0; i < PtrRequest->NumPhysDisks; i++)
    {
        BOOLEAN hasPartitions = FALSE;
        ZAM_STATUS status = DoesDiskHavePartition(PtrLibraryExtension, &PtrRequest->PhysDisk[i].PhysDiskHandle,
                                                  &hasPartitions);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        if (hasPartitions)
            return ZAM_STATUS_DEVICE_HAS_PARTITIONS;
    }
    return ZAM_STATUS_SUCCESS;
}

/* Every disk is judged; the step fails when any was refused or could not
 * be looked up. */
static ZAM_STATUS DiskValidityStep(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                   PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    ZAM_STATUS result = ZAM_STATUS_SUCCESS;
    for (U32 i = 0; i < PtrRequest->NumPhysDisks; i++)
    {
        ZAM_STATUS status = CheckIfRaidDevValid(PtrLibraryExtension, PtrAdapterHandle,
                                                &PtrRequest->PhysDisk[i].PhysDiskHandle, &PtrRequest->CommandStatus);
        if (status == ZAM_STATUS_BUFFER_FULL)
            return status;
        if (status != ZAM_STATUS_SUCCESS)
            result = status;
    }
    return result;
}

ZAM_STATUS CreateRaidVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                            PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                            PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    /* No check may walk past the request's ten disk elements, and a volume
     * needs at least one. */
    if (PtrRequest == NULL || PtrRequest->NumPhysDisks == 0 || PtrRequest->NumPhysDisks > QEVLIB2_MAX_PHYS_DISKS)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    ZAM_STATUS status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    const BOOLEAN commit = PtrRequest->CommitAction ? TRUE : FALSE;

    status = CheckMaxNumberConfigDisksLimit(PtrLibraryExtension, PtrAdapterHandle, &PtrRequest->CommandStatus);
    if (EndsCreation(status, commit))
        return status;
    status = CheckMaxNumberVolumesLimit(PtrLibraryExtension, PtrAdapterHandle, PtrRequest);
    if (EndsCreation(status, commit))
        return status;
    status = CheckDevicesOnSameAdapter(PtrLibraryExtension, PtrAdapterHandle, PtrRequest);
    if (EndsCreation(status, commit))
        return status;
    status = CheckPIStatus(PtrLibraryExtension, PtrAdapterHandle, PtrRequest);
    if (EndsCreation(status, commit))
        return status;
    status = DoesAdapterSupportRequestedRaidLevel(PtrLibraryExtension, PtrAdapterHandle, PtrRequest);
    if (EndsCreation(status, commit))
        return status;
    status = PartitionStep(PtrLibraryExtension, PtrRequest);
    if (EndsCreation(status, commit))
        return status;
    status = DiskValidityStep(PtrLibraryExtension, PtrAdapterHandle, PtrRequest);
    if (EndsCreation(status, commit))
        return status;
    status = CheckIfValidNumDisks(PtrLibraryExtension, PtrAdapterHandle, PtrRequest);
    if (EndsCreation(status, commit))
        return status;
    status = CheckIfValidNumDisksManPage10(PtrLibraryExtension, PtrAdapterHandle, PtrRequest);
    if (EndsCreation(status, commit))
        return status;
    status = CheckSasSataMix(PtrLibraryExtension, PtrAdapterHandle, PtrRequest);
    if (EndsCreation(status, commit))
        return status;
    status = CheckDisksInVolForRaidCompatibility(PtrLibraryExtension, PtrAdapterHandle, PtrRequest);
    if (EndsCreation(status, commit))
        return status;
    status = CheckMultiPathDrive(PtrLibraryExtension, PtrAdapterHandle, PtrRequest);
    if (EndsCreation(status, commit))
        return status;
    if (PtrRequest->MigrateData && PtrRequest->VolumeType != QevLib2RaidVolumeTypeRaid1)
    {
        status = AddRaidCommandStatus(&PtrRequest->CommandStatus, QevLib2RCSMigrationInvalidParameter,
                                      QEVLIB2_RCS_SUB_MIP_CODE_MUST_USE_RAID1);
        if (EndsCreation(status, commit))
            return status;
    }
    status = SizeRule(PtrLibraryExtension, PtrAdapterHandle, PtrRequest);
    if (!commit || status != ZAM_STATUS_SUCCESS)
        return status;

    return CommitRaidVolumeCreation(PtrLibraryExtension, PtrAdapterHandle, PtrRaidVolumeHandle, PtrRequest,
                                    PtrRequest->VolumeMaxLba);
}

/* ------------------------------------------------------------------------
 * Creation.
 */

ZAM_STATUS CommitRaidVolumeCreation(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                    PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                    PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest,
                                    ZAM_UINT64 VolumeMaxLba)
{
    (void)PtrLibraryExtension;
    (void)PtrAdapterHandle;
    (void)PtrRaidVolumeHandle;
    (void)PtrRequest;
    (void)VolumeMaxLba;
    /* The create action is not sent yet. */
    return ZAM_STATUS_RAID_CREATE_FAILED;
}

ZAM_STATUS QevLib2CreateRaidVolume(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                   PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                   PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRaidCreateRequest)
{
    if (gPtrLibraryExtension == NULL)
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    return CreateRaidVolume(gPtrLibraryExtension, PtrAdapterHandle, PtrRaidVolumeHandle, PtrRaidCreateRequest);
}
