/*
 * Report lines of the command modules: the bounded line buffer, its
 * emission to the console and to an output file, the section rule and
 * header, the PI lines of a volume or device, and the current-page read
 * the reports take their pages with.
 *
 * Every report line is formatted into a buffer of STR_LEN characters and
 * then written through "%s", so text supplied by a device (a volume name,
 * an inquiry string) or typed by the user (the controller index) is
 * printed as it stands, can never act as a format, and never makes a line
 * longer than the buffer.
 */
#ifndef REPORT_H
#define REPORT_H

#include "mytypes.h"
#include "QevLib2.h"
#include "ctlrinfo.h"
#include "keldru.h"
#include "pal.h"

static_assert(STR_LEN >= PAL_PRINT_BUFFER_SIZE,
              "a report line buffer holds whatever PalPrintToBuffer formats");

/* The rule above and below a section title, and at a report's end. */
#define SECTION_RULE \
    "------------------------------------------------------------------------\n"

static_assert(sizeof(SECTION_RULE) == 72 + 2, "a section rule is 72 dashes and a line end");

/* Writes one report line to the console and, when fPtr is open, to the
 * output file. A line cut at the buffer's end keeps its line end, so the
 * lines after it stay lines of their own. */
void EmitReportLine(PAL_FILE *fPtr, CHAR *line);

/* Formats one line into a bounded buffer and emits it. The format must be
 * a string literal (the empty literal before it refuses anything else at
 * compile time); values travel as arguments. */
#define REPORT(fPtr, ...)                                   \
    do                                                      \
    {                                                       \
        CHAR reportLine_[STR_LEN];                          \
        PalPrintToBuffer(reportLine_, "" __VA_ARGS__);      \
        EmitReportLine((fPtr), reportLine_);                \
    } while (0)

/* The console-only form, for the lines that never go to the file. */
#define REPORT_CONSOLE(...) REPORT(0, __VA_ARGS__)

/* Appends a text to a line being built, within the STR_LEN line buffer. */
void AppendReportText(CHAR *line, const CHAR *text);

/* Appends device bytes one by one, within the STR_LEN line buffer: every
 * byte but zero is kept as it stands, blanks and control bytes included. */
void AppendReportBytes(CHAR *line, const U8 *bytes, U32 count);

/* A section rule alone, and a title between two rules. */
void PrintSectionRule(PAL_FILE *fPtr);
void PrintSectionHeader(PAL_FILE *fPtr, const CHAR *title);

/* The PI lines of a volume or device, as the firmware's compatibility
 * query about the object alone reports its protection information;
 * nothing when the query fails. To the console and to fPtr when open. */
void PrintPiLines(CONTROLLER_INFO *PtrControllerInfo, QEVLIB2_HANDLE objectHandle, PAL_FILE *fPtr);

/* Reads one configuration page of the controller with its current
 * values into a zero-filled buffer of pageLength bytes. */
ZAM_STATUS ReadCurrentPage(CONTROLLER_INFO *PtrControllerInfo, U32 pageAddress, U8 pageType,
                           U8 pageNumber, U8 extPageType, void *page, U32 pageLength);

#endif /* REPORT_H */
