// CREATE refused by the controller library or by the firmware, from real
// controller states: each reason as CREATE prints it, and nothing created.
#include "create_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

struct RefusalCase
{
    const char *name;
    std::string adapter;              // the members of the one adapter object
    std::vector<std::string> words;   // after "0 create", noprompt added
    std::vector<std::string> reasons;
};

// One adapter with a 16-slot enclosure without a processor, and the fault
// rules given.
std::string Topology(const std::string &adapter, const std::string &faults = "[]")
{
    return R"({"faults": )" + faults + R"(, "adapters": [{"enclosures": [{"handle": 1, "slots": 16, "processor": false}], )" +
           adapter + "}]}";
}

const std::string kMixSasSata =
    "Drives specified cannot be used as RAID member as they are a mix of SAS and SATA type drives";

// A refusal leaves the controller as it was: no creation reaches it, and
// the next DISPLAY shows the volumes it had.
TEST(CreateRefusals, LibraryExplainsEachRefusal)
{
    const RefusalCase cases[] = {
        { "volume limit", R"("raid": {"maxVolumes": 1}, "disks": 4, "volumes": [{"members": ["1:0", "1:1"]}])",
          { "raid1", "max", "1:2", "1:3" }, { "Maximum number of Volumes (1) reached." } },
        { "configured-disk limit", R"("raid": {"maxPhysDisks": 2}, "disks": 4,
              "volumes": [{"members": ["1:0", "1:1"]}])",
          { "raid1", "max", "1:2", "1:3" },
          { "The number of drives specified exceeds the maximum configurable drives on the controller." } },
        { "disks of every volume together", R"("raid": {"maxVolumes": 3}, "disks": 16,
              "volumes": [{"type": "RAID1E", "members": ["1:0", "1:1", "1:2", "1:3", "1:4", "1:5"]},
                          {"type": "RAID1E", "members": ["1:6", "1:7", "1:8", "1:9", "1:10", "1:11"]}],
              "hotSpares": [{"disk": "1:12", "pool": 1}])",
          { "raid1e", "max", "1:13", "1:14", "1:15" },
          { "The number of drives specified exceeds the maximum allowed for all volumes combined in the adapter.",
            "The number of drives specified exceeds the maximum configurable drives on the controller." } },
        { "RAID10 without the firmware's RAID10", R"("settings": {"oemIdentifier": 0}, "disks": 4)",
          { "raid10", "max", "1:0", "1:1", "1:2", "1:3" },
          { "RAID10 Volume type is not supported by current controller firmware." } },
        { "4096-byte disk without 4K support", R"("raid": {"capabilities": "0x1F"},
              "disks": [{"slot": 0}, {"slot": 1, "blockSize": 4096}])",
          { "raid1", "max", "1:0", "1:1" },
          { "Invalid drive specified at Bus:0 Target:1. The drive does not have 4K bytes block size." } },
        { "520-byte disk", R"("disks": [{"slot": 0, "blockSize": 520}, {"slot": 1}])",
          { "raid1", "max", "1:0", "1:1" },
          { "Invalid drive specified at Bus:0 Target:0. The drive block size is invalid." } },
        { "SAS with SATA hard disks", R"("disks": [{"slot": 0}, {"slot": 1, "protocol": "SATA"}])",
          { "raid1", "max", "1:0", "1:1" }, { kMixSasSata } },
        { "solid-state SAS with SATA, no mix flag", R"("disks": [{"slot": 0, "media": "SSD"},
              {"slot": 1, "media": "SSD", "protocol": "SATA"}])",
          { "raid1", "max", "1:0", "1:1" }, { kMixSasSata } },
        { "hard disk with solid-state disk", R"("disks": [{"slot": 0}, {"slot": 1, "media": "SSD"}])",
          { "raid1", "max", "1:0", "1:1" },
          { "Drives specified cannot be used as RAID member as they are a mix of SSD and Non-SSD type drives" } },
        { "PI without PI support", R"("disks": [{"slot": 0, "piCapable": true}, {"slot": 1, "piCapable": true}])",
          { "raid1", "max", "1:0", "1:1", "EnablePI" },
          { "Creation of PI enabled volume is not supported by current controller firmware." } },
        { "same disk twice", R"("disks": 2)", { "raid1", "max", "1:0", "1:0" },
          { "Cannot use a drive with the same or alternate path in volume creation. Drive specified at "
            "Encl:Slot <1:0> is either same or alternate path to another drive specified as part of volume "
            "creation." } },
        { "RAID1 larger than its disks", R"("disks": 2)", { "raid1", "1000000", "1:0", "1:1" },
          { "One or more drives do not have the capacity to hold the size of volume requested. The maximum "
            "volume size that can be created is 952720 MB." } },
        { "RAID0 larger than its disks", R"("disks": 2)", { "raid0", "2000000", "1:0", "1:1" },
          { "One or more drives do not have the capacity to hold the size of volume requested. The maximum "
            "volume size that can be created is 1905441 MB." } },
    };
    for (const RefusalCase &c : cases)
    {
        SimController sim = SimController::FromJson(Topology(c.adapter));
        SimRunResult before = sim.Keldru({ "0", "display" });
        std::vector<std::string> words = c.words;
        words.push_back("noprompt");
        std::vector<std::string> args = { "0", "create" };
        args.insert(args.end(), words.begin(), words.end());
        SimRunResult r = sim.Keldru(args);
        EXPECT_EQ(r.run.out, Banner() + RefusalReport(c.reasons)) << c.name;
        EXPECT_EQ(r.run.status, 1) << c.name;
        EXPECT_EQ(ChangingRequests(r.trace), std::vector<std::string>()) << c.name;
        EXPECT_EQ(sim.Keldru({ "0", "display" }).run.out, before.run.out) << c.name;
    }
}

// One dual-ported drive seen through both expanders of its enclosure is
// two devices: the library finds them one drive (same enclosure logical
// ID, same slot) and refuses the volume with the multipath reason, naming
// the second path. A topology of a few lines states it.
TEST(CreateRefusals, TwoPathsToOneDrive)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"slots": 4}, {"pathOf": 1}],
        "disks": [{"slot": 0}, {"slot": 1}, {"pathOf": "1:0"}]}]})");
    SimRunResult before = sim.Keldru({ "0", "display" });
    SimRunResult r = sim.Keldru({ "0", "create", "raid1", "max", "1:0", "2:0", "noprompt" });
    EXPECT_EQ(r.run.out, Banner() + RefusalReport({ "Cannot use a drive with the same or alternate path in volume "
                                                    "creation. Drive specified at Encl:Slot <2:0> is either same or "
                                                    "alternate path to another drive specified as part of volume "
                                                    "creation." }));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(ChangingRequests(r.trace), std::vector<std::string>());
    EXPECT_EQ(sim.Keldru({ "0", "display" }).run.out, before.run.out);

    // Two drives of that enclosure, one of them seen through its other path,
    // make a volume.
    SimRunResult made = sim.Keldru({ "0", "create", "raid1", "max", "1:1", "2:0", "noprompt" });
    EXPECT_EQ(made.run.status, 0) << made.run.out;
}

// CREATE's own read of IOC page 6 fails (the dispatcher's read before it
// succeeds): the defaults let a one-disk RAID1 through CREATE's count
// check, and the library, reading the page itself, refuses it. Its last
// request read the RAID configuration of a controller that has none, and
// that page's status is the one CREATE can show.
TEST(CreateRefusals, DefaultLimitsWhenIocPage6CannotBeRead)
{
    SimController sim = SimController::FromJson(Topology(R"("disks": 2)", R"([
        {"kind": "CONFIG", "pageType": 1, "pageNumber": 6, "action": "READ_CURRENT",
         "from": 2, "count": 1, "scope": "process", "errno": "EIO"}])"));
    SimRunResult r = sim.Keldru(Args({ "raid1", "max", "1:0", "noprompt" }));
    EXPECT_EQ(r.run.out, Banner() + RefusalReport({ "The number of drives specified does not meet the minimum "
                                                    "required to create a RAID volume of requested type" },
                                                  "22"));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(ChangingRequests(r.trace), std::vector<std::string>());
}

// The firmware refuses a request that passed every check of keldru's: its
// IOC status (without the log-information flag) and log information are
// what CREATE can tell, and the controller keeps no volume.
TEST(CreateRefusals, FirmwareRefusesTheCreation)
{
    SimController sim = SimController::FromJson(Topology(R"("disks": 2)", R"([
        {"kind": "RAID_ACTION", "action": 2, "iocStatus": "0x8004", "logInfo": "0x0e020010"}])"));
    SimRunResult r = sim.Keldru(Args({ "raid1", "max", "1:0", "1:1", "noprompt" }));
    EXPECT_EQ(r.run.out, Banner() + RefusalReport({}, "4", "e020010"));
    EXPECT_EQ(r.run.status, 1);
    std::vector<std::string> sent = ChangingRequests(r.trace);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find(" action=0x02 "), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find(" fault=0"), std::string::npos) << sent[0];

    SimRunResult display = sim.Keldru({ "0", "display" });
    EXPECT_EQ(SectionOf(display.run.out, "IR Volume information"), "");
    EXPECT_EQ(sim.Keldru({ "0", "status" }).run.out,
              Banner() + "KELDRU: there are no IR volumes on the controller!\n" + Completed("STATUS"));
}

}  // namespace

#endif  // QEVSIM_BIN
