// LOGIR run against simulated controllers: the log file an upload writes
// from the entries the simulated firmware keeps, the file-name rules, the
// argument rules, and the uploads that fail for the page or for the file.
#include "display_fixture.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

const std::string kSuccess = "KELDRU: LogIR command successful.\n";
const std::string kUploadFailed = "KELDRU: Error uploading IR Log entries!\n"
                                  "KELDRU: LogIR command failed.\n";

const std::string kUsage =
    "  The format of the LOGIR command is\n"
    "    keldru <controller #> logir <action> [<filename>] [noprompt]\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <action> is:\n"
    "          upload - Uploads IR log entries to a file (default logir.log)\n"
    "          clear  - Erases IR log entries in the controller\n"
    "      where <filename> is:\n"
    "          An optional valid filename used with 'upload' action. If no\n"
    "          filename is specified, default of logir.log is used.\n"
    "      where noprompt is an optional argument that eliminates\n"
    "          warnings and prompts\n"
    "\n";

// An adapter of IOC number 3 whose log holds two entries.
const char kTwoEntries[] = R"({"adapters": [{"firmware": {"iocNumber": 3}, "disks": 2, "log": [
    {"timeStamp": "0x0000000100000E10", "sequence": 7, "qualifier": "0x0001",
     "data": "0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C"},
    {"timeStamp": 3601, "qualifier": "0x8002", "data": "FF"}]}]})";

// The two entries as the dump shows them, word by word.
const std::string kTwoEntriesDump =
    "0x00:00 00 0E 10\n0x04:00 00 00 01\n0x08:00 00 00 00\n0x0C:00 01 00 07\n"
    "0x10:00 00 00 00\n0x14:04 03 02 01\n0x18:08 07 06 05\n0x1C:0C 0B 0A 09\n"
    "0x20:10 0F 0E 0D\n0x24:14 13 12 11\n0x28:18 17 16 15\n0x2C:1C 1B 1A 19\n"
    "\n"
    "0x00:00 00 0E 11\n0x04:00 00 00 00\n0x08:00 00 00 00\n0x0C:80 02 00 08\n"
    "0x10:00 00 00 00\n0x14:00 00 00 FF\n0x18:00 00 00 00\n0x1C:00 00 00 00\n"
    "0x20:00 00 00 00\n0x24:00 00 00 00\n0x28:00 00 00 00\n0x2C:00 00 00 00\n"
    "\n";

// The log file less its date line.
std::string LogFile(int entries, int ioc, const std::string &dump)
{
    const std::string rule = "=============================================\n";
    return rule + "Number of Log Entries = " + std::to_string(entries) + " on IOC: " + std::to_string(ioc) + "\n" +
           "Log created using keldru v17.00.00.00\n" + "IR Log Definitions Revision Level: v00.00.10\n" + rule +
           "NOTE: Timestamp is time when log entry was \n"
           "      generated and is number of secs \n"
           "      elapsed since the card was last reset.\n"
           "\n" +
           dump;
}

// The trace lines of Log page 0 requests with the given action.
size_t LogPageRequests(const SimRunResult &r, const std::string &action)
{
    size_t n = 0;
    for (const std::string &line : TraceLines(r.trace, "ioctl /dev/qev3ctl"))
    {
        n += line.find("action=" + action + " type=0x0f number=0 ext=0x14 ") != std::string::npos;
    }
    return n;
}

bool Exists(const std::string &path)
{
    return std::ifstream(path).good();
}

// The file with its date line checked for its form and taken out.
std::string WithoutDateLine(const std::string &text)
{
    size_t start = text.find('\n') + 1;
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(IR Log Data Parsed: \d{4}:\d\d:\d\d \d\d:\d\d:\d\d)")))
        << line;
    return text.substr(0, start) + text.substr(end + 1);
}

class Logir : public ::testing::Test
{
protected:
    SimRunResult Run(const std::vector<std::string> &args, const std::string &input = std::string())
    {
        ProcessOptions options;
        options.workDir = dir;
        options.input = input;
        std::vector<std::string> full = { "0", "logir" };
        full.insert(full.end(), args.begin(), args.end());
        return sim.Keldru(full, options);
    }

    std::string File(const std::string &name) { return WithoutDateLine(ReadFile(dir + "/" + name)); }

    SimController sim = SimController::FromJson(kTwoEntries);
    std::string dir = MakeTempDir("logir");
};

// Each entry's twelve words, byte for byte, under the header lines.
TEST_F(Logir, UploadWritesEveryEntry)
{
    SimRunResult r = Run({ "upload" });
    EXPECT_EQ(r.run.out, Banner() + kSuccess + Completed("LOGIR"));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(File("logir.log"), LogFile(2, 3, kTwoEntriesDump));

    // The upload reads the page and leaves the log as it is.
    EXPECT_EQ(LogPageRequests(r, "READ_CURRENT"), 1u);
    EXPECT_EQ(LogPageRequests(r, "WRITE_CURRENT"), 0u);
    Run({ "upload", "again.log" });
    EXPECT_EQ(File("again.log"), LogFile(2, 3, kTwoEntriesDump));
}

// The file name rules: the action and a name that begins with a letter
// are taken in lower case, extra words are ignored, "noprompt" does not
// count wherever it stands (before the name too), and a long name is used
// whole.
TEST_F(Logir, FileNames)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string file;
    };
    const std::string longName = "a-log-file-name-of-30-letters_";
    ASSERT_EQ(longName.size(), 30u);
    for (const Case &c : { Case{ { "UPLOAD", "Mylog" }, "mylog" }, Case{ { "upload", "1.LOG", "noprompt" }, "1.LOG" },
                           Case{ { "upload", "NoPrompt" }, "logir.log" }, Case{ { "upload", "a", "b" }, "logir.log" },
                           Case{ { "upload", "noprompt", "Mylog" }, "mylog" },
                           Case{ { "upload", longName }, longName } })
    {
        std::vector<std::string> args = c.args;
        SimRunResult r = Run(args);
        EXPECT_EQ(r.run.out, Banner() + kSuccess + Completed("LOGIR")) << c.file;
        ASSERT_TRUE(Exists(dir + "/" + c.file)) << c.file;
        EXPECT_EQ(File(c.file), LogFile(2, 3, kTwoEntriesDump)) << c.file;
        std::remove((dir + "/" + c.file).c_str());
    }
    EXPECT_FALSE(Exists(dir + "/Mylog"));
    EXPECT_FALSE(Exists(dir + "/a")) << "an extra word is not a file name";
    EXPECT_FALSE(Exists(dir + "/noprompt")) << "the option is not a file name";
}

const std::string kClearWarning =
    "WARNING: Proceeding with this operation will erase all log information \n"
    "         stored in the controller. Are you sure you want to proceed (YES/NO)? ";
const std::string kClearFailed = "KELDRU: Error clearing IR Log entries!\n"
                                 "KELDRU: LogIR command failed.\n";

// The bytes a Log page 0 request of the given action carried: its "in="
// for a read, "out=" for a write.
std::vector<std::string> LogPageBytes(const SimRunResult &r, const std::string &action, const std::string &field)
{
    std::vector<std::string> sizes;
    for (const std::string &line : TraceLines(r.trace, "ioctl /dev/qev3ctl"))
    {
        if (line.find("action=" + action + " type=0x0f number=0 ext=0x14 ") != std::string::npos)
        {
            size_t at = line.find(" " + field + "=");
            sizes.push_back(line.substr(at + 1, line.find(' ', at + 1) - at - 1));
        }
    }
    return sizes;
}

// Clear asks once; only YES, in any case, clears. The page is written
// back with exactly the bytes read, and the next upload finds no entry.
TEST_F(Logir, ClearAsksOnce)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string input;
        std::string output;   // after the banner
        bool cleared;
    };
    const std::string aborted = "KELDRU: you must answer \"YES\" or \"yes\" to proceed; operation aborted!\n";
    for (const Case &c : {
             Case{ { "clear" }, "no\n", kClearWarning + aborted + Failed("LOGIR"), false },
             Case{ { "clear" }, "", kClearWarning + aborted + Failed("LOGIR"), false },
             Case{ { "clear" }, "yes\nyes\n", kClearWarning + kSuccess + Completed("LOGIR"), true },
             Case{ { "CLEAR", "NoPrompt" }, "no\n", kSuccess + Completed("LOGIR"), true },
             Case{ { "clear", "x", "noprompt" }, "no\n", kSuccess + Completed("LOGIR"), true },
         })
    {
        sim = SimController::FromJson(kTwoEntries);
        SimRunResult r = Run(c.args, c.input);
        EXPECT_EQ(r.run.out, Banner() + c.output) << c.args.size() << " words, input \"" << c.input << "\"";
        EXPECT_EQ(r.run.status, c.cleared ? 0 : 1);
        if (c.cleared)
        {
            EXPECT_EQ(LogPageBytes(r, "READ_CURRENT", "in"), std::vector<std::string>{ "in=116" });
            EXPECT_EQ(LogPageBytes(r, "WRITE_CURRENT", "out"), std::vector<std::string>{ "out=116" });
        }
        else
        {
            EXPECT_EQ(LogPageBytes(r, "HEADER", "reply").size(), 0u) << "nothing read before the answer";
        }
        Run({ "upload" });
        EXPECT_EQ(File("logir.log"), LogFile(c.cleared ? 0 : 2, 3, c.cleared ? "" : kTwoEntriesDump));
    }
}

// A clear that fails leaves the log as it was.
TEST_F(Logir, FailedClearKeepsTheLog)
{
    for (const char *rule : {
             R"({"kind": "CONFIG", "extType": 20, "action": "WRITE_CURRENT", "iocStatus": "0x0020"})",
             R"({"kind": "CONFIG", "extType": 20, "action": "READ_CURRENT", "iocStatus": "0x0022"})",
             R"({"kind": "CONFIG", "extType": 20, "action": "HEADER",
                 "set": [{"buffer": "reply", "offset": 4, "size": 2, "value": 4}]})",
         })
    {
        sim = SimController::FromJson(kTwoEntries);
        sim.AddFault(rule);
        SimRunResult r = Run({ "clear", "noprompt" });
        EXPECT_EQ(r.run.out, Banner() + kClearFailed + Failed("LOGIR")) << rule;
        EXPECT_EQ(r.run.status, 1);
        sim.ClearFaults();
        Run({ "upload" });
        EXPECT_EQ(File("logir.log"), LogFile(2, 3, kTwoEntriesDump)) << rule;
    }
}

TEST(LogirEmpty, UploadOfAnEmptyLog)
{
    SimController sim = SimController::FromPreset("default");
    ProcessOptions options;
    options.workDir = MakeTempDir("logir");
    SimRunResult r = sim.Keldru({ "0", "logir", "upload" }, options);
    EXPECT_EQ(r.run.out, Banner() + kSuccess + Completed("LOGIR"));
    EXPECT_EQ(WithoutDateLine(ReadFile(options.workDir + "/logir.log")), LogFile(0, 0, ""));
}

// With diagnostics on, every dump line is shown on the console too.
TEST_F(Logir, DumpLinesAsDiagnostics)
{
    ProcessOptions options;
    options.workDir = dir;
    options.setEnv["KELDRU_DEBUG"] = "on";
    SimRunResult r = sim.Keldru({ "0", "logir", "upload" }, options);
    EXPECT_EQ(r.run.out, Banner() + kTwoEntriesDump.substr(0, 17 * 12) +
                             kTwoEntriesDump.substr(17 * 12 + 1, 17 * 12) + kSuccess + Completed("LOGIR"));
}

struct ArgumentCase
{
    const char *name;
    std::vector<std::string> args;   // after "0 logir"
    std::string output;              // between the banner and the failure line
};

class LogirArguments : public ::testing::TestWithParam<ArgumentCase>
{
};

TEST_P(LogirArguments, RefusedBeforeAnyPageIsRead)
{
    SimController sim = SimController::FromJson(kTwoEntries);
    ProcessOptions options;
    options.workDir = MakeTempDir("logir");
    std::vector<std::string> args = { "0", "logir" };
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    SimRunResult r = sim.Keldru(args, options);
    EXPECT_EQ(r.run.out, Banner() + GetParam().output + Failed("LOGIR"));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(LogPageRequests(r, "HEADER"), 0u);
    EXPECT_FALSE(Exists(options.workDir + "/logir.log"));
}

const std::string kCount = "KELDRU: Incorrect number of command line parameters for 'LOGIR' command!\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, LogirArguments,
    ::testing::Values(ArgumentCase{ "NoAction", {}, kCount + kUsage },
                      ArgumentCase{ "FourWords", { "upload", "a", "b", "c" }, kCount + kUsage },
                      ArgumentCase{ "UnknownAction", { "ERASE" }, "KELDRU: Invalid action specified \"erase\"!\n" + kUsage },
                      ArgumentCase{ "Digit", { "1" }, "KELDRU: Invalid action specified \"1\"!\n" + kUsage },
                      ArgumentCase{ "FileNotOpened", { "upload", "no-such-dir/x.log" },
                                    "WARNING : Unable to open the specified file no-such-dir/x.log for logging\n" }),
    [](const ::testing::TestParamInfo<ArgumentCase> &info) { return std::string(info.param.name); });

// A file that does not take the whole log fails the upload.
TEST_F(Logir, FullDeviceFailsTheUpload)
{
    SimRunResult r = Run({ "upload", "/dev/full" });
    EXPECT_EQ(r.run.out, Banner() + kUploadFailed + Failed("LOGIR"));
    EXPECT_EQ(r.run.status, 1);
}

struct PageCase
{
    const char *name;
    std::string rule;       // the fault rule
    std::string file;       // what the log file holds afterwards, less its date line
};

class LogirPage : public ::testing::TestWithParam<PageCase>
{
};

// The page as the firmware answers it: a failed read or a page too short
// for its entry count fails the upload and leaves the file empty; a count
// beyond the page read dumps only the whole entries the page holds.
TEST_P(LogirPage, UploadFollowsThePage)
{
    SimController sim = SimController::FromJson(kTwoEntries);
    sim.AddFault(GetParam().rule);
    ProcessOptions options;
    options.workDir = MakeTempDir("logir");
    SimRunResult r = sim.Keldru({ "0", "logir", "upload" }, options);
    std::string file = ReadFile(options.workDir + "/logir.log");
    if (GetParam().file.empty())
    {
        EXPECT_EQ(r.run.out, Banner() + kUploadFailed + Failed("LOGIR"));
        EXPECT_EQ(file, "");
    }
    else
    {
        EXPECT_EQ(r.run.out, Banner() + kSuccess + Completed("LOGIR"));
        EXPECT_EQ(WithoutDateLine(file), GetParam().file);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogirPage,
    ::testing::Values(
        PageCase{ "ReadRefused", R"({"kind": "CONFIG", "extType": 20, "action": "READ_CURRENT", "iocStatus": "0x0022"})",
                  "" },
        PageCase{ "HeaderRefused", R"({"kind": "CONFIG", "extType": 20, "action": "HEADER", "iocStatus": "0x0022"})",
                  "" },
        PageCase{ "PageShorterThanItsHeader",
                  R"({"kind": "CONFIG", "extType": 20, "action": "HEADER",
                      "set": [{"buffer": "reply", "offset": 4, "size": 2, "value": 4}]})",
                  "" },
        PageCase{ "CountBeyondThePage",
                  R"({"kind": "CONFIG", "extType": 20, "action": "READ_CURRENT",
                      "set": [{"buffer": "data", "offset": 16, "size": 2, "value": 9}]})",
                  LogFile(9, 3, kTwoEntriesDump) },
        PageCase{ "PageCutInsideAnEntry",
                  R"({"kind": "CONFIG", "extType": 20, "action": "HEADER",
                      "set": [{"buffer": "reply", "offset": 4, "size": 2, "value": 28}]})",
                  LogFile(2, 3, kTwoEntriesDump.substr(0, 17 * 12 + 1)) }),
    [](const ::testing::TestParamInfo<PageCase> &info) { return std::string(info.param.name); });

// What the controller did, as LOGIR uploads it: a mirror made with CREATE
// and initialised, a member taken offline with SETOFFLINE and brought back
// with SETONLINE, and the rebuild that follows run to its end. Each entry
// is shown by its qualifier and sequence word, its volume and disk number
// word and its disk handle and before/after word.
TEST(LogirEvents, RecordWhatTheCommandsDid)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{"disks": 2}]})");
    ASSERT_EQ(sim.Keldru({ "0", "create", "raid1", "max", "1:0", "1:1", "noprompt" }).run.status, 0);
    sim.Advance(100000);
    ASSERT_EQ(sim.Keldru({ "0", "setoffline", "1:1" }).run.status, 0);
    ASSERT_EQ(sim.Keldru({ "0", "setonline", "1:1" }).run.status, 0);
    sim.Advance(100000);

    ProcessOptions options;
    options.workDir = MakeTempDir("logir-events");
    SimRunResult r = sim.Keldru({ "0", "logir", "upload", "noprompt" }, options);
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    std::ifstream file(options.workDir + "/logir.log");
    std::string events;
    for (std::string line; std::getline(file, line);)
    {
        if (line.rfind("0x0C:", 0) == 0 || line.rfind("0x14:", 0) == 0)
        {
            events += line.substr(5) + " | ";
        }
        else if (line.rfind("0x18:", 0) == 0)
        {
            events += line.substr(5) + "\n";
        }
    }
    EXPECT_EQ(events,
              // volume 0x140 created: RAID1, optimal; its initialisation
              // starts and completes
              "00 01 00 01 | 00 FF 01 40 | 05 02 FF FF\n"
              "00 07 00 02 | 00 FF 01 40 | 00 01 FF FF\n"
              "00 08 00 03 | 00 FF 01 40 | 00 01 FF FF\n"
              // member 1 (disk 0x0B) optimal to offline; volume degraded
              "00 04 00 04 | 00 01 01 40 | 02 07 00 0B\n"
              "00 03 00 05 | 00 FF 01 40 | 04 05 FF FF\n"
              // member 1 offline to rebuilding; the resynchronisation starts
              "00 04 00 06 | 00 01 01 40 | 06 02 00 0B\n"
              "00 07 00 07 | 00 FF 01 40 | 00 02 FF FF\n"
              // member 1 optimal, volume optimal, resynchronisation complete
              "00 04 00 08 | 00 01 01 40 | 07 06 00 0B\n"
              "00 03 00 09 | 00 FF 01 40 | 05 04 FF FF\n"
              "00 08 00 0A | 00 FF 01 40 | 00 02 FF FF\n");
}

}  // namespace

#endif  // QEVSIM_BIN
