// LIST when the controller or its driver fails under discovery: the
// simulator's fault rules make a node's open, a driver request or a
// firmware answer fail, and LIST names the library's status.
#include "sim_run.h"

#include <gtest/gtest.h>

#include <string>

#ifdef QEVSIM_BIN

namespace {

const std::string kListed =
    "\n"
    "         Adapter      Vendor  Device                       SubSys  SubSys \n"
    " Index    Type          ID      ID    Pci Address          Ven ID  Dev ID \n"
    " -----  ------------  ------  ------  -----------------    ------  ------ \n"
    "   0     QEV3008       f1e7h   301h    00h:01h:00h:00h      f1e7h   3080h \n" +
    UtilityCompleted();

struct FailureCase
{
    const char *name;
    const char *adapter;     // the adapter's topology
    const char *fault;       // one fault rule
    std::string expected;    // everything after the banner
    int status;
};

// Without integrated RAID and with no device, discovery opens the node
// three times: the probe, IOC FACTS, and the SAS device walk that ends at
// once. LIST's adapter record then opens it for the BIOS image.
const char *const kBare = R"({ "firmware": { "ir": false } })";
const char *const kTwoDisks = R"({ "firmware": { "ir": false }, "disks": 2 })";

class ListFailure : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(ListFailure, NamesTheLibrarysStatus)
{
    const FailureCase &c = GetParam();
    SimController controller = SimController::FromJson(std::string("{ \"adapters\": [ ") + c.adapter +
                                                       " ], \"faults\": [ " + c.fault + " ] }");
    SimRunResult r = controller.Keldru({ "LIST" });
    EXPECT_EQ(r.run.out, Banner() + c.expected) << r.trace.substr(0, 2000);
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.run.status, c.status);
    EXPECT_NE(r.trace.find(" fault="), std::string::npos) << "the rule never matched";
}

std::vector<FailureCase> FailureCases()
{
    return {
        // The node opens for the probe, then no longer: the adapter's
        // first request after the probe cannot reach it.
        { "NodeGoneAfterTheProbe", kBare,
          R"({ "kind": "open", "node": "/dev/qev3ctl", "from": 2, "errno": "ENOENT", "scope": "process" })",
          "KELDRU: Discovery Error.\n", 1 },
        { "NodeGoneFromTheDeviceWalkOn", kBare,
          R"({ "kind": "open", "node": "/dev/qev3ctl", "from": 3, "errno": "EACCES", "scope": "process" })",
          "KELDRU: Discovery Error.\n", 1 },
        // Gone only once discovery is done: the BIOS version read fails
        // silently and the adapter is listed.
        { "NodeGoneAfterDiscovery", kBare,
          R"({ "kind": "open", "node": "/dev/qev3ctl", "from": 4, "errno": "ENOENT", "scope": "process" })", kListed,
          0 },
        // A node that never opens is not probed: no adapter at all.
        { "NodeNeverOpens", kBare,
          R"({ "kind": "open", "node": "/dev/qev3ctl", "errno": "EACCES", "scope": "process" })",
          "KELDRU: QEVLib2 Error 1\n", 1 },
        // The driver refuses the SAS device walk: an ioctl error (0x34).
        { "DriverRefusesAPageRequest", kBare,
          R"({ "kind": "CONFIG", "pageType": "0x0f", "extType": "0x12", "errno": "EIO", "scope": "process" })",
          "KELDRU: QEVLib2 Error 52\n", 1 },
        // The driver refuses the mapping query of a device.
        { "DriverRefusesAMappingQuery", kTwoDisks,
          R"({ "kind": "MAPPING", "from": 2, "errno": "ENXIO", "scope": "process" })", "KELDRU: QEVLib2 Error 52\n",
          1 },
        // The firmware answers the walk's header with INVALID_TYPE (0x101)
        // or INVALID_ACTION (0x100); any other failing IOC status is a
        // plain failure (1).
        { "FirmwareRefusesThePageType", kTwoDisks,
          R"({ "kind": "CONFIG", "pageType": "0x0f", "extType": "0x12", "iocStatus": "0x0021", "scope": "process" })",
          "KELDRU: QEVLib2 Error 257\n", 1 },
        { "FirmwareRefusesThePageAction", kTwoDisks,
          R"({ "kind": "CONFIG", "pageType": "0x0f", "extType": "0x12", "from": 2, "iocStatus": "0x0020",
               "scope": "process" })",
          "KELDRU: QEVLib2 Error 256\n", 1 },
        { "FirmwareFailsThePage", kTwoDisks,
          R"({ "kind": "CONFIG", "pageType": "0x0f", "extType": "0x12", "iocStatus": "0x8004", "logInfo": "0x31170000",
               "scope": "process" })",
          "KELDRU: QEVLib2 Error 1\n", 1 },
        // IOC FACTS failing keeps the adapter; LIST's record then asks
        // the driver again and lists it.
        { "IocFactsFailKeepTheAdapter", kTwoDisks,
          R"({ "kind": "IOC_FACTS", "errno": "EIO", "scope": "process" })", kListed, 0 },
    };
}

INSTANTIATE_TEST_SUITE_P(Faults, ListFailure, ::testing::ValuesIn(FailureCases()),
                         [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// An adapter whose IOC FACTS failed is asked for again by the driver when
// LIST reads its record (the second request for adapter 0); when that
// fails too, LIST stops with its message.
TEST(ListFailureRecord, DriverFailingTheRefreshEndsTheListing)
{
    SimController controller = SimController::FromJson(R"({ "adapters": [ { "firmware": { "ir": false } } ],
        "faults": [ { "kind": "IOC_FACTS", "errno": "EIO", "scope": "process" },
                    { "kind": "IOC_INFO", "adapter": 0, "from": 2, "errno": "EIO", "scope": "process" } ] })");
    SimRunResult r = controller.Keldru({ "LIST" });
    EXPECT_EQ(r.run.out, Banner() + "KELDRU: Failed getting controller information.\n");
    EXPECT_EQ(r.run.status, 1);
}

}  // namespace

#endif
