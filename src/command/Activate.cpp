/*
 * Activate module: ACTIVATE finds the volume by its Volume ID, refuses one
 * that is not inactive, and sends the RAID action ACTIVATE_VOLUME itself
 * through the MPI passthrough. The library's RAID map is not refreshed:
 * the run ends with the command, and the next run discovers the volume.
 */
#include "Activate.h"
#include "keldru_errmessages.h"

#include "QevLib2.h"
#include "VolumeLookup.h"
#include "keldru.h"
#include "mpi2.h"
#include "mpi2_raid.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

/* The reply buffer holds the whole RAID action reply. */
#define ACTIVATE_REPLY_LENGTH  ((U32)sizeof(MPI2_RAID_ACTION_REPLY))
static_assert(sizeof(MPI2_RAID_ACTION_REPLY) == 44, "RAID action reply size");

/* Any failed read ends the search, and the command fails without a word. */
static const VOLUME_LOOKUP_POLICY ActivateLookup = { WalkReadFailsWalk, WalkReadFailsWalk };

void PrepareActivateVolume(CONTROLLER_INFO *PtrControllerInfo, U16 VolDevHandle, MPI2_RAID_ACTION_REQUEST *PtrRequest,
                           MPI2_RAID_ACTION_REPLY *PtrReply, QEVLIB2_IOCTL_REQUEST *PtrIoctl)
{
    PalMemSet(PtrRequest, 0, (U32)sizeof(*PtrRequest));
    PtrRequest->Action = MPI2_RAID_ACTION_ACTIVATE_VOLUME;
    PtrRequest->Function = MPI2_FUNCTION_RAID_ACTION;
    PtrRequest->VolDevHandle = VolDevHandle;
    PtrRequest->ActionDataWord.Word = 0;
    (void)PalMpiPrepareMpiRequest(PtrIoctl, PtrControllerInfo->QevLibAdapterInfo.Handle, PtrRequest,
                                  MPI2_RAID_ACTION_REQUEST_MSG_LENGTH, PtrReply, ACTIVATE_REPLY_LENGTH,
                                  ACTIVATE_TIMEOUT_SECONDS, MPI2_RAID_ACTION_REQUEST_MSG_LENGTH);
}

/* Sends ACTIVATE_VOLUME for the volume's device handle. SUCCESS only when
 * the firmware answered with IOC status 0 (the log-information flag
 * aside). */
static U32 SendActivateVolume(CONTROLLER_INFO *PtrControllerInfo, U16 volDevHandle)
{
    PTR_MPI2_RAID_ACTION_REPLY reply = (PTR_MPI2_RAID_ACTION_REPLY)PalZeroAlloc(ACTIVATE_REPLY_LENGTH);
    if (reply == 0)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: out of memory for the reply\n", PROGRAM_NAME_ERR);
        return FAILURE;
    }

    MPI2_RAID_ACTION_REQUEST request;
    QEVLIB2_IOCTL_REQUEST ioctl;
    PrepareActivateVolume(PtrControllerInfo, volDevHandle, &request, reply, &ioctl);

    ZAM_STATUS status = PalMpiMpiPassThrough(&ioctl);
    U32 result = SUCCESS;
    if (status != ZAM_STATUS_SUCCESS || (reply->IOCStatus & MPI2_IOCSTATUS_MASK) != 0)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: ACTIVATE_VOLUME failed, QEVLIB Status = %#010x IOCStatus = %#06x\n",
                      PROGRAM_NAME_ERR, (U32)status, (U32)reply->IOCStatus);
        result = FAILURE;
    }
    PalMemFree(reply);
    return result;
}

static U32 ActivateFoundVolume(CONTROLLER_INFO *PtrControllerInfo, U32 VolumeID, U32 count,
                               PTR_QEVLIB2_RAID_VOLUME_INFO volume)
{
    VOLUME_LOOKUP_STATUS found = FindVolumeById(PtrControllerInfo, count, VolumeID, &ActivateLookup, volume, 0);
    if (found == VolumeLookupReadFailed)
    {
        return FAILURE;
    }
    if (found != VolumeLookupFound)
    {
        PalPrintToConsole(MSG_ERR_ACTIVATE_0004, PROGRAM_NAME_ERR, (S32)VolumeID);
        return FAILURE;
    }

    PalDebugPrint(PAL_DEBUG_LEVEL_PROGRESS, MSG_INFO_ACTIVATE_0001, PROGRAM_NAME_ERR, VolumeID,
                  (U32)PtrControllerInfo->QevLibAdapterInfo.Handle);
    if (volume->RaidConfig.InactiveStatus == QevLib2RVInactiveUnknownOrActive)
    {
        PalPrintToConsole(MSG_ERR_ACTIVATE_0002, PROGRAM_NAME_ERR);
        return FAILURE;
    }

    if (SendActivateVolume(PtrControllerInfo, volume->RaidConfig.DevHandle) != SUCCESS)
    {
        PrintLastIocStatus();
        PalPrintToConsole(MSG_ERR_ACTIVATE_0003, PROGRAM_NAME_ERR, (S32)VolumeID);
        return FAILURE;
    }
    PalPrintToConsole(MSG_INFO_ACTIVATE_0002, PROGRAM_NAME_ERR, (S32)VolumeID);
    return SUCCESS;
}

U32 ActivateRaidVolume(CONTROLLER_INFO *PtrControllerInfo, U32 VolumeID)
{
    U32 count = 0;
    if (GetIrVolumeCount(PtrControllerInfo, &count) != SUCCESS)
    {
        return FAILURE;
    }

    PTR_QEVLIB2_RAID_VOLUME_INFO volume = AllocVolumeInfo();
    if (volume == 0)
    {
        PalPrintToConsole(MSG_ERR_KELDRU_NO_RESOURCES, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    U32 result = ActivateFoundVolume(PtrControllerInfo, VolumeID, count, volume);
    PalMemFree(volume);
    return result;
}

U32 CmndActivate(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    /* No questions and no noprompt form: the word is one parameter too many. */
    (void)CommandFlags;
    if (Argc != 4)
    {
        PalPrintToConsole("%s\n", USAGE_ACTIVATE);
        return FAILURE;
    }
    U32 volumeId = 0;
    if (!PalStrtoU32(Argv[3], &volumeId))
    {
        PalPrintToConsole(MSG_ERR_VOLUMEID_0001, PROGRAM_NAME_ERR, Argv[3]);
        PalPrintToConsole("%s", USAGE_ACTIVATE);
        return FAILURE;
    }
    return ActivateRaidVolume(PtrControllerInfo, volumeId);
}
