// STATUS run against simulated controllers: the volume blocks, the
// argument check and the firmware gate.
#include "display_fixture.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <string>

#ifdef QEVSIM_BIN

namespace {

TEST(Status, ControllerWithoutVolumes)
{
    SimController sim = SimController::FromPreset("empty");
    SimRunResult r = sim.Keldru({ "0", "status" });
    EXPECT_EQ(r.run.out, Banner() + "KELDRU: there are no IR volumes on the controller!\n" + Completed("STATUS"));
    EXPECT_EQ(r.run.status, 0);
}

TEST(Status, OptimalVolumeWithoutOperation)
{
    SimController sim = SimController::FromPreset("default");
    SimRunResult r = sim.Keldru({ "0", "STATUS" });
    EXPECT_EQ(r.run.out, Banner() + "Background command progress status for controller 0...\n" +
                             "IR Volume 1\n" +
                             Field("Volume ID", "320") +
                             Field("Current operation", "None") +
                             Field("Volume status", "Enabled") +
                             Field("Volume state", "Optimal") +
                             Field("Volume wwid", "5f1e7b0000000140") +
                             Field("Physical disk I/Os", "Not quiesced") +
                             Completed("STATUS"));
    EXPECT_EQ(r.run.status, 0);
}

// The index is echoed as typed.
TEST(Status, IndexTextEchoedAsTyped)
{
    SimController sim = SimController::FromPreset("default");
    SimRunResult r = sim.Keldru({ "0x0", "status" });
    std::string expected = Banner() + "Background command progress status for controller 0x0...\nIR Volume 1\n";
    EXPECT_EQ(r.run.out.substr(0, expected.size()), expected);
    EXPECT_EQ(r.run.status, 0);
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

// With PI enabled on the controller, each volume's block tells its
// protection information as the firmware's compatibility query reports it.
TEST(Status, PiLinesOnAControllerWithPi)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{
        "settings": {"genericFlags0": "0x00000100"},
        "enclosures": [{"handle": 1, "slots": 4, "processor": false}],
        "disks": [{"slot": 0, "piCapable": true, "piEnabled": true},
                  {"slot": 1, "piCapable": true, "piEnabled": true}, {"slot": 2}, {"slot": 3}],
        "volumes": [{"members": ["1:0", "1:1"], "piEnabled": true}, {"members": ["1:2", "1:3"]}]}]})");
    SimRunResult r = sim.Keldru({ "0", "status" });
    auto block = [](int number, const std::string &id, const std::string &pi, const std::string &wwid) {
        return "IR Volume " + std::to_string(number) + "\n" + Field("Volume ID", id) + pi +
               Field("Current operation", "None") + Field("Volume status", "Enabled") +
               Field("Volume state", "Optimal") + Field("Volume wwid", wwid) +
               Field("Physical disk I/Os", "Not quiesced");
    };
    EXPECT_EQ(r.run.out, Banner() + "Background command progress status for controller 0...\n" +
                             block(1, "320", Field("PI Supported", "Yes") + Field("PI Enabled", "Yes"),
                                   "5f1e7b0000000140") +
                             block(2, "321", Field("PI Supported", "No"), "5f1e7b0000000141") +
                             Completed("STATUS"));
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.run.status, 0);
}

TEST(Status, TooManyArguments)
{
    SimController sim = SimController::FromPreset("default");
    SimRunResult r = sim.Keldru({ "0", "status", "extra" });
    EXPECT_EQ(r.run.out, Banner() + "KELDRU: too many command arguments!\n" +
                             "  keldru <controller #> STATUS\n"
                             "    where <controller #> is:\n"
                             "      Number between 0 and 255\n" +
                             Failed("STATUS"));
    EXPECT_EQ(r.run.status, 1);
}

TEST(Status, RefusedOnFirmwareWithoutRaid)
{
    SimController sim = SimController::FromPreset("no-raid");
    SimRunResult r = sim.Keldru({ "0", "status" });
    EXPECT_EQ(r.run.out, Banner() + "KELDRU: The STATUS command is not supported by the firmware currently "
                                    "loaded on controller 0.\n");
    EXPECT_EQ(r.run.status, 1);
}

// Volume flags as the firmware reports them: an inactive optimal volume,
// and a volume whose I/Os are quiesced.
TEST(Status, InactiveAndQuiescedVolumes)
{
    SimController sim = SimController::FromTopology("topologies/status_flags.json");
    SimRunResult r = sim.Keldru({ "0", "status" });
    EXPECT_EQ(r.run.out, Banner() + "Background command progress status for controller 0...\n" +
                             "IR Volume 1\n" +
                             Field("Volume ID", "320") +
                             Field("Current operation", "None") +
                             Field("Volume status", "Disabled") +
                             Field("Volume state", "Inactive, Optimal") +
                             Field("Volume wwid", "5f1e7b0000000140") +
                             Field("Physical disk I/Os", "Not quiesced") +
                             "IR Volume 2\n" +
                             Field("Volume ID", "321") +
                             Field("Current operation", "None") +
                             Field("Volume status", "Enabled") +
                             Field("Volume state", "Degraded") +
                             Field("Volume wwid", "0123456789abcdef") +
                             Field("Physical disk I/Os", "Quiesced") +
                             Completed("STATUS"));
    EXPECT_EQ(r.run.status, 0);
}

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

// An operation reported without progress data: nothing more for a disabled
// volume; the bad-indicator failure for an enabled one.
TEST(Status, BadIndicatorFailsOnlyForAnEnabledVolume)
{
    SimController sim = SimController::FromTopology("topologies/status_bad_indicator.json");
    SimRunResult r = sim.Keldru({ "0", "status" });
    EXPECT_EQ(r.run.out, Banner() + "Background command progress status for controller 0...\n" +
                             "IR Volume 1\n" +
                             Field("Volume ID", "320") +
                             Field("Current operation", "Consistency Check") +
                             Field("Volume status", "Disabled") +
                             Field("Volume state", "Optimal") +
                             Field("Volume wwid", "5f1e7b0000000140") +
                             Field("Physical disk I/Os", "Not quiesced") +
                             "IR Volume 2\n" +
                             Field("Volume ID", "321") +
                             Field("Current operation", "Consistency Check") +
                             Field("Volume status", "Enabled") +
                             Field("Volume state", "Optimal") +
                             Field("Volume wwid", "5f1e7b0000000141") +
                             Field("Physical disk I/Os", "Not quiesced") +
                             "KELDRU: bad indicator data received from controller! total blocks = 0\n" +
                             Failed("STATUS"));
    EXPECT_EQ(r.run.status, 1);
}

// A first volume that cannot be read: no volume is printed, and the
// command fails.
TEST(Status, UnreadableVolumeStopsThePrinting)
{
    SimController sim = SimController::FromTopology("topologies/status_flags.json");
    ProcessResult fault = RunProcess({ QEVSIM_BIN, "fault", "add",
                                       R"({"kind": "RAID_ACTION", "action": 1, "volume": 320, "iocStatus": 4})",
                                       "--state", sim.StatePath() });
    ASSERT_EQ(fault.status, 0) << fault.err;
    SimRunResult r = sim.Keldru({ "0", "status" });
    EXPECT_EQ(r.run.out,
              Banner() + "Background command progress status for controller 0...\n" + Failed("STATUS"));
    EXPECT_EQ(r.run.status, 1);
    // The second volume is still read.
    size_t reads = 0;
    for (const std::string &line : TraceLines(r.trace, "ioctl "))
    {
        reads += line.find(" function=RAID_ACTION action=0x01 volume=0x0141 ") != std::string::npos;
    }
    EXPECT_EQ(reads, 1u);
}

}  // namespace

#endif  // QEVSIM_BIN
