// HOTSPARE against simulated controllers: a hot spare added and taking a
// member's place as the next runs see it, each hot-spare rule of the
// library refusing a disk from a real controller state, every message a
// user can meet, and the firmware's refusals.
#include "raid_story.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

const std::string kQuestions =
    "WARNING: Proceeding with this operation may cause data loss or data\n"
    "         corruption. Are you sure you want to proceed (YES/NO)? "
    "\nWARNING: This is your last chance to abort this operation. Do you wish\n"
    "         to abort (YES/NO)? ";
const std::string kWait = "Please wait, may take up to a minute...\n";
const std::string kCreateFailed = "KELDRU: Hot Spare disk create failed.\n";

const std::string kUsage =
    "  keldru <controller #> HOTSPARE [delete] <Encl:Bay>\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "    where <Encl:Bay> is:\n"
    "      Enclosure and Bay # of drive that will become the hot spare disk.\n"
    "\n";

const std::string kReady = "Ready (RDY)";
const std::string kHotSpare = "Hot Spare (HSP)";

// Runs HOTSPARE with both questions answered so that it goes on.
SimRunResult HotSpare(SimController &sim, const std::vector<std::string> &words)
{
    std::vector<std::string> args = { "0", "hotspare" };
    args.insert(args.end(), words.begin(), words.end());
    ProcessOptions options;
    options.input = "yes\nno\n";
    return sim.Keldru(args, options);
}

std::string Output(const std::string &text, bool succeeded)
{
    return Banner() + text + (succeeded ? Completed("HOTSPARE") : Failed("HOTSPARE"));
}

// A RAID1 made by CREATE, a hot spare added by HOTSPARE, a member taken
// offline: the spare takes the member's place and rebuilds, the member
// that left is a plain disk, and the volume is optimal once the rebuild
// completes.
TEST(HotSpareStory, SpareAddedTakesTheOfflineMembersPlace)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 3, "processor": false}], "disks": 3}]})");
    SimRunResult r = sim.Keldru({ "0", "create", "raid1", "max", "1:0", "1:1", "noprompt" });
    ASSERT_EQ(r.run.status, 0) << r.run.out;

    r = HotSpare(sim, { "1:2" });
    EXPECT_EQ(r.run.out, Output(kQuestions + kWait + "KELDRU: Hot Spare disk created successfully.\n", true));
    EXPECT_EQ(r.run.status, 0);
    // Pool 0x01 in bits 0-7, the disk's device handle 0x000b in bits 16-31.
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x1d volume=0x0000 physdisk=0 word=0x000b0001" }));
    EXPECT_EQ(PlacesInState(sim, kHotSpare), std::vector<std::string>({ "1:2" }));

    r = sim.Keldru({ "0", "setoffline", "1:0" });
    ASSERT_EQ(r.run.status, 0) << r.run.out;

    SimRunResult display = sim.Keldru({ "0", "display" });
    std::string volumes = SectionOf(display.run.out, "IR Volume information");
    EXPECT_NE(volumes.find(Field("Status of volume", "Degraded (DGD)")), std::string::npos) << volumes;
    EXPECT_NE(volumes.find(Field("PHY[0] Enclosure#/Slot#", "1:2") + Field("PHY[1] Enclosure#/Slot#", "1:1")),
              std::string::npos) << volumes;
    EXPECT_EQ(DisplayedState(sim, "1:0"), kReady);
    EXPECT_EQ(DisplayedState(sim, "1:2"), "Rebuilding (RBLD)");

    SimRunResult status = sim.Keldru({ "0", "status" });
    EXPECT_EQ(StatusLine(status.run.out, "Current operation"), "Synchronize");
    EXPECT_EQ(StatusLine(status.run.out, "Volume state"), "Degraded");
    EXPECT_EQ(StatusLine(status.run.out, "Number of remaining sectors"), "1951171875");
    sim.Advance(3600);
    status = sim.Keldru({ "0", "status" });
    EXPECT_EQ(StatusLine(status.run.out, "Number of remaining sectors"), std::to_string(1951171875ull - 3600ull * 262144));
    EXPECT_EQ(StatusLine(status.run.out, "Percentage complete"), "48.37%");

    sim.Advance(10000);
    status = sim.Keldru({ "0", "status" });
    EXPECT_EQ(StatusLine(status.run.out, "Current operation"), "None");
    EXPECT_EQ(StatusLine(status.run.out, "Volume state"), "Optimal");
    EXPECT_EQ(DisplayedState(sim, "1:2"), "Optimal (OPT)");
    EXPECT_EQ(DisplayedState(sim, "1:0"), kReady);
}

struct RuleCase
{
    const char *name;
    std::string topology;
    std::string disk;
    std::string reasons;   // the lines between the wait line and the IOC status line
};

// A 3-slot enclosure without a processor: a mirror of 1:0 and 1:1 (1 TB
// SAS hard disks) and a candidate in 1:2, with the fields given for the
// candidate, the volume and the adapter.
std::string MirrorAndCandidate(const std::string &candidate, const std::string &volume = "",
                               const std::string &adapter = "")
{
    return R"({"adapters": [{)" + adapter + R"("enclosures": [{"handle": 1, "slots": 3, "processor": false}],
        "disks": [{"slot": 0}, {"slot": 1}, {"slot": 2)" + candidate + R"(}],
        "volumes": [{)" + volume + R"("members": ["1:0", "1:1"]}]}]})";
}

// Each hot-spare rule refusing a disk of a real controller state, with its
// description; nothing is sent that changes the controller, and the disk
// stays a plain disk.
TEST(HotSpareRules, EachRuleRefusesWithItsText)
{
    const RuleCase cases[] = {
        { "no volume",
          R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 3, "processor": false}], "disks": 3}]})", "1:2",
          "KELDRU: There are no existing volumes on the controller to allow adding a HotSpare.\n" },
        { "only stripes",
          R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 3, "processor": false}], "disks": 3,
              "volumes": [{"type": "RAID0", "members": ["1:0", "1:1"]}]}]})", "1:2",
          "KELDRU: There are no RAID1/RAID1E volumes on the controller to allow adding a HotSpare.\n" },
        // Recorded once per mirror, printed once.
        { "limit reached with two mirrors",
          R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 7, "processor": false}], "disks": 7,
              "volumes": [{"members": ["1:0", "1:1"]}, {"members": ["1:2", "1:3"]}],
              "hotSpares": ["1:4", "1:5"]}]})", "1:6",
          "KELDRU: Limit on Maximum Global HotSpares (2) reached.\n" },
        // A RAID1 of 999,000,000,000 bytes uses 998,999,999,488 bytes per
        // member; the sub-status holds its low 32 bits.
        { "disk too small", MirrorAndCandidate(R"(, "blocks": 976773168)", R"("maxLba": 1951171874, )"), "1:2",
          "KELDRU: Cannot add HotSpare as the size of the drive is smaller than the size of exising volumes. "
          "The minimum required HotSpare drive size is 2567586816 Bytes.\n" },
        // A native RAID10 of four 1 TB disks keeps two copies as a RAID1 does:
        // each member holds half the volume, not a quarter, and a disk of
        // 600 GB cannot take a member's place.
        { "disk too small for a native RAID10",
          R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 6, "processor": false}],
              "disks": [{"slot": 0}, {"slot": 1}, {"slot": 2}, {"slot": 3}, {"slot": 4, "blocks": 1171875000}],
              "volumes": [{"type": "RAID10", "members": ["1:0", "1:1", "1:2", "1:3"]}]}]})", "1:4",
          "KELDRU: Cannot add HotSpare as the size of the drive is smaller than the size of exising volumes. "
          "The minimum required HotSpare drive size is 2567587072 Bytes.\n" },
        // Reported as an incompatibility and by its own code, printed once.
        { "SATA disk for a SAS volume", MirrorAndCandidate(R"(, "protocol": "SATA")"), "1:2",
          "KELDRU: Drives specified cannot be used as RAID member as they are a mix of SAS and SATA type drives\n" },
        { "solid-state disk for a hard-disk volume",
          MirrorAndCandidate(R"(, "media": "SSD", "blocks": 3907029168)"), "1:2",
          "KELDRU: Drives specified cannot be used as RAID member as they are a mix of SSD and Non-SSD type drives\n" },
    };
    for (const RuleCase &c : cases)
    {
        SimController sim = SimController::FromJson(c.topology);
        SimRunResult r = HotSpare(sim, { c.disk });
        EXPECT_EQ(r.run.out, Output(kQuestions + kWait + c.reasons + "KELDRU: IocStatus = 0 IocLogInfo = 0\n" +
                                        kCreateFailed, false)) << c.name;
        EXPECT_EQ(r.run.err, "") << c.name;
        EXPECT_EQ(r.run.status, 1) << c.name;
        EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>()) << c.name;
        EXPECT_EQ(DisplayedState(sim, c.disk), kReady) << c.name;
    }
}

// A disk as large as a native RAID10's member is accepted, by keldru and
// by the firmware, and the next DISPLAY shows it as a hot spare.
TEST(HotSpareRules, DiskAsLargeAsANativeRaid10MemberIsTaken)
{
    SimController sim = SimController::FromJson(
        R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 6, "processor": false}],
            "disks": [{"slot": 0}, {"slot": 1}, {"slot": 2}, {"slot": 3}, {"slot": 4, "blocks": 1953525168}],
            "volumes": [{"type": "RAID10", "members": ["1:0", "1:1", "1:2", "1:3"]}]}]})");
    SimRunResult r = HotSpare(sim, { "1:4" });
    EXPECT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_EQ(DisplayedState(sim, "1:4"), kHotSpare);
}

// The showcase's host-managed zoned disk is no disk to the hot-spare
// rules: refusal code 0x01, once for every mirror judged, printed once.
// One of its two hot spares is deleted first, so the limit is not what
// refuses.
TEST(HotSpareRules, ZonedDiskIsNoDiskDrive)
{
    SimController sim = SimController::FromPreset("showcase");
    SimRunResult r = HotSpare(sim, { "delete", "2:9" });
    EXPECT_EQ(r.run.out, Output(kQuestions + "KELDRU: Hot Spare disk deleted successfully.\n", true));

    r = HotSpare(sim, { "1:6" });
    EXPECT_EQ(r.run.out, Output(kQuestions + kWait +
                                    "KELDRU: Invalid drive specified at Bus:0 Target:6. The device is not a disk drive.\n"
                                    "KELDRU: IocStatus = 0 IocLogInfo = 0\n" + kCreateFailed,
                                false));
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>());
}

struct MessageCase
{
    const char *name;
    std::vector<std::string> words;   // after "0 hotspare"
    std::string out;                  // between the banner and the dispatcher's line
};

// The messages that ask nothing and change nothing, on the default
// controller: a RAID1 of 1:0 and 1:1, plain disks in 1:2 to 1:5, 1:7 and
// 1:8, a hot spare in 1:6. The command has no noprompt form.
TEST(HotSpareMessages, RefusalsAskNothing)
{
    const MessageCase cases[] = {
        { "no disk", {}, kUsage },
        { "remove", { "remove", "2:5" }, kUsage },
        { "noprompt", { "2:5", "noprompt" }, kUsage },
        { "too many", { "delete", "1:6", "noprompt" }, kUsage },
        { "no such device", { "2:5" }, "KELDRU: No Device found at 2:5 to create HotSpare.\n" },
        { "no colon", { "1" },
          "KELDRU: Only Enclosure:Bay option type supported\nKELDRU: No Device found at 1 to create HotSpare.\n" },
        { "malformed", { "1-4x:1" },
          "KELDRU: Invalid Encl:Bay value specified for disk : \"1-4x:1\"!\n"
          "KELDRU: No Device found at 1-4x:1 to create HotSpare.\n" },
        { "delete a device that does not exist", { "delete", "2:5" },
          "KELDRU: The 2:5 is not a valid HotSpare device.\n" },
        { "delete a plain disk", { "delete", "1:2" }, "KELDRU: The 1:2 is not a valid HotSpare device.\n" },
        { "delete a member", { "delete", "1:0" }, "KELDRU: The 1:0 is not a valid HotSpare device.\n" },
    };
    for (const MessageCase &c : cases)
    {
        SimController sim = SimController::FromPreset("default");
        std::vector<std::string> args = { "0", "hotspare" };
        args.insert(args.end(), c.words.begin(), c.words.end());
        SimRunResult r = sim.Keldru(args);
        EXPECT_EQ(r.run.out, Output(c.out, false)) << c.name;
        EXPECT_EQ(r.run.err, "") << c.name;
        EXPECT_EQ(r.run.status, 1) << c.name;
        EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>()) << c.name;
    }
}

// The delete word in any case; the disk is a plain disk again in the next
// run.
TEST(HotSpareStory, DeleteInAnyCase)
{
    SimController sim = SimController::FromPreset("default");
    SimRunResult r = HotSpare(sim, { "DELETE", "1:6" });
    EXPECT_EQ(r.run.out, Output(kQuestions + "KELDRU: Hot Spare disk deleted successfully.\n", true));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x1e volume=0x0000 physdisk=2 word=0x00000000" }));
    EXPECT_EQ(DisplayedState(sim, "1:6"), kReady);
    EXPECT_EQ(PlacesInState(sim, kHotSpare), std::vector<std::string>());
}

// The hot-spare list holds two entries: a third hot spare, on firmware
// that allows three, is not found and is not written past the list.
TEST(HotSpareMessages, ThirdHotSpareIsNotFound)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{
        "raid": {"maxGlobalHotSpares": 3},
        "enclosures": [{"handle": 1, "slots": 5, "processor": false}],
        "disks": 5,
        "volumes": [{"members": ["1:0", "1:1"]}],
        "hotSpares": ["1:2", "1:3", "1:4"]}]})");
    SimRunResult r = HotSpare(sim, { "delete", "1:4" });
    EXPECT_EQ(r.run.out, Output("KELDRU: The 1:4 is not a valid HotSpare device.\n", false));
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>());
    EXPECT_EQ(PlacesInState(sim, kHotSpare), std::vector<std::string>({ "1:2", "1:3", "1:4" }));
}

// The firmware refuses by its own rule (no global hot spares in IOC page
// 6's capabilities) and by a fault rule: the IOC status line in the
// command's format, its failure line, and the disks as they were.
TEST(HotSpareRefusals, FirmwareRefusals)
{
    SimController sim = SimController::FromJson(MirrorAndCandidate("", "", R"("raid": {"capabilities": "0x3E"}, )"));
    SimRunResult r = HotSpare(sim, { "1:2" });
    EXPECT_EQ(r.run.out, Output(kQuestions + kWait + "KELDRU: IocStatus = 2 IocLogInfo = e1d0022\n" + kCreateFailed,
                                false));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x1d volume=0x0000 physdisk=0 word=0x000b0001" }));
    EXPECT_EQ(DisplayedState(sim, "1:2"), kReady);

    SimController spare = SimController::FromPreset("default");
    spare.AddFaultWords({ "kind=RAID_ACTION", "action=0x1e", "iocStatus=0x8004", "logInfo=0x12345678" });
    r = HotSpare(spare, { "delete", "1:6" });
    EXPECT_EQ(r.run.out, Output(kQuestions + "KELDRU: IocStatus = 4 IocLogInfo = 12345678\n"
                                             "KELDRU: Hot Spare disk delete failed.\n",
                                false));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(DisplayedState(spare, "1:6"), kHotSpare);

    spare.AddFaultWords({ "kind=RAID_ACTION", "action=0x1d", "iocStatus=0x8004", "logInfo=0x0e1d0012" });
    r = HotSpare(spare, { "1:2" });
    EXPECT_EQ(r.run.out, Output(kQuestions + kWait + "KELDRU: IocStatus = 4 IocLogInfo = e1d0012\n" + kCreateFailed,
                                false));
    EXPECT_EQ(DisplayedState(spare, "1:2"), kReady);
}

}  // namespace

#endif  // QEVSIM_BIN
