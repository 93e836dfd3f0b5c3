// The controller record table commands receive: its flags from
// manufacturing page 10 and IOC page 6, and the messages when no record
// can be built.
#include "sim_run.h"

#include <gtest/gtest.h>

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

}  // namespace
