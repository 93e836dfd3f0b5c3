/*
 * keldru's main module: the run, the banner, the debug settings, the
 * command line, the dispatch through the command table and the audit
 * trail of the commands that change the controller.
 */
#include "keldru.h"

#include "Activate.h"
#include "AltBootIr.h"
#include "AltBtEncl.h"
#include "BootEncl.h"
#include "BootIr.h"
#include "ConstChk.h"
#include "Create.h"
#include "GetCfg.h"
#include "GetStatus.h"
#include "Help.h"
#include "Locate.h"
#include "Logir.h"
#include "SetCfg.h"
#include "SetOffline.h"
#include "SetOnline.h"
#include "SetState.h"
#include "ctlrinfo.h"
#include "list.h"
#include "keldru_errmessages.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"
#include "version.h"

/* The command table: searched from the first row, ended by a row whose
 * two members are null. LIST and HELP are recognised by position before
 * the table is searched; they are not rows. */
const CmndProcTable ValidCmnds[] =
{
    { "DISPLAY",      CmndGetconfig },
    { "STATUS",       CmndGetstatus },
    { "SETOFFLINE",   CmndSetOffline },
    { "SETONLINE",    CmndSetOnline },
    { "CREATE",       CmndCreate },
    { "DELETE",       CmndSetconfig },
    { "DELETEVOLUME", CmndSetVolConfig },
    { "HOTSPARE",     CmndSetstate },
    { "CONSTCHK",     CmndConstChk },
    { "LOGIR",        CmndLogIR },
    { "BOOTIR",       CmndBootIr },
    { "BOOTENCL",     CmndBootEncl },
    { "ALTBOOTIR",    CmndAltBootIr },
    { "ALTBOOTENCL",  CmndAltBootEncl },
    { "ACTIVATE",     CmndActivate },
    { "LOCATE",       CmndLocate },
    { 0, 0 }
};

/* The commands that also run on firmware without RAID capability; the
 * firmware gate refuses every other row there. Ended by a null entry. */
const CHAR *const gNonRaidCmnds[] =
{
    "DISPLAY",
    "LOCATE",
    0
};

/* The commands that change the controller, which the audit trail records
 * (LOGIR only when it clears the log). Ended by a null entry. */
const CHAR *const gChangingCmnds[] =
{
    "SETOFFLINE",
    "SETONLINE",
    "CREATE",
    "DELETE",
    "DELETEVOLUME",
    "HOTSPARE",
    "CONSTCHK",
    "BOOTIR",
    "BOOTENCL",
    "ALTBOOTIR",
    "ALTBOOTENCL",
    "ACTIVATE",
    "LOCATE",
    0
};

/* The general usage text, in its four blocks. */
static const CHAR usage[] =
    "  keldru <controller #> <command> <parameters> ...\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "    where <command> is:\n"
    "      DISPLAY    - display controller, volume and physical device info\n"
    "      LIST       - Lists all available Orvane adapters (does not need ctlr #>\n"
    "      CREATE     - create an IR volume\n"
    "      DELETE     - Delete entire RAID configuration on the selected controller\n"
    "      DELETEVOLUME  - Delete a specific RAID Volume on the selected controller\n";

static const CHAR usage1[] =
    "      HOTSPARE   - make drive a hot spare\n"
    "      STATUS     - display current volume status info\n"
    "      SETOFFLINE - set the physical disk to OFFLINE state\n"
    "      SETONLINE  - set the physical disk to ONLINE state\n"
    "      CONSTCHK   - Start Consistency Check operation on the specified IR Volume\n"
    "      ACTIVATE   - Activate an Inactive IR volume\n"
    "      LOCATE     - Locate a disk drive on an enclosure\n";

static const CHAR usage2[] =
    "      LOGIR      - Upload or Clear IR Log data\n"
    "      BOOTIR     - Select an IR Boot Volume as primary boot device\n"
    "      BOOTENCL   - Select an Enclosure/Bay as primary boot device\n"
    "      ALTBOOTIR     - Select an IR Boot Volume as alternate boot device\n"
    "      ALTBOOTENCL   - Select an Enclosure/Bay as alternate boot device\n"
    "      HELP       - Display help information\n"
    "\n";

static const CHAR usage3[] =
    "    where <parameters> are:\n"
    "      Command specific values; enter \"keldru <controller #> <command>\"\n"
    "      to get command specific help\n";

// Prints the four blocks in order; together they form one continuous text, so a new command line
// belongs inside a block, before the blank line that ends usage2.
void PrintUsage(void)
{
    PalPrintToConsole("%s", usage);
    PalPrintToConsole("%s", usage1);
    PalPrintToConsole("%s", usage2);
    PalPrintToConsole("%s", usage3);
}

// Needs two environment variables: KELDRU_DEBUG switches diagnostics on and KELDRU_DEBUG_LEVEL
// refines them. With "on" and no level the result is 1, with level 0 it is 0, and with level 7 it
// is 1 again.
void CheckForDebugLevel(void)
{
    CHAR *debug = PalGetEnv("KELDRU_DEBUG");
    // PalStricmp is nonzero on a match, the reverse of the C library's strcmp. The negation here
    // therefore means "not on".
    if (debug == 0 || !PalStricmp(debug, "on"))
    {
        return;
    }

    U32 level = 0;
    CHAR *levelText = PalGetEnv("KELDRU_DEBUG_LEVEL");
    if (levelText == 0 || !PalStrtoU32(levelText, &level))
    {
        // A missing or unreadable level still counts as a request for diagnostics, because
        // KELDRU_DEBUG was "on".
        gDebugLevel = 1;
        return;
    }
    /* Only levels 0 and 1 exist; a larger number does not raise it. */
    gDebugLevel = (level != 0) ? 1 : 0;
}

/* The audit trail is on unless KELDRU_SYSLOG is "off". */
static BOOLEAN gAuditTrail = TRUE;

void CheckForAuditTrail(void)
{
    CHAR *setting = PalGetEnv("KELDRU_SYSLOG");
    gAuditTrail = (setting != 0 && PalStricmp(setting, "off")) ? FALSE : TRUE;
}

/* One line of the audit trail: "controller N: WORDS: OUTCOME", the
 * command's words as typed, each byte outside printable ASCII (and the
 * backslash) as \xHH; words that do not fit end in "...". */
#define AUDIT_LINE_SIZE  512
#define AUDIT_WORDS_SIZE 400

typedef struct
{
    CHAR text[AUDIT_LINE_SIZE];
    U32 length;
} AUDIT_LINE;

static void AuditAppend(AUDIT_LINE *line, const CHAR *text, U32 limit)
{
    for (; *text != 0 && line->length < limit; text++)
    {
        line->text[line->length++] = *text;
    }
    line->text[line->length] = 0;
}

static void AuditAppendNumber(AUDIT_LINE *line, U32 value)
{
    CHAR digits[11];
    U32 count = 0;
    do
    {
        digits[count++] = (CHAR)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    CHAR text[12];
    for (U32 i = 0; i < count; i++)
    {
        text[i] = digits[count - 1 - i];
    }
    text[count] = 0;
    AuditAppend(line, text, AUDIT_LINE_SIZE - 1);
}

static void AuditAppendWord(AUDIT_LINE *line, const CHAR *word)
{
    static const CHAR hex[] = "0123456789abcdef";
    for (; *word != 0; word++)
    {
        U8 byte = (U8)*word;
        CHAR escaped[5] = { (CHAR)byte, 0, 0, 0, 0 };
        if (byte < 0x20 || byte > 0x7E || byte == '\\')
        {
            escaped[0] = '\\';
            escaped[1] = 'x';
            escaped[2] = hex[byte >> 4];
            escaped[3] = hex[byte & 0x0F];
        }
        if (line->length + PalStrlen(escaped) > AUDIT_WORDS_SIZE - 3)
        {
            AuditAppend(line, "...", AUDIT_WORDS_SIZE);
            return;
        }
        AuditAppend(line, escaped, AUDIT_WORDS_SIZE);
    }
}

static BOOLEAN ChangesController(const CmndProcTable *row, U32 argc, CHAR **argv)
{
    if (PalStricmp(row->CmndName, "LOGIR"))
    {
        return (argc > 3 && PalStricmp(argv[3], "CLEAR")) ? TRUE : FALSE;
    }
    for (const CHAR *const *name = gChangingCmnds; *name != 0; name++)
    {
        if (PalStricmp(*name, row->CmndName))
        {
            return TRUE;
        }
    }
    return FALSE;
}

/* Records a command that changes the controller, and what came of it;
 * nothing keldru prints changes. */
static void AuditCommand(const CmndProcTable *row, U32 index, U32 argc, CHAR **argv, BOOLEAN succeeded,
                         const CHAR *outcome)
{
    if (!gAuditTrail || !ChangesController(row, argc, argv))
    {
        return;
    }
    AUDIT_LINE line;
    line.length = 0;
    line.text[0] = 0;
    AuditAppend(&line, "controller ", AUDIT_LINE_SIZE - 1);
    AuditAppendNumber(&line, index);
    AuditAppend(&line, ":", AUDIT_LINE_SIZE - 1);
    for (U32 i = 2; i < argc && line.length < AUDIT_WORDS_SIZE - 3; i++)
    {
        AuditAppend(&line, " ", AUDIT_WORDS_SIZE);
        AuditAppendWord(&line, argv[i]);
    }
    AuditAppend(&line, ": ", AUDIT_LINE_SIZE - 1);
    AuditAppend(&line, outcome, AUDIT_LINE_SIZE - 1);
    PalAuditLine(succeeded, line.text);
}

// TRUE means "noprompt" was found. The word is not removed from argv, so the handler still meets
// it among its parameters.
BOOLEAN CheckForPromptFlag(U32 argc, CHAR **argv)
{
    // Entries 0 to 2 are the program, the controller index and the command word, so parameters
    // start at 3. With argc 3 the loop does not run.
    for (U32 i = 3; i < argc; i++)
    {
        if (PalStricmp(argv[i], "noprompt"))
        {
            return TRUE;
        }
    }
    return FALSE;
}

// Accepts null, so it can be called whether or not a record was obtained.
void cleanup(CONTROLLER_INFO *ptrControllerInfo)
{
    if (ptrControllerInfo != 0)
    {
        PalMemFree(ptrControllerInfo);
    }
}

// Returns a pointer into the constant table, or null for an unknown word. The caller must test for
// null before it uses the row, and must not free it.
static const CmndProcTable *FindCommand(const CHAR *word)
{
    for (const CmndProcTable *row = ValidCmnds; row->CmndName != 0; row++)
    {
        if (PalStricmp(row->CmndName, word))
        {
            return row;
        }
    }
    return 0;
}

// Compares names rather than row positions, so rows can be reordered freely. A command renamed in
// ValidCmnds must be renamed in gNonRaidCmnds too, or the gate will refuse it.
static BOOLEAN RunsWithoutRaid(const CmndProcTable *row)
{
    for (const CHAR *const *name = gNonRaidCmnds; *name != 0; name++)
    {
        if (PalStricmp(*name, row->CmndName))
        {
            return TRUE;
        }
    }
    return FALSE;
}

U32 ExecuteCommand(U32 argc, CHAR **argv)
{
    if (argc <= 1)
    {
        PalPrintToConsole("%s", MSG_ERR_KELDRU_0003);
        PrintUsage();
        return FAILURE;
    }

    if (argc == 2)
    {
        if (PalStricmp(argv[1], "list"))
        {
            return CmndList();
        }
        if (PalStricmp(argv[1], "help"))
        {
            return CmndHelp(2, argv);
        }
        PalPrintToConsole("%s", MSG_ERR_KELDRU_0004);
        PrintUsage();
        return FAILURE;
    }

    if (argc == 3 && PalStricmp(argv[1], "help"))
    {
        return CmndHelp(3, argv);
    }

    /* The command word is examined before the controller index, so a bad
     * word wins over a bad index. */
    const CmndProcTable *row = FindCommand(argv[2]);
    if (row == 0)
    {
        PalPrintToConsole("%s", MSG_ERR_KELDRU_0004);
        PrintUsage();
        return FAILURE;
    }

    U32 index = 0;
    if (!PalStrtoU32(argv[1], &index))
    {
        PalPrintToConsole("%s", MSG_ERR_KELDRU_0006);
        return FAILURE;
    }
    if (index > MAX_CONTROLLERS)
    {
        PalPrintToConsole(MSG_ERR_KELDRU_0005, MAX_CONTROLLERS);
        return FAILURE;
    }

    U32 commandFlags = CheckForPromptFlag(argc, argv) ? CMD_FLAG_PROMPTREQUIRED : 0;

    CONTROLLER_INFO *controllerInfo = 0;
    if (GetControllerInfo(index, &controllerInfo) != SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_KELDRU_0007, (S32)index);
        AuditCommand(row, index, argc, argv, FALSE, "failed: no such controller");
        return RET_VAL_ADAPTER_NOT_FOUND;
    }

    /* Firmware without a RAID level runs only the commands that need none. */
    if (!controllerInfo->Raid_Support && !RunsWithoutRaid(row))
    {
        PalPrintToConsole(MSG_ERR_KELDRU_0012, row->CmndName, (S32)index);
        AuditCommand(row, index, argc, argv, FALSE, "refused: the firmware has no RAID");
        cleanup(controllerInfo);
        return FAILURE;
    }

    if (row->CmndProc(controllerInfo, argc, argv, commandFlags) == SUCCESS)
    {
        PalPrintToConsole(MSG_INFO_KELDRU_0002, row->CmndName);
        AuditCommand(row, index, argc, argv, TRUE, "succeeded");
        cleanup(controllerInfo);
        return SUCCESS;
    }

    PalPrintToConsole(MSG_ERR_KELDRU_0009, row->CmndName);
    AuditCommand(row, index, argc, argv, FALSE, "failed");
    cleanup(controllerInfo);
    return FAILURE;
}

U32 keldruMain(U32 argc, CHAR **argv)
{
    PalPrintToConsole("%s", MSG_BANNER_LINE1);
    PalPrintToConsole(MSG_BANNER_VERSION, VER_STRING, VER_DATE);
    PalPrintToConsole("%s", MSG_BANNER_COPYRIGHT);
    PalPrintToConsole("%s", "\n");

    CheckForDebugLevel();
    CheckForAuditTrail();

    if (!PalInit())
    {
        PalPrintToConsole("%s", MSG_ERR_KELDRU_0001);
        PalExit();
        return RET_VAL_FAILURE;
    }

    if (ExecuteCommand(argc, argv) == SUCCESS)
    {
        PalPrintToConsole("%s", MSG_INFO_KELDRU_0001);
        PalExit();
        return RET_VAL_SUCCESS;
    }

    /* A trace-level note; the effective debug level never reaches it. */
    PalDebugPrint(PAL_DEBUG_LEVEL_TRACE, "%s", MSG_ERR_KELDRU_0002);
    PalExit();
    return RET_VAL_FAILURE;
}
