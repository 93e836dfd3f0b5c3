// Reports of the library's refusal entries, as CREATE and HOTSPARE print
// them: a record filled with entries and what a printer makes of it.
#ifndef KELDRU_TESTS_REFUSAL_REPORT_H
#define KELDRU_TESTS_REFUSAL_REPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "QevLib2.h"
#include "palutil.h"

struct RefusalEntry
{
    U32 code;
    U32 subStatus;
};

// The lines a report prints for these descriptions, in order.
inline std::string RefusalLines(const std::vector<std::string> &descriptions)
{
    std::string text;
    for (const std::string &line : descriptions)
    {
        text += "KELDRU: " + line + "\n";
    }
    return text;
}

// What `printer` prints for a record holding the entries (at most eight)
// and claiming `claimed` of them. The record is allocated at its exact
// size, so a read past its eight entries is caught by the sanitized build.
inline std::string RefusalReport(void (*printer)(const QEVLIB2_RAID_COMMAND_STATUS *),
                                 const std::vector<RefusalEntry> &entries, U32 claimed)
{
    auto *status = static_cast<QEVLIB2_RAID_COMMAND_STATUS *>(PalZeroAlloc(sizeof(QEVLIB2_RAID_COMMAND_STATUS)));
    status->Size = sizeof(*status);
    status->NumValidEntries = claimed;
    for (size_t i = 0; i < entries.size() && i < QEVLIB2_MAX_STATUS_ENTRIES; i++)
    {
        status->StatusArray[i].StatusValue = static_cast<QEVLIB2_RAID_COMSTATUS_VAL>(entries[i].code);
        status->StatusArray[i].SubStatus = entries[i].subStatus;
    }
    testing::internal::CaptureStdout();
    printer(status);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    PalMemFree(status);
    return out;
}

#endif
