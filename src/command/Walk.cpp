/*
 * The steps every walk by index takes; see Walk.h.
 */
#include "Walk.h"

#include "keldru.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

ZAM_STATUS ReadAdapterPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 PageAddress, U8 PageType, U8 PageNumber,
                           U8 ExtPageType, void *PtrPage, U32 PageLength)
{
    U32 length = PageLength;
    PalMemSet(PtrPage, 0, PageLength);
    return PalMpiConfigGetPage(PtrAdapterHandle, PageAddress, PageType, PageNumber, ExtPageType,
                               QevLib2ConfigActionCurrent, (PU8)PtrPage, &length);
}

void StartWalkSteps(WALK_STEPS *PtrSteps, U32 Count)
{
    PalMemSet(PtrSteps, 0, sizeof(*PtrSteps));
    PtrSteps->Count = Count;
    PtrSteps->CountStatus = ZAM_STATUS_SUCCESS;
    PtrSteps->LastReadStatus = ZAM_STATUS_SUCCESS;
    PtrSteps->Ended = WalkEntry;
}

U32 StartCountedWalkSteps(WALK_STEPS *PtrSteps, ZAM_STATUS CountStatus, U32 Count, WALK_READ_FAILURE OnFailure,
                          const CHAR *What)
{
    StartWalkSteps(PtrSteps, (CountStatus == ZAM_STATUS_SUCCESS) ? Count : 0);
    PtrSteps->CountStatus = CountStatus;
    if (CountStatus == ZAM_STATUS_SUCCESS)
    {
        return SUCCESS;
    }
    PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: %s count not read, QEVLIB Status = %#010x\n", PROGRAM_NAME_ERR,
                  What, (U32)CountStatus);
    PtrSteps->LastReadStatus = CountStatus;
    if (OnFailure == WalkReadFailsWalk)
    {
        PtrSteps->Ended = WalkFailed;
        return FAILURE;
    }
    return SUCCESS;
}

WALK_STATUS EndWalkSteps(WALK_STEPS *PtrSteps, WALK_STATUS Status)
{
    PtrSteps->Ended = Status;
    return Status;
}

BOOLEAN NextWalkStep(WALK_STEPS *PtrSteps, U32 Cap)
{
    if (PtrSteps->Ended != WalkEntry)
    {
        return FALSE;
    }
    if (PtrSteps->Next >= PtrSteps->Count || (Cap != WALK_NO_CAP && PtrSteps->Yielded >= Cap))
    {
        EndWalkSteps(PtrSteps, WalkEnd);
        return FALSE;
    }
    PtrSteps->Index = PtrSteps->Next++;
    return TRUE;
}

WALK_STATUS FailedWalkStep(WALK_STEPS *PtrSteps, ZAM_STATUS Status, WALK_READ_FAILURE Action, BOOLEAN YieldsUnread,
                           const CHAR *What)
{
    PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: %s %u not read, QEVLIB Status = %#010x\n", PROGRAM_NAME_ERR, What,
                  PtrSteps->Index, (U32)Status);
    PtrSteps->LastReadStatus = Status;
    switch (Action)
    {
    case WalkReadEndsWalk:
        return EndWalkSteps(PtrSteps, WalkEnd);
    case WalkReadFailsWalk:
        return EndWalkSteps(PtrSteps, WalkFailed);
    default:
        PtrSteps->ReadsPassedOver++;
        return YieldsUnread ? WalkUnread : WalkEntry;
    }
}
