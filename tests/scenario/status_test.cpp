// STATUS run against simulated controllers: the volume blocks, the
// argument check and the firmware gate.
#include "display_fixture.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

std::string Head()
{
    return Banner() + "Background command progress status for controller 0...\n";
}

// A volume block without progress lines.
std::string Block(int number, const std::string &id, const std::string &pi, const std::string &operation,
                  const std::string &status, const std::string &state, const std::string &wwid,
                  const std::string &quiesced = "Not quiesced")
{
    return "IR Volume " + std::to_string(number) + "\n" + Field("Volume ID", id) + pi +
           Field("Current operation", operation) + Field("Volume status", status) + Field("Volume state", state) +
           Field("Volume wwid", wwid) + Field("Physical disk I/Os", quiesced);
}

class StatusReport : public ::testing::TestWithParam<ReportCase>
{
};

TEST_P(StatusReport, PrintsTheWholeReport)
{
    ExpectReport(GetParam());
}

// An index text of thousands of zeros selects controller 0; its echo is cut
// at the end of the 256-character line buffer like every report line and
// keeps its line end, so the rest of the report is that of index 0.
TEST(Status, VeryLongIndexTextStaysWithinItsLine)
{
    SimController sim = SimController::FromPreset("default");
    const std::string shortHeader = "Background command progress status for controller 0...\n";
    SimRunResult plain = sim.Keldru({ "0", "status" });
    ASSERT_EQ(plain.run.out.compare(0, Banner().size() + shortHeader.size(), Banner() + shortHeader), 0);
    ASSERT_EQ(plain.run.status, 0);

    std::string index(5000, '0');
    SimRunResult r = sim.Keldru({ index, "status" });
    std::string header = "Background command progress status for controller " + index + "...\n";
    EXPECT_EQ(r.run.out, Banner() + header.substr(0, 254) + "\n" +
                             plain.run.out.substr(Banner().size() + shortHeader.size()));
    EXPECT_EQ(r.run.status, 0);
}

// A controller with PI enabled: a PI volume of two PI disks and a volume
// of two disks without PI.
const char *const kPiController = R"({"adapters": [{
    "settings": {"genericFlags0": "0x00000100"},
    "enclosures": [{"handle": 1, "slots": 4, "processor": false}],
    "disks": [{"slot": 0, "piCapable": true, "piEnabled": true},
              {"slot": 1, "piCapable": true, "piEnabled": true}, {"slot": 2}, {"slot": 3}],
    "volumes": [{"members": ["1:0", "1:1"], "piEnabled": true}, {"members": ["1:2", "1:3"]}]}]})";

std::vector<ReportCase> StatusCases()
{
    const std::string readVolume321 = " function=RAID_ACTION action=0x01 volume=0x0141 ";
    const std::string query = " function=RAID_ACTION action=0x23 volume=0x0000 physdisk=0 word=0x00000000 ";
    return {
        { "ControllerWithoutVolumes", "empty", {}, { "0", "status" },
          Banner() + "KELDRU: there are no IR volumes on the controller!\n" + Completed("STATUS"), 0 },
        { "OptimalVolumeWithoutOperation", "default", {}, { "0", "STATUS" },
          Head() + Block(1, "320", "", "None", "Enabled", "Optimal", "5f1e7b0000000140") + Completed("STATUS"),
          0 },
        // The index is echoed as typed.
        { "IndexTextEchoedAsTyped", "default", {}, { "0x0", "status" },
          Banner() + "Background command progress status for controller 0x0...\n" +
              Block(1, "320", "", "None", "Enabled", "Optimal", "5f1e7b0000000140") + Completed("STATUS"),
          0 },
        { "TooManyArguments", "default", {}, { "0", "status", "extra" },
          Banner() + "KELDRU: too many command arguments!\n" +
              "  keldru <controller #> STATUS\n"
              "    where <controller #> is:\n"
              "      Number between 0 and 255\n" +
              Failed("STATUS"),
          1 },
        { "RefusedOnFirmwareWithoutRaid", "no-raid", {}, { "0", "status" },
          Banner() + "KELDRU: The STATUS command is not supported by the firmware currently loaded on controller 0.\n",
          1 },
        // Volume flags as the firmware reports them: an inactive optimal
        // volume, and a volume whose I/Os are quiesced.
        { "InactiveAndQuiescedVolumes", "topologies/status_flags.json", {}, { "0", "status" },
          Head() + Block(1, "320", "", "None", "Disabled", "Inactive, Optimal", "5f1e7b0000000140") +
              Block(2, "321", "", "None", "Enabled", "Degraded", "0123456789abcdef", "Quiesced") +
              Completed("STATUS"),
          0 },
        // An operation reported without progress data: nothing more for a
        // disabled volume; the bad-indicator failure for an enabled one.
        { "BadIndicatorFailsOnlyForAnEnabledVolume", "topologies/status_bad_indicator.json", {}, { "0", "status" },
          Head() + Block(1, "320", "", "Consistency Check", "Disabled", "Optimal", "5f1e7b0000000140") +
              Block(2, "321", "", "Consistency Check", "Enabled", "Optimal", "5f1e7b0000000141") +
              "KELDRU: bad indicator data received from controller! total blocks = 0\n" + Failed("STATUS"),
          1 },
        // A first volume that cannot be read: no volume is printed, the
        // command fails, and the second volume is still read.
        { "UnreadableVolumeStopsThePrinting", "topologies/status_flags.json",
          { R"({"kind": "RAID_ACTION", "action": 1, "volume": 320, "iocStatus": 4})" }, { "0", "status" },
          Head() + Failed("STATUS"), 1, readVolume321, 1 },
        // With PI enabled on the controller, each volume's block tells its
        // protection information as the firmware's compatibility query
        // reports it: one query per volume.
        { "PiLinesOnAControllerWithPi", kPiController, {}, { "0", "status" },
          Head() + Block(1, "320", PiLines(true, true), "None", "Enabled", "Optimal", "5f1e7b0000000140") +
              Block(2, "321", PiLines(false, false), "None", "Enabled", "Optimal", "5f1e7b0000000141") +
              Completed("STATUS"),
          0, query + "status=0x0000 ", 2 },
        // A query that fails costs only the PI lines of its volume.
        { "PiQueryOfTheFirstVolumeFails", kPiController,
          { R"({"kind": "RAID_ACTION", "action": 35, "count": 1, "iocStatus": 4})" }, { "0", "status" },
          Head() + Block(1, "320", "", "None", "Enabled", "Optimal", "5f1e7b0000000140") +
              Block(2, "321", PiLines(false, false), "None", "Enabled", "Optimal", "5f1e7b0000000141") +
              Completed("STATUS"),
          0, query + "status=0x0004 ", 1 },
    };
}

INSTANTIATE_TEST_SUITE_P(Runs, StatusReport, ::testing::ValuesIn(StatusCases()), ReportCaseName);

std::string ProgressBlock(int number, const std::string &id, const std::string &operation, const std::string &state,
                          const std::string &wwid, const std::string &total, const std::string &remaining,
                          const std::string &percent)
{
    return "IR Volume " + std::to_string(number) + "\n" +
           Field("Volume ID", id) +
           Field("Current operation", operation) +
           Field("Volume status", "Enabled") +
           Field("Volume state", state) +
           Field("Volume wwid", wwid) +
           Field("Physical disk I/Os", "Not quiesced") +
           Field("Volume size (in sectors)", total) +
           Field("Number of remaining sectors", remaining) +
           Field("Percentage complete", percent);
}

// Progress follows the firmware as its clock moves: a consistency check of
// 1000 blocks at 10 blocks a second, and a resynchronisation (which wins
// over the consistency check the same volume reports) at 1 block a second.
TEST(Status, ProgressMovesWithTheClock)
{
    SimController sim = SimController::FromTopology("topologies/status_progress.json");
    const std::string head = Banner() + "Background command progress status for controller 0...\n";

    SimRunResult r = sim.Keldru({ "0", "status" });
    EXPECT_EQ(r.run.out, head +
                             ProgressBlock(1, "320", "Consistency Check", "Optimal", "5f1e7b0000000140", "1000",
                                           "1000", "0.00%") +
                             ProgressBlock(2, "321", "Synchronize", "Degraded", "5f1e7b0000000141", "2000", "500",
                                           "75.00%") +
                             Completed("STATUS"));
    EXPECT_EQ(r.run.status, 0);

    sim.Advance(75);
    r = sim.Keldru({ "0", "status" });
    EXPECT_EQ(r.run.out, head +
                             ProgressBlock(1, "320", "Consistency Check", "Optimal", "5f1e7b0000000140", "1000",
                                           "250", "75.00%") +
                             ProgressBlock(2, "321", "Synchronize", "Degraded", "5f1e7b0000000141", "2000", "425",
                                           "78.75%") +
                             Completed("STATUS"));
    EXPECT_EQ(r.run.status, 0);
}

}  // namespace

#endif  // QEVSIM_BIN
