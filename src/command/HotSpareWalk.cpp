/*
 * The walk over the global hot spares; see HotSpareWalk.h.
 */
#include "HotSpareWalk.h"

#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

U32 StartHotSpareWalk(HOT_SPARE_WALK *PtrWalk, PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                      const HOT_SPARE_WALK_POLICY *PtrPolicy)
{
    PtrWalk->PtrAdapterHandle = PtrAdapterHandle;
    PtrWalk->PtrPolicy = PtrPolicy;
    U32 count = 0;
    ZAM_STATUS status = PalMpiGetRaidHotSpareCount(PtrAdapterHandle, &count);
    return StartCountedWalkSteps(&PtrWalk->Spares, status, count, PtrPolicy->OnCountFailure, "hot spare");
}

WALK_STATUS NextHotSpare(HOT_SPARE_WALK *PtrWalk, PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrSpare)
{
    WALK_STEPS *steps = &PtrWalk->Spares;
    while (NextWalkStep(steps, PtrWalk->PtrPolicy->Cap))
    {
        U32 size = (U32)sizeof(QEVLIB2_RAID_PHYSDISK_INFO);
        PalMemSet(PtrSpare, 0, size);
        ZAM_STATUS status = PalMpiGetRaidHotSpareInfo(0, steps->Index, PtrWalk->PtrAdapterHandle, TRUE, PtrSpare,
                                                      &size);
        if (status == ZAM_STATUS_SUCCESS)
        {
            steps->Yielded++;
            return WalkEntry;
        }
        WALK_STATUS answer = FailedWalkStep(steps, status, PtrWalk->PtrPolicy->OnReadFailure,
                                            PtrWalk->PtrPolicy->YieldsUnread, "hot spare");
        if (answer != WalkEntry)
        {
            return answer;
        }
    }
    return steps->Ended;
}
