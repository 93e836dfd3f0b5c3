/*
 * QevLib2 RAID operations: volume deletion with its hot-spare sweep, hot
 * spares (the suitability rules, creation, deletion), RAID functions such
 * as a consistency check, and members forced offline or online. Each
 * sends its RAID actions through SendRaidActionRequest and keeps the RAID
 * map in step with what it changed.
 */
#ifndef QEVLIB2_RAID_OPS_H
#define QEVLIB2_RAID_OPS_H

#include "QevLib2Internal.h"

/* The only pool of the global hot spares this library makes, and the pool
 * the hot-spare limit counts. */
#define QEVLIB2_HOT_SPARE_POOL_0  0x01

/* Deletes a volume (LBA 0 of its members cleared when ClearLbaZero is
 * TRUE), then the hot spares that no remaining volume can use. */
ZAM_STATUS DeleteRaidVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                            BOOLEAN ClearLbaZero);

/* Starts background initialisation, online capacity expansion or a
 * consistency check, new or resumed; PtrRaidFunctionData (may be null) is
 * sent as data with RaidFunctionDataSize bytes. Any other function or
 * flags: ZAM_STATUS_UNKNOWN_RAID_ACTION, nothing sent. */
ZAM_STATUS StartRaidFunction(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                             PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                             QEVLIB2_RAID_FUNCTION_TYPE RaidFunction,
                             QEVLIB2_RAID_FUNCTION_FLAGS RaidFunctionFlags,
                             PVOID PtrRaidFunctionData,
                             U32 RaidFunctionDataSize);

/* Checks a disk of the device list against the hot-spare rules for every
 * mirrored volume of its adapter and, with CommitAction TRUE, makes it a
 * global hot spare of pool 0x01. The record (may be null) receives the
 * reasons of a refusal. */
ZAM_STATUS CreateHotSpare(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrDeviceHandle,
                          PTR_QEVLIB2_RAID_COMMAND_STATUS PtrRaidCommandStatus,
                          BOOLEAN CommitAction);

/* The hot-spare rules for one candidate (a device, or a RAID physical disk
 * that is a hot spare already) and one existing volume. *PtrAppropriate
 * is TRUE only when the candidate suits the volume. */
ZAM_STATUS IsHotSpareAppropriate(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrCandidateHandle,
                                 PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                                 PTR_QEVLIB2_RAID_COMMAND_STATUS PtrRaidCommandStatus,
                                 BOOLEAN *PtrAppropriate);

/* The bytes a volume occupies on each of its members. A volume whose
 * configuration reports no members has no such share: ZAM_STATUS_FAILED. */
ZAM_STATUS GetSpaceUsedPerPhysDisk(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                                   PTR_ZAM_UINT64 PtrSpaceUsed);

/* Sends CREATE_HOT_SPARE for one device in the given pool.
 * *PtrPhysDiskNum (may be null) receives the new disk's number, 0xFF when
 * the action fails. */
ZAM_STATUS CreateRaidHotSpare(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              PTR_QEVLIB2_HANDLE PtrDeviceHandle,
                              U8 HotSparePool,
                              PU8 PtrPhysDiskNum);

/* Turns a hot spare back into an ordinary disk and removes its entry. */
ZAM_STATUS DeleteHotSpare(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrHotSpareHandle);

/* ------------------------------------------------------------------------
 * Checks of a hot-spare candidate against one volume.
 */

/* The firmware's compatibility query with the volume as source and the
 * candidate disk; an incompatibility records code 26 with what differs. */
ZAM_STATUS CheckHotSpareForRaidCompatibility(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                             PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                             PTR_QEVLIB2_HANDLE PtrCandidateHandle,
                                             PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                                             PTR_QEVLIB2_RAID_COMMAND_STATUS PtrRaidCommandStatus);

/* The SAS/SATA rule: a candidate of the other protocol than the volume's
 * first readable member records code 2 (or, without a record, gives
 * ZAM_STATUS_RAID_CREATE_FAILED). */
ZAM_STATUS CheckVolumeAndDiskTypeMatch(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                       PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                                       PTR_QEVLIB2_HANDLE PtrCandidateHandle,
                                       PTR_QEVLIB2_RAID_COMMAND_STATUS PtrRaidCommandStatus);

#endif /* QEVLIB2_RAID_OPS_H */
