// keldru-report under every single fault of the reads it makes: for each
// distinct request of a --check run, in the RAID reading and in the full
// one (a CONFIG request by action, page type, number and extended type; a
// SCSI command by its leading CDB bytes; every other function by its kind
// and action), at its first and at its last
// occurrence, each of five effects (EIO, an error IOC status, a reply of
// 12 bytes, a timeout, an untouched reply). The oracle: --check is never
// lower than without the fault (UNKNOWN being the highest), and the
// document is not complete whenever the fault took a request.
//
// The suite sweeps showcase; KELDRU_REPORT_SWEEP=all adds large and a
// degraded state.
//
// One effect is left out: an untouched mapping record. The driver answers
// a mapping by filling in the half it was asked for, and a record it never
// wrote still holds the "unknown" the library put there, which is also
// how the driver says that a device has no bus and target: the two cannot
// be told apart.
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(KELDRU_REPORT_BIN)

namespace {

// One distinct request: the fields of a rule that match it, and how many
// of its kind a run sends.
struct Request
{
    std::string key;      // the rule's matching fields, as JSON members
    bool mpi;             // an MPI request (all five effects) or a driver record (three)
    unsigned count = 0;
};

// The distinct requests of a trace, in their first order.
std::vector<Request> DistinctRequests(const std::string &trace)
{
    static const std::regex kConfig(
        R"(function=CONFIG action=([A-Z_]+) type=0x([0-9a-f]+) number=([0-9]+) ext=0x([0-9a-f]+))");
    static const std::regex kScsi(R"(function=(SCSI_IO|RAID_SCSI_IO) handle=0x[0-9a-f]+ cdb=([0-9a-f]{6}))");
    static const std::regex kAction(R"(function=RAID_ACTION action=0x([0-9a-f]+))");
    static const std::regex kFunction(R"( MPI(?:32|64) adapter=[0-9]+ function=([A-Z_]+))");
    static const std::regex kDriver(R"(^ioctl \S+ (IOC_INFO|MAPPING) )");
    std::vector<Request> requests;
    std::map<std::string, size_t> index;
    for (const std::string &line : TraceLines(trace, "ioctl "))
    {
        std::smatch m;
        Request r;
        r.mpi = true;
        if (std::regex_search(line, m, kConfig))
        {
            r.key = "\"kind\": \"CONFIG\", \"action\": \"" + m[1].str() + "\", \"pageType\": " +
                    std::to_string(std::stoi(m[2].str(), nullptr, 16)) + ", \"pageNumber\": " + m[3].str() +
                    ", \"extType\": " + std::to_string(std::stoi(m[4].str(), nullptr, 16));
        }
        else if (std::regex_search(line, m, kScsi))
        {
            r.key = "\"kind\": \"" + m[1].str() + "\", \"cdb\": \"" + m[2].str() + "\"";
        }
        else if (std::regex_search(line, m, kAction))
        {
            r.key = "\"kind\": \"RAID_ACTION\", \"action\": " + std::to_string(std::stoi(m[1].str(), nullptr, 16));
        }
        else if (std::regex_search(line, m, kFunction))
        {
            r.key = "\"kind\": \"" + m[1].str() + "\"";
        }
        else if (std::regex_search(line, m, kDriver))
        {
            r.key = "\"kind\": \"" + m[1].str() + "\"";
            r.mpi = false;
        }
        else
        {
            continue;
        }
        auto found = index.find(r.key);
        if (found == index.end())
        {
            index[r.key] = requests.size();
            requests.push_back(r);
            found = index.find(r.key);
        }
        requests[found->second].count++;
    }
    return requests;
}

const char *const kMpiEffects[] = {
    R"("errno": "EIO")",
    R"("iocStatus": "0x0004")",
    R"("replyBytes": 12)",
    R"("timeout": true)",
    R"("untouched": true)",
};
const char *const kDriverEffects[] = {
    R"("errno": "EIO")",
    R"("timeout": true)",
    R"("untouched": true)",
};
const char *const kMappingEffects[] = {
    R"("errno": "EIO")",
    R"("timeout": true)",
};

struct Sweep
{
    unsigned requests = 0;
    unsigned runs = 0;
    std::vector<std::string> findings;
};

// The sweep of one controller state; the state file is written afresh for
// every rule.
Sweep SweepState(const std::string &source, const std::string &degrade = std::string(),
                 const std::vector<std::string> &check = { "--check" })
{
    Sweep sweep;
    auto fresh = [&]() {
        SimController sim = SimController::From(source);
        if (!degrade.empty())
        {
            EXPECT_EQ(sim.Keldru({ "0", "SETOFFLINE", degrade }).run.status, 0);
        }
        return sim;
    };
    SimController clean = fresh();
    const ReportRun truth = RunReport(clean, check);
    const int truthStatus = truth.result.run.status;
    const std::vector<Request> requests = DistinctRequests(truth.result.trace);
    sweep.requests = static_cast<unsigned>(requests.size());
    for (const Request &request : requests)
    {
        std::vector<unsigned> occurrences = { 1 };
        if (request.count > 1)
        {
            occurrences.push_back(request.count);
        }
        const bool mapping = request.key.find("MAPPING") != std::string::npos;
        const std::vector<const char *> effects =
            request.mpi ? std::vector<const char *>(std::begin(kMpiEffects), std::end(kMpiEffects))
            : mapping   ? std::vector<const char *>(std::begin(kMappingEffects), std::end(kMappingEffects))
                        : std::vector<const char *>(std::begin(kDriverEffects), std::end(kDriverEffects));
        for (unsigned from : occurrences)
        {
            for (const char *effect : effects)
            {
                const std::string rule = "{" + request.key + ", \"from\": " + std::to_string(from) +
                                         ", \"count\": 1, \"scope\": \"process\", " + effect + "}";
                SimController sim = fresh();
                sim.AddFault(rule);
                const ReportRun checked = RunReport(sim, check);
                const ReportRun doc = RunReport(sim);
                sweep.runs += 2;
                const int status = checked.result.run.status;
                if (status < truthStatus || status > 3)
                {
                    sweep.findings.push_back(source + " " + rule + ": --check exits " + std::to_string(status) +
                                             " where the truth is " + std::to_string(truthStatus) + ": " +
                                             checked.result.run.out.substr(0, 160));
                }
                const bool took = doc.result.trace.find(" fault=") != std::string::npos;
                if (!doc.doc.is_object())
                {
                    sweep.findings.push_back(source + " " + rule + ": no document");
                }
                else if (took && doc.doc.value("complete", true))
                {
                    sweep.findings.push_back(source + " " + rule + ": the document is complete");
                }
            }
        }
    }
    return sweep;
}

void Report(const std::string &what, const Sweep &sweep)
{
    std::cout << "fault sweep of " << what << ": " << sweep.requests << " distinct requests, " << sweep.runs
              << " runs, " << sweep.findings.size() << " findings\n";
    for (const std::string &finding : sweep.findings)
    {
        ADD_FAILURE() << finding;
    }
}

TEST(ReportFaultSweep, NeverLowerThanTheTruth)
{
    Report("showcase", SweepState("showcase"));
    // The check's full reading sends what the document sends.
    Report("showcase, full reading", SweepState("showcase", std::string(), { "--check", "--full" }));
    const char *which = getenv("KELDRU_REPORT_SWEEP");
    if (which != nullptr && std::string(which) == "all")
    {
        Report("large", SweepState("large"));
        // The default controller's mirror degraded by a member taken
        // offline, its hot spare rebuilding.
        Report("default, degraded", SweepState("default", "1:1"));
    }
}

}  // namespace

#endif
