/*
 * DISPLAY: a controller's configuration in four sections (controller,
 * IR volumes, physical devices, enclosures), optionally mirrored into a
 * text file; and the adapter type labels that LIST shares with it.
 */
#ifndef GETCFG_H
#define GETCFG_H

#include "mytypes.h"
#include "QevLib2.h"
#include "ctlrinfo.h"
#include "pal.h"

/* Length of the buffer GetAdapterTypeStr returns. */
#define ADAPTER_TYPE_STR_LEN 20

/* Kinds of entry in the physical device section's working list. */
#define DEVICE_INFO_TYPE_REGDISK   0x01   /* a device record */
#define DEVICE_INFO_TYPE_PHYSDISK  0x02   /* a member of an enabled volume */
#define DEVICE_INFO_TYPE_HOTSPARE  0x03   /* a global hot spare */

/* One entry of the physical device section's working list. The record is
 * a QEVLIB2_DEVICE_INFO (REGDISK) or a QEVLIB2_RAID_PHYSDISK_INFO (the two
 * others); both begin with the handle and the driver device information. */
typedef struct _DEVICE_LIST
{
    U8    deviceInfoType;
    void *ptrDeviceInfo;
} DEVICE_LIST, *PTR_DEVICE_LIST;

/* The OEM vendor word that asks for the FRU/CRU line. */
#define YOR_VENDOR_WORD      "YOR"
/* The option word after DISPLAY that enables the FRU/CRU line; compared
 * with case, so only these two spellings count. */
#define YORFRU_OPTION_UPPER  "YORFRU"
#define YORFRU_OPTION_LOWER  "yorfru"

/* Set by DISPLAY's argument handling when the FRU/CRU line is wanted. */
extern S32 gYORFRU;

#define MSG_ERR_GETCFG_0001 "WARNING : Unable to open the specified file %s for logging\n"
#define MSG_ERR_GETCFG_0002 "WARNING : Unable to write the specified file %s\n"
#define MSG_INFO_GETCFG_0001 "Read configuration has been initiated for controller %s\n"
#define MSG_INFO_GETCFG_0002 "NOTE : Displaying first %d devices out of %d devices found\n \n"

#define USAGE_GETCFG \
    "  keldru <controller #> DISPLAY [filename]\n" \
    "    where <controller #> is:\n" \
    "      Number between 0 and 255\n" \
    "    and optional argument [filename] is any valid filename\n" \
    "      to store output of DISPLAY cmd. Eg.dispData.txt\n"

/* A new zero-filled buffer holding the chip label of the PCI device ID,
 * "UNKNOWN" for a device ID without one; null when no memory is left.
 * The caller releases it with PalMemFree. */
CHAR *GetAdapterTypeStr(U32 PciDevId);

/* The DISPLAY handler: `keldru <controller #> DISPLAY [filename] [YORFRU]`.
 * SUCCESS only when all four sections were printed completely. */
U32 CmndGetconfig(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

/* The physical device section, to the console and to fPtr when open. */
U32 getPhysicalDriveConfig(CONTROLLER_INFO *PtrControllerInfo, PAL_FILE *fPtr);

/* Orders two DEVICE_LIST entries by enclosure, then slot. */
S32 compareDeviceEnclosureId(const void *ptrInfo1, const void *ptrInfo2);

/* Prints the OEM FRU/CRU line of one device; FALSE when its SAS device
 * page 0 could not be read. */
BOOLEAN HandleYORFru(CONTROLLER_INFO *PtrControllerInfo, QEVLIB2_DRIVER_DEVICE_INFO driverDeviceInfo,
                     QEVLIB2_HANDLE deviceHandle, PAL_FILE *fPtr);

#endif /* GETCFG_H */
