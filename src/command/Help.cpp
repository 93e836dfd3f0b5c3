/*
 * HELP: the help text of one command.
 *
 * HELP needs no controller and sends nothing to the library. The texts are
 * printed whole, through "%s", exactly as they stand here: trailing blanks,
 * tabs and the final empty line are part of them.
 */
#include "Help.h"

#include "SetOffline.h"
#include "SetOnline.h"
#include "keldru.h"
#include "keldru_errmessages.h"
#include "pal.h"
#include "palutil.h"

// LIST takes no controller number, so its usage line goes straight from the program name to the
// command word.
static const CHAR helpListCmdUsageMsg[] =
    "keldru LIST \n"
    "    Displays all supported controllers present in the system. \n"
    "\n"
    "Examples: keldru list\n"
    "\n";

// The file name is the only argument after the command word, and the two examples show the command
// without it and with it.
static const CHAR helpDispCmdUsageMsg[] =
    "keldru <controller #> DISPLAY [filename] \n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "      and optional argument [filename] is any valid filename \n"
    "      to store output of DISPLAY cmd. \n"
    "\n"
    "Examples: keldru 0 display \n"
    "          keldru 0 display disp.txt \n"
    "\n";

// The drive counts are prose only; nothing in this module enforces them. The examples keep to
// them: RAID0 is given two drives, 1:0 and 1:1, which is its minimum, and RAID1E is given three,
// 1:4, 1:5 and 1:8. Edit the examples along with the limits so that they stay valid commands.
static const CHAR helpCreateCmdUsageMsg[] =
    "keldru <controller #> CREATE <volume type> <size>\n"
    "   <Encl:Bay> [Volume Name] [noprompt]\n"
    "        where <controller #> is:\n"
    "        A controller number between 0 and 255.\n"
    "        where <volume type> is:\n"
    "        The type of the volume to create and is either RAID1 (or)\n"
    "           RAID1E (or) RAID0 (or) RAID10.\n"
    "        where <size> is:\n"
    "            The size of the RAID volume in Mbytes or 'MAX' for the maximum size available.\n"
    "            Size other than 'MAX' is not supported.\n"
    "        where <Encl:Bay> is:\n"
    "            A list of Encl:Bay pairs identifying the disk drives you\n"
    "            wish to include in the volume being created. If the volume type is\n"
    "            'RAID1', the first drive will be selected as the primary and the\n"
    "            second as the secondary drive.\n"
    "            For a type 'RAID1' volume exactly 2 disks must be specified.\n"
    "            For a type 'RAID1E' volume min of 3 disks must be specified.\n"
    "            For a type 'RAID0' volume min of 2 disks must be specified.\n"
    "            For a type 'RAID10' volume min of 4 disks must be specified.\n"
    "        where [Volume Name] is an optional argument that can be used\n"
    "            to identify a Volume with a user specified Alpha-numeric string\n"
    "        where noprompt is an optional argument that eliminates\n"
    "            warnings and prompts\n"
    "\n"
    "Examples: keldru 0 create RAID0 MAX  1:0 1:1 testVol\n"
    "          keldru 1 create RAID1E 300 1:4 1:5 1:8 noprompt\n"
    "\n";

static const CHAR helpDelCmdUsageMsg[] =
    "keldru <controller #> DELETE [noprompt]\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255 \n"
    "    where noprompt is an optional argument that eliminates \n"
    "     warnings and prompts. \n"
    "\n"
    "Examples: keldru 2 delete \n"
    "          keldru 0 delete noprompt\n"
    "\n";

// This topic's word begins with the whole of another topic, "delete", which stands earlier in the
// table. The lookup therefore depends on comparing complete words; a prefix match would answer
// "deletevolume" with the DELETE text.
static const CHAR helpDelVolCmdUsageMsg[] =
    "keldru <controller #> DELETEVOLUME  [volumeID][noprompt]\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "      VolumeId of specific volume to be deleted\n"
    "    where noprompt is an optional argument that eliminates\n"
    "      warnings and prompts\n"
    "\n"
    "Examples: keldru 2 deletevolume 123 \n"
    "          keldru 0 deletevolume 324 noprompt\n"
    "\n";

// The optional word comes before the drive, so it moves the Encl:Bay pair by one place: the pair
// is the fourth word in the first example and the fifth in the second.
static const CHAR helpHotspareCmdUsageMsg[] =
    "keldru <controller #> HOTSPARE [delete] <Encl:Bay>\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "    where <Encl:Bay> is:\n"
    "      Enclosure and Bay # of drive that will become the hot spare disk.\n"
    "\n"
    "Examples: keldru 0 hotspare 1:6\n"
    "          keldru 1 hotspare delete 1:8\n"
    "\n";

// GetStatus.h holds the same syntax separately as USAGE_GETSTATUS, indented and without an
// example. The two are not linked, so a change to the syntax has to be made in both.
static const CHAR helpStatusCmdUsageMsg[] =
    "keldru <controller #> STATUS\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "\n"
    "Examples: keldru 0 status\n"
    "\n";

// The macro is joined to the lines below by literal concatenation at compile time, so it must
// expand to a string literal, not a variable. It also has to end in a newline, or "Examples:"
// would run on from its last line.
static const CHAR helpOfflineCmdUsageMsg[] =
    USAGE_SETOFFLINE
    "Examples: keldru 0 setoffline 1:2 \n"
    "\n";

// Built like the SETOFFLINE text: the usage part follows the shared macro when that changes, while
// the example is kept here and has to be updated by hand.
static const CHAR helpOnlineCmdUsageMsg[] =
    USAGE_SETONLINE
    "Examples: keldru 0 setonline 1:2 \n"
    "\n";

static const CHAR helpConstChkCmdUsageMsg[] =
    "keldru <controller #> CONSTCHK <volume id> [noprompt]\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "    where <volume id> is:\n"
    "      Volume Id as shown in the DISPLAY command\n"
    "    where noprompt is an optional argument that eliminates\n"
    "      warnings and prompts\n"
    "\n"
    "Examples: keldru 0 constchk 323\n"
    "          keldru 2 constchk 121 noprompt\n"
    "\n";

static const CHAR helpActivateCmdUsageMsg[] =
    "keldru <controller #> ACTIVATE <volume id>\n"
    "    where <controller #> is:\n"
    "      A controller number between 0 and 255.\n"
    "    where <volume id> is:\n"
    "      A valid Volume Id of an Inactive IR volume \n"
    "\n"
    "Examples: keldru 0 activate 211 \n"
    "\n";

// Locate.cpp prints its own copy of this usage on bad arguments, so keep the wording in step. The
// limit of 60 seconds is also LOCATE_MAX_WAIT_SECONDS and is spelled out in MSG_ERR_LOCATE_0006.
// WAIT without a time makes CmndLocate wait for a key and leave the indicator on; with a time, as
// in "ON WAIT 10", it switches the indicator off again after the delay.
static const CHAR helpLocateCmdUsageMsg[] =
    "keldru <controller #> LOCATE <Encl:Bay> <Action> [Wait [Time]]\n"
    "    where <controller #> is:\n"
    "      A controller number between 0 and 255.\n"
    "    where <Encl:Bay> is:\n"
    "      A valid Enclosure and Bay pair to identify\n"
    "      the drive\n"
    "    where <Action> is:\n"
    "      ON   -  turn ON the drives LED \n"
    "      OFF  -  turn OFF the drives LED \n"
    "    where [Wait [Time]] is: \n"
    "      Minimum time location indicator blink for a particular drive\n"
    "\t   optional option, valid only for ON action\n"
    "      Time -  Waiting time between 1 to 60 seconds\n"
    "\n"
    "Examples: keldru 1 locate 1:3 ON \n"
    "\t\t   keldru 1 locate 1:3 ON WAIT 10\n"
    "          keldru 1 locate 1:3 OFF \n"
    "\n";

// The default name is written out here, so changing LOGIR_DEFAULT_FILE_NAME means editing this
// text and the usage in Logir.cpp too. In the first example "noprompt" is not taken as a file
// name, so the log goes to logir.log; only the clear action has a prompt for it to suppress.
static const CHAR helpLogirCmdUsageMsg[] =
    "keldru <controller #> LOGIR <action> [<filename>] [noprompt] \n"
    "        where <controller #> is: \n"
    "            A controller number between 0 and 255. \n"
    "        where <action> is: \n"
    "            upload - Uploads IR log entries to a file (default logir.log)\n"
    "            clear  - Erases IR log entries in the controller \n"
    "        where <filename> is: \n"
    "            An optional valid filename used with 'upload' action. If no \n"
    "            filename is specified, default of logir.log is used. \n"
    "        where noprompt is an optional argument that eliminates \n"
    "            warnings and prompts \n"
    "\n"
    "Example: keldru 0 logir upload noprompt \n"
    "         keldru 0 logir upload log.txt \n"
    "         keldru 0 logir clear noprompt\n"
    "\n";

// The four boot topics differ in two ways: BOOTIR and ALTBOOTIR take a volume ID while BOOTENCL
// and ALTBOOTENCL take an Encl:Bay pair, and the ALT forms set the alternate boot device instead
// of the primary.
static const CHAR helpBootirCmdUsageMsg[] =
    "keldru <controller #> BOOTIR <Volume ID>\n"
    "        where <controller #> is:\n"
    "            A controller number between 0 and 255.\n"
    "        where <Volume Id> is:\n"
    "            The Volume ID identifying the RAID Volume you\n"
    "            wish to make as primary boot device.\n"
    "\n"
    "Example: keldru 0 bootir 232 \n"
    "\n";

static const CHAR helpBootenclCmdUsageMsg[] =
    "keldru <controller #> BOOTENCL <Enclosure:Bay> \n"
    "        where <controller #> is:\n"
    "            A controller number between 0 and 255.\n"
    "        where <Encl:Bay> is: \n"
    "            an Enclosure and a Bay pair identifying the disk drive you\n"
    "            wish to make as primary boot device.\n"
    "\n"
    "Example: keldru 0 bootencl 1:4 \n"
    "\n";

static const CHAR helpAltBootirCmdUsageMsg[] =
    "keldru <controller #> ALTBOOTIR <Volume ID>\n"
    "        where <controller #> is:\n"
    "            A controller number between 0 and 255.\n"
    "        where <Volume Id> is:\n"
    "            The Volume ID identifying the RAID Volume you\n"
    "            wish to make as alternate boot device.\n"
    "\n"
    "Example: keldru 0 altbootir 232 \n"
    "\n";

static const CHAR helpAltBootenclCmdUsageMsg[] =
    "keldru <controller #> ALTBOOTENCL <Enclosure:Bay> \n"
    "        where <controller #> is:\n"
    "            A controller number between 0 and 255.\n"
    "        where <Encl:Bay> is: \n"
    "            an Enclosure and a Bay pair identifying the disk drive you\n"
    "            wish to make as alternate boot device.\n"
    "\n"
    "Example: keldru 0 altbootencl 1:4 \n"
    "\n";

// Used twice: as the text of the "help" topic, and as the fallback after the error message when no
// topic matches.
static const CHAR helpCmdUsageMsg[] =
    "keldru HELP <commandname> \n"
    "    where <commandname> is: \n"
    "        Command name of the supported keldru command.\n"
    "\n"
    "Example: keldru help create\n"
    "\n";

// Both pointers refer to constant static text, so an entry owns nothing and needs no release.
typedef struct _HELP_TOPIC
{
    const CHAR *Topic;  /* compared without regard to case */
    // Must not be null, because CmndHelp prints it without a check.
    const CHAR *Text;
} HELP_TOPIC;

/* Searched in this order; the first topic that matches wins. */
static const HELP_TOPIC gHelpTopics[] =
{
    { "list",         helpListCmdUsageMsg },
    { "display",      helpDispCmdUsageMsg },
    { "create",       helpCreateCmdUsageMsg },
    { "delete",       helpDelCmdUsageMsg },
    { "deletevolume", helpDelVolCmdUsageMsg },
    { "hotspare",     helpHotspareCmdUsageMsg },
    { "status",       helpStatusCmdUsageMsg },
    { "setoffline",   helpOfflineCmdUsageMsg },
    { "setonline",    helpOnlineCmdUsageMsg },
    { "constchk",     helpConstChkCmdUsageMsg },
    { "activate",     helpActivateCmdUsageMsg },
    { "locate",       helpLocateCmdUsageMsg },
    { "logir",        helpLogirCmdUsageMsg },
    { "bootir",       helpBootirCmdUsageMsg },
    { "bootencl",     helpBootenclCmdUsageMsg },
    { "altbootir",    helpAltBootirCmdUsageMsg },
    { "altbootencl",  helpAltBootenclCmdUsageMsg },
    { "help",         helpCmdUsageMsg },
};

// For "keldru help CREATE", argc is 3 and argv[2] is "CREATE"; "list" and "display" do not match,
// the third entry does, and its text is printed with SUCCESS. The typed word is only read, never
// changed to lower case in place as CmndLogIR does with its arguments.
U32 CmndHelp(U32 argc, CHAR **argv)
{
    // Guards the read of argv[2]. HELP alone skips the search and ends in the same failure path as
    // an unknown topic; words after the topic are ignored.
    if (argc >= 3)
    {
        // The bound comes from the table itself, so a new topic needs only its text and an entry.
        for (U32 i = 0; i < sizeof(gHelpTopics) / sizeof(gHelpTopics[0]); i++)
        {
            // PalStricmp is true when the words are equal, the reverse of the C library's
            // comparison functions, which return zero for a match.
            if (PalStricmp(gHelpTopics[i].Topic, argv[2]))
            {
                // Passing the text as an argument keeps a percent sign in it from being read as a
                // conversion.
                PalPrintToConsole("%s", gHelpTopics[i].Text);
                return SUCCESS;
            }
        }
    }

    PalPrintToConsole("%s", MSG_ERR_KELDRU_0011);
    PalPrintToConsole("%s", helpCmdUsageMsg);
    // The result is FAILURE although usage was printed, which sets this case apart from an
    // explicit "help help", where the same usage text comes with SUCCESS and no error message.
    return FAILURE;
}
