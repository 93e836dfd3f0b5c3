/*
 * BOOTENCL: makes a disk, named by Enclosure:Bay, the primary boot device.
 * ALTBOOTENCL is the same command for the alternate side and shares its
 * steps.
 */
#ifndef BOOTENCL_H
#define BOOTENCL_H

#include "mytypes.h"
#include "QevLib2.h"
#include "BootDevice.h"
#include "ctlrinfo.h"

#define MSG_ERR_BOOTENCL_0001 "%s: Incorrect number of command line parameters for 'BOOTENCL' command!\n"
#define MSG_ERR_BOOTENCL_0002 "%s: Invalid parameter passed for 'BOOTENCL' command!\n"
#define MSG_ERR_BOOTENCL_0003 "%s: Drive specified by %s is not available. \n"
#define MSG_ERR_BOOTENCL_0004 "%s: Insufficient Memory!\n"

#define USAGE_BOOTENCL \
    "  The format of the BOOTENCL command is\n" \
    "    keldru <controller #> BOOTENCL <Enclosure:Bay>\n" \
    "      where <controller #> is:\n" \
    "          A controller number between 0 and 255.\n" \
    "      where <Encl:Bay> is:\n" \
    "          an Enclosure and a Bay pair identifying the disk drive you\n" \
    "          wish to make as primary boot device.\n"

/* The steps BOOTENCL and ALTBOOTENCL share, for one side: the argument
 * count and form (PrintArgumentError prints the command's message and
 * usage when either is wrong), the disk in the device list, the logical ID
 * of its enclosure, and the boot device written to NVRAM. */
U32 SelectBootSlot(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, BOOT_DEVICE_SIDE Side,
                   void (*PrintArgumentError)(BOOT_ARGUMENT_ERROR));

void PrintUsageBootEncl(void);

/* The BOOTENCL handler: `keldru <controller #> BOOTENCL <Enclosure:Bay>`;
 * no confirmation, and nothing printed on success. */
U32 CmndBootEncl(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

#endif /* BOOTENCL_H */
