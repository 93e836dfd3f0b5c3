/*
 * Linux platform services of keldru: console output and diagnostics,
 * console input, output files, strings, number parsing, memory,
 * environment and delays. The entry points that set up and release the
 * controller library's use are in linuxinit.cpp.
 */
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include "mytypes.h"
#include "pal.h"
#include "palutil.h"
#include "palmpi.h"

/* The diagnostic level PalDebugPrint filters by; set once by the front
 * end (CheckForDebugLevel). */
U32 gDebugLevel = 0;

/* ---------------------------------------------------------------------
 * Console and diagnostics
 * ------------------------------------------------------------------- */

void PalPrintToConsole(const CHAR *fmt, ...)
{
    va_list args;

    va_start(args, fmt);
    vprintf(fmt, args);
    va_end(args);
}

void PalConsoleOpen(void)
{
    /* Standard input is held write-only, output and error read-only. */
    static const int heldModes[3] = { O_WRONLY, O_RDONLY, O_RDONLY };

    for (int fd = 0; fd < 3; fd++)
    {
        if (fcntl(fd, F_GETFD) != -1)
        {
            continue;
        }
        /* The lowest free descriptor is this one. */
        int held = open("/dev/null", heldModes[fd] | O_CLOEXEC);
        if (held >= 0 && held != fd)
        {
            close(held);
        }
    }
}

BOOLEAN PalConsoleClose(void)
{
    BOOLEAN written = (ferror(stdout) == 0) ? TRUE : FALSE;

    /* fclose pushes out the buffered text and reports a failed write or
     * close; nothing is printed about it, standard error included. */
    if (fclose(stdout) != 0)
    {
        written = FALSE;
    }
    return written;
}

void PalDebugPrint(U32 debugLevel, const CHAR *fmt, ...)
{
    va_list args;

    if (gDebugLevel < debugLevel)
    {
        return;
    }

    va_start(args, fmt);
    vprintf(fmt, args);
    va_end(args);
}

void PalPrintToFile(PAL_FILE *filePtr, const CHAR *fmt, ...)
{
    va_list args;
    int     written;

    if (filePtr == NULL || filePtr->file == NULL)
    {
        return;
    }

    va_start(args, fmt);
    written = vfprintf(filePtr->file, fmt, args);
    va_end(args);

    if (written < 0)
    {
        filePtr->writeFailed = TRUE;
    }
}

/*
 * Report lines are formatted into buffers of PAL_PRINT_BUFFER_SIZE bytes;
 * a longer text is cut there, and the buffer always ends in a zero byte.
 */
void PalPrintToBuffer(CHAR *buffer, const CHAR *fmt, ...)
{
    va_list args;
    int     formatted;

    if (buffer == NULL)
    {
        return;
    }

    va_start(args, fmt);
    formatted = vsnprintf(buffer, PAL_PRINT_BUFFER_SIZE, fmt, args);
    va_end(args);

    if (formatted < 0)
    {
        buffer[0] = '\0';
    }
}

/* ---------------------------------------------------------------------
 * Console input
 * ------------------------------------------------------------------- */

/*
 * Reads one answer line. The whole buffer is cleared first, so nothing of
 * an earlier answer can survive a short read, end of input or an error.
 * At most sizeOfInput - 1 characters are taken; the rest of a longer line
 * stays in the stream and begins the next answer. The newline ends the
 * answer; a carriage return before it stays part of it.
 */
CHAR *PalGetInputString(CHAR *input, U32 sizeOfInput)
{
    U32 count = 0;

    if (input == NULL || sizeOfInput == 0)
    {
        return input;
    }

    memset(input, 0, sizeOfInput);

    /* The question must be on the terminal before the read waits. */
    fflush(stdout);

    while (count < sizeOfInput - 1)
    {
        int ch = getc(stdin);

        if (ch == EOF || ch == '\n')
        {
            break;
        }
        input[count++] = (CHAR)ch;
    }

    if (ferror(stdin))
    {
        memset(input, 0, sizeOfInput);
        clearerr(stdin);
    }

    return input;
}

CHAR PalGetAnyKey(void)
{
    int ch;

    fflush(stdout);
    ch = getc(stdin);
    if (ch == EOF)
    {
        clearerr(stdin);
        return '\0';
    }
    return (CHAR)ch;
}

/* ---------------------------------------------------------------------
 * Output files
 * ------------------------------------------------------------------- */

PAL_FILE *PalFileOpen(const CHAR *fileName, const CHAR *mode, U32 *size)
{
    PAL_FILE *filePtr;

    (void)size;

    if (fileName == NULL || mode == NULL)
    {
        return NULL;
    }

    filePtr = (PAL_FILE *)PalZeroAlloc(sizeof(PAL_FILE));
    if (filePtr == NULL)
    {
        return NULL;
    }

    filePtr->file = fopen(fileName, mode);
    if (filePtr->file == NULL)
    {
        PalMemFree(filePtr);
        return NULL;
    }

    return filePtr;
}

BOOLEAN PalFileWrittenWhole(PAL_FILE *filePtr)
{
    if (filePtr == NULL)
    {
        return FALSE;
    }

    if (filePtr->file != NULL)
    {
        if (fflush(filePtr->file) != 0 || ferror(filePtr->file))
        {
            filePtr->writeFailed = TRUE;
        }
    }

    return filePtr->writeFailed ? FALSE : TRUE;
}

BOOLEAN PalFileCloseChecked(PAL_FILE *filePtr)
{
    BOOLEAN whole;

    if (filePtr == NULL)
    {
        return FALSE;
    }

    whole = PalFileWrittenWhole(filePtr);

    if (filePtr->file != NULL)
    {
        if (fclose(filePtr->file) != 0)
        {
            whole = FALSE;
        }
        filePtr->file = NULL;
    }

    PalMemFree(filePtr);
    return whole;
}

void PalFileClose(PAL_FILE *filePtr)
{
    (void)PalFileCloseChecked(filePtr);
}

/* ---------------------------------------------------------------------
 * Strings and characters (ASCII rules, whatever the locale)
 * ------------------------------------------------------------------- */

BOOLEAN PalIsAlpha(CHAR test)
{
    return ((test >= 'A' && test <= 'Z') || (test >= 'a' && test <= 'z')) ? TRUE : FALSE;
}

BOOLEAN PalIsDigit(CHAR test)
{
    return (test >= '0' && test <= '9') ? TRUE : FALSE;
}

BOOLEAN PalIsAlphaNum(CHAR test)
{
    return (PalIsAlpha(test) || PalIsDigit(test)) ? TRUE : FALSE;
}

CHAR PalTolower(CHAR ch)
{
    if (ch >= 'A' && ch <= 'Z')
    {
        return (CHAR)(ch - 'A' + 'a');
    }
    return ch;
}

BOOLEAN PalStricmp(const void *first, const void *second)
{
    const CHAR *left  = (const CHAR *)first;
    const CHAR *right = (const CHAR *)second;

    if (left == NULL || right == NULL)
    {
        return (left == right) ? TRUE : FALSE;
    }

    while (*left != '\0' && PalTolower(*left) == PalTolower(*right))
    {
        left++;
        right++;
    }

    return (PalTolower(*left) == PalTolower(*right)) ? TRUE : FALSE;
}

BOOLEAN PalStrcmp(const void *first, const void *second)
{
    if (first == NULL || second == NULL)
    {
        return (first == second) ? TRUE : FALSE;
    }

    return (strcmp((const CHAR *)first, (const CHAR *)second) == 0) ? TRUE : FALSE;
}

U32 PalStrlen(const CHAR *string)
{
    if (string == NULL)
    {
        return 0;
    }
    return (U32)strlen(string);
}

void *PalStrcpy(void *dest, const void *source)
{
    return strcpy((CHAR *)dest, (const CHAR *)source);
}

void *PalStrncpy(void *dest, const void *source, U32 count)
{
    return strncpy((CHAR *)dest, (const CHAR *)source, count);
}

void *PalStrcat(void *dest, const void *source)
{
    return strcat((CHAR *)dest, (const CHAR *)source);
}

/* ---------------------------------------------------------------------
 * Number parsing
 * ------------------------------------------------------------------- */

static BOOLEAN PalIsSpace(CHAR ch)
{
    return (ch == ' ' || ch == '\t' || ch == '\n' ||
            ch == '\v' || ch == '\f' || ch == '\r') ? TRUE : FALSE;
}

/* Value of a digit in bases up to 36; 36 for anything that is no digit. */
static U32 PalDigitValue(CHAR ch)
{
    if (ch >= '0' && ch <= '9')
    {
        return (U32)(ch - '0');
    }
    if (ch >= 'a' && ch <= 'z')
    {
        return (U32)(ch - 'a') + 10;
    }
    if (ch >= 'A' && ch <= 'Z')
    {
        return (U32)(ch - 'A') + 10;
    }
    return 36;
}

/*
 * Unsigned conversion with automatic base on a 32-bit unsigned long:
 * blanks skipped, optional sign, "0x" hexadecimal, leading "0" octal,
 * else decimal. A "-" sign negates in 32 bits; a value beyond 32 bits
 * gives 4294967295 whatever the sign. *end is the first character not
 * converted, or the text itself when no digit was found. The rules are
 * written out so that the native 64-bit build gives the same results as
 * the 32-bit product platform.
 */
static U32 PalConvertUnsigned32(const CHAR *text, const CHAR **end)
{
    const CHAR *cursor   = text;
    const CHAR *digits;
    BOOLEAN     negative = FALSE;
    BOOLEAN     overflow = FALSE;
    U32         base     = 10;
    U32         value    = 0;

    while (PalIsSpace(*cursor))
    {
        cursor++;
    }

    if (*cursor == '+' || *cursor == '-')
    {
        negative = (*cursor == '-') ? TRUE : FALSE;
        cursor++;
    }

    if (cursor[0] == '0')
    {
        if ((cursor[1] == 'x' || cursor[1] == 'X') && PalDigitValue(cursor[2]) < 16)
        {
            base = 16;
            cursor += 2;
        }
        else
        {
            base = 8;
        }
    }

    digits = cursor;
    while (PalDigitValue(*cursor) < base)
    {
        if (!overflow)
        {
            uint64_t next = (uint64_t)value * base + PalDigitValue(*cursor);

            if (next > UINT32_MAX)
            {
                overflow = TRUE;
            }
            else
            {
                value = (U32)next;
            }
        }
        cursor++;
    }

    if (cursor == digits)
    {
        *end = text;
        return 0;
    }

    *end = cursor;
    if (overflow)
    {
        return UINT32_MAX;
    }
    return negative ? (U32)(0u - value) : value;
}

BOOLEAN PalStrtoU32(const CHAR *InputString, U32 *ConvertedNum)
{
    const CHAR *rest;
    U32         value;

    if (InputString == NULL)
    {
        return FALSE;
    }

    value = PalConvertUnsigned32(InputString, &rest);
    if (ConvertedNum != NULL)
    {
        *ConvertedNum = value;
    }

    if (*rest != '\0' || InputString[0] == '\0')
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "The string is %s %s and %d\n", InputString, rest, (int)value);
        return FALSE;
    }

    return TRUE;
}

/* ---------------------------------------------------------------------
 * Memory
 * ------------------------------------------------------------------- */

/* A request for no bytes still yields a valid, freeable area. */
void *PalZeroAlloc(U32 size)
{
    return calloc(size != 0 ? size : 1, 1);
}

void PalMemFree(void *memoryArea)
{
    free(memoryArea);
}

void PalMemCpy(void *dest, const void *source, U32 size)
{
    if (size != 0)
    {
        memcpy(dest, source, size);
    }
}

void PalMemSet(void *memoryArea, U8 setValue, U32 size)
{
    if (size != 0)
    {
        memset(memoryArea, setValue, size);
    }
}

/* ---------------------------------------------------------------------
 * Environment and time
 * ------------------------------------------------------------------- */

CHAR *PalGetEnv(const CHAR *Variable)
{
    if (Variable == NULL)
    {
        return NULL;
    }
    return getenv(Variable);
}

void PalAuditLine(BOOLEAN succeeded, const CHAR *line)
{
    openlog("keldru", LOG_PID, LOG_USER);
    syslog(succeeded ? LOG_NOTICE : LOG_ERR, "%s", line);
    closelog();
}

void PalDelay(U32 seconds)
{
    unsigned int remaining = seconds;

    while (remaining != 0)
    {
        remaining = sleep(remaining);
    }
}
