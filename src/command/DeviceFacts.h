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
