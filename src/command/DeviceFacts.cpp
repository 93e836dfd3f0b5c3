/*
 * A device's and a volume's facts beside their records; see DeviceFacts.h.
 */
#include "DeviceFacts.h"

#include "Walk.h"
#include "keldru.h"
#include "mpi2_cnfg.h"
#include "mpi2_raid.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

// Answers questions about one device or volume, partly from records the caller holds and partly by
// asking the controller. The record tests only look at their argument. The others read SAS device
// page 0 by device handle or send a compatibility query, and log a failure at detail level. No
// state is kept between calls, so their order does not matter.
U8 DevicePeripheralType(const QEVLIB2_DRIVER_DEVICE_INFO *PtrDriverInfo)
{
    return PtrDriverInfo->inquiryData.AsBytes[0] & QEVLIB2_INQUIRY_DEVICE_TYPE_MASK;
}

BOOLEAN IsDiskPeripheralType(U8 PeripheralType)
{
    return (PeripheralType == QevLib2DeviceTypeDisk || PeripheralType == Qevlib2DeviceTypeSMRDisk) ? TRUE : FALSE;
}

BOOLEAN DeviceHasLocation(const QEVLIB2_DRIVER_DEVICE_INFO *PtrDriverInfo)
{
    return (PtrDriverInfo->EnclosureNum != 0) ? TRUE : FALSE;
}

BOOLEAN ReadAttachedSlot(PTR_QEVLIB2_HANDLE PtrAdapterHandle, const QEVLIB2_RAID_PHYSDISK_INFO *PtrMember,
                         U16 *PtrEnclosure, U16 *PtrSlot)
{
    const QEVLIB2_RAID_PHYSDISK_STATUS *status = &PtrMember->RaidPhysDiskStatus;
    // Settled before any read, so a page that still answers for the old handle cannot give a
    // missing member a slot.
    if (status->PhysDiskState == QevLib2PhysDiskStateOffline &&
        status->PhysDiskOfflineReason == QevLib2PhysDiskOfflineMissing)
    {
        return FALSE;
    }
    MPI2_CONFIG_PAGE_SAS_DEV_0 page;
    ZAM_STATUS read = ReadAdapterPage(PtrAdapterHandle,
                                      MPI2_SAS_DEVICE_PGAD_FORM_HANDLE | PtrMember->DriverDeviceInfo.InternalDevHandle,
                                      MPI2_CONFIG_PAGETYPE_EXTENDED, 0, MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE, &page,
                                      sizeof(page));
    // A page read well but with enclosure handle 0 also counts as no slot, so the status logged
    // here may be success. On either FALSE return both outputs stay unwritten.
    if (read != ZAM_STATUS_SUCCESS || page.EnclosureHandle == 0)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: no slot for the device of handle %d, QEVLIB Status = %#010x\n",
                      PROGRAM_NAME_ERR, (S32)PtrMember->DriverDeviceInfo.InternalDevHandle, (U32)read);
        return FALSE;
    }
    *PtrEnclosure = page.EnclosureHandle;
    *PtrSlot = page.Slot;
    return TRUE;
}

BARE_DEVICE_STATE BareDeviceState(const QEVLIB2_DRIVER_DEVICE_INFO *PtrDriverInfo)
{
    // The type is tested before the block size, so a device other than a disk is on standby even
    // at 512 bytes a block. A disk of 520 bytes a block matches neither size and is available.
    if (!IsDiskPeripheralType(DevicePeripheralType(PtrDriverInfo)))
    {
        return BareDeviceStandby;
    }
    return (PtrDriverInfo->BytesPerBlock == 512 || PtrDriverInfo->BytesPerBlock == 4096) ? BareDeviceReady
                                                                                          : BareDeviceAvailable;
}

VOLUME_OPERATION CurrentVolumeOperation(const QEVLIB2_RAID_VOLUME_STATUS *PtrStatus)
{
    // The order of the tests is the priority: with a consistency check and a background init both
    // flagged, the check is returned and the init is not reported.
    if (PtrStatus->ResyncInProgress)
    {
        return VolumeOperationResync;
    }
    if (PtrStatus->ConsistencyCheckInProgress)
    {
        return VolumeOperationConsistencyCheck;
    }
    if (PtrStatus->OnlineCapacityExpansionInProgress)
    {
        return VolumeOperationCapacityExpansion;
    }
    if (PtrStatus->BackgroundInitInProgress)
    {
        return VolumeOperationBackgroundInit;
    }
    return VolumeOperationNone;
}

ZAM_STATUS ReadSasDeviceInfo(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U16 DevHandle, U32 *PtrDeviceInfo)
{
    MPI2_CONFIG_PAGE_SAS_DEV_0 page;
    // The output is set on success and failure alike, so a caller may drop the status and test for
    // 0, as ReadDeviceProtocol does.
    ZAM_STATUS status = ReadAdapterPage(PtrAdapterHandle, MPI2_SAS_DEVICE_PGAD_FORM_HANDLE | DevHandle,
                                        MPI2_CONFIG_PAGETYPE_EXTENDED, 0, MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE, &page,
                                        sizeof(page));
    *PtrDeviceInfo = (status == ZAM_STATUS_SUCCESS) ? page.DeviceInfo : 0;
    if (status != ZAM_STATUS_SUCCESS)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: SAS device page 0 of handle %d not read, QEVLIB Status = %#010x\n",
                      PROGRAM_NAME_ERR, (S32)DevHandle, (U32)status);
    }
    return status;
}

DEVICE_PROTOCOL ReadDeviceProtocol(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U16 DevHandle)
{
    U32 deviceInfo = 0;
    (void)ReadSasDeviceInfo(PtrAdapterHandle, DevHandle, &deviceInfo);
    // Zero covers both a failed read and a page with no bits set.
    if (deviceInfo == 0)
    {
        return DeviceProtocolUndetermined;
    }
    return (deviceInfo & (MPI2_SAS_DEVICE_INFO_SATA_DEVICE | MPI2_SAS_DEVICE_INFO_STP_TARGET)) ? DeviceProtocolSata
                                                                                              : DeviceProtocolSas;
}

ZAM_STATUS ReadPiAttributes(PTR_QEVLIB2_HANDLE PtrAdapterHandle, QEVLIB2_HANDLE ObjectHandle, PI_ATTRIBUTES *PtrPi)
{
    QEVLIB2_RAID_COMPATIBILITY_REQUEST request;
    QEVLIB2_RAID_COMPATIBILITY_REPLY   reply;
    PalMemSet(&request, 0, sizeof(request));
    PalMemSet(&reply, 0, sizeof(reply));
    // Cleared before the query, so the early return on failure leaves both flags FALSE.
    PalMemSet(PtrPi, 0, sizeof(*PtrPi));
    // Points at this function's own copy of the handle, so the request must not outlive the call.
    request.PtrSourceDeviceHandle    = &ObjectHandle;
    request.PtrCandidateDeviceHandle = 0;
    request.ReportSourceInfo         = TRUE;

    ZAM_STATUS status = PalMpiCheckRaidCompatibility(PtrAdapterHandle, &request, &reply);
    if (status != ZAM_STATUS_SUCCESS)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: compatibility query failed, QEVLIB Status = %#010x\n",
                      PROGRAM_NAME_ERR, (U32)status);
        return status;
    }
    PtrPi->Supported = (reply.OEMSpecificAttributes & MPI2_RAID_COMPAT_OEMATTRIB_PI_SUPPORTED) ? TRUE : FALSE;
    // An enabled bit reported without the supported bit gives FALSE.
    PtrPi->Enabled = (PtrPi->Supported && (reply.OEMSpecificAttributes & MPI2_RAID_COMPAT_OEMATTRIB_PI_ENABLED))
                         ? TRUE : FALSE;
    return status;
}
