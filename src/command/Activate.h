/*
 * ACTIVATE: bring an inactive (foreign or stale) integrated-RAID volume,
 * named by its Volume ID, back into use.
 */
#ifndef ACTIVATE_H
#define ACTIVATE_H

#include "mytypes.h"
#include "ctlrinfo.h"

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

/* `keldru <controller #> ACTIVATE <volume id>`; no questions. */
U32 CmndActivate(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

/* Finds the volume and sends it ACTIVATE_VOLUME; prints its own messages. */
U32 ActivateRaidVolume(CONTROLLER_INFO *PtrControllerInfo, U32 VolumeID);

#endif /* ACTIVATE_H */
