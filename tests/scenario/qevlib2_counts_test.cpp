// What discovery costs on a large controller, counted in the simulator's
// trace and derived from the topology the simulator holds: the probes of
// every node, the pages, mapping queries and SCSI commands of every
// device discovery considers, the walks over the RAID physical disks, and
// the BIOS image read in 64 KiB pieces.
#include "sim_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(QEVLIB2_PROBE)

namespace {

using Json = nlohmann::json;

unsigned long long JsonNum(const Json &value)
{
    return value.is_string() ? std::stoull(value.get<std::string>(), nullptr, 0) : value.get<unsigned long long>();
}

std::string Hex4(unsigned long long value)
{
    char text[16];
    snprintf(text, sizeof text, "0x%04llx", value);
    return text;
}

size_t Count(const std::vector<std::string> &lines, const std::vector<std::string> &parts)
{
    return std::count_if(lines.begin(), lines.end(), [&](const std::string &line) {
        for (const std::string &part : parts)
        {
            if (line.find(part) == std::string::npos)
            {
                return false;
            }
        }
        return true;
    });
}

// The topology of one adapter as discovery sees it.
struct Adapter
{
    std::string prefix;                        // "adapter=N "
    std::set<unsigned> sasDevices;             // every handle with a SAS device page
    std::set<unsigned> disks;                  // disks the host sees
    std::set<unsigned> processors;             // enclosure processors
    std::map<unsigned, bool> beyond32Bits;     // disk: its last block's address needs READ CAPACITY(16)
    std::vector<unsigned> raidDiskNumbers;     // members and hot spares, ascending
    std::map<unsigned, unsigned> raidDiskOfHandle;  // device handle to its position in that order
    std::vector<unsigned> listedVolumes;       // volumes the host sees as devices
    unsigned long long biosImageSize = 0;
};

Adapter ReadAdapter(const Json &a)
{
    Adapter r;
    r.prefix = "adapter=" + std::to_string(JsonNum(a["number"])) + " ";
    r.biosImageSize = JsonNum(a["firmware"]["biosImageSize"]);
    std::map<std::string, unsigned> bySlot;
    std::map<unsigned, unsigned> numberOfHandle;
    for (const Json &d : a["disks"])
    {
        bySlot[std::to_string(JsonNum(d["enclosure"])) + ":" + std::to_string(JsonNum(d["slot"]))] =
            static_cast<unsigned>(JsonNum(d["handle"]));
    }
    auto handleOf = [&](const Json &name) {
        return name.is_string() && name.get<std::string>().find(':') != std::string::npos
                   ? bySlot.at(name.get<std::string>())
                   : static_cast<unsigned>(JsonNum(name));
    };
    for (const Json &v : a["volumes"])
    {
        for (const Json &m : v["members"])
        {
            numberOfHandle[handleOf(m["disk"])] = static_cast<unsigned>(JsonNum(m["number"]));
        }
        const unsigned flags = static_cast<unsigned>(JsonNum(v["statusFlags"]));
        const std::string state = v["state"].get<std::string>();
        if ((flags & 0x5) == 0x1 && state != "missing" && state != "failed")
        {
            r.listedVolumes.push_back(static_cast<unsigned>(JsonNum(v["handle"])));
        }
    }
    for (const Json &s : a["hotSpares"])
    {
        numberOfHandle[handleOf(s["disk"])] = static_cast<unsigned>(JsonNum(s["number"]));
    }
    for (const auto &entry : numberOfHandle)
    {
        r.raidDiskNumbers.push_back(entry.second);
    }
    std::sort(r.raidDiskNumbers.begin(), r.raidDiskNumbers.end());
    for (const auto &entry : numberOfHandle)
    {
        r.raidDiskOfHandle[entry.first] = static_cast<unsigned>(
            std::find(r.raidDiskNumbers.begin(), r.raidDiskNumbers.end(), entry.second) - r.raidDiskNumbers.begin());
    }
    for (const Json &d : a["disks"])
    {
        const unsigned handle = static_cast<unsigned>(JsonNum(d["handle"]));
        r.sasDevices.insert(handle);
        if (JsonNum(d["accessStatus"]) != 7 && !numberOfHandle.count(handle))
        {
            r.disks.insert(handle);
            r.beyond32Bits[handle] = JsonNum(d["blocks"]) - 1 >= 0xFFFFFFFFull;
        }
    }
    for (const Json &e : a["enclosures"])
    {
        if (e["processor"].get<bool>())
        {
            const unsigned handle = static_cast<unsigned>(JsonNum(e["processorHandle"]));
            r.sasDevices.insert(handle);
            r.processors.insert(handle);
        }
    }
    return r;
}

TEST(QevLib2Counts, DiscoveryOfTheLargeControllerCostsWhatItsTopologyImplies)
{
    SimController controller = SimController::FromPreset("large");
    const Json state = Json::parse(ReadFile(controller.StatePath()));
    SimRunResult r = controller.Program({ QEVLIB2_PROBE, "discover" });
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_NE(r.run.out.find("discovery status=0x0 adapters=" + std::to_string(state["adapters"].size()) + "\n"),
              std::string::npos)
        << r.run.out;
    const std::vector<std::string> all = TraceLines(r.trace);

    // Discovery is everything before the first adapter record reads the
    // BIOS image.
    auto firstUpload = std::find_if(all.begin(), all.end(), [](const std::string &line) {
        return line.find(" function=FW_UPLOAD ") != std::string::npos;
    });
    ASSERT_NE(firstUpload, all.end());
    const std::vector<std::string> discovery(all.begin(), firstUpload);

    // 255 probes on each node of the family that exists, none elsewhere.
    std::set<std::string> nodes;
    for (const Json &node : state["nodes"])
    {
        nodes.insert(node.get<std::string>());
    }
    for (const char *node : { "/dev/qev2ctl_wd", "/dev/qev2ctl", "/dev/kuvractl", "/dev/qev3ctl" })
    {
        const bool probed = nodes.count(node) && std::string(node) != "/dev/qev2ctl" &&
                            std::string(node) != "/dev/kuvractl";
        EXPECT_EQ(Count(discovery, { "ioctl " + std::string(node) + " IOC_INFO " }), probed ? 255u : 0u) << node;
    }

    for (const Json &a : state["adapters"])
    {
        const Adapter t = ReadAdapter(a);
        std::vector<std::string> lines;
        for (const std::string &line : discovery)
        {
            if (line.find(t.prefix) != std::string::npos)
            {
                lines.push_back(line);
            }
        }
        const std::string sasPage = "action=READ_CURRENT type=0x0f number=0 ext=0x12 address=0x";
        const std::string pdPage0 = "action=READ_CURRENT type=0x0a number=0 ext=0x00 address=0x";

        // The SAS device walk reads every device's page once and ends on
        // the header that finds no further device.
        EXPECT_EQ(Count(lines, { sasPage + "0000" }), t.sasDevices.size());
        EXPECT_EQ(Count(lines, { "action=HEADER type=0x0f number=0 ext=0x12 address=0x0000" }),
                  t.sasDevices.size() + 1);

        // Per device considered: one SAS device page by handle, one
        // mapping query, and its SCSI commands in order.
        std::set<unsigned> considered = t.disks;
        considered.insert(t.processors.begin(), t.processors.end());
        for (unsigned handle : considered)
        {
            const std::string h = Hex4(handle);
            EXPECT_EQ(Count(lines, { sasPage + "2000" + h.substr(2) + " " }), 1u) << h;
            EXPECT_EQ(Count(lines, { " MAPPING ", "handle=" + h + " bus=0xffffffff target=0xffffffff ->" }), 1u)
                << h;
            std::vector<std::string> cdbs;
            for (const std::string &line : lines)
            {
                const std::string key = "function=SCSI_IO handle=" + h + " cdb=";
                size_t at = line.find(key);
                if (at != std::string::npos)
                {
                    at += key.size();
                    cdbs.push_back(line.substr(at, line.find(' ', at) - at));
                }
            }
            std::vector<std::string> expected = { "12000000ff00", "12018000ff00" };
            if (t.disks.count(handle))
            {
                expected.insert(expected.end(), { "12018300ff00", "25000000000000000000" });
                if (t.beyond32Bits.at(handle))
                {
                    expected.push_back("9e100000000000000000000000200000");
                }
                expected.insert(expected.end(), { "12010000ff00", "1201b100ff00" });
            }
            else
            {
                expected.push_back("12010000ff00");
            }
            EXPECT_EQ(cdbs, expected) << h;
        }
        // A volume has no SAS device page.
        for (unsigned handle : t.listedVolumes)
        {
            EXPECT_EQ(Count(lines, { sasPage + "2000" + Hex4(handle).substr(2) + " " }), 0u) << Hex4(handle);
        }

        // Walks over the RAID physical disks, each reading the disks in
        // number order: one per device considered (a RAID disk's walk
        // stops at its own page), the hot-spare scan, and the filter's
        // walk per listed device.
        const size_t raidDisks = t.raidDiskNumbers.size();
        size_t walkReads = considered.size() * raidDisks + raidDisks +
                           (considered.size() + t.listedVolumes.size()) * raidDisks;
        for (const auto &entry : t.raidDiskOfHandle)
        {
            walkReads += entry.second + 1;
        }
        EXPECT_EQ(Count(lines, { pdPage0 + "000000" }), walkReads);

        // The probe reads the adapter's record once: the size query, then
        // the image in 64 KiB pieces.
        const size_t pieces = static_cast<size_t>((t.biosImageSize + 0xFFFF) / 0x10000);
        EXPECT_EQ(Count(all, { t.prefix, " function=FW_UPLOAD image=0x02 " }), t.biosImageSize ? 1 + pieces : 1u);
        EXPECT_EQ(Count(all, { t.prefix, " function=FW_UPLOAD image=0x02 offset=0x00000000 size=0x00000000 " }),
                  1u);
    }
}

}  // namespace

#endif
