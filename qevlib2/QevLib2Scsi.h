/*
 * QevLib2 SCSI and SATA passthrough: SCSI commands to exposed devices
 * (SCSI IO request) and to volume members and hot spares the host does not
 * see (RAID SCSI IO passthrough), ATA commands to SATA disks, and the
 * device identity read through them: the unit serial number (VPD page
 * 0x80) and the device identifier (VPD page 0x83).
 */
#ifndef QEVLIB2_SCSI_H
#define QEVLIB2_SCSI_H

#include "QevLib2Internal.h"

/* Attempts of one SCSI command answered with CHECK CONDITION or UNIT
 * ATTENTION. */
#define QEVLIB2_SCSI_ATTEMPTS         3

/* Allocation length of the VPD INQUIRYs and the size of their data. */
#define QEVLIB2_VPD_DATA_LENGTH       255

/* Longest unit serial number taken from VPD page 0x80. */
#define QEVLIB2_VPD80_MAX_SERIAL      128

/* One SCSI command to a device (handle kind device) or a RAID physical
 * disk (kind physical disk), attempted again while the device answers
 * CHECK CONDITION or UNIT ATTENTION, three attempts in all. A handle of
 * any other kind is ZAM_STATUS_INVALID_HANDLE. */
ZAM_STATUS SendScsiPassthru(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            PTR_QEVLIB2_HANDLE PtrHandle,
                            PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru);

/* Device form: an MPI SCSI IO request to an exposed device. */
ZAM_STATUS SendLinuxScsiPassthru(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrHandle,
                                 PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru);
ZAM_STATUS SendMpi25ScsiPassthru(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrHandle,
                                 PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru);

/* Physical-disk form: an MPI RAID SCSI IO passthrough to a volume member
 * or hot spare. */
ZAM_STATUS SendMpiRaidScsiPassthru(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrHandle,
                                   PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru);
ZAM_STATUS SendMpi25RaidScsiPassthru(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrHandle,
                                     PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru);

/* Behind QevLib2SendSataPassthrough. */
ZAM_STATUS SendSataRequest(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                           PTR_QEVLIB2_SATA_PASSTHRU PtrSataPassthru);

/* The device's unit serial number, trimmed of leading and trailing
 * spaces. On success *PtrPtrSerialNumber is a new NUL-terminated buffer
 * (the caller frees it with Portable_QevLib2Free) and *PtrLength its
 * length; otherwise null and 0. */
ZAM_STATUS GetVpd80SerialNumber(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrHandle,
                                PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru,
                                PCHAR *PtrPtrSerialNumber,
                                PU32 PtrLength);

/* The device identifier from VPD page 0x83. On success *PtrPtrGuid is a
 * new buffer of *PtrGuidLength (1 to 32) designator bytes, freed by the
 * caller with Portable_QevLib2Free, and *PtrCodeSet its code set;
 * otherwise null and 0. */
ZAM_STATUS GetGuidForConnectedDrives(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrHandle,
                                     PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru,
                                     PU8 *PtrPtrGuid,
                                     PU32 PtrGuidLength,
                                     PU8 PtrCodeSet);

/* Chooses the identifier among the designation descriptors of a VPD page
 * 0x83 of DataLength bytes: NAA first, else the last EUI-64, else the last
 * T10 vendor identification, logical-unit descriptors only. */
ZAM_STATUS EncodeScsiPage83(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            const U8 *PtrPageData,
                            U32 DataLength,
                            PU8 *PtrPtrGuid,
                            PU32 PtrGuidLength,
                            PU8 PtrCodeSet);

/* Removes leading and trailing spaces (0x20 only) in place; null is
 * ignored. */
void TrimString(PCHAR PtrString);

#endif /* QEVLIB2_SCSI_H */
