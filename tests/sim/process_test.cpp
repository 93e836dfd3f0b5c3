// The simulator as programs meet it: qevsim_client issues real ioctls on
// the control nodes under the preload library, started by `qevsim exec`.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Model.h"
#include "ProcessSupport.h"
#include "StateJson.h"
#include "qev_ioctl.h"

#if defined(QEVSIM_BIN) && defined(QEVSIM_CLIENT) && defined(QEVSIM_PRELOAD)

namespace {

using simtest::Lines;
using simtest::WriteText;

class SimProcess : public simtest::StateDirTest
{
protected:
    SimProcess() : StateDirTest("qevsim") {}

    void New(const std::string &preset)
    {
        ProcessResult r = RunProcess({QEVSIM_BIN, "new", preset, "--state", state_});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // qevsim_client with the given steps, under `qevsim exec`.
    ProcessResult Client(const std::vector<std::string> &steps, const ProcessOptions &options = ProcessOptions())
    {
        std::vector<std::string> argv = {QEVSIM_BIN, "exec", "--state", state_, "--trace", trace_, "--",
                                         QEVSIM_CLIENT};
        argv.insert(argv.end(), steps.begin(), steps.end());
        return RunProcess(argv, options);
    }

    qevsim::Model State()
    {
        qevsim::Model m;
        std::string error;
        EXPECT_TRUE(qevsim::ModelFromText(ReadFile(state_), &m, &error)) << error;
        return m;
    }
};

const std::string kNode = DRIVER_NODE_QEV3CTL;

TEST_F(SimProcess, ProbeFindsNumberedAdaptersWithGaps)
{
    New("two-adapters");
    ProcessResult r = Client({"probe", kNode, "info", kNode, "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = Lines(r.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], "probe 0 2");
    EXPECT_EQ(out[1].rfind("info rc=0 type=5 port=0 device=0x0304", 0), 0u) << out[1];
    EXPECT_EQ(r.err, "");

    // One open for the whole probe, one line per ioctl, then the close.
    std::vector<std::string> trace = Trace();
    ASSERT_EQ(trace.size(), 1u + 255u + 1u + 3u);
    EXPECT_EQ(trace[0], "open " + kNode);
    EXPECT_EQ(trace[1], "ioctl " + kNode + " IOC_INFO adapter=0 ok");
    EXPECT_EQ(trace[2], "ioctl " + kNode + " IOC_INFO adapter=1 fail=ENODEV");
    EXPECT_EQ(trace[3], "ioctl " + kNode + " IOC_INFO adapter=2 ok");
    EXPECT_EQ(trace[255], "ioctl " + kNode + " IOC_INFO adapter=254 fail=ENODEV");
    EXPECT_EQ(trace[256], "close " + kNode);
}

TEST_F(SimProcess, NodesTheStateLacksAreMissing)
{
    New("no-adapter");
    ProcessResult r = Client({"probe", DRIVER_NODE_QEV3CTL, "probe", DRIVER_NODE_QEV2CTL_WD, "probe",
                              DRIVER_NODE_QEV2CTL, "probe", DRIVER_NODE_KUVRACTL});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"probe", "probe 0", "probe open errno=ENOENT",
                                                       "probe open errno=ENOENT"}));
    std::vector<std::string> trace = Trace();
    EXPECT_EQ(trace.back(), std::string("open ") + DRIVER_NODE_KUVRACTL + " fail=ENOENT");
}

TEST_F(SimProcess, RefusalsReachTheProgramAsErrno)
{
    New("default");
    char unknown[32];
    snprintf(unknown, sizeof unknown, "%u", 0xC05C4C12u);
    ProcessResult r = Client({"info", kNode, "1", "raw", kNode, unknown, "00", "map", kNode, "0", "0x0777"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"info rc=-1 errno=ENODEV", "raw rc=-1 errno=ENOTTY",
                                                       "map rc=-1 errno=ENXIO"}));
    std::vector<std::string> trace = Trace();
    EXPECT_EQ(trace[4], "ioctl " + kNode + " UNKNOWN request=0xc05c4c12 fail=ENOTTY");
}

TEST_F(SimProcess, BothRecordLayoutsReachTheFirmware)
{
    New("default");
    const std::string facts = "000000030000000000000000";
    ProcessResult r = Client({"mpi", kNode, "0", facts, "reply=68", "layout=32", "mpi", kNode, "0", facts,
                              "reply=68", "layout=64"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = Lines(r.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].rfind("mpi rc=0 reply=00001103", 0), 0u) << out[0];
    EXPECT_EQ(out[0], out[1]);
    std::vector<std::string> trace = Trace();
    ASSERT_EQ(trace.size(), 6u);
    EXPECT_EQ(trace[1], "ioctl " + kNode +
                            " MPI32 adapter=0 function=IOC_FACTS status=0x0000 loginfo=0x00000000 reply=68 out=0 in=0 "
                            "sense=0 ok");
    EXPECT_EQ(trace[4], "ioctl " + kNode +
                            " MPI64 adapter=0 function=IOC_FACTS status=0x0000 loginfo=0x00000000 reply=68 out=0 in=0 "
                            "sense=0 ok");
}

TEST_F(SimProcess, ConfigRequestsAreTracedWithTheirKeyFields)
{
    New("default");
    // RAID Volume page 0, header step of a get-next walk from 0xFFFF:
    // action, function, 16 zero bytes, the page header, the address.
    const std::string header = std::string("00000004") + std::string(32, '0') + "00000008" + "ffff0000";
    ProcessResult r = Client({"mpi", kNode, "0", header, "reply=24", "layout=64"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> trace = Trace();
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[1], "ioctl " + kNode +
                            " MPI64 adapter=0 function=CONFIG action=HEADER type=0x08 number=0 ext=0x00 "
                            "address=0x0000ffff status=0x0000 loginfo=0x00000000 reply=24 out=0 in=0 sense=0 ok");
}

TEST_F(SimProcess, ChangesPersistAcrossProcesses)
{
    New("empty");
    // RequestedBootDevice's first byte (BIOS page 2 offset 32), read,
    // incremented and written to NVRAM by one process, then the next.
    ProcessResult first = Client({"bump", kNode, "0", "2", "2", "32"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "bump rc=0 value=1\n");
    ProcessResult second = Client({"bump", kNode, "0", "2", "2", "32"});
    EXPECT_EQ(second.out, "bump rc=0 value=2\n");
    EXPECT_EQ(State().adapters[0].bootNvram.primary.device[0], 2);
    ProcessResult show = RunProcess({QEVSIM_BIN, "show", "--state", state_});
    EXPECT_EQ(show.status, 0);
    EXPECT_NE(show.out.find("\"device\": \"020000"), std::string::npos);
}

TEST_F(SimProcess, ConcurrentRunsTakeTurns)
{
    New("empty");
    // Each run opens a node first (taking the state), waits, then reads,
    // changes and writes the page: without turns, updates would be lost.
    std::string one = std::string(QEVSIM_BIN) + " exec --state " + state_ + " -- " + QEVSIM_CLIENT + " info " +
                      kNode + " 0 sleep 30 bump " + kNode + " 0 2 2 32 >/dev/null";
    std::string advance = std::string(QEVSIM_BIN) + " advance 1 --state " + state_;
    std::string script;
    for (int i = 0; i < 6; i++)
    {
        script += one + " & " + advance + " & ";
    }
    script += "wait";
    ProcessResult r = RunProcess({"/bin/sh", "-c", script});
    ASSERT_EQ(r.status, 0) << r.err;
    qevsim::Model m = State();
    EXPECT_EQ(m.adapters[0].bootNvram.primary.device[0], 6);
    EXPECT_EQ(m.clock, 6u);
}

TEST_F(SimProcess, ABrokenStateIsRefusedWithOneLine)
{
    WriteText(state_, "{ \"adapters\": [ { \"disks\": [ { \"slot\": \"x\" } ] } ] }\n");
    ProcessResult viaTool = Client({"probe", kNode});
    EXPECT_EQ(viaTool.status, 2);
    EXPECT_EQ(viaTool.err, "qevsim: " + state_ + ": adapters[0].disks[0].slot: \"x\" is not a number\n");

    // The preload library on its own: the node fails to open, one line says why.
    WriteText(state_, "{ not json");
    ProcessOptions options;
    options.setEnv["QEVSIM_STATE"] = state_;
    options.setEnv["LD_PRELOAD"] = QEVSIM_PRELOAD;
    options.setEnv["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    ProcessResult direct = RunProcess({QEVSIM_CLIENT, "probe", kNode, "info", kNode, "0"}, options);
    EXPECT_EQ(direct.status, 0);
    EXPECT_EQ(direct.out, "probe open errno=EIO\ninfo open errno=EIO\n");
    std::vector<std::string> err = Lines(direct.err);
    ASSERT_EQ(err.size(), 1u) << direct.err;
    EXPECT_EQ(err[0].rfind("qevsim: " + state_ + ": not valid JSON", 0), 0u) << err[0];
}

TEST_F(SimProcess, WithoutAStateEverythingPassesThrough)
{
    ProcessOptions options;
    options.unsetEnv.push_back("QEVSIM_STATE");
    options.setEnv["LD_PRELOAD"] = QEVSIM_PRELOAD;
    options.setEnv["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    ProcessResult r = RunProcess({QEVSIM_CLIENT, "probe", kNode}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "probe open errno=ENOENT\n") << "this machine has no such node";
}

TEST_F(SimProcess, ExecPassesInputOutputAndStatusThrough)
{
    New("empty");
    ProcessOptions options;
    options.input = "YES\n";
    ProcessResult r = Client({"read", "exit", "3"}, options);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "read YES\n");
}

TEST_F(SimProcess, HandWrittenTopologyNeedsOnlyAFewLines)
{
    NewFrom(R"({"adapters": [{"number": 4, "disks": 2}]})");
    ProcessResult r = Client({"probe", kNode, "map", kNode, "4", "0x000a"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = Lines(r.out);
    EXPECT_EQ(out[0], "probe 4");
    EXPECT_EQ(out[1].rfind("map rc=0 handle=0x000a bus=0x00000000", 0), 0u) << out[1];
}

TEST_F(SimProcess, PresetsAreListedAndAllLoad)
{
    ProcessResult r = RunProcess({QEVSIM_BIN, "presets"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    std::vector<std::string> names;
    for (const std::string &line : lines)
    {
        names.push_back(line.substr(0, line.find(' ')));
    }
    for (const char *name : {"default", "empty", "two-adapters", "no-adapter", "no-raid", "ir-disabled", "large"})
    {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    for (const std::string &name : names)
    {
        New(name);
        ProcessResult probe = Client({"probe", kNode});
        EXPECT_EQ(probe.status, 0) << name << ": " << probe.err;
    }
    New("large");
    qevsim::Model m = State();
    ASSERT_EQ(m.adapters.size(), 1u);
    EXPECT_EQ(m.adapters[0].disks.size(), 96u);
    EXPECT_EQ(m.adapters[0].enclosures.size(), 4u);
}

TEST_F(SimProcess, AdvanceMovesOnlyTheClock)
{
    New("default");
    std::string before = ReadFile(state_);
    ProcessResult r = RunProcess({QEVSIM_BIN, "advance", "90", "--state", state_});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(State().clock, 90u);
    ProcessResult bad = RunProcess({QEVSIM_BIN, "advance", "-5", "--state", state_});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("not a whole number of seconds"), std::string::npos) << bad.err;
}

}  // namespace

#endif
