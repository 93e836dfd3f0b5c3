/*
 * What DISPLAY and keldru-report read and take of a device or volume
 * beside its record: the fields of the standard inquiry data, the
 * peripheral device type, the protocol from SAS device page 0, and the
 * protection information the firmware's compatibility query reports.
 * Nothing here prints but level-3 diagnostics.
 */
#ifndef DEVICEFACTS_H
#define DEVICEFACTS_H

#include "mytypes.h"
#include "QevLib2.h"

/* Fields of the standard inquiry data. */
#define INQUIRY_VENDOR_OFFSET        8
#define INQUIRY_VENDOR_LENGTH        8
#define INQUIRY_PRODUCT_OFFSET       16
#define INQUIRY_PRODUCT_LENGTH       16
#define INQUIRY_REVISION_OFFSET      32
#define INQUIRY_REVISION_LENGTH      4
#define INQUIRY_SERIAL_OFFSET        36
#define SERIAL_NUMBER_CHARACTERS     20
#define INQUIRY_SATA_FRU_OFFSET      74
#define INQUIRY_SATA_FRU_LENGTH      8
#define INQUIRY_SAS_FRU_OFFSET       114
#define INQUIRY_SAS_FRU_LENGTH       12

/* Code sets of a device's GUID. */
#define GUID_CODE_SET_BINARY  1
#define GUID_CODE_SET_ASCII   2

/* The peripheral device type of the device's inquiry data (the low five
 * bits of its first byte). */
U8 DevicePeripheralType(const QEVLIB2_DRIVER_DEVICE_INFO *PtrDriverInfo);

/* A disk: QevLib2DeviceTypeDisk or a host-managed zoned disk
 * (Qevlib2DeviceTypeSMRDisk). */
BOOLEAN IsDiskPeripheralType(U8 PeripheralType);

/* Whether a device record names a slot: no enclosure has handle 0, so the
 * host's device of a volume and a member the firmware no longer finds
 * (enclosure 0, slot 0) are at none. */
BOOLEAN DeviceHasLocation(const QEVLIB2_DRIVER_DEVICE_INFO *PtrDriverInfo);

/* The enclosure and slot of the device a volume member without a slot in
 * its record is attached to, as SAS device page 0 of its device handle
 * reports them (the library leaves a member offline for any reason but a
 * request without its location). FALSE for a member offline as missing,
 * whatever the pages answer, and when the page cannot be read or names no
 * enclosure. */
BOOLEAN ReadAttachedSlot(PTR_QEVLIB2_HANDLE PtrAdapterHandle, const QEVLIB2_RAID_PHYSDISK_INFO *PtrMember,
                         U16 *PtrEnclosure, U16 *PtrSlot);

/* The state DISPLAY gives a device that is neither a member nor a hot
 * spare: a device other than a disk stands by; a disk of 512 or 4096
 * bytes a block is ready, any other disk available. */
typedef enum _BARE_DEVICE_STATE
{
    BareDeviceStandby   = 0,
    BareDeviceReady     = 1,
    BareDeviceAvailable = 2
} BARE_DEVICE_STATE;

BARE_DEVICE_STATE BareDeviceState(const QEVLIB2_DRIVER_DEVICE_INFO *PtrDriverInfo);

/* The background operation STATUS shows for a volume: several flags may be
 * set at once, and the first of this order is the one shown. */
typedef enum _VOLUME_OPERATION
{
    VolumeOperationNone              = 0,
    VolumeOperationResync            = 1,
    VolumeOperationConsistencyCheck  = 2,
    VolumeOperationCapacityExpansion = 3,
    VolumeOperationBackgroundInit    = 4
} VOLUME_OPERATION;

VOLUME_OPERATION CurrentVolumeOperation(const QEVLIB2_RAID_VOLUME_STATUS *PtrStatus);

/* DeviceInfo of a device's SAS device page 0, 0 when the page cannot be
 * read; the library's status. */
ZAM_STATUS ReadSasDeviceInfo(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U16 DevHandle, U32 *PtrDeviceInfo);

/* The protocol a device's SAS device page 0 reports. */
typedef enum _DEVICE_PROTOCOL
{
    DeviceProtocolUndetermined = 0,   /* the page could not be read, or reports nothing */
    DeviceProtocolSas          = 1,
    DeviceProtocolSata         = 2    /* a SATA device or an STP target */
} DEVICE_PROTOCOL;

DEVICE_PROTOCOL ReadDeviceProtocol(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U16 DevHandle);

/* A volume's or device's protection information, as the firmware's
 * compatibility query about the object alone reports it. */
typedef struct _PI_ATTRIBUTES
{
    BOOLEAN Supported;
    BOOLEAN Enabled;     /* only ever TRUE when supported */
} PI_ATTRIBUTES;

/* The library's status of the query; *PtrPi is all FALSE when it fails. */
ZAM_STATUS ReadPiAttributes(PTR_QEVLIB2_HANDLE PtrAdapterHandle, QEVLIB2_HANDLE ObjectHandle, PI_ATTRIBUTES *PtrPi);

#endif /* DEVICEFACTS_H */
