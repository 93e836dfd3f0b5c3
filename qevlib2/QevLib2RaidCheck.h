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

/* Records one entry. A null record yields ZAM_STATUS_RAID_CREATE_FAILED
 * and records nothing, a record whose Size is below its own size
 * ZAM_STATUS_INSUFFICIENT_BUFFER, a full record ZAM_STATUS_BUFFER_FULL.
 * Otherwise the entry is appended and the result is
 * ZAM_STATUS_RAID_CREATE_FAILED: recording a refusal is a refusal. */
ZAM_STATUS AddRaidCommandStatus(PTR_QEVLIB2_RAID_COMMAND_STATUS PtrCommandStatus,
                                QEVLIB2_RAID_COMSTATUS_VAL StatusValue,
                                U32 SubStatus);

#endif /* QEVLIB2_RAID_CHECK_H */
