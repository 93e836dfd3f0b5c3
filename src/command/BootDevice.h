/*
 * The requested boot devices of BIOS configuration page 2: the primary and
 * the alternate device from which the adapter's boot firmware starts the
 * host. DISPLAY reads the page to show them; BOOTIR, ALTBOOTIR, BOOTENCL
 * and ALTBOOTENCL choose one and store the page in NVRAM.
 *
 * A device is named in one of two forms: by SAS WWID (an IR volume) or by
 * enclosure logical ID and slot (a disk).
 */
#ifndef BOOTDEVICE_H
#define BOOTDEVICE_H

#include "mytypes.h"
#include "QevLib2.h"
#include "BootMatch.h"
#include "ctlrinfo.h"
#include "mpi2_cnfg.h"

/* The two requested boot devices of the page. */
typedef enum _BOOT_DEVICE_SIDE
{
    BootDevicePrimary   = 0,   /* ReqBootDeviceForm, RequestedBootDevice */
    BootDeviceAlternate = 1    /* ReqAltBootDeviceForm, RequestedAltBootDevice */
} BOOT_DEVICE_SIDE;

/* The device a boot command chooses. */
typedef struct _BOOT_DEVICE_CHOICE
{
    U8 Form;                /* MPI2_BIOSPAGE2_FORM_SAS_WWID or MPI2_BIOSPAGE2_FORM_ENCLOSURE_SLOT */
    ZAM_UINT64 Identity;    /* the volume's WWID, or the logical ID of the disk's enclosure */
    U16 SlotNumber;         /* the disk's slot; enclosure slot form only */
} BOOT_DEVICE_CHOICE;

/* The argument errors of the boot commands, each printed by the command's
 * own words and followed by its usage. */
typedef enum _BOOT_ARGUMENT_ERROR
{
    BootArgumentCount   = 0,   /* not exactly one parameter */
    BootArgumentInvalid = 1    /* an Enclosure:Bay parameter without a colon */
} BOOT_ARGUMENT_ERROR;

/* Makes the chosen device this side's boot device and stores the page in
 * NVRAM. The page is read with its current values, whole, into a buffer
 * of the length the firmware reports (a page shorter than 112 bytes is a
 * failed read) and written back whole. When the other side names the same
 * device it is emptied first: that page is written to NVRAM and read back
 * from there before this side is set, so a device is never both; the
 * emptied side stays stored even when the final write fails. Failures are
 * level-3 diagnostics only. SUCCESS when the final write succeeded. */
U32 SelectBootDevice(CONTROLLER_INFO *PtrControllerInfo, BOOT_DEVICE_SIDE Side, const BOOT_DEVICE_CHOICE *PtrChoice);

#endif /* BOOTDEVICE_H */
