/*
 * ConstChk module: CONSTCHK asks one question unless "noprompt" is given,
 * finds the volume by its Volume ID and has the library start a new
 * consistency check on it. The firmware runs the check in the background;
 * STATUS shows its progress.
 */
#include "ConstChk.h"

#include "Confirm.h"
#include "QevLib2.h"
#include "VolumeLookup.h"
#include "keldru.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

static const CHAR defCCWarning0Msg[] =
    "You are about to start consistency check operation on the specified IR Volume.\n\n";
static const CHAR defCCWarning1Msg[] = "Are you sure you want to proceed (YES/NO)? ";

/* Any failed read ends the search, and the command fails without a word. */
static const VOLUME_LOOKUP_POLICY ConstChkLookup = { WalkReadFailsWalk, WalkReadFailsWalk };

static U32 StartConsistencyCheck(CONTROLLER_INFO *PtrControllerInfo, U32 count, U32 volumeId,
                                 PTR_QEVLIB2_RAID_VOLUME_INFO volume)
{
    VOLUME_LOOKUP_STATUS found = FindVolumeById(PtrControllerInfo, count, volumeId, &ConstChkLookup, volume, 0);
    if (found == VolumeLookupReadFailed)
    {
        return FAILURE;
    }
    if (found != VolumeLookupFound)
    {
        PalPrintToConsole(MSG_ERR_CONSTCHK_0002, PROGRAM_NAME_ERR, (S32)volumeId);
        return FAILURE;
    }

    PalDebugPrint(PAL_DEBUG_LEVEL_PROGRESS, MSG_INFO_CONSTCHK_0001, PROGRAM_NAME_ERR);
    ZAM_STATUS status = PalMpiStartRaidFunction(&volume->Handle, QevLib2RaidFunctionConsistencyCheck,
                                                QevLib2RaidFunctionFlagsStartNew, 0, 0);
    if (status != ZAM_STATUS_SUCCESS)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: consistency check not started, QEVLIB Status = %#010x\n",
                      PROGRAM_NAME_ERR, (U32)status);
        PrintLastIocStatus();
        return FAILURE;
    }
    PalPrintToConsole(MSG_INFO_CONSTCHK_0002, PROGRAM_NAME_ERR);
    return SUCCESS;
}

U32 CmndConstChk(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    if (Argc != 4 && Argc != 5)
    {
        PalPrintToConsole("%s\n", USAGE_CONSTCHK);
        return FAILURE;
    }
    /* One question only: nothing is lost by a check. */
    if (!(CommandFlags & CMD_FLAG_PROMPTREQUIRED))
    {
        PalPrintToConsole("%s", defCCWarning0Msg);
        if (!ConfirmProceed(defCCWarning1Msg))
        {
            return FAILURE;
        }
    }
    U32 volumeId = 0;
    if (!PalStrtoU32(Argv[3], &volumeId))
    {
        PalPrintToConsole(MSG_ERR_VOLUMEID_0001, PROGRAM_NAME_ERR, Argv[3]);
        PalPrintToConsole("%s", USAGE_CONSTCHK);
        return FAILURE;
    }
    /* The controller is named as it was typed. */
    if (PtrControllerInfo->IRCC_DISABLED)
    {
        PalPrintToConsole(MSG_ERR_CONSTCHK_0001, PROGRAM_NAME_ERR, Argv[1]);
        return FAILURE;
    }

    U32 count = 0;
    if (GetIrVolumeCount(PtrControllerInfo, &count) != SUCCESS)
    {
        return FAILURE;
    }

    PTR_QEVLIB2_RAID_VOLUME_INFO volume = AllocVolumeInfo();
    if (volume == 0)
    {
        return FAILURE;
    }
    U32 result = StartConsistencyCheck(PtrControllerInfo, count, volumeId, volume);
    PalMemFree(volume);
    return result;
}
