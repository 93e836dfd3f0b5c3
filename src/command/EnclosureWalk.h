/*
 * The walk over the controller's enclosures: SAS enclosure page 0, read
 * with the get-next-handle address form from handle 0xFFFF, each time
 * asking for the enclosure after the one answered last. DISPLAY's
 * enclosure section, the enclosure boot commands and keldru-report walk
 * the same way.
 *
 * The walk ascends: after its first answer, every answer names a handle
 * above the one it was asked from. An answer that does not rise would make
 * the walk endless and is a failed read.
 */
#ifndef ENCLOSUREWALK_H
#define ENCLOSUREWALK_H

#include "mytypes.h"
#include "QevLib2.h"
#include "mpi2_cnfg.h"

typedef enum _ENCLOSURE_WALK_STATUS
{
    EnclosureWalkPage  = 0,   /* the page holds the next enclosure */
    EnclosureWalkEnd   = 1,   /* the firmware has no enclosure after the last one: the walk is complete */
    EnclosureWalkFailed = 2   /* a read failed otherwise, or an answer did not ascend */
} ENCLOSURE_WALK_STATUS;

/* Where a walk stands: the handle the next read asks from. */
typedef struct _ENCLOSURE_WALK
{
    U16 PreviousHandle;
    BOOLEAN Started;          /* an enclosure has been answered */
    /* Why the walk failed: the status of the failed read, or, when an
     * answer did not ascend (its page is in the caller's buffer),
     * ZAM_STATUS_FAILED with NotAscending set. */
    ZAM_STATUS FailedStatus;
    BOOLEAN NotAscending;
} ENCLOSURE_WALK;

void StartEnclosureWalk(ENCLOSURE_WALK *PtrWalk);

/* Reads the enclosure after the walk's last one into *PtrPage. A read that
 * fails with ZAM_STATUS_CONFIG_INVALID_PAGE, or whose last IOC status is
 * MPI2_IOCSTATUS_CONFIG_INVALID_PAGE, ends the walk (EnclosureWalkEnd);
 * every other failure is EnclosureWalkFailed, with level-3 diagnostics. */
ENCLOSURE_WALK_STATUS NextEnclosure(PTR_QEVLIB2_HANDLE PtrAdapterHandle, ENCLOSURE_WALK *PtrWalk,
                                    MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0 *PtrPage);

#endif /* ENCLOSUREWALK_H */
