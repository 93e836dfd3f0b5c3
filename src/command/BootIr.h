/*
 * BOOTIR: makes an IR volume, named by its Volume ID, the primary boot
 * device. ALTBOOTIR is the same command for the alternate side and shares
 * its steps.
 */
#ifndef BOOTIR_H
#define BOOTIR_H

#include "mytypes.h"
#include "QevLib2.h"
#include "BootDevice.h"
#include "ctlrinfo.h"

#define MSG_ERR_BOOTIR_0001 "%s: Incorrect number of command line parameters for 'BOOTIR' command!\n"
#define MSG_ERR_BOOTIR_0002 "%s: Volume specified by \"%s\" is not available!\n"
#define MSG_ERR_BOOTIR_0003 "%s: Volume specified by \"%s\" is in Failed state!\n"
#define MSG_ERR_BOOTIR_0004 "%s: Insufficient Memory!\n"

#define USAGE_BOOTIR \
    "  The format of the BOOTIR command is\n" \
    "    keldru <controller #> bootir <Volume ID>\n" \
    "      where <controller #> is:\n" \
    "          A controller number between 0 and 255.\n" \
    "      where <Volume Id> is:\n" \
    "          The Volume ID identifying the RAID Volume you \n" \
    "          wish to make as primary boot device.\n"

/* The steps BOOTIR and ALTBOOTIR share, for one side: the argument count
 * (PrintArgumentError prints the command's message and usage when it is
 * wrong), the Volume ID, the volume's lookup and state, and the boot
 * device written to NVRAM. */
U32 SelectBootVolume(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, BOOT_DEVICE_SIDE Side,
                     void (*PrintArgumentError)(BOOT_ARGUMENT_ERROR));

void PrintUsageBootIr(void);

/* The BOOTIR handler: `keldru <controller #> BOOTIR <Volume ID>`; no
 * confirmation, and nothing printed on success. */
U32 CmndBootIr(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

#endif /* BOOTIR_H */
