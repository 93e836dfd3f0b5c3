/*
 * QevLib2 RAID action request: every change to an adapter's integrated
 * RAID configuration, the volume progress indicator and the firmware's
 * compatibility check are one MPI RAID action request each.
 */
#ifndef QEVLIB2_RAID_ACTION_H
#define QEVLIB2_RAID_ACTION_H

#include "QevLib2Internal.h"

/* Bytes of the reply's action data handed back to the caller. */
#define QEVLIB2_RAID_ACTION_DATA_LENGTH  24

/* Timeout of every RAID action request. */
#define QEVLIB2_RAID_ACTION_IO_TIMEOUT   120

/* Sends one RAID action. The handle is of the kind the action addresses:
 * the volume (indicator, delete, activate, start and stop a function), the
 * RAID physical disk (offline, online, fail, delete hot spare) or the
 * adapter (create volume, create hot spare, compatibility check, 0x81).
 * PtrActionData (may be null) receives the reply's 24 bytes of action
 * data on success; PtrDataBuffer (may be null) is sent as data out with
 * *PtrDataLength bytes. A reply with any IOC status bit set is
 * ZAM_STATUS_RAID_ACTION_FAILED. */
ZAM_STATUS SendRaidActionRequest(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrHandle,
                                 U8 Action,
                                 U32 ActionDataWord,
                                 PVOID PtrActionData,
                                 PVOID PtrDataBuffer,
                                 PU32 PtrDataLength);

#endif /* QEVLIB2_RAID_ACTION_H */
