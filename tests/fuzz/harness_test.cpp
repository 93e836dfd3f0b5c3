// The fuzz targets' harness starts the library afresh for every input:
// four million inputs of one target, past the 3.4 million after which a
// harness that kept the library's handle numbering running would have run
// out of handles, still reach the library and get the same entries.
#include "FuzzDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size);

namespace {

TEST(FuzzHarness, EveryInputMeetsAFreshLibrary)
{
    // A disk as source and candidate; the first request answered with
    // nothing written, the next one fails: the input is spent.
    const uint8_t input[] = { 0x00, 0x02 };
    // The harness sends what the commands print to /dev/null; the test's
    // own report goes where it went.
    fflush(stdout);
    const int output = dup(STDOUT_FILENO);
    const FuzzAdapter first = *FuzzBegin(nullptr, 0);
    FuzzEnd();
    constexpr unsigned long kInputs = 4000000;
    constexpr unsigned long kOldLimit = 3400000;
    unsigned long long requestsBefore = 0;
    for (unsigned long i = 1; i <= kInputs; i++)
    {
        if (i == kOldLimit)
        {
            requestsBefore = FuzzRequests();
        }
        ASSERT_EQ(LLVMFuzzerTestOneInput(input, sizeof input), 0) << "input " << i;
    }
    // The inputs past the limit sent their requests to the node.
    EXPECT_GE(FuzzRequests() - requestsBefore, kInputs - kOldLimit);
    const FuzzAdapter last = *FuzzBegin(nullptr, 0);
    EXPECT_EQ(last.Adapter, first.Adapter);
    EXPECT_EQ(last.Device, first.Device);
    EXPECT_EQ(last.Volume, first.Volume);
    EXPECT_EQ(last.Member, first.Member);
    EXPECT_EQ(last.HotSpare, first.HotSpare);
    FuzzEnd();
    fflush(stdout);
    dup2(output, STDOUT_FILENO);
    close(output);
}

}  // namespace
