/*
 * SETONLINE module: brings back a member disk that was forced offline,
 * judged on the member's own record alone.
 */
#include "SetOnline.h"

#include "SetOffline.h"
#include "keldru.h"
#include "mpi2_raid.h"
#include "pal.h"

// Brings a member disk back online, but only when its own record says it went offline by request.
// CmndSetOnline hands this usage printer to ClassifySetStateDrive, which checks the arguments and
// prints its own refusals, and then judges the member record it gets back. That record leads to
// one of three ends: the action is sent, success is reported with nothing sent, or the disk is
// refused.
void PrintUsageSetOnline(void)
{
    PalPrintToConsole("%s\n", USAGE_SETONLINE);
}

U32 CmndSetOnline(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    (void)CommandFlags;
    SETSTATE_DRIVE drive;
    if (ClassifySetStateDrive(PtrControllerInfo, Argc, Argv, PrintUsageSetOnline, &drive) != SUCCESS)
    {
        return FAILURE;
    }

    /* No member record, nothing to judge or to send. */
    if (!drive.IsMember)
    {
        PalPrintToConsole(MSG_ERR_SETSTATE_0005, drive.Designation);
        return FAILURE;
    }

    const QEVLIB2_RAID_PHYSDISK_STATUS *memberStatus = &drive.MemberInfo.RaidPhysDiskStatus;
    // Both fields must match. A disk that is offline for another reason falls through to the
    // refusal at the end.
    if (memberStatus->PhysDiskState == QevLib2PhysDiskStateOffline &&
        memberStatus->PhysDiskOfflineReason == QevLib2PhysDiskOfflineRequested)
    {
        return SendSetStateAction(&drive.MemberInfo, MPI2_RAID_ACTION_PHYSDISK_ONLINE, MSG_INFO_SETONLINE_0001,
                                  MSG_ERR_SETONLINE_0001);
    }
    // A disk already in service counts as success, so repeating the command does not fail.
    if (memberStatus->PhysDiskState == QevLib2PhysDiskStateOptimal ||
        memberStatus->PhysDiskState == QevLib2PhysDiskStateOnline)
    {
        PalPrintToConsole(MSG_INFO_SETONLINE_0002, drive.Designation);
        return SUCCESS;
    }
    PalPrintToConsole(MSG_ERR_SETONLINE_0002, drive.Designation);
    return FAILURE;
}
