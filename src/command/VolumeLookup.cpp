/*
 * The search for a volume by its Volume ID, shared by the commands that
 * name a volume that way. Each command brings its own rules for a read
 * that fails; see VolumeLookup.h.
 */
#include "VolumeLookup.h"

#include "keldru.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

// Finds a volume by reading the adapter's volume indexes in turn and comparing device handles. A
// caller takes the count from GetVolumeCount and passes it to FindVolumeById, which reads each
// index through ReadVolumeAtIndex into the caller's single record, so each read overwrites the one
// before. ReadVolumeAtIndex returns the library's raw status rather than SUCCESS or FAILURE,
// because the search must tell an index without a volume from other failures.
U32 GetVolumeCount(CONTROLLER_INFO *PtrControllerInfo, U32 *PtrVolumeCount)
{
    *PtrVolumeCount = 0;
    ZAM_STATUS status = PalMpiGetRaidVolumeCount(&PtrControllerInfo->QevLibAdapterInfo.Handle, PtrVolumeCount);
    if (status != ZAM_STATUS_SUCCESS)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: volume count failed, QEVLIB Status = %#010x\n",
                      PROGRAM_NAME_ERR, (U32)status);
        DebugPrintLastIocStatus(PAL_DEBUG_LEVEL_DETAIL);
        return FAILURE;
    }
    return SUCCESS;
}

ZAM_STATUS ReadVolumeAtIndex(CONTROLLER_INFO *PtrControllerInfo, U32 VolumeIndex,
                             PTR_QEVLIB2_RAID_VOLUME_INFO PtrVolumeInfo)
{
    // Passed by address, so it is set afresh for each read.
    U32 size = (U32)sizeof(QEVLIB2_RAID_VOLUME_INFO);
    PalMemSet(PtrVolumeInfo, 0, size);
    return PalMpiGetRaidVolumeInfo(0, VolumeIndex, &PtrControllerInfo->QevLibAdapterInfo.Handle, TRUE,
                                   PtrVolumeInfo, &size);
}

VOLUME_LOOKUP_STATUS FindVolumeById(CONTROLLER_INFO *PtrControllerInfo, U32 VolumeCount, U32 VolumeId,
                                    const VOLUME_LOOKUP_POLICY *PtrPolicy,
                                    PTR_QEVLIB2_RAID_VOLUME_INFO PtrVolumeInfo, VOLUME_LOOKUP *PtrLookup)
{
    // Collected locally so that the search works the same when PtrLookup is null. The starting
    // values are also the answer for a count of 0, where the loop never runs.
    VOLUME_LOOKUP lookup;
    lookup.Status = VolumeLookupNotFound;
    lookup.LastReadStatus = ZAM_STATUS_SUCCESS;
    lookup.ReadsPassedOver = 0;

    for (U32 index = 0; index < VolumeCount; index++)
    {
        ZAM_STATUS status = ReadVolumeAtIndex(PtrControllerInfo, index, PtrVolumeInfo);
        if (status != ZAM_STATUS_SUCCESS)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: volume %u could not be read, QEVLIB Status = %#010x\n",
                          PROGRAM_NAME_ERR, index, (U32)status);
            DebugPrintLastIocStatus(PAL_DEBUG_LEVEL_DETAIL);
            lookup.LastReadStatus = status;
            // With a policy that passes over missing volumes and a count of 3, an invalid page at
            // index 1 and a match at index 2 give VolumeLookupFound with ReadsPassedOver 1.
            // LastReadStatus keeps the invalid page status.
            VOLUME_READ_FAILURE_ACTION action = (status == ZAM_STATUS_CONFIG_INVALID_PAGE)
                                              ? PtrPolicy->OnNoVolumeAtIndex : PtrPolicy->OnOtherFailure;
            if (action == VolumeReadEndsSearch)
            {
                lookup.Status = VolumeLookupReadFailed;
                break;
            }
            // The comparison below must be skipped after a failed read: the record was zeroed
            // beforehand, and a handle left at 0 would match a Volume ID of 0.
            lookup.ReadsPassedOver++;
            continue;
        }
        /* The ID is compared in 32 bits with the zero-extended handle. */
        if ((U32)PtrVolumeInfo->RaidConfig.DevHandle == VolumeId)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_TRACE, "%s: volume ID %u is volume %u\n", PROGRAM_NAME_ERR, VolumeId,
                          index);
            lookup.Status = VolumeLookupFound;
            break;
        }
    }

    if (PtrLookup != 0)
    {
        *PtrLookup = lookup;
    }
    return lookup.Status;
}
