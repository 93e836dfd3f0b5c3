/*
 * CONSTCHK: start a consistency check on the integrated-RAID volume named
 * by its Volume ID.
 */
#ifndef CONSTCHK_H
#define CONSTCHK_H

#include "mytypes.h"
#include "ctlrinfo.h"

#define MSG_ERR_CONSTCHK_0001 "%s: IRCC is disabled on controller %s\n"
#define MSG_ERR_CONSTCHK_0002 "%s: There is no IR volume on the controller with Volume ID = %d!\n"
#define MSG_INFO_CONSTCHK_0001 "%s: RAID Volume Found.\n"
#define MSG_INFO_CONSTCHK_0002 "%s: Consistency Check Operation started on IR Volume.\n"

#define USAGE_CONSTCHK \
    "  keldru <controller #> CONSTCHK <volume id> [noprompt]\n" \
    "    where <controller #> is:\n" \
    "      Number between 0 and 255\n" \
    "    where <volume id> is:\n" \
    "      Volume Id as shown in the DISPLAY command\n" \
    "    where noprompt is an optional argument that eliminates\n" \
    "      warnings and prompts\n"

/* `keldru <controller #> CONSTCHK <volume id> [noprompt]`. */
U32 CmndConstChk(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

#endif /* CONSTCHK_H */
