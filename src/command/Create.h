/*
 * CREATE: one integrated-RAID volume of type RAID0, RAID1, RAID1E or
 * RAID10 from disks named by Enclosure:Bay.
 */
#ifndef CREATE_H
#define CREATE_H

#include "mytypes.h"
#include "ctlrinfo.h"

/* Declares the CREATE command: its console messages, its usage text and the drive-count limits it
   works with. CmndCreate is the entry point, and PopulateIRStaticData and SetDefaultValues fill
   the limits, which are global and so hold the values of whichever controller was loaded last.
   They must be loaded before any drive count is compared with them. In the messages a leading %s
   takes the program name, so the caller has to pass one argument for each conversion. */
#define MSG_ERR_CREATE_0001 "%s: Incorrect number of command line parameters for 'CREATE' command!\n"
/* Unlike most of its neighbours this text has the program name written in and no conversion, so it
   takes no argument. The limit of 15 leaves one byte free in a 16-byte volume name field. */
#define MSG_ERR_CREATE_0002 "\nKELDRU: Volume name specified is too long. Max 15 characters. !\n"
#define MSG_ERR_CREATE_0003 "%s: Invalid RAID volume type specified  \"%s\"!\n"
#define MSG_ERR_CREATE_0004 "%s: Invalid size specification. It must be either \n    'MAX' or a valid size in mega bytes.\n"
/* Takes two strings, the program name and then the size word as typed; 0004 above takes the
   program name alone. */
#define MSG_ERR_CREATE_0005 "%s: Invalid size specification \"%s\"!\n"
#define MSG_ERR_CREATE_0006 "%s: Incorrect number of Devices specified!\n"
#define MSG_ERR_CREATE_0007 "%s: Number of Devices should be in multiples of 2 for RAID10!\n"
#define MSG_ERR_CREATE_0008 "%s: Insufficient number of drives available to create a RAID volume!\n"
#define MSG_ERR_CREATE_0009 "%s: Number of drives specified is higher than number of drives available to create a RAID volume!\n"
#define MSG_ERR_CREATE_0010 "%s: Volume creation failed.\n"
#define MSG_ERR_CREATE_0011 "%s: Insufficient Memory!\n"
#define MSG_ERR_CREATE_0012 "%s: Drive specified by %s is not available to create a RAID volume.\n"
#define MSG_ERR_CREATE_0013 "%s: Invalid drive type %s specified to create a RAID volume. \n"
/* Both %x conversions read an unsigned int, so narrower or wider status fields need a cast to U32
   at the call. */
#define MSG_ERR_CREATE_0014 "%s: IocStatus = %x IocLogInfo = %x\n"
#define MSG_ERR_CREATE_0015 "%s: %s\n"
#define MSG_INFO_CREATE_0001 "Please wait, may take up to a minute...\n"
#define MSG_INFO_CREATE_0002 "%s: Volume created successfully.\n"

/* One string literal joined by line continuations: every line but the last must end in a backslash
   with nothing behind it, or the macro breaks off there. */
#define USAGE_CREATE \
    "  The format of the CREATE command is\n" \
    "    keldru <controller #> create <volume type> <size>\n" \
    "    <Encl:Bay> [Volume Name] [EnablePI][noprompt]\n" \
    "      where <controller #> is:\n" \
    "          A controller number between 0 and 255.\n" \
    "      where <volume type> is:\n" \
    "          The type of the volume to create and is either RAID1 (or)\n" \
    "          RAID1E (or) RAID0 (or) RAID10.\n" \
    "      where <size> is:\n" \
    "          The size of the RAID volume in Mbytes or 'MAX' for the maximum size available.\n" \
    "      where <Encl:Bay> is:\n" \
    "          A list of Encl:Bay pairs identifying the disk drives you\n" \
    "          wish to include in the volume being created. If the volume type is\n" \
    "          'RAID1', the first drive will be selected as the primary and the\n" \
    "          second as the secondary drive.\n" \
    "          For a type 'RAID1' volume exactly 2 disks must be specified.\n" \
    "          For a type 'RAID1E' volume min of 3 disks must be specified.\n" \
    "          For a type 'RAID0' volume min of 2 disks must be specified.\n" \
    "          For a type 'RAID10' volume min of 4 disks must be specified.\n" \
    "      where [Volume Name] is an optional argument that can be used\n" \
    "          to identify a Volume with a user specified Alpha-numeric string\n" \
    "      where [EnablePI] is an optional argument that can be used\n" \
    "          to create a PI enabled volume\n" \
    "      where noprompt is an optional argument that eliminates\n" \
    "          warnings and prompts\n"

/* Drive-count limits of each volume type, from IOC page 6 or the
 * defaults; reloaded by every CREATE. */
extern U8 MinDrivesRAID0;
extern U8 MaxDrivesRAID0;
/* The usage text asks for exactly 2 disks for RAID1, whatever range this pair holds. */
extern U8 MinDrivesRAID1;
extern U8 MaxDrivesRAID1;
extern U8 MinDrivesRAID1E;
extern U8 MaxDrivesRAID1E;
/* The range alone does not settle RAID10: by message 0007 the count must also be even, so 5 drives
   are refused even when they lie within the limits. */
extern U8 MinDrivesRAID10;
extern U8 MaxDrivesRAID10;

/* The CREATE handler: `keldru <controller #> CREATE <volume type> <size>
 * <Encl:Bay> ... [Volume Name] [EnablePI] [noprompt]`. */
U32 CmndCreate(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

void PrintUsageCreate(void);

/* Loads the limits from IOC page 6; the defaults when it cannot be read. */
void PopulateIRStaticData(CONTROLLER_INFO *PtrControllerInfo);
/* Needs no CONTROLLER_INFO, so it can serve when the controller supplies no page. */
void SetDefaultValues(void);

#endif /* CREATE_H */
