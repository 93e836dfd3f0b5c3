// Fault rules as programs meet them: through the preload library and the
// real ioctl path, counted across processes, managed with `qevsim fault`,
// and the failures keldru's reports must survive or name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qev_ioctl.h"
#include "sim_run.h"

#if defined(QEVSIM_BIN) && defined(QEVSIM_CLIENT) && defined(QEVSIM_PRELOAD)

namespace {

// Trace expectations are built from this constant, while rule texts spell the path out as
// /dev/qev3ctl. The two must stay equal, or a rule bound to the node no longer matches what the
// client opens.
const std::string kNode = DRIVER_NODE_QEV3CTL;

// Stops inside the open "faults" array: a test appends its rules, separated by commas, then "]}"
// to close the array and the document. Slots 1:0 and 1:1 form the volume, 1:2 is the hot spare,
// and the fourth disk belongs to neither.
const char kDefaultAdapter[] = R"({"adapters": [{"disks": 4, "volumes": [{"members": ["1:0", "1:1"]}],
                                   "hotSpares": ["1:2"]}], "faults": [)";

TEST(FaultProcess, OpenFailsThroughThePreloadLibrary)
{
    // With "from": 2 the first open of the node passes and the second fails. The third open goes
    // to another node, which the rule does not name, so its ENOENT comes from the state and its
    // trace line carries no fault number.
    SimController sim = SimController::FromJson(std::string(kDefaultAdapter) +
        R"({"kind": "open", "node": "/dev/qev3ctl", "from": 2, "errno": "EACCES"}]})");
    SimRunResult run = sim.Client({"info", kNode, "0", "info", kNode, "0", "probe", DRIVER_NODE_QEV2CTL});
    const ProcessResult &r = run.run;
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = TraceLines(r.out);
    ASSERT_EQ(out.size(), 3u);
    // rfind with position 0 can match only at the start, so this is a prefix test. The information
    // printed after rc=0 is left free to change.
    EXPECT_EQ(out[0].rfind("info rc=0 ", 0), 0u) << out[0];
    EXPECT_EQ(out[1], "info open errno=EACCES");
    EXPECT_EQ(out[2], "probe open errno=ENOENT") << "a node the state lacks is still missing";
    // The whole trace is compared, so an extra open or close would fail the test. The refused
    // second open is followed by neither an ioctl nor a close.
    EXPECT_EQ(TraceLines(run.trace), (std::vector<std::string>{"open " + kNode, "ioctl " + kNode + " IOC_INFO adapter=0 ok",
                                                  "close " + kNode, "open " + kNode + " fail=EACCES fault=0",
                                                  "open /dev/qev2ctl fail=ENOENT"}));
}

TEST(FaultProcess, IoctlFaultsReachTheProgram)
{
    // The rules get indexes 0 and 1 from their place in the array; the trace repeats that index as
    // fault=0 and fault=1.
    SimController sim = SimController::FromJson(std::string(kDefaultAdapter) +
        R"({"kind": "CONFIG", "pageType": 9, "pageNumber": 10, "action": "HEADER", "iocStatus": "0x8022",
            "logInfo": "0x31170000"},
           {"kind": "MAPPING", "handle": "0x000a", "errno": "ENOMEM"}]})");
    // A CONFIG header request for Manufacturing page 10, and the mapping query.
    const std::string header = "000000040000000000000000000000000000000000000a0900000000";
    // reply=24 is the size of the config reply in bytes, and layout=32 selects the ioctl that the
    // trace calls MPI32.
    SimRunResult run = sim.Client({"mpi", kNode, "0", header, "reply=24", "layout=32", "map", kNode, "0", "0x000a"});
    const ProcessResult &r = run.run;
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = TraceLines(r.out);
    ASSERT_EQ(out.size(), 2u);
    // Fields are little-endian: bytes 14-15 are 22 80, status 0x8022, and bytes 16-19 are 00 00 17
    // 31, log information 0x31170000. The last four bytes repeat the requested header, number 0x0a
    // and type 0x09, with the page length still 0 because the request was refused.
    EXPECT_EQ(out[0].rfind("mpi rc=0 reply=000006040000000000000000000022800000173100000a09", 0), 0u) << out[0];
    EXPECT_EQ(out[1], "map rc=-1 errno=ENOMEM");
    std::vector<std::string> trace = TraceLines(run.trace);
    // Two steps of open, ioctl and close make six lines, which puts the ioctls at indexes 1 and 4.
    ASSERT_EQ(trace.size(), 6u);
    // A bad IOC status is still a delivered reply, so the line ends in "ok" and the client saw
    // rc=0. An errno rule, as on the mapping query below, leaves no status or reply size to
    // report.
    EXPECT_EQ(trace[1], "ioctl " + kNode + " MPI32 adapter=0 function=CONFIG action=HEADER type=0x09 number=10 "
                                           "ext=0x00 address=0x00000000 status=0x8022 loginfo=0x31170000 reply=24 "
                                           "out=0 in=0 sense=0 ok fault=0");
    EXPECT_EQ(trace[4], "ioctl " + kNode + " MAPPING adapter=0 handle=0x000a bus=0xffffffff target=0xffffffff "
                                           "fail=ENOMEM fault=1");
}

// The rules that reach the driver's own answers and its failures: the
// contents of IOC information and mapping answers, a class of page
// addresses, a request that times out after the firmware took it, one
// that succeeds and writes nothing, buffers written only in part.
struct DriverRuleCase
{
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char *name;
    const char *rule;
    std::vector<std::string> steps;   // client steps after "mpi"/"info"/"map" on the default node
    const char *output;               // the client's line, from its start
    // Compared in full with the last ioctl line, unlike the output, which is compared as a prefix.
    const char *trace;                // the request's trace line, after "ioctl NODE "
};

class DriverRules : public testing::TestWithParam<DriverRuleCase>
{
};

// A CONFIG header request for SAS device page 0 of handle 0x000a (form 2)
// and a get-next read of it (form 0).
const std::string kDeviceHeaderByHandle = "0000000400001200000000000000000000000000000000" "0f0a000020";
// The address is stored low byte first and its top four bits are the form: 0a 00 00 20 reads as
// 0x2000000a, form 2 with handle 0x000a, while ff ff 00 00 reads as 0x0000ffff, form 0 starting
// before the first device.
const std::string kDeviceHeaderGetNext = "0000000400001200000000000000000000000000000000" "0fffff0000";

TEST_P(DriverRules, ChangeWhatTheProgramGets)
{
    const DriverRuleCase &c = GetParam();
    // The rule text carries no closing brackets of its own; they are added here to finish what
    // kDefaultAdapter opened.
    SimController sim = SimController::FromJson(std::string(kDefaultAdapter) + c.rule + "]}");
    std::vector<std::string> steps = c.steps;
    SimRunResult run = sim.Client(steps);
    // The client exits with 0 even when its ioctl fails. The failure shows in the printed line,
    // which is why cases expecting rc=-1 pass this check too.
    ASSERT_EQ(run.run.status, 0) << run.run.err;
    std::vector<std::string> out = TraceLines(run.run.out);
    ASSERT_FALSE(out.empty());
    // A case may send several requests; its expectations describe the last one. EveryReadByHandle
    // sends a get-next read first and then the read by handle that must fail.
    EXPECT_EQ(out.back().rfind(c.output, 0), 0u) << out.back();
    std::vector<std::string> ioctls = TraceLines(run.trace, "ioctl ");
    ASSERT_FALSE(ioctls.empty());
    EXPECT_EQ(ioctls.back(), "ioctl " + kNode + " " + c.trace);
}

// The effects differ in what the host is left with. In PartlyWritten, "written": 4 lets through
// the bytes 00 00 06 04 and the other 20 read as zero; the trace reports reply=4. In
// SucceedsUntouched nothing is written, so 24 zero bytes are printed although rc is 0. In
// MappingContents the value 7 at offset 16 appears as the bus both in the client's output and
// after the arrow in the trace, so the trace shows the answer as the rule changed it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverRules,
    testing::Values(
        DriverRuleCase{"IocInfoContents",
                       R"({"kind": "IOC_INFO", "set": [{"buffer": "record", "offset": 12, "size": 2, "value": "0x1234"}]})",
                       {"info", kNode, "0"}, "info rc=0 ", "IOC_INFO adapter=0 ok fault=0"},
        DriverRuleCase{"MappingContents",
                       R"({"kind": "MAPPING", "set": [{"buffer": "record", "offset": 16, "size": 4, "value": 7}]})",
                       {"map", kNode, "0", "0x000a"}, "map rc=0 handle=0x000a bus=0x00000007",
                       "MAPPING adapter=0 handle=0x000a bus=0xffffffff target=0xffffffff -> handle=0x000a "
                       "bus=0x00000007 target=0xffffffff ok fault=0"},
        DriverRuleCase{"MappingTimesOut", R"({"kind": "MAPPING", "timeout": true})",
                       {"map", kNode, "0", "0x000a"}, "map rc=-1 errno=ETIMEDOUT",
                       "MAPPING adapter=0 handle=0x000a bus=0xffffffff target=0xffffffff fail=ETIMEDOUT fault=0"},
        DriverRuleCase{"EveryReadByHandle", R"({"kind": "CONFIG", "addressForm": 2, "errno": "EIO"})",
                       {"mpi", kNode, "0", kDeviceHeaderGetNext, "reply=24", "layout=32",
                        "mpi", kNode, "0", kDeviceHeaderByHandle, "reply=24", "layout=32"},
                       "mpi rc=-1 errno=EIO",
                       "MPI32 adapter=0 function=CONFIG action=HEADER type=0x0f number=0 ext=0x12 "
                       "address=0x2000000a fail=EIO fault=0"},
        DriverRuleCase{"TimeoutAfterTheFirmware", R"({"kind": "CONFIG", "timeout": true})",
                       {"mpi", kNode, "0", kDeviceHeaderByHandle, "reply=24", "layout=32"},
                       "mpi rc=-1 errno=ETIMEDOUT",
                       "MPI32 adapter=0 function=CONFIG action=HEADER type=0x0f number=0 ext=0x12 "
                       "address=0x2000000a fail=ETIMEDOUT fault=0"},
        DriverRuleCase{"SucceedsUntouched", R"({"kind": "CONFIG", "untouched": true})",
                       {"mpi", kNode, "0", kDeviceHeaderByHandle, "reply=24", "layout=32"},
                       "mpi rc=0 reply=000000000000000000000000000000000000000000000000",
                       "MPI32 adapter=0 function=CONFIG action=HEADER type=0x0f number=0 ext=0x12 "
                       "address=0x2000000a status=0x0000 loginfo=0x00000000 reply=0 out=0 in=0 sense=0 ok fault=0"},
        DriverRuleCase{"PartlyWritten", R"({"kind": "CONFIG", "written": 4})",
                       {"mpi", kNode, "0", kDeviceHeaderByHandle, "reply=24", "layout=32"},
                       "mpi rc=0 reply=000006040000000000000000000000000000000000000000",
                       "MPI32 adapter=0 function=CONFIG action=HEADER type=0x0f number=0 ext=0x12 "
                       "address=0x2000000a status=0x0000 loginfo=0x00000000 reply=4 out=0 in=0 sense=0 ok fault=0"}),
    [](const testing::TestParamInfo<DriverRuleCase> &info) { return std::string(info.param.name); });

// A rule's window over runs: counted in the state it carries from one
// process to the next; counted per process it starts anew in each.
struct CountCase
{
    // Spliced between the quotes of the rule's "scope" field.
    const char *scope;
    // One group of two letters for each of the three processes, each group followed by a space,
    // the last one included.
    const char *expected;   // per process, per request: F failed, o answered
};

class FaultCounting : public testing::TestWithParam<CountCase>
{
};

TEST_P(FaultCounting, AcrossProcesses)
{
    // The window covers matching requests 2 and 3. Counted in the state, the three processes send
    // requests 1-2, 3-4 and 5-6, giving "oF Fo oo ". Counted per process, each sends its own 1-2,
    // giving "oF oF oF ".
    SimController sim = SimController::FromJson(std::string(kDefaultAdapter) + R"({"kind": "IOC_INFO", "from": 2, "count": 2, "scope": ")" +
        GetParam().scope + R"(", "errno": "EIO"}]})");
    std::string pattern;
    for (int run = 0; run < 3; run++)
    {
        // Both requests go out in one client process; the next turn of the loop starts another
        // process over the same state.
        ProcessResult r = sim.Client({"info", kNode, "0", "info", kNode, "0"}).run;
        ASSERT_EQ(r.status, 0) << r.err;
        for (const std::string &line : TraceLines(r.out))
        {
            // Relies on the client printing one line per request, so the letters stand in request
            // order.
            pattern += line.find("errno=EIO") != std::string::npos ? 'F' : 'o';
        }
        pattern += ' ';
    }
    EXPECT_EQ(pattern, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scopes, FaultCounting,
                         testing::Values(CountCase{"state", "oF Fo oo "}, CountCase{"process", "oF oF oF "}));

TEST(FaultProcess, ToolAddsListsAndClearsRules)
{
    // The state starts without a "faults" field, so the first add also has to cope with there
    // being no rules yet.
    SimController sim = SimController::FromJson(R"({"adapters": [{}]})");
    // A rule can be given as one JSON object or, as in the next two calls, as FIELD=VALUE
    // arguments.
    ProcessResult r = sim.Tool({"fault", "add", R"({"kind": "open", "from": 2, "errno": "EACCES"})"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A value may itself be JSON, as the sense object is here, or plain text with spaces, as the
    // note is.
    r = sim.Tool({"fault", "add", "kind=SCSI_IO", "opcode=0x12", "count=1", "scsiStatus=2",
              R"(sense={"key": 6, "asc": "0x29", "format": "descriptor"})", "note=unit attention once"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = sim.Tool({"fault", "add", "kind=CONFIG", "pageType=0x0f", "extType=0x15", "address=1", "iocStatus=0x0004"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = sim.Tool({"fault", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The list shows rules in their complete form: from, scope and seen are filled in, and numbers
    // get a fixed width, so address=1 becomes 0x00000001. The sense object is stored as its bytes:
    // 72 for descriptor format, key 06, code 29, then zeros up to eight bytes. An iocStatus given
    // alone lists a logInfo of zero.
    EXPECT_EQ(TraceLines(r.out),
              (std::vector<std::string>{
                  R"(0 {"kind":"open","from":2,"scope":"state","seen":0,"errno":"EACCES"})",
                  R"(1 {"kind":"SCSI_IO","opcode":"0x12","from":1,"count":1,"scope":"state","seen":0,)"
                  R"("scsiStatus":"0x02","sense":"7206290000000000","note":"unit attention once"})",
                  R"(2 {"kind":"CONFIG","pageType":"0x0f","extType":"0x15","address":"0x00000001","from":1,)"
                  R"("scope":"state","seen":0,"iocStatus":"0x0004","logInfo":"0x00000000"})"}));

    // Both indexes refer to the list as it was before the call. If rule 0 were dropped first and
    // the rest renumbered, index 2 would no longer exist. Afterwards the remaining rule moves from
    // index 1 to 0, so indexes have to be listed again before the next clear.
    r = sim.Tool({"fault", "clear", "0", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = sim.Tool({"fault", "list"});
    ASSERT_EQ(TraceLines(r.out).size(), 1u);
    EXPECT_EQ(r.out.rfind("0 {\"kind\":\"SCSI_IO\"", 0), 0u) << r.out;
    // Without an index, clear drops the rules that are left, and the list then prints nothing at
    // all, not even an empty line.
    r = sim.Tool({"fault", "clear"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sim.Tool({"fault", "list"}).out, "");
}

struct ToolRefusal
{
    std::vector<std::string> args;
    // The complete standard error text, with its newline, so a second message would also fail the
    // comparison.
    const char *error;
};

TEST(FaultProcess, ToolRefusesWhatItCannotDo)
{
    // One rule is already present. A rejected new rule is therefore reported as faults[1], and
    // index 1 is just past the end for clear.
    SimController sim = SimController::FromJson(R"({"adapters": [{}], "faults": [{"kind": "open", "errno": "EIO"}]})");
    const ToolRefusal cases[] = {
        {{"fault", "add", "kind=CONFIG", "pageType=0x100", "errno=EIO"},
         "qevsim: faults[1].pageType: value out of range (at most 255)\n"},
        {{"fault", "add", "kind=CONFIG", "errno=EIO", "iocStatus=1"},
         "qevsim: faults[1].errno: a failing ioctl carries no reply; give an errno or reply effects, not both\n"},
        {{"fault", "add", "kind"}, "qevsim: fault add: \"kind\" is not FIELD=VALUE\n"},
        {{"fault", "add", "{\"kind\": "}, "qevsim: fault add: the rule is not valid JSON\n"},
        {{"fault", "clear", "1"}, "qevsim: fault clear: \"1\" is not the index of a rule (there are 1)\n"},
        {{"fault", "reset"}, "qevsim: fault needs add, list or clear (see qevsim --help)\n"},
    };
    for (const ToolRefusal &c : cases)
    {
        ProcessResult r = sim.Tool(c.args);
        // Exit status 2 is shared by bad rules, malformed arguments and unknown subcommands.
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_EQ(r.err, c.error);
    }
    ProcessResult r = sim.Tool({"fault", "list"});
    EXPECT_EQ(TraceLines(r.out).size(), 1u) << "a refused request leaves the rules as they were";
}

#if defined(KELDRU_BIN)

// keldru's reports over a controller whose firmware fails one request:
// what is printed before the failure stays, the command fails, nothing
// after it is printed. `lines` must appear in this order; `absent` not at all.
struct ReportCase
{
    // Used as the parameterized test's name, under the same limits as in DriverRuleCase.
    const char *name;
    const char *rule;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
};

class KeldruUnderFault : public testing::TestWithParam<ReportCase>
{
};

// googletest finds this through the argument's namespace and prints the rule when a case fails, in
// place of the raw bytes of the struct.
void PrintTo(const ReportCase &c, std::ostream *os)
{
    *os << c.rule;
}

// Compared as a whole output line when it is in `lines`, but searched for as a substring when it
// is in `absent`, so the text must match keldru's line exactly.
const std::string kDisplayFailed = "KELDRU: Error executing command DISPLAY.";
const std::string kPhysicalSection = "Physical device information";

TEST_P(KeldruUnderFault, Report)
{
    const ReportCase &c = GetParam();
    SimController sim = SimController::FromJson(
        std::string(R"({"adapters": [{"disks": 4, "volumes": [{"name": "system", "members": ["1:0", "1:1"]}],
                     "hotSpares": ["1:2"]}], "faults": [)") + c.rule + "]}");
    SimRunResult run = sim.Keldru(c.args);
    const ProcessResult &r = run.run;
    EXPECT_EQ(r.status, c.status) << r.out;
    // keldru reports its errors on standard output, so standard error stays empty even for the
    // cases that exit with 1.
    EXPECT_EQ(r.err, "");
    std::vector<std::string> out = TraceLines(r.out);
    // Shared by the expected lines: the search for one goes on where the previous one was found,
    // which is what enforces the order. The position is not moved past a match, so listing the
    // same line twice would not demand two copies. Once a line is missing, the position is at the
    // end and the lines after it are reported as missing too.
    size_t at = 0;
    for (const std::string &line : c.lines)
    {
        while (at < out.size() && out[at] != line)
        {
            at++;
        }
        EXPECT_LT(at, out.size()) << "missing, or out of order: " << line << "\n" << r.out;
    }
    for (const std::string &line : c.absent)
    {
        // Searches the raw output, so a short text such as "Volume ID" is caught anywhere within a
        // line.
        EXPECT_EQ(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    // Each case has a single rule, at index 0. Without this check, a rule that matches nothing
    // could go unnoticed in a case where the command succeeds.
    EXPECT_NE(run.trace.find(" fault=0"), std::string::npos) << "the rule never applied";
}

// The rules are placed so that part of a report is already out. VolumeRecordUnreadable fails after
// the heading "IR volume 1" but before "Volume ID". EnclosureWalkEndsOnAnotherStatus fails the
// read that starts from handle 1, when the first enclosure has been printed.
// UnitAttentionOnceIsRetried expects exit status 0: with "count": 1 the rule is spent when the
// command is repeated.
const ReportCase kReports[] = {
    {"NodeOpenFailsAfterTheProbe", R"({"kind": "open", "from": 2, "errno": "EACCES"})", {"LIST"}, 1,
     {"KELDRU: Discovery Error."}, {"Utility Completed"}},
    {"HotSparePageUnreadable",
     R"({"kind": "CONFIG", "pageType": "0x0a", "pageNumber": 0, "address": "0x10000002", "iocStatus": "0x0022"})",
     {"LIST"}, 1, {"KELDRU: QEVLib2 Error 258"}, {"Utility Completed"}},
    {"VolumeRecordUnreadable", R"({"kind": "RAID_ACTION", "action": 1, "iocStatus": "0x0003"})", {"0", "DISPLAY"}, 1,
     {"IR Volume information", "IR volume 1", kDisplayFailed}, {kPhysicalSection, "Volume ID"}},
    {"ManufacturingPage10Unreadable",
     R"({"kind": "CONFIG", "pageType": 9, "pageNumber": 10, "action": "READ_CURRENT", "iocStatus": "0x8022",
         "logInfo": "0x12345678"})",
     {"0", "DISPLAY"}, 1, {"Controller information", "IR volume 1", kDisplayFailed}, {kPhysicalSection}},
    {"EnclosureWalkEndsOnAnotherStatus",
     R"({"kind": "CONFIG", "pageType": "0x0f", "extType": "0x15", "address": "0x00000001", "iocStatus": "0x0004"})",
     {"0", "DISPLAY"}, 1,
     {"Enclosure information", "  Enclosure#                              : 1",
      "  StartSlot                               : 0", kDisplayFailed},
     {"KELDRU: Command DISPLAY Completed Successfully."}},
    {"UnitAttentionOnceIsRetried",
     R"({"kind": "SCSI_IO", "opcode": "0x12", "handle": "0x000d", "count": 1, "scsiStatus": 2,
         "sense": {"key": 6, "asc": "0x29"}})",
     {"0", "DISPLAY"}, 0,
     {kPhysicalSection, "  Slot #                                  : 3", "KELDRU: Command DISPLAY Completed Successfully."},
     {kDisplayFailed}},
};

INSTANTIATE_TEST_SUITE_P(Faults, KeldruUnderFault, testing::ValuesIn(kReports),
                         [](const testing::TestParamInfo<ReportCase> &info) { return info.param.name; });

TEST(FaultProcess, UnitAttentionCostsOneMoreAttempt)
{
    SimController sim = SimController::FromJson(std::string(kDefaultAdapter) +
        R"({"kind": "SCSI_IO", "opcode": "0x12", "handle": "0x000d", "count": 1, "scsiStatus": 2,
            "sense": {"key": 6, "asc": "0x29", "format": "descriptor"}}]})");
    SimRunResult run = sim.Keldru({"LIST"});
    EXPECT_EQ(run.run.status, 0) << run.run.out;
    std::vector<std::string> inquiries;
    for (const std::string &line : TraceLines(run.trace))
    {
        // Matches the standard INQUIRY to this one disk by its full command bytes, with allocation
        // length 0xff. Other commands to the disk, and INQUIRY commands with different bytes, are
        // not counted as attempts.
        if (line.find("function=SCSI_IO handle=0x000d cdb=12000000ff00 ") != std::string::npos)
        {
            // Keeps the line from the SCSI status on, so the checks below can compare prefixes. It
            // relies on the matched lines carrying "scsi=", because substr throws when find has
            // returned npos.
            inquiries.push_back(line.substr(line.find("scsi=")));
        }
    }
    ASSERT_EQ(inquiries.size(), 2u);
    // The first attempt carries the check condition with a clean IOC status and names the rule.
    EXPECT_EQ(inquiries[0].rfind("scsi=0x02 status=0x0000", 0), 0u) << inquiries[0];
    EXPECT_NE(inquiries[0].find(" fault=0"), std::string::npos);
    // The second attempt reaches the disk. Status 0x0045 is the underrun of a good answer shorter
    // than the 255 bytes asked for, so it does not count as a failure.
    EXPECT_EQ(inquiries[1].rfind("scsi=0x00 status=0x0045", 0), 0u) << inquiries[1];
}

#endif  // KELDRU_BIN

}  // namespace

#endif
