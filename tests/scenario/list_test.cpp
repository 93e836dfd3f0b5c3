// LIST against simulated controllers: the table block before every
// adapter, the labels, the PCI address and the failure messages.
#include "sim_run.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string kHeader =
    "\n"
    "         Adapter      Vendor  Device                       SubSys  SubSys \n"
    " Index    Type          ID      ID    Pci Address          Ven ID  Dev ID \n"
    " -----  ------------  ------  ------  -----------------    ------  ------ \n";

struct ListCase
{
    const char *name;
    bool preset;            // a preset, else a topology file of the test data
    const char *source;
    std::string expected;   // everything after the banner
    int status;
};

class List : public ::testing::TestWithParam<ListCase>
{
};

TEST_P(List, PrintsEveryAdapterOrTheFailure)
{
    const ListCase &c = GetParam();
    SimController controller = c.preset ? SimController::FromPreset(c.source)
                                        : SimController::FromTopology(c.source);
    SimRunResult r = controller.Keldru({ "LIST" });
    EXPECT_EQ(r.run.out, Banner() + c.expected);
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.run.status, c.status);
}

std::vector<ListCase> ListCases()
{
    const std::string qev3008Line = "   0     QEV3008       f1e7h   301h    00h:01h:00h:00h      f1e7h   3080h \n";
    return {
        { "Default", true, "default", kHeader + qev3008Line + UtilityCompleted(), 0 },
        { "TwoAdaptersEachWithItsHeader", true, "two-adapters",
          kHeader + qev3008Line + kHeader +
              "   1     QEV3108       f1e7h   304h    00h:05h:00h:00h      f1e7h   3080h \n" + UtilityCompleted(),
          0 },
        // Adapter numbers 0 and 2 become indexes 0 and 1; a part without a
        // label is UNKNOWN; bus 0x12, device 0, function 1.
        { "GapsUnknownLabelAndPciAddress", false, "topologies/list_two_adapters.json",
          kHeader + qev3008Line + kHeader +
              "   1     UNKNOWN       f1e7h   328h    00h:12h:00h:01h      1a2bh   00c4h \n" + UtilityCompleted(),
          0 },
        // No adapter of the family: discovery itself fails.
        { "NoAdapter", true, "no-adapter", "KELDRU: QEVLib2 Error 1\n", 1 },
        { "OnlyPartsOutsideTheFamily", false, "topologies/list_sas2_only.json", "KELDRU: QEVLib2 Error 1\n", 1 },
        // Firmware without RAID is still listed.
        { "NoRaidFirmware", true, "no-raid", kHeader + qev3008Line + UtilityCompleted(), 0 },
        { "IrDisabled", true, "ir-disabled", kHeader + qev3008Line + UtilityCompleted(), 0 },
    };
}

INSTANTIATE_TEST_SUITE_P(Presets, List, ::testing::ValuesIn(ListCases()),
                         [](const ::testing::TestParamInfo<ListCase> &info) { return std::string(info.param.name); });

// LIST is recognised by its position alone, in any case; in the command
// position it is an invalid command.
TEST(ListWord, AnyCaseRunsList)
{
    SimController controller = SimController::FromPreset("default");
    SimRunResult r = controller.Keldru({ "LiSt" });
    EXPECT_EQ(r.run.status, 0);
    EXPECT_NE(r.run.out.find(kHeader), std::string::npos);
}

// Discovery probes every adapter number on the SAS3 node and on the
// watchdog node, and nothing else; each later request opens and closes
// the adapter's node anew.
TEST(ListTrace, ProbesTheTwoNodesOfTheFamily)
{
    SimController controller = SimController::FromTopology("topologies/list_two_adapters.json");
    SimRunResult r = controller.Keldru({ "list" });
    ASSERT_EQ(r.run.status, 0);
    std::vector<std::string> lines = TraceLines(r.trace);
    size_t probes = std::count_if(lines.begin(), lines.end(), [](const std::string &l) {
        return l.find(" IOC_INFO ") != std::string::npos;
    });
    // 255 probes on /dev/qev3ctl; /dev/qev2ctl_wd does not exist here, so
    // its open fails and it is not probed.
    EXPECT_EQ(probes, 255u);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "open /dev/qev2ctl_wd fail=ENOENT");
    size_t opens = std::count_if(lines.begin(), lines.end(), [](const std::string &l) {
        return l.rfind("open ", 0) == 0 && l.find(" fail=") == std::string::npos;
    });
    size_t closes = std::count_if(lines.begin(), lines.end(), [](const std::string &l) { return l.rfind("close ", 0) == 0; });
    EXPECT_EQ(opens, closes);
    for (const std::string &l : lines)
    {
        EXPECT_EQ(l.find("/dev/qev2ctl "), std::string::npos) << l;
        EXPECT_EQ(l.find("/dev/kuvractl"), std::string::npos) << l;
    }
}

}  // namespace
