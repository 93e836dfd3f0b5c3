// keldru-capture: a run recorded passes through unchanged (the same
// output, exit status and requests as without the recording), and the
// capture holds every open, request and close, in order, with the
// driver's answers and failures; the same run records the same capture.
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(KELDRU_CAPTURE_BIN) && defined(KELDRU_REPORT_BIN)

namespace {

struct Captured
{
    SimRunResult run;
    std::vector<std::string> lines;   // the capture file's
};

Captured CaptureRun(SimController &sim, const std::vector<std::string> &argv, const std::string &name)
{
    const std::string file = sim.StatePath() + "." + name + ".capture";
    std::vector<std::string> full = { KELDRU_CAPTURE_BIN, "--output", file, "--" };
    full.insert(full.end(), argv.begin(), argv.end());
    Captured c;
    c.run = sim.Program(full);
    std::string text = ReadFile(file);
    size_t at = 0;
    while (at < text.size())
    {
        const size_t end = text.find('\n', at);
        c.lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return c;
}

size_t Count(const std::vector<std::string> &lines, const std::string &part)
{
    size_t n = 0;
    for (const std::string &line : lines)
    {
        n += line.find(part) != std::string::npos ? 1 : 0;
    }
    return n;
}

TEST(Capture, PassesEveryRequestThroughAndRecordsIt)
{
    struct Case
    {
        const char *source;
        std::vector<std::string> argv;
    };
    const Case cases[] = {
        { "default", { KELDRU_BIN, "LIST" } },
        { "showcase", { KELDRU_BIN, "0", "DISPLAY" } },
        { "showcase", { KELDRU_BIN, "0", "STATUS" } },
        { "two-adapters", { KELDRU_BIN, "1", "DISPLAY" } },
        { "showcase", { KELDRU_REPORT_BIN } },
        { "default", { KELDRU_BIN, "0", "SETOFFLINE", "1:1" } },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.source) + " " + c.argv.back());
        SimController plain = SimController::FromPreset(c.source);
        SimController recorded = SimController::FromPreset(c.source);
        const SimRunResult without = plain.Program(c.argv);
        const Captured with = CaptureRun(recorded, c.argv, "one");
        EXPECT_EQ(with.run.run.out, without.run.out);
        EXPECT_EQ(with.run.run.err, without.run.err);
        EXPECT_EQ(with.run.run.status, without.run.status);
        EXPECT_EQ(with.run.trace, without.trace);
        ASSERT_FALSE(with.lines.empty());
        EXPECT_EQ(with.lines[0], "{\"capture\": \"keldru-capture\", \"version\": 1}");
        // Every request of the simulator's trace, and every open and close.
        EXPECT_EQ(Count(with.lines, "{\"op\": \"ioctl\""), TraceLines(without.trace, "ioctl ").size());
        EXPECT_EQ(Count(with.lines, "{\"op\": \"open\""), TraceLines(without.trace, "open ").size());
        EXPECT_EQ(Count(with.lines, "{\"op\": \"close\""), TraceLines(without.trace, "close ").size());
        // No address of the run's memory in it: the same run again, the same capture.
        SimController again = SimController::FromPreset(c.source);
        EXPECT_EQ(CaptureRun(again, c.argv, "two").lines, with.lines);
    }
}

// A request the driver fails is recorded with its result and errno, and
// the program sees the failure as without the recording.
TEST(Capture, RecordsTheDriversFailures)
{
    SimController sim = SimController::FromPreset("default");
    sim.AddFault(R"({"kind": "CONFIG", "pageType": 8, "errno": "EIO"})");
    const Captured c = CaptureRun(sim, { KELDRU_BIN, "0", "STATUS" }, "failing");
    const size_t failed = Count(c.lines, "\"result\": -1, \"errno\": 5,");
    EXPECT_GT(failed, 0u);
    EXPECT_EQ(failed, Count(TraceLines(c.run.trace, "ioctl "), " fail=EIO"));
    EXPECT_NE(c.run.run.status, 0);
    // Bad arguments: the usage, and nothing run.
    ProcessResult usage = RunProcess({ KELDRU_CAPTURE_BIN, "--output" });
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, "usage: keldru-capture --output FILE -- COMMAND [ARGUMENT...]\n");
}

}  // namespace

#endif
