// The confirmation dialogue of the commands that change a RAID
// configuration, driven through standard input on the default controller
// (a RAID1 with Volume ID 320, a hot spare in 1:6, the disk in 1:2 with
// device handle 0x000c): which answers let each command go on, and that
// nothing is sent before they are complete.
#include "raid_story.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

const std::string kProceed =
    "WARNING: Proceeding with this operation may cause data loss or data\n"
    "         corruption. Are you sure you want to proceed (YES/NO)? ";
const std::string kLastChance =
    "\nWARNING: This is your last chance to abort this operation. Do you wish\n"
    "         to abort (YES/NO)? ";
const std::string kYesAbort = "KELDRU: you must answer \"YES\" or \"yes\" to proceed; operation aborted!\n";
const std::string kNoAbort = "KELDRU: you must answer \"NO\" or \"no\" to proceed; operation aborted!\n";
const std::string kWait = "Please wait, may take up to a minute...\n";

struct Command
{
    std::vector<std::string> args;
    std::string word;         // as the dispatcher names it
    std::string warning;      // printed before the questions
    std::string done;         // printed once the answers let it go on
    std::string action;       // the RAID action it then sends
};

const Command kCommands[] = {
    { { "0", "delete" }, "DELETE",
      "You are about to set defaults on a controller. This command will\n"
      "also delete any existing IR volumes and any HotSpare drives.\n\n",
      kWait + "KELDRU: Volume deleted successfully.\n", "action=0x03 volume=0x0140 physdisk=0 word=0x00000000" },
    { { "0", "deletevolume", "320" }, "DELETEVOLUME",
      "You are about to delete an existing RAID Volume on a controller. This command\n"
      "will delete the specified RAID volume and associated HotSpare drive(s).\n\n",
      kWait + "KELDRU: Volume deleted successfully.\n", "action=0x03 volume=0x0140 physdisk=0 word=0x00000000" },
    { { "0", "hotspare", "1:2" }, "HOTSPARE", "", kWait + "KELDRU: Hot Spare disk created successfully.\n",
      "action=0x1d volume=0x0000 physdisk=0 word=0x000c0001" },
    { { "0", "hotspare", "delete", "1:6" }, "HOTSPARE", "", "KELDRU: Hot Spare disk deleted successfully.\n",
      "action=0x1e volume=0x0000 physdisk=2 word=0x00000000" },
};

struct Answers
{
    const char *name;
    std::string input;
    bool proceeds;
    std::string asked;   // the questions and abort text, when it does not proceed
};

const Answers kAnswers[] = {
    { "yes and no", "yes\nno\n", true, "" },
    { "YES and NO", "YES\nNO\n", true, "" },
    { "mixed case", "yEs\nNo\n", true, "" },
    { "y aborts", "y\nno\n", false, kProceed + kYesAbort },
    { "no at the first question", "no\n", false, kProceed + kYesAbort },
    { "yes to the last chance aborts", "yes\nyes\n", false, kProceed + kLastChance + kNoAbort },
    { "end of input at the first question", "", false, kProceed + kYesAbort },
    { "end of input at the last chance", "yes\n", false, kProceed + kLastChance + kNoAbort },
};

TEST(RaidDialogue, TwoQuestionsDecideBeforeAnythingIsSent)
{
    for (const Command &command : kCommands)
    {
        for (const Answers &answers : kAnswers)
        {
            const std::string name = command.word + " " + command.args.back() + ", " + answers.name;
            SimController sim = SimController::FromPreset("default");
            ProcessOptions options;
            options.input = answers.input;
            SimRunResult r = sim.Keldru(command.args, options);
            if (answers.proceeds)
            {
                EXPECT_EQ(r.run.out, Banner() + command.warning + kProceed + kLastChance + command.done +
                                         Completed(command.word)) << name;
                EXPECT_EQ(r.run.status, 0) << name;
                EXPECT_EQ(RaidActions(r.trace).at(0), command.action) << name;
            }
            else
            {
                EXPECT_EQ(r.run.out, Banner() + command.warning + answers.asked + Failed(command.word)) << name;
                EXPECT_EQ(r.run.status, 1) << name;
                EXPECT_EQ(RaidActions(r.trace), std::vector<std::string>()) << name;
            }
            EXPECT_EQ(r.run.err, "") << name;
        }
    }
}

}  // namespace

#endif  // QEVSIM_BIN
