// Whether an adapter runs IR firmware is read at discovery from IOC FACTS
// and IO Unit page 1. A read that fails there is no answer: the library
// reads it once more when the controller record is built, and a command
// runs only on the firmware's own answer. Tried on showcase (five volumes)
// with the failures a real adapter can give.
#include "display_fixture.h"
#include "raid_story.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

struct FailedRead
{
    const char *name;
    const char *rule;      // one failure per run (count 1), or every one
    const char *function;  // the request the trace shows twice in the run
};

const FailedRead kOnce[] = {
    { "IOC FACTS", R"({"kind": "IOC_FACTS", "errno": "EIO", "count": 1, "scope": "process"})", "function=IOC_FACTS" },
    // A refused IOC FACTS, and one whose reply the driver never wrote: no
    // answer either.
    { "IOC FACTS refused", R"({"kind": "IOC_FACTS", "iocStatus": "0x0004", "count": 1, "scope": "process"})",
      "function=IOC_FACTS" },
    { "IOC FACTS untouched", R"({"kind": "IOC_FACTS", "untouched": true, "count": 1, "scope": "process"})",
      "function=IOC_FACTS" },
    { "IO Unit page 1",
      R"({"kind": "CONFIG", "pageType": 0, "pageNumber": 1, "errno": "EIO", "count": 1, "scope": "process"})",
      "type=0x00 number=1 ext=0x00" },
};

const FailedRead kAlways[] = {
    { "IOC FACTS", R"({"kind": "IOC_FACTS", "errno": "EIO", "scope": "process"})", "function=IOC_FACTS" },
    { "IO Unit page 1", R"({"kind": "CONFIG", "pageType": 0, "pageNumber": 1, "errno": "EIO", "scope": "process"})",
      "type=0x00 number=1 ext=0x00" },
};

size_t Count(const std::string &trace, const std::string &what)
{
    size_t n = 0;
    for (const std::string &line : TraceLines(trace, "ioctl "))
    {
        n += line.find(what) != std::string::npos ? 1 : 0;
    }
    return n;
}

// The repeated read answers: every command sees the controller as it is,
// exactly as on a run without the failure, with the one read more.
TEST(IrFirmwareTest, OneFailedReadIsReadAgain)
{
    for (const FailedRead &f : kOnce)
    {
        for (const std::vector<std::string> &command :
             { std::vector<std::string>{ "0", "STATUS" }, std::vector<std::string>{ "0", "DISPLAY" } })
        {
            SimController healthy = SimController::FromPreset("showcase");
            SimRunResult expected = healthy.Keldru(command);
            SimController sim = SimController::FromPreset("showcase");
            sim.AddFault(f.rule);
            SimRunResult r = sim.Keldru(command);
            EXPECT_EQ(r.run.out, expected.run.out) << f.name << " " << command[1];
            EXPECT_EQ(r.run.status, 0) << f.name << " " << command[1];
            EXPECT_EQ(Count(r.trace, f.function), Count(expected.trace, f.function) + 1) << f.name;
        }

        // DELETE removes the five volumes, as the next run sees.
        SimController sim = SimController::FromPreset("showcase");
        sim.AddFault(f.rule);
        SimRunResult r = sim.Keldru({ "0", "DELETE", "noprompt" });
        EXPECT_EQ(r.run.status, 0) << f.name << ": " << r.run.out;
        EXPECT_EQ(RaidActions(r.trace).size(), 5u + 2u) << f.name;   // five volumes, then the two spares
        EXPECT_EQ(DisplayedVolumeIds(sim), std::vector<std::string>()) << f.name;
    }
}

// A read that fails again leaves the answer unknown: every table command
// fails while the controller record is built, before its handler, and no
// RAID action, SEP request or page write is sent. LIST lists the adapter
// as always.
TEST(IrFirmwareTest, LastingFailureFailsEveryTableCommand)
{
    const std::vector<std::vector<std::string>> commands = {
        { "0", "STATUS" },
        { "0", "DISPLAY" },
        { "0", "DELETE", "noprompt" },
        { "0", "CREATE", "RAID1", "MAX", "1:4", "1:6", "noprompt" },
        { "0", "HOTSPARE", "1:6" },
        { "0", "LOCATE", "1:4", "ON" },
        { "0", "CONSTCHK", "320", "noprompt" },
    };
    const std::string refused =
        Banner() + "KELDRU: Couldn't get controller information!\nKELDRU: No Controller Found at index 0.\n";
    SimController healthy = SimController::FromPreset("showcase");
    const SimRunResult list = healthy.Keldru({ "LIST" });
    for (const FailedRead &f : kAlways)
    {
        SimController sim = SimController::FromPreset("showcase");
        sim.AddFault(f.rule);
        for (const std::vector<std::string> &command : commands)
        {
            SimRunResult r = sim.Keldru(command);
            EXPECT_EQ(r.run.out, refused) << f.name << " " << command[1];
            EXPECT_EQ(r.run.status, 1) << f.name << " " << command[1];
            EXPECT_EQ(Count(r.trace, "function=RAID_ACTION") + Count(r.trace, "function=SEP") +
                          Count(r.trace, "action=WRITE"),
                      0u)
                << f.name << " " << command[1];
        }
        SimRunResult r = sim.Keldru({ "LIST" });
        EXPECT_EQ(r.run.out, list.run.out) << f.name;
        EXPECT_EQ(r.run.status, 0) << f.name;
        EXPECT_EQ(DisplayedVolumeIds(healthy).size(), 5u);
    }
}

#ifdef KELDRU_REPORT_BIN
// keldru-report judges the controller as it is after one failed read
// (CRITICAL: showcase's failed volume), and cannot tell after a lasting one
// (UNKNOWN), never OK without volumes.
TEST(IrFirmwareTest, ReportNeverTakesAFailedReadForNoRaid)
{
    for (const FailedRead &f : kOnce)
    {
        SimController sim = SimController::FromPreset("showcase");
        sim.AddFault(f.rule);
        SimRunResult r = sim.Program({ KELDRU_REPORT_BIN, "--check" });
        EXPECT_EQ(r.run.status, 2) << f.name << ": " << r.run.out;
        EXPECT_EQ(r.run.out.rfind("KELDRU-REPORT CRITICAL - ", 0), 0u) << f.name << ": " << r.run.out;
    }
    for (const FailedRead &f : kAlways)
    {
        SimController sim = SimController::FromPreset("showcase");
        sim.AddFault(f.rule);
        SimRunResult r = sim.Program({ KELDRU_REPORT_BIN, "--check" });
        EXPECT_EQ(r.run.status, 3) << f.name << ": " << r.run.out;
        EXPECT_EQ(r.run.out.rfind("KELDRU-REPORT UNKNOWN - controller 0: controller record not read", 0), 0u)
            << f.name << ": " << r.run.out;
    }
}
#endif

}  // namespace

#endif
