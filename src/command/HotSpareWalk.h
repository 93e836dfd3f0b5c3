/*
 * The walk over a controller's global hot spares, by index.
 *
 *     caller                 count           read fails    unread yielded  cap
 *     DISPLAY                passes over     fails         no              -
 *     Enclosure:Bay spares   fails           fails         no              2 (MAX_GLOBAL_HOTSPARES)
 *     keldru-report          passes over     passes over   yes             -
 *
 * (A count passed over is a count of none.) The caller owns the record;
 * the walk zeroes it before reading into it.
 */
#ifndef HOTSPAREWALK_H
#define HOTSPAREWALK_H

#include "mytypes.h"
#include "QevLib2.h"
#include "Walk.h"

typedef struct _HOT_SPARE_WALK_POLICY
{
    WALK_READ_FAILURE OnCountFailure;
    WALK_READ_FAILURE OnReadFailure;
    BOOLEAN YieldsUnread;          /* passed-over hot spares are answered WalkUnread */
    U32 Cap;                       /* hot spares yielded; WALK_NO_CAP */
} HOT_SPARE_WALK_POLICY;

typedef struct _HOT_SPARE_WALK
{
    PTR_QEVLIB2_HANDLE PtrAdapterHandle;
    const HOT_SPARE_WALK_POLICY *PtrPolicy;
    WALK_STEPS Spares;
} HOT_SPARE_WALK;

/* Reads the hot-spare count and sets the walk before the first spare;
 * FAILURE when the count cannot be read and the policy fails the walk. */
U32 StartHotSpareWalk(HOT_SPARE_WALK *PtrWalk, PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                      const HOT_SPARE_WALK_POLICY *PtrPolicy);

/* The next hot spare, read into *PtrSpare. */
WALK_STATUS NextHotSpare(HOT_SPARE_WALK *PtrWalk, PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrSpare);

#endif /* HOTSPAREWALK_H */
