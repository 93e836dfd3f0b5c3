/*
 * ACTIVATE: bring an inactive (foreign or stale) integrated-RAID volume,
 * named by its Volume ID, back into use.
 */
#ifndef ACTIVATE_H
#define ACTIVATE_H

#include "mytypes.h"
#include "QevLib2.h"
#include "ctlrinfo.h"
#include "mpi2_raid.h"

#define MSG_ERR_ACTIVATE_0002 "%s: RAID Volume not in INACTIVE state.\n"
#define MSG_ERR_ACTIVATE_0003 "%s: ACTIVATE Volume %d Failed!\n"
#define MSG_ERR_ACTIVATE_0004 "%s: There is no IR volume on the controller with Volume ID = %d !\n"
#define MSG_INFO_ACTIVATE_0001 "%s: RAID Volume Found 0x%x 0x%x.\n"
#define MSG_INFO_ACTIVATE_0002 "%s: ACTIVATE Volume %d Passed!\n"

#define USAGE_ACTIVATE \
    "  keldru <controller #> ACTIVATE <volume id>\n" \
    "    where <controller #> is:\n" \
    "      A controller number between 0 and 255.\n" \
    "    where <volume id> is:\n" \
    "      A valid Volume Id of an Inactive IR volume \n"

/* The ACTIVATE request waits this many seconds for the firmware. */
#define ACTIVATE_TIMEOUT_SECONDS  60

/* The ACTIVATE_VOLUME request for a volume's device handle and the
 * passthrough record that carries it: the 20-byte message, no data, the
 * 44-byte reply into *PtrReply, the timeout above, the SGL offset after
 * the message. */
void PrepareActivateVolume(CONTROLLER_INFO *PtrControllerInfo, U16 VolDevHandle, MPI2_RAID_ACTION_REQUEST *PtrRequest,
                           MPI2_RAID_ACTION_REPLY *PtrReply, QEVLIB2_IOCTL_REQUEST *PtrIoctl);

/* `keldru <controller #> ACTIVATE <volume id>`; no questions. */
U32 CmndActivate(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

/* Finds the volume and sends it ACTIVATE_VOLUME; prints its own messages. */
U32 ActivateRaidVolume(CONTROLLER_INFO *PtrControllerInfo, U32 VolumeID);

#endif /* ACTIVATE_H */
