/*
 * QevLib2 RAID operations on volumes and their members: deleting a volume
 * and sweeping the hot spares no remaining volume can use, starting a RAID
 * function, forcing a member offline or online.
 */
#include "QevLib2RaidOps.h"
#include "QevLib2Discovery.h"
#include "QevLib2RaidAction.h"

#include "mpi2_raid.h"

#include <string.h>

/* ------------------------------------------------------------------------
 * RAID functions.
 */
typedef struct _RAID_FUNCTION_CODE
{
    U32 LibraryValue;
    U8  MpiValue;
} RAID_FUNCTION_CODE;

static const RAID_FUNCTION_CODE gRaidFunctionCodes[] = {
    { QevLib2RaidFunctionBackgroundInit,   MPI2_RAID_ACTION_START_BACKGROUND_INIT },
    { QevLib2RaidFunctionOCE,              MPI2_RAID_ACTION_START_ONLINE_CAP_EXPANSION },
    { QevLib2RaidFunctionConsistencyCheck, MPI2_RAID_ACTION_START_CONSISTENCY_CHECK },
};

/* Stopping and pausing are not started through this action. */
static const RAID_FUNCTION_CODE gRaidFunctionFlagCodes[] = {
    { QevLib2RaidFunctionFlagsStartNew,    MPI2_RAID_ACTION_START_NEW },
    { QevLib2RaidFunctionFlagsStartResume, MPI2_RAID_ACTION_START_RESUME },
};

template <size_t N>
static BOOLEAN MapRaidFunctionCode(const RAID_FUNCTION_CODE (&Table)[N], U32 LibraryValue, PU8 PtrMpiValue)
{
    for (size_t i = 0; i < N; i++)
    {
        if (Table[i].LibraryValue == LibraryValue)
        {
            *PtrMpiValue = Table[i].MpiValue;
            return TRUE;
        }
    }
    return FALSE;
}

ZAM_STATUS StartRaidFunction(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                             PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                             QEVLIB2_RAID_FUNCTION_TYPE RaidFunction,
                             QEVLIB2_RAID_FUNCTION_FLAGS RaidFunctionFlags,
                             PVOID PtrRaidFunctionData,
                             U32 RaidFunctionDataSize)
{
    QEVLIB2_RAID_VOLUME_INFO VolumeInfo;
    memset(&VolumeInfo, 0, sizeof(VolumeInfo));
    U32 VolumeInfoSize = sizeof(VolumeInfo);
    ZAM_STATUS Status = GetRaidVolumeInfo(PtrLibraryExtension, PtrVolumeHandle, 0, NULL, FALSE, &VolumeInfo,
                                          &VolumeInfoSize);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    /* The function is judged before the flags. */
    U8 Function = 0;
    U8 Flags = 0;
    if (!MapRaidFunctionCode(gRaidFunctionCodes, RaidFunction, &Function) ||
        !MapRaidFunctionCode(gRaidFunctionFlagCodes, RaidFunctionFlags, &Flags))
    {
        return ZAM_STATUS_UNKNOWN_RAID_ACTION;
    }

    MPI2_RAID_ACTION_DATA Word;
    memset(&Word, 0, sizeof(Word));
    Word.StartRaidFunction.RAIDFunction = Function;
    Word.StartRaidFunction.Flags = Flags;

    U32 DataLength = RaidFunctionDataSize;
    return SendRaidActionRequest(PtrLibraryExtension, PtrVolumeHandle, MPI2_RAID_ACTION_START_RAID_FUNCTION,
                                 Word.Word, NULL, PtrRaidFunctionData,
                                 PtrRaidFunctionData != NULL ? &DataLength : NULL);
}

/* ------------------------------------------------------------------------
 * Volume deletion.
 */

/* A volume whose hot spares may have gone with it: the controller no
 * longer has it, or it was never active. */
static BOOLEAN VolumeGoneOrInactive(const QEVLIB2_RAID_VOLUME_INFO *PtrVolumeInfo)
{
    return (PtrVolumeInfo->RaidStatus.VolumeState == QevLib2RaidVolStateMissing ||
            PtrVolumeInfo->RaidStatus.VolumeState == QevLib2RaidVolStateFailed ||
            PtrVolumeInfo->RaidStatus.VolumeInactive) ? TRUE : FALSE;
}

/* TRUE when one of the adapter's VolumeCount volumes (in list order) can
 * use the hot spare. A volume record that cannot be read ends the search
 * as if no volume suited. *PtrLastVolumeInfo is the volume record read
 * last. */
static BOOLEAN AnyVolumeUsesHotSpare(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                     U32 VolumeCount,
                                     PTR_QEVLIB2_HANDLE PtrHotSpareHandle,
                                     PTR_QEVLIB2_RAID_VOLUME_INFO PtrLastVolumeInfo)
{
    for (U32 j = 0; j < VolumeCount; j++)
    {
        QEVLIB2_RAID_VOLUME_INFO VolumeInfo;
        memset(&VolumeInfo, 0, sizeof(VolumeInfo));
        U32 VolumeInfoSize = sizeof(VolumeInfo);
        if (GetRaidVolumeInfo(PtrLibraryExtension, NULL, j, PtrAdapterHandle, TRUE, &VolumeInfo,
                              &VolumeInfoSize) != ZAM_STATUS_SUCCESS)
        {
            return FALSE;
        }
        *PtrLastVolumeInfo = VolumeInfo;

        /* Only the verdict counts here, not why a volume refused. */
        BOOLEAN Appropriate = FALSE;
        IsHotSpareAppropriate(PtrLibraryExtension, PtrHotSpareHandle, &VolumeInfo.Handle, NULL, &Appropriate);
        if (Appropriate)
        {
            return TRUE;
        }
    }
    return FALSE;
}

/* Deletes, from the last to the first, each hot spare of the adapter that
 * none of its VolumeCount remaining volumes can use. *PtrLastVolumeInfo
 * holds the deleted volume's record on entry. */
static ZAM_STATUS SweepHotSpares(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 U32 HotSpareCount,
                                 U32 VolumeCount,
                                 PTR_QEVLIB2_RAID_VOLUME_INFO PtrLastVolumeInfo)
{
    ZAM_STATUS Status = ZAM_STATUS_SUCCESS;
    for (U32 i = HotSpareCount; i-- > 0;)
    {
        /* A fresh record each time: a failed read must not leave the
         * previous hot spare's handle to act on. */
        QEVLIB2_RAID_PHYSDISK_INFO HotSpareInfo;
        memset(&HotSpareInfo, 0, sizeof(HotSpareInfo));
        U32 HotSpareInfoSize = sizeof(HotSpareInfo);
        Status = GetRaidHotSpareInfo(PtrLibraryExtension, NULL, i, PtrAdapterHandle, TRUE, &HotSpareInfo,
                                     &HotSpareInfoSize);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            if (Status == ZAM_STATUS_CONFIG_INVALID_PAGE &&
                (VolumeCount == 0 || VolumeGoneOrInactive(PtrLastVolumeInfo)))
            {
                /* The controller dropped the disk's page with the volume:
                 * its lists are rebuilt from what it has now. */
                return QevLib2ReDiscoverDevices(PtrAdapterHandle);
            }
            /* Nothing is deleted on a hot spare that could not be read. */
            return Status;
        }

        if (VolumeCount != 0 &&
            AnyVolumeUsesHotSpare(PtrLibraryExtension, PtrAdapterHandle, VolumeCount, &HotSpareInfo.Handle,
                                  PtrLastVolumeInfo))
        {
            Status = ZAM_STATUS_SUCCESS;
            continue;
        }

        Status = DeleteHotSpare(PtrLibraryExtension, &HotSpareInfo.Handle);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }
    return Status;
}

ZAM_STATUS DeleteRaidVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                            BOOLEAN ClearLbaZero)
{
    QEVLIB2_RAID_VOLUME_INFO VolumeInfo;
    memset(&VolumeInfo, 0, sizeof(VolumeInfo));
    U32 VolumeInfoSize = sizeof(VolumeInfo);
    ZAM_STATUS Status = GetRaidVolumeInfo(PtrLibraryExtension, PtrVolumeHandle, 0, NULL, FALSE, &VolumeInfo,
                                          &VolumeInfoSize);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    PTR_RAID_VOLUME_ENTRY PtrVolumeEntry = NULL;
    PTR_ADAPTER_ENTRY PtrOwner = NULL;
    Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrVolumeHandle, &PtrVolumeEntry, &PtrOwner);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    /* The adapter's handle is kept by value: the volume's entry goes. */
    QEVLIB2_HANDLE AdapterHandle = PtrOwner->Header.Handle;
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    Status = GetAdapterEntry(PtrLibraryExtension, &AdapterHandle, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    /* An active volume is detached from the operating system first. */
    if (VolumeInfo.RaidStatus.VolumeState > QevLib2RaidVolStateFailed && !VolumeInfo.RaidStatus.VolumeInactive)
    {
        PTR_DEVICE_ENTRY PtrVolumeDevice = NULL;
        Status = GetDeviceAssociatedToVolume(PtrLibraryExtension, PtrVolumeHandle, &PtrVolumeDevice);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        if (PtrVolumeDevice != NULL)
        {
            QEVLIB2_HANDLE DeviceHandle = PtrVolumeDevice->Header.Handle;
            PTR_DEVICE_ENTRY PtrDeviceEntry = NULL;
            Status = GetDeviceEntry(PtrLibraryExtension, &DeviceHandle, &PtrDeviceEntry, NULL);
            if (Status != ZAM_STATUS_SUCCESS)
            {
                return Status;
            }
            Status = RemoveDeviceFromOS(PtrLibraryExtension, PtrDeviceEntry);
            if (Status != ZAM_STATUS_SUCCESS)
            {
                return Status;
            }
        }
    }

    Status = SendRaidActionRequest(PtrLibraryExtension, PtrVolumeHandle, MPI2_RAID_ACTION_DELETE_VOLUME,
                                   ClearLbaZero ? MPI2_RAID_ACTION_ADATA_ZERO_LBA0 : MPI2_RAID_ACTION_ADATA_KEEP_LBA0,
                                   NULL, NULL, NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    Status = QevLib2DeviceListRemoveRaidVolume(PtrLibraryExtension, PtrVolumeHandle);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    U32 HotSpareCount = 0;
    Status = GetHotSpareCount(PtrLibraryExtension, &AdapterHandle, &HotSpareCount);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    U32 VolumeCount = 0;
    Status = GetRaidVolumeCount(PtrLibraryExtension, &AdapterHandle, &VolumeCount);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    if (HotSpareCount == 0)
    {
        return ZAM_STATUS_SUCCESS;
    }
    return SweepHotSpares(PtrLibraryExtension, &AdapterHandle, HotSpareCount, VolumeCount, &VolumeInfo);
}

/* ------------------------------------------------------------------------
 * Entry points.
 */
ZAM_STATUS QevLib2DeleteRaidVolume(PTR_QEVLIB2_HANDLE PtrVolumeHandle, BOOLEAN ClearLbaZero)
{
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    return DeleteRaidVolume(gPtrLibraryExtension, PtrVolumeHandle, ClearLbaZero);
}

ZAM_STATUS QevLib2StartRaidFunction(PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                                    QEVLIB2_RAID_FUNCTION_TYPE RaidFunction,
                                    QEVLIB2_RAID_FUNCTION_FLAGS RaidFunctionFlags,
                                    PVOID PtrRaidFunctionData,
                                    U32 RaidFunctionDataSize)
{
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    return StartRaidFunction(gPtrLibraryExtension, PtrVolumeHandle, RaidFunction, RaidFunctionFlags,
                             PtrRaidFunctionData, RaidFunctionDataSize);
}

ZAM_STATUS QevLib2PhysDiskSetOfflineOnline(PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle, U32 Action)
{
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    /* An action code is 8 bits wide: a wider value names no action. */
    if (Action > 0xFF)
    {
        return ZAM_STATUS_UNKNOWN_RAID_ACTION;
    }
    /* The disk's new state shows in its next record; the lists keep it. */
    return SendRaidActionRequest(gPtrLibraryExtension, PtrRaidPhysDiskHandle, (U8)Action, 0, NULL, NULL, NULL);
}
