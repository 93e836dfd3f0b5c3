/*
 * The ascending walk over SAS enclosure page 0; see EnclosureWalk.h.
 */
#include "EnclosureWalk.h"

#include "Walk.h"
#include "keldru.h"
#include "mpi2.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

// Walks the enclosures by asking the firmware for the one after the last handle answered. The walk
// must be started before the first read, and the same state passed to each further call. That
// state moves on only when an enclosure is returned; a failure is recorded in it, while a normal
// end leaves it as it was.
void StartEnclosureWalk(ENCLOSURE_WALK *PtrWalk)
{
    PtrWalk->PreviousHandle = MPI2_SAS_ENCLOS_PGAD_HANDLE_MASK;
    PtrWalk->Started = FALSE;
    PtrWalk->FailedStatus = ZAM_STATUS_SUCCESS;
    PtrWalk->NotAscending = FALSE;
}

ENCLOSURE_WALK_STATUS NextEnclosure(PTR_QEVLIB2_HANDLE PtrAdapterHandle, ENCLOSURE_WALK *PtrWalk,
                                    MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0 *PtrPage)
{
    ZAM_STATUS status = ReadAdapterPage(PtrAdapterHandle,
                                        MPI2_SAS_ENCLOS_PGAD_FORM_GET_NEXT_HANDLE |
                                            ((U32)PtrWalk->PreviousHandle & MPI2_SAS_ENCLOS_PGAD_HANDLE_MASK),
                                        MPI2_CONFIG_PAGETYPE_EXTENDED, 0, MPI2_CONFIG_EXTPAGETYPE_ENCLOSURE,
                                        PtrPage, sizeof(*PtrPage));
    if (status != ZAM_STATUS_SUCCESS)
    {
        QEVLIB2_IOC_STATUS iocStatus;
        // Zeroed first, so the test below never reads uninitialized memory.
        PalMemSet(&iocStatus, 0, sizeof(iocStatus));
        PalMpiGetLastError(&iocStatus);
        // Either the library's status or the IOC status can report that no further page exists, so
        // one match is enough to end the walk normally.
        if (status == ZAM_STATUS_CONFIG_INVALID_PAGE || iocStatus.IocStatus == MPI2_IOCSTATUS_CONFIG_INVALID_PAGE)
        {
            return EnclosureWalkEnd;
        }
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: enclosure walk ended, QEVLIB Status = %#010x IocStatus = %x\n",
                      PROGRAM_NAME_ERR, (U32)status, (U32)iocStatus.IocStatus);
        PtrWalk->FailedStatus = status;
        return EnclosureWalkFailed;
    }

    /* Handles come in ascending order; one that does not rise means the
     * firmware went round again. */
    if (PtrWalk->Started && PtrPage->EnclosureHandle <= PtrWalk->PreviousHandle)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: enclosure handle %d repeated after %d\n", PROGRAM_NAME_ERR,
                      (S32)PtrPage->EnclosureHandle, (S32)PtrWalk->PreviousHandle);
        // The read itself succeeded, so its status cannot describe this failure and a general one
        // is stored.
        PtrWalk->FailedStatus = ZAM_STATUS_FAILED;
        PtrWalk->NotAscending = TRUE;
        return EnclosureWalkFailed;
    }
    // Set only after the comparison: a first answer of 2 would otherwise count as not rising from
    // 0xFFFF. Afterwards 2 followed by 5 passes, and 5 followed by 5 fails.
    PtrWalk->Started = TRUE;
    PtrWalk->PreviousHandle = PtrPage->EnclosureHandle;
    return EnclosureWalkPage;
}
