/*
 * What the walks over a controller's volumes, hot spares and devices share:
 * the answer of one step, and what a read that fails at a step means.
 *
 * A walk reads the library's entries of one kind by index, from 0 to the
 * count the library gives, into a record of the caller's. Each caller
 * passes a policy record (VolumeWalk.h, HotSpareWalk.h, DeviceWalk.h), so
 * that what a failed read means to a command is one line of its policy,
 * not loop code. Walks print nothing but level-3 diagnostics; they send
 * only the reads of the entries themselves.
 */
#ifndef WALK_H
#define WALK_H

#include "mytypes.h"
#include "QevLib2.h"

/* What a walk does when a read fails: the read of the count, or of the
 * entry at an index. */
typedef enum _WALK_READ_FAILURE
{
    WalkReadPassesOver = 0,   /* the entry is left out and the walk goes on; a
                                 count that cannot be read is a count of none */
    WalkReadEndsWalk   = 1,   /* the walk ends there, complete as far as it went */
    WalkReadFailsWalk  = 2    /* the walk fails */
} WALK_READ_FAILURE;

/* The answer of one step. */
typedef enum _WALK_STATUS
{
    WalkEntry  = 0,   /* the caller's record holds the next entry */
    WalkUnread = 1,   /* the entry at the walk's index could not be read and is
                         passed over; answered only when the policy yields such
                         entries, the record then holds nothing */
    WalkEnd    = 2,   /* no entry follows: the walk is complete, or a failed read
                         ended it by the policy */
    WalkFailed = 3    /* a failed read failed the walk, by the policy */
} WALK_STATUS;

/* No cap on the entries a walk yields. */
#define WALK_NO_CAP 0

/* The steps of one walk by index, as every walk keeps them. */
typedef struct _WALK_STEPS
{
    U32 Count;                   /* the entries the walk goes over */
    U32 Next;                    /* the index the next read asks for */
    U32 Index;                   /* the index of the entry answered last */
    ZAM_STATUS CountStatus;      /* of the count's read; success when the count was given */
    ZAM_STATUS LastReadStatus;   /* of the last failed read; success when none failed */
    U32 ReadsPassedOver;         /* failed reads the policy passed over */
    U32 Yielded;                 /* entries answered WalkEntry */
    WALK_STATUS Ended;           /* WalkEnd or WalkFailed once the walk is over, else WalkEntry */
} WALK_STEPS;

/* Steps over a count that is known. */
void StartWalkSteps(WALK_STEPS *PtrSteps, U32 Count);

/* Steps over a count the caller has just asked the library for: a count
 * that could not be read ends the walk at once or fails it, by the
 * action. FAILURE exactly when the walk fails. */
U32 StartCountedWalkSteps(WALK_STEPS *PtrSteps, ZAM_STATUS CountStatus, U32 Count, WALK_READ_FAILURE OnFailure,
                          const CHAR *What);

/* TRUE, with Index set to the index to read, while the walk goes on below
 * its count and its cap of yielded entries; else the walk has ended. */
BOOLEAN NextWalkStep(WALK_STEPS *PtrSteps, U32 Cap);

/* Ends the walk, or fails it; returns WalkEnd or WalkFailed. */
WALK_STATUS EndWalkSteps(WALK_STEPS *PtrSteps, WALK_STATUS Status);

/* A read at Index that failed with Status, by the action: the walk's
 * answer (WalkUnread, WalkEnd, WalkFailed), or WalkEntry when the walk
 * goes on past the entry without a word. */
WALK_STATUS FailedWalkStep(WALK_STEPS *PtrSteps, ZAM_STATUS Status, WALK_READ_FAILURE Action, BOOLEAN YieldsUnread,
                           const CHAR *What);

/* Reads one configuration page of the adapter with its current values
 * into a zero-filled buffer of PageLength bytes: the read the walks and
 * the readings beside them (DeviceFacts.h, BootMatch.h) take their pages
 * with. Returns the library's status. */
ZAM_STATUS ReadAdapterPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 PageAddress, U8 PageType, U8 PageNumber,
                           U8 ExtPageType, void *PtrPage, U32 PageLength);

#endif /* WALK_H */
