/*
 * QevLib2 RAID compatibility checks of a proposed volume, and the record
 * of their refusals.
 */
#include "QevLib2RaidCheck.h"

ZAM_STATUS AddRaidCommandStatus(PTR_QEVLIB2_RAID_COMMAND_STATUS PtrCommandStatus,
                                QEVLIB2_RAID_COMSTATUS_VAL StatusValue,
                                U32 SubStatus)
{
    if (PtrCommandStatus == NULL)
        return ZAM_STATUS_RAID_CREATE_FAILED;
    if (PtrCommandStatus->Size < sizeof(QEVLIB2_RAID_COMMAND_STATUS))
        return ZAM_STATUS_INSUFFICIENT_BUFFER;
    /* A count beyond the array, which only a caller's garbage can give, is
     * full as well: nothing is ever written past the eight entries. */
    if (PtrCommandStatus->NumValidEntries >= QEVLIB2_MAX_STATUS_ENTRIES)
        return ZAM_STATUS_BUFFER_FULL;

    PTR_QEVLIB2_RAID_COMMAND_STATUS_ENTRY ptrEntry =
        &PtrCommandStatus->StatusArray[PtrCommandStatus->NumValidEntries];
    ptrEntry->StatusValue = StatusValue;
    ptrEntry->SubStatus = SubStatus;
    PtrCommandStatus->NumValidEntries++;
    return ZAM_STATUS_RAID_CREATE_FAILED;
}
