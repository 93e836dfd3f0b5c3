/*
 * SetCfg module: DELETE removes every integrated-RAID volume of the
 * controller, DELETEVOLUME the one whose Volume ID is given. Both ask the
 * data-loss questions unless "noprompt" is given; the library's deletion
 * also removes the hot spares that no remaining volume can use.
 */
#include "SetCfg.h"
#include "keldru_errmessages.h"

#include "Confirm.h"
#include "QevLib2.h"
#include "VolumeLookup.h"
#include "keldru.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

static const CHAR defWarning0Msg[] =
    "You are about to delete an existing RAID Volume on a controller. This command\n"
    "will delete the specified RAID volume and associated HotSpare drive(s).\n\n";
static const CHAR defWarning1Msg[] =
    "You are about to set defaults on a controller. This command will\n"
    "also delete any existing IR volumes and any HotSpare drives.\n\n";

/* DELETEVOLUME passes over an index that answers with no volume; any other
 * failed read ends its search. */
static const VOLUME_LOOKUP_POLICY DeleteVolumeLookup = { WalkReadPassesOver, WalkReadFailsWalk };

/* Stripes and the RAID1E-based types have LBA 0 of their members cleared;
 * a RAID1's members keep theirs. */
static BOOLEAN ClearsLbaZero(QEVLIB2_RAID_VOLUME_TYPE volumeType)
{
    return (volumeType == QevLib2RaidVolumeTypeRaid0 || volumeType == QevLib2RaidVolumeTypeRaid1E ||
            volumeType == QevLib2RaidVolumeTypeRaid10) ? TRUE : FALSE;
}

/* Deletes one volume by the clear-LBA-0 rule of its own type. On a failure
 * the library status is a diagnostic and the last IOC status is printed;
 * the caller adds its own line. */
static U32 DeleteVolume(PTR_QEVLIB2_RAID_VOLUME_INFO volume)
{
    ZAM_STATUS status = PalMpiDeleteRaidVolume(&volume->Handle, ClearsLbaZero(volume->RaidConfig.VolumeType));
    if (status == ZAM_STATUS_SUCCESS)
    {
        return SUCCESS;
    }
    PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: volume deletion failed, QEVLIB Status = %#010x\n",
                  PROGRAM_NAME_ERR, (U32)status);
    PrintLastIocStatus();
    return FAILURE;
}

static U32 KillRaidVolumes(CONTROLLER_INFO *PtrControllerInfo, PTR_QEVLIB2_RAID_VOLUME_INFO volume)
{
    U32 count = 0;
    if (GetVolumeCount(PtrControllerInfo, &count) != SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_SETCFG_0002, PROGRAM_NAME_ERR);
        return FAILURE;
    }

    PalPrintToConsole("%s", MSG_INFO_KELDRU_WAIT);

    /* At most as many passes as there were volumes. A deleted volume's
     * successors move up, so the index stays; an index without a volume
     * is passed over. */
    U32 index = 0;
    for (U32 pass = 0; pass < count; pass++)
    {
        ZAM_STATUS status = ReadVolumeAtIndex(&PtrControllerInfo->QevLibAdapterInfo.Handle, index, volume);
        if (status == ZAM_STATUS_CONFIG_INVALID_PAGE)
        {
            index++;
            continue;
        }
        if (status != ZAM_STATUS_SUCCESS)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: volume %u could not be read, QEVLIB Status = %#010x\n",
                          PROGRAM_NAME_ERR, index, (U32)status);
            DebugPrintLastIocStatus(PAL_DEBUG_LEVEL_DETAIL);
            PalPrintToConsole(MSG_ERR_SETCFG_0002, PROGRAM_NAME_ERR);
            return FAILURE;
        }
        if (DeleteVolume(volume) != SUCCESS)
        {
            PalPrintToConsole(MSG_ERR_SETCFG_0002, PROGRAM_NAME_ERR);
            return FAILURE;
        }

        U32 left = 0;
        if (GetVolumeCount(PtrControllerInfo, &left) != SUCCESS)
        {
            PalPrintToConsole(MSG_ERR_SETCFG_0002, PROGRAM_NAME_ERR);
            return FAILURE;
        }
        if (left == 0)
        {
            return SUCCESS;
        }
    }
    return SUCCESS;
}

U32 KillRaid(CONTROLLER_INFO *PtrControllerInfo)
{
    PTR_QEVLIB2_RAID_VOLUME_INFO volume = AllocVolumeInfo();
    if (volume == 0)
    {
        PalPrintToConsole(MSG_ERR_SETCFG_0002, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    U32 result = KillRaidVolumes(PtrControllerInfo, volume);
    PalMemFree(volume);
    return result;
}

static U32 KillVolumeById(CONTROLLER_INFO *PtrControllerInfo, U32 VolumeID, PTR_QEVLIB2_RAID_VOLUME_INFO volume)
{
    U32 count = 0;
    if (GetVolumeCount(PtrControllerInfo, &count) != SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_SETCFG_0003, PROGRAM_NAME_ERR);
        return FAILURE;
    }

    PalPrintToConsole("%s", MSG_INFO_KELDRU_WAIT);

    /* A read that ends the search also ends in the no-volume message. */
    if (FindVolumeById(PtrControllerInfo, count, VolumeID, &DeleteVolumeLookup, volume, 0) != VolumeLookupFound)
    {
        PalPrintToConsole(MSG_ERR_SETCFG_0005, PROGRAM_NAME_ERR, (S32)VolumeID);
        return FAILURE;
    }
    if (DeleteVolume(volume) != SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_SETCFG_0003, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    return SUCCESS;
}

U32 KillSpecificRaid(CONTROLLER_INFO *PtrControllerInfo, U32 VolumeID)
{
    PTR_QEVLIB2_RAID_VOLUME_INFO volume = AllocVolumeInfo();
    if (volume == 0)
    {
        PalPrintToConsole(MSG_ERR_SETCFG_0003, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    U32 result = KillVolumeById(PtrControllerInfo, VolumeID, volume);
    PalMemFree(volume);
    return result;
}

/* The worker's outcome as the handler reports it. */
static U32 ReportDeletion(U32 result)
{
    if (result == SUCCESS)
    {
        PalPrintToConsole(MSG_INFO_SETCFG_0002, PROGRAM_NAME_ERR);
        return SUCCESS;
    }
    PalPrintToConsole(MSG_ERR_SETCFG_0006, PROGRAM_NAME_ERR);
    return FAILURE;
}

/* The command's own warning, then the two data-loss questions. */
static BOOLEAN ConfirmDeletion(const CHAR *warning)
{
    PalPrintToConsole("%s", warning);
    return ConfirmDataLoss();
}

U32 CmndSetconfig(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    (void)Argv;
    if (Argc != 3 && Argc != 4)
    {
        PalPrintToConsole("%s\n", USAGE_DELETE);
        return FAILURE;
    }
    BOOLEAN prompt = (CommandFlags & CMD_FLAG_PROMPTREQUIRED) ? FALSE : TRUE;
    /* The one parameter there may be is noprompt. */
    if (Argc == 4 && prompt)
    {
        PalPrintToConsole(MSG_ERR_SETCFG_0001, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    if (prompt && !ConfirmDeletion(defWarning1Msg))
    {
        return FAILURE;
    }
    return ReportDeletion(KillRaid(PtrControllerInfo));
}

U32 CmndSetVolConfig(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    if (Argc != 4 && Argc != 5)
    {
        PalPrintToConsole("%s\n", USAGE_DELETEVOLUME);
        return FAILURE;
    }
    /* The questions come before the Volume ID is looked at. */
    if (!(CommandFlags & CMD_FLAG_PROMPTREQUIRED) && !ConfirmDeletion(defWarning0Msg))
    {
        return FAILURE;
    }
    U32 volumeId = 0;
    if (!PalStrtoU32(Argv[3], &volumeId))
    {
        PalPrintToConsole(MSG_ERR_VOLUMEID_0001, PROGRAM_NAME_ERR, Argv[3]);
        return FAILURE;
    }
    return ReportDeletion(KillSpecificRaid(PtrControllerInfo, volumeId));
}
