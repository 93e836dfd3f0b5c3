/*
 * QevLib2 volume creation: the sizes a proposed volume's disks allow, and
 * the creation itself.
 *
 * All sizes are unsigned 64-bit byte counts. A disk's usable size is its
 * capacity less the metadata reserve the firmware keeps on every member;
 * the volume's size follows from the smallest usable size of its disks.
 */
#ifndef QEVLIB2_CREATE_H
#define QEVLIB2_CREATE_H

#include "QevLib2Internal.h"

/* Metadata reserve when Manufacturing page 4 names no other size. */
#define QEVLIB2_DEFAULT_METADATA_RESERVE  0x20000000ull   /* 512 MiB */

/* Behind QevLib2CreateRaidVolume: checks, size rule and, with CommitAction
 * TRUE, the creation. */
ZAM_STATUS CreateRaidVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                            PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                            PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest);

/* Sends the create action for VolumeMaxLba (a byte address, 0 for the
 * largest volume) and enters the new volume and its members into the RAID
 * map. */
ZAM_STATUS CommitRaidVolumeCreation(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                    PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                    PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest,
                                    ZAM_UINT64 VolumeMaxLba);

/* The usable size of one disk (a device or a RAID physical disk). A disk
 * smaller than the reserve has usable size 0. For a handle of any other
 * kind *PtrSize is left as the caller set it. */
ZAM_STATUS CalculateMaximumDiskSize(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                    PTR_QEVLIB2_HANDLE PtrDiskHandle,
                                    PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest,
                                    PTR_ZAM_UINT64 PtrSize);

/* The smallest usable size among the request's disks (all ones without
 * disks); 0 and the last disk's failure when a size cannot be had. */
ZAM_STATUS CalculateMaximumDiskSizeForVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                             PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                             PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest,
                                             PTR_ZAM_UINT64 PtrSize);

/* The volume those disks give: DiskSize times the disks, halved for
 * mirrors (RAID1 and RAID1E, RAID10 requests included). A product beyond
 * 64 bits gives all ones. */
ZAM_STATUS CalculateVolumeSize(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRequest,
                               ZAM_UINT64 DiskSize,
                               PTR_ZAM_UINT64 PtrVolumeSize);

/* The size as the firmware coerces it: whole gigabytes (10^9 bytes) from
 * 1 GB up, below that a round number of MiB less 2 MiB (0 when that would
 * go below zero). */
ZAM_STATUS DoDiskCoercion(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          ZAM_UINT64 Size,
                          PTR_ZAM_UINT64 PtrCoercedSize);

#endif /* QEVLIB2_CREATE_H */
