/*
 * Platform services of keldru: strings and characters, number parsing,
 * memory, environment, delays, the system log and sorting.
 */
#ifndef PALUTIL_H
#define PALUTIL_H

#include "mytypes.h"

/* Comparisons return TRUE when the two strings are EQUAL. */
BOOLEAN PalStricmp(const void *first, const void *second);
BOOLEAN PalStrcmp(const void *first, const void *second);

U32 PalStrlen(const CHAR *string);
void *PalStrcpy(void *dest, const void *source);
void *PalStrncpy(void *dest, const void *source, U32 count);
void *PalStrcat(void *dest, const void *source);

BOOLEAN PalIsAlpha(CHAR test);
BOOLEAN PalIsDigit(CHAR test);
BOOLEAN PalIsAlphaNum(CHAR test);
CHAR PalTolower(CHAR ch);

BOOLEAN PalStrtoU32(const CHAR *InputString, U32 *ConvertedNum);

void *PalZeroAlloc(U32 size);
void PalMemFree(void *memoryArea);
void PalMemCpy(void *dest, const void *source, U32 size);
void PalMemSet(void *memoryArea, U8 setValue, U32 size);

CHAR *PalGetEnv(const CHAR *Variable);
void PalDelay(U32 seconds);

/* One line of the audit trail into the system log (ident keldru, facility
 * user): notice for a change made, err for one refused or failed. The
 * line is the caller's text, never a format. */
void PalAuditLine(BOOLEAN succeeded, const CHAR *line);

/* Negative, zero or positive, as for the standard library's sort. */
typedef int (*PAL_COMPARE_FUNCTION)(const void *first, const void *second);

void PalQSort(void *base, U32 num, U32 width, PAL_COMPARE_FUNCTION compare);

#endif /* PALUTIL_H */
