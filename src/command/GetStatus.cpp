/*
 * STATUS module: the progress of the background operations of a
 * controller's IR volumes. Output goes to the console only, every line
 * through the bounded report line, the echo of the index as typed too.
 */
#include "GetStatus.h"

#include "DeviceFacts.h"
#include "QevLib2.h"
#include "Report.h"
#include "VolumeWalk.h"
#include "ctlrinfo.h"
#include "keldru.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

static const CHAR *CurrentOperationText(const QEVLIB2_RAID_VOLUME_STATUS *status)
{
    switch (CurrentVolumeOperation(status))
    {
    case VolumeOperationResync:            return "Synchronize\n";
    case VolumeOperationConsistencyCheck:  return "Consistency Check\n";
    case VolumeOperationCapacityExpansion: return "Online Capacity Expansion\n";
    case VolumeOperationBackgroundInit:    return "Background Init\n";
    default:                               return "None\n";
    }
}

static BOOLEAN OperationInProgress(const QEVLIB2_RAID_VOLUME_STATUS *status)
{
    return (CurrentVolumeOperation(status) != VolumeOperationNone) ? TRUE : FALSE;
}

// A state without a case here still yields a printable line, so the caller needs no check of its
// own.
static const CHAR *VolumeStateText(U32 state)
{
    switch (state)
    {
    case QevLib2RaidVolStateMissing:      return "Missing\n";
    case QevLib2RaidVolStateFailed:       return "Failed\n";
    case QevLib2RaidVolStateInitializing: return "Initializing\n";
    case QevLib2RaidVolStateOnline:       return "Online\n";
    case QevLib2RaidVolStateDegraded:     return "Degraded\n";
    case QevLib2RaidVolStateOptimal:      return "Optimal\n";
    default:                              return "Unknown\n";
    }
}

/* Prints one volume's block; FAILURE when its progress indicator is
 * unusable. */
static U32 PrintVolumeBlock(CONTROLLER_INFO *PtrControllerInfo, U32 volumeNumber,
                            const QEVLIB2_RAID_VOLUME_INFO *volume)
{
    const QEVLIB2_RAID_VOLUME_STATUS *status = &volume->RaidStatus;

    REPORT_CONSOLE("IR Volume %d\n", (S32)volumeNumber);
    REPORT_CONSOLE("  Volume ID                               : %d\n", (S32)volume->RaidConfig.DevHandle);

    if (PtrControllerInfo->Pi_Support)
    {
        PrintPiLines(PtrControllerInfo, volume->Handle, 0);
    }

    REPORT_CONSOLE("  Current operation                       : %s", CurrentOperationText(status));
    REPORT_CONSOLE("  Volume status                           : %s",
                   status->VolumeEnabled ? "Enabled\n" : "Disabled\n");
    // The inactive flag is independent of the state and only adds a prefix: an inactive, degraded
    // volume reads "Inactive, Degraded".
    REPORT_CONSOLE("  Volume state                            : %s%s",
                   status->VolumeInactive ? "Inactive, " : "", VolumeStateText(status->VolumeState));
    // A WWID of zero drops the whole line instead of printing sixteen zeros.
    if (volume->RaidConfig.VolumeWWID != 0)
    {
        REPORT_CONSOLE("  Volume wwid                             : %016llx\n",
                       (unsigned long long)volume->RaidConfig.VolumeWWID);
    }
    REPORT_CONSOLE("  Physical disk I/Os                      : %s",
                   status->VolumeQuiesced ? "Quiesced\n" : "Not quiesced\n");

    // An idle volume is complete here and counts as SUCCESS, so a zero block total matters only
    // while an operation is running.
    if (!OperationInProgress(status))
    {
        return SUCCESS;
    }

    // Keeps the division below from having a zero divisor.
    if (status->TotalBlocks != 0)
    {
        /* Printed as computed, also when the firmware reports more blocks
         * remaining than in all. */
        long long done  = (long long)(status->TotalBlocks - status->BlocksRemaining);
        long long total = (long long)status->TotalBlocks;
        // Both operands become double before dividing, since integer division would give 0 until
        // the operation is finished. With 1000 blocks in all and 250 remaining, done is 750 and
        // the line shows 75.00%.
        double percent  = ((double)done / (double)total) * 100.0;
        REPORT_CONSOLE("  Volume size (in sectors)                : %lld\n", total);
        REPORT_CONSOLE("  Number of remaining sectors             : %lld\n", (long long)status->BlocksRemaining);
        REPORT_CONSOLE("  Percentage complete                     : %.2f%%\n", percent);
        return SUCCESS;
    }

    // An operation is flagged but there is no total to measure it against. That is an error for an
    // enabled volume, while a disabled one just ends without progress lines.
    if (status->VolumeEnabled)
    {
        REPORT_CONSOLE(MSG_ERR_GETSTATUS_0003, PROGRAM_NAME_ERR, 0LL);
        return FAILURE;
    }
    return SUCCESS;
}

U32 CmndGetstatus(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    (void)CommandFlags;

    if (Argc >= 4)
    {
        REPORT_CONSOLE(MSG_ERR_GETSTATUS_0001, PROGRAM_NAME_ERR);
        PalPrintToConsole("%s", USAGE_GETSTATUS);
        return FAILURE;
    }

    VOLUME_WALK walk;
    if (StartVolumeWalk(&walk, &PtrControllerInfo->QevLibAdapterInfo.Handle, &StatusVolumeWalk) != SUCCESS)
    {
        return FAILURE;
    }

    if (walk.Volumes.Count == 0)
    {
        REPORT_CONSOLE(MSG_ERR_GETSTATUS_0002, PROGRAM_NAME_ERR);
        return SUCCESS;
    }

    REPORT_CONSOLE(MSG_INFO_GETSTATUS_0001, Argv[1]);

    PTR_QEVLIB2_RAID_VOLUME_INFO volume =
        (PTR_QEVLIB2_RAID_VOLUME_INFO)PalZeroAlloc(sizeof(QEVLIB2_RAID_VOLUME_INFO));
    if (volume == 0)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: no memory for a volume record\n", PROGRAM_NAME_ERR);
        return FAILURE;
    }

    /* Every volume is read; after the first that fails, none is shown. */
    U32 result = SUCCESS;
    for (WALK_STATUS step = NextVolume(&walk, volume); step == WalkEntry || step == WalkUnread;
         step = NextVolume(&walk, volume))
    {
        if (step == WalkUnread)
        {
            result = FAILURE;
        }
        else if (result == SUCCESS)
        {
            result = PrintVolumeBlock(PtrControllerInfo, walk.Volumes.Index + 1, volume);
        }
    }
    PalMemFree(volume);
    return result;
}
