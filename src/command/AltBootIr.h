/*
 * ALTBOOTIR: makes an IR volume, named by its Volume ID, the alternate
 * boot device; BOOTIR's steps for the other side.
 */
#ifndef ALTBOOTIR_H
#define ALTBOOTIR_H

#include "mytypes.h"
#include "QevLib2.h"
#include "ctlrinfo.h"

#define MSG_ERR_ALTBOOTIR_0001 "KELDRU: Incorrect number of command line parameters for 'ALTBOOTIR' command!\n"

#define USAGE_ALTBOOTIR \
    "  The format of the ALTBOOTIR command is\n" \
    "    keldru <controller #> Altbootir <Volume ID>\n" \
    "      where <controller #> is:\n" \
    "          A controller number between 0 and 255.\n" \
    "      where <Volume Id> is:\n" \
    "          The Volume ID identifying the RAID Volume you \n" \
    "          wish to make as alternate boot device.\n"

void PrintUsageAltBootIr(void);

/* The ALTBOOTIR handler: `keldru <controller #> ALTBOOTIR <Volume ID>`;
 * no confirmation, and nothing printed on success. */
U32 CmndAltBootIr(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

#endif /* ALTBOOTIR_H */
