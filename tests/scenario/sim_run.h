// Running programs against a simulated controller: a fresh state per test,
// made from a preset, a topology file or a state text, the simulator's tool
// on that state, and the trace of what each run sent. keldru's scenario
// tests and the simulator's own process tests share it.
#ifndef KELDRU_TESTS_SIM_RUN_H
#define KELDRU_TESTS_SIM_RUN_H

#include "keldru_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#ifdef QEVSIM_BIN

struct SimRunResult
{
    ProcessResult run;
    std::string trace;   // the simulator's trace of this run
};

class SimController
{
public:
    // A controller made from one of the simulator's presets.
    static SimController FromPreset(const std::string &preset)
    {
        SimController c;
        ProcessResult r = RunProcess({ QEVSIM_BIN, "new", preset, "--state", c.state_ });
        EXPECT_EQ(r.status, 0) << "qevsim new " << preset << ": " << r.err;
        return c;
    }

    // A controller made from a topology file of the test data.
    static SimController FromTopology(const std::string &relative)
    {
        SimController c;
        std::string path = std::string(KELDRU_TEST_DATA) + "/" + relative;
        ProcessResult r = RunProcess({ QEVSIM_BIN, "new", "--from", path, "--state", c.state_ });
        EXPECT_EQ(r.status, 0) << "qevsim new --from " << relative << ": " << r.err;
        return c;
    }

    // A controller made from a topology written in the test itself.
    static SimController FromJson(const std::string &topology)
    {
        SimController c;
        std::string path = c.dir_ + "/topology.json";
        WriteText(path, topology);
        ProcessResult r = RunProcess({ QEVSIM_BIN, "new", "--from", path, "--state", c.state_ });
        EXPECT_EQ(r.status, 0) << "qevsim new --from " << topology << ": " << r.err;
        return c;
    }

    // A controller from a source as tables of cases name it: a topology
    // written out (beginning with "{"), a topology file of the test data
    // (ending in ".json") or a preset.
    static SimController From(const std::string &source)
    {
        if (!source.empty() && source[0] == '{')
        {
            return FromJson(source);
        }
        if (source.size() > 5 && source.compare(source.size() - 5, 5, ".json") == 0)
        {
            return FromTopology(source);
        }
        return FromPreset(source);
    }

    // A controller whose state file holds exactly this text, which need
    // not be a valid state (the simulator's refusals are tested with it).
    static SimController FromStateText(const std::string &text)
    {
        SimController c;
        c.WriteState(text);
        return c;
    }

    // Replaces the state file with this text.
    void WriteState(const std::string &text) { WriteText(state_, text); }

    // Runs the simulator's tool on this state: `qevsim ARGS --state STATE`.
    ProcessResult Tool(const std::vector<std::string> &args)
    {
        std::vector<std::string> argv = { QEVSIM_BIN };
        argv.insert(argv.end(), args.begin(), args.end());
        argv.insert(argv.end(), { "--state", state_ });
        return RunProcess(argv);
    }

    // Adds a fault rule (one JSON object) to the state.
    void AddFault(const std::string &rule)
    {
        ProcessResult r = Tool({ "fault", "add", rule });
        EXPECT_EQ(r.status, 0) << "qevsim fault add " << rule << ": " << r.err;
    }

    // Adds a fault rule given as FIELD=VALUE words.
    void AddFaultWords(const std::vector<std::string> &words)
    {
        std::vector<std::string> args = { "fault", "add" };
        args.insert(args.end(), words.begin(), words.end());
        ProcessResult r = Tool(args);
        EXPECT_EQ(r.status, 0) << "qevsim fault add: " << r.err;
    }

    // Removes every fault rule of the state.
    void ClearFaults()
    {
        ProcessResult r = Tool({ "fault", "clear" });
        EXPECT_EQ(r.status, 0) << "qevsim fault clear: " << r.err;
    }

    // Runs any program of this tree under the simulated nodes.
    SimRunResult Program(const std::vector<std::string> &argv, const ProcessOptions &options = ProcessOptions())
    {
        std::string trace = dir_ + "/trace." + std::to_string(++runs_);
        std::vector<std::string> full = { QEVSIM_BIN, "exec", "--state", state_, "--trace", trace, "--" };
        full.insert(full.end(), argv.begin(), argv.end());
        SimRunResult result;
        result.run = RunProcess(full, options);
        result.trace = ReadFileIfPresent(trace);
        return result;
    }

    // Runs keldru with the arguments under the simulated nodes.
    SimRunResult Keldru(const std::vector<std::string> &args, const ProcessOptions &options = ProcessOptions())
    {
        std::vector<std::string> argv = { KELDRU_BIN };
        argv.insert(argv.end(), args.begin(), args.end());
        return Program(argv, options);
    }

#ifdef QEVSIM_CLIENT
    // Runs the simulator's test client with the given steps.
    SimRunResult Client(const std::vector<std::string> &steps, const ProcessOptions &options = ProcessOptions())
    {
        std::vector<std::string> argv = { QEVSIM_CLIENT };
        argv.insert(argv.end(), steps.begin(), steps.end());
        return Program(argv, options);
    }
#endif

    // Moves the simulated clock.
    void Advance(unsigned seconds)
    {
        ProcessResult r = Tool({ "advance", std::to_string(seconds) });
        EXPECT_EQ(r.status, 0) << r.err;
    }

    const std::string &StatePath() const { return state_; }
    const std::string &Dir() const { return dir_; }

private:
    SimController() : dir_(MakeTempDir("sim")), state_(dir_ + "/state.json") {}

    static void WriteText(const std::string &path, const std::string &text)
    {
        FILE *f = fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr) << path;
        if (f)
        {
            fwrite(text.data(), 1, text.size(), f);
            fclose(f);
        }
    }

    static std::string ReadFileIfPresent(const std::string &path)
    {
        FILE *f = fopen(path.c_str(), "rb");
        if (!f)
        {
            return std::string();
        }
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        {
            text.append(buffer, n);
        }
        fclose(f);
        return text;
    }

    std::string dir_;
    std::string state_;
    unsigned runs_ = 0;
};

// The lines of a text (a trace, an output) that begin with the given word;
// every line when no word is given.
inline std::vector<std::string> TraceLines(const std::string &trace, const std::string &prefix = std::string())
{
    std::vector<std::string> lines;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line))
    {
        if (prefix.empty() || line.compare(0, prefix.size(), prefix) == 0)
        {
            lines.push_back(line);
        }
    }
    return lines;
}

// The RAID actions of a run, as the firmware received them: "action=0xAA
// volume=0xHHHH physdisk=N word=0xWWWWWWWW", without the progress and
// compatibility queries that reports and checks send.
inline std::vector<std::string> RaidActions(const std::string &trace)
{
    std::vector<std::string> actions;
    for (const std::string &line : TraceLines(trace, "ioctl"))
    {
        size_t at = line.find("function=RAID_ACTION action=");
        if (at == std::string::npos || line.find("action=0x01 ") != std::string::npos ||
            line.find("action=0x23 ") != std::string::npos)
        {
            continue;
        }
        size_t end = line.find(" status=");
        actions.push_back(line.substr(at + 21, end - at - 21));
    }
    return actions;
}

#endif  // QEVSIM_BIN

#endif
