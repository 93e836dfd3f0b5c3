// keldru-report --wait: following a volume's background operation to its
// end on a state whose clock follows the wall clock, off a terminal and on
// one, while other runs use the same state; and its exit statuses.
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(KELDRU_REPORT_BIN)

namespace {

// showcase's volume 321 is a RAID1 rebuilding onto a member, 40% done; at
// this rate the rest takes about three seconds.
const char kRate[] = "2000";

std::string Quoted(const std::string &word)
{
    return "'" + word + "'";
}

std::string WaitCommand(SimController &sim, const std::string &args)
{
    return std::string(QEVSIM_BIN) + " exec --state " + Quoted(sim.StatePath()) + " -- " + KELDRU_REPORT_BIN +
           " --wait " + args;
}

TEST(ReportWait, FollowsARebuildToItsEndWhileOthersUseTheState)
{
    SimController sim = SimController::FromPreset("showcase");
    ASSERT_EQ(sim.Tool({ "clock", "--rate", kRate }).status, 0);
    // The wait in the background; beside it, while it waits, `qevsim show`
    // and a keldru run on the same state, each of which must not wait for
    // it.
    const std::string script = WaitCommand(sim, "321 --interval 0.2") + " > " + Quoted(sim.StatePath() + ".out") +
                               " 2> " + Quoted(sim.StatePath() + ".err") + " & pid=$!; sleep 0.5; " +
                               "timeout 1 " + QEVSIM_BIN + " show --state " + Quoted(sim.StatePath()) +
                               " > /dev/null || exit 9; " + "timeout 1 " + QEVSIM_BIN + " exec --state " +
                               Quoted(sim.StatePath()) + " -- " + KELDRU_BIN + " 0 STATUS > /dev/null || exit 8; " +
                               "wait $pid";
    ProcessResult r = RunProcess({ "/bin/sh", "-c", script });
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(ReadFile(sim.StatePath() + ".out"), "controller 0 volume 321: optimal\n");
    EXPECT_EQ(ReadFile(sim.StatePath() + ".err"), "") << "nothing but the end off a terminal";
    // The next run sees the rebuild done.
    SimRunResult status = sim.Keldru({ "0", "STATUS" });
    const std::string &out = status.run.out;
    const size_t at = out.find("Volume ID                               : 321\n");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string block = out.substr(at, out.find("IR Volume", at) - at);
    EXPECT_NE(block.find("Current operation                       : None\n"), std::string::npos) << block;
    EXPECT_NE(block.find("Volume state                            : Optimal\n"), std::string::npos) << block;
}

// On a terminal: one progress line written over itself, with the rate and
// the finish once two readings tell them, then the end on standard output.
TEST(ReportWait, OnATerminalShowsItsProgress)
{
    SimController sim = SimController::FromPreset("showcase");
    ASSERT_EQ(sim.Tool({ "clock", "--rate", kRate }).status, 0);
    ProcessResult r =
        RunProcess({ "/usr/bin/script", "-qec", WaitCommand(sim, "321 --interval 0.2"), "/dev/null" });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\r\033[Kcontroller 0 volume 321: resync "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\033[1A\r\033[Kcontroller 0 volume 321: resync "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" blocks/s, done in "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\r\033[Kcontroller 0 volume 321: optimal, no operation"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("controller 0 volume 321: optimal\r\n"), std::string::npos) << r.out;
}

// Every volume by default: the end of each, and 1 when one is not optimal.
TEST(ReportWait, EveryVolumeAndTheirEnds)
{
    SimController sim = SimController::FromPreset("showcase");
    ASSERT_EQ(sim.Tool({ "clock", "--rate", kRate }).status, 0);
    ReportRun r = RunReport(sim, { "--wait", "--interval", "0.2" });
    EXPECT_EQ(r.result.run.status, 1);
    EXPECT_EQ(r.result.run.out, "controller 0 volume 320: optimal\n"
                                "controller 0 volume 321: optimal\n"
                                "controller 0 volume 322: optimal, inactive\n"
                                "controller 0 volume 323: degraded\n"
                                "controller 0 volume 324: failed\n");
    // It only reads: the one RAID action it sends is the progress
    // indicator's (action 0x01), as STATUS does.
    for (const std::string &line : TraceLines(r.result.trace))
    {
        if (line.find("function=RAID_ACTION") != std::string::npos)
        {
            EXPECT_NE(line.find(" action=0x01 "), std::string::npos) << line;
        }
    }
}

TEST(ReportWait, ItsExitStatuses)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        const char *rule;   // a fault rule, or null
        int status;
        const char *err;    // what standard error starts with
    };
    const Case cases[] = {
        { "no operation left", { "--wait", "320" }, nullptr, 0, "" },
        { "a Volume ID of no controller", { "--wait", "999" }, nullptr, 2, "keldru-report: no volume 999" },
        { "an interval too short", { "--wait", "--interval", "0" }, nullptr, 2, "keldru-report: --interval" },
        { "an interval without a wait", { "--interval", "1" }, nullptr, 2, "keldru-report: --interval goes" },
        { "a wait and the exposition", { "--wait", "--prometheus" }, nullptr, 2, "keldru-report: --wait goes" },
        { "no controller there", { "--controller", "3", "--wait" }, nullptr, 2, "keldru-report: no controller 3" },
        { "still running at the time limit", { "--wait", "321", "--interval", "0.2", "--timeout", "1" }, nullptr, 3,
          "keldru-report: still running after 1 seconds" },
        { "a volume that cannot be read", { "--wait", "--interval", "0.2" },
          R"({"kind": "RAID_ACTION", "action": 1, "iocStatus": "0x0004"})", 3,
          "keldru-report: controller 0: volume 1 not read" },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        SimController sim = SimController::FromPreset("showcase");
        if (c.rule)
        {
            sim.AddFault(c.rule);
        }
        ReportRun r = RunReport(sim, c.args);
        EXPECT_EQ(r.result.run.status, c.status) << r.result.run.out << r.result.run.err;
        EXPECT_EQ(r.result.run.err.rfind(c.err, 0), 0u) << r.result.run.err;
    }
}

}  // namespace

#endif
