// What the reports cost. keldru keeps its request sequence exactly: its
// traces are those it sent before the library learnt to read the RAID
// physical-disk walk once. With that option the library finds the same
// adapters, devices and volumes with the same requests but the walk's,
// and keldru-report costs a fraction of DISPLAY and STATUS together.
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>

#if defined(QEVSIM_BIN) && defined(KELDRU_REPORT_BIN) && defined(QEVLIB2_PROBE)

namespace {

// A trace as the 64-bit layout names its MPI records, so that one digest
// holds for every tree.
std::string Normalised(const std::string &trace)
{
    std::string text = trace;
    for (size_t at = text.find(" MPI32 "); at != std::string::npos; at = text.find(" MPI32 ", at))
    {
        text.replace(at, 7, " MPI64 ");
    }
    return text;
}

uint64_t Digest(const std::string &text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char ch : text)
    {
        hash = (hash ^ ch) * 0x100000001b3ull;
    }
    return hash;
}

struct KeldruTrace
{
    const char *preset;
    std::vector<std::string> args;
    size_t requests;
    uint64_t digest;
};

// keldru's traces before the option existed.
const KeldruTrace kKeldruTraces[] = {
    { "default", { "LIST" }, 637, 0xee025e89e0fd6993ull },
    { "default", { "0", "DISPLAY" }, 856, 0xb3c940bda87c01d5ull },
    { "default", { "0", "STATUS" }, 652, 0xdc92586f1a5e1beaull },
    { "showcase", { "0", "DISPLAY" }, 4017, 0x0f820bf2b0184a5dull },
    { "showcase", { "0", "STATUS" }, 3001, 0x5c2e4a4934093ae8ull },
    { "large", { "0", "DISPLAY" }, 11368, 0x907c1573ec9980d1ull },
    { "large", { "0", "STATUS" }, 10335, 0xccf9108a46f08ab4ull },
    { "two-adapters", { "0", "DISPLAY" }, 411, 0x5cdce954949e4cf7ull },
};

TEST(ReportRequests, KeldruSendsExactlyWhatItSentBefore)
{
    for (const KeldruTrace &t : kKeldruTraces)
    {
        SCOPED_TRACE(std::string(t.preset) + " " + t.args.back());
        SimController sim = SimController::FromPreset(t.preset);
        SimRunResult r = sim.Keldru(t.args);
        EXPECT_EQ(r.run.status, 0);
        EXPECT_EQ(RequestCount(r.trace), t.requests);
        EXPECT_EQ(Digest(Normalised(r.trace)), t.digest);
    }
}

// The requests of a trace less the walk over the RAID physical disks
// (RAID Physical Disk pages 0 and 1, page type 0x0a).
std::vector<std::string> WithoutPhysDiskPages(const std::string &trace)
{
    std::vector<std::string> kept;
    for (const std::string &line : TraceLines(trace, "ioctl "))
    {
        if (line.find(" type=0x0a ") == std::string::npos)
        {
            kept.push_back(line);
        }
    }
    return kept;
}

// Discovery with the option finds the same adapters, devices, volumes,
// members and hot spares, sending the same requests in the same order
// apart from the walk's pages, and fewer of those.
TEST(ReportRequests, TheReusedWalkFindsTheSameWithFewerRequests)
{
    for (const char *preset : { "default", "showcase", "large", "two-adapters", "many-devices" })
    {
        SCOPED_TRACE(preset);
        SimController sim = SimController::FromPreset(preset);
        SimRunResult walked = sim.Program({ QEVLIB2_PROBE, "discover", "0x84000202" });
        SimRunResult reused = sim.Program({ QEVLIB2_PROBE, "discover", "0x84010202" });
        EXPECT_EQ(walked.run.status, 0);
        EXPECT_EQ(reused.run.out, walked.run.out);
        // Compared whole, without printing thousands of lines.
        EXPECT_TRUE(WithoutPhysDiskPages(reused.trace) == WithoutPhysDiskPages(walked.trace));
        EXPECT_LT(RequestCount(reused.trace), RequestCount(walked.trace));
    }
}

// The MPI requests of a trace.
size_t MpiRequests(const std::string &trace)
{
    size_t count = 0;
    for (const std::string &line : TraceLines(trace, "ioctl "))
    {
        count += line.find(" MPI32 ") != std::string::npos || line.find(" MPI64 ") != std::string::npos;
    }
    return count;
}

// keldru-report on large and many-devices against DISPLAY and STATUS
// of the same controller: at most 40 % of their requests together.
TEST(ReportRequests, TheReportCostsAtMostFortyPercentOfDisplayAndStatus)
{
    for (const char *preset : { "large", "many-devices" })
    {
        SimController sim = SimController::FromPreset(preset);
        const size_t display = RequestCount(sim.Keldru({ "0", "DISPLAY" }).trace);
        const size_t status = RequestCount(sim.Keldru({ "0", "STATUS" }).trace);
        ReportRun report = RunReport(sim);
        ASSERT_EQ(report.result.run.status, 0);
        const size_t cost = RequestCount(report.result.trace);
        std::cout << preset << ": keldru-report " << cost << " requests, DISPLAY " << display << " + STATUS " << status
                  << " = " << display + status << "\n";
        EXPECT_LE(cost * 10, (display + status) * 4) << preset;
        // The check and the exposition read everything only when told to.
        for (const char *mode : { "--check", "--prometheus" })
        {
            EXPECT_EQ(RequestCount(RunReport(sim, { mode, "--full" }).result.trace), cost) << mode;
            EXPECT_LT(MpiRequests(RunReport(sim, { mode }).result.trace) * 4, MpiRequests(report.result.trace)) << mode;
        }
    }
}

// The large preset, and the same with more bare disks in more enclosures
// of 24 slots.
std::string LargeTopology(unsigned moreBareDisks)
{
    Json topology = Json::parse(ReadFile(std::string(QEVSIM_PRESETS) + "/large.json"));
    Json &enclosures = topology["adapters"][0]["enclosures"];
    unsigned handle = 0;
    for (const Json &enclosure : enclosures)
    {
        handle = std::max(handle, enclosure["handle"].get<unsigned>());
    }
    while (moreBareDisks != 0)
    {
        const unsigned disks = std::min(moreBareDisks, 24u);
        enclosures.push_back({ { "handle", ++handle }, { "slots", 24 }, { "disks", disks } });
        moreBareDisks -= disks;
    }
    return topology.dump();
}

// The check and the exposition read the RAID configuration alone: what
// they cost does not grow with the bare disks, and they send them nothing.
TEST(ReportRequests, TheRaidReadingDoesNotGrowWithBareDisks)
{
    SimController large = SimController::FromJson(LargeTopology(0));
    SimController larger = SimController::FromJson(LargeTopology(500));
    for (const char *mode : { "--check", "--prometheus" })
    {
        SCOPED_TRACE(mode);
        ReportRun small = RunReport(large, { mode });
        ReportRun big = RunReport(larger, { mode });
        EXPECT_EQ(small.result.run.status, 0) << small.result.run.out;
        EXPECT_EQ(big.result.run.status, 0) << big.result.run.out;
        const size_t requests = MpiRequests(small.result.trace);
        std::cout << mode << " on large: " << requests << " MPI requests\n";
        EXPECT_EQ(MpiRequests(big.result.trace), requests);
        // No SCSI command, no SATA passthrough, no mapping walk of the devices.
        for (const std::string &kind : RequestKinds(big.result.trace))
        {
            EXPECT_TRUE(kind.find("SCSI_IO") == std::string::npos && kind.find("SATA") == std::string::npos)
                << kind;
        }
        // Two MPI requests a controller, volume or disk read (a page's
        // header and its current values), at most: 10 a controller, 4 a
        // volume, 4 a member or hot spare, twice over.
        EXPECT_LE(requests, 2u * (10 + 4 * 4 + 4 * 13));
    }
}

// The same bound on every controller with volumes and disks.
TEST(ReportRequests, TheRaidReadingCostsAtMostTwiceTenPerControllerFourPerVolumeAndDisk)
{
    const struct
    {
        const char *preset;
        unsigned controllers, volumes, disks;   // disks: members and hot spares
    } cases[] = {
        { "default", 1, 1, 3 },
        { "showcase", 1, 5, 17 },
        { "many-devices", 1, 1, 3 },
        { "two-adapters", 2, 0, 0 },
        { "large", 1, 4, 13 },
    };
    for (const auto &c : cases)
    {
        SimController sim = SimController::FromPreset(c.preset);
        for (const char *mode : { "--check", "--prometheus" })
        {
            ReportRun run = RunReport(sim, { mode });
            EXPECT_LE(MpiRequests(run.result.trace), 2u * (10 * c.controllers + 4 * c.volumes + 4 * c.disks))
                << c.preset << " " << mode;
        }
    }
}

}  // namespace

#endif
