/*
 * SETOFFLINE: forces a member disk of an IR volume offline. Also the start
 * SETONLINE shares: the designation parsed and the disk classified as a
 * bare disk, a volume member or a hot spare.
 */
#ifndef SETOFFLINE_H
#define SETOFFLINE_H

#include "mytypes.h"
#include "QevLib2.h"
#include "ctlrinfo.h"

#define MSG_ERR_SETSTATE_0001   "KELDRU: Invalid parameter for drive identification. \n"
#define MSG_ERR_SETSTATE_0002   "KELDRU: Insufficient resources, couldn't complete command!\n"
#define MSG_ERR_SETSTATE_0003   "KELDRU: Drive specified by %s is a Bare disk.\n"
#define MSG_ERR_SETSTATE_0004   "KELDRU: Drive specified by %s is a Hotspare\n"
#define MSG_ERR_SETSTATE_0005   "KELDRU: Drive specified by \"%s\" is not available!\n"
#define MSG_ERR_SETSTATE_0006   "KELDRU: IocStatus = %x IocLogInfo = %x\n"

#define MSG_INFO_SETOFFLINE_0001 "KELDRU: Physical disk is already set to Offline state .\n"
#define MSG_INFO_SETOFFLINE_0002 "KELDRU: Physical disk set to Offline successfully.\n"
#define MSG_ERR_SETOFFLINE_0001  "KELDRU: Setting Physical disk offline failed .\n"
#define MSG_ERR_SETOFFLINE_0002  "KELDRU: The volume is not in a valid state to make the physical disk to Offline!\n"

#define USAGE_SETOFFLINE \
    "  keldru <controller #> SETOFFLINE <Encl:Bay> \n" \
    "    where <controller #> is:\n" \
    "      A controller number between 0 and 255.\n" \
    "    where <Encl:Bay> is:\n" \
    "      A valid Enclosure and Bay pair to identify \n" \
    "      the drive\n"

/* The designation of a SETOFFLINE or SETONLINE run, classified. */
typedef struct _SETSTATE_DRIVE
{
    const CHAR *Designation;            /* argv[3] as typed */
    U32 Encl;
    U32 Bay;
    BOOLEAN IsMember;                   /* MemberInfo holds the member's record */
    QEVLIB2_RAID_PHYSDISK_INFO MemberInfo;
} SETSTATE_DRIVE;

/* The start both commands share: the argument count, the designation, and
 * the refusals of a bare disk and of a hot spare, each with its message
 * (the usage printed by PrintUsage). SUCCESS with *PtrDrive filled: the
 * disk is a volume member or no disk either command may refuse yet. */
U32 ClassifySetStateDrive(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, void (*PrintUsage)(void),
                          SETSTATE_DRIVE *PtrDrive);

/* Sends the offline or online action for a member and prints its outcome:
 * the success text, or the IOC status line and the failure text. */
U32 SendSetStateAction(const QEVLIB2_RAID_PHYSDISK_INFO *PtrMemberInfo, U8 Action, const CHAR *SuccessText,
                       const CHAR *FailureText);

void PrintUsageSetOffline(void);

/* The SETOFFLINE handler: `keldru <controller #> SETOFFLINE <Encl:Bay>`;
 * no confirmation. */
U32 CmndSetOffline(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

#endif /* SETOFFLINE_H */
