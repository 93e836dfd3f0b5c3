/*
 * Platform services of keldru: console output and diagnostics, console
 * input and output files. The command layer reaches standard output,
 * standard input and the file system only through these services.
 */
#ifndef PAL_H
#define PAL_H

#include <stdio.h>

#include "mytypes.h"

/*
 * Size of the report-line buffers that PalPrintToBuffer formats into;
 * longer texts are cut at the buffer's end.
 */
#define PAL_PRINT_BUFFER_SIZE 256

/* Lets the compiler check every format string and its arguments. */
#define PAL_PRINTF_FORMAT(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))

/* Current diagnostic level, 0 at start; defined by the main module. */
extern U32 gDebugLevel;

/* The levels of the diagnostics PalDebugPrint filters. gDebugLevel is only
 * ever 0 or 1, so only progress notes can ever show. */
#define PAL_DEBUG_LEVEL_PROGRESS  1   /* a few progress notes */
#define PAL_DEBUG_LEVEL_RESOURCE  2   /* allocation and page-read failures */
#define PAL_DEBUG_LEVEL_DETAIL    3   /* failure details with library status codes */
#define PAL_DEBUG_LEVEL_TRACE     4   /* traces and answers read from prompts */

/*
 * An output file. `handle` is unused on Linux and always 0; `file` is the
 * open stream, null after close. `writeFailed` remembers that some write
 * did not reach the stream whole, so a short file is never taken for a
 * complete one.
 */
typedef struct _PAL_FILE
{
    U32      handle;
    FILE    *file;
    BOOLEAN  writeFailed;
} PAL_FILE;

/* Console and diagnostics; all text goes to standard output. */
void PalPrintToConsole(const CHAR *fmt, ...) PAL_PRINTF_FORMAT(1, 2);
void PalDebugPrint(U32 debugLevel, const CHAR *fmt, ...) PAL_PRINTF_FORMAT(2, 3);
void PalPrintToFile(PAL_FILE *filePtr, const CHAR *fmt, ...) PAL_PRINTF_FORMAT(2, 3);
void PalPrintToBuffer(CHAR *buffer, const CHAR *fmt, ...) PAL_PRINTF_FORMAT(2, 3);

/*
 * The console's life. PalConsoleOpen runs first: a standard stream the
 * run was started without is held on /dev/null, opened so that it cannot
 * be used (a write to standard output fails), so no control node or file
 * the run opens can take its place and receive the report.
 * PalConsoleClose runs last: it pushes what is still buffered to standard
 * output and closes it, and returns FALSE when any of the report was lost
 * (output closed, a full disk, /dev/full). It never writes anywhere.
 */
void PalConsoleOpen(void);
BOOLEAN PalConsoleClose(void);

/* Console input. */
CHAR *PalGetInputString(CHAR *input, U32 sizeOfInput);
CHAR PalGetAnyKey(void);

/*
 * Output files. PalFileWrittenWhole pushes the buffered text to the file
 * and tells whether every write so far succeeded; PalFileCloseChecked
 * closes like PalFileClose and returns FALSE when any write or the close
 * itself failed (a full disk, for instance).
 */
PAL_FILE *PalFileOpen(const CHAR *fileName, const CHAR *mode, U32 *size);
void PalFileClose(PAL_FILE *filePtr);
BOOLEAN PalFileWrittenWhole(PAL_FILE *filePtr);
BOOLEAN PalFileCloseChecked(PAL_FILE *filePtr);

#endif /* PAL_H */
