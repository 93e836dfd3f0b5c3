// The controller record table commands receive: its flags from
// manufacturing page 10 and IOC page 6, and the messages when no record
// can be built, as the record's builder and the table commands print them.
#include "keldru_run.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct RecordCase
{
    const char *name;
    const char *topology;
    const char *index;
    std::string expected;
};

class ControllerRecord : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(ControllerRecord, HoldsTheFlagsOrExplainsTheFailure)
{
    const RecordCase &c = GetParam();
    SimController controller = SimController::FromJson(c.topology);
    SimRunResult r = controller.Program({ CTLRINFO_PROBE, c.index });
    EXPECT_EQ(r.run.out, c.expected);
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.run.status, 0);
}

const std::string kFacts = "facts msgversion=0x0205 maxtargets=256 credit=1024\n";

std::string Record(int pi, int mixing, int raid, int ccDisabled)
{
    return "result=1\nfamily=1 pi=" + std::to_string(pi) + " mixing=" + std::to_string(mixing) +
           " raid=" + std::to_string(raid) + " ccdisabled=" + std::to_string(ccDisabled) +
           " index=0 handle=0x01000001\n" + kFacts;
}

INSTANTIATE_TEST_SUITE_P(Cases, ControllerRecord, ::testing::Values(
    RecordCase{ "PlainIrController", R"({"adapters": [{}]})", "0", Record(0, 0, 1, 0) },
    // Mixing without protection information means neither.
    RecordCase{ "MixingWithoutPi", R"({"adapters": [{"settings": {"genericFlags0": "0x00000200"}}]})", "0",
                Record(0, 0, 1, 0) },
    RecordCase{ "PiMixingAndNoConsistencyCheck",
                R"({"adapters": [{"settings": {"genericFlags0": "0x00020300"}}]})", "0", Record(1, 1, 1, 1) },
    RecordCase{ "PiAlone", R"({"adapters": [{"settings": {"genericFlags0": "0x00000100"}}]})", "0",
                Record(1, 0, 1, 0) },
    // Only RAID levels count as RAID support.
    RecordCase{ "GlobalHotSpareOnly", R"({"adapters": [{"raid": {"capabilities": "0x01"}}]})", "0",
                Record(0, 0, 0, 0) },
    RecordCase{ "FourKSectorsOnly", R"({"adapters": [{"raid": {"capabilities": "0x20"}}]})", "0",
                Record(0, 0, 0, 0) },
    RecordCase{ "Raid10Alone", R"({"adapters": [{"raid": {"capabilities": "0x10"}}]})", "0", Record(0, 0, 1, 0) },
    RecordCase{ "IndexBeyondTheAdapters", R"({"adapters": [{}, {}]})", "3",
                "KELDRU: Controller with index 3 not found!\nresult=0\n" },
    RecordCase{ "NoAdapterAnswers", R"({"nodes": ["/dev/qev3ctl"], "adapters": []})", "0", "result=0\n" },
    // A manufacturing page 10 the firmware does not have leaves its flags
    // FALSE; the record is still built.
    RecordCase{ "NoManufacturingPage10",
                R"({"adapters": [{"settings": {"genericFlags0": "0x00020300"}}],
                    "faults": [{"kind": "CONFIG", "pageType": 9, "pageNumber": 10, "iocStatus": "0x0022"}]})",
                "0", Record(0, 0, 1, 0) },
    // Without IOC page 6 the controller offers no RAID level.
    RecordCase{ "NoIocPage6",
                R"({"adapters": [{}], "faults": [{"kind": "CONFIG", "pageType": 1, "pageNumber": 6, "iocStatus": "0x0022"}]})",
                "0", Record(0, 0, 0, 0) },
    // The IOC facts of the record (the second request, after discovery's)
    // cannot be had: no record.
    RecordCase{ "IocFactsFail",
                R"({"adapters": [{}], "faults": [{"kind": "IOC_FACTS", "from": 2, "errno": "EIO"}]})",
                "0", "KELDRU: Couldn't get controller information!\nresult=0\n" }),
    [](const ::testing::TestParamInfo<RecordCase> &info) { return std::string(info.param.name); });


// A table command on a controller for which no record can be built:
// discovery's or the record's message, the dispatcher's line naming the
// index, exit status 1, and no request for the record's pages once
// discovery has failed.
struct NoRecordCase
{
    const char *name;
    const char *topology;
    const char *index;
    std::string expected;       // after the banner
    bool recordPagesRead;       // whether manufacturing page 10 was asked for
};

void PrintTo(const NoRecordCase &c, std::ostream *os)
{
    *os << c.name;
}

class TableCommandWithoutRecord
    : public ::testing::TestWithParam<std::tuple<NoRecordCase, const char *>>
{
};

TEST_P(TableCommandWithoutRecord, PrintsWhyAndFails)
{
    const NoRecordCase &c = std::get<0>(GetParam());
    SimController controller = SimController::FromJson(c.topology);
    SimRunResult r = controller.Keldru({ c.index, std::get<1>(GetParam()) });
    EXPECT_EQ(r.run.out, Banner() + c.expected);
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.run.status, 1);
    bool pageRead = false;
    for (const std::string &line : TraceLines(r.trace, "ioctl "))
    {
        pageRead |= line.find(" function=CONFIG action=HEADER type=0x09 number=10 ") != std::string::npos;
    }
    EXPECT_EQ(pageRead, c.recordPagesRead);
}

std::string NoControllerAt(const std::string &index)
{
    return "KELDRU: No Controller Found at index " + index + ".\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableCommandWithoutRecord,
    ::testing::Combine(
        ::testing::Values(
            // The node opens for discovery's probe, then no longer: the
            // device walk cannot reach the adapter.
            NoRecordCase{ "DiscoveryError",
                          R"({"adapters": [{"firmware": {"ir": false}}], "faults": [{"kind": "open",
                              "node": "/dev/qev3ctl", "from": 2, "errno": "ENOENT", "scope": "process"}]})",
                          "0", "KELDRU: Discovery Error.\n" + NoControllerAt("0"), false },
            // No adapter answers: discovery fails without a message of
            // its own.
            NoRecordCase{ "NoAdapterAnswers", R"({"nodes": ["/dev/qev3ctl"], "adapters": []})", "0",
                          NoControllerAt("0"), false },
            NoRecordCase{ "NodeNeverOpens",
                          R"({"adapters": [{}], "faults": [{"kind": "open", "node": "/dev/qev3ctl",
                              "errno": "EACCES", "scope": "process"}]})",
                          "0", NoControllerAt("0"), false },
            // The driver refuses the device walk: another status, no
            // message either.
            NoRecordCase{ "DriverRefusesTheDeviceWalk",
                          R"({"adapters": [{"disks": 2}], "faults": [{"kind": "CONFIG", "pageType": "0x0f",
                              "extType": "0x12", "errno": "EIO", "scope": "process"}]})",
                          "0", NoControllerAt("0"), false },
            NoRecordCase{ "IndexBeyondTheAdapters", R"({"adapters": [{}, {}]})", "3",
                          "KELDRU: Controller with index 3 not found!\n" + NoControllerAt("3"), false },
            // IOC FACTS failed at discovery and the driver fails the
            // adapter record's refresh.
            NoRecordCase{ "AdapterRecordCannotBeRefreshed",
                          R"({"adapters": [{}], "faults": [{"kind": "IOC_FACTS", "errno": "EIO", "scope": "process"},
                              {"kind": "IOC_INFO", "adapter": 0, "from": 2, "errno": "EIO", "scope": "process"}]})",
                          "0", "KELDRU: Controller with index 0 not found!\n" + NoControllerAt("0"), false },
            // The record's own IOC FACTS request fails.
            NoRecordCase{ "RecordIocFactsFail",
                          R"({"adapters": [{}], "faults": [{"kind": "IOC_FACTS", "from": 2, "errno": "EIO"}]})", "0",
                          "KELDRU: Couldn't get controller information!\n" + NoControllerAt("0"), true }),
        ::testing::Values("display", "status")),
    [](const ::testing::TestParamInfo<std::tuple<NoRecordCase, const char *>> &info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
    });

}  // namespace
