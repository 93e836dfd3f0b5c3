/*
 * Reading BIOS configuration page 2 and matching its requested boot
 * devices, as DISPLAY and keldru-report show them and the boot commands
 * compare them: a device is named by SAS WWID (an IR volume) or by
 * enclosure logical ID and slot (a disk).
 */
#ifndef BOOTMATCH_H
#define BOOTMATCH_H

#include "mytypes.h"
#include "QevLib2.h"
#include "mpi2_cnfg.h"

#define BIOS_PAGE2_TYPE    MPI2_CONFIG_PAGETYPE_BIOS
#define BIOS_PAGE2_NUMBER  2
#define BIOS_PAGE2_ADDRESS 0
#define BIOS_PAGE2_LENGTH  ((U32)sizeof(MPI2_CONFIG_PAGE_BIOS_2))

/* The page's current values, its first 112 bytes, into *PtrPage; FALSE (a
 * level-2 diagnostic) when it cannot be read. */
BOOLEAN ReadBiosPage2(PTR_QEVLIB2_HANDLE PtrAdapterHandle, MPI2_CONFIG_PAGE_BIOS_2 *PtrPage);

/* Whether a boot device of the page, with its form byte, is the volume of
 * this WWID (SAS WWID form), or lies in the enclosure of this logical ID
 * (enclosure slot form). */
BOOLEAN BootDeviceIsVolume(U8 Form, const MPI2_BIOSPAGE2_BOOT_DEVICE *PtrDevice, ZAM_UINT64 VolumeWwid);
BOOLEAN BootDeviceIsInEnclosure(U8 Form, const MPI2_BIOSPAGE2_BOOT_DEVICE *PtrDevice, ZAM_UINT64 LogicalId);

/* What a volume is to the boot firmware: the primary device is looked at
 * first, so a volume named on both sides is the primary one. */
typedef enum _BOOT_ROLE
{
    BootRoleNone      = 0,
    BootRolePrimary   = 1,
    BootRoleAlternate = 2
} BOOT_ROLE;

BOOT_ROLE VolumeBootRole(const MPI2_CONFIG_PAGE_BIOS_2 *PtrPage, ZAM_UINT64 VolumeWwid);

#endif /* BOOTMATCH_H */
