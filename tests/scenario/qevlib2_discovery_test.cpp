// Discovery against the simulated controller: the records the library's
// public entry points hand out, held against the simulated topology (the
// state file qevsim writes holds every fact with its defaults filled in),
// and the requests discovery sends, read from the simulator's trace.
#include "probe_records.h"
#include "sim_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(QEVLIB2_PROBE)

namespace {

using Json = nlohmann::json;

// Each test starts from one of these: RunDiscovery starts a simulated controller, runs the probe
// program's discover command against it once, and returns the probe's output, the request trace
// and the topology together. The tests then compare the two sides, either records parsed from the
// output against values in the state, or trace lines against the requests expected. Nothing is
// shared between tests, since every run builds its own simulator.
struct ProbeRun
{
    ProcessResult run;
    std::vector<std::string> trace;  // lines, the MPI record layout name made neutral
    Json state;                      // the topology as the simulator holds it
};

// Base 0 lets the prefix pick the radix, so "0x0300" gives 768 and "68" gives 68, while a leading
// zero alone would mean octal. Text that doesn't start with a number throws, which fails the
// running test.
unsigned long long Num(const std::string &text)
{
    return std::stoull(text, nullptr, 0);
}

// Topology values may be JSON numbers or strings such as "0x0325"; both forms end up as the same
// integer, so they compare directly with a probe field passed through Num.
unsigned long long JsonNum(const Json &value)
{
    return value.is_string() ? Num(value.get<std::string>()) : value.get<unsigned long long>();
}

// The argument is a preset name, or the topology's JSON text when isTopology is true. The
// simulator is local to this call, so whatever a test needs later must be in the result.
ProbeRun RunDiscovery(const std::string &presetOrTopology, bool isTopology = false)
{
    ProbeRun result;
    SimController sim =
        isTopology ? SimController::FromJson(presetOrTopology) : SimController::FromPreset(presetOrTopology);
    // Read before the probe runs, so the expectations come from the topology discovery started
    // with.
    result.state = Json::parse(ReadFile(sim.StatePath()));

    SimRunResult run = sim.Program({ QEVLIB2_PROBE, "discover" });
    result.run = run.run;
    for (std::string line : TraceLines(run.trace))
    {
        for (const char *layout : { " MPI32 ", " MPI64 " })
        {
            size_t at = line.find(layout);
            if (at != std::string::npos)
            {
                // Both layout names are 7 characters long with their surrounding spaces. Putting
                // the spaces back keeps the other fields in place, so one expected trace serves
                // either layout.
                line.replace(at, 7, " MPI ");
            }
        }
        result.trace.push_back(line);
    }
    return result;
}

// Counts matching lines, not occurrences. The match is a plain substring, so text ending in
// "adapter=" covers every adapter number.
size_t CountContaining(const std::vector<std::string> &trace, const std::string &text)
{
    size_t n = 0;
    for (const std::string &line : trace)
    {
        n += line.find(text) != std::string::npos;
    }
    return n;
}

// "8.15.1.0" as the BIOS image carries it: code revision 8.15, then 1, 0.
unsigned long long DottedVersion(const std::string &text)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
    return (a << 24) | (b << 16) | (c << 8) | d;
}

TEST(QevLib2Discovery, AdapterRecordFollowsTheDriverAndTheFirmware)
{
    ProbeRun r = RunDiscovery("default");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    std::vector<ProbeRecord> adapters = ProbeRecords(r.run.out, "adapter");
    // Fatal on a mismatch, so that indexing the first record below can't run on an empty list.
    ASSERT_EQ(adapters.size(), r.state["adapters"].size());

    const Json &a = r.state["adapters"][0];
    const ProbeRecord &rec = adapters[0];
    EXPECT_EQ(rec.at("status"), "0x0");
    EXPECT_EQ(Num(rec.at("handle")), 0x01000001u);
    EXPECT_EQ(rec.at("description"), ProbeQuoted("SAS Host " + std::to_string(JsonNum(a["number"]))));
    EXPECT_EQ(Num(rec.at("deviceid")), JsonNum(a["pci"]["deviceId"]));
    EXPECT_EQ(Num(rec.at("revision")), JsonNum(a["pci"]["revision"]));
    EXPECT_EQ(Num(rec.at("ssvendorid")), JsonNum(a["pci"]["subsystemVendorId"]));
    EXPECT_EQ(Num(rec.at("ssdeviceid")), JsonNum(a["pci"]["subsystemDeviceId"]));
    // The expected packing has the bus from bit 8 up, the function in bits 5 to 7 and the device
    // in bits 0 to 4: bus 3, function 1, device 2 gives 0x322. The usual PCI devfn byte has device
    // and function the other way round.
    EXPECT_EQ(Num(rec.at("pci")), (JsonNum(a["pci"]["bus"]) << 8) | (JsonNum(a["pci"]["function"]) << 5) |
                                      JsonNum(a["pci"]["device"]));
    EXPECT_EQ(rec.at("driver"), ProbeQuoted(a["driver"]["version"].get<std::string>()));
    EXPECT_EQ(Num(rec.at("hostid")), JsonNum(a["driver"]["hostScsiId"]));
    EXPECT_EQ(Num(rec.at("type")), JsonNum(a["driver"]["adapterType"]));
    EXPECT_EQ(Num(rec.at("mpiversion")), JsonNum(a["driver"]["mpiVersion"]));
    EXPECT_EQ(Num(rec.at("bios")), DottedVersion(a["firmware"]["biosVersion"].get<std::string>()));
    EXPECT_EQ(Num(rec.at("msgversion")), JsonNum(a["firmware"]["msgVersion"]));
    EXPECT_EQ(Num(rec.at("productid")), JsonNum(a["firmware"]["productId"]));
    EXPECT_EQ(rec.at("factslength"), "68");
    // Two conditions must hold together: capability bit 0x1000 set and flag bit 0x40 clear. An
    // adapter with the capability but with 0x40 set is expected to report "0".
    const bool ir = (JsonNum(a["firmware"]["capabilities"]) & 0x1000) &&
                    !(JsonNum(a["settings"]["ioUnit1Flags"]) & 0x40);
    EXPECT_EQ(rec.at("ir"), ir ? "1" : "0");
    // The power and PCIe fields are filled only for an adapter whose IOC
    // FACTS failed at discovery.
    EXPECT_EQ(rec.at("pciewidth"), "0");
}

TEST(QevLib2Discovery, OnlyAdmittedNodesAndFamiliesAreKeptAndNumberedInOrder)
{
    // A SAS2 part and an unlisted ID are dropped; the SAS2 node is never
    // opened under the command layer's flags; numbers may have gaps.
    ProbeRun r = RunDiscovery(R"({ "adapters": [
        { "node": "/dev/qev2ctl_wd", "number": 0, "pci": { "deviceId": "0x0211" } },
        { "node": "/dev/qev2ctl_wd", "number": 3, "pci": { "deviceId": "0x0325" } },
        { "node": "/dev/qev2ctl", "number": 0, "pci": { "deviceId": "0x0300" } },
        { "node": "/dev/qev3ctl", "number": 1, "pci": { "deviceId": "0x7777" } },
        { "node": "/dev/qev3ctl", "number": 4, "pci": { "deviceId": "0x0304" },
          "firmware": { "capabilities": "0x00000000" } } ] })", true);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    // The closing newline is part of the match, so a count such as 20 can't pass for 2.
    EXPECT_NE(r.run.out.find("discovery status=0x0 adapters=2\n"), std::string::npos) << r.run.out;
    std::vector<ProbeRecord> adapters = ProbeRecords(r.run.out, "adapter");
    ASSERT_EQ(adapters.size(), 2u);
    // Handles count the adapters kept, not the driver's numbers: adapter 3 gets 1 and adapter 4
    // gets 2, and the dropped entries use up none.
    EXPECT_EQ(Num(adapters[0].at("handle")), 0x01000001u);
    EXPECT_EQ(adapters[0].at("description"), ProbeQuoted("SAS Host 3"));
    EXPECT_EQ(Num(adapters[0].at("deviceid")), 0x0325u);
    EXPECT_EQ(adapters[0].at("name"), ProbeQuoted("QEV3308"));
    EXPECT_EQ(adapters[0].at("ir"), "1");
    EXPECT_EQ(Num(adapters[1].at("handle")), 0x01000002u);
    EXPECT_EQ(adapters[1].at("description"), ProbeQuoted("SAS Host 4"));
    EXPECT_EQ(adapters[1].at("name"), ProbeQuoted("QEV3108"));
    // The topology clears this adapter's capabilities, while the first one keeps the defaults and
    // reports "1".
    EXPECT_EQ(adapters[1].at("ir"), "0");

    // 255 probes on each node that is opened, none elsewhere.
    EXPECT_EQ(CountContaining(r.trace, "ioctl /dev/qev2ctl_wd IOC_INFO adapter="), 255u);
    EXPECT_EQ(CountContaining(r.trace, "ioctl /dev/qev3ctl IOC_INFO adapter="), 255u);
    // The space after the node name matters: without it the text would also match the
    // /dev/qev2ctl_wd lines.
    EXPECT_EQ(CountContaining(r.trace, "ioctl /dev/qev2ctl IOC_INFO"), 0u);
    EXPECT_EQ(CountContaining(r.trace, "open /dev/qev2ctl\n") + CountContaining(r.trace, "/dev/kuvractl"), 0u);
    // Every node opened is closed again.
    for (const char *node : { "/dev/qev2ctl_wd", "/dev/qev3ctl" })
    {
        size_t opens = 0, closes = 0;
        for (const std::string &line : r.trace)
        {
            // Whole-line equality leaves out opens that carry a fail= suffix, which have no
            // descriptor to close.
            opens += line == std::string("open ") + node;
            closes += line == std::string("close ") + node;
        }
        EXPECT_EQ(opens, closes) << node;
    }
}

TEST(QevLib2Discovery, NoAdapterMeansDiscoveryFailed)
{
    ProbeRun r = RunDiscovery("no-adapter");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    // A failed discovery shows up in the printed status, while the probe itself still exits with
    // 0.
    EXPECT_NE(r.run.out.find("discovery status=0x1 adapters=0\n"), std::string::npos) << r.run.out;
}

TEST(QevLib2Discovery, TwoAdaptersAreNumberedBeforeAnyOfTheirObjects)
{
    ProbeRun r = RunDiscovery("two-adapters");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    std::vector<ProbeRecord> adapters = ProbeRecords(r.run.out, "adapter");
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(Num(adapters[0].at("handle")), 0x01000001u);
    EXPECT_EQ(Num(adapters[1].at("handle")), 0x01000002u);
    EXPECT_EQ(adapters[0].at("description"), ProbeQuoted("SAS Host 0"));
    EXPECT_EQ(adapters[1].at("description"), ProbeQuoted("SAS Host 2"));
    for (const ProbeRecord &device : ProbeRecords(r.run.out, "device"))
    {
        // The low 24 bits hold the running number. The two adapters take 1 and 2, so a device
        // numbered below 3 would mean objects were added before the second adapter.
        EXPECT_GE(Num(device.at("handle")) & 0x00FFFFFFu, 3u);
    }
}

TEST(QevLib2Discovery, BiosImageIsReadWholeIn64KiBPieces)
{
    for (const char *preset : { "default", "large" })
    {
        ProbeRun r = RunDiscovery(preset);
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        const unsigned long long imageSize = JsonNum(r.state["adapters"][0]["firmware"]["biosImageSize"]);
        std::vector<std::string> expected;
        char line[160];
        // A request of size zero at offset 0 is expected ahead of the pieces that carry data.
        snprintf(line, sizeof line, "function=FW_UPLOAD image=0x02 offset=0x%08x size=0x%08x", 0u, 0u);
        expected.push_back(line);
        for (unsigned long long offset = 0; offset < imageSize; offset += 0x10000)
        {
            // The last piece is cut to what remains: an image of 0x18000 bytes needs 0x10000 at
            // offset 0 and 0x8000 at offset 0x10000. An exact multiple of 64 KiB gets no empty
            // piece at the end.
            unsigned long long piece = imageSize - offset < 0x10000 ? imageSize - offset : 0x10000;
            snprintf(line, sizeof line, "function=FW_UPLOAD image=0x02 offset=0x%08llx size=0x%08llx", offset, piece);
            expected.push_back(line);
        }
        std::vector<std::string> uploads;
        for (const std::string &t : r.trace)
        {
            size_t at = t.find("function=FW_UPLOAD");
            // The space after the number keeps adapter 1 from matching adapter 10.
            if (at != std::string::npos && t.find("adapter=" + std::to_string(JsonNum(r.state["adapters"][0]["number"])) + " ") != std::string::npos)
            {
                // Zero padding to eight digits gives the expected lines one length, so cutting to
                // the first one's size drops the status and transfer fields that follow.
                uploads.push_back(t.substr(at, expected[0].size()));
            }
        }
        // The probe reads every adapter's record once; the first adapter's
        // uploads come first.
        ASSERT_GE(uploads.size(), expected.size()) << preset;
        // The count was checked just above, so this can only shorten the list, never pad it with
        // empty strings.
        uploads.resize(expected.size());
        EXPECT_EQ(uploads, expected) << preset;
    }
}

TEST(QevLib2Discovery, RequestsOfASmallAdapterAreExactlyThoseDiscoveryPrescribes)
{
    // One adapter without IR and without devices: the node is probed, the
    // adapter gets its IOC FACTS, the SAS device walk ends at once, and its
    // record reads the BIOS image.
    ProbeRun r = RunDiscovery(R"({ "adapters": [ { "number": 0,
        "firmware": { "capabilities": "0x00000000", "biosImageSize": 65536 } } ] })", true);
    ASSERT_EQ(r.run.status, 0) << r.run.err;

    // The order shows the nesting: IOC FACTS goes through a second open of the node as soon as
    // adapter 0 answers, while the probing descriptor is still open and before adapter 1 is tried.
    std::vector<std::string> expected = {
        "open /dev/qev2ctl_wd fail=ENOENT",
        "open /dev/qev3ctl",
        "ioctl /dev/qev3ctl IOC_INFO adapter=0 ok",
        "open /dev/qev3ctl",
        "ioctl /dev/qev3ctl MPI adapter=0 function=IOC_FACTS status=0x0000 loginfo=0x00000000 reply=68 out=0 in=0 sense=0 ok",
        "close /dev/qev3ctl",
    };
    // Numbers 1 to 254, which with adapter 0 above make the 255 probes per node.
    for (int n = 1; n < 255; n++)
    {
        expected.push_back("ioctl /dev/qev3ctl IOC_INFO adapter=" + std::to_string(n) + " fail=ENODEV");
    }
    // The first close ends the probing. After it each request has its own open and close, and the
    // 65536-byte image fits a single piece of 0x00010000.
    const std::vector<std::string> rest = {
        "close /dev/qev3ctl",
        "open /dev/qev3ctl",
        "ioctl /dev/qev3ctl MPI adapter=0 function=CONFIG action=HEADER type=0x0f number=0 ext=0x12 address=0x0000ffff status=0x0022 loginfo=0x00000000 reply=24 out=0 in=0 sense=0 ok",
        "close /dev/qev3ctl",
        "open /dev/qev3ctl",
        "ioctl /dev/qev3ctl MPI adapter=0 function=FW_UPLOAD image=0x02 offset=0x00000000 size=0x00000000 status=0x0000 loginfo=0x00000000 reply=24 out=0 in=0 sense=0 ok",
        "close /dev/qev3ctl",
        "open /dev/qev3ctl",
        "ioctl /dev/qev3ctl MPI adapter=0 function=FW_UPLOAD image=0x02 offset=0x00000000 size=0x00010000 status=0x0000 loginfo=0x00000000 reply=24 out=0 in=65536 sense=0 ok",
        "close /dev/qev3ctl",
        // The probe's own IOC FACTS request through the public entry point.
        "open /dev/qev3ctl",
        "ioctl /dev/qev3ctl MPI adapter=0 function=IOC_FACTS status=0x0000 loginfo=0x00000000 reply=68 out=0 in=0 sense=0 ok",
        "close /dev/qev3ctl",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    // Comparing the whole list makes an extra, missing or reordered request fail, even one that
    // changes no record.
    EXPECT_EQ(r.trace, expected);
}

}  // namespace

#endif
