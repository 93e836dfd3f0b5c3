/*
 * Descriptions of the library's refusal entries: one line of English for
 * one reason code and its sub-status, as CREATE and HOTSPARE print them.
 *
 * Constant descriptions are shared literals. A composed description is
 * formatted into this module's one buffer, which the next call overwrites:
 * print it before asking for another. Nothing here allocates or fails.
 */
#ifndef ERRORS_H
#define ERRORS_H

#include "mytypes.h"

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

#endif /* ERRORS_H */
