// SETOFFLINE and SETONLINE against simulated controllers: a member taken
// offline and brought back as the next runs see it, a hot spare rebuilding
// in the member's place, every message a user can meet, and the requests
// the firmware received.
#include "raid_story.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

// A RAID1 of 1:0 and 1:1 with nothing to rebuild onto, a plain disk in 1:2
// and one in 1:3.
const char *const kMirrorWithoutSpare = R"({"adapters": [{
    "enclosures": [{"handle": 1, "slots": 4, "processor": false}],
    "disks": 4,
    "volumes": [{"members": ["1:0", "1:1"]}]}]})";

const std::string kUsageSetOffline =
    "  keldru <controller #> SETOFFLINE <Encl:Bay> \n"
    "    where <controller #> is:\n"
    "      A controller number between 0 and 255.\n"
    "    where <Encl:Bay> is:\n"
    "      A valid Enclosure and Bay pair to identify \n"
    "      the drive\n"
    "\n";

const std::string kUsageSetOnline =
    "  keldru <controller #> SETONLINE <Encl:Bay> \n"
    "    where <controller #> is:\n"
    "      A controller number between 0 and 255.\n"
    "    where <Encl:Bay> is:\n"
    "      A valid Enclosure and Bay pair to identify \n"
    "      the drive\n"
    "\n";

std::string CommandWord(const std::string &word)
{
    return word == "setoffline" ? "SETOFFLINE" : "SETONLINE";
}

std::string Succeeded(const std::string &word, const std::string &text)
{
    return Banner() + text + Completed(CommandWord(word));
}

std::string Refused(const std::string &word, const std::string &text)
{
    return Banner() + text + Failed(CommandWord(word));
}

// Without a suitable spare: the member goes offline and the volume
// degrades; asking again changes nothing; online brings a resync, and the
// volume is optimal once it completes.
TEST(SetOfflineOnline, MemberOfflineAndBackWithoutSpare)
{
    SimController sim = SimController::FromJson(kMirrorWithoutSpare);

    SimRunResult r = sim.Keldru({ "0", "setoffline", "1:0" });
    EXPECT_EQ(r.run.out, Succeeded("setoffline", "KELDRU: Physical disk set to Offline successfully.\n"));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x0a volume=0x0000 physdisk=0 word=0x00000000" }));

    EXPECT_EQ(DisplayedState(sim, "1:0"), "Offline Requested (OFLR)");
    SimRunResult status = sim.Keldru({ "0", "status" });
    EXPECT_EQ(StatusLine(status.run.out, "Volume state"), "Degraded");
    EXPECT_EQ(StatusLine(status.run.out, "Current operation"), "None");

    r = sim.Keldru({ "0", "SETOFFLINE", "1:0" });
    EXPECT_EQ(r.run.out, Succeeded("setoffline", "KELDRU: Physical disk is already set to Offline state .\n"));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_TRUE(RaidActions(r.trace).empty());

    r = sim.Keldru({ "0", "setonline", "1:0" });
    EXPECT_EQ(r.run.out, Succeeded("setonline", "KELDRU: Physical disk is set to Online successfully.\n"));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x0b volume=0x0000 physdisk=0 word=0x00000000" }));

    status = sim.Keldru({ "0", "status" });
    EXPECT_EQ(StatusLine(status.run.out, "Current operation"), "Synchronize");
    EXPECT_EQ(StatusLine(status.run.out, "Volume state"), "Degraded");
    EXPECT_EQ(StatusLine(status.run.out, "Percentage complete"), "0.00%");

    sim.Advance(3600);
    status = sim.Keldru({ "0", "status" });
    EXPECT_NE(StatusLine(status.run.out, "Percentage complete"), "0.00%");

    sim.Advance(100000);
    status = sim.Keldru({ "0", "status" });
    EXPECT_EQ(StatusLine(status.run.out, "Current operation"), "None");
    EXPECT_EQ(StatusLine(status.run.out, "Volume state"), "Optimal");
    EXPECT_EQ(DisplayedState(sim, "1:0"), "Optimal (OPT)");
}

// With a suitable hot spare (slot 6 of the default controller): the spare
// takes the member's place and rebuilds, the member that left is a plain
// disk, and the volume is optimal once the rebuild completes.
TEST(SetOfflineOnline, HotSpareRebuildsInTheMembersPlace)
{
    SimController sim = SimController::FromPreset("default");

    SimRunResult r = sim.Keldru({ "0", "setoffline", "1:0" });
    EXPECT_EQ(r.run.out, Succeeded("setoffline", "KELDRU: Physical disk set to Offline successfully.\n"));
    EXPECT_EQ(r.run.status, 0);

    SimRunResult display = sim.Keldru({ "0", "display" });
    std::string volumes = SectionOf(display.run.out, "IR Volume information");
    EXPECT_NE(volumes.find(Field("Status of volume", "Degraded (DGD)")), std::string::npos) << volumes;
    EXPECT_NE(volumes.find(Field("PHY[0] Enclosure#/Slot#", "1:6") + Field("PHY[1] Enclosure#/Slot#", "1:1")),
              std::string::npos) << volumes;
    EXPECT_EQ(DisplayedState(sim, "1:0"), "Ready (RDY)");
    EXPECT_EQ(DisplayedState(sim, "1:6"), "Rebuilding (RBLD)");

    SimRunResult status = sim.Keldru({ "0", "status" });
    EXPECT_EQ(StatusLine(status.run.out, "Current operation"), "Synchronize");
    EXPECT_EQ(StatusLine(status.run.out, "Volume size (in sectors)"), "1951171875");
    EXPECT_EQ(StatusLine(status.run.out, "Number of remaining sectors"), "1951171875");

    sim.Advance(3600);
    status = sim.Keldru({ "0", "status" });
    EXPECT_EQ(StatusLine(status.run.out, "Number of remaining sectors"), std::to_string(1951171875ull - 3600ull * 262144));

    sim.Advance(10000);
    status = sim.Keldru({ "0", "status" });
    EXPECT_EQ(StatusLine(status.run.out, "Current operation"), "None");
    EXPECT_EQ(StatusLine(status.run.out, "Volume state"), "Optimal");
    EXPECT_EQ(DisplayedState(sim, "1:6"), "Optimal (OPT)");
}

struct MessageCase
{
    const char *name;
    std::vector<std::string> args;
    std::string expected;   // the whole output
    int status;
};

// Every message of the two commands, on the default controller: a RAID1 of
// 1:0 and 1:1, plain disks in 1:2 to 1:5, 1:7 and 1:8, a hot spare in 1:6,
// nothing in 1:9 to 1:11.
std::vector<MessageCase> MessageCases()
{
    const std::string invalid = "KELDRU: Invalid Encl:Bay value specified for disk : \"1-4\"!\n"
                                "KELDRU: Invalid parameter for drive identification. \n";
    return {
        { "OfflineMalformed", { "0", "setoffline", "1-4" },
          Refused("setoffline", invalid + kUsageSetOffline), 1 },
        { "OnlineMalformed", { "0", "setonline", "1-4" }, Refused("setonline", invalid + kUsageSetOnline), 1 },
        { "OfflineNoDrive", { "0", "setoffline" }, Refused("setoffline", kUsageSetOffline), 1 },
        { "OnlineTooMany", { "0", "setonline", "1:0", "1:1" }, Refused("setonline", kUsageSetOnline), 1 },
        { "OfflineBareDisk", { "0", "setoffline", "1:2" },
          Refused("setoffline", "KELDRU: Drive specified by 1:2 is a Bare disk.\n"), 1 },
        { "OnlineBareDisk", { "0", "setonline", "1:2" },
          Refused("setonline", "KELDRU: Drive specified by 1:2 is a Bare disk.\n"), 1 },
        { "OfflineHotSpare", { "0", "setoffline", "1:6" },
          Refused("setoffline", "KELDRU: Drive specified by 1:6 is a Hotspare\n"), 1 },
        { "OnlineHotSpare", { "0", "setonline", "0x1:06" },
          Refused("setonline", "KELDRU: Drive specified by 0x1:06 is a Hotspare\n"), 1 },
        { "OfflineNoSuchDisk", { "0", "setoffline", "1:11" },
          Refused("setoffline", "KELDRU: Drive specified by \"1:11\" is not available!\n"), 1 },
        { "OnlineNoSuchDisk", { "0", "setonline", "1:11" },
          Refused("setonline", "KELDRU: Drive specified by \"1:11\" is not available!\n"), 1 },
        { "OnlineOptimalMember", { "0", "setonline", "1:1" },
          Succeeded("setonline", "KELDRU: Drive specified by 1:1 is already in Online state.\n"), 0 },
    };
}

class SetStateMessage : public ::testing::TestWithParam<MessageCase>
{
};

// Nothing but the firmware's own queries is sent on these paths, and the
// controller is unchanged.
TEST_P(SetStateMessage, PrintsItsTextAndSendsNothing)
{
    const MessageCase &c = GetParam();
    SimController sim = SimController::FromPreset("default");
    SimRunResult r = sim.Keldru(c.args);
    EXPECT_EQ(r.run.out, c.expected);
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.run.status, c.status);
    EXPECT_TRUE(RaidActions(r.trace).empty());
    EXPECT_EQ(DisplayedState(sim, "1:0"), "Optimal (OPT)");
}

INSTANTIATE_TEST_SUITE_P(Cases, SetStateMessage, ::testing::ValuesIn(MessageCases()),
                         [](const ::testing::TestParamInfo<MessageCase> &info) {
                             return std::string(info.param.name);
                         });

// The state rules on members of two degraded mirrors: 1:0 online and 1:1
// rebuilding in one, 1:2 online and 1:3 failed by itself in the other.
TEST(SetOfflineOnline, StateRulesOfDegradedVolumes)
{
    const char *const topology = R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 4, "processor": false}],
        "disks": 4,
        "volumes": [
            {"state": "degraded", "members": [{"disk": "1:0", "state": "online"},
                                              {"disk": "1:1", "state": "rebuilding"}]},
            {"state": "degraded", "members": [{"disk": "1:2", "state": "online"},
                                              {"disk": "1:3", "state": "offline", "offlineReason": "failed"}]}]}]})";
    SimController sim = SimController::FromJson(topology);

    SimRunResult r = sim.Keldru({ "0", "setoffline", "1:2" });
    EXPECT_EQ(r.run.out, Refused("setoffline",
                                 "KELDRU: The volume is not in a valid state to make the physical disk to Offline!\n"));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_TRUE(RaidActions(r.trace).empty());

    r = sim.Keldru({ "0", "setonline", "1:1" });
    EXPECT_EQ(r.run.out,
              Refused("setonline", "KELDRU: Drive specified by 1:1 is not in a valid state to be brought online.\n"));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_TRUE(RaidActions(r.trace).empty());

    // A member that failed by itself has no enclosure and slot in its
    // record; it is found by the device attached in its slot, and refused
    // by its state.
    r = sim.Keldru({ "0", "setonline", "1:3" });
    EXPECT_EQ(r.run.out,
              Refused("setonline", "KELDRU: Drive specified by 1:3 is not in a valid state to be brought online.\n"));
    EXPECT_TRUE(RaidActions(r.trace).empty());
    r = sim.Keldru({ "0", "setonline", "1:2" });
    EXPECT_EQ(r.run.out, Succeeded("setonline", "KELDRU: Drive specified by 1:2 is already in Online state.\n"));
    EXPECT_TRUE(RaidActions(r.trace).empty());

    // A rebuilding member may be taken offline whatever its volume's state.
    r = sim.Keldru({ "0", "setoffline", "1:1" });
    EXPECT_EQ(r.run.out, Succeeded("setoffline", "KELDRU: Physical disk set to Offline successfully.\n"));
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x0a volume=0x0000 physdisk=1 word=0x00000000" }));
    EXPECT_EQ(DisplayedState(sim, "1:1"), "Offline Requested (OFLR)");
}

// A mirror of 1:0, 1:1 failed by itself (still attached in its slot) and
// a RAID1 of 1:2 and 1:3 missing, behind an enclosure processor: the
// failed member can be located and is refused by its state; the missing
// one stays not available, whatever its slot's device answers; DISPLAY
// still shows neither at a slot.
TEST(SetOfflineOnline, FailedMemberIsFoundByItsAttachedDevice)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 8}],
        "disks": 4,
        "volumes": [
            {"state": "degraded", "members": [{"disk": "1:0", "state": "online"},
                                              {"disk": "1:1", "state": "offline", "offlineReason": "failed"}]},
            {"state": "degraded", "members": [{"disk": "1:2", "state": "online"},
                                              {"disk": "1:3", "state": "offline", "offlineReason": "missing"}]}]}]})");
    const std::string display = sim.Keldru({ "0", "display" }).run.out;

    SimRunResult r = sim.Keldru({ "0", "locate", "1:1", "on" });
    EXPECT_EQ(r.run.out, Banner() + "KELDRU: LOCATE command completed successfully.\n" + Completed("LOCATE"));
    ProcessResult show = sim.Tool({ "show" });
    nlohmann::json state = nlohmann::json::parse(show.out, nullptr, false);
    EXPECT_EQ(state["adapters"][0]["enclosures"][0].value("slotStatus", nlohmann::json::object()),
              nlohmann::json({ { "1", "0x00020000" } }));
    r = sim.Keldru({ "0", "locate", "1:1", "off" });
    EXPECT_EQ(r.run.status, 0) << r.run.out;
    show = sim.Tool({ "show" });
    state = nlohmann::json::parse(show.out, nullptr, false);
    EXPECT_EQ(state["adapters"][0]["enclosures"][0].value("slotStatus", nlohmann::json::object()),
              nlohmann::json::object());

    r = sim.Keldru({ "0", "setonline", "1:1" });
    EXPECT_EQ(r.run.out,
              Refused("setonline", "KELDRU: Drive specified by 1:1 is not in a valid state to be brought online.\n"));
    r = sim.Keldru({ "0", "setoffline", "1:1" });
    EXPECT_EQ(r.run.out, Refused("setoffline",
                                 "KELDRU: The volume is not in a valid state to make the physical disk to Offline!\n"));
    EXPECT_TRUE(RaidActions(r.trace).empty());

    r = sim.Keldru({ "0", "locate", "1:3", "on" });
    EXPECT_EQ(r.run.out, Banner() + "KELDRU: Drive specified by 1:3 is not available.\n" + Failed("LOCATE"));
    r = sim.Keldru({ "0", "setonline", "1:3" });
    EXPECT_EQ(r.run.out, Refused("setonline", "KELDRU: Drive specified by \"1:3\" is not available!\n"));
    r = sim.Keldru({ "0", "setoffline", "1:3" });
    EXPECT_EQ(r.run.out, Refused("setoffline", "KELDRU: Drive specified by \"1:3\" is not available!\n"));

    EXPECT_EQ(sim.Keldru({ "0", "display" }).run.out, display);
    EXPECT_NE(display.find("  PHY[1] Enclosure#/Slot#                 : 0:0\n"), std::string::npos);
}

// The firmware refuses a stripe's member by its own rules, and a fault rule
// refuses the online action: the IOC status line in the command's format,
// the failure line, and the controller unchanged.
TEST(SetOfflineOnline, FirmwareRefusals)
{
    SimController stripe = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 2, "processor": false}],
        "disks": 2, "volumes": [{"type": "RAID0", "members": ["1:0", "1:1"]}]}]})");
    SimRunResult r = stripe.Keldru({ "0", "setoffline", "1:1" });
    EXPECT_EQ(r.run.out, Refused("setoffline", "KELDRU: IocStatus = 3 IocLogInfo = e0a0018\n"
                                               "KELDRU: Setting Physical disk offline failed .\n"));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(DisplayedState(stripe, "1:1"), "Optimal (OPT)");

    SimController mirror = SimController::FromJson(kMirrorWithoutSpare);
    mirror.Keldru({ "0", "setoffline", "1:1" });
    mirror.AddFaultWords({ "kind=RAID_ACTION", "action=0x0b", "iocStatus=0x8004", "logInfo=0x12345678" });
    r = mirror.Keldru({ "0", "setonline", "1:1" });
    EXPECT_EQ(r.run.out, Refused("setonline", "KELDRU: IocStatus = 4 IocLogInfo = 12345678\n"
                                              "KELDRU: Setting Physical disk online failed .\n"));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(DisplayedState(mirror, "1:1"), "Offline Requested (OFLR)");
}

// A member of an inactive volume is no member to the lookup, though the
// search over every volume finds it: nothing is sent by a handle the lookup
// never filled.
TEST(SetOfflineOnline, MemberOfAnInactiveVolumeIsNotAvailable)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 4, "processor": false}],
        "disks": 4,
        "volumes": [{"members": ["1:0", "1:1"]}, {"inactiveStatus": 2, "members": ["1:2", "1:3"]}]}]})");
    for (const char *word : { "setoffline", "setonline" })
    {
        SimRunResult r = sim.Keldru({ "0", word, "1:2" });
        EXPECT_EQ(r.run.out, Refused(word, "KELDRU: Drive specified by \"1:2\" is not available!\n")) << word;
        EXPECT_EQ(r.run.status, 1);
        EXPECT_TRUE(RaidActions(r.trace).empty()) << word;
    }
}

// The hot-spare list holds two entries: a third hot spare, on firmware that
// allows three, is not found by it and is not written past it.
TEST(SetOfflineOnline, ThirdHotSpareIsNotAvailable)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{
        "raid": {"maxGlobalHotSpares": 3},
        "enclosures": [{"handle": 1, "slots": 6, "processor": false}],
        "disks": 5,
        "volumes": [{"members": ["1:0", "1:1"]}],
        "hotSpares": ["1:2", "1:3", "1:4"]}]})");
    SimRunResult r = sim.Keldru({ "0", "setoffline", "1:3" });
    EXPECT_EQ(r.run.out, Refused("setoffline", "KELDRU: Drive specified by 1:3 is a Hotspare\n"));
    r = sim.Keldru({ "0", "setoffline", "1:4" });
    EXPECT_EQ(r.run.out, Refused("setoffline", "KELDRU: Drive specified by \"1:4\" is not available!\n"));
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.run.status, 1);
    EXPECT_TRUE(RaidActions(r.trace).empty());
}

}  // namespace

#endif  // QEVSIM_BIN
