/*
 * LOGIR module: the controller's integrated-RAID event log, kept by the
 * firmware in the extended configuration page Log page 0. Upload dumps
 * every entry into a text file under a short header; clear writes the
 * page back with no entries.
 */
#include "Logir.h"

#include <time.h>

#include "Confirm.h"
#include "QevLib2.h"
#include "ctlrinfo.h"
#include "keldru.h"
#include "mpi2_cnfg.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"
#include "version.h"

static const CHAR usageLogir[] =
    "  The format of the LOGIR command is\n"
    "    keldru <controller #> logir <action> [<filename>] [noprompt]\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <action> is:\n"
    "          upload - Uploads IR log entries to a file (default logir.log)\n"
    "          clear  - Erases IR log entries in the controller\n"
    "      where <filename> is:\n"
    "          An optional valid filename used with 'upload' action. If no\n"
    "          filename is specified, default of logir.log is used.\n"
    "      where noprompt is an optional argument that eliminates\n"
    "          warnings and prompts\n";

/* The clear warning, asked through the shared dialogue. */
static const CHAR createWarning0Msg[] =
    "WARNING: Proceeding with this operation will erase all log information \n"
    "         stored in the controller. Are you sure you want to proceed (YES/NO)? ";

static const CHAR logFileRule[] = "=============================================\n";

static const CHAR logFileNote[] =
    "NOTE: Timestamp is time when log entry was \n"
    "      generated and is number of secs \n"
    "      elapsed since the card was last reset.\n"
    "\n";

/* The fixed part of Log page 0, before the first entry. */
#define LOG_PAGE_FIXED_LENGTH  ((U32)MPI2_LOG_0_PAGE_LENGTH(0))

/* An entry is dumped as this many 32-bit words. */
#define LOG_ENTRY_WORDS  (MPI2_LOG_0_ENTRY_STRIDE / 4)

void PrintUsageLogIR(void)
{
    PalPrintToConsole("%s\n", usageLogir);
}

/*
 * Reads Log page 0 into a new buffer of the length the header step
 * reports. *PtrLength receives the bytes the buffer holds of the page
 * read, never more than the buffer; a page too short to hold its entry
 * count is a failed read. The caller releases *PtrPtrPage.
 */
static U32 ReadLogPage(CONTROLLER_INFO *PtrControllerInfo, PU8 *PtrPtrPage, U32 *PtrLength)
{
    PTR_QEVLIB2_HANDLE adapter = &PtrControllerInfo->QevLibAdapterInfo.Handle;
    U32 pageLength = 0;

    *PtrPtrPage = 0;
    *PtrLength = 0;

    ZAM_STATUS status = PalMpiConfigGetPage(adapter, 0, MPI2_CONFIG_PAGETYPE_EXTENDED, 0,
                                            MPI2_CONFIG_EXTPAGETYPE_LOG, QevLib2ConfigActionHeader, 0,
                                            &pageLength);
    if (status != ZAM_STATUS_SUCCESS)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: Log config page 0 Header read failed!\n ", PROGRAM_NAME_ERR);
        return FAILURE;
    }

    PU8 page = (PU8)PalZeroAlloc(pageLength);
    if (page == 0)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: failure allocating Log page 0\n ", PROGRAM_NAME_ERR);
        return FAILURE;
    }

    U32 readLength = pageLength;
    status = PalMpiConfigGetPage(adapter, 0, MPI2_CONFIG_PAGETYPE_EXTENDED, 0, MPI2_CONFIG_EXTPAGETYPE_LOG,
                                 QevLib2ConfigActionCurrent, page, &readLength);
    /* The library reports the page's own length, which may exceed the
     * buffer when the page grew since the header step. */
    if (readLength > pageLength)
    {
        readLength = pageLength;
    }
    if (status != ZAM_STATUS_SUCCESS || readLength < LOG_PAGE_FIXED_LENGTH)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: Log config page 0 read failed!\n ", PROGRAM_NAME_ERR);
        PalMemFree(page);
        return FAILURE;
    }

    *PtrPtrPage = page;
    *PtrLength = readLength;
    return SUCCESS;
}

/* The local date and time of the upload; empty when it cannot be told. */
static void FormatUploadTime(CHAR *Buffer, U32 BufferSize)
{
    time_t now = time(0);
    struct tm local;

    Buffer[0] = '\0';
    if (localtime_r(&now, &local) == 0 || strftime(Buffer, BufferSize, "%Y:%m:%d %H:%M:%S", &local) == 0)
    {
        Buffer[0] = '\0';
    }
}

/* Twelve lines, one per 32-bit word of the entry: its offset, then its
 * bytes from the most significant down, and an empty line. */
static void DumpLogEntry(PAL_FILE *PtrFile, const U8 *Entry)
{
    CHAR line[STR_LEN];

    for (U32 word = 0; word < LOG_ENTRY_WORDS; word++)
    {
        const U8 *bytes = Entry + 4 * word;
        PalPrintToBuffer(line, "0x%02X:%02X %02X %02X %02X\n", 4 * word, bytes[3], bytes[2], bytes[1],
                         bytes[0]);
        PalPrintToFile(PtrFile, "%s", line);
        PalDebugPrint(PAL_DEBUG_LEVEL_PROGRESS, "%s", line);
    }
    PalPrintToFile(PtrFile, "%s", "\n");
}

U32 UploadIRLog(CONTROLLER_INFO *PtrControllerInfo, PAL_FILE *PtrFile)
{
    PU8 page = 0;
    U32 length = 0;

    if (ReadLogPage(PtrControllerInfo, &page, &length) != SUCCESS)
    {
        return FAILURE;
    }

    PTR_MPI2_CONFIG_PAGE_LOG_0 log = (PTR_MPI2_CONFIG_PAGE_LOG_0)page;
    U32 entries = log->NumLogEntries;

    CHAR uploadTime[64];
    FormatUploadTime(uploadTime, sizeof(uploadTime));

    PalPrintToFile(PtrFile, "%s", logFileRule);
    PalPrintToFile(PtrFile, "IR Log Data Parsed: %s\n", uploadTime);
    PalPrintToFile(PtrFile, "Number of Log Entries = %d on IOC: %d\n", (S32)entries,
                   (S32)PtrControllerInfo->IocFacts.IOCNumber);
    PalPrintToFile(PtrFile, "Log created using %s v%s\n", PROGRAM_NAME, VER_STRING);
    PalPrintToFile(PtrFile, "IR Log Definitions Revision Level: v%s\n", LOGIR_DEFINITIONS_REVISION);
    PalPrintToFile(PtrFile, "%s", logFileRule);
    PalPrintToFile(PtrFile, "%s", logFileNote);

    /* The count is the firmware's; only whole entries within the page
     * that was read are dumped. */
    for (U32 i = 0; i < entries && MPI2_LOG_0_PAGE_LENGTH(i + 1) <= length; i++)
    {
        DumpLogEntry(PtrFile, page + MPI2_LOG_0_PAGE_LENGTH(i));
    }

    PalMemFree(page);
    return PalFileWrittenWhole(PtrFile) ? SUCCESS : FAILURE;
}

U32 EraseIRLog(CONTROLLER_INFO *PtrControllerInfo)
{
    PU8 page = 0;
    U32 length = 0;

    if (ReadLogPage(PtrControllerInfo, &page, &length) != SUCCESS)
    {
        return FAILURE;
    }

    /* Every other byte is written back exactly as read. */
    ((PTR_MPI2_CONFIG_PAGE_LOG_0)page)->NumLogEntries = 0;
    ZAM_STATUS status = PalMpiConfigSetPage(&PtrControllerInfo->QevLibAdapterInfo.Handle, 0,
                                            MPI2_CONFIG_PAGETYPE_EXTENDED, 0, MPI2_CONFIG_EXTPAGETYPE_LOG,
                                            QevLib2ConfigActionCurrent, page, &length);
    PalMemFree(page);
    if (status != ZAM_STATUS_SUCCESS)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: Log config page 0 write failed, QEVLIB Status = %#010x\n",
                      PROGRAM_NAME_ERR,
                      (U32)status);
        return FAILURE;
    }
    return SUCCESS;
}

static void LowerCaseInPlace(CHAR *Text)
{
    for (; *Text != '\0'; Text++)
    {
        *Text = PalTolower(*Text);
    }
}

/* The upload into the named file, used as typed, of any length. */
static U32 UploadToFile(CONTROLLER_INFO *PtrControllerInfo, const CHAR *FileName)
{
    PAL_FILE *file = PalFileOpen(FileName, "w", 0);
    if (file == 0)
    {
        PalPrintToConsole(MSG_ERR_LOGIR_0003, FileName);
        return FAILURE;
    }

    /* A file that did not receive the whole log is not passed off as a
     * complete one. */
    U32 result = UploadIRLog(PtrControllerInfo, file);
    if (!PalFileCloseChecked(file))
    {
        result = FAILURE;
    }
    if (result != SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_LOGIR_0004, PROGRAM_NAME_ERR);
        PalPrintToConsole(MSG_ERR_LOGIR_0005, PROGRAM_NAME_ERR);
    }
    return result;
}

/* The clear, after the warning unless noprompt was given. */
static U32 ClearLog(CONTROLLER_INFO *PtrControllerInfo, BOOLEAN NoPrompt)
{
    if (!NoPrompt && !ConfirmProceed(createWarning0Msg))
    {
        return FAILURE;
    }
    if (EraseIRLog(PtrControllerInfo) != SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_LOGIR_0006, PROGRAM_NAME_ERR);
        PalPrintToConsole(MSG_ERR_LOGIR_0005, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    return SUCCESS;
}

U32 CmndLogIR(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    (void)CommandFlags;

    if (Argc < 4 || Argc > 6)
    {
        PalPrintToConsole(MSG_ERR_LOGIR_0001, PROGRAM_NAME_ERR);
        PrintUsageLogIR();
        return FAILURE;
    }

    CHAR *action = Argv[3];
    LowerCaseInPlace(action);
    BOOLEAN upload = PalStrcmp(action, "upload");
    if (!PalIsAlpha(action[0]) || (!upload && !PalStrcmp(action, "clear")))
    {
        PalPrintToConsole(MSG_ERR_LOGIR_0002, PROGRAM_NAME_ERR, action);
        PrintUsageLogIR();
        return FAILURE;
    }

    /* A word that begins with a letter is taken in lower case. "noprompt"
     * is an option wherever it stands, never a word of its own: the file
     * name is the one word left beside it, and with more words left the
     * default name is used. */
    BOOLEAN noPrompt = FALSE;
    U32 words = 0;
    const CHAR *firstWord = 0;
    for (U32 i = 4; i < Argc; i++)
    {
        if (PalIsAlpha(Argv[i][0]))
        {
            LowerCaseInPlace(Argv[i]);
            if (PalStrcmp(Argv[i], "noprompt"))
            {
                noPrompt = TRUE;
                continue;
            }
        }
        if (words++ == 0)
        {
            firstWord = Argv[i];
        }
    }
    const CHAR *fileName = (words == 1) ? firstWord : LOGIR_DEFAULT_FILE_NAME;

    U32 result = upload ? UploadToFile(PtrControllerInfo, fileName)
                        : ClearLog(PtrControllerInfo, noPrompt);
    if (result == SUCCESS)
    {
        PalPrintToConsole(MSG_INFO_LOGIR_0001, PROGRAM_NAME_ERR);
    }
    return result;
}
