/*
 * Descriptions of the library's refusal entries: one line of English for
 * one reason code and its sub-status, as CREATE and HOTSPARE print them,
 * and the report of a refusal's reasons that both print with their own
 * rule for what counts as a repeat.
 *
 * Constant descriptions are shared literals. A composed description is
 * formatted into this module's one buffer, which the next call overwrites:
 * print it before asking for another. Nothing here allocates or fails.
 */
#ifndef ERRORS_H
#define ERRORS_H

#include "mytypes.h"
#include "QevLib2.h"

/* The buffer of a composed description; the longest one, all five
 * incompatibility parts, is 204 characters. */
#define ERROR_DESCRIPTION_LEN 256

/* The description of one entry (StatusValue a QEVLIB2_RAID_COMSTATUS_VAL). */
const CHAR *getErrorDescription(U32 StatusValue, U32 SubStatus);

/* The formatters of the codes whose text carries a value. */
const CHAR *getInvalidDiskFoundError(U32 SubStatus);                    /* code 1 */
const CHAR *getMultiPortedDriveUnsupportedError(U32 SubStatus);         /* code 4 */
const CHAR *getQevLibRCSExceedsMaxVolumeCountError(U32 SubStatus);      /* code 5 */
const CHAR *getMigrationSecondaryTooSmallError(U32 SubStatus);          /* code 9 */
const CHAR *getMigrationPrimaryPartitionTooBigError(U32 SubStatus);     /* code 10 */
const CHAR *getMigrationInvalidParameterError(U32 SubStatus);           /* code 11 */
const CHAR *getMaxCapacityOutOfRangeError(U32 SubStatus);               /* code 12 */
const CHAR *getQevLibRCSHSTooSmallError(U32 SubStatus);                 /* code 17 */
const CHAR *getQevLibRCSHSMaxGlobalHotSparesLimitError(U32 SubStatus);  /* code 20 */
const CHAR *getMultiPathDriveFoundError(U32 SubStatus);                 /* code 25 */
const CHAR *ParseErrorCode(U32 SubStatus);                              /* code 26 */

/* One reason of a refusal, after the program name. */
#define MSG_ERR_REFUSAL_REASON "%s: %s\n"

/* Tells whether an entry of a refusal says again what the entry right
 * before it said, so that the report leaves it out. */
typedef BOOLEAN (*REFUSAL_REPEAT_RULE)(const QEVLIB2_RAID_COMMAND_STATUS_ENTRY *PtrPrevious,
                                       const QEVLIB2_RAID_COMMAND_STATUS_ENTRY *PtrCurrent);

/* Prints the reasons of a refusal as "KELDRU: <description>", one line per
 * entry in order: the first always, each later one unless `Repeats` says
 * it repeats the one before. At most the record's eight entries are read,
 * whatever count it claims. */
void PrintRefusalReasons(const QEVLIB2_RAID_COMMAND_STATUS *PtrCommandStatus, REFUSAL_REPEAT_RULE Repeats);

#endif /* ERRORS_H */
