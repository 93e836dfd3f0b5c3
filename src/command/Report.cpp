/*
 * Report module: the report lines DISPLAY, STATUS and the configuration
 * commands print, and what their reports share.
 */
#include "Report.h"

#include "DeviceFacts.h"
#include "Walk.h"
#include "palutil.h"

void EmitReportLine(PAL_FILE *fPtr, CHAR *line)
{
    U32 length = PalStrlen(line);
    // A full buffer holds STR_LEN - 1 characters before its terminator, so this length means the
    // text may have been cut. The newline replaces the last character instead of being added,
    // which changes the caller's buffer but not its length.
    if (length == STR_LEN - 1 && line[length - 1] != '\n')
    {
        line[length - 1] = '\n';
    }
    PalPrintToConsole("%s", line);
    PalPrintToFile(fPtr, "%s", line);
}

// The line must already be terminated, since its current length gives the place to append. Text
// that no longer fits is dropped without notice, and the last position stays reserved for the
// terminator.
void AppendReportText(CHAR *line, const CHAR *text)
{
    U32 length = PalStrlen(line);
    while (*text != '\0' && length < STR_LEN - 1)
    {
        line[length++] = *text++;
    }
    line[length] = '\0';
}

void AppendReportBytes(CHAR *line, const U8 *bytes, U32 count)
{
    U32 length = PalStrlen(line);
    for (U32 i = 0; i < count && length < STR_LEN - 1; i++)
    {
        // A zero byte copied into the line would end it early for every later string call. The
        // bytes 'A', 0, 'B' with a count of 3 therefore append "AB"; count is the number of source
        // bytes, skipped zeros included.
        if (bytes[i] != 0)
        {
            line[length++] = (CHAR)bytes[i];
        }
    }
    line[length] = '\0';
}

void PrintSectionRule(PAL_FILE *fPtr)
{
    REPORT(fPtr, "%s", SECTION_RULE);
}

void PrintSectionHeader(PAL_FILE *fPtr, const CHAR *title)
{
    PrintSectionRule(fPtr);
    REPORT(fPtr, "%s\n", title);
    PrintSectionRule(fPtr);
}

void PrintPiLines(CONTROLLER_INFO *PtrControllerInfo, QEVLIB2_HANDLE objectHandle, PAL_FILE *fPtr)
{
    PI_ATTRIBUTES pi;
    if (ReadPiAttributes(&PtrControllerInfo->QevLibAdapterInfo.Handle, objectHandle, &pi) != ZAM_STATUS_SUCCESS)
    {
        return;
    }

    if (pi.Supported)
    {
        REPORT(fPtr, "  PI Supported                            : Yes\n");
        if (pi.Enabled)
        {
            REPORT(fPtr, "  PI Enabled                              : Yes\n");
        }
        else
        {
            REPORT(fPtr, "  PI Enabled                              : No\n");
        }
    }
    else
    {
        REPORT(fPtr, "  PI Supported                            : No\n");
    }
}

ZAM_STATUS ReadCurrentPage(CONTROLLER_INFO *PtrControllerInfo, U32 pageAddress, U8 pageType,
                           U8 pageNumber, U8 extPageType, void *page, U32 pageLength)
{
    return ReadAdapterPage(&PtrControllerInfo->QevLibAdapterInfo.Handle, pageAddress, pageType, pageNumber,
                           extPageType, page, pageLength);
}
