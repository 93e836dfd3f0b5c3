/*
 * HOTSPARE: make a disk named by Enclosure:Bay a global hot spare, or turn
 * a hot spare back into an ordinary disk.
 */
#ifndef SETSTATE_H
#define SETSTATE_H

#include "mytypes.h"
#include "QevLib2.h"
#include "ctlrinfo.h"

#define MSG_ERR_HOTSPARE_0001 "%s: No Device found at %s to create HotSpare.\n"
#define MSG_ERR_HOTSPARE_0002 "%s: The %s is not a valid HotSpare device.\n"
#define MSG_ERR_HOTSPARE_0003 "%s: Hot Spare disk create failed.\n"
#define MSG_ERR_HOTSPARE_0004 "%s: Hot Spare disk delete failed.\n"
#define MSG_INFO_HOTSPARE_0002 "%s: Hot Spare disk created successfully.\n"
#define MSG_INFO_HOTSPARE_0003 "%s: Hot Spare disk deleted successfully.\n"

#define USAGE_HOTSPARE \
    "  keldru <controller #> HOTSPARE [delete] <Encl:Bay>\n" \
    "    where <controller #> is:\n" \
    "      Number between 0 and 255\n" \
    "    where <Encl:Bay> is:\n" \
    "      Enclosure and Bay # of drive that will become the hot spare disk.\n"

/* What HOTSPARE does, chosen by its arguments. */
typedef enum _ENUM_USR_HOTSPARE_ACTION
{
    HOTSPARE_CREATE = 0,
    HOTSPARE_DELETE = 1
} ENUM_USR_HOTSPARE_ACTION;

/* `keldru <controller #> HOTSPARE [delete] <Encl:Bay>`; always asks. */
U32 CmndSetstate(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

/* Prints the reasons of a refused hot spare, one "KELDRU: <description>"
 * line per entry, leaving out an entry that repeats the one before it: the
 * same code again (unless both are incompatibilities with different bits),
 * or a SAS/SATA or SSD mix reported once by its own code and once as an
 * incompatibility bit. At most the record's eight entries are read. */
void PrintHotSpareRefusal(const QEVLIB2_RAID_COMMAND_STATUS *PtrCommandStatus);

#endif /* SETSTATE_H */
