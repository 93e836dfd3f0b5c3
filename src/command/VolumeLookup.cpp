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

U32 GetVolumeCount(CONTROLLER_INFO *PtrControllerInfo, U32 *PtrVolumeCount)
{
    *PtrVolumeCount = 0;
    ZAM_STATUS status = PalMpiGetRaidVolumeCount(&PtrControllerInfo->QevLibAdapterInfo.Handle, PtrVolumeCount);
    if (status != ZAM_STATUS_SUCCESS)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: volume count failed, QEVLIB Status = %#010x\n",
                      PROGRAM_NAME_ERR, (U32)status);
        // The last IOC status is fetched right after the failed count, before another library call
        // can replace it.
        DebugPrintLastIocStatus(PAL_DEBUG_LEVEL_DETAIL);
        return FAILURE;
    }
    return SUCCESS;
}

U32 GetIrVolumeCount(CONTROLLER_INFO *PtrControllerInfo, U32 *PtrVolumeCount)
{
    if (GetVolumeCount(PtrControllerInfo, PtrVolumeCount) != SUCCESS)
    {
        return FAILURE;
    }
    // A count of zero is a successful read, so it is refused here. Otherwise the later search
    // would run over no index and report only that the ID was not found.
    if (*PtrVolumeCount == 0)
    {
        PalPrintToConsole(MSG_ERR_VOLUMEID_0002, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    return SUCCESS;
}

PTR_QEVLIB2_RAID_VOLUME_INFO AllocVolumeInfo(void)
{
    PTR_QEVLIB2_RAID_VOLUME_INFO volume =
        (PTR_QEVLIB2_RAID_VOLUME_INFO)PalZeroAlloc((U32)sizeof(QEVLIB2_RAID_VOLUME_INFO));
    if (volume == 0)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: out of memory for a volume record\n", PROGRAM_NAME_ERR);
    }
    return volume;
}

VOLUME_LOOKUP_STATUS FindVolumeById(CONTROLLER_INFO *PtrControllerInfo, U32 VolumeCount, U32 VolumeId,
                                    const VOLUME_LOOKUP_POLICY *PtrPolicy,
                                    PTR_QEVLIB2_RAID_VOLUME_INFO PtrVolumeInfo, VOLUME_LOOKUP *PtrLookup)
{
    // The first field has no effect here, because StartVolumeWalkOfCount never consults the count
    // rule. Disabled volumes are yielded too, so they can be found by ID. The walk keeps a pointer
    // to this local policy, so the walk must not outlive this function.
    VOLUME_WALK_POLICY policy = { WalkReadFailsWalk, PtrPolicy->OnNoVolumeAtIndex, PtrPolicy->OnOtherFailure,
                                  VolumeWalkAllVolumes, FALSE, 0 };
    VOLUME_WALK walk;
    StartVolumeWalkOfCount(&walk, &PtrControllerInfo->QevLibAdapterInfo.Handle, &policy, VolumeCount);

    VOLUME_LOOKUP lookup;
    lookup.Status = VolumeLookupNotFound;
    for (;;)
    {
        WALK_STATUS step = NextVolume(&walk, PtrVolumeInfo);
        if (step == WalkFailed)
        {
            lookup.Status = VolumeLookupReadFailed;
            break;
        }
        // Reached when the indexes run out, or when the policy ends the walk without failing it;
        // the status stays VolumeLookupNotFound.
        if (step != WalkEntry)
        {
            break;
        }
        /* The ID is compared in 32 bits with the zero-extended handle. */
        if ((U32)PtrVolumeInfo->RaidConfig.DevHandle == VolumeId)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_TRACE, "%s: volume ID %u is volume %u\n", PROGRAM_NAME_ERR, VolumeId,
                          walk.Volumes.Index);
            // Stopping here keeps the match in the caller's record; another NextVolume would zero
            // it and read the next volume over it.
            lookup.Status = VolumeLookupFound;
            break;
        }
    }
    // Copied on every way out of the loop. If index 0 is passed over and index 1 matches, the
    // caller gets VolumeLookupFound with ReadsPassedOver at 1.
    lookup.LastReadStatus = walk.Volumes.LastReadStatus;
    lookup.ReadsPassedOver = walk.Volumes.ReadsPassedOver;

    if (PtrLookup != 0)
    {
        *PtrLookup = lookup;
    }
    return lookup.Status;
}
