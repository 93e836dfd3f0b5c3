/*
 * The walk over the volumes and their members; see VolumeWalk.h.
 */
#include "VolumeWalk.h"

#include "keldru.h"
#include "mpi2_cnfg.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

ZAM_STATUS ReadVolumeAtIndex(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 VolumeIndex,
                             PTR_QEVLIB2_RAID_VOLUME_INFO PtrVolume)
{
    U32 size = (U32)sizeof(QEVLIB2_RAID_VOLUME_INFO);
    // A walk reads volume after volume into the same record, so zeroing it keeps one volume's
    // fields from showing through after a later read that fails.
    PalMemSet(PtrVolume, 0, size);
    return PalMpiGetRaidVolumeInfo(0, VolumeIndex, PtrAdapterHandle, TRUE, PtrVolume, &size);
}

// The handle is taken by value, so the library is given the address of a copy and not of the
// handle the walk keeps.
ZAM_STATUS ReadVolumeMember(QEVLIB2_HANDLE VolumeHandle, U32 MemberIndex, PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrMember)
{
    U32 size = (U32)sizeof(QEVLIB2_RAID_PHYSDISK_INFO);
    PalMemSet(PtrMember, 0, size);
    return PalMpiGetRaidPhysDiskInfo(0, MemberIndex, &VolumeHandle, TRUE, PtrMember, &size);
}

// Reads the page in two steps: the header action gives the length, then the current page is read
// into a buffer of that size. Elements are counted only once the bytes received are known to cover
// them all, so a short page gives an error and not a partial count.
ZAM_STATUS ReadConfiguredVolumeCount(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 *PtrVolumeCount)
{
    *PtrVolumeCount = 0;
    U32 length = 0;
    ZAM_STATUS status = PalMpiConfigGetPage(PtrAdapterHandle, MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG,
                                            MPI2_CONFIG_PAGETYPE_EXTENDED, 0, MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG,
                                            QevLib2ConfigActionHeader, 0, &length);
    if (status == ZAM_STATUS_CONFIG_INVALID_PAGE)
    {
        return ZAM_STATUS_SUCCESS;
    }
    if (status != ZAM_STATUS_SUCCESS)
    {
        return status;
    }
    const U32 header = (U32)offsetof(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, ConfigElement);
    // The buffer holds at least the fixed part before the elements, even if the reported length is
    // 0.
    const U32 bufferLength = (length > header) ? length : header;
    PU8 page = (PU8)PalZeroAlloc(bufferLength);
    if (page == 0)
    {
        return ZAM_STATUS_NO_MEMORY;
    }
    U32 pageLength = bufferLength;
    status = PalMpiConfigGetPage(PtrAdapterHandle, MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG, MPI2_CONFIG_PAGETYPE_EXTENDED,
                                 0, MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG, QevLib2ConfigActionCurrent, page, &pageLength);
    /* The length the page reports may exceed what was read. */
    const U32 valid = (pageLength < bufferLength) ? pageLength : bufferLength;
    // The configuration can go away between the two reads, so a missing page means no volumes here
    // as well.
    if (status == ZAM_STATUS_CONFIG_INVALID_PAGE)
    {
        status = ZAM_STATUS_SUCCESS;
    }
    else if (status == ZAM_STATUS_SUCCESS)
    {
        // NumElements is read only when the fixed part arrived; otherwise it is taken as 0 and the
        // next test fails the read.
        const U32 elements = (valid >= header) ? ((const MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0 *)page)->NumElements : 0;
        if (valid < header || valid < header + elements * MPI2_RAIDCONFIG0_ELEMENT_STRIDE)
        {
            status = ZAM_STATUS_FAILED;
        }
        for (U32 i = 0; status == ZAM_STATUS_SUCCESS && i < elements; i++)
        {
            MPI2_RAIDCONFIG0_CONFIG_ELEMENT element;
            PalMemCpy(&element, page + header + i * MPI2_RAIDCONFIG0_ELEMENT_STRIDE, (U32)sizeof(element));
            // The type is only part of the flags, so it is masked out first. One volume element
            // followed by two of another type gives a count of 1.
            if ((element.ElementFlags & MPI2_RAIDCONFIG0_EFLAGS_MASK_ELEMENT_TYPE) ==
                MPI2_RAIDCONFIG0_EFLAGS_VOLUME_ELEMENT)
            {
                (*PtrVolumeCount)++;
            }
        }
    }
    PalMemFree(page);
    return status;
}

static void SetWalk(VOLUME_WALK *PtrWalk, PTR_QEVLIB2_HANDLE PtrAdapterHandle, const VOLUME_WALK_POLICY *PtrPolicy)
{
    // Clears the whole walk, so both start functions must call this before they set the volume
    // steps. The handle and policy are kept as pointers and must stay valid as long as the walk is
    // used.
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

// A const object at file scope is local to its file in C++; the extern declaration in the header
// is what lets other files link to this one.
const VOLUME_WALK_POLICY StatusVolumeWalk = {
    WalkReadFailsWalk, WalkReadPassesOver, WalkReadPassesOver, VolumeWalkAllVolumes, TRUE, 0 };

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
    // Cleared before any read, so that after an unread entry NextMember answers WalkEnd and does
    // not walk the members of the volume before it.
    PtrWalk->VolumeAnswered = FALSE;
    while (NextWalkStep(steps, WALK_NO_CAP))
    {
        ZAM_STATUS status = ReadVolumeAtIndex(PtrWalk->PtrAdapterHandle, steps->Index, PtrVolume);
        if (status != ZAM_STATUS_SUCCESS)
        {
            WALK_READ_FAILURE action = (status == ZAM_STATUS_CONFIG_INVALID_PAGE) ? policy->OnNoVolumeAtIndex
                                                                                    : policy->OnOtherFailure;
            // WalkEntry from FailedWalkStep means that the walk goes on with the next index, not
            // that a volume was read. Any other answer goes to the caller.
            WALK_STATUS answer = FailedWalkStep(steps, status, action, policy->YieldsUnread, "volume");
            if (answer != WalkEntry)
            {
                return answer;
            }
            continue;
        }
        // A disabled volume was read without error, so it counts neither as yielded nor as failed.
        // With enabled, disabled and enabled volumes, the walk answers indexes 0 and 2.
        if (policy->Yields == VolumeWalkEnabledVolumes && PtrVolume->RaidStatus.VolumeEnabled != VOLUME_ENABLED)
        {
            continue;
        }
        steps->Yielded++;
        PtrWalk->VolumeAnswered = TRUE;
        // The handle is copied into the walk, so NextMember does not depend on what the caller
        // does with the record.
        PtrWalk->VolumeHandle = PtrVolume->Handle;
        PtrWalk->MembersCounted = FALSE;
        // This count stands when members are counted by the volume page; for the library's count,
        // CountMembers replaces it on the first NextMember.
        StartWalkSteps(&PtrWalk->Members, PtrVolume->RaidConfig.NumPhysDisks);
        return WalkEntry;
    }
    return steps->Ended;
}

/* A member read that ends or fails the walk ends or fails all of it. */
static WALK_STATUS EndAll(VOLUME_WALK *PtrWalk, WALK_STATUS Status)
{
    PtrWalk->VolumeAnswered = FALSE;
    // Ending the volume steps makes the end last: NextMember checks Volumes.Ended before anything
    // else.
    return EndWalkSteps(&PtrWalk->Volumes, Status);
}

/* The member count of the volume answered last, by the policy: WalkEntry
 * when the members can be walked (a count passed over is none). */
static WALK_STATUS CountMembers(VOLUME_WALK *PtrWalk, const MEMBER_WALK_POLICY *PtrMembers)
{
    // Set before counting, so the count is made at most once per volume.
    PtrWalk->MembersCounted = TRUE;
    if (PtrMembers->CountedBy == MembersCountedByVolumePage)
    {
        return WalkEntry;
    }
    U32 count = 0;
    ZAM_STATUS status = PalMpiGetRaidPhysDiskCount(&PtrWalk->VolumeHandle, &count);
    StartCountedWalkSteps(&PtrWalk->Members, status, count, PtrMembers->OnCountFailure, "member");
    // A passed-over count failure leaves no members to step through, so NextMember answers WalkEnd
    // and the volume walk can go on.
    if (status == ZAM_STATUS_SUCCESS || PtrMembers->OnCountFailure == WalkReadPassesOver)
    {
        return WalkEntry;
    }
    return EndAll(PtrWalk, (PtrMembers->OnCountFailure == WalkReadFailsWalk) ? WalkFailed : WalkEnd);
}

WALK_STATUS NextMember(VOLUME_WALK *PtrWalk, PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrMember)
{
    const MEMBER_WALK_POLICY *members = PtrWalk->PtrPolicy->PtrMembers;
    // WalkEntry in Ended means that the walk is still running.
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
        // Only these two answers stop the whole walk. WalkEntry tries the next member, and an
        // unread member is reported while the walk stays open.
        if (answer == WalkEnd || answer == WalkFailed)
        {
            return EndAll(PtrWalk, answer);
        }
        if (answer != WalkEntry)
        {
            return answer;
        }
    }
    // Only this volume's members are used up; Volumes.Ended is left alone, so NextVolume can
    // continue.
    return WalkEnd;
}
