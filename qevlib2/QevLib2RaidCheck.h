/*
 * QevLib2 RAID compatibility checks: before a volume is created or a disk
 * becomes a hot spare, the proposal is checked against the controller's
 * limits and capabilities and the disks against each other. Every refusal
 * is one entry (a reason code with its sub-status) in the caller's
 * command status record.
 *
 * Each check returns ZAM_STATUS_SUCCESS when it refused nothing; a check
 * that recorded a refusal returns what recording yields
 * (ZAM_STATUS_RAID_CREATE_FAILED, or ZAM_STATUS_BUFFER_FULL when the
 * entry did not fit), the PI and compatibility checks ZAM_STATUS_FAILED;
 * a lookup or page-read failure is returned as it came.
 */
#ifndef QEVLIB2_RAID_CHECK_H
#define QEVLIB2_RAID_CHECK_H

#include "QevLib2Internal.h"
#include "mpi2_cnfg.h"

/* Records one entry. A null record yields ZAM_STATUS_RAID_CREATE_FAILED
 * and records nothing, a record whose Size is below its own size
 * ZAM_STATUS_INSUFFICIENT_BUFFER, a full record ZAM_STATUS_BUFFER_FULL.
 * Otherwise the entry is appended and the result is
 * ZAM_STATUS_RAID_CREATE_FAILED: recording a refusal is a refusal. */
ZAM_STATUS AddRaidCommandStatus(PTR_QEVLIB2_RAID_COMMAND_STATUS PtrCommandStatus,
                                QEVLIB2_RAID_COMSTATUS_VAL StatusValue,
                                U32 SubStatus);

/* Describes why the firmware called a candidate incompatible with a
 * source (both replies of the compatibility query) and records code 26
 * with the differences. PiSelector 0 compares the PI attributes always,
 * 1 only while PI is enabled without PI mixing. */
ZAM_STATUS AddRaidIncompatStatus(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 const QEVLIB2_RAID_COMPATIBILITY_REPLY *PtrSourceReply,
                                 const QEVLIB2_RAID_COMPATIBILITY_REPLY *PtrCandidateReply,
                                 PTR_QEVLIB2_RAID_COMMAND_STATUS PtrCommandStatus,
                                 U32 PiSelector);

/* ------------------------------------------------------------------------
 * Controller settings the checks read, always the current values. A page
 * too short for the fields the checks use counts as a failed read.
 */
ZAM_STATUS ReadIocPage6(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                        MPI2_CONFIG_PAGE_IOC_6 *PtrPage);
ZAM_STATUS ReadManufacturingPage4(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                  MPI2_CONFIG_PAGE_MAN_4 *PtrPage);
ZAM_STATUS ReadManufacturingPage10(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                   IOC_CONFIG_PAGE_MFG_PAGE_10 *PtrPage);

/* The counts of the active RAID configuration; all 0 when there is none. */
typedef struct _RAID_CONFIG_COUNTS
{
    U32 NumHotSpares;
    U32 NumPhysDisks;   /* volume members */
    U32 NumVolumes;
} RAID_CONFIG_COUNTS, *PTR_RAID_CONFIG_COUNTS;

ZAM_STATUS ReadRaidConfigCounts(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                PTR_RAID_CONFIG_COUNTS PtrCounts);

/* The refusal word of code 1 for a disk: the refusal code with the disk's
 * bus and target (8 bits each), or the code alone without an entry. */
U32 RaidDiskRefusalWord(PTR_DEVICE_ENTRY PtrDeviceEntry, U32 RefusalCode);

/* ------------------------------------------------------------------------
 * The checks of a proposed volume, in the order creation runs them. The
 * request's disks are PhysDisk[0 .. NumPhysDisks - 1], each a device
 * handle; NumPhysDisks is at most QEVLIB2_MAX_PHYS_DISKS.
 */

/* Members and hot spares of the configuration against MaxPhysDisks. */
ZAM_STATUS CheckMaxNumberConfigDisksLimit(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                          PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                          PTR_QEVLIB2_RAID_COMMAND_STATUS PtrCommandStatus);
/* Volumes of the configuration against MaxVolumes. */
ZAM_STATUS CheckMaxNumberVolumesLimit(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                      PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                      PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest);
/* Every disk is a device of this adapter. */
ZAM_STATUS CheckDevicesOnSameAdapter(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                     PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest);
/* With EnablePI: the controller offers PI and every disk supports it. */
ZAM_STATUS CheckPIStatus(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                         PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                         PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest);
/* IOC page 6 offers the volume type. */
ZAM_STATUS DoesAdapterSupportRequestedRaidLevel(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                                PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                                PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest);
/* Whether a disk holds partitions; none is reported on this platform.
 * The lookup's failure is returned. */
ZAM_STATUS DoesDiskHavePartition(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrDiskHandle,
                                 BOOLEAN *PtrHasPartitions);
/* One disk may serve in a volume or as a hot spare: a direct-access
 * device of LUN 0 with a usable block size and a fixed medium. */
ZAM_STATUS CheckIfRaidDevValid(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                               PTR_QEVLIB2_HANDLE PtrDiskHandle,
                               PTR_QEVLIB2_RAID_COMMAND_STATUS PtrCommandStatus);
/* 512-byte blocks, or 4096 where the controller takes them. */
ZAM_STATUS CheckBlockSizeCompatible(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                    PTR_DEVICE_ENTRY PtrDeviceEntry,
                                    PTR_QEVLIB2_RAID_COMMAND_STATUS PtrCommandStatus);
/* 4096 when the controller takes 4K-sector disks, else (also when a page
 * cannot be read) 512. */
U32 CheckMaxSupportedIOCBlockSize(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                  PTR_QEVLIB2_HANDLE PtrAdapterHandle);
/* TRUE when PI is enabled and PI mixing is not allowed. */
BOOLEAN IsCompatibilityCheckNeeded(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrAdapterHandle);
/* The disk count against the controller's limits and the type's. */
ZAM_STATUS CheckIfValidNumDisks(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest);
/* The parity rules of RAID1E and RAID10 (Manufacturing page 10). */
ZAM_STATUS CheckIfValidNumDisksManPage10(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                         PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                         PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest);
/* SAS and SATA disks are not mixed (SAS products only). */
ZAM_STATUS CheckDiskTypeMatch(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                              PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest);
/* The SAS/SATA step of creation: the rule above, skipped for solid-state
 * disks only when Manufacturing page 4 lets them mix. */
ZAM_STATUS CheckSasSataMix(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                           PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest);
/* The firmware's judgement of every disk against the first. */
ZAM_STATUS CheckDisksInVolForRaidCompatibility(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                               PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                               PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest);
/* No drive is named twice (through two paths or twice the same). */
ZAM_STATUS CheckMultiPathDrive(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                               PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest);

/* Hot spares of the adapter: all of them with CountAll, else those of
 * pool 0 alone. A failed record read ends the count with the partial
 * number and the failure. */
ZAM_STATUS GetExistingHotSpareCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                    BOOLEAN CountAll,
                                    PU32 PtrCount);

#endif /* QEVLIB2_RAID_CHECK_H */
