/*
 * SETONLINE: brings back a member disk that was forced offline.
 */
#ifndef SETONLINE_H
#define SETONLINE_H

#include "mytypes.h"
#include "ctlrinfo.h"

#define MSG_INFO_SETONLINE_0001 "KELDRU: Physical disk is set to Online successfully.\n"
#define MSG_INFO_SETONLINE_0002 "KELDRU: Drive specified by %s is already in Online state.\n"
#define MSG_ERR_SETONLINE_0001  "KELDRU: Setting Physical disk online failed .\n"
#define MSG_ERR_SETONLINE_0002  "KELDRU: Drive specified by %s is not in a valid state to be brought online.\n"

#define USAGE_SETONLINE \
    "  keldru <controller #> SETONLINE <Encl:Bay> \n" \
    "    where <controller #> is:\n" \
    "      A controller number between 0 and 255.\n" \
    "    where <Encl:Bay> is:\n" \
    "      A valid Enclosure and Bay pair to identify \n" \
    "      the drive\n"

void PrintUsageSetOnline(void);

/* The SETONLINE handler: `keldru <controller #> SETONLINE <Encl:Bay>`;
 * no confirmation. */
U32 CmndSetOnline(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

#endif /* SETONLINE_H */
