// DELETE and DELETEVOLUME against simulated controllers: what the firmware
// receives for each volume type, the hot spares the library removes with a
// volume as the next runs see them, every message a user can meet, and
// the firmware's refusals.
#include "raid_story.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

const std::string kWait = "Please wait, may take up to a minute...\n";
const std::string kDeleted = "KELDRU: Volume deleted successfully.\n";
const std::string kDeletionFailed = "KELDRU: Volume deletion failed.\n";

const std::string kUsageDelete =
    "  keldru <controller #> DELETE [noprompt]\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "    where noprompt is an optional argument that eliminates\n"
    "      warnings and prompts\n"
    "\n";

const std::string kUsageDeleteVolume =
    "  keldru <controller #> DELETEVOLUME  [volumeID][noprompt]\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "      VolumeId of specific volume to be deleted\n"
    "    where noprompt is an optional argument that eliminates\n"
    "      warnings and prompts\n"
    "\n";

// A RAID0 of 1:0 and 1:1 (Volume ID 320), a RAID1 of 1:2 and 1:3 (321),
// and two hot spares of the same 1 TB SAS disks in 1:4 and 1:5, physical
// disk numbers 4 and 5.
const char *const kStripeMirrorSpares = R"({"adapters": [{
    "enclosures": [{"handle": 1, "slots": 6, "processor": false}],
    "disks": 6,
    "volumes": [{"type": "RAID0", "members": ["1:0", "1:1"]}, {"type": "RAID1", "members": ["1:2", "1:3"]}],
    "hotSpares": ["1:4", "1:5"]}]})";

const std::string kHotSpare = "Hot Spare (HSP)";

std::string Output(const std::string &command, const std::string &text, bool succeeded)
{
    return Banner() + text + (succeeded ? Completed(command) : Failed(command));
}

// Each volume is deleted with LBA 0 cleared by the rule of its own type:
// a stripe and the RAID1E-based types clear it, a RAID1 keeps it.
TEST(Delete, ClearsLbaZeroByEachVolumesType)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 12, "processor": false}],
        "raid": {"maxVolumes": 4},
        "disks": 11,
        "volumes": [{"type": "RAID0", "members": ["1:0", "1:1"]}, {"type": "RAID1", "members": ["1:2", "1:3"]},
                    {"type": "RAID1E", "members": ["1:4", "1:5", "1:6"]},
                    {"type": "RAID10", "members": ["1:7", "1:8", "1:9", "1:10"]}]}]})");
    SimRunResult r = sim.Keldru({ "0", "delete", "noprompt" });
    EXPECT_EQ(r.run.out, Output("DELETE", kWait + kDeleted, true));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({
                                        "action=0x03 volume=0x0140 physdisk=0 word=0x00000001",
                                        "action=0x03 volume=0x0141 physdisk=0 word=0x00000000",
                                        "action=0x03 volume=0x0142 physdisk=0 word=0x00000001",
                                        "action=0x03 volume=0x0143 physdisk=0 word=0x00000001",
                                    }));
    EXPECT_EQ(DisplayedVolumeIds(sim), std::vector<std::string>());
    EXPECT_EQ(PlacesInState(sim, "Ready (RDY)").size(), 11u);
}

// Deleting the stripe leaves the mirror, which both hot spares suit: the
// library keeps them.
TEST(DeleteVolume, StripeWhileAMirrorRemainsKeepsTheSpares)
{
    SimController sim = SimController::FromJson(kStripeMirrorSpares);
    SimRunResult r = sim.Keldru({ "0", "deletevolume", "320", "noprompt" });
    EXPECT_EQ(r.run.out, Output("DELETEVOLUME", kWait + kDeleted, true));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(RaidActions(r.trace),
              std::vector<std::string>({ "action=0x03 volume=0x0140 physdisk=0 word=0x00000001" }));

    EXPECT_EQ(DisplayedVolumeIds(sim), std::vector<std::string>({ "321" }));
    EXPECT_EQ(PlacesInState(sim, kHotSpare), std::vector<std::string>({ "1:4", "1:5" }));
    EXPECT_EQ(PlacesInState(sim, "Ready (RDY)"), std::vector<std::string>({ "1:0", "1:1" }));
}

// Deleting the mirror leaves the stripe, which keeps no hot spare: both
// are deleted, the later-listed first.
TEST(DeleteVolume, MirrorWhileAStripeRemainsDeletesEverySpare)
{
    SimController sim = SimController::FromJson(kStripeMirrorSpares);
    SimRunResult r = sim.Keldru({ "0", "DELETEVOLUME", "0x141", "NoPrompt" });
    EXPECT_EQ(r.run.out, Output("DELETEVOLUME", kWait + kDeleted, true));
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({
                                        "action=0x03 volume=0x0141 physdisk=0 word=0x00000000",
                                        "action=0x1e volume=0x0000 physdisk=5 word=0x00000000",
                                        "action=0x1e volume=0x0000 physdisk=4 word=0x00000000",
                                    }));

    EXPECT_EQ(DisplayedVolumeIds(sim), std::vector<std::string>({ "320" }));
    EXPECT_EQ(PlacesInState(sim, kHotSpare), std::vector<std::string>());
    EXPECT_EQ(PlacesInState(sim, "Ready (RDY)"), std::vector<std::string>({ "1:2", "1:3", "1:4", "1:5" }));
}

// A native RAID10 keeps two copies of each block: after the RAID1 of two
// 500 GB disks goes, a 600 GB spare can rebuild no member of the RAID10 of
// four 1 TB disks left and is deleted, a 1 TB spare is kept.
TEST(DeleteVolume, SweepJudgesANativeRaid10ByItsMembersWholeShare)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 8, "processor": false}],
        "disks": [{"slot": 0, "blocks": 976773168}, {"slot": 1, "blocks": 976773168}, {"slot": 2}, {"slot": 3},
                  {"slot": 4}, {"slot": 5}, {"slot": 6, "blocks": 1171875000}, {"slot": 7}],
        "volumes": [{"type": "RAID1", "members": ["1:0", "1:1"]},
                    {"type": "RAID10", "members": ["1:2", "1:3", "1:4", "1:5"]}],
        "hotSpares": ["1:6", "1:7"]}]})");
    SimRunResult r = sim.Keldru({ "0", "deletevolume", "320", "noprompt" });
    EXPECT_EQ(r.run.out, Output("DELETEVOLUME", kWait + kDeleted, true));
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({
                                        "action=0x03 volume=0x0140 physdisk=0 word=0x00000000",
                                        "action=0x1e volume=0x0000 physdisk=6 word=0x00000000",
                                    }));

    EXPECT_EQ(DisplayedVolumeIds(sim), std::vector<std::string>({ "321" }));
    EXPECT_EQ(PlacesInState(sim, kHotSpare), std::vector<std::string>({ "1:7" }));
    EXPECT_EQ(PlacesInState(sim, "Ready (RDY)"), std::vector<std::string>({ "1:0", "1:1", "1:6" }));
}

// DELETE of everything: the stripe first (the mirror keeps the spares),
// then the mirror and with it both spares.
TEST(Delete, EverythingLeavesNoVolumeAndNoHotSpare)
{
    SimController sim = SimController::FromJson(kStripeMirrorSpares);
    ProcessOptions options;
    options.input = "YES\nno\n";
    SimRunResult r = sim.Keldru({ "0", "delete" }, options);
    EXPECT_EQ(r.run.out,
              Output("DELETE",
                  "You are about to set defaults on a controller. This command will\n"
                  "also delete any existing IR volumes and any HotSpare drives.\n\n"
                  "WARNING: Proceeding with this operation may cause data loss or data\n"
                  "         corruption. Are you sure you want to proceed (YES/NO)? "
                  "\nWARNING: This is your last chance to abort this operation. Do you wish\n"
                  "         to abort (YES/NO)? " + kWait + kDeleted, true));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({
                                        "action=0x03 volume=0x0140 physdisk=0 word=0x00000001",
                                        "action=0x03 volume=0x0141 physdisk=0 word=0x00000000",
                                        "action=0x1e volume=0x0000 physdisk=5 word=0x00000000",
                                        "action=0x1e volume=0x0000 physdisk=4 word=0x00000000",
                                    }));

    EXPECT_EQ(DisplayedVolumeIds(sim), std::vector<std::string>());
    EXPECT_EQ(PlacesInState(sim, kHotSpare), std::vector<std::string>());
    EXPECT_EQ(PlacesInState(sim, "Ready (RDY)").size(), 6u);

    // Nothing is left to delete: the wait line and success.
    r = sim.Keldru({ "0", "delete", "NOPROMPT" });
    EXPECT_EQ(r.run.out, Output("DELETE", kWait + kDeleted, true));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>());
}

struct MessageCase
{
    const char *name;
    std::vector<std::string> args;
    std::string command;
    std::string out;   // between the banner and the dispatcher's line
};

// The messages that change nothing, on the default controller: one RAID1
// with Volume ID 320 and a hot spare. Parameter checks come before any
// request; a Volume ID that no volume has (65856 is 320 plus 65536: the ID
// is compared in 32 bits) ends in the no-volume message after the wait.
TEST(DeleteMessages, RefusalsChangeNothing)
{
    const std::string noVolume = "KELDRU: There is no RAID volume on the controller with Volume ID = ";
    const MessageCase cases[] = {
        { "delete foo", { "0", "delete", "foo" }, "DELETE", "KELDRU: Invalid string passed as parameter.\n" },
        { "delete, two words", { "0", "delete", "noprompt", "foo" }, "DELETE", kUsageDelete },
        { "deletevolume alone", { "0", "deletevolume" }, "DELETEVOLUME", kUsageDeleteVolume },
        { "deletevolume, three words", { "0", "deletevolume", "320", "noprompt", "x" }, "DELETEVOLUME",
          kUsageDeleteVolume },
        { "Volume ID not a number", { "0", "deletevolume", "abc", "noprompt" }, "DELETEVOLUME",
          "KELDRU: Invalid Volume ID specified \"abc\"!\n" },
        { "Volume ID with a suffix", { "0", "deletevolume", "320x", "noprompt" }, "DELETEVOLUME",
          "KELDRU: Invalid Volume ID specified \"320x\"!\n" },
        { "no such volume", { "0", "deletevolume", "321", "noprompt" }, "DELETEVOLUME",
          kWait + noVolume + "321 !\n" + kDeletionFailed },
        { "Volume ID above 65535", { "0", "deletevolume", "65856", "noprompt" }, "DELETEVOLUME",
          kWait + noVolume + "65856 !\n" + kDeletionFailed },
    };
    for (const MessageCase &c : cases)
    {
        SimController sim = SimController::FromPreset("default");
        SimRunResult r = sim.Keldru(c.args);
        EXPECT_EQ(r.run.out, Output(c.command, c.out, false)) << c.name;
        EXPECT_EQ(r.run.err, "") << c.name;
        EXPECT_EQ(r.run.status, 1) << c.name;
        EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>()) << c.name;
    }
}

// 0x143 names Volume ID 323, and a fifth word is looked at only as
// noprompt.
TEST(DeleteVolume, HexadecimalVolumeId)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 2, "processor": false}], "disks": 2,
        "volumes": [{"handle": "0x143", "members": ["1:0", "1:1"]}]}]})");
    EXPECT_EQ(DisplayedVolumeIds(sim), std::vector<std::string>({ "323" }));
    SimRunResult r = sim.Keldru({ "0", "deletevolume", "0x143", "noprompt" });
    EXPECT_EQ(r.run.out, Output("DELETEVOLUME", kWait + kDeleted, true));
    EXPECT_EQ(RaidActions(r.trace),
              std::vector<std::string>({ "action=0x03 volume=0x0143 physdisk=0 word=0x00000000" }));
    EXPECT_EQ(DisplayedVolumeIds(sim), std::vector<std::string>());
}

// The firmware refuses the deletion (a fault rule: the firmware itself
// takes every deletion the library can send): the IOC status line,
// the worker's line and the handler's; the volume stays. When DELETE fails
// half-way, the volumes deleted so far stay deleted.
TEST(DeleteRefusals, FirmwareRefusalLeavesTheVolume)
{
    SimController sim = SimController::FromJson(kStripeMirrorSpares);
    sim.AddFaultWords({ "kind=RAID_ACTION", "action=0x03", "volume=0x0141", "iocStatus=0x8004", "logInfo=0x12345678" });

    SimRunResult r = sim.Keldru({ "0", "deletevolume", "321", "noprompt" });
    EXPECT_EQ(r.run.out, Output("DELETEVOLUME",
                             kWait + "KELDRU: IocStatus = 4 IocLogInfo = 12345678\n"
                                     "KELDRU: Couldn't remove existing RAID volume!\n" + kDeletionFailed,
                             false));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(DisplayedVolumeIds(sim), std::vector<std::string>({ "320", "321" }));
    EXPECT_EQ(PlacesInState(sim, kHotSpare), std::vector<std::string>({ "1:4", "1:5" }));

    r = sim.Keldru({ "0", "delete", "noprompt" });
    EXPECT_EQ(r.run.out, Output("DELETE",
                             kWait + "KELDRU: IocStatus = 4 IocLogInfo = 12345678\n"
                                     "KELDRU: Couldn't remove existing IR volume!\n" + kDeletionFailed,
                             false));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({
                                        "action=0x03 volume=0x0140 physdisk=0 word=0x00000001",
                                        "action=0x03 volume=0x0141 physdisk=0 word=0x00000000",
                                    }));
    EXPECT_EQ(DisplayedVolumeIds(sim), std::vector<std::string>({ "321" }));
    EXPECT_EQ(PlacesInState(sim, kHotSpare), std::vector<std::string>({ "1:4", "1:5" }));
}

// The search passes over an index whose volume page is gone
// (CONFIG_INVALID_PAGE) and finds the next volume; any other failed read
// ends it, and the command then says there is no such volume.
TEST(DeleteVolume, FailedReadOfAnotherVolume)
{
    const std::string firstVolume = "action=READ_CURRENT type=0x08 number=0 ext=0x00 address=0x10000140 ";
    const struct
    {
        const char *iocStatus;
        std::string out;
        std::vector<std::string> actions;
    } cases[] = {
        // The mirror goes, and with it both spares: the stripe keeps none.
        { "0x0022", kWait + kDeleted,
          { "action=0x03 volume=0x0141 physdisk=0 word=0x00000000",
            "action=0x1e volume=0x0000 physdisk=5 word=0x00000000",
            "action=0x1e volume=0x0000 physdisk=4 word=0x00000000" } },
        { "0x0004", kWait + "KELDRU: There is no RAID volume on the controller with Volume ID = 321 !\n" +
                        kDeletionFailed, {} },
    };
    for (const auto &c : cases)
    {
        SimController sim = SimController::FromJson(kStripeMirrorSpares);
        // A run that stops before the search counts the reads of discovery;
        // the rule fails the search's read of volume 320.
        SimRunResult before = sim.Keldru({ "0", "deletevolume", "abc", "noprompt" });
        size_t seen = 0;
        for (const std::string &line : TraceLines(before.trace, "ioctl"))
        {
            seen += line.find(firstVolume) != std::string::npos ? 1 : 0;
        }
        sim.AddFaultWords({ "kind=CONFIG", "pageType=8", "pageNumber=0", "action=READ_CURRENT", "address=0x10000140",
                        "scope=process", "from=" + std::to_string(seen + 1), "count=1",
                        std::string("iocStatus=") + c.iocStatus });

        SimRunResult r = sim.Keldru({ "0", "deletevolume", "321", "noprompt" });
        EXPECT_EQ(r.run.out, Output("DELETEVOLUME", c.out, !c.actions.empty())) << c.iocStatus;
        EXPECT_EQ(RaidActions(r.trace), c.actions) << c.iocStatus;
        EXPECT_NE(r.trace.find(firstVolume + "status=" + c.iocStatus), std::string::npos) << c.iocStatus;
    }
}

// The hot spare's RAID Physical Disk page 0 answers CONFIG_INVALID_PAGE
// after the only volume went: the sweep ends with a rediscovery, the
// deletion succeeds, and the controller kept the spare.
TEST(DeleteVolume, UnreadableSpareAfterTheLastVolumeRediscovers)
{
    SimController sim = SimController::FromPreset("default");
    // The hot spare in 1:6 is physical disk 2: its page by number.
    const std::string read = "action=READ_CURRENT type=0x0a number=0 ext=0x00 address=0x10000002";
    SimRunResult before = sim.Keldru({ "0", "deletevolume", "999", "noprompt" });
    size_t seen = 0;
    for (const std::string &line : TraceLines(before.trace, "ioctl"))
    {
        seen += line.find(read) != std::string::npos ? 1 : 0;
    }
    sim.AddFaultWords({ "kind=CONFIG", "action=READ_CURRENT", "pageType=0x0a", "pageNumber=0", "address=0x10000002",
                    "scope=process", "from=" + std::to_string(seen + 1), "count=1", "iocStatus=0x0022" });

    SimRunResult r = sim.Keldru({ "0", "deletevolume", "320", "noprompt" });
    EXPECT_EQ(r.run.out, Output("DELETEVOLUME", kWait + kDeleted, true));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(RaidActions(r.trace),
              std::vector<std::string>({ "action=0x03 volume=0x0140 physdisk=0 word=0x00000000" }));
    // Rediscovered within the run: after the failed read, the walk of the
    // devices' SAS Device pages starts again from its beginning.
    const std::string deviceWalk = "action=READ_CURRENT type=0x0f number=0 ext=0x12 address=0x0000ffff ";
    size_t failed = r.trace.find(read + " status=0x0022");
    ASSERT_NE(failed, std::string::npos);
    EXPECT_NE(r.trace.find(deviceWalk), std::string::npos);
    EXPECT_NE(r.trace.find(deviceWalk, failed), std::string::npos);
    sim.ClearFaults();

    EXPECT_EQ(DisplayedVolumeIds(sim), std::vector<std::string>());
    EXPECT_EQ(PlacesInState(sim, kHotSpare), std::vector<std::string>({ "1:6" }));
}

}  // namespace

#endif  // QEVSIM_BIN
