// keldru-report --check as a monitoring plugin: the status line naming
// every problem, the performance data, and the exit status of the worst
// finding by the severity table; UNKNOWN for a controller that cannot be
// read and for a run out of time.
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

#if defined(QEVSIM_BIN) && defined(KELDRU_REPORT_BIN)

namespace {

// The performance data of a controller without volumes or problems.
std::string Perf(unsigned volumes, unsigned optimal, unsigned degraded, unsigned failed, unsigned disks,
                 unsigned problems, unsigned spares, const std::string &progress = std::string())
{
    // The four fields after a value follow the performance data format of monitoring plugins:
    // warning and critical threshold, left empty here, then the minimum 0. The progress text is
    // put in as it stands, so it has to bring its own leading blank, as in "
    // resync_c0_v320=48.37%;;;0;100". The newline belongs to the result because the callers
    // compare whole output lines.
    return " | volumes=" + std::to_string(volumes) + ";;;0 volumes_optimal=" + std::to_string(optimal) +
           ";;;0 volumes_degraded=" + std::to_string(degraded) + ";;;0 volumes_failed=" + std::to_string(failed) +
           ";;;0 disks=" + std::to_string(disks) + ";;;0 disks_with_problems=" + std::to_string(problems) +
           ";;;0 hot_spares=" + std::to_string(spares) + ";;;0" + progress + "\n";
}

// One row of the severity table: a controller state and what the check must say and return for it.
struct CheckCase
{
    // Becomes the last part of the test name, where GoogleTest takes letters, digits and
    // underscores alone; hence "many_devices" beside the preset "many-devices".
    const char *name;
    // A preset's name or a whole topology as text; SimController::From takes either.
    std::string topology;
    // Simulated seconds to move on before the check; 0 leaves the clock alone.
    unsigned advance;
    // 0 is OK, 1 WARNING, 2 CRITICAL and 3 UNKNOWN.
    int status;
    // The whole standard output, performance data and final newline included, since the test
    // compares for equality.
    std::string line;
};

const CheckCase kCases[] = {
    { "default", "default", 0, 0,
      "KELDRU-REPORT OK - 1 controller, 1 volume optimal, 3 RAID disks, 1 hot spare" + Perf(1, 1, 0, 0, 3, 0, 1) },
    { "large", "large", 0, 0,
      "KELDRU-REPORT OK - 1 controller, 4 volumes optimal, 13 RAID disks, 2 hot spares" + Perf(4, 4, 0, 0, 13, 0, 2) },
    { "many_devices", "many-devices", 0, 0,
      "KELDRU-REPORT OK - 1 controller, 1 volume optimal, 3 RAID disks, 1 hot spare" + Perf(1, 1, 0, 0, 3, 0, 1) },
    { "empty", "empty", 0, 0,
      "KELDRU-REPORT OK - 1 controller, no volumes, 0 RAID disks, 0 hot spares" + Perf(0, 0, 0, 0, 0, 0, 0) },
    { "two_adapters", "two-adapters", 0, 0,
      "KELDRU-REPORT OK - 2 controllers, no volumes, 0 RAID disks, 0 hot spares" + Perf(0, 0, 0, 0, 0, 0, 0) },
    { "no_raid", "no-raid", 0, 0,
      "KELDRU-REPORT OK - 1 controller, no volumes, 0 RAID disks, 0 hot spares" + Perf(0, 0, 0, 0, 0, 0, 0) },
    { "ir_disabled", "ir-disabled", 0, 0,
      "KELDRU-REPORT OK - 1 controller, no volumes, 0 RAID disks, 0 hot spares" + Perf(0, 0, 0, 0, 0, 0, 0) },
    { "no_adapter", "no-adapter", 0, 3,
      "KELDRU-REPORT UNKNOWN - discovery failed (library status 0x00000001)" + Perf(0, 0, 0, 0, 0, 0, 0) },
    // The status line sums up; the long output has one problem a line.
    { "showcase", "showcase", 0, 2,
      "KELDRU-REPORT CRITICAL - 2 of 5 volumes degraded, 1 failed, 1 inactive; 9 disks with problems" +
          Perf(5, 1, 2, 1, 17, 9, 2, " resync_c0_v321=40.00%;;;0;100") +
          "controller 0 volume 321: degraded, rebuilding 40.00%\n"
          "controller 0 volume 321 member 1 (PD 3, 1:13): rebuilding\n"
          "controller 0 volume 322: inactive\n"
          "controller 0 volume 323: degraded, no rebuild running\n"
          "controller 0 volume 323 member 1 (PD 7, serial TW0000020001): missing\n"
          "controller 0 volume 323 member 2 (PD 8, 2:2): failed\n"
          "controller 0 volume 323 member 3 (PD 9, 2:3): offline by request\n"
          "controller 0 volume 323 member 4 (PD 10, 2:4): failed by request\n"
          "controller 0 volume 323 member 5 (PD 11, 2:5): degraded\n"
          "controller 0 volume 324: failed\n"
          "controller 0 volume 324 member 0 (PD 12, 2:6): out of sync\n"
          "controller 0 volume 324 member 1 (PD 13, 2:7): offline for another reason\n"
          "controller 0 volume 324 member 2 (PD 14, 2:8): not compatible\n" },
    { "failed_member", kFailedMember, 0, 2,
      "KELDRU-REPORT CRITICAL - 1 of 1 volume degraded; 1 disk with problems" + Perf(1, 0, 1, 0, 2, 1, 0) +
          "controller 0 volume 320: degraded, no rebuild running\n"
          "controller 0 volume 320 member 0 (PD 0, 1:0): failed\n" },
    { "rebuild_in_progress", kRebuilding, 3600, 1,
      "KELDRU-REPORT WARNING - 1 of 1 volume degraded; 1 disk with problems" +
          Perf(1, 0, 1, 0, 3, 1, 1, " resync_c0_v320=48.37%;;;0;100") +
          "controller 0 volume 320: degraded, rebuilding 48.37%\n"
          "controller 0 volume 320 member 1 (PD 1, 1:1): rebuilding\n" },
    { "rebuild_finished", kRebuilding, 100000, 0,
      "KELDRU-REPORT OK - 1 controller, 1 volume optimal, 3 RAID disks, 1 hot spare" + Perf(1, 1, 0, 0, 3, 0, 1) },
    { "initialising", kInitialising, 600, 1,
      "KELDRU-REPORT WARNING - 1 of 1 volume busy or not optimal" +
          Perf(1, 0, 0, 0, 2, 0, 0, " background_init_c0_v320=4.03%;;;0;100") +
          "controller 0 volume 320: background initialisation 4.03%\n" },
    { "degraded_on_second_adapter", kSecondAdapterDegraded, 0, 2,
      "KELDRU-REPORT CRITICAL - 1 of 2 volumes degraded; 1 disk with problems" + Perf(2, 1, 1, 0, 4, 1, 0) +
          "controller 1 volume 320: degraded, no rebuild running\n"
          "controller 1 volume 320 member 1 (PD 1, serial TW0100010001): missing\n" },
};

class ReportCheck : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(ReportCheck, StatusLineAndExitStatusFollowTheSeverityTable)
{
    const CheckCase &c = GetParam();
    SimController sim = SimController::From(c.topology);
    // A row with 0 is checked in the state the topology describes; the others need the clock moved
    // before the check runs, because their percentages come from the time passed.
    if (c.advance != 0)
    {
        sim.Advance(c.advance);
    }
    ReportRun r = RunReport(sim, { "--check" });
    EXPECT_EQ(r.result.run.out, c.line);
    EXPECT_EQ(r.result.run.status, c.status);
    // Findings belong on standard output; even a critical state leaves the error stream empty.
    EXPECT_EQ(r.result.run.err, "");
}

INSTANTIATE_TEST_SUITE_P(States, ReportCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

// A member taken offline by request is a warning, and the volume it
// leaves degraded without a rebuild is critical; once it is back the
// rebuild is a warning, and its end is OK.
TEST(ReportCheckStates, FollowsAMemberOfflineAndBackThroughItsRebuild)
{
    SimController sim = SimController::FromJson(
        R"({"adapters": [{"disks": 4, "volumes": [{"members": ["1:0", "1:1"]}]}]})");
    ASSERT_EQ(sim.Keldru({ "0", "SETOFFLINE", "1:1" }).run.status, 0);
    ReportRun offline = RunReport(sim, { "--check" });
    EXPECT_EQ(offline.result.run.status, 2);
    EXPECT_EQ(offline.result.run.out.rfind("KELDRU-REPORT CRITICAL - 1 of 1 volume degraded; 1 disk with problems |", 0),
              0u)
        << offline.result.run.out;
    EXPECT_NE(offline.result.run.out.find("\ncontroller 0 volume 320: degraded, no rebuild running\n"
                                          "controller 0 volume 320 member 1 (PD 1, 1:1): offline by request\n"),
              std::string::npos)
        << offline.result.run.out;

    ASSERT_EQ(sim.Keldru({ "0", "SETONLINE", "1:1" }).run.status, 0);
    ReportRun rebuilding = RunReport(sim, { "--check" });
    EXPECT_EQ(rebuilding.result.run.status, 1) << rebuilding.result.run.out;
    EXPECT_NE(rebuilding.result.run.out.find("degraded, rebuilding 0.00%"), std::string::npos)
        << rebuilding.result.run.out;

    sim.Advance(100000);
    EXPECT_EQ(RunReport(sim, { "--check" }).result.run.status, 0);
}

// A controller that cannot be read is UNKNOWN, never OK and never a
// crash; the document of the same state lists what could not be read
// and still validates.
struct FaultCase
{
    const char *name;
    std::string rule;        // "FROM" stands for the first read after discovery
    std::string line;        // the status line's start
};

const FaultCase kFaults[] = {
    { "node_opens_for_discovery_only", R"({"kind": "open", "scope": "process", "from": 2, "errno": "EACCES"})",
      "KELDRU-REPORT UNKNOWN - discovery failed: /dev/qev3ctl: Permission denied (library status 0x00000020) |" },
    { "node_never_opens", R"({"kind": "open", "scope": "process", "errno": "EACCES"})",
      "KELDRU-REPORT UNKNOWN - discovery failed: /dev/qev3ctl: Permission denied (library status 0x00000001) |" },
    { "volume_page_unreadable",
      R"({"kind": "CONFIG", "pageType": 8, "pageNumber": 0, "action": "READ_CURRENT", "address": "0x10000140",)"
      R"( "scope": "process", "from": FROM, "errno": "EIO"})",
      "KELDRU-REPORT UNKNOWN - controller 0: volume 1 of 1: record not read (library status 0x00000034) |" },
    { "controller_facts_unreadable", R"({"kind": "IOC_FACTS", "scope": "process", "from": FROM, "errno": "EIO"})",
      "KELDRU-REPORT UNKNOWN - controller 0: controller record not read: IOC facts failed "
      "(library status 0x00000034) |" },
};

class ReportCheckFaults : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(ReportCheckFaults, AnUnreadableControllerIsUnknown)
{
    const FaultCase &c = GetParam();
    SimController sim = SimController::FromPreset("default");
    std::string rule = c.rule;
    const size_t from = rule.find("FROM");
    if (from != std::string::npos)
    {
        // Discovery reads as keldru LIST does; the rule takes the first
        // matching request after it.
        const Json parsed = Json::parse(std::string(rule).replace(from, 4, "1"));
        const std::string trace = sim.Keldru({ "LIST" }).trace;
        size_t seen = 0;
        for (const std::string &line : TraceLines(trace, "ioctl "))
        {
            const std::string kind = parsed["kind"].get<std::string>();
            if (line.find("function=" + kind) == std::string::npos ||
                (parsed.contains("address") &&
                 (line.find("action=READ_CURRENT type=0x08 number=0") == std::string::npos ||
                  line.find("address=" + parsed["address"].get<std::string>()) == std::string::npos)))
            {
                continue;
            }
            seen++;
        }
        rule.replace(from, 4, std::to_string(seen + 1));
    }
    sim.AddFault(rule);

    // FROM counts the requests of the full discovery, which --full reads.
    ReportRun check = RunReport(sim, { "--check", "--full" });
    EXPECT_EQ(check.result.run.status, 3) << check.result.run.out;
    EXPECT_EQ(check.result.run.out.compare(0, c.line.size(), c.line), 0) << check.result.run.out;
    EXPECT_EQ(TraceLines(check.result.run.out).size(), 1u);

    ReportRun doc = RunReport(sim);
    EXPECT_EQ(doc.result.run.status, 1);
    ASSERT_TRUE(doc.doc.is_object()) << doc.result.run.out;
    EXPECT_FALSE(doc.doc["errors"].empty());
    EXPECT_EQ(SchemaErrors({ doc.result.run.out }), "");
    // A node that could not be opened is named, with the system's reason.
    if (c.rule.find("\"kind\": \"open\"") != std::string::npos)
    {
        EXPECT_EQ(doc.doc["errors"][0]["node"], "/dev/qev3ctl");
        EXPECT_EQ(doc.doc["errors"][0]["system_error"], "Permission denied");
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ReportCheckFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

// Reads that once looked like a controller without volumes: showcase is
// CRITICAL, and with each of them --check says so or cannot tell, never OK.
TEST(ReportCheckFaults, NoFailedReadPassesForNoVolumes)
{
    const struct
    {
        const char *name;
        const char *rule;
        int status;
        std::string line;   // the status line's start
    } cases[] = {
        { "IOC FACTS once", R"({"kind": "IOC_FACTS", "errno": "EIO", "count": 1, "scope": "process"})", 2,
          "KELDRU-REPORT CRITICAL - 2 of 5 volumes degraded, 1 failed, 1 inactive; 9 disks with problems |" },
        { "IO Unit page 1 once",
          R"({"kind": "CONFIG", "pageType": 0, "pageNumber": 1, "errno": "EIO", "count": 1, "scope": "process"})", 2,
          "KELDRU-REPORT CRITICAL - 2 of 5 volumes degraded, 1 failed, 1 inactive; 9 disks with problems |" },
        // The volume walk's first read answered "no such page" ends the walk
        // before any volume: the active configuration lists five.
        { "volume walk ended at its start",
          R"({"kind": "CONFIG", "pageType": 8, "pageNumber": 0, "iocStatus": "0x0022", "from": FROM, "count": 1,)"
          R"( "scope": "process"})",
          3,
          "KELDRU-REPORT UNKNOWN - controller 0: the volume walk found 0 of the 5 volumes the active RAID "
          "configuration lists (library status 0x00000001) |" },
        // The same read answered with a reply cut to 12 bytes, which
        // carries no IOC status: a failed request, and discovery with it.
        { "volume walk's first reply cut short",
          R"({"kind": "CONFIG", "pageType": 8, "pageNumber": 0, "replyBytes": 12, "from": FROM, "count": 1,)"
          R"( "scope": "process"})",
          3, "KELDRU-REPORT UNKNOWN - discovery failed (library status 0x00000034) |" },
    };
    // The volume walk's first read is the 11th RAID Volume page 0 request
    // of the full reading (the volumes' device records come first) and
    // the first of the RAID reading.
    auto withFrom = [](std::string rule, const char *from) {
        const size_t at = rule.find("FROM");
        return at == std::string::npos ? rule : rule.replace(at, 4, from);
    };
    for (const auto &c : cases)
    {
        for (const bool full : { false, true })
        {
            SimController raid = SimController::FromPreset("showcase");
            raid.AddFault(withFrom(c.rule, full ? "11" : "1"));
            const std::vector<std::string> args =
                full ? std::vector<std::string>{ "--check", "--full" } : std::vector<std::string>{ "--check" };
            ReportRun check = RunReport(raid, args);
            EXPECT_EQ(check.result.run.status, c.status) << c.name << " " << full << ": " << check.result.run.out;
            EXPECT_EQ(check.result.run.out.compare(0, c.line.size(), c.line), 0)
                << c.name << " " << full << ": " << check.result.run.out;
        }
        SimController sim = SimController::FromPreset("showcase");
        sim.AddFault(withFrom(c.rule, "11"));
        ReportRun doc = RunReport(sim);
        ASSERT_TRUE(doc.doc.is_object()) << c.name;
        // A read failed, even where the library read it again: the
        // document is not complete.
        EXPECT_EQ(doc.doc["complete"], false) << c.name;
        EXPECT_EQ(SchemaErrors({ doc.result.run.out }), "") << c.name;
    }
}

// A read the judgement does not depend on (here the enclosure walk) leaves
// the severity as it is; the document and the Prometheus text of the whole
// inventory say they are incomplete. The RAID reading does not walk the
// enclosures: its exposition is complete.
TEST(ReportCheckFaults, AnInessentialReadMakesTheDocumentIncomplete)
{
    SimController sim = SimController::FromPreset("showcase");
    sim.AddFault(R"({"kind": "CONFIG", "extType": 21, "action": "READ_CURRENT", "errno": "EIO", "scope": "process"})");
    ReportRun check = RunReport(sim, { "--check" });
    EXPECT_EQ(check.result.run.status, 2) << check.result.run.out;
    EXPECT_EQ(check.result.run.out.find("enclosure"), std::string::npos) << check.result.run.out;

    ReportRun doc = RunReport(sim);
    ASSERT_TRUE(doc.doc.is_object());
    EXPECT_EQ(doc.doc["complete"], false);
    ASSERT_EQ(doc.doc["errors"].size(), 2u) << doc.doc["errors"].dump();
    EXPECT_EQ(doc.doc["errors"][0]["essential"], false);
    EXPECT_EQ(doc.doc["errors"][0]["what"], "enclosure walk failed");
    EXPECT_EQ(doc.doc["errors"][1]["essential"], false);
    EXPECT_EQ(doc.doc["errors"][1]["what"], "1 request to the controllers failed");
    EXPECT_EQ(SchemaErrors({ doc.result.run.out }), "");

    SimRunResult prometheus = sim.Program({ KELDRU_REPORT_BIN, "--prometheus", "--full" });
    EXPECT_NE(prometheus.run.out.find("\nkeldru_report_complete 0\n"), std::string::npos) << prometheus.run.out;
    SimRunResult raid = sim.Program({ KELDRU_REPORT_BIN, "--prometheus" });
    EXPECT_NE(raid.run.out.find("\nkeldru_report_complete 1\n"), std::string::npos) << raid.run.out;
    EXPECT_EQ(raid.run.status, 0);
}

// A controller that answers too slowly is UNKNOWN when the time is up.
TEST(ReportCheckTimeout, ARunOutOfTimeIsUnknown)
{
    SimController sim = SimController::FromJson(R"({"serviceTime": {"default": 0.05}, "adapters": [{"disks": 8}]})");
    // The limit is checked in real time, not in the simulator's, and the steady clock does not
    // jump when the system time is set.
    const auto start = std::chrono::steady_clock::now();
    ReportRun r = RunReport(sim, { "--check", "--timeout", "1" });
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    // Unlike the UNKNOWN of a failed discovery, this line carries no performance data.
    EXPECT_EQ(r.result.run.out,
              "KELDRU-REPORT UNKNOWN - no answer in time: the controller did not answer within 1 second\n");
    EXPECT_EQ(r.result.run.status, 3);
    // The bound is wide for slow machines; it catches a run that goes on long after its one
    // second.
    EXPECT_LT(seconds.count(), 10);
}

// Arguments it cannot take: the check reports UNKNOWN on standard output,
// as a plugin must; the document mode says so on standard error and exits
// with 2; either way nothing is sent to a controller.
TEST(ReportCheckUsage, BadArgumentsSendNothing)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        { { "--check", "--timeout", "0" }, 3 },
        { { "--check", "-t", "x" }, 3 },
        { { "--check", "--controller" }, 3 },
        { { "--check", "--bogus" }, 3 },
        { { "--check", "--min-hot-spares", "many" }, 3 },
        { { "--min-hot-spares", "1" }, 2 },
        { { "-v" }, 2 },
        { { "--controller", "256" }, 2 },
        { { "--severities", "--check" }, 3 },
        { { "--output", "/tmp/keldru.prom" }, 2 },
        { { "--check", "--output", "/tmp/keldru.prom" }, 3 },
        { { "--prometheus", "--output" }, 2 },
        { { "--prometheus", "--failed" }, 2 },
    };
    for (const Case &c : cases)
    {
        SimController sim = SimController::FromPreset("default");
        ReportRun r = RunReport(sim, c.args);
        EXPECT_EQ(r.result.run.status, c.status) << c.args[0] << " " << c.args.back();
        const std::string &usage = c.status == 3 ? r.result.run.out : r.result.run.err;
        EXPECT_NE(usage.find("usage: keldru-report"), std::string::npos) << c.args.back();
        if (c.status == 3)
        {
            EXPECT_EQ(r.result.run.out.rfind("KELDRU-REPORT UNKNOWN - ", 0), 0u) << r.result.run.out;
            EXPECT_EQ(r.result.run.err, "");
        }
        else
        {
            EXPECT_EQ(r.result.run.out, "");
        }
        EXPECT_EQ(RequestCount(r.result.trace), 0u);
    }
}

// --controller N judges that controller alone.
TEST(ReportCheckUsage, OneControllerAlone)
{
    // Checked as a whole this topology is critical, as the table above shows; the missing member
    // is on controller 1, so controller 0 alone must come out OK.
    SimController sim = SimController::FromJson(kSecondAdapterDegraded);
    ReportRun first = RunReport(sim, { "--check", "--controller", "0" });
    EXPECT_EQ(first.result.run.status, 0) << first.result.run.out;
    // The options stand the other way round than in the first run, so their order must not matter.
    ReportRun second = RunReport(sim, { "--controller", "1", "--check" });
    EXPECT_EQ(second.result.run.status, 2) << second.result.run.out;
    // The topology has controllers 0 and 1, which makes 2 the first index that is not there.
    ReportRun none = RunReport(sim, { "--check", "--controller", "2" });
    EXPECT_EQ(none.result.run.status, 3);
    const std::string expected = "KELDRU-REPORT UNKNOWN - controller 2: controller not found (library status 0x00000036) |";
    EXPECT_EQ(none.result.run.out.compare(0, expected.size(), expected), 0) << none.result.run.out;
}

// What an operator sets: a WARNING below a number of hot spares, a
// CRITICAL below a number of volumes, a consistency check of an optimal
// volume taken for OK; -v lists the volumes without a problem.
TEST(ReportCheckSettings, ThresholdsAndDetail)
{
    SimController sim = SimController::FromPreset("default");
    const struct
    {
        std::vector<std::string> args;
        int status;
        std::string out;   // the whole output, the performance data aside
    } cases[] = {
        { { "--check", "--min-hot-spares", "1" }, 0, "KELDRU-REPORT OK - 1 controller, 1 volume optimal, 3 RAID disks, 1 hot spare |" },
        { { "--check", "--min-hot-spares", "2" }, 1, "KELDRU-REPORT WARNING - controller 0: 1 hot spare, fewer than 2 |" },
        { { "--check", "--expect-volumes", "2" }, 2, "KELDRU-REPORT CRITICAL - 1 volume found, 2 expected |" },
        { { "--check", "-v" }, 0,
          "KELDRU-REPORT OK - 1 controller, 1 volume optimal, 3 RAID disks, 1 hot spare |\ncontroller 0 volume 320: optimal" },
    };
    for (const auto &c : cases)
    {
        ReportRun r = RunReport(sim, c.args);
        EXPECT_EQ(r.result.run.status, c.status) << c.args.back() << r.result.run.out;
        std::string out = r.result.run.out;
        const size_t bar = out.find(" | ");
        const size_t end = out.find('\n', bar);
        ASSERT_NE(bar, std::string::npos) << out;
        out = out.substr(0, bar + 2) + (end + 1 < out.size() ? out.substr(end, out.size() - end - 1) : "");
        EXPECT_EQ(out, c.out) << c.args.back();
    }

    // A consistency check of the optimal volume.
    ASSERT_EQ(sim.Keldru({ "0", "CONSTCHK", "320", "noprompt" }).run.status, 0);
    ReportRun checking = RunReport(sim, { "--check" });
    EXPECT_EQ(checking.result.run.status, 1) << checking.result.run.out;
    ReportRun allowed = RunReport(sim, { "--check", "--consistency-check-ok" });
    EXPECT_EQ(allowed.result.run.status, 0) << allowed.result.run.out;
}

// The plugin's conventions: -V, -h, -t in every mode.
TEST(ReportCheckSettings, VersionHelpAndTimeoutEverywhere)
{
    SimController sim = SimController::FromPreset("default");
    for (const char *word : { "-V", "--version" })
    {
        ReportRun r = RunReport(sim, { word });
        EXPECT_EQ(r.result.run.status, 0);
        EXPECT_EQ(r.result.run.out, std::string("keldru-report ") + KELDRU_VERSION_TEXT + "\n");
        EXPECT_EQ(RequestCount(r.result.trace), 0u);
    }
    for (const char *word : { "-h", "--help" })
    {
        ReportRun r = RunReport(sim, { word });
        EXPECT_EQ(r.result.run.status, 0);
        EXPECT_EQ(r.result.run.out.rfind("usage: keldru-report", 0), 0u);
    }
    ReportRun doc = RunReport(sim, { "-t", "60" });
    EXPECT_EQ(doc.result.run.status, 0);
    EXPECT_TRUE(doc.doc.is_object());
    ReportRun prom = RunReport(sim, { "--prometheus", "--timeout", "60" });
    EXPECT_EQ(prom.result.run.status, 0);
    EXPECT_NE(prom.result.run.out.find("keldru_report_check_status 0"), std::string::npos);
}

}  // namespace

#endif
