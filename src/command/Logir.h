/*
 * LOGIR: uploads the controller's integrated-RAID event log (Log page 0)
 * into a text file as a hexadecimal dump, or clears it.
 */
#ifndef LOGIR_H
#define LOGIR_H

#include "mytypes.h"
#include "ctlrinfo.h"
#include "pal.h"

/* The log file written when the command names none. */
#define LOGIR_DEFAULT_FILE_NAME  "logir.log"

/* Version of the log definitions the dump follows. */
#define LOGIR_DEFINITIONS_REVISION  "00.00.10"

#define MSG_ERR_LOGIR_0001  "%s: Incorrect number of command line parameters for 'LOGIR' command!\n"
#define MSG_ERR_LOGIR_0002  "%s: Invalid action specified \"%s\"!\n"
#define MSG_ERR_LOGIR_0003  "WARNING : Unable to open the specified file %s for logging\n"
#define MSG_ERR_LOGIR_0004  "%s: Error uploading IR Log entries!\n"
#define MSG_ERR_LOGIR_0005  "%s: LogIR command failed.\n"
#define MSG_ERR_LOGIR_0006  "%s: Error clearing IR Log entries!\n"
#define MSG_INFO_LOGIR_0001 "%s: LogIR command successful.\n"

/* The LOGIR handler:
 * `keldru <controller #> LOGIR <action> [<filename>] [noprompt]`. */
U32 CmndLogIR(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

/* Writes the log's header lines and every entry read into the file;
 * FAILURE when the page cannot be read or the file not written whole. */
U32 UploadIRLog(CONTROLLER_INFO *PtrControllerInfo, PAL_FILE *PtrFile);

/* Clears the log: writes the page back as read with no entries. */
U32 EraseIRLog(CONTROLLER_INFO *PtrControllerInfo);

void PrintUsageLogIR(void);

#endif /* LOGIR_H */
