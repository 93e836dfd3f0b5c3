/*
 * Limits, return values and program names of keldru's main module.
 */
#ifndef KELDRU_H
#define KELDRU_H

#include "mytypes.h"

#define PROGRAM_NAME      "keldru"
#define PROGRAM_NAME_ERR  "KELDRU"

/* Highest accepted controller index, and the number the range message prints. */
#define MAX_CONTROLLERS   255

/* Report lines are formatted into buffers of this size. */
#define STR_LEN           256

/* Devices a command module keeps in one list: the global device lists and
 * DISPLAY's physical device section. */
#define MAX_SAS_TARGETS   512

/* RaidStatus.VolumeEnabled of an enabled volume. */
#define VOLUME_ENABLED    1

/* Process exit statuses. */
#define RET_VAL_SUCCESS            0
#define RET_VAL_FAILURE            1
/* The dispatcher's result when no controller information could be obtained. */
#define RET_VAL_ADAPTER_NOT_FOUND  2

/* Bit 0 of a handler's CommandFlags: "noprompt" stands among the parameters. */
#define CMD_FLAG_PROMPTREQUIRED    0x00000001

typedef struct _CONTROLLER_INFO CONTROLLER_INFO;

/* A command handler: the controller record, the whole argument vector and
 * the command flags; returns SUCCESS or FAILURE. */
typedef U32 (*CMND_PROC)(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

typedef struct _CmndProcTable
{
    const CHAR *CmndName;   /* the command word, upper case */
    CMND_PROC   CmndProc;   /* its handler */
} CmndProcTable;

/* The command table, ended by a row whose two members are null, and the
 * names of its commands that run on firmware without RAID, ended by null. */
extern const CmndProcTable ValidCmnds[];
extern const CHAR *const gNonRaidCmnds[];

extern U32 gDebugLevel;

U32     keldruMain(U32 argc, CHAR **argv);
void    CheckForDebugLevel(void);
void    CheckForAuditTrail(void);
U32     ExecuteCommand(U32 argc, CHAR **argv);
BOOLEAN CheckForPromptFlag(U32 argc, CHAR **argv);
void    PrintUsage(void);
void    cleanup(CONTROLLER_INFO *ptrControllerInfo);

#endif /* KELDRU_H */
