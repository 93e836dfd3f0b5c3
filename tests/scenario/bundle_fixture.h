// Support bundles made and replayed in a test: keldru-report --bundle run
// against a simulated controller, the archive extracted with tar, its runs
// replayed with qevsim replay --bundle, and the controllers a replay is
// shown on.
#ifndef KELDRU_TESTS_BUNDLE_FIXTURE_H
#define KELDRU_TESTS_BUNDLE_FIXTURE_H

#include "report_fixture.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(KELDRU_CAPTURE_BIN) && defined(KELDRU_REPORT_BIN) && defined(KELDRU_BENCH_DIR)

struct Bundled
{
    SimRunResult run;
    std::string path;       // the archive
    std::string top;        // its directory, extracted
    Json manifest;

    std::string File(const std::string &name) const { return ReadFile(top + "/" + name); }
};

// keldru-report --bundle DIR/NAME.tar.gz under the simulator, the archive
// extracted with tar.
inline Bundled MakeBundle(SimController &sim, const std::vector<std::string> &args = {},
                   const ProcessOptions &options = ProcessOptions(), const std::string &program = KELDRU_REPORT_BIN)
{
    Bundled b;
    const std::string dir = MakeTempDir("bundle");
    b.path = dir + "/support.tar.gz";
    std::vector<std::string> argv = { program, "--bundle", b.path };
    argv.insert(argv.end(), args.begin(), args.end());
    b.run = sim.Program(argv, options);
    if (access(b.path.c_str(), R_OK) != 0)
    {
        return b;
    }
    const ProcessResult tar = RunProcess({ "/usr/bin/env", "tar", "-xzf", b.path, "-C", dir });
    EXPECT_EQ(tar.status, 0) << tar.err;
    b.top = dir + "/support";
    b.manifest = Json::parse(b.File("manifest.json"), nullptr, false);
    EXPECT_TRUE(b.manifest.is_object()) << b.File("manifest.json");
    return b;
}

inline std::string ProgramOf(const std::string &name)
{
    return name == "keldru-report" ? KELDRU_REPORT_BIN : KELDRU_BIN;
}

inline std::vector<std::string> CommandOf(const Json &run)
{
    std::vector<std::string> argv = { ProgramOf(run["command"][0].get<std::string>()) };
    for (size_t i = 1; i < run["command"].size(); i++)
    {
        argv.push_back(run["command"][i].get<std::string>());
    }
    return argv;
}

// A replay of the command from the bundle, itself captured.
struct Replayed
{
    ProcessResult run;
    std::string capture;
};

inline Replayed ReplayFromBundle(const Bundled &b, const std::vector<std::string> &argv,
                          const std::vector<std::string> &options = {})
{
    const std::string dir = MakeTempDir("replay");
    const std::string again = dir + "/again.capture";
    std::vector<std::string> full = { QEVSIM_BIN, "replay", "--bundle", b.path };
    full.insert(full.end(), options.begin(), options.end());
    full.insert(full.end(), { "--", KELDRU_CAPTURE_BIN, "--output", again, "--" });
    full.insert(full.end(), argv.begin(), argv.end());
    ProcessOptions in;
    in.workDir = dir;
    Replayed r;
    r.run = RunProcess(full, in);
    r.capture = ReadFile(again);
    return r;
}

// Every captured run of a bundle, replayed from it.
inline void ExpectEveryRunReplays(const Bundled &b)
{
    ASSERT_TRUE(b.manifest.is_object());
    for (const Json &run : b.manifest["runs"])
    {
        SCOPED_TRACE(run["name"].get<std::string>());
        const Replayed r = ReplayFromBundle(b, CommandOf(run));
        EXPECT_EQ(r.run.out, b.File(run["output"].get<std::string>()));
        EXPECT_EQ(r.run.status, run["status"].get<int>());
        EXPECT_EQ(r.run.err, "") << "every request the run sends is in its capture";
        EXPECT_EQ(r.capture, b.File(run["capture"].get<std::string>())) << "a capture of the replay is the capture";
    }
}

// The controllers the replay is shown on: every preset, every topology of
// the test data, and the benchmark's generated topologies up to 600 disks.
inline std::vector<std::string> Sources()
{
    std::vector<std::string> sources = { "default", "empty", "ir-disabled", "large", "many-devices", "no-adapter",
                                         "no-raid", "showcase", "two-adapters" };
    if (DIR *d = opendir((std::string(KELDRU_TEST_DATA) + "/topologies").c_str()))
    {
        std::set<std::string> names;
        while (dirent *e = readdir(d))
        {
            const std::string name = e->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
            {
                names.insert("topologies/" + name);
            }
        }
        closedir(d);
        sources.insert(sources.end(), names.begin(), names.end());
    }
    for (const char *generated : { "generated 12 3", "generated 100 3", "generated 600 3", "generated 100 24" })
    {
        sources.push_back(generated);
    }
    return sources;
}

inline SimController ControllerOf(const std::string &source)
{
    if (source.rfind("generated ", 0) == 0)
    {
        const size_t blank = source.find(' ', 10);
        const ProcessResult topology =
            RunProcess({ "/usr/bin/env", "python3", std::string(KELDRU_BENCH_DIR) + "/topology.py",
                         source.substr(10, blank - 10), "--raid", source.substr(blank + 1) });
        EXPECT_EQ(topology.status, 0) << topology.err;
        return SimController::FromJson(topology.out);
    }
    return SimController::From(source);
}

// A source as a test name: a topology by its file name, letters and digits.
inline std::string SourceName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string name;
    for (char c : info.param.rfind("topologies/", 0) == 0 ? info.param.substr(11) : info.param)
    {
        name += isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

#endif

#endif
