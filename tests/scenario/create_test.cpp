// CREATE's own side, run against simulated controllers: the confirmation
// dialogue driven through standard input, the argument and count checks,
// and the usage text. Only a run that goes through with the creation may
// reach the controller with a RAID action or a page write.
#include "create_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

struct DialogueCase
{
    const char *name;
    std::string input;
    std::string afterQuestions;   // what follows the questions asked
};

// The two questions come before any argument is looked at: a volume type
// that does not exist is reported only once both have passed. The first
// passes on YES in any case, the last chance on NO in any case; anything
// else, or the end of input, aborts with the matching text.
TEST(CreateDialogue, AnswersDecideBeforeAnyArgumentIsExamined)
{
    const std::string passed = kProceed + kLastChance +
                               "KELDRU: Invalid RAID volume type specified  \"raid5\"!\n" + kUsage;
    const DialogueCase cases[] = {
        { "upper case", "YES\nNO\n", passed },
        { "lower case", "yes\nno\n", passed },
        { "mixed case", "Yes\nnO\n", passed },
        { "y aborts", "y\nno\n", kProceed + kYesAbort },
        { "no at the first question", "no\n", kProceed + kYesAbort },
        { "trailing blank", "yes \nno\n", kProceed + kYesAbort },
        { "carriage return kept", "yes\r\nno\r\n", kProceed + kYesAbort },
        { "yes at the last chance", "yes\nyes\n", kProceed + kLastChance + kNoAbort },
        { "n at the last chance", "yes\nn\n", kProceed + kLastChance + kNoAbort },
        { "end of input at the first", "", kProceed + kYesAbort },
        { "end of input at the last chance", "YES\n", kProceed + kLastChance + kNoAbort },
        { "end of input without a line end", "YES", kProceed + kLastChance + kNoAbort },
    };
    for (const DialogueCase &c : cases)
    {
        SimController sim = SimController::FromJson(kCreateTopology);
        ProcessOptions options;
        options.input = c.input;
        SimRunResult r = sim.Keldru(Args({ "raid5", "max", "1:0", "1:1" }), options);
        EXPECT_EQ(r.run.out, Banner() + kWarning + c.afterQuestions + Failed("CREATE")) << c.name;
        EXPECT_EQ(r.run.status, 1) << c.name;
        EXPECT_EQ(ChangingRequests(r.trace), std::vector<std::string>()) << c.name;
    }
}

// A size in MB asks a third question once the disks are resolved; it too
// needs YES, and refusing it sends nothing.
TEST(CreateDialogue, SizeOtherThanMaxAsksOnceMore)
{
    const struct
    {
        const char *input;
        std::string tail;
        int status;
    } cases[] = {
        { "yes\nno\nno\n", kNotMax + kYesAbort + Failed("CREATE"), 1 },
        { "yes\nno\n", kNotMax + kYesAbort + Failed("CREATE"), 1 },
        { "yes\nno\nYeS\n",
          kNotMax + kPleaseWait + "KELDRU: Volume created successfully.\n" + Completed("CREATE"), 0 },
    };
    for (const auto &c : cases)
    {
        SimController sim = SimController::FromJson(kCreateTopology);
        ProcessOptions options;
        options.input = c.input;
        SimRunResult r = sim.Keldru(Args({ "raid1", "1000", "1:0", "1:1" }), options);
        EXPECT_EQ(r.run.out, Banner() + kWarning + kProceed + kLastChance + c.tail) << c.input;
        EXPECT_EQ(r.run.status, c.status) << c.input;
        EXPECT_EQ(ChangingRequests(r.trace).size(), c.status == 0 ? 1u : 0u) << c.input;
    }
}

// noprompt anywhere among the parameters skips every question and is the
// word left out, wherever it stands: the other words keep their meaning.
TEST(CreateDialogue, NopromptIsLeftOutWhereverItStands)
{
    SimController sim = SimController::FromJson(kCreateTopology);
    SimRunResult r = sim.Keldru(Args({ "raid5", "noprompt", "max", "1:0", "1:1", "Data" }));
    EXPECT_EQ(r.run.out, Banner() + "KELDRU: Invalid RAID volume type specified  \"raid5\"!\n" + kUsage +
                             Failed("CREATE"));

    const struct
    {
        const char *name;
        std::vector<std::string> words;   // after "0 create"
        std::string volume;               // DISPLAY's lines of the volume made
        std::string volumeName;           // the volume's name and disks in the simulator's state
        std::vector<std::string> disks;
    } cases[] = {
        // Before, the last word was dropped in its place: a RAID0 of 1:2 and
        // 1:3 named "noprompt", without 1:5.
        { "in the middle", { "raid0", "max", "1:2", "1:3", "NoPrompt", "1:5" },
          "  RAID level                              : RAID0\n"
          "  Size (in MB)                            : 2858161\n"
          "  Physical hard disks                     :\n"
          "  PHY[0] Enclosure#/Slot#                 : 1:2\n"
          "  PHY[1] Enclosure#/Slot#                 : 1:3\n"
          "  PHY[2] Enclosure#/Slot#                 : 1:5\n",
          "", { "1:2", "1:3", "1:5" } },
        { "before the disks", { "raid1", "max", "noprompt", "1:0", "1:1", "Data" },
          "  Volume Name                             : Data\n"
          "  RAID level                              : RAID1\n"
          "  Size (in MB)                            : 952720\n"
          "  Physical hard disks                     :\n"
          "  PHY[0] Enclosure#/Slot#                 : 1:0\n"
          "  PHY[1] Enclosure#/Slot#                 : 1:1\n",
          "Data", { "1:0", "1:1" } },
        { "last", { "raid1", "max", "1:0", "1:1", "noprompt" },
          "  RAID level                              : RAID1\n"
          "  Size (in MB)                            : 952720\n"
          "  Physical hard disks                     :\n"
          "  PHY[0] Enclosure#/Slot#                 : 1:0\n"
          "  PHY[1] Enclosure#/Slot#                 : 1:1\n",
          "", { "1:0", "1:1" } },
    };
    for (const auto &c : cases)
    {
        SimController made = SimController::FromJson(kCreateTopology);
        std::vector<std::string> args = { "0", "create" };
        args.insert(args.end(), c.words.begin(), c.words.end());
        r = made.Keldru(args);
        EXPECT_EQ(r.run.out, Banner() + kPleaseWait + "KELDRU: Volume created successfully.\n" + Completed("CREATE"))
            << c.name;
        EXPECT_EQ(r.run.status, 0) << c.name;

        SimRunResult display = made.Keldru({ "0", "display" });
        std::string volume;
        for (const std::string &line : TraceLines(display.run.out))
        {
            if (line.find("Volume Name") != std::string::npos || line.find("RAID level") != std::string::npos ||
                line.find("Size (in MB)  ") != std::string::npos || line.find("PHY[") != std::string::npos ||
                line.find("Physical hard disks") != std::string::npos)
            {
                volume += line + "\n";
            }
        }
        EXPECT_EQ(volume, c.volume) << c.name;

        nlohmann::json state = nlohmann::json::parse(made.Tool({ "show" }).out, nullptr, false);
        const nlohmann::json &made_volume = state["adapters"][0]["volumes"][0];
        EXPECT_EQ(made_volume.value("name", std::string("?")), c.volumeName) << c.name;
        std::vector<std::string> disks;
        for (const nlohmann::json &member : made_volume["members"])
        {
            disks.push_back(member.value("disk", std::string()));
        }
        EXPECT_EQ(disks, c.disks) << c.name;
    }
}

struct CheckCase
{
    const char *name;
    std::vector<std::string> args;   // after "0 create"
    std::string out;                 // between the banner and the final line
};

// The command's own checks, each with its message, and the usage where the
// check asks for it. Every run gives noprompt last, so no question is
// asked; the page 6 limits of this firmware are RAID0 2 to 16, RAID1 2 to
// 2, RAID1E 3 to 10, and the limits of RAID1E bind a RAID10.
TEST(CreateChecks, ArgumentsAndCounts)
{
    auto unavailable = [](const std::string &disk) {
        return "KELDRU: Drive specified by " + disk + " is not available to create a RAID volume.\n";
    };
    const CheckCase cases[] = {
        { "too few parameters", { "raid1", "max" },
          "KELDRU: Incorrect number of command line parameters for 'CREATE' command!\n" + kUsage },
        { "invalid type", { "raid5", "max", "1:0", "1:1", "noprompt" },
          "KELDRU: Invalid RAID volume type specified  \"raid5\"!\n" + kUsage },
        { "MAXIMUM", { "raid1", "MAXIMUM", "1:0", "1:1", "noprompt" },
          "KELDRU: Invalid size specification. It must be either \n    'MAX' or a valid size in mega bytes.\n" +
              kUsage },
        { "10x", { "raid1", "10x", "1:0", "1:1", "noprompt" },
          "KELDRU: Invalid size specification \"10x\"!\n" + kUsage },
        { "negative size", { "raid1", "-", "1:0", "1:1", "noprompt" },
          "KELDRU: Invalid size specification \"-\"!\n" + kUsage },
        // 0x10 is a size (16 MB); the three disks are what is refused.
        { "0x10 accepted", { "raid1", "0x10", "1:0", "1:1", "1:2", "noprompt" }, kCountMessage + kUsage },
        { "16-character name", { "raid1", "max", "1:0", "1:1", "ABCDEFGHIJKLMNOP", "noprompt" },
          "\nKELDRU: Volume name specified is too long. Max 15 characters. !\n" },
        // A 15-character name passes; the count is checked next.
        { "15-character name", { "raid1", "max", "1:0", "ABCDEFGHIJKLMNO", "noprompt" },
          kCountMessage + kUsage },
        { "EnablePI before the name", { "raid1", "max", "1:0", "EnablePI", "Data", "noprompt" },
          "KELDRU: Only Enclosure:Bay option type supported\n" + unavailable("EnablePI") },
        { "three disks for RAID1", { "raid1", "max", "1:0", "1:1", "1:2", "noprompt" }, kCountMessage + kUsage },
        { "one disk for RAID0", { "RAID0", "max", "1:0", "noprompt" }, kCountMessage + kUsage },
        // The parity message comes before any disk is looked up: none of
        // these exists.
        { "RAID10 of three disks", { "raid10", "max", "9:0", "9:1", "9:2", "noprompt" },
          "KELDRU: Number of Devices should be in multiples of 2 for RAID10!\n" },
        { "RAID10 of two disks", { "raid10", "max", "9:0", "9:1", "noprompt" }, kCountMessage + kUsage },
        { "empty slot", { "raid1", "max", "1:0", "1:11", "noprompt" }, unavailable("1:11") },
        { "malformed disk", { "raid1", "max", "1:0", "1:x", "noprompt" },
          "KELDRU: Invalid Encl:Bay value specified for disk : \"1:x\"!\n" + unavailable("1:x") },
        { "host-managed zoned disk", { "raid1", "max", "1:0", "1:4", "noprompt" },
          "KELDRU: Invalid drive type 1:4 specified to create a RAID volume. \n" },
        // The name rule takes the size word, which leaves no disk at all.
        { "no disk left", { "raid1", "max", "noprompt" }, kCountMessage + kUsage },
        // IOC page 6 allows 16, a request holds ten.
        { "eleven disks", { "raid0", "max", "1:0", "1:1", "1:2", "1:3", "1:5", "1:6", "1:7", "1:8", "1:9", "1:10",
                            "1:11", "noprompt" },
          kCountMessage + kUsage },
    };
    SimController sim = SimController::FromJson(kCreateTopology);
    for (const CheckCase &c : cases)
    {
        std::vector<std::string> args = { "0", "create" };
        args.insert(args.end(), c.args.begin(), c.args.end());
        SimRunResult r = sim.Keldru(args);
        EXPECT_EQ(r.run.out, Banner() + c.out + Failed("CREATE")) << c.name;
        EXPECT_EQ(r.run.status, 1) << c.name;
        EXPECT_EQ(ChangingRequests(r.trace), std::vector<std::string>()) << c.name;
    }
}

// The count of devices on the adapter bounds the disks: none at all, or
// fewer than asked for.
TEST(CreateChecks, DevicesPresentOnTheAdapter)
{
    SimController empty = SimController::FromPreset("empty");
    SimRunResult r = empty.Keldru(Args({ "raid1", "max", "1:0", "1:1", "noprompt" }));
    EXPECT_EQ(r.run.out, Banner() + "KELDRU: Insufficient number of drives available to create a RAID volume!\n" +
                             Failed("CREATE"));
    EXPECT_EQ(r.run.status, 1);

    SimController two = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 4, "processor": false}], "disks": 2}]})");
    r = two.Keldru(Args({ "raid1e", "max", "1:0", "1:1", "1:2", "noprompt" }));
    EXPECT_EQ(r.run.out, Banner() +
                             "KELDRU: Number of drives specified is higher than number of drives available to "
                             "create a RAID volume!\n" +
                             Failed("CREATE"));
    EXPECT_EQ(r.run.status, 1);
}

// Firmware without a RAID level refuses CREATE before its parameters are
// looked at, and so before any question.
TEST(CreateChecks, RefusedOnFirmwareWithoutRaid)
{
    SimController sim = SimController::FromPreset("no-raid");
    SimRunResult r = sim.Keldru(Args({ "raid1", "max", "1:0", "1:1" }));
    EXPECT_EQ(r.run.out, Banner() + "KELDRU: The CREATE command is not supported by the firmware currently "
                                    "loaded on controller 0.\n");
    EXPECT_EQ(r.run.status, 1);
}

}  // namespace

#endif  // QEVSIM_BIN
