/*
 * The walk over a controller's integrated-RAID volumes, by index, and over
 * the members of each volume it answers.
 *
 * Each caller passes its policy: what a failed read of the count or of a
 * volume means, which volumes the walk yields, whether entries that could
 * not be read are yielded as WalkUnread, and how the members are walked.
 * A member read that ends the walk ends the whole walk, not only the
 * volume's members.
 *
 *     caller                 count    no volume  other    volumes  unread | members by  count  read
 *                                     at index   read              yields |             fails  fails
 *     DISPLAY, volumes       fails    passes     passes   all      yes    | page        -      passes
 *     DISPLAY, devices       passes   fails      fails    enabled  no     | library     fails  fails
 *     STATUS                 fails    passes     passes   all      yes    | (none)
 *     Enclosure:Bay members  fails    ends       ends     enabled  no     | library     ends   ends
 *     SETOFFLINE             fails    passes     passes   all      no     | page        -      passes
 *     keldru-report          fails    passes     passes   all      yes    | page        -      passes
 *
 * ("passes" passes over; a count that is passed over is a count of none.
 * "page" counts the members by the volume record's NumPhysDisks, "library"
 * by the library's member count of the volume.) The Volume ID lookup walks
 * with each command's own policy; see VolumeLookup.h.
 *
 * The caller owns the records; the walk zeroes each before reading into it.
 */
#ifndef VOLUMEWALK_H
#define VOLUMEWALK_H

#include "mytypes.h"
#include "QevLib2.h"
#include "Walk.h"

/* Which volumes a walk yields. */
typedef enum _VOLUME_WALK_YIELDS
{
    VolumeWalkAllVolumes     = 0,
    VolumeWalkEnabledVolumes = 1    /* RaidStatus.VolumeEnabled is VOLUME_ENABLED */
} VOLUME_WALK_YIELDS;

/* What gives the number of a volume's members. */
typedef enum _MEMBER_COUNT_SOURCE
{
    MembersCountedByVolumePage = 0,   /* the volume record's NumPhysDisks */
    MembersCountedByLibrary    = 1    /* PalMpiGetRaidPhysDiskCount of the volume */
} MEMBER_COUNT_SOURCE;

typedef struct _MEMBER_WALK_POLICY
{
    MEMBER_COUNT_SOURCE CountedBy;
    WALK_READ_FAILURE OnCountFailure;
    WALK_READ_FAILURE OnReadFailure;
} MEMBER_WALK_POLICY;

typedef struct _VOLUME_WALK_POLICY
{
    WALK_READ_FAILURE OnCountFailure;
    WALK_READ_FAILURE OnNoVolumeAtIndex;   /* a read answered ZAM_STATUS_CONFIG_INVALID_PAGE */
    WALK_READ_FAILURE OnOtherFailure;      /* every other failed volume read */
    VOLUME_WALK_YIELDS Yields;
    BOOLEAN YieldsUnread;                  /* passed-over volumes and members are answered WalkUnread */
    const MEMBER_WALK_POLICY *PtrMembers;  /* null: the members are not walked */
} VOLUME_WALK_POLICY;

/* Where a walk stands. Volumes.Ended is the whole walk's end. */
typedef struct _VOLUME_WALK
{
    PTR_QEVLIB2_HANDLE PtrAdapterHandle;
    const VOLUME_WALK_POLICY *PtrPolicy;
    WALK_STEPS Volumes;
    /* The members of the volume answered last. */
    WALK_STEPS Members;
    QEVLIB2_HANDLE VolumeHandle;
    BOOLEAN VolumeAnswered;      /* the last answer was a volume whose members may be walked */
    BOOLEAN MembersCounted;
} VOLUME_WALK;

/* Reads the volume count and sets the walk before the first volume.
 * FAILURE when the count cannot be read and the policy fails the walk
 * (every step then answers WalkFailed); a count passed over or ending the
 * walk is a count of none. */
U32 StartVolumeWalk(VOLUME_WALK *PtrWalk, PTR_QEVLIB2_HANDLE PtrAdapterHandle, const VOLUME_WALK_POLICY *PtrPolicy);

/* STATUS's walk: every volume, its members not walked; one that cannot be
 * read is passed over and answered WalkUnread. keldru-report --wait reads
 * the volumes by it too. */
extern const VOLUME_WALK_POLICY StatusVolumeWalk;

/* The same over a count the caller has read. */
void StartVolumeWalkOfCount(VOLUME_WALK *PtrWalk, PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                            const VOLUME_WALK_POLICY *PtrPolicy, U32 VolumeCount);

/* The next volume the policy yields, read into *PtrVolume. */
WALK_STATUS NextVolume(VOLUME_WALK *PtrWalk, PTR_QEVLIB2_RAID_VOLUME_INFO PtrVolume);

/* The next member of the volume NextVolume answered last, read into
 * *PtrMember. WalkEnd when that volume has no member left (or no volume
 * was answered); a member read that ends or fails the walk ends or fails
 * the whole walk. */
WALK_STATUS NextMember(VOLUME_WALK *PtrWalk, PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrMember);

/* The number of volume elements RAID Configuration page 0 of the active
 * configuration lists: what a complete volume walk finds. A controller
 * without an active configuration (the page does not exist) lists none;
 * a page shorter than its element count needs is ZAM_STATUS_FAILED. */
ZAM_STATUS ReadConfiguredVolumeCount(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 *PtrVolumeCount);

/* One volume by index, into a record zeroed first; the library's status. */
ZAM_STATUS ReadVolumeAtIndex(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 VolumeIndex,
                             PTR_QEVLIB2_RAID_VOLUME_INFO PtrVolume);

/* One member of a volume by its index within the volume, into a record
 * zeroed first; the library's status. */
ZAM_STATUS ReadVolumeMember(QEVLIB2_HANDLE VolumeHandle, U32 MemberIndex, PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrMember);

#endif /* VOLUMEWALK_H */
