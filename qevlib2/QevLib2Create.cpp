/*
 * QevLib2 volume creation: checks a proposed volume, works out the largest
 * volume its disks allow, sends the CREATE_VOLUME action and enters the
 * new volume and its members into the RAID map.
 */
#include "QevLib2Create.h"
#include "QevLib2Discovery.h"
#include "QevLib2RaidAction.h"
#include "QevLib2RaidCheck.h"
#include "QevLib2Transport.h"

#include "mpi2_cnfg.h"
#include "mpi2_raid.h"

#include <string.h>

// Stands for "no limit" while sizes are gathered: a disk that yields no capacity leaves it in
// place, and the smallest-size search starts from it. CalculateVolumeSize also uses it as the
// ceiling when a product would not fit in 64 bits.
#define QEVLIB2_ALL_ONES_SIZE  (~(ZAM_UINT64)0)
#define QEVLIB2_ONE_GB         1000000000ull
// Shifting by 20 converts between bytes and units of 1,048,576 bytes. QEVLIB2_ONE_GB is decimal,
// so the two are not interchangeable: 1,000,000,000 bytes shifted down gives 953.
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
    // The entry itself is not used further; the lookup rejects a bad adapter handle before any
    // disk is queried.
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
        // The device's own adapter is brought up to date here, which need not be the one behind
        // PtrAdapterHandle. Its information is loaded before the driver query below, which takes
        // the owner's entry as an argument.
        if (!ptrOwner->AdapterInfoValid)
        {
            status = GetAdapterInfo(PtrLibraryExtension, 0, &ptrOwner->Header.Handle, NULL);
            if (status != ZAM_STATUS_SUCCESS)
                return status;
        }
        // Driver information is fetched once and kept in the device entry. The flag is set only
        // after success, so a failed query is tried again on the next call.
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
        // The query takes a pointer to a modifiable handle, so it gets a local copy and the
        // caller's request keeps its own handle whatever the call does.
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

    // Both pages are needed for the reserve: Manufacturing page 4 selects which reserve applies,
    // and IOC page 6 supplies the size in the case where it is not the fixed default. A failed
    // read of either one ends the calculation, even if its value would not have been used.
    MPI2_CONFIG_PAGE_IOC_6 ioc6;
    status = ReadIocPage6(PtrLibraryExtension, PtrAdapterHandle, &ioc6);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    MPI2_CONFIG_PAGE_MAN_4 mfg4;
    status = ReadManufacturingPage4(PtrLibraryExtension, PtrAdapterHandle, &mfg4);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    // The page size counts units of 1 MiB: a DefaultMetadataSize of 64 becomes 64 << 20 =
    // 67,108,864 bytes. The cast comes before the shift so that the arithmetic is done in 64 bits,
    // like the capacity it is subtracted from.
    ZAM_UINT64 reserve = (mfg4.Flags & MPI2_MANPAGE4_METADATA_SIZE_MASK) == MPI2_MANPAGE4_METADATA_512MB
                             ? QEVLIB2_DEFAULT_METADATA_RESERVE
                             : (ZAM_UINT64)ioc6.DefaultMetadataSize << QEVLIB2_MIB_SHIFT;
    /* Every adapter the library admits keeps its metadata the same way. A
     * disk smaller than the reserve holds nothing of a volume. */
    *PtrSize = capacity > reserve ? capacity - reserve : 0;
    return ZAM_STATUS_SUCCESS;
}

// Finds the smallest usable size among the request's disks, since each member can contribute no
// more than the smallest one. If no disk reports a limit the result stays all ones with success.
// If any lookup fails the size is 0 and the last failure is returned.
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
            // The loop goes on after a failure, so the remaining disks are still queried and their
            // driver information is still loaded. A later success does not clear the failure.
            result = status;
            continue;
        }
        if (size < smallest)
            smallest = size;
    }
    *PtrSize = result == ZAM_STATUS_SUCCESS ? smallest : 0;
    return result;
}

// Multiplies the per-disk size by the disk count and halves the product for RAID1 and RAID1E,
// where every block is stored twice. Two disks of 500 GB in RAID1 give 1000 GB / 2 = 500 GB.
// Halving comes after the multiplication, so three disks of 100 GB in RAID1E give 150 GB.
ZAM_STATUS CalculateVolumeSize(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest,
                               ZAM_UINT64 DiskSize,
                               PTR_ZAM_UINT64 PtrVolumeSize)
{
    (void)PtrLibraryExtension;
    const ZAM_UINT64 disks = PtrRequest->NumPhysDisks;
    // The division tests for overflow without causing it, and the zero test in front keeps it from
    // dividing by 0. Without the ceiling, an all-ones "no limit" size times two disks would wrap
    // around; with it the product stays at all ones, which RAID1 then halves.
    ZAM_UINT64 size = (disks != 0 && DiskSize > QEVLIB2_ALL_ONES_SIZE / disks) ? QEVLIB2_ALL_ONES_SIZE
                                                                              : DiskSize * disks;
    if (PtrRequest->VolumeType == QevLib2RaidVolumeTypeRaid1E || PtrRequest->VolumeType == QevLib2RaidVolumeTypeRaid1)
        size >>= 1;
    *PtrVolumeSize = size;
    return ZAM_STATUS_SUCCESS;
}

// Rounds a disk size down so that disks of slightly different capacity end up alike. From 1 GB
// upward it drops the part beyond a whole decimal GB: 1,500,000,000 becomes 1,000,000,000. Smaller
// sizes go through the MiB steps below. SizeRule uses the result only for the size it reports, not
// for the comparison that refuses a request.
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
    // Adding 128 before masking moves to the next multiple of 128 above mib, and the result is
    // then cut to a multiple of ten. For 894 MiB that is 1022 & ~127 = 896, then 890, which still
    // fits under 894, so 890 - 2 = 888 MiB is returned.
    ZAM_UINT64 rounded = (mib + 128) & ~(ZAM_UINT64)127;
    ZAM_UINT64 tens = rounded / 10 * 10;
    if (tens > mib)
    {
        // The upper multiple did not fit, so the multiple of 128 at or below mib is used instead.
        // For 858 MiB the first try gives 896 and 890, which is too large; this one gives 768 and
        // 760, and 758 MiB is returned. A size of 0 ends here with tens equal to 0.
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
    // Check-only mode goes on past a refusal so that one call can collect several reasons in
    // CommandStatus. A full record ends it in either mode, because further reasons would have no
    // room.
    if (Status == ZAM_STATUS_SUCCESS)
        return FALSE;
    return (CommitAction || Status == ZAM_STATUS_BUFFER_FULL) ? TRUE : FALSE;
}

/* The sub-status of code 12: a size in whole MB, kept to 32 bits. */
static U32 SizeInMb(ZAM_UINT64 Size)
{
    return (U32)((Size >> QEVLIB2_MIB_SHIFT) & QEVLIB2_RCS_SUB_MCOOR_CALC_MAXLBA_MASK);
}

/* A failure of a step that records nothing of its own (a size that cannot
 * be had) counts as a refusal. */
static ZAM_STATUS SizeRule(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                           PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    // VolumeMaxLba is held in bytes here, despite its name: it is compared with byte sizes and
    // only divided into blocks in BuildVolumeCreation.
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
        // A request of 0 names no size and passes. Others are compared with the exact size, while
        // a refusal reports the rounded one. Two disks with 1,500,000,000 usable bytes in RAID1
        // allow a volume of 1,500,000,000; a request for more is refused with the coerced
        // 1,000,000,000, reported as 953.
        if (requested != 0 && requested > volumeSize)
        {
            ZAM_UINT64 coerced = 0;
            ZAM_UINT64 largest = 0;
            DoDiskCoercion(PtrLibraryExtension, diskSize, &coerced);
            CalculateVolumeSize(PtrLibraryExtension, PtrRequest, coerced, &largest);
            return AddRaidCommandStatus(ptrRecord, QevLib2RCSMaxCapacityOutOfRange,
                                        SizeInMb(largest));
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
    // Only the status matters here. CalculateMaximumDiskSize returns success for handle types it
    // has no capacity for, so this lookup is what makes a second disk that is not a known device
    // fail.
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
                                      SizeInMb(primary));
    // Both disks are tested even if the first was too small, so each can leave its own entry in
    // the record.
    if (requested > secondary)
    {
        status = AddRaidCommandStatus(ptrRecord, QevLib2RCSMaxCapacityOutOfRange,
                                      SizeInMb(secondary));
        // The second outcome replaces the first unless the first already found the record full;
        // that status must reach the caller.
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
    // In a migration disk 0 is skipped, because its existing data is meant to stay and a partition
    // on it is no reason to refuse. The disks from index 1 on are overwritten and are still
    // checked.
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
        // A full record stops the loop at once, since later disks could not record their reasons.
        // Other failures are remembered and the next disk is judged.
        if (status == ZAM_STATUS_BUFFER_FULL)
            return status;
        if (status != ZAM_STATUS_SUCCESS)
            result = status;
    }
    return result;
}

// Runs the checks in a fixed order, each filtered through EndsCreation, then the size rule, and
// sends the volume to the adapter only in commit mode. Commit mode stops at the first failure, so
// nothing is created unless every step succeeded. Check-only mode carries on and leaves its
// findings in CommandStatus. PtrRaidVolumeHandle is handed on to the commit step and is not
// touched by the checks.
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
    // Migration copies one disk onto another, which only a two-way mirror can express. In
    // check-only mode the size rule still runs afterwards and judges disks 0 and 1 as a migration.
    if (PtrRequest->MigrateData && PtrRequest->VolumeType != QevLib2RaidVolumeTypeRaid1)
    {
        status = AddRaidCommandStatus(&PtrRequest->CommandStatus, QevLib2RCSMigrationInvalidParameter,
                                      QEVLIB2_RCS_SUB_MIP_CODE_MUST_USE_RAID1);
        if (EndsCreation(status, commit))
            return status;
    }
    status = SizeRule(PtrLibraryExtension, PtrAdapterHandle, PtrRequest);
    // The size rule has no EndsCreation filter because it is the last step. Check-only mode
    // returns this step's status, not that of an earlier refusal, so the caller finds earlier
    // reasons in CommandStatus.
    if (!commit || status != ZAM_STATUS_SUCCESS)
        return status;

    return CommitRaidVolumeCreation(PtrLibraryExtension, PtrAdapterHandle, PtrRaidVolumeHandle, PtrRequest,
                                    PtrRequest->VolumeMaxLba);
}

/* ------------------------------------------------------------------------
 * Creation.
 */

/* The volume settings word of the creation structure. */
static U32 CreationVolumeSettings(PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest)
{
    if (PtrRequest->UseDefaultSettings)
        return 0;
    // The pool goes above the low 16 bits, which hold the setting flags. BuildVolumeCreation
    // splits the word again: pool 3 becomes 0x00030000 here and is read back as 3 by the shift of
    // 16.
    U32 settings = (U32)PtrRequest->HotSparePool << 16;
    if (PtrRequest->ProductIdSuffixEnable)
        settings |= MPI2_RAIDVOL0_SETTING_USE_PRODUCT_ID_SUFFIX;
    if (!PtrRequest->AutoConfigHotSwap)
        settings |= MPI2_RAIDVOL0_SETTING_AUTO_CONFIG_HSWAP_DISABLE;
    // One of the two caching flags is always set, so the choice is explicit and not left to the
    // adapter.
    settings |= PtrRequest->WriteCachingEnable ? MPI2_RAIDVOL0_SETTING_ENABLE_WRITE_CACHING
                                               : MPI2_RAIDVOL0_SETTING_DISABLE_WRITE_CACHING;
    return settings;
}

/* Fills the zeroed volume-creation structure of the request's disks. */
static ZAM_STATUS BuildVolumeCreation(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                      PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest,
                                      ZAM_UINT64 VolumeMaxLba,
                                      PU8 PtrBuffer)
{
    const U32 disks = PtrRequest->NumPhysDisks;
    MPI2_RAID_VOLUME_CREATION_STRUCT head;
    // Zeroing first matters because several fields are set only under a condition: with default
    // settings the settings word, resync rate and scrub duration remain 0, and the unused tail of
    // the name is filled with zeros.
    memset(&head, 0, sizeof(head));
    head.NumPhysDisks = (U8)disks;
    head.VolumeType = (U8)PtrRequest->VolumeType;
    if (PtrRequest->StartBackgroundInit)
        head.VolumeCreationFlags |= MPI2_RAID_VOL_CREATION_BACKGROUND_INIT;
    if (PtrRequest->LowLevelInit)
        head.VolumeCreationFlags |= MPI2_RAID_VOL_CREATION_LOW_LEVEL_INIT;
    if (PtrRequest->MigrateData)
        head.VolumeCreationFlags |= MPI2_RAID_VOL_CREATION_MIGRATE_DATA;
    if (PtrRequest->UseDefaultSettings)
    {
        head.VolumeCreationFlags |= MPI2_RAID_VOL_CREATION_DEFAULT_SETTINGS;
    }
    else
    {
        const U32 settings = CreationVolumeSettings(PtrRequest);
        head.VolumeSettings.Settings = (U16)(settings & 0xFFFFu);
        head.VolumeSettings.HotSparePool = (U8)(settings >> 16);
        head.ResyncRate = PtrRequest->ResyncRate;
        head.DataScrubDuration = PtrRequest->DataScrubDuration;
    }
    head.StripeSize = PtrRequest->StripeSize;
    // Copying stops at the terminator or at the end of the field, so a name that fills the field
    // is sent without a terminating zero.
    for (U32 i = 0; i < sizeof(head.Name) && PtrRequest->VolumeName[i] != 0; i++)
        head.Name[i] = PtrRequest->VolumeName[i];

    /* The size goes in blocks of the first disk. */
    PTR_DEVICE_ENTRY ptrFirst = NULL;
    ZAM_STATUS status = GetDeviceEntry(PtrLibraryExtension, &PtrRequest->PhysDisk[0].PhysDiskHandle, &ptrFirst, NULL);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    // In CreateRaidVolume the size rule has already loaded the driver information of a device
    // handle, so the block size is known by now. If it is still 0 the request is refused, which
    // also keeps the division below from dividing by 0.
    const U32 bytesPerBlock = ptrFirst->DeviceInfo.DriverDeviceInfo.BytesPerBlock;
    if (bytesPerBlock == 0)
        return ZAM_STATUS_ILLEGAL_REQUEST;
    // Bytes become blocks, rounded down: 1,000,000,000 bytes at 512 bytes per block give
    // 1,953,125.
    head.VolumeMaxLBA = ZAM_U64ToU64(VolumeMaxLba / bytesPerBlock);
    // Only the fixed part before the disk array is copied; the loop below writes the elements one
    // by one behind it.
    memcpy(PtrBuffer, &head, offsetof(MPI2_RAID_VOLUME_CREATION_STRUCT, PhysDisk));

    for (U32 i = 0; i < disks; i++)
    {
        PTR_DEVICE_ENTRY ptrDevice = NULL;
        status = GetDeviceEntry(PtrLibraryExtension, &PtrRequest->PhysDisk[i].PhysDiskHandle, &ptrDevice, NULL);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        /* The library chooses the map: a mirror's first disk is its
         * primary, every other disk its index. */
        MPI2_RAID_VOLUME_PHYSDISK element;
        memset(&element, 0, sizeof(element));
        if (PtrRequest->VolumeType == QevLib2RaidVolumeTypeRaid1)
            element.PhysDiskMap = i == 0 ? MPI2_RAIDVOL0_PHYSDISK_PRIMARY : MPI2_RAIDVOL0_PHYSDISK_SECONDARY;
        else
            element.PhysDiskMap = (U8)i;
        element.PhysDiskDevHandle = ptrDevice->DeviceInfo.DriverDeviceInfo.InternalDevHandle;
        // The length of a structure with i disks is also the offset of element i, so the last
        // element ends exactly at the length the caller allocated for all disks.
        memcpy(PtrBuffer + MPI2_RAID_VOLUME_CREATION_LENGTH(i), &element, sizeof(element));
    }
    return ZAM_STATUS_SUCCESS;
}

/* Enters the volume the firmware created into the adapter's RAID map:
 * the volume entry, its configuration, then one entry per member. */
static ZAM_STATUS RecordCreatedVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                      PTR_ADAPTER_ENTRY PtrAdapterEntry,
                                      PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                      PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest,
                                      U8 MpiVolumeType,
                                      U16 VolDevHandle)
{
    PTR_QEVLIB2_HANDLE ptrAdapterHandle = &PtrAdapterEntry->Header.Handle;
    PTR_RAID_VOLUME_ENTRY ptrVolume = NULL;
    ZAM_STATUS status = QevLib2DeviceListAddRaidVolume(PtrLibraryExtension, &ptrVolume, ptrAdapterHandle);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    ptrVolume->MpiVolumeType = MpiVolumeType;
    ptrVolume->VolDevHandle = VolDevHandle;

    // Bus and target go in as unknown and the device handle as known, so the lookup fills in the
    // position that belongs to this handle. The entry header needs that position and cannot be
    // built earlier.
    U32 bus = DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
    U32 target = DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
    U16 devHandle = VolDevHandle;
    status = GetBusTargetDevHandle(PtrLibraryExtension, ptrAdapterHandle, &bus, &target, &devHandle);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    QevLib2CreateEntryHeaderWithLun1(PtrLibraryExtension, &ptrVolume->Header, QEVLIB2_ENTRY_FLAGS_RAID_VOLUME,
                                     PtrAdapterEntry->Header.AdapterNumber, bus, target, 0);

    // The handle is read only after the header has been built for this bus and target. All later
    // lookups and the members refer to the volume through it.
    QEVLIB2_HANDLE volumeHandle = ptrVolume->Header.Handle;
    QEVLIB2_RAID_VOLUME_CONFIG config;
    memset(&config, 0, sizeof(config));
    status = GetRaidVolumeConfig(PtrLibraryExtension, &volumeHandle, &config, sizeof(config));
    // The handle is passed out before the status is tested, so the caller can address the new
    // volume even when its configuration could not be read.
    if (PtrRaidVolumeHandle != NULL)
        *PtrRaidVolumeHandle = volumeHandle;
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    // Disks are matched by position: disk i of the request takes the number of element i of the
    // volume's configuration. An error returns at once, and the entries added up to then remain in
    // the map.
    for (U32 i = 0; i < PtrRequest->NumPhysDisks; i++)
    {
        PTR_RAID_PHYS_DISK_ENTRY ptrMember = NULL;
        status = QevLib2DeviceListAddRaidPhysDisk(PtrLibraryExtension, &ptrMember, &volumeHandle);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        PTR_DEVICE_ENTRY ptrDevice = NULL;
        status = GetDeviceEntry(PtrLibraryExtension, &PtrRequest->PhysDisk[i].PhysDiskHandle, &ptrDevice, NULL);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        QevLib2CreateEntryHeaderWithLun1(PtrLibraryExtension, &ptrMember->Header, QEVLIB2_ENTRY_FLAGS_RAID_PHYS_DISK,
                                         PtrAdapterEntry->Header.AdapterNumber, ptrDevice->DeviceBus,
                                         ptrDevice->DeviceTarget, 0);
        // The device handle and disk number are put into the entry before the query below, which
        // names the member only by volume and index. On success the whole structure is then
        // replaced by the query's result; on failure these two values are what remains.
        ptrMember->PhysDiskInfo.RaidPhysDiskConfig.DevHandle =
            ptrDevice->DeviceInfo.DriverDeviceInfo.InternalDevHandle;
        ptrMember->PhysDiskInfo.RaidPhysDiskConfig.PhysDiskNum = config.PhysDisk[i].PhysDiskNum;

        QEVLIB2_RAID_PHYSDISK_INFO info;
        memset(&info, 0, sizeof(info));
        U32 infoSize = sizeof(info);
        status = GetRaidPhysDiskInfo(PtrLibraryExtension, NULL, i, &volumeHandle, TRUE, &info, &infoSize);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        /* Map and set number stay 0 until the next rediscovery. */
        ptrMember->PhysDiskInfo = info;
        ptrMember->PhysDiskInfo.RaidPhysDiskConfig.PhysDiskMap = 0;
        ptrMember->PhysDiskInfo.RaidPhysDiskConfig.RAIDSetNum = 0;
        // The assignment above also replaced the driver part, so bus and target are set again from
        // the RAID configuration part of the same result.
        ptrMember->PhysDiskInfo.DriverDeviceInfo.BusNumber = info.RaidPhysDiskConfig.PhysDiskBus;
        ptrMember->PhysDiskInfo.DriverDeviceInfo.TargetId = info.RaidPhysDiskConfig.PhysDiskTargetId;
    }
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS CommitRaidVolumeCreation(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                    PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                    PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest,
                                    ZAM_UINT64 VolumeMaxLba)
{
    // The limits are tested again because this function can be called without CreateRaidVolume,
    // and both the buffer length and the loops over the disks depend on the count.
    if (PtrRequest == NULL || PtrRequest->NumPhysDisks == 0 || PtrRequest->NumPhysDisks > QEVLIB2_MAX_PHYS_DISKS)
        return ZAM_STATUS_ILLEGAL_REQUEST;
    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    ZAM_STATUS status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    // The adapter's information is loaded before the action is built and sent; a failure here ends
    // the call with nothing created.
    if (!ptrAdapter->AdapterInfoValid)
    {
        status = GetAdapterInfo(PtrLibraryExtension, 0, &ptrAdapter->Header.Handle, NULL);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
    }

    U32 length = (U32)MPI2_RAID_VOLUME_CREATION_LENGTH(PtrRequest->NumPhysDisks);
    PU8 ptrCreation = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, TRUE, length);
    if (ptrCreation == NULL)
        return ZAM_STATUS_NO_MEMORY;
    // A failed build does not return directly: it skips the send and falls through to the single
    // release of the buffer below.
    status = BuildVolumeCreation(PtrLibraryExtension, PtrRequest, VolumeMaxLba, ptrCreation);
    MPI2_RAID_ACTION_REPLY_DATA reply;
    memset(&reply, 0, sizeof(reply));
    if (status == ZAM_STATUS_SUCCESS)
    {
        status = SendRaidActionRequest(PtrLibraryExtension, &ptrAdapter->Header.Handle,
                                       MPI2_RAID_ACTION_CREATE_VOLUME,
                                       PtrRequest->EnablePI ? QEVLIB2_VOLUME_FLAG_CREATE_PI : 0,
                                       &reply, ptrCreation, &length);
    }
    // The volume type is taken out of the buffer before the buffer is freed, as
    // RecordCreatedVolume needs it afterwards.
    const U8 mpiVolumeType = ptrCreation[offsetof(MPI2_RAID_VOLUME_CREATION_STRUCT, VolumeType)];
    Portable_QevLib2Free(PtrLibraryExtension, ptrCreation);
    // A failure up to this point means the action did not succeed and the map is unchanged. An
    // error returned by the call below concerns only the library's records, so it must not be
    // taken as a sign that no volume was created.
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    /* The volume exists from here on, whatever the bookkeeping says. */
    return RecordCreatedVolume(PtrLibraryExtension, ptrAdapter, PtrRaidVolumeHandle, PtrRequest, mpiVolumeType,
                               reply.VolDevHandle);
}

ZAM_STATUS QevLib2CreateRaidVolume(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                   PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                   PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRaidCreateRequest)
{
    // Without the library's state record there is no adapter list to search, so the call answers
    // as if the adapter were not known.
    if (gPtrLibraryExtension == NULL)
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    return CreateRaidVolume(gPtrLibraryExtension, PtrAdapterHandle, PtrRaidVolumeHandle, PtrRaidCreateRequest);
}
