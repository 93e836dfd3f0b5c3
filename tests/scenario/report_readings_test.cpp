// One truth, two readings: --check and --prometheus read the RAID
// configuration alone, with --full the whole inventory as the document
// does. On every preset and on states derived from them by keldru's own
// commands and the passing of time, both give the same exit status, the
// same problems and the same status line, and the volumes, members and
// hot spares the verbose output lists are the same; both expositions give
// the same series of what the RAID reading reads.
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(KELDRU_REPORT_BIN)

namespace {

struct ReadingCase
{
    const char *name;
    const char *source;
    std::function<void(SimController &)> derive;
};

void None(SimController &) {}

const std::vector<ReadingCase> &Cases()
{
    static const std::vector<ReadingCase> cases = {
        { "default", "default", None },
        { "empty", "empty", None },
        { "ir_disabled", "ir-disabled", None },
        { "large", "large", None },
        { "many_devices", "many-devices", None },
        { "no_adapter", "no-adapter", None },
        { "no_raid", "no-raid", None },
        { "showcase", "showcase", None },
        { "two_adapters", "two-adapters", None },
        { "showcase_later", "showcase", [](SimController &sim) { sim.Advance(100000); } },
        { "default_member_offline", "default",
          [](SimController &sim) { EXPECT_EQ(sim.Keldru({ "0", "SETOFFLINE", "1:1" }).run.status, 0); } },
        { "default_rebuilding", "default",
          [](SimController &sim) {
              EXPECT_EQ(sim.Keldru({ "0", "SETOFFLINE", "1:1" }).run.status, 0);
              sim.Advance(600);
          } },
        { "default_consistency_check", "default",
          [](SimController &sim) {
              EXPECT_EQ(sim.Keldru({ "0", "CONSTCHK", "320", "noprompt" }).run.status, 0);
              sim.Advance(60);
          } },
        { "default_spare_deleted", "default",
          [](SimController &sim) {
              ProcessOptions yes;
              yes.input = "YES\nNO\n";
              EXPECT_EQ(sim.Keldru({ "0", "HOTSPARE", "delete", "1:6" }, yes).run.status, 0);
          } },
    };
    return cases;
}

// The case's controller, derived from its source.
SimController Prepared(const ReadingCase &c)
{
    SimController sim = SimController::From(c.source);
    c.derive(sim);
    return sim;
}

TEST(ReportReadings, TheRaidReadingJudgesAsTheFullReading)
{
    for (const ReadingCase &c : Cases())
    {
        SCOPED_TRACE(c.name);
        SimController sim = Prepared(c);
        for (const std::vector<std::string> &settings :
             { std::vector<std::string>{ "-v" }, std::vector<std::string>{ "-v", "--min-hot-spares", "2" },
               std::vector<std::string>{ "-v", "--expect-volumes", "3", "--consistency-check-ok" } })
        {
            std::vector<std::string> raid = { "--check" };
            raid.insert(raid.end(), settings.begin(), settings.end());
            std::vector<std::string> full = raid;
            full.push_back("--full");
            const ReportRun fast = RunReport(sim, raid);
            const ReportRun whole = RunReport(sim, full);
            EXPECT_EQ(fast.result.run.status, whole.result.run.status) << fast.result.run.out;
            EXPECT_EQ(fast.result.run.out, whole.result.run.out);
            EXPECT_LE(RequestCount(fast.result.trace), RequestCount(whole.result.trace));
        }
    }
}

// The exposition of the whole inventory without what only it reads: the
// series of bare devices, enclosures, the event log, a controller's count
// of physical devices, the disks' sizes, and the BIOS version, which the
// adapter's flash holds.
std::string WithoutFullReadingsOwn(const std::string &exposition)
{
    static const std::regex kOwn(
        "^(# (HELP|TYPE) )?(keldru_device_[a-z_]+|keldru_enclosure_slots|keldru_controller_event_log_entries|"
        "keldru_controller_physical_devices|keldru_member_size_bytes|keldru_hot_spare_size_bytes)[ {].*$");
    static const std::regex kBios("bios_version=\"[^\"]*\"");
    std::string kept;
    for (const std::string &line : TraceLines(exposition))
    {
        if (!std::regex_match(line, kOwn))
        {
            kept += std::regex_replace(line, kBios, "bios_version=\"\"") + "\n";
        }
    }
    return kept;
}

TEST(ReportReadings, TheRaidReadingsExpositionIsTheFullOnesOfWhatItReads)
{
    for (const ReadingCase &c : Cases())
    {
        SCOPED_TRACE(c.name);
        SimController sim = Prepared(c);
        const ReportRun fast = RunReport(sim, { "--prometheus" });
        const ReportRun whole = RunReport(sim, { "--prometheus", "--full" });
        EXPECT_EQ(fast.result.run.status, whole.result.run.status);
        EXPECT_EQ(fast.result.run.out, WithoutFullReadingsOwn(whole.result.run.out));
        EXPECT_LE(RequestCount(fast.result.trace), RequestCount(whole.result.trace));
    }
}

}  // namespace

#endif
