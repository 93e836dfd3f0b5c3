/*
 * The walk over the volumes and their members; see VolumeWalk.h.
 */
#include "VolumeWalk.h"

#include "keldru.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

ZAM_STATUS ReadVolumeAtIndex(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 VolumeIndex,
                             PTR_QEVLIB2_RAID_VOLUME_INFO PtrVolume)
{
    U32 size = (U32)sizeof(QEVLIB2_RAID_VOLUME_INFO);
    PalMemSet(PtrVolume, 0, size);
    return PalMpiGetRaidVolumeInfo(0, VolumeIndex, PtrAdapterHandle, TRUE, PtrVolume, &size);
}

ZAM_STATUS ReadVolumeMember(QEVLIB2_HANDLE VolumeHandle, U32 MemberIndex, PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrMember)
{
    U32 size = (U32)sizeof(QEVLIB2_RAID_PHYSDISK_INFO);
    PalMemSet(PtrMember, 0, size);
    return PalMpiGetRaidPhysDiskInfo(0, MemberIndex, &VolumeHandle, TRUE, PtrMember, &size);
}

static void SetWalk(VOLUME_WALK *PtrWalk, PTR_QEVLIB2_HANDLE PtrAdapterHandle, const VOLUME_WALK_POLICY *PtrPolicy)
{
    PalMemSet(PtrWalk, 0, sizeof(*PtrWalk));
    PtrWalk->PtrAdapterHandle = PtrAdapterHandle;
    PtrWalk->PtrPolicy = PtrPolicy;
    StartWalkSteps(&PtrWalk->Members, 0);
}

void StartVolumeWalkOfCount(VOLUME_WALK *PtrWalk, PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                            const VOLUME_WALK_POLICY *PtrPolicy, U32 VolumeCount)
{
    SetWalk(PtrWalk, PtrAdapterHandle, PtrPolicy);
    StartWalkSteps(&PtrWalk->Volumes, VolumeCount);
}

U32 StartVolumeWalk(VOLUME_WALK *PtrWalk, PTR_QEVLIB2_HANDLE PtrAdapterHandle, const VOLUME_WALK_POLICY *PtrPolicy)
{
    SetWalk(PtrWalk, PtrAdapterHandle, PtrPolicy);
    U32 count = 0;
    ZAM_STATUS status = PalMpiGetRaidVolumeCount(PtrAdapterHandle, &count);
    return StartCountedWalkSteps(&PtrWalk->Volumes, status, count, PtrPolicy->OnCountFailure, "volume");
}

WALK_STATUS NextVolume(VOLUME_WALK *PtrWalk, PTR_QEVLIB2_RAID_VOLUME_INFO PtrVolume)
{
    const VOLUME_WALK_POLICY *policy = PtrWalk->PtrPolicy;
    WALK_STEPS *steps = &PtrWalk->Volumes;
    PtrWalk->VolumeAnswered = FALSE;
    while (NextWalkStep(steps, WALK_NO_CAP))
    {
        ZAM_STATUS status = ReadVolumeAtIndex(PtrWalk->PtrAdapterHandle, steps->Index, PtrVolume);
        if (status != ZAM_STATUS_SUCCESS)
        {
            WALK_READ_FAILURE action = (status == ZAM_STATUS_CONFIG_INVALID_PAGE) ? policy->OnNoVolumeAtIndex
                                                                                    : policy->OnOtherFailure;
            WALK_STATUS answer = FailedWalkStep(steps, status, action, policy->YieldsUnread, "volume");
            if (answer != WalkEntry)
            {
                return answer;
            }
            continue;
        }
        if (policy->Yields == VolumeWalkEnabledVolumes && PtrVolume->RaidStatus.VolumeEnabled != VOLUME_ENABLED)
        {
            continue;
        }
        steps->Yielded++;
        PtrWalk->VolumeAnswered = TRUE;
        PtrWalk->VolumeHandle = PtrVolume->Handle;
        PtrWalk->MembersCounted = FALSE;
        StartWalkSteps(&PtrWalk->Members, PtrVolume->RaidConfig.NumPhysDisks);
        return WalkEntry;
    }
    return steps->Ended;
}

/* A member read that ends or fails the walk ends or fails all of it. */
static WALK_STATUS EndAll(VOLUME_WALK *PtrWalk, WALK_STATUS Status)
{
    PtrWalk->VolumeAnswered = FALSE;
    return EndWalkSteps(&PtrWalk->Volumes, Status);
}

/* The member count of the volume answered last, by the policy: WalkEntry
 * when the members can be walked (a count passed over is none). */
static WALK_STATUS CountMembers(VOLUME_WALK *PtrWalk, const MEMBER_WALK_POLICY *PtrMembers)
{
    PtrWalk->MembersCounted = TRUE;
    if (PtrMembers->CountedBy == MembersCountedByVolumePage)
    {
        return WalkEntry;
    }
    U32 count = 0;
    ZAM_STATUS status = PalMpiGetRaidPhysDiskCount(&PtrWalk->VolumeHandle, &count);
    StartCountedWalkSteps(&PtrWalk->Members, status, count, PtrMembers->OnCountFailure, "member");
    if (status == ZAM_STATUS_SUCCESS || PtrMembers->OnCountFailure == WalkReadPassesOver)
    {
        return WalkEntry;
    }
    return EndAll(PtrWalk, (PtrMembers->OnCountFailure == WalkReadFailsWalk) ? WalkFailed : WalkEnd);
}

WALK_STATUS NextMember(VOLUME_WALK *PtrWalk, PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrMember)
{
    const MEMBER_WALK_POLICY *members = PtrWalk->PtrPolicy->PtrMembers;
    if (PtrWalk->Volumes.Ended != WalkEntry)
    {
        return PtrWalk->Volumes.Ended;
    }
    if (!PtrWalk->VolumeAnswered || members == 0)
    {
        return WalkEnd;
    }
    if (!PtrWalk->MembersCounted)
    {
        WALK_STATUS counted = CountMembers(PtrWalk, members);
        if (counted != WalkEntry)
        {
            return counted;
        }
    }
    WALK_STEPS *steps = &PtrWalk->Members;
    while (NextWalkStep(steps, WALK_NO_CAP))
    {
        ZAM_STATUS status = ReadVolumeMember(PtrWalk->VolumeHandle, steps->Index, PtrMember);
        if (status == ZAM_STATUS_SUCCESS)
        {
            steps->Yielded++;
            return WalkEntry;
        }
        WALK_STATUS answer =
            FailedWalkStep(steps, status, members->OnReadFailure, PtrWalk->PtrPolicy->YieldsUnread, "member");
        if (answer == WalkEnd || answer == WalkFailed)
        {
            return EndAll(PtrWalk, answer);
        }
        if (answer != WalkEntry)
        {
            return answer;
        }
    }
    return WalkEnd;
}
