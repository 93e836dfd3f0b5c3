// LOCATE run against simulated controllers: the indicator as the simulated
// enclosure processor keeps it after each run, the two requests sent, the
// waits, the argument rules and the refusals of the enclosure processor.
#include "display_fixture.h"
#include "sim_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

// The trace names each request by the record layout the driver was called with, MPI32 or MPI64.
// The test takes it from its own pointer size: 4 bytes give MPI32, anything else MPI64, so keldru
// has to be built for the same width. With the wrong word the trace filters below would match no
// line, and the checks that expect zero requests would then prove nothing.
const std::string kMpiRecord = sizeof(void *) == 4 ? "MPI32" : "MPI64";
// Printed once for each switch of the indicator, so a timed wait, which switches on and then off,
// prints it twice.
const std::string kDone = "KELDRU: LOCATE command completed successfully.\n";

// Compared byte for byte: the trailing blanks, the tab before "optional option" and the nearly
// empty line near the end are part of the expected text.
const std::string kUsage =
    "  keldru <controller #> LOCATE <Encl:Bay> <Action> [Wait [Time]]\n"
    "    where <controller #> is:\n"
    "      A controller number between 0 and 255.\n"
    "    where <Encl:Bay> is:\n"
    "      A valid Enclosure and Bay pair to identify \n"
    "      the drive\n"
    "    where <Action> is:\n"
    "      ON   -  turn ON the drives LED \n"
    "      OFF  -  turn OFF the drives LED \n"
    "    where [Wait [Time]] is: \n"
    "      Minimum time location indicator blink for a particular drive\n"
    "\t   optional option, valid only for ON action\n"
    "      Time -  Waiting time between 1 to 60 seconds\n"
    "      \n"
    "\n";

// The slot status words enclosure 1's processor keeps, by slot.
nlohmann::json SlotStatus(SimController &sim)
{
    // Asks the simulator for its stored state instead of reading the trace, so the result shows
    // what a finished keldru run left behind.
    ProcessResult show = RunProcess({ QEVSIM_BIN, "show", "--state", sim.StatePath() });
    EXPECT_EQ(show.status, 0) << show.err;
    nlohmann::json state = nlohmann::json::parse(show.out, nullptr, false);
    // Looks at the first enclosure of the first adapter only.
    const nlohmann::json &enclosure = state["adapters"][0]["enclosures"][0];
    // The key may be absent. An empty object stands in for it, so callers can compare with an
    // empty object whether the simulator left the key out or kept it empty.
    return enclosure.contains("slotStatus") ? enclosure["slotStatus"] : nlohmann::json::object();
}

// The inner pair starts with a string, so the JSON library builds an object from it, {"3":
// "0x00020000"}, and not an array: slot 3 with only the identify bit set.
const nlohmann::json kIdentifyOn = { { "3", "0x00020000" } };

// The SEP request of slot 1:3 as the trace shows it, answered without fault.
std::string SepLine(const std::string &action, const std::string &slotStatus)
{
    // The full line is compared, so a match also proves flags, enclosure, slot, a zero IOC status
    // and that nothing such as a fault mark follows "ok". For a read the slot status is what the
    // processor reported; for a write it is what keldru sent.
    return "ioctl /dev/qev3ctl " + kMpiRecord + " adapter=0 function=SEP action=" + action +
           " flags=0x01 enclosure=1 slot=3 slotstatus=" + slotStatus +
           " status=0x0000 loginfo=0x00000000 reply=32 out=0 in=0 sense=0 ok";
}

// These are the action values in the trace; the fault rules further down select the same requests
// with "action": 1 for the read and 0 for the write.
const std::string kRead = "0x01";
const std::string kWrite = "0x00";

// GoogleTest builds a new fixture object for each test, so every test starts from its own default
// controller. Within one test the simulated state carries over from run to run.
class Locate : public ::testing::Test
{
protected:
    SimController sim = SimController::FromPreset("default");
};

// ON sets the identify request on what the slot reported; OFF clears it
// again, although the processor reports it while the indicator is on.
TEST_F(Locate, OnThenOffSwitchTheIndicator)
{
    SimRunResult on = sim.Keldru({ "0", "locate", "1:3", "ON" });
    EXPECT_EQ(on.run.out, Banner() + kDone + Completed("LOCATE"));
    EXPECT_EQ(on.run.status, 0);
    // Comparing the whole list fixes both the number and the order of requests: one read, then one
    // write. The slot reports 0x00000000, and ON sends that with 0x00020000 added.
    EXPECT_EQ(TraceLines(on.trace, "ioctl /dev/qev3ctl " + kMpiRecord + " adapter=0 function=SEP"),
              (std::vector<std::string>{ SepLine(kRead, "0x00000000"), SepLine(kWrite, "0x00020000") }));
    EXPECT_EQ(SlotStatus(sim), kIdentifyOn);

    SimRunResult off = sim.Keldru({ "0", "LOCATE", "1:3", "off" });
    EXPECT_EQ(off.run.out, Banner() + kDone + Completed("LOCATE"));
    EXPECT_EQ(off.run.status, 0);
    // The second run finds the bit the first one set: it reads 0x00020000, takes the identify bit
    // out and writes 0x00000000.
    EXPECT_EQ(TraceLines(off.trace, "ioctl /dev/qev3ctl " + kMpiRecord + " adapter=0 function=SEP"),
              (std::vector<std::string>{ SepLine(kRead, "0x00020000"), SepLine(kWrite, "0x00000000") }));
    EXPECT_EQ(SlotStatus(sim), nlohmann::json::object());
}

// The other status bits a slot reports are written back as read.
TEST_F(Locate, KeepsTheSlotsOtherStatusBits)
{
    // Needs its own topology, because the slot has to start with a status word already set.
    SimController lit = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 4, "slotStatus": {"2": "0x00020040"}}],
        "disks": [{"slot": 2}]}]})");
    SimRunResult on = lit.Keldru({ "0", "locate", "1:2", "ON" });
    EXPECT_EQ(on.run.status, 0) << on.run.out;
    SimRunResult off = lit.Keldru({ "0", "locate", "1:2", "OFF" });
    EXPECT_EQ(off.run.status, 0) << off.run.out;
    std::vector<std::string> sep = TraceLines(off.trace, "ioctl /dev/qev3ctl " + kMpiRecord + " adapter=0 function=SEP");
    // Must stop the test on a mismatch, since the next lines index both entries.
    ASSERT_EQ(sep.size(), 2u);
    EXPECT_NE(sep[0].find("action=0x01 flags=0x01 enclosure=1 slot=2 slotstatus=0x00020000 "), std::string::npos);
    EXPECT_NE(sep[1].find("action=0x00 flags=0x01 enclosure=1 slot=2 slotstatus=0x00000000 "), std::string::npos);
}

// A volume member and a hot spare are drives too; the enclosure processor
// in its own virtual slot is not.
TEST_F(Locate, FindsMembersAndHotSparesButNoProcessor)
{
    // Both runs share one controller, but each lights a different slot, so the second does not
    // depend on the first.
    for (const char *slot : { "1:0", "1:6" })
    {
        SimRunResult r = sim.Keldru({ "0", "locate", slot, "on" });
        EXPECT_EQ(r.run.out, Banner() + kDone + Completed("LOCATE")) << slot;
    }
    SimRunResult processor = sim.Keldru({ "0", "locate", "1:12", "on" });
    EXPECT_EQ(processor.run.out,
              Banner() + "KELDRU: Drive specified by 1:12 is not available.\n" + Failed("LOCATE"));
    // The drive lookup fails before any SEP request, so not even the read is sent.
    EXPECT_EQ(TraceLines(processor.trace, "ioctl /dev/qev3ctl " + kMpiRecord + " adapter=0 function=SEP").size(), 0u);
}

// A timed wait switches the indicator off at its end.
TEST_F(Locate, TimedWaitEndsWithTheIndicatorOff)
{
    // A steady clock does not jump when the system time is changed. The measured span includes
    // starting and ending the process, so only a lower bound can be checked.
    auto start = std::chrono::steady_clock::now();
    SimRunResult r = sim.Keldru({ "0", "locate", "1:3", "ON", "WAIT", "2" });
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.run.out, Banner() + kDone + kDone + Completed("LOCATE"));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_GE(seconds, 2.0);
    // Switching off is a full read and write of its own: the third request reads the slot again
    // and gets 0x00020000, and the fourth writes it back without the identify bit.
    EXPECT_EQ(TraceLines(r.trace, "ioctl /dev/qev3ctl " + kMpiRecord + " adapter=0 function=SEP"),
              (std::vector<std::string>{ SepLine(kRead, "0x00000000"), SepLine(kWrite, "0x00020000"),
                                         SepLine(kRead, "0x00020000"), SepLine(kWrite, "0x00000000") }));
    EXPECT_EQ(SlotStatus(sim), nlohmann::json::object());
}

// WAIT alone, or with 0, waits for one character of input, or its end,
// and leaves the indicator on.
TEST_F(Locate, WaitForAKeyLeavesTheIndicatorOn)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string input;
    };
    // The three inputs are more than one character, an immediate end of input, and a bare newline
    // with an explicit time of 0.
    for (const Case &c : { Case{ { "0", "locate", "1:3", "on", "wait" }, "xy\n" },
                           Case{ { "0", "locate", "1:3", "on", "wait" }, "" },
                           Case{ { "0", "locate", "1:3", "ON", "WAIT", "0" }, "\n" } })
    {
        ProcessOptions options;
        options.input = c.input;
        SimRunResult r = sim.Keldru(c.args, options);
        EXPECT_EQ(r.run.out, Banner() + kDone + "Press enter to continue... \n" + Completed("LOCATE"))
            << c.args.back() << " with input \"" << c.input << "\"";
        EXPECT_EQ(r.run.status, 0);
        // Only the count is checked, because the indicator stays on between the cases: the first
        // read reports 0x00000000, the later ones 0x00020000. Two requests also show that no
        // switching off follows the key.
        EXPECT_EQ(TraceLines(r.trace, "ioctl /dev/qev3ctl " + kMpiRecord + " adapter=0 function=SEP").size(), 2u);
        EXPECT_EQ(SlotStatus(sim), kIdentifyOn);
    }
}

// Firmware without integrated RAID still runs LOCATE.
TEST(LocateWithoutRaid, RunsOnFirmwareWithoutRaid)
{
    SimController sim = SimController::FromPreset("no-raid");
    SimRunResult r = sim.Keldru({ "0", "locate", "1:1", "ON" });
    EXPECT_EQ(r.run.out, Banner() + kDone + Completed("LOCATE"));
    EXPECT_EQ(r.run.status, 0);
}

struct ArgumentCase
{
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters and digits.
    const char *name;
    std::vector<std::string> args;   // after "0 locate"
    std::string output;              // between the banner and the failure line
};

class LocateArguments : public ::testing::TestWithParam<ArgumentCase>
{
};

// Every refused command line fails before any request reaches the
// enclosure processor.
TEST_P(LocateArguments, RefusedBeforeAnyRequest)
{
    SimController sim = SimController::FromPreset("default");
    std::vector<std::string> args = { "0", "locate" };
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    SimRunResult r = sim.Keldru(args);
    EXPECT_EQ(r.run.out, Banner() + GetParam().output + Failed("LOCATE"));
    EXPECT_EQ(r.run.status, 1);
    // An empty slot table alone would not rule out a read, which changes nothing, so the trace is
    // checked as well.
    EXPECT_EQ(TraceLines(r.trace, "ioctl /dev/qev3ctl " + kMpiRecord + " adapter=0 function=SEP").size(), 0u);
    EXPECT_EQ(SlotStatus(sim), nlohmann::json::object());
}

const std::string kTime = "KELDRU: Invalid value for Time parameter, should be 1 to 60 seconds. \n";
const std::string kParameter = "KELDRU: Invalid parameter. \n";

// The cases also fix the order of the checks. "1:10 OFF WAIT" has both an empty slot and a
// misplaced WAIT, yet only the missing drive is reported, and without the usage text. 61 is the
// first time above the range, and four words after LOCATE are the most accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocateArguments,
    ::testing::Values(
        ArgumentCase{ "TooFew", { "1:3" }, kUsage },
        ArgumentCase{ "TooMany", { "1:3", "ON", "WAIT", "5", "x" }, kUsage },
        ArgumentCase{ "TimeAboveSixty", { "1:3", "ON", "WAIT", "61" }, kTime + kUsage },
        ArgumentCase{ "TimeNotANumber", { "1:3", "ON", "WAIT", "ten" }, kTime + kUsage },
        ArgumentCase{ "WaitAfterOff", { "1:3", "OFF", "WAIT", "5" }, kParameter + kUsage },
        ArgumentCase{ "TimeWithoutWait", { "1:3", "ON", "5" }, kParameter + kUsage },
        ArgumentCase{ "TrailingNoprompt", { "1:3", "ON", "noprompt" }, kParameter + kUsage },
        ArgumentCase{ "UnknownAction", { "1:3", "BLINK" }, "KELDRU: Invalid value for Action parameter. \n" + kUsage },
        ArgumentCase{ "EmptySlot", { "1:10", "ON" }, "KELDRU: Drive specified by 1:10 is not available.\n" },
        ArgumentCase{ "EmptySlotBeforeWords", { "1:10", "OFF", "WAIT" },
                      "KELDRU: Drive specified by 1:10 is not available.\n" },
        ArgumentCase{ "NoColon", { "1-3", "ON" },
                      "KELDRU: Invalid Encl:Bay value specified for disk : \"1-3\"!\n"
                      "KELDRU: Invalid parameter for drive identification. \n" +
                          kUsage }),
    [](const ::testing::TestParamInfo<ArgumentCase> &info) { return std::string(info.param.name); });

struct RefusalCase
{
    const char *name;
    std::string rule;              // the fault rule
    // One fragment for each expected request, in order; the length of the list is also the exact
    // number of requests the run may send.
    std::vector<std::string> sep;  // the SEP requests' ends in the trace
    std::string output;            // between the banner and the failure line
};

class LocateRefused : public ::testing::TestWithParam<RefusalCase>
{
};

// A refused or failed request ends the command with its own text; the
// refusal's IOC status and log information are printed in decimal.
TEST_P(LocateRefused, PrintsWhatFailed)
{
    SimController sim = SimController::FromPreset("default");
    sim.AddFault(GetParam().rule);
    SimRunResult r = sim.Keldru({ "0", "locate", "1:3", "ON" });
    EXPECT_EQ(r.run.out, Banner() + GetParam().output + Failed("LOCATE"));
    EXPECT_EQ(r.run.status, 1);
    std::vector<std::string> sep = TraceLines(r.trace, "ioctl /dev/qev3ctl " + kMpiRecord + " adapter=0 function=SEP");
    // Equal sizes are required before the loop, which uses one index for both lists.
    ASSERT_EQ(sep.size(), GetParam().sep.size());
    for (size_t i = 0; i < sep.size(); i++)
    {
        EXPECT_NE(sep[i].find(GetParam().sep[i]), std::string::npos) << sep[i];
    }
}

// The printed IOC status lacks the top bit: 0x8004 appears as 4, and log information 0x31170000 as
// 823590912. A refused read is the only request, as no write follows it. With an errno there is no
// firmware reply, so the output has no IocStatus line and the trace shows fail=EIO instead of a
// status.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocateRefused,
    ::testing::Values(
        RefusalCase{ "ReadRefused",
                     R"({"kind": "SEP", "action": 1, "iocStatus": "0x8004", "logInfo": "0x31170000"})",
                     { "action=0x01 flags=0x01 enclosure=1 slot=3 slotstatus=0x00000000 status=0x8004 "
                       "loginfo=0x31170000 reply=32 out=0 in=0 sense=0 ok fault=0" },
                     "KELDRU: IocStatus = 4 IocLogInfo = 823590912\n"
                     "KELDRU: SEP read request failed. Cannot perform LOCATE.\n" },
        RefusalCase{ "WriteRefused", R"({"kind": "SEP", "action": 0, "iocStatus": "0x0002"})",
                     { "action=0x01 ", "action=0x00 flags=0x01 enclosure=1 slot=3 slotstatus=0x00020000 status=0x0002 " },
                     "KELDRU: IocStatus = 2 IocLogInfo = 0\n"
                     "KELDRU: SEP write request failed. Cannot perform LOCATE.\n" },
        RefusalCase{ "ReadNotSent", R"({"kind": "SEP", "action": 1, "errno": "EIO"})",
                     { "action=0x01 flags=0x01 enclosure=1 slot=3 fail=EIO fault=0" },
                     "KELDRU: MPI passthru failed for SEP read request. Cannot perform LOCATE.\n" },
        RefusalCase{ "WriteNotSent", R"({"kind": "SEP", "action": 0, "errno": "EIO"})",
                     { "action=0x01 ", "action=0x00 flags=0x01 enclosure=1 slot=3 slotstatus=0x00020000 fail=EIO" },
                     "KELDRU: MPI passthru failed for SEP write request. Cannot perform LOCATE.\n" }),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// A refused read leaves the indicator as it was, on here.
TEST_F(Locate, RefusedReadLeavesTheSlotAlone)
{
    // The indicator has to be on first, or the final check could not tell an untouched slot from a
    // cleared one.
    ASSERT_EQ(sim.Keldru({ "0", "locate", "1:3", "ON" }).run.status, 0);
    // Added only after the ON run, because the rule has no count and would refuse that run's read
    // too.
    sim.AddFault(R"({"kind": "SEP", "action": 1, "iocStatus": "0x0004"})");
    SimRunResult r = sim.Keldru({ "0", "locate", "1:3", "OFF" });
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(SlotStatus(sim), kIdentifyOn);
}

}  // namespace

#endif  // QEVSIM_BIN
