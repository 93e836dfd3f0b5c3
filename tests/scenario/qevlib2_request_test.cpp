// The controller library's request layer against the simulated controller:
// the per-request open, ioctl and close, the configuration read's header
// and page steps, the missing-page status with the IOC status it leaves,
// the passthrough and the mapping query, through the library's probe
// program.
#include "sim_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(QEVLIB2_PROBE)

namespace {

// The driver record's layout name in the trace, as this tree builds it.
const std::string kMpiRecord = sizeof(void *) == 4 ? "MPI32" : "MPI64";

class RequestLayerOnSimulator : public testing::Test
{
protected:
    // The probe's requests to adapter 0 on the given node; the trace of
    // the run is kept in Trace.
    ProcessResult Probe(const std::vector<std::string> &Requests, const std::string &Node = "/dev/qev3ctl")
    {
        std::vector<std::string> argv = {QEVLIB2_PROBE, Node, "0"};
        argv.insert(argv.end(), Requests.begin(), Requests.end());
        SimRunResult result = Sim.Program(argv);
        Trace = result.trace;
        return result.run;
    }

    SimController Sim = SimController::FromPreset("default");
    std::string Trace;
};

TEST_F(RequestLayerOnSimulator, EveryRequestOpensAndClosesTheNode)
{
    ProcessResult run = Probe({"page", "1", "6", "0", "0", "64", "facts", "68"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("page status=0x0 length=60 last=0,0,0x0000,0x00000000\n"
              "facts status=0x0 ioc=16,0,0x0000,0x00000000 function=0x03 last=0,0,0x0000,0x00000000\n",
              run.out);

    std::vector<std::string> trace = TraceLines(Trace);
    ASSERT_EQ(9u, trace.size()) << Trace;
    const std::string prefix = "ioctl /dev/qev3ctl " + kMpiRecord + " adapter=0 ";
    for (size_t i = 0; i < trace.size(); i += 3)
    {
        EXPECT_EQ("open /dev/qev3ctl", trace[i]);
        EXPECT_EQ(0u, trace[i + 1].rfind(prefix, 0)) << trace[i + 1];
        EXPECT_EQ("close /dev/qev3ctl", trace[i + 2]);
    }
    // Header step without a buffer, then the page step into the page's size.
    EXPECT_NE(std::string::npos, trace[1].find("function=CONFIG"));
    EXPECT_NE(std::string::npos, trace[1].find("reply=24 out=0 in=0 sense=0 ok"));
    EXPECT_NE(std::string::npos, trace[4].find("function=CONFIG"));
    EXPECT_NE(std::string::npos, trace[4].find("reply=24 out=0 in=60 sense=0 ok"));
    EXPECT_NE(std::string::npos, trace[7].find("function=IOC_FACTS"));
    EXPECT_NE(std::string::npos, trace[7].find("reply=68 out=0 in=0"));
}

TEST_F(RequestLayerOnSimulator, MissingPageEndsAtTheHeaderStepWithItsIocStatus)
{
    // No volume has device handle 0x0FFF: the header step fails, the page
    // step is never sent, and the last error holds the firmware's status.
    ProcessResult run = Probe({"page", "8", "0", "0", "0x10000FFF", "64",
                               "page", "1", "6", "0", "0", "64"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("page status=0x102 length=64 last=16,1,0x0022,0x00000000\n"
              "page status=0x0 length=60 last=0,0,0x0000,0x00000000\n",
              run.out);
    std::vector<std::string> trace = TraceLines(Trace);
    ASSERT_EQ(9u, trace.size()) << Trace;
    EXPECT_NE(std::string::npos, trace[1].find("status=0x0022"));
}

TEST_F(RequestLayerOnSimulator, MappingQueryAndItsRefusal)
{
    ProcessResult run = Probe({"maph", "0x11", "map", "0", "1"});
    ASSERT_EQ(0, run.status) << run.err;
    std::vector<std::string> lines = TraceLines(run.out);
    ASSERT_EQ(2u, lines.size()) << run.out;
    EXPECT_EQ(0u, lines[0].rfind("maph status=0x0 bus=0 target=", 0)) << lines[0];
    // Bus 0 target 1 is no device of the default controller: the driver
    // refuses, and the handle stays unknown.
    EXPECT_EQ("map status=0x34 devhandle=0xffff", lines[1]);
}

TEST_F(RequestLayerOnSimulator, MissingNodeIsADiscoveryFailure)
{
    ProcessResult run = Probe({"page", "1", "6", "0", "0", "64"}, "/dev/qev2ctl");
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("page status=0x20 length=64 last=0,0,0x0000,0x00000000\n", run.out);
}

} // namespace

#endif
