// The simulator as programs meet it: qevsim_client issues real ioctls on
// the control nodes under the preload library, started by `qevsim exec`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Model.h"
#include "qev_ioctl.h"
#include "StateJson.h"
#include "sim_run.h"

#if defined(QEVSIM_BIN) && defined(QEVSIM_CLIENT) && defined(QEVSIM_PRELOAD)

namespace {

// The state as the simulator stored it.
qevsim::Model State(const SimController &sim)
{
    // A text that does not parse is recorded as a failure, yet the caller still gets m and carries
    // on, because gtest's ASSERT macros need a function returning void. Look at the first failure
    // when a later check on adapters[0] goes wrong too.
    qevsim::Model m;
    std::string error;
    EXPECT_TRUE(qevsim::ModelFromText(ReadFile(sim.StatePath()), &m, &error)) << error;
    return m;
}

// The state as `qevsim show` finds it.
qevsim::Model Shown(SimController &sim)
{
    qevsim::Model m;
    std::string error;
    EXPECT_TRUE(qevsim::ModelFromText(sim.Tool({"show"}).out, &m, &error)) << error;
    return m;
}

// Options that run a program under the preload library alone, on the
// given state (none when empty).
ProcessOptions PreloadOnly(const std::string &state)
{
    ProcessOptions options;
    if (state.empty())
    {
        // With no state the variable is removed, not set to an empty value, so a QEVSIM_STATE in
        // the environment of the test run itself cannot reach the child.
        options.unsetEnv.push_back("QEVSIM_STATE");
    }
    else
    {
        options.setEnv["QEVSIM_STATE"] = state;
    }
    options.setEnv["LD_PRELOAD"] = QEVSIM_PRELOAD;
    // A program built with AddressSanitizer stops at startup when its runtime is not first among
    // the loaded libraries, and a preloaded library comes before it. This turns that check off;
    // programs without the sanitizer ignore the variable.
    options.setEnv["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    return options;
}

const std::string kNode = DRIVER_NODE_QEV3CTL;

TEST(SimProcess, ProbeFindsNumberedAdaptersWithGaps)
{
    SimController sim = SimController::FromPreset("two-adapters");
    // One client process runs both commands, so the trace holds two open-to-close sequences, one
    // after the other.
    SimRunResult run = sim.Client({"probe", kNode, "info", kNode, "2"});
    const ProcessResult &r = run.run;
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = TraceLines(r.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], "probe 0 2");
    // rfind with position 0 can match only at the start, so comparing its result with 0 is a
    // prefix test. It leaves the rest of the line free to change.
    EXPECT_EQ(out[1].rfind("info rc=0 type=5 port=0 device=0x0304", 0), 0u) << out[1];
    EXPECT_EQ(r.err, "");

    // One open for the whole probe, one line per ioctl, then the close.
    std::vector<std::string> trace = TraceLines(run.trace);
    // The probe gives an open, 255 requests (adapters 0 to 254) and a close; info adds an open, a
    // request and a close, 260 lines in all. The request for adapter n is therefore at index n +
    // 1, and this must be an ASSERT because indexes up to 256 follow.
    ASSERT_EQ(trace.size(), 1u + 255u + 1u + 3u);
    EXPECT_EQ(trace[0], "open " + kNode);
    EXPECT_EQ(trace[1], "ioctl " + kNode + " IOC_INFO adapter=0 ok");
    EXPECT_EQ(trace[2], "ioctl " + kNode + " IOC_INFO adapter=1 fail=ENODEV");
    EXPECT_EQ(trace[3], "ioctl " + kNode + " IOC_INFO adapter=2 ok");
    EXPECT_EQ(trace[255], "ioctl " + kNode + " IOC_INFO adapter=254 fail=ENODEV");
    EXPECT_EQ(trace[256], "close " + kNode);
}

TEST(SimProcess, NodesTheStateLacksAreMissing)
{
    SimController sim = SimController::FromPreset("no-adapter");
    SimRunResult run = sim.Client({"probe", DRIVER_NODE_QEV3CTL, "probe", DRIVER_NODE_QEV2CTL_WD, "probe",
                                   DRIVER_NODE_QEV2CTL, "probe", DRIVER_NODE_KUVRACTL});
    const ProcessResult &r = run.run;
    ASSERT_EQ(r.status, 0) << r.err;
    // Two kinds of absence differ here. A node that exists without adapters opens and prints a
    // bare "probe"; a node the state does not have fails at open with ENOENT.
    EXPECT_EQ(TraceLines(r.out), (std::vector<std::string>{"probe", "probe 0", "probe open errno=ENOENT",
                                                       "probe open errno=ENOENT"}));
    std::vector<std::string> trace = TraceLines(run.trace);
    // A failed open is traced but gets no close, so it is the last line.
    EXPECT_EQ(trace.back(), std::string("open ") + DRIVER_NODE_KUVRACTL + " fail=ENOENT");
}

TEST(SimProcess, RefusalsReachTheProgramAsErrno)
{
    SimController sim = SimController::FromPreset("default");
    char unknown[32];
    // The client gets the request number in decimal; ten digits and the terminator fit the buffer.
    // The trace prints the same number in hexadecimal.
    snprintf(unknown, sizeof unknown, "%u", 0xC05C4C12u);
    SimRunResult run = sim.Client({"info", kNode, "1", "raw", kNode, unknown, "00", "map", kNode, "0", "0x0777"});
    const ProcessResult &r = run.run;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TraceLines(r.out), (std::vector<std::string>{"info rc=-1 errno=ENODEV", "raw rc=-1 errno=ENOTTY",
                                                       "map rc=-1 errno=ENXIO"}));
    std::vector<std::string> trace = TraceLines(run.trace);
    // The info command fills entries 0 to 2 and the raw command's open is entry 3, so its request
    // is entry 4. A request the simulator has no name for is still traced, with its number.
    EXPECT_EQ(trace[4], "ioctl " + kNode + " UNKNOWN request=0xc05c4c12 fail=ENOTTY");
}

TEST(SimProcess, BothRecordLayoutsReachTheFirmware)
{
    SimController sim = SimController::FromPreset("default");
    // Twelve message bytes with the function code 03 in byte 3. The reply is 68 bytes long, which
    // its own header repeats: 0x11 is 17 words of four bytes.
    const std::string facts = "000000030000000000000000";
    SimRunResult run = sim.Client({"mpi", kNode, "0", facts, "reply=68", "layout=32", "mpi", kNode, "0", facts,
                                   "reply=68", "layout=64"});
    const ProcessResult &r = run.run;
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = TraceLines(r.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].rfind("mpi rc=0 reply=00001103", 0), 0u) << out[0];
    // Equal lines show that the record layout carries the message and does not alter the reply.
    // The trace is where the two layouts can be told apart.
    EXPECT_EQ(out[0], out[1]);
    std::vector<std::string> trace = TraceLines(run.trace);
    ASSERT_EQ(trace.size(), 6u);
    EXPECT_EQ(trace[1], "ioctl " + kNode +
                            " MPI32 adapter=0 function=IOC_FACTS status=0x0000 loginfo=0x00000000 reply=68 out=0 in=0 "
                            "sense=0 ok");
    EXPECT_EQ(trace[4], "ioctl " + kNode +
                            " MPI64 adapter=0 function=IOC_FACTS status=0x0000 loginfo=0x00000000 reply=68 out=0 in=0 "
                            "sense=0 ok");
}

TEST(SimProcess, ConfigRequestsAreTracedWithTheirKeyFields)
{
    SimController sim = SimController::FromPreset("default");
    // RAID Volume page 0, header step of a get-next walk from 0xFFFF:
    // action, function, 16 zero bytes, the page header, the address.
    const std::string header = std::string("00000004") + std::string(32, '0') + "00000008" + "ffff0000";
    // The message is 4 + 16 + 4 + 4 = 28 bytes. Its address is little-endian, so the bytes ff ff
    // 00 00 appear in the trace as 0x0000ffff, and the page type 08 is the last byte of the page
    // header.
    SimRunResult run = sim.Client({"mpi", kNode, "0", header, "reply=24", "layout=64"});
    ASSERT_EQ(run.run.status, 0) << run.run.err;
    std::vector<std::string> trace = TraceLines(run.trace);
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[1], "ioctl " + kNode +
                            " MPI64 adapter=0 function=CONFIG action=HEADER type=0x08 number=0 ext=0x00 "
                            "address=0x0000ffff status=0x0000 loginfo=0x00000000 reply=24 out=0 in=0 sense=0 ok");
}

TEST(SimProcess, ChangesPersistAcrossProcesses)
{
    SimController sim = SimController::FromPreset("empty");
    // RequestedBootDevice's first byte (BIOS page 2 offset 32), read,
    // incremented and written to NVRAM by one process, then the next.
    ProcessResult first = sim.Client({"bump", kNode, "0", "2", "2", "32"}).run;
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "bump rc=0 value=1\n");
    ProcessResult second = sim.Client({"bump", kNode, "0", "2", "2", "32"}).run;
    EXPECT_EQ(second.out, "bump rc=0 value=2\n");
    // The count is read from the stored state as well as from the client's output, so a value kept
    // only in a process's memory would not pass.
    EXPECT_EQ(State(sim).adapters[0].bootNvram.primary.device[0], 2);
    ProcessResult show = sim.Tool({"show"});
    EXPECT_EQ(show.status, 0);
    EXPECT_NE(show.out.find("\"device\": \"020000"), std::string::npos);
}

TEST(SimProcess, ConcurrentRunsLoseNoUpdate)
{
    SimController sim = SimController::FromPreset("empty");
    const std::string &state_ = sim.StatePath();
    sim.AddFault(R"({"kind": "IOC_INFO", "count": 100, "untouched": true})");
    // Each run makes two requests with a pause between them, in which it
    // holds no node open and so lets the others take their turns; every
    // request counts on the state's rule, every advance on its clock, and
    // neither count may lose one of the other's updates.
    std::string one = std::string(QEVSIM_BIN) + " exec --state " + state_ + " -- " + QEVSIM_CLIENT + " info " +
                      kNode + " 0 sleep 30 info " + kNode + " 0 >/dev/null";
    std::string advance = std::string(QEVSIM_BIN) + " advance 1 --state " + state_;
    std::string script;
    for (int i = 0; i < 6; i++)
    {
        script += one + " & " + advance + " & ";
    }
    script += "wait";
    ProcessResult r = RunProcess({"/bin/sh", "-c", script});
    ASSERT_EQ(r.status, 0) << r.err;
    qevsim::Model m = State(sim);
    ASSERT_EQ(m.faults.size(), 1u);
    EXPECT_EQ(m.faults[0].seen, 12u);
    EXPECT_EQ(m.clock, 6u);
}

// A run that waits between its requests holds no lock while it waits:
// another run's change, and an advance, come between them, and its next
// request sees them.
TEST(SimProcess, ARunWaitingBetweenRequestsHoldsNothing)
{
    SimController sim = SimController::FromPreset("empty");
    const std::string &state_ = sim.StatePath();
    std::string waiting = std::string(QEVSIM_BIN) + " exec --state " + state_ + " -- " + QEVSIM_CLIENT + " info " +
                          kNode + " 0 read info " + kNode + " 0";
    std::string script = "mkfifo " + sim.StatePath() + ".fifo && (" + waiting + " < " + sim.StatePath() +
                         ".fifo > " + sim.StatePath() + ".out &) && exec 3>" + sim.StatePath() + ".fifo && " +
                         "sleep 0.3 && timeout 5 " + QEVSIM_BIN + " advance 7 --state " + state_ +
                         " && echo go >&3 && exec 3>&- && sleep 0.5";
    ProcessResult r = RunProcess({"/bin/sh", "-c", script});
    EXPECT_EQ(r.status, 0) << "the advance waited for the run: " << r.err;
    EXPECT_EQ(State(sim).clock, 7u);
}

TEST(SimProcess, ABrokenStateIsRefusedWithOneLine)
{
    // This text is valid JSON with a value of the wrong kind, so the message can name the path of
    // the field. The text written further down is not JSON at all and is refused earlier, in the
    // parser.
    SimController sim =
        SimController::FromStateText("{ \"adapters\": [ { \"disks\": [ { \"slot\": \"x\" } ] } ] }\n");
    const std::string &state_ = sim.StatePath();
    ProcessResult viaTool = sim.Client({"probe", kNode}).run;
    EXPECT_EQ(viaTool.status, 2);
    EXPECT_EQ(viaTool.err, "qevsim: " + state_ + ": adapters[0].disks[0].slot: \"x\" is not a number\n");

    // The preload library on its own: the node fails to open, one line says why.
    sim.WriteState("{ not json");
    // Without `qevsim exec` in front, the program starts and exits normally, and sees the broken
    // state as EIO on each open. Two opens give one line on stderr, so the reason is not repeated.
    ProcessResult direct = RunProcess({QEVSIM_CLIENT, "probe", kNode, "info", kNode, "0"}, PreloadOnly(state_));
    EXPECT_EQ(direct.status, 0);
    EXPECT_EQ(direct.out, "probe open errno=EIO\ninfo open errno=EIO\n");
    std::vector<std::string> err = TraceLines(direct.err);
    ASSERT_EQ(err.size(), 1u) << direct.err;
    EXPECT_EQ(err[0].rfind("qevsim: " + state_ + ": not valid JSON", 0), 0u) << err[0];
}

// A number of 400 digits is beyond what the JSON reader holds: the state is
// refused like any other, and the program it is loaded into carries on
// without the nodes instead of aborting.
TEST(SimProcess, ANumberTooLargeForAnyFieldIsRefusedWithOneLine)
{
    SimController sim = SimController::FromStateText(
        "{ \"clock\": " + std::string(400, '7') + ", \"adapters\": [ {} ] }\n");
    const std::string line = "qevsim: " + sim.StatePath() + ": clock: value out of range\n";
    ProcessResult viaTool = sim.Tool({"show"});
    EXPECT_EQ(viaTool.status, 2);
    EXPECT_EQ(viaTool.err, line);

    // The same message must come through the preload library as through the tool. Only the exit
    // status differs: 2 is the tool's refusal, 1 is the program's own.
    ProcessResult keldru = RunProcess({KELDRU_BIN, "0", "DISPLAY"}, PreloadOnly(sim.StatePath()));
    EXPECT_EQ(keldru.status, 1);
    EXPECT_EQ(keldru.err, line);
}

// exec refuses a broken state before the command's main runs, whether or
// not the command would ever open a node; a good state's check is not
// handed on to the command's own children.
TEST(SimProcess, ExecChecksTheStateBeforeTheCommandRuns)
{
    SimController broken =
        SimController::FromStateText("{ \"adapters\": [ { \"disks\": [ { \"slot\": \"x\" } ] } ] }\n");
    // The command given would exit with 0 and opens no node, so status 2 can come only from the
    // check made before it runs.
    ProcessResult r = RunProcess({QEVSIM_BIN, "exec", "--state", broken.StatePath(), "--", QEVSIM_CLIENT, "exit", "0"});
    EXPECT_EQ(r.out, "") << "the command never ran";
    EXPECT_EQ(r.status, 2) << "not the command's own status";
    EXPECT_EQ(r.err, "qevsim: " + broken.StatePath() + ": adapters[0].disks[0].slot: \"x\" is not a number\n");

    if (sizeof(void *) != 8)
    {
        return;  // the system's env is a 64-bit program, which a 32-bit build cannot preload
    }
    SimController good = SimController::FromPreset("empty");
    // env prints the environment its main receives, which is what its own children would inherit.
    // The state's path has to be in it and the request to check the state has to be gone.
    ProcessResult env = RunProcess({QEVSIM_BIN, "exec", "--state", good.StatePath(), "--", "/usr/bin/env"});
    ASSERT_EQ(env.status, 0) << env.err;
    EXPECT_NE(env.out.find("QEVSIM_STATE="), std::string::npos);
    EXPECT_EQ(env.out.find("QEVSIM_CHECK_STATE"), std::string::npos);
}

TEST(SimProcess, WithoutAStateEverythingPassesThrough)
{
    // The open reaches the machine's real /dev here, so the result depends on the host having no
    // such driver loaded.
    ProcessResult r = RunProcess({QEVSIM_CLIENT, "probe", kNode}, PreloadOnly(std::string()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "probe open errno=ENOENT\n") << "this machine has no such node";
}

TEST(SimProcess, ExecPassesInputOutputAndStatusThrough)
{
    SimController sim = SimController::FromPreset("empty");
    ProcessOptions options;
    options.input = "YES\n";
    // Status 3 is neither success nor the 2 the tool uses for its own refusals, so it can only be
    // the command's.
    ProcessResult r = sim.Client({"read", "exit", "3"}, options).run;
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "read YES\n");
}

TEST(SimProcess, HandWrittenTopologyNeedsOnlyAFewLines)
{
    // A plain number for "disks" asks for that many default disks. Their handles start at 0x000a,
    // which is why the map request can name the first one without reading it from the state.
    SimController sim = SimController::FromJson(R"({"adapters": [{"number": 4, "disks": 2}]})");
    ProcessResult r = sim.Client({"probe", kNode, "map", kNode, "4", "0x000a"}).run;
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = TraceLines(r.out);
    EXPECT_EQ(out[0], "probe 4");
    EXPECT_EQ(out[1].rfind("map rc=0 handle=0x000a bus=0x00000000", 0), 0u) << out[1];
}

TEST(SimProcess, PresetsAreListedAndAllLoad)
{
    ProcessResult r = RunProcess({QEVSIM_BIN, "presets"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = TraceLines(r.out);
    std::vector<std::string> names;
    for (const std::string &line : lines)
    {
        // The name is the first word. On a line without a space find returns npos and substr keeps
        // the whole line.
        names.push_back(line.substr(0, line.find(' ')));
    }
    for (const char *name : {"default", "empty", "two-adapters", "no-adapter", "no-raid", "ir-disabled", "large"})
    {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    // The loop runs over the names the tool printed, not over the list above, so a preset added
    // later is loaded here as well without a change to the test.
    for (const std::string &name : names)
    {
        ProcessResult probe = SimController::FromPreset(name).Client({"probe", kNode}).run;
        EXPECT_EQ(probe.status, 0) << name << ": " << probe.err;
    }
    qevsim::Model m = State(SimController::FromPreset("large"));
    ASSERT_EQ(m.adapters.size(), 1u);
    EXPECT_EQ(m.adapters[0].disks.size(), 96u);
    EXPECT_EQ(m.adapters[0].enclosures.size(), 4u);
}

TEST(SimProcess, AdvanceMovesOnlyTheClock)
{
    SimController sim = SimController::FromPreset("default");
    sim.Advance(90);
    EXPECT_EQ(State(sim).clock, 90u);
    // A negative step is refused as bad input with status 2 and does not wind the clock back.
    ProcessResult bad = sim.Tool({"advance", "-5"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("not a whole number of seconds"), std::string::npos) << bad.err;
}

// With a clock rate the clock follows the wall clock, whoever reads the
// state next, and a rebuild runs to its end with it; rate 0 stops it where
// it stands, and a rate that is no number is refused.
TEST(SimProcess, TheClockFollowsTheWallClockAtItsRate)
{
    SimController sim = SimController::From(R"({"adapters": [{"disks": 2, "volumes": [{"state": "degraded",
        "members": [{"disk": "1:0", "state": "optimal"}, {"disk": "1:1", "state": "rebuilding"}],
        "operation": {"kind": "resync"}}]}]})");
    ASSERT_EQ(State(sim).adapters[0].volumes[0].operation.kind, qevsim::Operation::Resync);
    ProcessResult set = sim.Tool({"clock", "--rate", "20000"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_NE(sim.Tool({"show"}).out.find("\"clockRate\": {"), std::string::npos);
    usleep(600 * 1000);
    const qevsim::Model later = Shown(sim);
    EXPECT_GE(later.clock, 10000u);
    EXPECT_LE(later.clock, 60000u);
    // 1 TB mirror: about 7,600 simulated seconds of resync.
    EXPECT_EQ(later.adapters[0].volumes[0].operation.kind, qevsim::Operation::None);
    EXPECT_EQ(later.adapters[0].volumes[0].state, 5u) << "optimal once rebuilt";

    ASSERT_EQ(sim.Tool({"clock", "--rate", "0"}).status, 0);
    const uint64_t stopped = Shown(sim).clock;
    usleep(200 * 1000);
    EXPECT_EQ(Shown(sim).clock, stopped);
    EXPECT_EQ(sim.Tool({"show"}).out.find("clockRate"), std::string::npos) << "no rate, nothing written";

    ProcessResult bad = sim.Tool({"clock", "--rate", "fast"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("is no rate"), std::string::npos) << bad.err;
}

}  // namespace

#endif
