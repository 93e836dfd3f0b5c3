// CREATE end to end: an administrator creates a volume, and the next runs
// of DISPLAY and STATUS see it; the trace shows the creation structure as
// the firmware received it.
#include "create_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

// Little-endian bytes in the trace's hexadecimal.
std::string Le(uint64_t value, int bytes)
{
    std::string hex;
    for (int i = 0; i < bytes; i++)
    {
        char two[3];
        snprintf(two, sizeof two, "%02x", (unsigned)((value >> (8 * i)) & 0xFF));
        hex += two;
    }
    return hex;
}

struct Member
{
    int map;
    int handle;
};

// The volume-creation structure CREATE asks for: background and low-level
// initialisation with the firmware's default settings, no stripe size.
std::string CreationStructure(int type, uint64_t maxLba, const std::string &name, const std::vector<Member> &members)
{
    std::string hex = Le(members.size(), 1) + Le(type, 1) + Le(0, 2) + Le(0x80000006, 4) + Le(0, 4) + Le(0, 1) +
                      Le(0, 1) + Le(0, 2) + Le(maxLba, 8) + Le(0, 4);
    for (size_t i = 0; i < 16; i++)
    {
        hex += Le(i < name.size() ? (unsigned char)name[i] : 0, 1);
    }
    for (const Member &m : members)
    {
        hex += Le(0, 1) + Le(m.map, 1) + Le(m.handle, 2);
    }
    return hex;
}

// The creation request of a run's trace: its data word and its data.
std::pair<std::string, std::string> CreationSent(const std::string &trace)
{
    for (const std::string &line : TraceLines(trace, "ioctl"))
    {
        if (line.find(" function=RAID_ACTION action=0x02 ") == std::string::npos)
        {
            continue;
        }
        auto field = [&line](const std::string &name) {
            size_t at = line.find(" " + name + "=");
            if (at == std::string::npos)
            {
                return std::string("<no " + name + ">");
            }
            at += name.size() + 2;
            return line.substr(at, line.find(' ', at) - at);
        };
        return { field("word"), field("data") };
    }
    return { "<no creation>", "" };
}

const std::string kCreated = kPleaseWait + "KELDRU: Volume created successfully.\n" + Completed("CREATE");

std::string Topology(const std::string &adapter)
{
    return R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 8, "processor": false}], )" + adapter + "}]}";
}

// The volume section of DISPLAY for one new volume (handle 0x140) of
// members in enclosure 1; the PI lines come on a controller with PI.
std::string VolumeSection(const std::string &name, const std::string &level, const std::string &megabytes,
                          const std::vector<int> &slots, const std::string &piLines = "")
{
    std::string text = "IR volume 1\n" + Field("Volume ID", "320") + piLines;
    if (!name.empty())
    {
        text += Field("Volume Name", name);
    }
    text += Field("Status of volume", "Okay (OKY)") + Field("Volume wwid", "5f1e7b0000000140") +
            Field("RAID level", level) + Field("Size (in MB)", megabytes) +
            "  Physical hard disks                     :\n";
    for (size_t i = 0; i < slots.size(); i++)
    {
        text += Field("PHY[" + std::to_string(i) + "] Enclosure#/Slot#", "1:" + std::to_string(slots[i]));
    }
    return text;
}

std::string StatusHead()
{
    return Banner() + "Background command progress status for controller 0...\nIR Volume 1\n" +
           Field("Volume ID", "320");
}

std::string StatusFlags()
{
    return Field("Volume status", "Enabled") + Field("Volume state", "Optimal") +
           Field("Volume wwid", "5f1e7b0000000140") + Field("Physical disk I/Os", "Not quiesced");
}

// The administrator's story: a RAID1 of the two 1 TB disks at 1:0 and
// 1:1, answering both questions; DISPLAY then shows it at its largest
// size, STATUS its background initialisation until it has finished.
TEST(CreateVolumes, MirrorOfTwoDisksAsked)
{
    SimController sim = SimController::FromJson(Topology(R"("disks": 4)"));
    ProcessOptions options;
    options.input = "yes\nno\n";
    SimRunResult r = sim.Keldru(Args({ "raid1", "max", "1:0", "1:1" }), options);
    EXPECT_EQ(r.run.out, Banner() + kWarning + kProceed + kLastChance + kCreated);
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(CreationSent(r.trace),
              std::make_pair(std::string("0x00000000"), CreationStructure(2, 0, "", { { 1, 0x09 }, { 2, 0x0a } })));
    EXPECT_EQ(ChangingRequests(r.trace).size(), 1u);

    SimRunResult display = sim.Keldru({ "0", "display" });
    EXPECT_EQ(SectionOf(display.run.out, "IR Volume information"), VolumeSection("", "RAID1", "952720", { 0, 1 }));

    const std::string total = "1951171875";
    EXPECT_EQ(sim.Keldru({ "0", "status" }).run.out,
              StatusHead() + Field("Current operation", "Background Init") + StatusFlags() +
                  Field("Volume size (in sectors)", total) + Field("Number of remaining sectors", total) +
                  Field("Percentage complete", "0.00%") + Completed("STATUS"));
    // 131072 blocks a second: done within 15000 seconds.
    sim.Advance(15000);
    EXPECT_EQ(sim.Keldru({ "0", "status" }).run.out,
              StatusHead() + Field("Current operation", "None") + StatusFlags() + Completed("STATUS"));
}

// A volume name is bytes: a name of 0xFF 0xFE reaches the firmware as it
// is, the state keeps it (as bytes, {"hex": "fffe"}), and DISPLAY of the
// next run shows what the firmware stored.
TEST(CreateVolumes, ANameOfAnyBytes)
{
    SimController sim = SimController::FromJson(Topology(R"("disks": 4)"));
    const std::string name = "\xff\xfe";
    SimRunResult r = sim.Keldru(Args({ "raid1", "max", "1:0", "1:1", name, "noprompt" }));
    EXPECT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_EQ(CreationSent(r.trace).second, CreationStructure(2, 0, name, { { 1, 0x09 }, { 2, 0x0a } }));
    EXPECT_NE(sim.Tool({ "show" }).out.find("\"name\": {\n"), std::string::npos);
    EXPECT_NE(sim.Tool({ "show" }).out.find("\"hex\": \"fffe\""), std::string::npos);

    SimRunResult display = sim.Keldru({ "0", "display" });
    EXPECT_EQ(display.run.status, 0);
    EXPECT_EQ(SectionOf(display.run.out, "IR Volume information"), VolumeSection(name, "RAID1", "952720", { 0, 1 }));
}

struct StoryCase
{
    const char *name;
    std::string adapter;
    std::vector<std::string> words;   // after "0 create", noprompt added
    std::string data;                 // the creation structure sent
    std::string word;                 // the action data word sent
    std::string volume;               // DISPLAY's volume section after it
    std::string operation;            // STATUS's current operation after it
};

// Each kind of volume CREATE makes, run with noprompt: the structure the
// firmware received, the volume DISPLAY shows next, and whether STATUS
// sees a background initialisation (a stripe has none).
TEST(CreateVolumes, EachKindOfVolume)
{
    const StoryCase cases[] = {
        { "RAID0 of two disks", R"("disks": 2)", { "raid0", "max", "1:0", "1:1" },
          CreationStructure(0, 0, "", { { 0, 0x09 }, { 1, 0x0a } }), "0x00000000",
          VolumeSection("", "RAID0", "1905441", { 0, 1 }), "None" },
        { "RAID1E of three disks", R"("disks": 3)", { "RAID1E", "max", "1:0", "1:1", "1:2" },
          CreationStructure(1, 0, "", { { 0, 0x09 }, { 1, 0x0a }, { 2, 0x0b } }), "0x00000000",
          VolumeSection("", "RAID1E", "1429080", { 0, 1, 2 }), "Background Init" },
        // Manufacturing page 10 asks for even RAID1E volumes to be shown
        // as RAID10.
        { "RAID10 of four disks", R"("settings": {"genericFlags0": "0x00000004"}, "disks": 4)",
          { "raid10", "max", "1:0", "1:1", "1:2", "1:3" },
          CreationStructure(1, 0, "", { { 0, 0x09 }, { 1, 0x0a }, { 2, 0x0b }, { 3, 0x0c } }), "0x00000000",
          VolumeSection("", "RAID10", "1905441", { 0, 1, 2, 3 }), "Background Init" },
        // 1000 MB: the last block 1000 x 2048 - 1, in the disks' blocks.
        { "sized, 512-byte blocks", R"("disks": 2)", { "raid1", "1000", "1:0", "1:1" },
          CreationStructure(2, 2047999, "", { { 1, 0x09 }, { 2, 0x0a } }), "0x00000000",
          VolumeSection("", "RAID1", "1000", { 0, 1 }), "Background Init" },
        { "sized, 4096-byte blocks", R"("disks": [{"slot": 0, "blockSize": 4096}, {"slot": 1, "blockSize": 4096}])",
          { "raid1", "1000", "1:0", "1:1" },
          CreationStructure(2, 255999, "", { { 1, 0x09 }, { 2, 0x0a } }), "0x00000000",
          VolumeSection("", "RAID1", "1000", { 0, 1 }), "Background Init" },
        { "0x10 is 16 MB", R"("disks": 2)", { "raid0", "0x10", "1:1", "1:0" },
          CreationStructure(0, 32767, "", { { 0, 0x0a }, { 1, 0x09 } }), "0x00000000",
          VolumeSection("", "RAID0", "16", { 1, 0 }), "None" },
        { "named", R"("disks": 2)", { "raid1", "max", "1:0", "1:1", "ABCDEFGHIJKLMNO" },
          CreationStructure(2, 0, "ABCDEFGHIJKLMNO", { { 1, 0x09 }, { 2, 0x0a } }), "0x00000000",
          VolumeSection("ABCDEFGHIJKLMNO", "RAID1", "952720", { 0, 1 }), "Background Init" },
        { "with protection information", R"("settings": {"genericFlags0": "0x00000100"},
              "disks": [{"slot": 0, "piCapable": true}, {"slot": 1, "piCapable": true}])",
          { "raid1", "max", "1:0", "1:1", "data", "enablepi" },
          CreationStructure(2, 0, "data", { { 1, 0x09 }, { 2, 0x0a } }), "0x80000000",
          VolumeSection("data", "RAID1", "952720", { 0, 1 },
                        Field("PI Supported", "Yes") + Field("PI Enabled", "Yes")), "Background Init" },
        // Manufacturing page 4 lets solid-state disks mix SAS and SATA.
        { "solid-state SAS with SATA", R"("settings": {"manufacturing4Flags": "0x00008000"},
              "disks": [{"slot": 0, "media": "SSD"}, {"slot": 1, "media": "SSD", "protocol": "SATA"}])",
          { "raid1", "max", "1:0", "1:1" },
          CreationStructure(2, 0, "", { { 1, 0x09 }, { 2, 0x0a } }), "0x00000000",
          VolumeSection("", "RAID1", "456809", { 0, 1 }), "Background Init" },
    };
    for (const StoryCase &c : cases)
    {
        SimController sim = SimController::FromJson(Topology(c.adapter));
        std::vector<std::string> args = { "0", "create" };
        args.insert(args.end(), c.words.begin(), c.words.end());
        args.push_back("noprompt");
        SimRunResult r = sim.Keldru(args);
        EXPECT_EQ(r.run.out, Banner() + kCreated) << c.name;
        EXPECT_EQ(r.run.status, 0) << c.name;
        EXPECT_EQ(CreationSent(r.trace), std::make_pair(c.word, c.data)) << c.name;

        SimRunResult display = sim.Keldru({ "0", "display" });
        EXPECT_EQ(SectionOf(display.run.out, "IR Volume information"), c.volume) << c.name;
        std::string status = sim.Keldru({ "0", "status" }).run.out;
        EXPECT_NE(status.find(Field("Current operation", c.operation)), std::string::npos) << c.name << status;
    }
}

}  // namespace

#endif  // QEVSIM_BIN
