// A report that cannot be written is a failed run: keldru ends with
// status 1 when standard output is closed or full, whatever the command
// did, and says nothing on standard error about it.
#include "sim_run.h"

#include <gtest/gtest.h>

#ifdef QEVSIM_BIN

namespace {

struct LostOutputCase
{
    const char *name;
    std::vector<std::string> args;
    const char *outputTo;   // ProcessOptions::outputTo
    int status;
};

class LostOutput : public ::testing::TestWithParam<LostOutputCase>
{
};

TEST_P(LostOutput, EndsWithTheFailureStatusAndNothingOnStandardError)
{
    const LostOutputCase &c = GetParam();
    SimController sim = SimController::FromPreset("default");
    ProcessOptions options;
    options.outputTo = c.outputTo;
    SimRunResult r = sim.Keldru(c.args, options);
    EXPECT_EQ(r.run.status, c.status);
    EXPECT_EQ(r.run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostOutput,
    ::testing::Values(
        LostOutputCase{ "DisplayToFullDevice", { "0", "DISPLAY" }, "/dev/full", 1 },
        LostOutputCase{ "DisplayWithOutputClosed", { "0", "DISPLAY" }, "-", 1 },
        LostOutputCase{ "StatusToFullDevice", { "0", "STATUS" }, "/dev/full", 1 },
        LostOutputCase{ "ListWithOutputClosed", { "LIST" }, "-", 1 },
        LostOutputCase{ "HelpToFullDevice", { "help", "display" }, "/dev/full", 1 },
        LostOutputCase{ "FailureStaysFailure", { "0", "frobnicate" }, "/dev/full", 1 },
        // Output that is thrown away was still written.
        LostOutputCase{ "DisplayToNullDevice", { "0", "DISPLAY" }, "/dev/null", 0 }),
    [](const ::testing::TestParamInfo<LostOutputCase> &info) { return std::string(info.param.name); });

// The questions are lost as well: the answers given still decide what the
// command does, and the run still fails.
TEST(LostOutputPrompt, ConfirmedChangeHappensButTheRunFails)
{
    SimController sim = SimController::FromJson(
        R"({"adapters": [{"disks": 2, "log": [{"timeStamp": 5, "data": "ff"}]}]})");
    ProcessOptions options;
    options.outputTo = "/dev/full";
    options.input = "yes\nyes\n";
    SimRunResult r = sim.Keldru({ "0", "LOGIR", "CLEAR" }, options);
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(r.run.err, "");

    ProcessResult state = sim.Tool({ "show" });
    EXPECT_NE(state.out.find("\"log\": []"), std::string::npos) << "the log was cleared";
}

}  // namespace

#endif
