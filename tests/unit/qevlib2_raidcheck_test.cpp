/*
 * The record of the RAID checks' refusals: what one more entry does to a
 * record, and what it never does (write past the eight entries, or into a
 * record too small to hold them).
 */
#include "QevLib2RaidCheck.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

// One call on a prepared record: Size and EntriesBefore are written into it, the other two numbers
// are what the call must return and leave behind.
struct AddCase
{
    const char *Name;
    U32 Size;
    U32 EntriesBefore;
    ZAM_STATUS Expected;
    U32 EntriesAfter;
};

// An entry that was stored still returns ZAM_STATUS_RAID_CREATE_FAILED, so that status marks the
// normal path here. 72 is the smallest Size accepted and 71 is refused with the count unchanged.
const AddCase kAddCases[] = {
    { "empty record takes the entry", 72, 0, ZAM_STATUS_RAID_CREATE_FAILED, 1 },
    { "eighth entry still fits", 72, 7, ZAM_STATUS_RAID_CREATE_FAILED, 8 },
    { "ninth entry is refused", 72, 8, ZAM_STATUS_BUFFER_FULL, 8 },
    { "count beyond the array is full", 72, 200, ZAM_STATUS_BUFFER_FULL, 200 },
    { "record below its size", 71, 0, ZAM_STATUS_INSUFFICIENT_BUFFER, 0 },
    { "record with size 0", 0, 0, ZAM_STATUS_INSUFFICIENT_BUFFER, 0 },
    { "larger record is accepted", 4096, 3, ZAM_STATUS_RAID_CREATE_FAILED, 4 },
};

TEST(AddRaidCommandStatus, OneMoreEntry)
{
    for (const AddCase &c : kAddCases)
    {
        SCOPED_TRACE(c.Name);
        /* The record sits between guard bytes, so a write past its
         * entries shows. */
        struct
        {
            QEVLIB2_RAID_COMMAND_STATUS Record;
            U8 Guard[16];
        } area;
        // The fill makes an untouched status value read as 0xA5A5A5A5, which the loop below relies
        // on.
        memset(&area, 0xA5, sizeof(area));
        // Size is only what the record claims. With 4096 the storage is still one record, so the
        // guard shows whether the claim was used to write further.
        area.Record.Size = c.Size;
        area.Record.NumValidEntries = c.EntriesBefore;

        EXPECT_EQ(c.Expected, AddRaidCommandStatus(&area.Record, QevLib2RCSExceedsMaxVolumeCount, 0x12345678u));
        EXPECT_EQ(c.EntriesAfter, area.Record.NumValidEntries);
        if (c.EntriesAfter > c.EntriesBefore)
        {
            EXPECT_EQ(QevLib2RCSExceedsMaxVolumeCount, area.Record.StatusArray[c.EntriesBefore].StatusValue);
            EXPECT_EQ(0x12345678u, area.Record.StatusArray[c.EntriesBefore].SubStatus);
        }
        // The check starts behind the last counted entry: going from 3 to 4 it covers entries 4 to
        // 7, and for a count of 200 it does not run.
        for (U32 i = c.EntriesAfter > c.EntriesBefore ? c.EntriesAfter : c.EntriesBefore;
             i < QEVLIB2_MAX_STATUS_ENTRIES; i++)
        {
            EXPECT_EQ(0xA5A5A5A5u, (U32)area.Record.StatusArray[i].StatusValue) << "entry " << i;
        }
        for (U8 b : area.Guard)
            EXPECT_EQ(0xA5, b);
    }
}

TEST(AddRaidCommandStatus, NullRecordRefusesAndRecordsNothing)
{
    // Without a record the caller still gets the refusal status, so a check can return this result
    // directly whether or not details were asked for.
    EXPECT_EQ(ZAM_STATUS_RAID_CREATE_FAILED, AddRaidCommandStatus(NULL, QevLib2RCSNotEnoughDisks, 2));
}

TEST(AddRaidCommandStatus, EntriesKeepTheirOrderAndRepeats)
{
    QEVLIB2_RAID_COMMAND_STATUS record;
    memset(&record, 0, sizeof(record));
    record.Size = sizeof(record);
    // The same reason twice must give two entries, told apart by their SubStatus, and not be
    // merged into one.
    AddRaidCommandStatus(&record, QevLib2RCSInvalidDiskFound, 0x09000102u);
    AddRaidCommandStatus(&record, QevLib2RCSInvalidDiskFound, 0x09000103u);
    AddRaidCommandStatus(&record, QevLib2RCSNotEnoughDisks, 2);
    ASSERT_EQ(3u, record.NumValidEntries);
    EXPECT_EQ(0x09000102u, record.StatusArray[0].SubStatus);
    EXPECT_EQ(0x09000103u, record.StatusArray[1].SubStatus);
    EXPECT_EQ(QevLib2RCSNotEnoughDisks, record.StatusArray[2].StatusValue);
}

} // namespace
