/*
 * ALTBOOTENCL: makes a disk, named by Enclosure:Bay, the alternate boot
 * device; BOOTENCL's steps for the other side.
 */
#ifndef ALTBTENCL_H
#define ALTBTENCL_H

#include "mytypes.h"
#include "QevLib2.h"
#include "ctlrinfo.h"

#define MSG_ERR_ALTBOOTENCL_0001 "KELDRU: Incorrect number of command line parameters for 'ALTBOOTENCL' command!\n"
#define MSG_ERR_ALTBOOTENCL_0002 "KELDRU: Invalid parameter passed for 'ALTBOOTENCL' command!\n"

#define USAGE_ALTBOOTENCL \
    "  The format of the ALTBOOTENCL command is\n" \
    "    keldru <controller #> ALTBOOTENCL <Enclosure:Bay>\n" \
    "      where <controller #> is:\n" \
    "          A controller number between 0 and 255.\n" \
    "      where <Encl:Bay> is:\n" \
    "          an Enclosure and a Bay pair identifying the disk drive you\n" \
    "          wish to make as alternate boot device.\n"

void PrintUsageAltBootEncl(void);

/* The ALTBOOTENCL handler: `keldru <controller #> ALTBOOTENCL
 * <Enclosure:Bay>`; no confirmation, and nothing printed on success. */
U32 CmndAltBootEncl(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

#endif /* ALTBTENCL_H */
