/*
 * QevLib2 configuration pages: the library's one path for reading and
 * writing MPI configuration pages. A read asks for the page header first,
 * to learn the page length, then reads the page; a write does the same
 * header step and then writes the caller's page.
 */
#ifndef QEVLIB2_CONFIG_H
#define QEVLIB2_CONFIG_H

#include "QevLib2Internal.h"

/* Size of the page header at the start of every page and at offset 20 of
 * the CONFIG request and reply: version, length in words, number, type. */
#define QEVLIB2_CONFIG_PAGE_HEADER_LENGTH  4

/* Timeout of every CONFIG request. */
#define QEVLIB2_CONFIG_IO_TIMEOUT          28

/* Address forms of SAS Device page 0 accepted by its getter. */
#define QEVLIB2_SAS_DEVICE_PAGE0_FORM_GET_NEXT_HANDLE  0
#define QEVLIB2_SAS_DEVICE_PAGE0_FORM_HANDLE           2

/* One CONFIG request. PtrPageHeader points to the 4-byte page header (in:
 * sent; out: the reply's on success), PtrExtPageLength to the extended page
 * length in words (likewise). Read actions use the buffer as data in, other
 * actions as data out; the header action sends no buffer. */
ZAM_STATUS PerformConfigAction(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                               U8 MpiAction,
                               PU8 PtrPageHeader,
                               U32 PageAddress,
                               U8 ExtPageType,
                               PU16 PtrExtPageLength,
                               PVOID PtrBuffer,
                               U32 BufferLength);

/* Behind QevLib2ConfigGetPage and QevLib2ConfigSetPage. */
ZAM_STATUS ReadConfigPage(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                          U32 PageAddress,
                          U8 PageType,
                          U8 PageNumber,
                          U8 ExtPageType,
                          QEVLIB2_CONFIG_ACTION ConfigAction,
                          PU8 PtrPageBuffer,
                          PU32 PtrPageBufferLength);
ZAM_STATUS WriteConfigPage(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                           U32 PageAddress,
                           U8 PageType,
                           U8 PageNumber,
                           U8 ExtPageType,
                           QEVLIB2_CONFIG_ACTION ConfigAction,
                           PU8 PtrPageBuffer,
                           PU32 PtrPageBufferLength);

/* ------------------------------------------------------------------------
 * Page-specific getters: ReadConfigPage on the library's state record with
 * the page's identity and address. Like ReadConfigPage, the length
 * receives the page size.
 */
ZAM_STATUS QevLib2ConfigGetIoUnitPage1(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                       PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction);
ZAM_STATUS QevLib2ConfigGetIoUnitPage7(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                       PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction);
ZAM_STATUS QevLib2ConfigGetIocPage6(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                    PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction);
ZAM_STATUS QevLib2ConfigGetManufacturingPage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                              PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction);
ZAM_STATUS QevLib2ConfigGetManufacturingPage4(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                              PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction);

/* RAID Volume page 0 / 1. ByHandle clear: *PtrDevHandle as is (get next
 * after that handle). ByHandle set with a volume handle: that volume's
 * device handle, sent to the volume's own adapter. ByHandle set without a
 * volume handle: *PtrDevHandle by handle. */
ZAM_STATUS QevLib2ConfigGetRaidVolumePage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                           PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                           BOOLEAN ByHandle, PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                           PU16 PtrDevHandle);
ZAM_STATUS QevLib2ConfigGetRaidVolumePage1(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                           PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                           BOOLEAN ByHandle, PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                           PU16 PtrDevHandle);

/* RAID Physical Disk page 0 / 1. ByHandle set with a physical-disk handle:
 * that disk's device handle. Otherwise by PhysDiskNum, or the next disk
 * after PhysDiskNum when GetNext is set. */
ZAM_STATUS QevLib2ConfigGetRaidPhysDiskPage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                             PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                             BOOLEAN ByHandle, PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                                             BOOLEAN GetNext, U8 PhysDiskNum);
ZAM_STATUS QevLib2ConfigGetRaidPhysDiskPage1(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                             PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                             BOOLEAN ByHandle, PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                                             BOOLEAN GetNext, U8 PhysDiskNum);

/* RAID Configuration page 0 at the caller's page address. */
ZAM_STATUS QevLib2ConfigGetRaidConfigPage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                           PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                           U32 PageAddress);

/* SAS Device page 0. Form 0: the next device after DevHandle; form 2: the
 * device DevHandle; any other form: ZAM_STATUS_CONFIG_INVALID_ADDRESS_FORM,
 * nothing sent. */
ZAM_STATUS QevLib2ConfigGetSasDevicePage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                          PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                          U32 Form, U16 DevHandle);

/* SAS Enclosure page 0: the next enclosure after EnclosureHandle when
 * GetNext is set, else that enclosure. */
ZAM_STATUS QevLib2ConfigGetSasEnclosurePage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                             PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                             BOOLEAN GetNext, U16 EnclosureHandle);

/* SAS PHY page 0 by PHY table index when ByIndex is set, else by PHY
 * number. */
ZAM_STATUS QevLib2ConfigGetSasPhyPage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                       PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                       BOOLEAN ByIndex, U16 TableIndex, U8 PhyNumber);

#endif /* QEVLIB2_CONFIG_H */
