// keldru-report --bundle: one archive of keldru LIST and each controller's
// DISPLAY, STATUS and event log upload, keldru-report's document, each
// run's capture, the versions and a manifest whose checksums an
// independent tool confirms; every output is what the command prints when
// run alone, and the controller is left as it was. qevsim replay --bundle
// answers each recorded command from its capture: the same output, and a
// capture of the replay is the recorded one. A run that fails, runs out of
// time or cannot be found is named, and the rest is still bundled.
#include "bundle_fixture.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(KELDRU_CAPTURE_BIN) && defined(KELDRU_REPORT_BIN) && defined(KELDRU_BENCH_DIR)

namespace {

TEST(Bundle, HoldsEachRunsOutputCaptureTheVersionsAndChecksums)
{
    SimController sim = SimController::FromPreset("two-adapters");
    const std::string before = ReadFile(sim.StatePath());
    const std::string tmp = MakeTempDir("tmp");
    ProcessOptions options;
    options.setEnv["TMPDIR"] = tmp;
    const Bundled b = MakeBundle(sim, {}, options);
    EXPECT_EQ(b.run.run.out, b.path + ": 2 controllers, 20 files\n");
    EXPECT_EQ(b.run.run.err, "");
    EXPECT_EQ(b.run.run.status, 0);
    // It only reads: the controller is as it was, and no work file is left.
    EXPECT_EQ(ReadFile(sim.StatePath()), before);
    EXPECT_EQ(RunProcess({ "/usr/bin/env", "find", tmp, "-mindepth", "1" }).out, "");
    struct stat st;
    ASSERT_EQ(stat(b.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "serial numbers are the owner's alone";

    // The archive: one directory, the manifest first.
    const std::vector<std::string> names = {
        "manifest.json", "SHA256SUMS", "keldru-report.json", "keldru-report.capture", "keldru-LIST.txt",
        "keldru-LIST.capture", "keldru-0-DISPLAY.txt", "keldru-0-DISPLAY.capture", "keldru-0-STATUS.txt",
        "keldru-0-STATUS.capture", "keldru-0-LOGIR.txt", "keldru-0-LOGIR.capture", "keldru-1-DISPLAY.txt",
        "keldru-1-DISPLAY.capture", "keldru-1-STATUS.txt", "keldru-1-STATUS.capture", "keldru-1-LOGIR.txt",
        "keldru-1-LOGIR.capture", "logir-0.log", "logir-1.log"
    };
    std::vector<std::string> listed = { "support/" };
    for (const std::string &name : names)
    {
        listed.push_back("support/" + name);
    }
    EXPECT_EQ(TraceLines(RunProcess({ "/usr/bin/env", "tar", "-tzf", b.path }).out), listed);

    // Checksums sha256sum confirms, of every file but the list itself; the
    // manifest's files are the list's, with their sizes.
    ProcessOptions inTop;
    inTop.workDir = b.top;
    const ProcessResult check = RunProcess({ "/usr/bin/env", "sha256sum", "--check", "--strict", "SHA256SUMS" }, inTop);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(TraceLines(check.out).size(), names.size() - 1);
    std::set<std::string> inManifest;
    for (const Json &f : b.manifest["files"])
    {
        inManifest.insert(f["path"].get<std::string>());
        EXPECT_EQ(f["size"].get<size_t>(), b.File(f["path"].get<std::string>()).size());
        EXPECT_NE(b.File("SHA256SUMS").find(f["sha256"].get<std::string>() + "  " + f["path"].get<std::string>()),
                  std::string::npos);
    }
    EXPECT_EQ(inManifest, std::set<std::string>(names.begin() + 2, names.end()));

    // Each run's output is what the command prints on its own.
    const std::vector<std::vector<std::string>> commands = {
        { "keldru-report" }, { "keldru", "LIST" },
        { "keldru", "0", "DISPLAY" }, { "keldru", "0", "STATUS" }, { "keldru", "0", "LOGIR", "UPLOAD", "logir-0.log" },
        { "keldru", "1", "DISPLAY" }, { "keldru", "1", "STATUS" }, { "keldru", "1", "LOGIR", "UPLOAD", "logir-1.log" },
    };
    ASSERT_EQ(b.manifest["runs"].size(), commands.size());
    for (size_t i = 0; i < commands.size(); i++)
    {
        const Json &run = b.manifest["runs"][i];
        SCOPED_TRACE(run.dump());
        EXPECT_EQ(run["command"].get<std::vector<std::string>>(), commands[i]);
        EXPECT_EQ(run["status"], 0);
        EXPECT_TRUE(run["failure"].is_null());
        EXPECT_EQ(run["stderr"], "");
        SimController alone = SimController::FromPreset("two-adapters");
        ProcessOptions here;
        here.workDir = MakeTempDir("alone");
        const SimRunResult direct = alone.Program(CommandOf(run), here);
        EXPECT_EQ(b.File(run["output"].get<std::string>()), direct.run.out);
        if (commands[i].size() == 5)
        {
            // The uploaded log as keldru wrote it, but for the line of its time.
            std::vector<std::string> bundled = TraceLines(b.File(commands[i][4]));
            std::vector<std::string> written = TraceLines(ReadFile(here.workDir + "/" + commands[i][4]));
            ASSERT_GT(bundled.size(), 2u);
            ASSERT_EQ(bundled.size(), written.size());
            bundled.erase(bundled.begin() + 1);
            written.erase(written.begin() + 1);
            EXPECT_EQ(bundled, written);
        }
    }

    // The versions: keldru's banner, each driver's own answer, the kernel's.
    const std::string banner = TraceLines(b.File("keldru-LIST.txt"))[1];
    EXPECT_EQ(b.manifest["versions"]["keldru"], banner.substr(8, banner.find_last_not_of(' ') - 7));
    EXPECT_EQ(b.manifest["versions"]["keldru-report"], KELDRU_VERSION_TEXT);
    const Json doc = Json::parse(b.File("keldru-report.json"));
    ASSERT_EQ(b.manifest["versions"]["drivers"].size(), 2u);
    for (size_t i = 0; i < 2; i++)
    {
        EXPECT_EQ(b.manifest["versions"]["drivers"][i]["version"], doc["controllers"][i]["driver_version"]);
        EXPECT_EQ(b.manifest["versions"]["drivers"][i]["controller"], i);
    }
    EXPECT_EQ(b.manifest["versions"]["kernel"]["release"].get<std::string>() + "\n",
              RunProcess({ "/usr/bin/env", "uname", "-r" }).out);
    EXPECT_EQ(b.manifest["controllers"], Json::array({ 0, 1 }));
    EXPECT_EQ(b.manifest["complete"], true);
    EXPECT_EQ(b.manifest["failures"], Json::array());
}

class BundleReplay : public ::testing::TestWithParam<std::string>
{
};

TEST_P(BundleReplay, EveryRunAnswersAsCaptured)
{
    SimController sim = ControllerOf(GetParam());
    const Bundled b = MakeBundle(sim);
    ExpectEveryRunReplays(b);
}

INSTANTIATE_TEST_SUITE_P(Sources, BundleReplay, ::testing::ValuesIn(Sources()), SourceName);

// What failed is named, on standard output and in the manifest, and the
// rest is bundled; a failed run replays as it failed.
TEST(Bundle, SaysWhatFailedAndBundlesTheRest)
{
    // One controller of two cannot read its enclosures: its DISPLAY fails
    // partway, and keldru-report's document is incomplete.
    SimController two = SimController::FromPreset("two-adapters");
    two.AddFault(R"({"kind": "CONFIG", "adapter": 2, "pageType": 15, "extType": 21, "errno": "EIO"})");
    const Bundled failing = MakeBundle(two);
    EXPECT_EQ(failing.run.run.out, failing.path + ": 2 controllers, 20 files\n"
                                                  "failed: keldru-report: exit status 1\n"
                                                  "failed: keldru 1 DISPLAY: exit status 1\n");
    EXPECT_EQ(failing.run.run.status, 1);
    EXPECT_EQ(failing.manifest["complete"], false);
    EXPECT_EQ(failing.manifest["failures"],
              Json::array({ "keldru-report: exit status 1", "keldru 1 DISPLAY: exit status 1" }));
    EXPECT_EQ(failing.manifest["runs"][5]["failure"], "exit status 1");
    EXPECT_EQ(failing.manifest["runs"][5]["status"], 1);
    ExpectEveryRunReplays(failing);

    // A controller that does not answer in time: each run is ended at its
    // limit and named.
    SimController slow = SimController::FromJson(
        R"({"serviceTime": {"default": 3}, "adapters": [{"disks": 2}]})");
    const Bundled late = MakeBundle(slow, { "--timeout", "1", "--controller", "0" });
    EXPECT_EQ(late.run.run.out, late.path + ": 1 controller, 12 files\n"
                                            "failed: keldru-report --controller 0: no answer within 1 second\n"
                                            "failed: keldru LIST: no answer within 1 second\n"
                                            "failed: keldru 0 DISPLAY: no answer within 1 second\n"
                                            "failed: keldru 0 STATUS: no answer within 1 second\n"
                                            "failed: keldru 0 LOGIR UPLOAD logir-0.log: no answer within 1 second\n"
                                            "failed: no event log uploaded into logir-0.log\n");
    EXPECT_EQ(late.run.run.status, 1);
    EXPECT_EQ(late.manifest["runs"][0]["status"], -1);
}

// keldru and keldru-capture are taken from beside keldru-report, else from
// PATH; without them the document alone is bundled, and the manifest says
// what is missing.
TEST(Bundle, FindsKeldruBesideItOrOnPath)
{
    const std::string alone = MakeTempDir("alone");
    const std::string copy = alone + "/keldru-report";
    ASSERT_EQ(RunProcess({ "/usr/bin/env", "cp", KELDRU_REPORT_BIN, copy }).status, 0);
    const std::string tree = std::string(KELDRU_BIN).substr(0, std::string(KELDRU_BIN).rfind('/'));
    struct Case
    {
        std::string path;
        std::string out;
        int status;
    };
    const Case cases[] = {
        { tree + ":/usr/bin:/bin", ": 1 controller, 13 files\n", 0 },
        { "/usr/bin:/bin", ": 1 controller, 3 files\n"
                           "failed: no keldru-capture beside " + alone + " or on PATH: the runs are not captured\n"
                           "failed: no keldru beside " + alone + " or on PATH: keldru's outputs are missing\n", 1 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.path);
        SimController sim = SimController::FromPreset("default");
        ProcessOptions options;
        options.setEnv["PATH"] = c.path;
        const Bundled b = MakeBundle(sim, {}, options, copy);
        EXPECT_EQ(b.run.run.out, b.path + c.out);
        EXPECT_EQ(b.run.run.status, c.status);
        EXPECT_EQ(b.File("keldru-report.json"), RunReport(sim).result.run.out);
    }
}

// Refusals of keldru-report --bundle and of qevsim replay --bundle: one
// line on standard error and a status that says so.
TEST(Bundle, Refusals)
{
    SimController sim = SimController::FromPreset("default");
    const std::string tmp = MakeTempDir("tmp");
    ProcessOptions options;
    options.setEnv["TMPDIR"] = tmp;
    const SimRunResult unwritable = sim.Program({ KELDRU_REPORT_BIN, "--bundle", tmp + "/no/such/b.tar.gz" }, options);
    EXPECT_EQ(unwritable.run.err, "keldru-report: cannot write " + tmp + "/no/such/b.tar.gz: No such file or directory\n");
    EXPECT_EQ(unwritable.run.out, "");
    EXPECT_EQ(unwritable.run.status, 1);
    EXPECT_EQ(RunProcess({ "/usr/bin/env", "find", tmp, "-mindepth", "1" }).out, "") << "nothing is left behind";

    struct Usage
    {
        std::vector<std::string> args;
        std::string line;
    };
    const Usage usages[] = {
        { { "--bundle" }, "keldru-report: --bundle needs a file\n" },
        { { "--bundle", "b.tar.gz", "--check" }, "KELDRU-REPORT UNKNOWN - --bundle goes with --controller and --timeout alone\n" },
        { { "--bundle", "b.tar.gz", "--prometheus" }, "keldru-report: --bundle goes with --controller and --timeout alone\n" },
    };
    for (const Usage &u : usages)
    {
        std::vector<std::string> argv = { KELDRU_REPORT_BIN };
        argv.insert(argv.end(), u.args.begin(), u.args.end());
        const ProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.out.empty() ? r.err.substr(0, r.err.find('\n') + 1) : r.out.substr(0, r.out.find('\n') + 1), u.line);
    }

    const Bundled b = MakeBundle(sim);
    struct Replay
    {
        std::vector<std::string> argv;
        std::string err;
    };
    const Replay replays[] = {
        { { QEVSIM_BIN, "replay", "--bundle", b.path, "--run", "keldru-7-DISPLAY", "--", KELDRU_BIN, "LIST" },
          "qevsim: " + b.path + ": the bundle has no captured run named keldru-7-DISPLAY\n" },
        { { QEVSIM_BIN, "replay", "--bundle", b.top + "/keldru-LIST.txt", "--", KELDRU_BIN, "LIST" },
          "qevsim: " + b.top + "/keldru-LIST.txt: Unrecognized archive format\n" },
        { { QEVSIM_BIN, "replay", "--bundle", b.path, "--capture", b.top + "/keldru-LIST.capture", "--", KELDRU_BIN,
            "LIST" },
          "qevsim: replay needs --capture FILE or --bundle FILE\n" },
    };
    for (const Replay &r : replays)
    {
        const ProcessResult run = RunProcess(r.argv);
        EXPECT_EQ(run.err, r.err);
        EXPECT_EQ(run.status, 2);
    }
    // A command the bundle did not run is answered from all its captures;
    // a request none of them holds is named.
    const ProcessResult check = RunProcess({ QEVSIM_BIN, "replay", "--bundle", b.path, "--", KELDRU_REPORT_BIN, "--check" });
    EXPECT_EQ(check.out, RunReport(sim, { "--check" }).result.run.out);
    EXPECT_EQ(check.err, "");
    const ProcessResult locate =
        RunProcess({ QEVSIM_BIN, "replay", "--bundle", b.path, "--", KELDRU_BIN, "0", "LOCATE", "1:2", "ON" });
    EXPECT_EQ(locate.err.rfind("qevsim: replay: the capture has no answer to /dev/qev3ctl MPI adapter=0 function=0x18 ", 0),
              0u)
        << locate.err;
    EXPECT_EQ(locate.status, 1);
}

}  // namespace

#endif
