// keldru-capture: a run recorded passes through unchanged (the same
// output, exit status and requests as without the recording), and the
// capture holds every open, request and close, in order, with the
// driver's answers and failures; the same run records the same capture.
// qevsim replay answers from a capture: the run replayed prints what the
// captured one printed, and a capture of the replay is the capture.
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>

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
    c.lines = TraceLines(ReadFile(file));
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
    EXPECT_EQ(usage.err, "usage: keldru-capture --output FILE [--key-file KEY] -- COMMAND [ARGUMENT...]\n");
}

// The replay of a capture, captured again.
Captured ReplayRun(const std::string &capture, const std::vector<std::string> &argv, const std::string &again)
{
    std::vector<std::string> full = { QEVSIM_BIN, "replay", "--capture", capture, "--" };
    if (!again.empty())
    {
        full.insert(full.end(), { KELDRU_CAPTURE_BIN, "--output", again, "--" });
    }
    full.insert(full.end(), argv.begin(), argv.end());
    Captured c;
    c.run.run = RunProcess(full);
    if (!again.empty())
    {
        c.lines = { ReadFile(again) };
    }
    return c;
}

TEST(Replay, EveryPresetAndTopologyAnswersAsCaptured)
{
    std::vector<std::string> sources = { "default", "empty", "ir-disabled", "large", "many-devices", "no-adapter",
                                         "no-raid", "showcase", "two-adapters" };
    DIR *d = opendir((std::string(KELDRU_TEST_DATA) + "/topologies").c_str());
    ASSERT_NE(d, nullptr);
    while (dirent *e = readdir(d))
    {
        const std::string name = e->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
        {
            sources.push_back("topologies/" + name);
        }
    }
    closedir(d);
    const std::vector<std::vector<std::string>> runs = { { KELDRU_BIN, "LIST" },
                                                         { KELDRU_BIN, "0", "DISPLAY" },
                                                         { KELDRU_BIN, "0", "STATUS" },
                                                         { KELDRU_REPORT_BIN } };
    for (const std::string &source : sources)
    {
        for (const std::vector<std::string> &argv : runs)
        {
            SCOPED_TRACE(source + " " + argv.back());
            SimController sim = SimController::From(source);
            const Captured captured = CaptureRun(sim, argv, "replayed");
            const std::string capture = sim.StatePath() + ".replayed.capture";
            const Captured replayed = ReplayRun(capture, argv, sim.StatePath() + ".again.capture");
            EXPECT_EQ(replayed.run.run.out, captured.run.run.out);
            EXPECT_EQ(replayed.run.run.status, captured.run.run.status);
            EXPECT_EQ(replayed.run.run.err, "") << "every request the run sends is in its capture";
            EXPECT_EQ(replayed.lines[0], ReadFile(capture)) << "a capture of the replay is the capture";
        }
    }
}

// A request the capture lacks fails with EIO and one line naming it.
TEST(Replay, ARequestTheCaptureLacksIsNamed)
{
    SimController sim = SimController::FromPreset("showcase");
    CaptureRun(sim, { KELDRU_BIN, "0", "DISPLAY" }, "display");
    const std::string capture = sim.StatePath() + ".display.capture";
    const Captured r = ReplayRun(capture, { KELDRU_BIN, "0", "LOCATE", "1:2", "ON" }, "");
    EXPECT_EQ(r.run.run.status, 1);
    EXPECT_EQ(r.run.run.err.rfind("qevsim: replay: the capture has no answer to /dev/qev3ctl MPI adapter=0 "
                                  "function=0x18 message=",
                                  0),
              0u)
        << r.run.run.err;
    EXPECT_EQ(std::count(r.run.run.err.begin(), r.run.run.err.end(), '\n'), 1);
    EXPECT_NE(r.run.run.out.find("Cannot perform LOCATE."), std::string::npos) << r.run.run.out;
    // No capture, no replay.
    ProcessResult none = RunProcess({ QEVSIM_BIN, "replay", "--capture", sim.StatePath() + ".none", "--", KELDRU_BIN,
                                      "LIST" });
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("No such file or directory"), std::string::npos) << none.err;
}

}  // namespace

#endif
