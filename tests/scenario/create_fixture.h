// The texts CREATE prints and the controllers its tests run against.
#ifndef KELDRU_TESTS_CREATE_FIXTURE_H
#define KELDRU_TESTS_CREATE_FIXTURE_H

#include "display_fixture.h"
#include "sim_run.h"

#include <initializer_list>
#include <string>
#include <vector>

#ifdef QEVSIM_BIN

// Expected output and run helpers for scenario tests of CREATE, available only when QEVSIM_BIN is
// defined. A test builds a command line, runs it on a simulated controller, then compares the
// whole output with a concatenation of these texts, so each space and newline counts. The request
// trace from the same run is filtered separately to show whether anything was sent that would
// alter the controller.
inline const std::string kWarning = "You are about to create an IR volume. \n\n";
inline const std::string kProceed =
    "WARNING: Proceeding with this operation may cause data loss or data\n"
    "         corruption. Are you sure you want to proceed (YES/NO)? ";
// The sense is reversed here: NO carries on and YES aborts. The leading newline is part of the
// expected text, because the question before it ends without one.
inline const std::string kLastChance =
    "\nWARNING: This is your last chance to abort this operation. Do you wish\n"
    "         to abort (YES/NO)? ";
inline const std::string kNotMax =
    "WARNING: You are creating a volume with size other than 'MAX'.\n"
    "         Do you want to continue with volume creation (YES/NO)? ";
// Follows a failed answer to either question that needs YES, kProceed or kNotMax; kNoAbort belongs
// to kLastChance alone.
inline const std::string kYesAbort = "KELDRU: you must answer \"YES\" or \"yes\" to proceed; operation aborted!\n";
inline const std::string kNoAbort = "KELDRU: you must answer \"NO\" or \"no\" to proceed; operation aborted!\n";

inline const std::string kUsage =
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

inline const std::string kCountMessage = "KELDRU: Incorrect number of Devices specified!\n";

// One 12-slot enclosure without a processor: 1 TB SAS disks in slots 0 to
// 3 and 5 to 10, a host-managed zoned disk in slot 4, slot 11 empty. IOC
// page 6 lets a RAID0 have 16 disks, more than a request holds.
inline const char kCreateTopology[] = R"({"adapters": [{
    "enclosures": [{"handle": 1, "slots": 12, "processor": false}],
    "raid": {"maxDrivesRaid0": 16},
    "disks": [{"slot": 0}, {"slot": 1}, {"slot": 2}, {"slot": 3}, {"slot": 4, "peripheralType": 20},
              {"slot": 5}, {"slot": 6}, {"slot": 7}, {"slot": 8}, {"slot": 9}, {"slot": 10}]}]})";

// Prefixes controller 0 and the command, so Args({"raid1", "max"}) gives 0 create raid1 max. It
// does not add noprompt; a caller that leaves it out must expect the questions.
inline std::vector<std::string> Args(std::initializer_list<std::string> words)
{
    std::vector<std::string> args = { "0", "create" };
    args.insert(args.end(), words);
    return args;
}

// What a run sent that would change the controller: RAID actions other
// than the compatibility query and configuration page writes.
inline std::vector<std::string> ChangingRequests(const std::string &trace)
{
    std::vector<std::string> found;
    for (const std::string &line : TraceLines(trace, "ioctl"))
    {
        // The spaces around each field make it match as a whole word, so action=0x23 cannot match
        // a longer value. A RAID action with any other code, such as 0x02, counts as changing.
        bool raidAction = line.find(" function=RAID_ACTION ") != std::string::npos &&
                          line.find(" action=0x23 ") == std::string::npos;
        // The value is left open after WRITE_ so that every kind of page write matches, while
        // READ_CURRENT does not.
        bool pageWrite = line.find(" function=CONFIG action=WRITE_") != std::string::npos;
        if (raidAction || pageWrite)
        {
            // The whole line is kept so a test can check further fields, such as fault=0. A
            // request the firmware refused is listed too, since being sent is what counts.
            found.push_back(line);
        }
    }
    return found;
}

inline const std::string kPleaseWait = "Please wait, may take up to a minute...\n";

// CREATE's report of a refusal: the IOC status line, one line per reason
// shown, the failure line and the dispatcher's.
inline std::string RefusalReport(const std::vector<std::string> &reasons, const std::string &iocStatus = "0",
                                 const std::string &logInfo = "0")
{
    // Both values are inserted as given, so callers pass them as printed: 0x8004 is expected as 4,
    // and 0x0e020010 as e020010.
    std::string out = kPleaseWait + "KELDRU: IocStatus = " + iocStatus + " IocLogInfo = " + logInfo + "\n";
    // With no reasons, the failure line directly follows the status line, as when the firmware
    // itself refuses.
    for (const std::string &reason : reasons)
    {
        out += "KELDRU: " + reason + "\n";
    }
    // The banner is not included; callers put Banner() in front.
    return out + "KELDRU: Volume creation failed.\n" + Failed("CREATE");
}

#endif  // QEVSIM_BIN

#endif
