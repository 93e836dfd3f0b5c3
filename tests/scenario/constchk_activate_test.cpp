// CONSTCHK and ACTIVATE against simulated controllers: a consistency
// check from start to completion and an inactive volume brought back, as
// the next runs see them; every message a user can meet; the requests the
// firmware received and its refusals.
#include "raid_story.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

const std::string kYesAbort = "KELDRU: you must answer \"YES\" or \"yes\" to proceed; operation aborted!\n";

const std::string kUsageConstChk =
    "  keldru <controller #> CONSTCHK <volume id> [noprompt]\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "    where <volume id> is:\n"
    "      Volume Id as shown in the DISPLAY command\n"
    "    where noprompt is an optional argument that eliminates\n"
    "      warnings and prompts\n";

const std::string kUsageActivate =
    "  keldru <controller #> ACTIVATE <volume id>\n"
    "    where <controller #> is:\n"
    "      A controller number between 0 and 255.\n"
    "    where <volume id> is:\n"
    "      A valid Volume Id of an Inactive IR volume \n";

const std::string kStarted = "KELDRU: Consistency Check Operation started on IR Volume.\n";

// A stripe of 1:0 and 1:1 (Volume ID 320) and a mirror of 1:2 and 1:3
// (321), each 1,951,171,875 blocks.
const char *const kStripeAndMirror = R"({"adapters": [{
    "enclosures": [{"handle": 1, "slots": 4, "processor": false}], "disks": 4,
    "volumes": [{"type": "RAID0", "members": ["1:0", "1:1"]}, {"members": ["1:2", "1:3"]}]}]})";

// A mirror of 1:0 and 1:1 that is inactive (Volume ID 320, foreign), and a
// plain disk in 1:2.
const char *const kInactiveMirror = R"({"adapters": [{
    "enclosures": [{"handle": 1, "slots": 3, "processor": false}], "disks": 3,
    "volumes": [{"inactiveStatus": 2, "members": ["1:0", "1:1"]}]}]})";

std::string Output(const std::string &command, const std::string &text, bool succeeded)
{
    return Banner() + text + (succeeded ? Completed(command) : Failed(command));
}

// The STATUS block of one volume, from its Volume ID line on.
std::string VolumeStatus(SimController &sim, const std::string &volumeId)
{
    SimRunResult r = sim.Keldru({ "0", "status" });
    size_t at = r.run.out.find(Field("Volume ID", volumeId));
    return at == std::string::npos ? "<no volume " + volumeId + ">" : r.run.out.substr(at);
}

// A consistency check started without a question runs in the background
// until the firmware completes it.
TEST(ConstChkStory, CheckFromStartToCompletion)
{
    SimController sim = SimController::FromJson(kStripeAndMirror);
    SimRunResult r = sim.Keldru({ "0", "constchk", "321", "noprompt" });
    EXPECT_EQ(r.run.out, Output("CONSTCHK", kStarted, true));
    EXPECT_EQ(r.run.status, 0);
    // A new consistency check: function 2, flags 0.
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x21 volume=0x0141 physdisk=0 word=0x00000002" }));

    std::string status = VolumeStatus(sim, "321");
    EXPECT_EQ(StatusLine(status, "Current operation"), "Consistency Check");
    EXPECT_EQ(StatusLine(status, "Number of remaining sectors"), "1951171875");
    EXPECT_EQ(StatusLine(status, "Percentage complete"), "0.00%");

    sim.Advance(3600);
    status = VolumeStatus(sim, "321");
    EXPECT_EQ(StatusLine(status, "Current operation"), "Consistency Check");
    EXPECT_EQ(StatusLine(status, "Number of remaining sectors"), std::to_string(1951171875ull - 3600ull * 262144));

    sim.Advance(4000);
    status = VolumeStatus(sim, "321");
    EXPECT_EQ(StatusLine(status, "Current operation"), "None");
    EXPECT_EQ(StatusLine(status, "Volume state"), "Optimal");
}

// The firmware refuses by its own rules: a check of a stripe, a check
// while one runs. The IOC status line, the dispatcher's line, and nothing
// started.
TEST(ConstChkRefusals, FirmwareRefusals)
{
    SimController sim = SimController::FromJson(kStripeAndMirror);
    SimRunResult r = sim.Keldru({ "0", "constchk", "320", "noprompt" });
    EXPECT_EQ(r.run.out, Output("CONSTCHK", "KELDRU: IocStatus = 3 IocLogInfo = e210018\n", false));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(StatusLine(VolumeStatus(sim, "320"), "Current operation"), "None");

    r = sim.Keldru({ "0", "constchk", "321", "noprompt" });
    ASSERT_EQ(r.run.status, 0);
    r = sim.Keldru({ "0", "constchk", "321", "noprompt" });
    EXPECT_EQ(r.run.out, Output("CONSTCHK", "KELDRU: IocStatus = 3 IocLogInfo = e21001b\n", false));
    EXPECT_EQ(r.run.status, 1);

    SimController faulty = SimController::FromJson(kStripeAndMirror);
    faulty.AddFaultWords({ "kind=RAID_ACTION", "action=0x21", "iocStatus=0x8004", "logInfo=0x12345678" });
    r = faulty.Keldru({ "0", "constchk", "321", "noprompt" });
    EXPECT_EQ(r.run.out, Output("CONSTCHK", "KELDRU: IocStatus = 4 IocLogInfo = 12345678\n", false));
    EXPECT_EQ(StatusLine(VolumeStatus(faulty, "321"), "Current operation"), "None");
}

// With KELDRU_DEBUG on, the volume found is a progress note; ACTIVATE's
// names the Volume ID and the adapter's library handle.
TEST(ConstChkStory, VolumeFoundNoteWithDebug)
{
    ProcessOptions options;
    options.setEnv["KELDRU_DEBUG"] = "on";
    SimController sim = SimController::FromJson(kStripeAndMirror);
    SimRunResult r = sim.Keldru({ "0", "constchk", "321", "noprompt" }, options);
    EXPECT_NE(r.run.out.find("KELDRU: RAID Volume Found.\n" + kStarted), std::string::npos) << r.run.out;

    SimController inactive = SimController::FromJson(kInactiveMirror);
    r = inactive.Keldru({ "0", "activate", "320" }, options);
    EXPECT_NE(r.run.out.find("KELDRU: RAID Volume Found 0x140 0x1000001.\nKELDRU: ACTIVATE Volume 320 Passed!\n"),
              std::string::npos) << r.run.out;
}

// CONSTCHK asks one question only: YES in any case starts the check.
TEST(ConstChkDialogue, ConsistencyCheckAsksOnce)
{
    const std::string warning =
        "You are about to start consistency check operation on the specified IR Volume.\n\n"
        "Are you sure you want to proceed (YES/NO)? ";
    const struct
    {
        const char *input;
        bool proceeds;
    } cases[] = { { "yes\n", true }, { "Yes\nno\n", true }, { "y\n", false }, { "no\n", false }, { "", false } };
    for (const auto &c : cases)
    {
        SimController sim = SimController::FromPreset("default");
        ProcessOptions options;
        options.input = c.input;
        SimRunResult r = sim.Keldru({ "0", "constchk", "320" }, options);
        if (c.proceeds)
        {
            EXPECT_EQ(r.run.out, Banner() + warning + "KELDRU: Consistency Check Operation started on IR Volume.\n" +
                                     Completed("CONSTCHK")) << c.input;
            EXPECT_EQ(RaidActions(r.trace),
                      std::vector<std::string>({ "action=0x21 volume=0x0140 physdisk=0 word=0x00000002" }));
        }
        else
        {
            EXPECT_EQ(r.run.out, Banner() + warning + kYesAbort + Failed("CONSTCHK")) << c.input;
            EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>()) << c.input;
        }
    }
}


struct MessageCase
{
    const char *name;
    std::string topology;            // empty: the stripe and the mirror
    std::vector<std::string> args;
    std::string command;
    std::string out;                 // between the banner and the dispatcher's line
};

// Every message that changes nothing, with its exit status 1 and no RAID
// action sent. The two no-such-volume texts differ: CONSTCHK's has no
// blank before "!", ACTIVATE's has one.
TEST(VolumeIdMessages, RefusalsChangeNothing)
{
    const std::string noVolumes = "KELDRU: there are no IR volumes on the controller!\n";
    const std::string empty = R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 2, "processor": false}],
                                   "disks": 2}]})";
    const std::string irccDisabled = R"({"adapters": [{"settings": {"genericFlags0": "0x00020000"},
        "enclosures": [{"handle": 1, "slots": 2, "processor": false}], "disks": 2,
        "volumes": [{"members": ["1:0", "1:1"]}]}]})";
    const MessageCase cases[] = {
        { "constchk alone", "", { "0", "constchk" }, "CONSTCHK", kUsageConstChk + "\n" },
        { "constchk, three words", "", { "0", "constchk", "321", "noprompt", "x" }, "CONSTCHK",
          kUsageConstChk + "\n" },
        { "constchk abc", "", { "0", "constchk", "abc", "noprompt" }, "CONSTCHK",
          "KELDRU: Invalid Volume ID specified \"abc\"!\n" + kUsageConstChk },
        { "constchk, checking disabled", irccDisabled, { "00", "constchk", "320", "noprompt" }, "CONSTCHK",
          "KELDRU: IRCC is disabled on controller 00\n" },
        { "constchk, no volumes", empty, { "0", "constchk", "320", "noprompt" }, "CONSTCHK", noVolumes },
        { "constchk, no such volume", "", { "0", "constchk", "323", "noprompt" }, "CONSTCHK",
          "KELDRU: There is no IR volume on the controller with Volume ID = 323!\n" },
        { "constchk, Volume ID above 65535", "", { "0", "constchk", "65857", "noprompt" }, "CONSTCHK",
          "KELDRU: There is no IR volume on the controller with Volume ID = 65857!\n" },
        { "activate alone", "", { "0", "activate" }, "ACTIVATE", kUsageActivate + "\n" },
        { "activate 323 noprompt", "", { "0", "activate", "323", "noprompt" }, "ACTIVATE", kUsageActivate + "\n" },
        { "activate abc", "", { "0", "activate", "abc" }, "ACTIVATE",
          "KELDRU: Invalid Volume ID specified \"abc\"!\n" + kUsageActivate },
        { "activate, no volumes", empty, { "0", "activate", "320" }, "ACTIVATE", noVolumes },
        { "activate, no such volume", "", { "0", "activate", "323" }, "ACTIVATE",
          "KELDRU: There is no IR volume on the controller with Volume ID = 323 !\n" },
        { "activate an optimal volume", "", { "0", "activate", "0x141" }, "ACTIVATE",
          "KELDRU: RAID Volume not in INACTIVE state.\n" },
    };
    for (const MessageCase &c : cases)
    {
        SimController sim = SimController::FromJson(c.topology.empty() ? kStripeAndMirror : c.topology);
        SimRunResult r = sim.Keldru(c.args);
        EXPECT_EQ(r.run.out, Output(c.command, c.out, false)) << c.name;
        EXPECT_EQ(r.run.err, "") << c.name;
        EXPECT_EQ(r.run.status, 1) << c.name;
        EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>()) << c.name;
    }
}

// An inactive volume brought back: one ACTIVATE_VOLUME with the volume's
// handle and word 0, through the passthrough with the whole 44-byte
// reply; the volume and its members appear in DISPLAY of the next run.
TEST(ActivateStory, InactiveVolumeComesBack)
{
    SimController sim = SimController::FromJson(kInactiveMirror);
    SimRunResult display = sim.Keldru({ "0", "display" });
    EXPECT_NE(display.run.out.find(Field("Status of volume", "Inactive, Okay (OKY)")), std::string::npos);
    EXPECT_EQ(DisplayedState(sim, "1:0"), "<no disk at 1:0>");

    SimRunResult r = sim.Keldru({ "0", "ACTIVATE", "320" });
    EXPECT_EQ(r.run.out, Output("ACTIVATE", "KELDRU: ACTIVATE Volume 320 Passed!\n", true));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x11 volume=0x0140 physdisk=0 word=0x00000000" }));
    std::vector<std::string> sent;
    for (const std::string &line : TraceLines(r.trace, "ioctl"))
    {
        if (line.find(" action=0x11 ") != std::string::npos)
        {
            sent.push_back(line.substr(line.find(" status=")));
        }
    }
    EXPECT_EQ(sent, std::vector<std::string>({ " status=0x0000 loginfo=0x00000000 reply=44 out=0 in=0 sense=0 ok" }));

    display = sim.Keldru({ "0", "display" });
    EXPECT_NE(display.run.out.find(Field("Status of volume", "Okay (OKY)")), std::string::npos);
    EXPECT_EQ(display.run.out.find("Inactive"), std::string::npos);
    EXPECT_EQ(DisplayedState(sim, "1:0"), "Optimal (OPT)");
    EXPECT_EQ(DisplayedState(sim, "1:1"), "Optimal (OPT)");

    // Active now: a second ACTIVATE sends nothing.
    r = sim.Keldru({ "0", "activate", "320" });
    EXPECT_EQ(r.run.out, Output("ACTIVATE", "KELDRU: RAID Volume not in INACTIVE state.\n", false));
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>());
}

// The firmware refuses by its own rule (as many active volumes as IOC page
// 6 allows) and by a fault rule: the IOC status line, the failure line,
// and the volume still inactive.
TEST(ActivateRefusals, FirmwareRefusals)
{
    SimController full = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 6, "processor": false}], "disks": 6,
        "volumes": [{"members": ["1:0", "1:1"]}, {"members": ["1:2", "1:3"]},
                    {"inactiveStatus": 1, "members": ["1:4", "1:5"]}]}]})");
    SimRunResult r = full.Keldru({ "0", "activate", "322" });
    EXPECT_EQ(r.run.out, Output("ACTIVATE", "KELDRU: IocStatus = 4 IocLogInfo = e110010\n"
                                            "KELDRU: ACTIVATE Volume 322 Failed!\n", false));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>({ "action=0x11 volume=0x0142 physdisk=0 word=0x00000000" }));
    EXPECT_EQ(DisplayedState(full, "1:4"), "<no disk at 1:4>");

    SimController sim = SimController::FromJson(kInactiveMirror);
    sim.AddFaultWords({ "kind=RAID_ACTION", "action=0x11", "iocStatus=0x8003", "logInfo=0x0e11001d" });
    r = sim.Keldru({ "0", "activate", "320" });
    EXPECT_EQ(r.run.out, Output("ACTIVATE", "KELDRU: IocStatus = 3 IocLogInfo = e11001d\n"
                                            "KELDRU: ACTIVATE Volume 320 Failed!\n", false));
    sim.ClearFaults();
    SimRunResult display = sim.Keldru({ "0", "display" });
    EXPECT_NE(display.run.out.find(Field("Status of volume", "Inactive, Okay (OKY)")), std::string::npos);
}

// A failed volume read ends the search of CONSTCHK and ACTIVATE: they
// fail without a message of their own and send nothing.
TEST(VolumeIdMessages, FailedVolumeReadIsSilent)
{
    const std::string volumePage = "action=READ_CURRENT type=0x08 number=0 ";
    for (const std::string command : { "CONSTCHK", "ACTIVATE" })
    {
        SimController sim = SimController::FromJson(kStripeAndMirror);
        // A run that stops before its search counts the reads of discovery;
        // the rule fails every read after them.
        SimRunResult before = sim.Keldru({ "0", command, "abc" });
        size_t seen = 0;
        for (const std::string &line : TraceLines(before.trace, "ioctl"))
        {
            seen += line.find(volumePage) != std::string::npos ? 1 : 0;
        }
        sim.AddFaultWords({ "kind=CONFIG", "pageType=8", "pageNumber=0", "action=READ_CURRENT", "scope=process",
                        "from=" + std::to_string(seen + 1), "iocStatus=0x0004" });

        std::vector<std::string> args = { "0", command, "321" };
        if (command == "CONSTCHK")
        {
            args.push_back("noprompt");
        }
        SimRunResult r = sim.Keldru(args);
        EXPECT_EQ(r.run.out, Output(command, "", false)) << command;
        EXPECT_EQ(r.run.err, "") << command;
        EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>()) << command;
        size_t failed = 0;
        for (const std::string &line : TraceLines(r.trace, "ioctl"))
        {
            failed += line.find(volumePage) != std::string::npos && line.find(" status=0x0004 ") != std::string::npos;
        }
        EXPECT_EQ(failed, 1u) << command;
    }
}

}  // namespace

#endif  // QEVSIM_BIN
