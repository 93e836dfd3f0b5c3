/*
 * STATUS: the background operation of every IR volume of a controller,
 * with its progress, and the volume's enabled, state and quiesce flags.
 */
#ifndef GETSTATUS_H
#define GETSTATUS_H

#include "mytypes.h"
#include "ctlrinfo.h"

#define MSG_ERR_GETSTATUS_0001  "%s: too many command arguments!\n"
#define MSG_ERR_GETSTATUS_0002  "%s: there are no IR volumes on the controller!\n"
#define MSG_ERR_GETSTATUS_0003  "%s: bad indicator data received from controller! total blocks = %lld\n"
#define MSG_INFO_GETSTATUS_0001 "Background command progress status for controller %s...\n"

#define USAGE_GETSTATUS \
    "  keldru <controller #> STATUS\n" \
    "    where <controller #> is:\n" \
    "      Number between 0 and 255\n"

/* The STATUS handler: `keldru <controller #> STATUS`; console output only. */
U32 CmndGetstatus(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

#endif /* GETSTATUS_H */
