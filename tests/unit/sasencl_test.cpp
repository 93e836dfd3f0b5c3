// Enclosure:Bay designations as commands take them: two numbers in any C
// base split at the first colon, a zero written with the digit 0, and the
// text quoted as typed when it is refused.
#include <gtest/gtest.h>

#include <string>

#include "SasEncl.h"

namespace {

struct DesignationCase
{
    const char *text;
    U32 result;
    U32 encl;   // what was parsed, also on a refusal
    U32 bay;
};

class Designation : public ::testing::TestWithParam<DesignationCase>
{
};

const std::string kInvalid = "KELDRU: Invalid Encl:Bay value specified for disk : \"";

TEST_P(Designation, ParsesOrIsRefusedAsTyped)
{
    const DesignationCase &c = GetParam();
    U32 encl = 0xDEAD;
    U32 bay = 0xBEEF;
    testing::internal::CaptureStdout();
    U32 result = GetEnclBayNum(nullptr, c.text, TRUE, &encl, &bay);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(encl, c.encl);
    EXPECT_EQ(bay, c.bay);
    EXPECT_EQ(out, c.result == SUCCESS ? std::string() : kInvalid + c.text + "\"!\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, Designation, ::testing::Values(
    DesignationCase{ "1:4", SUCCESS, 1, 4 },
    DesignationCase{ "0:0", SUCCESS, 0, 0 },
    DesignationCase{ "0x1:0x4", SUCCESS, 1, 4 },
    DesignationCase{ "01:04", SUCCESS, 1, 4 },
    DesignationCase{ " 1:4", SUCCESS, 1, 4 },
    DesignationCase{ "+2:7", SUCCESS, 2, 7 },
    // Kept whole here; the lookups compare its low 16 bits.
    DesignationCase{ "65537:4", SUCCESS, 65537, 4 },
    DesignationCase{ "08:1", 0, 0, 0 },        // 8 is not an octal digit
    DesignationCase{ ":4", 0, 0, 0 },
    DesignationCase{ "1:", 0, 1, 0 },
    DesignationCase{ "1:2:3", 0, 1, 2 },
    DesignationCase{ "a:4", 0, 0, 0 },
    DesignationCase{ "1:4x", 0, 1, 4 },
    DesignationCase{ "", 0, 0, 0 },
    DesignationCase{ "1", 0, 0, 0 },           // no colon
    // A zero must start with the digit 0 right where its part begins.
    DesignationCase{ " 0:4", 0, 0, 4 },
    DesignationCase{ "1: 0", 0, 1, 0 },
    DesignationCase{ "0x0:1", SUCCESS, 0, 1 },
    DesignationCase{ "1:x0", 0, 1, 0 }));

TEST(Designation, EnclosurePartHoldsAtMost255Characters)
{
    U32 encl = 0;
    U32 bay = 0;
    const std::string longest = std::string(254, '0') + "3:5";
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetEnclBayNum(nullptr, longest.c_str(), TRUE, &encl, &bay), (U32)SUCCESS);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(encl, 3u);
    EXPECT_EQ(bay, 5u);

    const std::string tooLong = "0" + longest;
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetEnclBayNum(nullptr, tooLong.c_str(), TRUE, &encl, &bay), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kInvalid + tooLong + "\"!\n");
    EXPECT_EQ(encl, 0u);
    EXPECT_EQ(bay, 0u);
}

TEST(Designation, OnlyTheEnclosureBayTypeIsTaken)
{
    U32 encl = 7;
    U32 bay = 7;
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetEnclBayNum(nullptr, "1:4", FALSE, &encl, &bay), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "KELDRU: Only Enclosure:Bay option type supported\n");
    EXPECT_EQ(encl, 0u);
    EXPECT_EQ(bay, 0u);
}

}  // namespace
