/*
 * BIOS page 2's reader and boot-device matches; see BootMatch.h.
 */
#include "BootMatch.h"

#include "Walk.h"
#include "keldru.h"
#include "pal.h"

BOOLEAN ReadBiosPage2(PTR_QEVLIB2_HANDLE PtrAdapterHandle, MPI2_CONFIG_PAGE_BIOS_2 *PtrPage)
{
    ZAM_STATUS status = ReadAdapterPage(PtrAdapterHandle, BIOS_PAGE2_ADDRESS, BIOS_PAGE2_TYPE, BIOS_PAGE2_NUMBER, 0,
                                        PtrPage, sizeof(*PtrPage));
    if (status != ZAM_STATUS_SUCCESS)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: BIOS page 2 not read, QEVLIB Status = %#010x\n",
                      PROGRAM_NAME_ERR, (U32)status);
        return FALSE;
    }
    return TRUE;
}

BOOLEAN BootDeviceIsVolume(U8 Form, const MPI2_BIOSPAGE2_BOOT_DEVICE *PtrDevice, ZAM_UINT64 VolumeWwid)
{
    return (Form == MPI2_BIOSPAGE2_FORM_SAS_WWID && U64ToZAM_UINT64(PtrDevice->SasWwid.SASAddress) == VolumeWwid)
               ? TRUE : FALSE;
}

BOOLEAN BootDeviceIsInEnclosure(U8 Form, const MPI2_BIOSPAGE2_BOOT_DEVICE *PtrDevice, ZAM_UINT64 LogicalId)
{
    return (Form == MPI2_BIOSPAGE2_FORM_ENCLOSURE_SLOT &&
            U64ToZAM_UINT64(PtrDevice->EnclosureSlot.EnclosureLogicalID) == LogicalId) ? TRUE : FALSE;
}

BOOT_ROLE VolumeBootRole(const MPI2_CONFIG_PAGE_BIOS_2 *PtrPage, ZAM_UINT64 VolumeWwid)
{
    if (BootDeviceIsVolume(PtrPage->ReqBootDeviceForm, &PtrPage->RequestedBootDevice, VolumeWwid))
    {
        return BootRolePrimary;
    }
    if (BootDeviceIsVolume(PtrPage->ReqAltBootDeviceForm, &PtrPage->RequestedAltBootDevice, VolumeWwid))
    {
        return BootRoleAlternate;
    }
    return BootRoleNone;
}
