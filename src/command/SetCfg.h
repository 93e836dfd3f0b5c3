/*
 * DELETE and DELETEVOLUME: remove every integrated-RAID volume of a
 * controller, or the one named by its Volume ID. The library then removes
 * the hot spares that no remaining volume can use.
 */
#ifndef SETCFG_H
#define SETCFG_H

#include "mytypes.h"
#include "ctlrinfo.h"

#define MSG_ERR_SETCFG_0001 "%s: Invalid string passed as parameter.\n"
#define MSG_ERR_SETCFG_0002 "%s: Couldn't remove existing IR volume!\n"
#define MSG_ERR_SETCFG_0003 "%s: Couldn't remove existing RAID volume!\n"
#define MSG_ERR_SETCFG_0005 "%s: There is no RAID volume on the controller with Volume ID = %d !\n"
#define MSG_ERR_SETCFG_0006 "%s: Volume deletion failed.\n"
#define MSG_INFO_SETCFG_0002 "%s: Volume deleted successfully.\n"

#define USAGE_DELETE \
    "  keldru <controller #> DELETE [noprompt]\n" \
    "    where <controller #> is:\n" \
    "      Number between 0 and 255\n" \
    "    where noprompt is an optional argument that eliminates\n" \
    "      warnings and prompts\n"

#define USAGE_DELETEVOLUME \
    "  keldru <controller #> DELETEVOLUME  [volumeID][noprompt]\n" \
    "    where <controller #> is:\n" \
    "      Number between 0 and 255\n" \
    "      VolumeId of specific volume to be deleted\n" \
    "    where noprompt is an optional argument that eliminates\n" \
    "      warnings and prompts\n"

/* `keldru <controller #> DELETE [noprompt]`. */
U32 CmndSetconfig(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

/* `keldru <controller #> DELETEVOLUME <volumeID> [noprompt]`. */
U32 CmndSetVolConfig(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

/* The workers: every volume, or the one whose Volume ID is given. Each
 * prints its own failure messages. */
U32 KillRaid(CONTROLLER_INFO *PtrControllerInfo);
U32 KillSpecificRaid(CONTROLLER_INFO *PtrControllerInfo, U32 VolumeID);

#endif /* SETCFG_H */
