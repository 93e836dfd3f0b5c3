// Running keldru-report against a simulated controller: its document
// parsed, validated against the schema with a real validator, and the
// requests of the run read from the simulator's trace.
#ifndef KELDRU_TESTS_REPORT_FIXTURE_H
#define KELDRU_TESTS_REPORT_FIXTURE_H

#include "sim_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(KELDRU_REPORT_BIN)

using Json = nlohmann::json;

struct ReportRun
{
    SimRunResult result;
    Json doc;   // the document, or null when the output was not JSON
};

inline ReportRun RunReport(SimController &sim, const std::vector<std::string> &args = {})
{
    std::vector<std::string> argv = { KELDRU_REPORT_BIN };
    argv.insert(argv.end(), args.begin(), args.end());
    ReportRun r;
    r.result = sim.Program(argv);
    r.doc = Json::parse(r.result.run.out, nullptr, false);
    if (r.doc.is_discarded())
    {
        r.doc = Json();
    }
    return r;
}

// Validates documents against the schema with python3-jsonschema; the
// validator's complaints, one per line, or "" when every document holds.
inline std::string SchemaErrors(const std::vector<std::string> &documents)
{
    const std::string dir = MakeTempDir("schema");
    std::vector<std::string> argv = {
        "/usr/bin/env", "python3", "-c",
        "import json, sys, jsonschema\n"
        "schema = json.load(open(sys.argv[1]))\n"
        "jsonschema.Draft202012Validator.check_schema(schema)\n"
        "validator = jsonschema.Draft202012Validator(schema)\n"
        "for path in sys.argv[2:]:\n"
        "    for e in validator.iter_errors(json.load(open(path))):\n"
        "        print(path, e.json_path, e.message)\n",
        KELDRU_REPORT_SCHEMA };
    for (size_t i = 0; i < documents.size(); i++)
    {
        const std::string path = dir + "/doc" + std::to_string(i) + ".json";
        FILE *f = fopen(path.c_str(), "wb");
        if (!f)
        {
            return "cannot write " + path;
        }
        fwrite(documents[i].data(), 1, documents[i].size(), f);
        fclose(f);
        argv.push_back(path);
    }
    ProcessResult r = RunProcess(argv);
    if (r.status != 0)
    {
        ADD_FAILURE() << "the schema validator did not run: " << r.err;
        return "validator failed (" + std::to_string(r.status) + "): " + r.err + r.out;
    }
    return r.out;
}

// The number of requests (ioctls) of a trace.
inline size_t RequestCount(const std::string &trace)
{
    return TraceLines(trace, "ioctl ").size();
}

// What a trace line asks for, without the values that name one object:
// the request kind, for a page its action, type, number and extended
// type, for a RAID action its code, for a SCSI command its first CDB
// bytes (operation and, for INQUIRY, the page).
inline std::string RequestKind(const std::string &line)
{
    auto field = [&](const std::string &name) {
        size_t at = line.find(" " + name + "=");
        if (at == std::string::npos)
        {
            return std::string();
        }
        at += name.size() + 2;
        return line.substr(at, line.find(' ', at) - at);
    };
    std::vector<std::string> words;
    size_t start = 0;
    while (start < line.size())
    {
        size_t end = line.find(' ', start);
        words.push_back(line.substr(start, end - start));
        start = end == std::string::npos ? line.size() : end + 1;
    }
    if (words.size() < 3)
    {
        return line;
    }
    std::string kind = words[2];
    const std::string function = field("function");
    if (!function.empty())
    {
        kind += " " + function;
    }
    if (function == "CONFIG")
    {
        kind += " " + field("action") + " " + field("type") + " " + field("number") + " " + field("ext");
    }
    else if (function == "RAID_ACTION")
    {
        kind += " " + field("action");
    }
    else if (function == "SCSI_IO" || function == "RAID_SCSI_IO")
    {
        kind += " " + field("cdb").substr(0, 6);
    }
    else if (function == "SEP")
    {
        kind += " " + field("action");
    }
    return kind;
}

inline std::set<std::string> RequestKinds(const std::string &trace)
{
    std::set<std::string> kinds;
    for (const std::string &line : TraceLines(trace, "ioctl "))
    {
        kinds.insert(RequestKind(line));
    }
    return kinds;
}

// States derived from the presets' kind of controller, written out.
inline const char kFailedMember[] =
    R"({"adapters": [{"disks": 4, "volumes": [{"state": "degraded", "members": [)"
    R"({"disk": "1:0", "state": "offline", "offlineReason": "failed"}, "1:1"]}]}]})";
inline const char kRebuilding[] =
    R"({"adapters": [{"disks": 4, "hotSpares": ["1:3"], "volumes": [{"state": "degraded", "members": [)"
    R"("1:0", {"disk": "1:1", "state": "rebuilding"}], "operation": {"kind": "resync"}}]}]})";
inline const char kInitialising[] =
    R"({"adapters": [{"disks": 4, "volumes": [{"state": "initializing", "members": ["1:0", "1:1"],)"
    R"( "operation": {"kind": "background-init"}}]}]})";
inline const char kSecondAdapterDegraded[] =
    R"({"adapters": [{"disks": 4, "volumes": [{"members": ["1:0", "1:1"]}]},)"
    R"( {"disks": 4, "volumes": [{"state": "degraded", "members": ["1:0",)"
    R"( {"disk": "1:1", "state": "offline", "offlineReason": "missing"}]}]}]})";

// The physical devices of every controller of a document.
inline std::vector<Json> AllDevices(const Json &doc)
{
    std::vector<Json> devices;
    for (const Json &c : doc["controllers"])
    {
        for (const Json &d : c["physical_devices"])
        {
            devices.push_back(d);
        }
    }
    return devices;
}

#endif  // QEVSIM_BIN && KELDRU_REPORT_BIN

#endif
