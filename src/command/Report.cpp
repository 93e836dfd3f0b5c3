/*
 * Report module: the report lines DISPLAY, STATUS and the configuration
 * commands print, and what their reports share.
 */
#include "Report.h"

#include "mpi2_raid.h"
#include "palmpi.h"
#include "palutil.h"

// Formats report text into bounded line buffers and sends each line to the console first and then
// to the given file. The REPORT macro fills a local buffer and ends here, and the section and PI
// printers go through that macro. The two append helpers extend a line the caller has already
// begun, so the buffer must hold a terminated string before the first append. The page read stands
// apart and only passes on the library's status.
void EmitReportLine(PAL_FILE *fPtr, CHAR *line)
{
    U32 length = PalStrlen(line);
    if (length == STR_LEN - 1 && line[length - 1] != '\n')
    {
        line[length - 1] = '\n';
    }
    PalPrintToConsole("%s", line);
    PalPrintToFile(fPtr, "%s", line);
}

void AppendReportText(CHAR *line, const CHAR *text)
{
    U32 length = PalStrlen(line);
    // Stops one short of STR_LEN to leave room for the terminator; text that no longer fits is
    // dropped without notice.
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
        // A stored zero would end the string early. The bytes 41 00 42 append "AB": i advances
        // over all three, length only over the two kept.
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
    QEVLIB2_RAID_COMPATIBILITY_REQUEST request;
    QEVLIB2_RAID_COMPATIBILITY_REPLY   reply;
    PalMemSet(&request, 0, sizeof(request));
    PalMemSet(&reply, 0, sizeof(reply));
    request.PtrSourceDeviceHandle    = &objectHandle;
    request.PtrCandidateDeviceHandle = 0;
    request.ReportSourceInfo         = TRUE;

    ZAM_STATUS status = PalMpiCheckRaidCompatibility(&PtrControllerInfo->QevLibAdapterInfo.Handle,
                                                     &request, &reply);
    // The caller is not told of the failure; the report just lacks these lines and the status goes
    // to the debug output.
    if (status != ZAM_STATUS_SUCCESS)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: compatibility query failed, QEVLIB Status = %#010x\n",
                      PROGRAM_NAME_ERR, (U32)status);
        return;
    }

    // The enabled bit is looked at only under the supported bit, so an object without PI support
    // gets one line, not two.
    if (reply.OEMSpecificAttributes & MPI2_RAID_COMPAT_OEMATTRIB_PI_SUPPORTED)
    {
        REPORT(fPtr, "  PI Supported                            : Yes\n");
        if (reply.OEMSpecificAttributes & MPI2_RAID_COMPAT_OEMATTRIB_PI_ENABLED)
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
    // The library takes the length by address, so it works on a copy and the caller never sees a
    // changed value.
    U32 length = pageLength;
    PalMemSet(page, 0, pageLength);
    return PalMpiConfigGetPage(&PtrControllerInfo->QevLibAdapterInfo.Handle, pageAddress, pageType,
                               pageNumber, extPageType, QevLib2ConfigActionCurrent, (PU8)page, &length);
}
