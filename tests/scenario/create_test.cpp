// CREATE's own side, run against simulated controllers: the confirmation
// dialogue driven through standard input, the argument and count checks,
// and the usage text. Nothing here may reach the controller with a RAID
// action or a page write.
#include "display_fixture.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

const std::string kWarning = "You are about to create an IR volume. \n\n";
const std::string kProceed =
    "WARNING: Proceeding with this operation may cause data loss or data\n"
    "         corruption. Are you sure you want to proceed (YES/NO)? ";
const std::string kLastChance =
    "\nWARNING: This is your last chance to abort this operation. Do you wish\n"
    "         to abort (YES/NO)? ";
const std::string kNotMax =
    "WARNING: You are creating a volume with size other than 'MAX'.\n"
    "         Do you want to continue with volume creation (YES/NO)? ";
const std::string kYesAbort = "KELDRU: you must answer \"YES\" or \"yes\" to proceed; operation aborted!\n";
const std::string kNoAbort = "KELDRU: you must answer \"NO\" or \"no\" to proceed; operation aborted!\n";

const std::string kUsage =
    "  The format of the CREATE command is\n"
    "    keldru <controller #> create <volume type> <size>\n"
    "    <Encl:Bay> [Volume Name] [EnablePI][noprompt]\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <volume type> is:\n"
    "          The type of the volume to create and is either RAID1 (or)\n"
    "          RAID1E (or) RAID0 (or) RAID10.\n"
    "      where <size> is:\n"
    "          The size of the RAID volume in Mbytes or 'MAX' for the maximum size available.\n"
    "      where <Encl:Bay> is:\n"
    "          A list of Encl:Bay pairs identifying the disk drives you\n"
    "          wish to include in the volume being created. If the volume type is\n"
    "          'RAID1', the first drive will be selected as the primary and the\n"
    "          second as the secondary drive.\n"
    "          For a type 'RAID1' volume exactly 2 disks must be specified.\n"
    "          For a type 'RAID1E' volume min of 3 disks must be specified.\n"
    "          For a type 'RAID0' volume min of 2 disks must be specified.\n"
    "          For a type 'RAID10' volume min of 4 disks must be specified.\n"
    "      where [Volume Name] is an optional argument that can be used\n"
    "          to identify a Volume with a user specified Alpha-numeric string\n"
    "      where [EnablePI] is an optional argument that can be used\n"
    "          to create a PI enabled volume\n"
    "      where noprompt is an optional argument that eliminates\n"
    "          warnings and prompts\n"
    "\n";

const std::string kCountMessage = "KELDRU: Incorrect number of Devices specified!\n";

// One 12-slot enclosure without a processor: 1 TB SAS disks in slots 0 to
// 3 and 5 to 10, a host-managed zoned disk in slot 4, slot 11 empty. IOC
// page 6 lets a RAID0 have 16 disks, more than a request holds.
const char kCreateTopology[] = R"({"adapters": [{
    "enclosures": [{"handle": 1, "slots": 12, "processor": false}],
    "raid": {"maxDrivesRaid0": 16},
    "disks": [{"slot": 0}, {"slot": 1}, {"slot": 2}, {"slot": 3}, {"slot": 4, "peripheralType": 20},
              {"slot": 5}, {"slot": 6}, {"slot": 7}, {"slot": 8}, {"slot": 9}, {"slot": 10}]}]})";

std::vector<std::string> Args(std::initializer_list<std::string> words)
{
    std::vector<std::string> args = { "0", "create" };
    args.insert(args.end(), words);
    return args;
}

// What a run sent that would change the controller: RAID actions other
// than the compatibility query and configuration page writes.
std::vector<std::string> ChangingRequests(const std::string &trace)
{
    std::vector<std::string> found;
    for (const std::string &line : TraceLines(trace, "ioctl"))
    {
        bool raidAction = line.find(" function=RAID_ACTION ") != std::string::npos &&
                          line.find(" action=0x23 ") == std::string::npos;
        bool pageWrite = line.find(" function=CONFIG action=WRITE_") != std::string::npos;
        if (raidAction || pageWrite)
        {
            found.push_back(line);
        }
    }
    return found;
}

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
    } cases[] = {
        { "yes\nno\nno\n", kNotMax + kYesAbort },
        { "yes\nno\n", kNotMax + kYesAbort },
    };
    for (const auto &c : cases)
    {
        SimController sim = SimController::FromJson(kCreateTopology);
        ProcessOptions options;
        options.input = c.input;
        SimRunResult r = sim.Keldru(Args({ "raid1", "1000", "1:0", "1:1" }), options);
        EXPECT_EQ(r.run.out, Banner() + kWarning + kProceed + kLastChance + c.tail + Failed("CREATE")) << c.input;
        EXPECT_EQ(r.run.status, 1);
        EXPECT_EQ(ChangingRequests(r.trace), std::vector<std::string>()) << c.input;
    }
}

// noprompt anywhere among the parameters skips every question, and the
// last argument is dropped whatever it says: here the name "Data", so the
// volume type check is what speaks.
TEST(CreateDialogue, NopromptAnywhereDropsTheLastArgument)
{
    SimController sim = SimController::FromJson(kCreateTopology);
    SimRunResult r = sim.Keldru(Args({ "raid5", "noprompt", "max", "1:0", "1:1", "Data" }));
    EXPECT_EQ(r.run.out, Banner() + "KELDRU: Invalid RAID volume type specified  \"raid5\"!\n" + kUsage +
                             Failed("CREATE"));

    // Dropping "1:1" leaves the word noprompt itself as a disk.
    r = sim.Keldru(Args({ "raid1", "max", "noprompt", "1:0", "1:1" }));
    EXPECT_EQ(r.run.out, Banner() + "KELDRU: Only Enclosure:Bay option type supported\n" +
                             "KELDRU: Drive specified by noprompt is not available to create a RAID volume.\n" +
                             Failed("CREATE"));
    EXPECT_EQ(r.run.status, 1);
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
