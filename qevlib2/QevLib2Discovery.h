/*
 * QevLib2 discovery: the adapters on every control node with their IOC
 * facts, the devices of each adapter, its RAID map (volumes, members, hot
 * spares), the volume and physical-disk records assembled from the RAID
 * pages, and the firmware's compatibility query.
 *
 * Every length a firmware, driver or device reports is checked before a
 * field is read: a page is read into a buffer at least as large as the
 * structure read from it, and a field is used only when it lies within
 * both the buffer and the page size the firmware reported. A page too
 * short for a field that is needed counts as a failed read.
 */
#ifndef QEVLIB2_DISCOVERY_H
#define QEVLIB2_DISCOVERY_H

#include "QevLib2Internal.h"

/* ------------------------------------------------------------------------
 * Walks over firmware lists. A get-next walk ascends: after its first
 * answer, every answer names a handle or number above the one it was asked
 * from. An answer that does not (the same one again, or a lower one) is a
 * failed read at that step, handled as the walk handles any failed read
 * there, so a firmware that goes round again can neither cut a list short
 * nor make a walk endless. An ascending walk ends within one step per
 * possible handle or number.
 */
#define QEVLIB2_WALK_MAX_HANDLE_STEPS   0x10000u
#define QEVLIB2_WALK_MAX_NUMBER_STEPS   0x100u

/* TRUE when the answer of a walk's step may be used: the first step's
 * answer always, a later one only above the handle or number asked from. */
static inline BOOLEAN QevLib2WalkAscends(U32 Step, U32 AskedFrom, U32 Answer)
{
    return (Step == 0 || Answer > AskedFrom) ? TRUE : FALSE;
}

/* Start values of the get-next walks. */
#define QEVLIB2_WALK_FIRST_HANDLE       0xFFFFu
#define QEVLIB2_WALK_FIRST_PHYSDISKNUM  0xFFu

/* Adapter numbers probed on each control node. */
#define QEVLIB2_ADAPTER_NUMBERS_PER_NODE  255u

/* IOC FACTS request and reply sizes. */
#define QEVLIB2_IOC_FACTS_REQUEST_LENGTH  12u
#define QEVLIB2_IOC_FACTS_REPLY_LENGTH    68u

/* FW upload of the BIOS image: reply size, piece size, the pause before
 * each piece, the timeout of each request, and the largest image accepted
 * (a PCI expansion ROM image is far smaller; a larger reported size is a
 * firmware fault, not an allocation to attempt). */
#define QEVLIB2_FW_UPLOAD_REPLY_LENGTH        24u
#define QEVLIB2_FW_UPLOAD_CHUNK_SIZE          0x10000u
#define QEVLIB2_FW_UPLOAD_TEN_MILLI_SECONDS   10000u
#define QEVLIB2_FW_UPLOAD_IO_TIMEOUT          60u
#define QEVLIB2_FW_UPLOAD_MPI20_MSG_LENGTH    36u
#define QEVLIB2_BIOS_IMAGE_MAX_SIZE           0x01000000u

/* Friendly name of a device ID missing from the device-ID table. */
#define QEVLIB2_UNKNOWN_FRIENDLY_NAME   "Unknown"
/* Description of an adapter, with its number on its control node. */
#define QEVLIB2_ADAPTER_DESCRIPTION_FMT "SAS Host %d"

/* SCSI commands of device discovery. */
#define QEVLIB2_SCSI_STATUS_GOOD              0x00
#define QEVLIB2_SCSI_OP_INQUIRY               0x12
#define QEVLIB2_SCSI_OP_READ_CAPACITY_10      0x25
#define QEVLIB2_SCSI_OP_SERVICE_ACTION_IN_16  0x9E
#define QEVLIB2_SCSI_SA_READ_CAPACITY_16      0x10
#define QEVLIB2_INQUIRY_EVPD                  0x01
#define QEVLIB2_INQUIRY_ALLOCATION_LENGTH     0xFF
#define QEVLIB2_VPD_SUPPORTED_PAGES           0x00
#define QEVLIB2_VPD_BLOCK_DEVICE_CHARACTERISTICS 0xB1
#define QEVLIB2_READ_CAPACITY_10_LENGTH       8u
#define QEVLIB2_READ_CAPACITY_16_LENGTH       32u
#define QEVLIB2_READ_CAPACITY_10_LBA_ESCAPE   0xFFFFFFFFu
#define QEVLIB2_MEDIUM_ROTATION_NON_ROTATING  0x0001
#define QEVLIB2_NOMINAL_FORM_FACTOR_MASK      0x0F

/* SAS Device page 0 DeviceInfo bits of the end devices that are listed:
 * SATA, STP, SSP, ATAPI and SEP. */
#define QEVLIB2_LISTED_DEVICE_INFO_MASK   0x00006680u

/* ------------------------------------------------------------------------
 * Bounds of firmware data.
 */

/* TRUE when Width bytes at Offset lie within Length bytes. */
static inline BOOLEAN QevLib2Holds(U32 Length, U32 Offset, U32 Width)
{
    return (Offset <= Length && Width <= Length - Offset) ? TRUE : FALSE;
}

/* TRUE when a page of Length valid bytes holds Field of Type. */
#define QEVLIB2_PAGE_HOLDS(Length, Type, Field) \
    QevLib2Holds((Length), (U32)offsetof(Type, Field), (U32)sizeof(((Type *)0)->Field))

/* The bytes of a page that can be read: what the buffer holds and what the
 * firmware said the page holds, whichever is fewer. */
static inline U32 QevLib2ValidLength(U32 BufferLength, U32 PageLength)
{
    return PageLength < BufferLength ? PageLength : BufferLength;
}

/* ------------------------------------------------------------------------
 * Adapter discovery and IOC facts.
 */

/* TRUE when the node filter of the discovery flags lets the control node
 * be opened (always TRUE without QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER). */
BOOLEAN IsControlNodeAdmitted(U32 DiscoveryFlags, const CHAR *PtrPath);

/* TRUE when the family filter of the discovery flags keeps an adapter of
 * this PCI device ID (always TRUE without QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER). */
BOOLEAN IsAdapterFamilyAdmitted(U32 DiscoveryFlags, U32 PciDeviceId);

/* Sends a fresh IOC FACTS request; copies at most 68 reply bytes and
 * stores the count in *PtrLength. PtrIocStatus may be null. */
ZAM_STATUS GetIocFacts(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                       PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                       PVOID PtrIocFacts,
                       PU32 PtrLength,
                       PTR_QEVLIB2_IOC_STATUS PtrIocStatus);

/* *PtrIsRaidFirmware: the adapter runs IR firmware with IR enabled. The
 * firmware has answered when the result is ZAM_STATUS_SUCCESS or
 * ZAM_STATUS_MPI_VERSION_TOO_OLD (then not IR); any other result is a read
 * the test needs that failed, and the answer is unknown. */
ZAM_STATUS IsRaidFirmware(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                          BOOLEAN *PtrIsRaidFirmware);

/* Removes the adapters of the flash card's chip that are not flash cards. */
ZAM_STATUS NimbraFilterAdapter(PTR_LIBRARY_EXTENSION PtrLibraryExtension);

/* The version of the BIOS image in the adapter's flash. */
ZAM_STATUS GetFlashBiosVersion(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                               PU32 PtrBiosVersion);

/* One FW upload request; *PtrReplyLength in: the reply buffer's size,
 * out: the reply bytes copied. PtrIocStatus may be null. */
ZAM_STATUS DoFirmwareUpload(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                            PVOID PtrBuffer,
                            U32 Length,
                            U32 ImageOffset,
                            U8 ImageType,
                            PVOID PtrReply,
                            PU32 PtrReplyLength,
                            PTR_QEVLIB2_IOC_STATUS PtrIocStatus);
ZAM_STATUS DoMPI25FirmwareUpload(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 PVOID PtrBuffer,
                                 U32 Length,
                                 U32 ImageOffset,
                                 U8 ImageType,
                                 PVOID PtrReply,
                                 PU32 PtrReplyLength,
                                 PTR_QEVLIB2_IOC_STATUS PtrIocStatus);

/* The version carried by a PCI expansion-ROM image of ImageSize bytes;
 * 0 for an image that is not a versioned BIOS image or whose structures
 * do not lie within it. */
U32 ExtractBiosVersion(const U8 *PtrImage, U32 ImageSize);

/* Fills the power and PCIe fields of the adapter record from IO Unit
 * page 7; failures leave them unchanged. */
void GetAdapterPMInfo(PTR_ADAPTER_ENTRY PtrAdapterEntry);

/* ------------------------------------------------------------------------
 * Device discovery.
 */
ZAM_STATUS DiscoverDeviceMap(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                             PTR_QEVLIB2_HANDLE PtrAdapterHandle);
ZAM_STATUS GetDeviceDriverInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_DEVICE_ENTRY PtrDeviceEntry,
                               PTR_ADAPTER_ENTRY PtrAdapterEntry);
ZAM_STATUS FilterPhysDisks(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_ADAPTER_ENTRY PtrAdapterEntry);

/* TRUE when the adapter's firmware is a SAS product (IOC FACTS ProductID). */
BOOLEAN IsSasProduct(PTR_ADAPTER_ENTRY PtrAdapterEntry);

/* SAS Device page 0 in the given form (QEVLIB2_SAS_DEVICE_PAGE0_FORM_*)
 * into a zeroed page; a page too short for DeviceInfo counts as a failed
 * read. */
ZAM_STATUS ReadSasDevicePage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                              U32 Form,
                              U16 DevHandle,
                              MPI2_CONFIG_PAGE_SAS_DEV_0 *PtrPage);

/* The four power-management fields of a RAID physical disk's driver
 * device information, for the device handle in its InternalDevHandle. */
void GetPhysDevicePMInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                         PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                         PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo);

/* Detaches a disk or volume from the operating system before the RAID
 * configuration takes it away. The operating system keeps its own view of
 * the devices: nothing to do, and the result is success. */
ZAM_STATUS RemoveDeviceFromOS(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_DEVICE_ENTRY PtrDeviceEntry);

/* One SCSI command with data in to a device or RAID physical disk, with a
 * zeroed record and a zeroed data buffer. *PtrScsiStatus receives the SCSI
 * status when the command reached the device. */
ZAM_STATUS SendDiscoveryScsiCommand(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_QEVLIB2_HANDLE PtrHandle,
                                    const U8 *PtrCdb,
                                    U8 CdbLength,
                                    PU8 PtrData,
                                    U32 DataLength,
                                    PU8 PtrScsiStatus);

/* Capacity facts from READ CAPACITY (10), and (16) when the 10-byte form
 * reports the escape address; the command must end GOOD. */
ZAM_STATUS ReadDeviceCapacity(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              PTR_QEVLIB2_HANDLE PtrHandle,
                              PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo);

/* The standard INQUIRY data; the command must end GOOD. */
ZAM_STATUS ReadStandardInquiry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrHandle,
                               PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo);

/* The unit serial number from VPD page 0x80 and the identifier from VPD
 * page 0x83. Either is optional: a device without it keeps the field
 * empty, so neither reports a failure. */
void ReadSerialNumber(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                      PTR_QEVLIB2_HANDLE PtrHandle,
                      PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo);
void ReadDeviceIdentifier(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrHandle,
                          PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo);

/* Rotation rate and form factor from VPD page 0xB1, when VPD page 0x00
 * lists it. */
ZAM_STATUS ReadDeviceCharacteristics(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrHandle,
                                     PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo);

/* TRUE when VPD page 0x00 data of DataLength bytes lists PageCode. */
BOOLEAN VpdPageListed(const U8 *PtrSupportedPages, U32 DataLength, U8 PageCode);

/* ------------------------------------------------------------------------
 * RAID map and volume records.
 */
ZAM_STATUS DiscoverRaidMap(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle);
ZAM_STATUS GetRaidVolumeInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                             PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                             U32 RaidVolumeIndex,
                             PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                             BOOLEAN UseVolumeIndex,
                             PTR_QEVLIB2_RAID_VOLUME_INFO PtrRaidVolumeInfo,
                             PU32 PtrRaidVolumeInfoSize);
/* The whole record of the volume of a handle, zero-filled first. */
ZAM_STATUS ReadRaidVolumeInfoByHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                      PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                      PTR_QEVLIB2_RAID_VOLUME_INFO PtrRaidVolumeInfo);
ZAM_STATUS GetRaidVolumeConfig(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                               PTR_QEVLIB2_RAID_VOLUME_CONFIG PtrConfig,
                               U32 ConfigSize);
ZAM_STATUS GetRaidVolumeStatus(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                               PTR_QEVLIB2_RAID_VOLUME_STATUS PtrStatus);
ZAM_STATUS GetDeviceAssociatedToVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                       PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                       PTR_DEVICE_ENTRY *PtrPtrDeviceEntry);

/* Reads a volume's RAID Volume page 0 by its handle through a size probe;
 * *PtrPtrPage receives the buffer (freed by the caller) and *PtrValid its
 * bytes that can be read. A page too short for InactiveStatus counts as a
 * failed read and leaves no buffer. */
ZAM_STATUS ReadVolumePage0(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                           PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                           PU8 *PtrPtrPage,
                           PU32 PtrValid);

/* The volume type of the public record for an MPI VolumeType. */
QEVLIB2_RAID_VOLUME_TYPE TranslateMpiVolumeType(U8 MpiVolumeType);

/* Fills a volume status record from the VolumeState and VolumeStatusFlags
 * of RAID Volume page 0 (the progress fields are left as they are). */
void FillRaidVolumeStatusFlags(PTR_QEVLIB2_RAID_VOLUME_STATUS PtrStatus,
                               U8 VolumeState,
                               U32 VolumeStatusFlags);

/* ------------------------------------------------------------------------
 * RAID physical-disk records.
 */
ZAM_STATUS GetRaidPhysDiskInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                               U32 RaidPhysDiskIndex,
                               PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                               BOOLEAN UsePhysDiskIndex,
                               PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                               PU32 PtrRaidPhysDiskInfoSize);
ZAM_STATUS GetRaidHotSpareInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                               U32 HotSpareIndex,
                               PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                               BOOLEAN UseHotSpareIndex,
                               PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                               PU32 PtrRaidPhysDiskInfoSize);
ZAM_STATUS GetRaidPhysDiskConfig(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 U8 PhysDiskNum,
                                 PTR_QEVLIB2_RAID_PHYSDISK_CONFIG PtrConfig,
                                 U32 ConfigSize);
ZAM_STATUS GetRaidPhysDiskStatus(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 U8 PhysDiskNum,
                                 PTR_QEVLIB2_RAID_PHYSDISK_STATUS PtrStatus,
                                 U32 StatusSize);
ZAM_STATUS GetRaidPhysDiskDriverInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo,
                                     PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                                     U32 InfoSize);

/* Reads RAID Physical Disk page 0 of PhysDiskNum, or of the next disk
 * after it when GetNext is set, into a zeroed page; a page too short for
 * its fields up to BlockSize counts as a failed read. */
ZAM_STATUS ReadPhysDiskPage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, BOOLEAN GetNext, U8 PhysDiskNum,
                             MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 *PtrPage);

/* Fills a physical-disk status record from RAID Physical Disk page 0. */
void FillRaidPhysDiskStatus(PTR_QEVLIB2_RAID_PHYSDISK_STATUS PtrStatus,
                            const MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 *PtrPage);

/* Usable paths (neither invalid nor broken) of RAID Physical Disk page 1
 * with ValidLength bytes: only the paths that lie within them count. */
U8 CountUsablePhysDiskPaths(const MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1 *PtrPage, U32 ValidLength);

/* ------------------------------------------------------------------------
 * Firmware compatibility query.
 */
ZAM_STATUS CheckRaidCompatibility(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                  PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                  PTR_QEVLIB2_RAID_COMPATIBILITY_REQUEST PtrRaidCompatRequest,
                                  PTR_QEVLIB2_RAID_COMPATIBILITY_REPLY PtrRaidCompatReply);

#endif /* QEVLIB2_DISCOVERY_H */
