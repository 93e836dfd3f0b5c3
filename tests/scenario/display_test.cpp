// DISPLAY run as an administrator runs it, against simulated controllers:
// whole reports, the output file, the argument forms and the sections'
// edge cases.
#include "display_fixture.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

bool FileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The report of a controller with no devices, less its console-only first
// line: every section empty, the enclosure section closed by its rule.
std::string EmptyControllerReport()
{
    return DefaultControllerSection() + Header("IR Volume information") +
           Header("Physical device information") + Header("Enclosure information") + Rule();
}

// The optional words after DISPLAY: an output file name and the FRU
// option, which counts only in exactly these two spellings.
struct ArgumentCase
{
    const char *name;
    std::vector<std::string> words;
    const char *file;   // the file the report must land in, or null
};

class DisplayArguments : public ::testing::TestWithParam<ArgumentCase>
{
};

TEST_P(DisplayArguments, ReportGoesToConsoleAndFile)
{
    const ArgumentCase &c = GetParam();
    SimController sim = SimController::FromPreset("empty");
    ProcessOptions options;
    options.workDir = MakeTempDir("display-args");
    std::vector<std::string> args = { "0", "display" };
    args.insert(args.end(), c.words.begin(), c.words.end());

    SimRunResult r = sim.Keldru(args, options);

    EXPECT_EQ(r.run.out, Banner() + DisplayFirstLine("0") + EmptyControllerReport() + Completed("DISPLAY"));
    EXPECT_EQ(r.run.status, 0);
    if (c.file)
    {
        EXPECT_EQ(ReadFile(options.workDir + "/" + c.file), EmptyControllerReport());
    }
    for (const std::string &word : c.words)
    {
        if (!c.file || word != c.file)
        {
            EXPECT_FALSE(FileExists(options.workDir + "/" + word)) << word << " was taken for a file name";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DisplayArguments,
    ::testing::Values(ArgumentCase{ "File", { "out.txt" }, "out.txt" },
                      ArgumentCase{ "OptionUpper", { "YORFRU" }, nullptr },
                      ArgumentCase{ "OptionLower", { "yorfru" }, nullptr },
                      ArgumentCase{ "FileAndOption", { "out.txt", "YORFRU" }, "out.txt" },
                      ArgumentCase{ "FileAndMixedCaseWord", { "out.txt", "Yorfru" }, "out.txt" },
                      ArgumentCase{ "MixedCaseWordIsAFile", { "Yorfru" }, "Yorfru" }),
    [](const ::testing::TestParamInfo<ArgumentCase> &info) { return std::string(info.param.name); });

// RAID1E shown as RAID10 only with an even member count on a controller
// that presents it so; sizes from member 0's block size; the name within
// its 16 bytes and printed as it stands; boot volumes by WWID; an inactive
// volume's state.
TEST(Display, VolumeSection)
{
    SimController sim = SimController::FromTopology("topologies/display_volumes.json");
    SimRunResult r = sim.Keldru({ "0", "display" });
    EXPECT_EQ(SectionOf(r.run.out, "IR Volume information"),
              "IR volume 1\n" +
                  Field("Volume ID", "320") +
                  Field("Volume Name", "three") +
                  Field("Status of volume", "Okay (OKY)") +
                  Field("Volume wwid", "5f1e7b0000000140") +
                  Field("RAID level", "RAID1E") +
                  Field("Size (in MB)", "488") +
                  "  Physical hard disks                     :\n" +
                  "  PHY[0] Enclosure#/Slot#                 : 1:0\n" +
                  "  PHY[1] Enclosure#/Slot#                 : 1:1\n" +
                  "  PHY[2] Enclosure#/Slot#                 : 1:2\n" +
              "IR volume 2\n" +
                  Field("Volume ID", "321") +
                  Field("Volume Name", "100% %s %n") +
                  Field("Status of volume", "Okay (OKY)") +
                  Field("Volume wwid", "5f1e7b0000000141") +
                  Field("RAID level", "RAID10") +
                  Field("Size (in MB)", "953869") +
                  Field("Boot", "Primary") +
                  "  Physical hard disks                     :\n" +
                  "  PHY[0] Enclosure#/Slot#                 : 1:3\n" +
                  "  PHY[1] Enclosure#/Slot#                 : 1:4\n" +
                  "  PHY[2] Enclosure#/Slot#                 : 1:5\n" +
                  "  PHY[3] Enclosure#/Slot#                 : 1:6\n" +
              "IR volume 3\n" +
                  Field("Volume ID", "322") +
                  Field("Volume Name", "SIXTEEN-CHARS-XY") +
                  Field("Status of volume", "Okay (OKY)") +
                  Field("Volume wwid", "5f1e7b0000000142") +
                  Field("RAID level", "RAID10") +
                  Field("Size (in MB)", "3906") +
                  Field("Boot", "Alternate") +
                  "  Physical hard disks                     :\n" +
                  "  PHY[0] Enclosure#/Slot#                 : 1:7\n" +
                  "  PHY[1] Enclosure#/Slot#                 : 1:8\n" +
                  "  PHY[2] Enclosure#/Slot#                 : 1:9\n" +
                  "  PHY[3] Enclosure#/Slot#                 : 1:10\n" +
              "IR volume 4\n" +
                  Field("Volume ID", "323") +
                  Field("Status of volume", "Inactive, Okay (OKY)") +
                  Field("Volume wwid", "5f1e7b0000000143") +
                  Field("RAID level", "RAID1") +
                  Field("Size (in MB)", "488") +
                  "  Physical hard disks                     :\n" +
                  "  PHY[0] Enclosure#/Slot#                 : 1:11\n" +
                  "  PHY[1] Enclosure#/Slot#                 : 1:12\n");
    EXPECT_EQ(r.run.status, 0);
}

// DISPLAY runs on firmware without integrated RAID and says so.
TEST(Display, RunsOnFirmwareWithoutRaid)
{
    SimController sim = SimController::FromPreset("no-raid");
    SimRunResult r = sim.Keldru({ "0", "display" });
    EXPECT_EQ(SectionOf(r.run.out, "Controller information"),
              SectionOf(DefaultControllerSection(false), "Controller information"));
    EXPECT_NE(r.run.out.find(Completed("DISPLAY")), std::string::npos) << r.run.out;
    EXPECT_EQ(r.run.status, 0);
}

// Index texts as the front end reads them, seen through DISPLAY's echo of
// the index and the controller it selects.
struct IndexCase
{
    const char *name;
    std::string index;
    std::string expected;   // output after the banner
    int status;
};

class DisplayIndex : public ::testing::TestWithParam<IndexCase>
{
};

TEST_P(DisplayIndex, SelectsOrRefuses)
{
    const IndexCase &c = GetParam();
    SimController sim = SimController::FromPreset("two-adapters");
    SimRunResult r = sim.Keldru({ c.index, "display" });
    if (c.status == 0)
    {
        EXPECT_EQ(r.run.out.substr(0, Banner().size() + c.expected.size()), Banner() + c.expected);
        EXPECT_NE(r.run.out.find(Completed("DISPLAY")), std::string::npos);
    }
    else
    {
        EXPECT_EQ(r.run.out, Banner() + c.expected);
    }
    EXPECT_EQ(r.run.status, c.status);
}

std::string NotFound(int index)
{
    std::string n = std::to_string(index);
    return "KELDRU: Controller with index " + n + " not found!\nKELDRU: No Controller Found at index " + n + ".\n";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayIndex,
    ::testing::Values(
        IndexCase{ "Hexadecimal", "0x1", DisplayFirstLine("0x1") + Header("Controller information") +
                                             Field("Controller type", "QEV3108"), 0 },
        IndexCase{ "Octal", "010", NotFound(8), 1 },
        IndexCase{ "LeadingBlank", " 2", NotFound(2), 1 },
        IndexCase{ "TrailingLetter", "2a", "KELDRU: Invalid controller index specified.\n", 1 },
        IndexCase{ "Empty", "", "KELDRU: Invalid controller index specified.\n", 1 },
        IndexCase{ "Highest", "255", NotFound(255), 1 },
        IndexCase{ "AboveRange", "256", "KELDRU: Controller Index is greater than supported Controllers 255.\n", 1 },
        IndexCase{ "Negative", "-1", "KELDRU: Controller Index is greater than supported Controllers 255.\n", 1 }),
    [](const ::testing::TestParamInfo<IndexCase> &info) { return std::string(info.param.name); });

std::vector<std::string> Places(const std::vector<DeviceBlock> &blocks)
{
    std::vector<std::string> places;
    for (const DeviceBlock &b : blocks)
    {
        places.push_back(b.Place());
    }
    return places;
}

// What the physical device section must say of each entry of a topology
// that holds every kind of entry, every device type and every state.
struct DeviceExpectation
{
    const char *place;       // enclosure:slot
    const char *type;        // device type text
    const char *state;
    const char *size;        // the size value, or null for no size line
    const char *protocol;    // or null for no protocol line
    const char *kindLabel;   // "Drive Type" or "Device Type"
    const char *kind;
};

TEST(Display, EveryDeviceKindTypeAndStateInEnclosureSlotOrder)
{
    const char *disk512 = "953869/1953525167";
    // Members offline for any reason but a request are not addressed: their
    // records carry no enclosure, slot, inquiry data or capacity, so they
    // sort first as 0:0, in no defined order among themselves. The member
    // in the hot-spare state is found again by the hot-spare scan.
    const std::vector<DeviceExpectation> expected = {
        { "0:0", "Hard disk", nullptr, nullptr, "SAS", "Drive Type", "SAS_HDD" },
        { "0:0", "Hard disk", nullptr, nullptr, "SAS", "Drive Type", "SAS_HDD" },
        { "0:0", "Hard disk", nullptr, nullptr, "SAS", "Drive Type", "SAS_HDD" },
        { "0:0", "Hard disk", nullptr, nullptr, "SAS", "Drive Type", "SAS_HDD" },
        { "0:0", "Hard disk", nullptr, nullptr, "SAS", "Drive Type", "SAS_HDD" },
        { "0:0", "Hard disk", nullptr, nullptr, "SAS", "Drive Type", "SAS_HDD" },
        { "1:0", "Hard disk", "Optimal (OPT)", disk512, "SAS", "Drive Type", "SAS_HDD" },
        { "1:1", "Hard disk", "Online (ONL)", disk512, "SAS", "Drive Type", "SAS_HDD" },
        { "1:2", "Hard disk", "Degraded (DGD)", disk512, "SAS", "Drive Type", "SAS_HDD" },
        { "1:3", "Hard disk", "Rebuilding (RBLD)", disk512, "SAS", "Drive Type", "SAS_HDD" },
        { "1:7", "Hard disk", "Offline Requested (OFLR)", disk512, "SAS", "Drive Type", "SAS_HDD" },
        { "1:11", "Hard disk", "Not Compatible (NCOMP)", disk512, "SAS", "Drive Type", "SAS_HDD" },
        { "1:12", "Hard disk", "Unknown", disk512, "SAS", "Drive Type", "SAS_HDD" },
        { "1:13", "Hard disk", "Hot Spare (HSP)", disk512, "SAS", "Drive Type", "SAS_HDD" },
        { "1:13", "Hard disk", "Hot Spare (HSP)", disk512, "SAS", "Drive Type", "SAS_HDD" },
        { "1:14", "Hard disk", "Hot Spare (HSP)", "457862/937703087", "SATA", "Drive Type", "SATA_SSD" },
        { "1:15", "Hard disk", "Ready (RDY)", disk512, "SAS", "Drive Type", "SAS_HDD" },
        { "1:16", "Enclosure services device", "Standby (SBY)", nullptr, "SAS", "Device Type",
          "Enclosure services device" },
        { "2:0", "Hard disk", "Ready (RDY)", disk512, "SAS", "Drive Type", "SAS_HDD" },
        { "2:1", "Hard disk", "Ready (RDY)", "953869/244190645", "SAS", "Drive Type", "SAS_HDD" },
        { "2:2", "Hard disk", "Available (AVL)", "\?\?\?/\?\?\?", "SAS", "Drive Type", "SAS_HDD" },
        { "2:3", "Sequential access device", "Standby (SBY)", nullptr, "SAS", "Drive Type", "SAS_HDD" },
        { "2:4", "CD-ROM", "Standby (SBY)", nullptr, "SAS", "Drive Type", "SAS_HDD" },
        { "2:5", "Hard disk", "Ready (RDY)", disk512, "SAS", "Drive Type", "SAS_HDD" },
        { "2:6", "unknown Device", "Standby (SBY)", nullptr, "SAS", "Drive Type", "SAS_HDD" },
        { "2:7", "other", "Standby (SBY)", nullptr, "SAS", "Drive Type", "SAS_HDD" },
        { "2:10", "Hard disk", "Ready (RDY)", disk512, "SATA", "Drive Type", "SATA_HDD" },
    };

    SimController sim = SimController::FromTopology("topologies/display_devices.json");
    SimRunResult r = sim.Keldru({ "0", "display" });
    std::string section = SectionOf(r.run.out, "Physical device information");
    EXPECT_EQ(section.substr(0, 19), "Initiator at ID #7\n");
    std::vector<DeviceBlock> blocks = DeviceBlocks(section);

    std::vector<std::string> expectedPlaces;
    for (const DeviceExpectation &e : expected)
    {
        expectedPlaces.push_back(e.place);
    }
    // Members of the inactive volume (2:8, 2:9) are not listed.
    ASSERT_EQ(Places(blocks), expectedPlaces);

    std::vector<std::string> unaddressed;
    for (size_t i = 0; i < blocks.size(); i++)
    {
        const DeviceBlock &b = blocks[i];
        const DeviceExpectation &e = expected[i];
        SCOPED_TRACE(e.place);
        EXPECT_EQ(b.type, e.type);
        if (e.state)
        {
            EXPECT_EQ(b.Value("State"), e.state);
        }
        else
        {
            unaddressed.push_back(b.Value("State"));
            EXPECT_EQ(b.Value("SAS Address"), "0000000-0-0000-0000");
            EXPECT_EQ(b.Value("Manufacturer"), "TARNWELL");
        }
        if (e.size)
        {
            EXPECT_EQ(b.Value("Size (in MB)/(in sectors)"), e.size);
        }
        else
        {
            EXPECT_FALSE(b.Has("Size (in MB)/(in sectors)"));
        }
        EXPECT_EQ(b.Value("Protocol"), e.protocol);
        EXPECT_EQ(b.Value(e.kindLabel), e.kind);
        EXPECT_FALSE(b.Has("PI Supported"));
        EXPECT_FALSE(b.Has("YOR FRU/CRU"));

        // Every entry has its lines in one order.
        std::vector<std::string> labels;
        for (const auto &f : b.fields)
        {
            labels.push_back(f.first);
        }
        std::vector<std::string> order = { "Enclosure #", "Slot #", "SAS Address", "State" };
        if (e.size)
        {
            order.push_back("Size (in MB)/(in sectors)");
        }
        for (const char *label : { "Manufacturer", "Model Number", "Firmware Revision", "Serial No",
                                   "Unit Serial No(VPD)", "GUID", "Protocol" })
        {
            order.push_back(label);
        }
        order.push_back(e.kindLabel);
        EXPECT_EQ(labels, order);
    }
    std::sort(unaddressed.begin(), unaddressed.end());
    EXPECT_EQ(unaddressed, (std::vector<std::string>{ "Failed (FLD)", "Failed Requested (FLDR)", "Missing (MIS)",
                                                      "Offline Unknown (OFLU)", "Offline Unknown (OFLU)",
                                                      "Out of Sync (OSY)" }));
    EXPECT_EQ(r.run.status, 0);
}

// Identity texts: the FRU/CRU line between the model number and the
// firmware revision, only with the option and only for the OEM vendor (a
// SAS disk by its inquiry vendor, a SATA disk by the tail of its ATA model
// number); the serial number's letters and digits only; no unit serial
// number; a "%" in an inquiry string printed as it stands.
TEST(Display, IdentityTextsAndTheFruLine)
{
    SimController sim = SimController::FromTopology("topologies/display_fru.json");
    const std::string size = "953869/1953525167";
    for (bool option : { false, true })
    {
        SCOPED_TRACE(option ? "YORFRU" : "no option");
        std::string expected = "Initiator at ID #7\n" +
            Entry({ "Hard disk", "1:0", "5f1e700-0-0010-0000", "Ready (RDY)", size, "YORDISKS", "TWH1000-SAS     ",
                    "FRU-1234ABCD", "H210", "TW0000010000", "TW0000010000", "5f1e7d0000100000", "SAS", "Drive Type",
                    "SAS_HDD", option }) +
            Entry({ "Hard disk", "1:1", "5f1e700-0-0010-0010", "Ready (RDY)", size, "ATA     ", "TWH1000-SATA    ",
                    "SATAFRU1", "H210", "TW0000010001", "TW0000010001", "5f1e7d0000100010", "SATA", "Drive Type",
                    "SATA_HDD", option }) +
            Entry({ "Hard disk", "1:2", "5f1e700-0-0010-0020", "Ready (RDY)", size, "TARNWELL", "TW%s%n%x-SAS    ",
                    "", "H210", "Z1W2AB", "Z1W 2A-B", "5f1e7d0000100020", "SAS", "Drive Type", "SAS_HDD", false }) +
            Entry({ "Hard disk", "1:3", "5f1e700-0-0010-0030", "Ready (RDY)", size, "YORIGHT ", "TWH1000-SAS     ",
                    "", "H210", "TW0000010003", "TW0000010003", "5f1e7d0000100030", "SAS", "Drive Type", "SAS_HDD",
                    option }) +
            Entry({ "Hard disk", "1:4", "5f1e700-0-0010-0040", "Ready (RDY)", size, "ATA     ", "TWH1000-SATA    ",
                    "", "H210", "TW0000010004", "TW0000010004", "5f1e7d0000100040", "SATA", "Drive Type", "SATA_HDD",
                    false }) +
            Entry({ "Hard disk", "1:5", "5f1e700-0-0010-0050", "Ready (RDY)", size, "TARNWELL", "TWH1000-SAS     ",
                    "", "H210", "", "N/A", "5f1e7d0000100050", "SAS", "Drive Type", "SAS_HDD", false }) +
            Entry({ "Enclosure services device", "1:6", "5f1e7e0-0-0000-013e", "Standby (SBY)", "", "TARNWELL",
                    "TW-ENCL-6       ", "", "0100", "TWE7E0000000100", "TWE7E0000000100", "N/A", "SAS",
                    "Device Type", "Enclosure services device", false });

        std::vector<std::string> args = { "0", "display" };
        if (option)
        {
            args.push_back("YORFRU");
        }
        SimRunResult r = sim.Keldru(args);
        EXPECT_EQ(SectionOf(r.run.out, "Physical device information"), expected);
        EXPECT_EQ(r.run.status, 0);
    }
}

// The large preset: four 24-slot enclosures full of disks, each with its
// enclosure processor after the last bay; four volumes and two hot spares,
// all listed among the devices in enclosure and slot order.
TEST(Display, LargePresetListsEveryDeviceInOrder)
{
    SimController sim = SimController::FromPreset("large");
    SimRunResult r = sim.Keldru({ "0", "display" });

    std::vector<std::string> expected;
    for (int e = 1; e <= 4; e++)
    {
        for (int slot = 0; slot <= 24; slot++)
        {
            expected.push_back(std::to_string(e) + ":" + std::to_string(slot));
        }
    }
    std::vector<DeviceBlock> blocks = DeviceBlocks(SectionOf(r.run.out, "Physical device information"));
    ASSERT_EQ(Places(blocks), expected);

    const std::vector<std::string> members = { "1:0", "1:1", "2:0", "2:1", "2:2", "3:0", "3:1", "3:2", "3:3",
                                               "4:0", "4:1" };
    const std::vector<std::string> spares = { "1:23", "3:23" };
    for (const DeviceBlock &b : blocks)
    {
        SCOPED_TRACE(b.Place());
        std::string state = "Ready (RDY)";
        if (b.Value("Slot #") == "24")
        {
            state = "Standby (SBY)";
            EXPECT_EQ(b.type, "Enclosure services device");
        }
        else if (std::find(members.begin(), members.end(), b.Place()) != members.end())
        {
            state = "Optimal (OPT)";
        }
        else if (std::find(spares.begin(), spares.end(), b.Place()) != spares.end())
        {
            state = "Hot Spare (HSP)";
        }
        EXPECT_EQ(b.Value("State"), state);
    }

    std::string volumes = SectionOf(r.run.out, "IR Volume information");
    for (const char *line : { "IR volume 1\n", "IR volume 2\n", "IR volume 3\n", "IR volume 4\n" })
    {
        EXPECT_NE(volumes.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(volumes.find("IR volume 5\n"), std::string::npos);
    // RAID1E of four members on a controller that presents them as RAID10.
    size_t levels = 0;
    for (const char *level : { "RAID1", "RAID1E", "RAID10", "RAID0" })
    {
        size_t at = volumes.find(Field("RAID level", level), levels);
        EXPECT_NE(at, std::string::npos) << level;
        levels = at;
    }

    std::string enclosures = SectionOf(r.run.out, "Enclosure information");
    for (int e = 1; e <= 4; e++)
    {
        EXPECT_NE(enclosures.find(Field("Enclosure#", std::to_string(e))), std::string::npos) << e;
    }
    EXPECT_EQ(r.run.out.substr(r.run.out.size() - Rule().size() - Completed("DISPLAY").size()),
              Rule() + Completed("DISPLAY"));
    EXPECT_EQ(r.run.status, 0);
}

// More devices than the section's device limit: the first 512 are listed
// after the NOTE line, and the volume members and hot spares beyond the
// limit are listed too.
TEST(Display, DevicesBeyondTheLimit)
{
    SimController sim = SimController::FromTopology("topologies/display_600_devices.json");
    SimRunResult r = sim.Keldru({ "0", "display" });
    std::string section = SectionOf(r.run.out, "Physical device information");
    // 600 disks and the volume the host sees are the 601 devices counted.
    const std::string head = "NOTE : Displaying first 512 devices out of 601 devices found\n \nInitiator at ID #7\n";
    EXPECT_EQ(section.substr(0, head.size()), head);

    std::vector<std::string> expected;
    for (int e = 1; e <= 5; e++)
    {
        for (int slot = 0; slot < (e < 5 ? 120 : 32); slot++)
        {
            expected.push_back(std::to_string(e) + ":" + std::to_string(slot));
        }
    }
    for (const char *place : { "6:0", "6:1", "6:2", "6:3" })
    {
        expected.push_back(place);
    }
    std::vector<DeviceBlock> blocks = DeviceBlocks(section);
    ASSERT_EQ(Places(blocks), expected);
    EXPECT_EQ(blocks[512].Value("State"), "Optimal (OPT)");
    EXPECT_EQ(blocks[513].Value("State"), "Optimal (OPT)");
    EXPECT_EQ(blocks[514].Value("State"), "Hot Spare (HSP)");
    EXPECT_EQ(blocks[515].Value("State"), "Hot Spare (HSP)");
    EXPECT_EQ(r.run.status, 0);
}

// The default preset's report, whole: a RAID1 volume of slots 0 and 1 that
// is the primary boot device, a hot spare in slot 6, bare SAS and SATA
// disks of hard and solid-state media and of 512- and 4096-byte blocks,
// and the enclosure processor after the twelfth bay.
std::string DefaultPresetReport()
{
    auto disk = [](int slot, const char *state, const char *size, const char *vendor, const char *product,
                   const char *revision, const char *protocol, const char *kind) {
        char sas[32], guid[32], serial[32];
        snprintf(sas, sizeof sas, "5f1e700-0-0010-%04x", slot * 16);
        snprintf(guid, sizeof guid, "5f1e7d00001000%02x", slot * 16);
        snprintf(serial, sizeof serial, "TW000001%04X", slot);
        return Entry({ "Hard disk", "1:" + std::to_string(slot), sas, state, size, vendor, product, "", revision,
                       serial, serial, guid, protocol, "Drive Type", kind, false });
    };
    const char *tb1 = "953869/1953525167";
    return Banner() + DisplayFirstLine("0") + DefaultControllerSection() +
        Header("IR Volume information") +
        "IR volume 1\n" +
        Field("Volume ID", "320") +
        Field("Volume Name", "system") +
        Field("Status of volume", "Okay (OKY)") +
        Field("Volume wwid", "5f1e7b0000000140") +
        Field("RAID level", "RAID1") +
        // maxLba 1951171874 of 512-byte blocks.
        Field("Size (in MB)", "952720") +
        Field("Boot", "Primary") +
        "  Physical hard disks                     :\n"
        "  PHY[0] Enclosure#/Slot#                 : 1:0\n"
        "  PHY[1] Enclosure#/Slot#                 : 1:1\n" +
        Header("Physical device information") +
        "Initiator at ID #7\n" +
        disk(0, "Optimal (OPT)", tb1, "TARNWELL", "TWH1000-SAS     ", "H210", "SAS", "SAS_HDD") +
        disk(1, "Optimal (OPT)", tb1, "TARNWELL", "TWH1000-SAS     ", "H210", "SAS", "SAS_HDD") +
        disk(2, "Ready (RDY)", "1907729/3907029167", "TARNWELL", "TWH2000-SAS     ", "H210", "SAS", "SAS_HDD") +
        disk(3, "Ready (RDY)", tb1, "ATA     ", "TWH1000-SATA    ", "H210", "SATA", "SATA_HDD") +
        disk(4, "Ready (RDY)", "457862/937703087", "ATA     ", "TWS480-SATA     ", "S104", "SATA", "SATA_SSD") +
        disk(5, "Ready (RDY)", "763097/1562824367", "TARNWELL", "TWS800-SAS      ", "S104", "SAS", "SAS_SSD") +
        disk(6, "Hot Spare (HSP)", tb1, "TARNWELL", "TWH1000-SAS     ", "H210", "SAS", "SAS_HDD") +
        disk(7, "Ready (RDY)", "1907729/3907029167", "ATA     ", "TWH2000-SATA    ", "H210", "SATA", "SATA_HDD") +
        disk(8, "Ready (RDY)", "953869/244190645", "TARNWELL", "TWH1000-SAS     ", "H210", "SAS", "SAS_HDD") +
        Entry({ "Enclosure services device", "1:12", "5f1e7e0-0-0000-013e", "Standby (SBY)", "", "TARNWELL",
                "TW-ENCL-12      ", "", "0100", "TWE7E0000000100", "TWE7E0000000100", "N/A", "SAS", "Device Type",
                "Enclosure services device", false }) +
        Header("Enclosure information") +
        Field("Enclosure#", "1") +
        Field("Logical ID", "5f1e7e00:00000100") +
        Field("Numslots", "12") +
        Field("StartSlot", "0") +
        Rule() + Completed("DISPLAY");
}

TEST(Display, DefaultPresetWholeReport)
{
    SimController sim = SimController::FromPreset("default");
    SimRunResult r = sim.Keldru({ "0", "display" });
    std::string expected = DefaultPresetReport();
    EXPECT_EQ(r.run.out, expected);
    EXPECT_EQ(r.run.status, 0);

    // The same report, less its first line, lands in the file.
    ProcessOptions options;
    options.workDir = MakeTempDir("display-default");
    r = sim.Keldru({ "0", "display", "out.txt" }, options);
    EXPECT_EQ(r.run.out, expected);
    size_t reportStart = Banner().size() + DisplayFirstLine("0").size();
    EXPECT_EQ(ReadFile(options.workDir + "/out.txt"),
              expected.substr(reportStart, expected.size() - reportStart - Completed("DISPLAY").size()));
}

// The controller section with PI and PI mixing enabled.
std::string PiControllerSection()
{
    std::string section = DefaultControllerSection();
    std::string type = Field("Controller type", "QEV3008");
    return section.replace(section.find(type), type.size(),
                           type + Field("PI Supported", "Yes") + Field("PI Mixing", "Enabled"));
}

// The report of the PI topology (a PI volume of slots 0 and 1, a
// PI-capable disk without PI in slot 2, a disk without PI in slot 3) with
// the given PI lines of the volume and of the four disks.
std::string PiReport(const std::vector<std::string> &pi)
{
    auto disk = [&](int slot, const std::string &state) {
        char sas[32], guid[32], serial[32];
        snprintf(sas, sizeof sas, "5f1e700-0-0010-%04x", slot * 16);
        snprintf(guid, sizeof guid, "5f1e7d00001000%02x", slot * 16);
        snprintf(serial, sizeof serial, "TW000001%04X", slot);
        return Entry({ "Hard disk", "1:" + std::to_string(slot), sas, state, "953869/1953525167", "TARNWELL",
                       "TWH1000-SAS     ", "", "H210", serial, serial, guid, "SAS", "Drive Type", "SAS_HDD", false,
                       pi[static_cast<size_t>(slot) + 1] });
    };
    return Banner() + DisplayFirstLine("0") + PiControllerSection() + Header("IR Volume information") +
           "IR volume 1\n" + Field("Volume ID", "320") + pi[0] + Field("Status of volume", "Okay (OKY)") +
           Field("Volume wwid", "5f1e7b0000000140") + Field("RAID level", "RAID1") +
           Field("Size (in MB)", "952720") +
           "  Physical hard disks                     :\n"
           "  PHY[0] Enclosure#/Slot#                 : 1:0\n"
           "  PHY[1] Enclosure#/Slot#                 : 1:1\n" +
           Header("Physical device information") + "Initiator at ID #7\n" + disk(0, "Optimal (OPT)") +
           disk(1, "Optimal (OPT)") + disk(2, "Ready (RDY)") + disk(3, "Ready (RDY)") +
           Header("Enclosure information") + Field("Enclosure#", "1") + Field("Logical ID", "5f1e7e00:00000100") +
           Field("Numslots", "8") + Field("StartSlot", "0") + Rule() + Completed("DISPLAY");
}

class DisplayReport : public ::testing::TestWithParam<ReportCase>
{
};

TEST_P(DisplayReport, PrintsTheWholeReport)
{
    ExpectReport(GetParam());
}

// A line of a report taken out.
std::string Without(std::string text, const std::string &line)
{
    size_t at = text.find(line);
    return at == std::string::npos ? "<no line " + line + ">" : text.erase(at, line.size());
}

std::vector<ReportCase> ReportCases()
{
    const std::string empty = Banner() + DisplayFirstLine("0") + EmptyControllerReport() + Completed("DISPLAY");
    const std::string longIndex(3000, '0');
    const std::string compatibility = " function=RAID_ACTION action=0x23 ";
    const std::string piSupported = PiLines(true, true);
    return {
        { "ControllerWithoutDevices", "empty", {}, { "0", "display" }, empty, 0 },
        { "CommandWordInAnyCase", "empty", {}, { "0", "DiSpLaY" }, empty, 0 },
        { "ThreeOptionalWords", "empty", {}, { "0", "display", "a", "b", "c" },
          Banner() +
              "  keldru <controller #> DISPLAY [filename]\n"
              "    where <controller #> is:\n"
              "      Number between 0 and 255\n"
              "    and optional argument [filename] is any valid filename\n"
              "      to store output of DISPLAY cmd. Eg.dispData.txt\n"
              "\n" +
              Failed("DISPLAY"),
          1 },
        // The report goes on without its copy.
        { "FileThatCannotBeOpened", "empty", {}, { "0", "display", "missing-dir/out.txt" },
          Banner() + "WARNING : Unable to open the specified file missing-dir/out.txt for logging\n" +
              DisplayFirstLine("0") + EmptyControllerReport() + Completed("DISPLAY"),
          0 },
        // A file system that refuses the text: the report is not passed
        // off as saved.
        { "FileThatCannotBeWritten", "empty", {}, { "0", "display", "/dev/full" },
          Banner() + DisplayFirstLine("0") + EmptyControllerReport() +
              "WARNING : Unable to write the specified file /dev/full\n" + Completed("DISPLAY"),
          0 },
        // Thousands of zeros select controller 0; the echo is cut at the
        // end of the 256-character line buffer and keeps its line end.
        { "VeryLongIndexText", "empty", {}, { longIndex, "display" },
          Banner() + DisplayFirstLine(longIndex).substr(0, 254) + "\n" + EmptyControllerReport() +
              Completed("DISPLAY"),
          0 },
        { "EnclosuresWithBootSlots", "topologies/display_enclosures.json", {}, { "0", "display" },
          Banner() + DisplayFirstLine("0") + DefaultControllerSection() + Header("IR Volume information") +
              Header("Physical device information") + Header("Enclosure information") +
              Field("Enclosure#", "1") + Field("Logical ID", "5f1e7e00:00000100") + Field("Numslots", "8") +
              Field("StartSlot", "0") +
              Field("Enclosure#", "2") + Field("Logical ID", "5f1e7e00:00000200") + Field("Numslots", "12") +
              Field("StartSlot", "0") + Field("Primary Boot Slot", "3") +
              Field("Enclosure#", "7") + Field("Logical ID", "500a0b0c:0d0e0f10") + Field("Numslots", "24") +
              Field("StartSlot", "4") + Field("Alternate Boot Slot", "10") + Rule() + Completed("DISPLAY"),
          0 },
        // A volume whose record cannot be read: the volume section goes on
        // to its end, and the report stops there.
        { "VolumeThatCannotBeRead", "default",
          { R"({"kind": "RAID_ACTION", "action": 1, "volume": 320, "iocStatus": 4})" }, { "0", "display" },
          Banner() + DisplayFirstLine("0") + DefaultControllerSection() + Header("IR Volume information") +
              "IR volume 1\n" + Failed("DISPLAY"),
          1 },
        // Pages that only add lines: without IOC page 1 no Slot line,
        // without BIOS page 2 no Boot line.
        { "OptionalPagesUnreadable", "default",
          { R"({"kind": "CONFIG", "pageType": 1, "pageNumber": 1, "iocStatus": 34})",
            R"({"kind": "CONFIG", "pageType": 2, "pageNumber": 2, "iocStatus": 34})" },
          { "0", "display" },
          Without(Without(DefaultPresetReport(), Field("Slot", "3")), Field("Boot", "Primary")), 0 },
        // With PI enabled on the controller, the volume and every disk say
        // what the firmware's compatibility query reports of them.
        { "PiLines", "topologies/display_pi.json", {}, { "0", "display" },
          PiReport({ piSupported, piSupported, piSupported, PiLines(true, false), PiLines(false, false) }), 0,
          compatibility, 5 },
        // A query that fails costs only its PI lines: all of them, or the
        // volume's (the first query).
        { "PiQueryFails", "topologies/display_pi.json",
          { R"({"kind": "RAID_ACTION", "action": 35, "iocStatus": 4})" }, { "0", "display" },
          PiReport({ "", "", "", "", "" }), 0, compatibility + "volume=0x0000 physdisk=0 word=0x00000000 status=0x0004", 5 },
        { "PiQueryOfTheVolumeFails", "topologies/display_pi.json",
          { R"({"kind": "RAID_ACTION", "action": 35, "count": 1, "iocStatus": 4})" }, { "0", "display" },
          PiReport({ "", piSupported, piSupported, PiLines(true, false), PiLines(false, false) }), 0,
          compatibility + "volume=0x0000 physdisk=0 word=0x00000000 status=0x0004", 1 },
    };
}

INSTANTIATE_TEST_SUITE_P(Runs, DisplayReport, ::testing::ValuesIn(ReportCases()), ReportCaseName);

// The enclosure walk: another status than the end of the walk fails the
// command after the enclosures already printed, without the closing rule;
// a handle that does not rise (the same or a lower one) ends the walk the
// same way.
TEST(Display, EnclosureWalkThatEndsOtherwiseFails)
{
    const char *rules[] = {
        R"({"kind": "CONFIG", "extType": 21, "address": 1, "iocStatus": 4})",
        R"({"kind": "CONFIG", "extType": 21, "address": 1, "set": [{"buffer": "data", "offset": 20, "size": 2, "value": 1}]})",
        R"({"kind": "CONFIG", "extType": 21, "address": 1, "set": [{"buffer": "data", "offset": 20, "size": 2, "value": 0}]})",
    };
    for (const char *rule : rules)
    {
        SCOPED_TRACE(rule);
        SimController sim = SimController::FromTopology("topologies/display_enclosures.json");
        sim.AddFault(rule);
        SimRunResult r = sim.Keldru({ "0", "display" });
        EXPECT_EQ(r.run.out, Banner() + DisplayFirstLine("0") + DefaultControllerSection() +
                                 Header("IR Volume information") + Header("Physical device information") +
                                 Header("Enclosure information") +
                                 Field("Enclosure#", "1") +
                                 Field("Logical ID", "5f1e7e00:00000100") +
                                 Field("Numslots", "8") +
                                 Field("StartSlot", "0") + Failed("DISPLAY"));
        EXPECT_EQ(r.run.status, 1);
    }
}

// A SATA disk of the OEM vendor whose IDENTIFY DEVICE is refused prints no
// FRU line, and the report still succeeds.
TEST(Display, RefusedIdentifyPrintsNoFruLine)
{
    SimController sim = SimController::FromTopology("topologies/display_fru.json");
    sim.AddFault(R"({"kind": "SATA_PASSTHROUGH", "iocStatus": 4})");
    SimRunResult r = sim.Keldru({ "0", "display", "YORFRU" });
    std::vector<DeviceBlock> blocks = DeviceBlocks(SectionOf(r.run.out, "Physical device information"));
    ASSERT_EQ(blocks.size(), 7u);
    EXPECT_EQ(blocks[1].Place(), "1:1");
    EXPECT_FALSE(blocks[1].Has("YOR FRU/CRU"));
    EXPECT_TRUE(blocks[0].Has("YOR FRU/CRU"));
    EXPECT_EQ(r.run.status, 0);
}

// With the option, the FRU step's result is the section's: a device whose
// SAS device page cannot be read fails the section, and the enclosure
// section is not printed.
TEST(Display, FruStepFailureEndsTheReport)
{
    SimController sim = SimController::FromTopology("topologies/display_fru.json");
    // The last entry is the enclosure processor; from the report on, its
    // page cannot be read.
    sim.AddFault(R"({"kind": "CONFIG", "extType": 18, "address": 536870921, "from": 3, "iocStatus": 34, "scope": "process"})");
    SimRunResult r = sim.Keldru({ "0", "display", "YORFRU" });
    EXPECT_EQ(r.run.out.find(Header("Enclosure information")), std::string::npos) << r.run.out;
    EXPECT_EQ(r.run.out.substr(r.run.out.size() - Failed("DISPLAY").size()), Failed("DISPLAY"));
    EXPECT_EQ(r.run.status, 1);
}

// The GUID by its code set: ASCII characters with the blanks left out,
// and nothing for a code set that is neither binary nor ASCII.
TEST(Display, GuidByCodeSet)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 4, "processor": false}],
        "disks": [{"designators": [{"codeSet": "ascii", "text": "AB CD EF"}]},
                  {"designators": [{"codeSet": "utf-8", "value": "5f1e7d0000100010"}]}, {}]}]})");
    SimRunResult r = sim.Keldru({ "0", "display" });
    std::vector<DeviceBlock> blocks = DeviceBlocks(SectionOf(r.run.out, "Physical device information"));
    ASSERT_EQ(blocks.size(), 3u) << r.run.out;
    EXPECT_EQ(blocks[0].Value("GUID"), "ABCDEF");
    EXPECT_EQ(blocks[1].Value("GUID"), "");
    EXPECT_EQ(blocks[2].Value("GUID"), "5f1e7d0000100020");
    EXPECT_EQ(r.run.status, 0);
}

// What a topology states a device answers is what DISPLAY reads: a
// member's RAID page inquiry data in place of its live texts (its unit
// serial number still live), a zero byte inside an inquiry text, a disk
// without VPD page 0x80 in its list; an expander among the SAS devices is
// no device of the report, and a volume outside the active configuration
// is still a volume of it.
TEST(Display, ReadsTheDeviceAnswersATopologyStates)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{"enclosures": [{"slots": 6}],
        "disks": [{"raidInquiry": {"vendor": "OLDVEND", "serial": "OLD-SERIAL"}}, {},
                  {"inquiry": {"bytes": {"16": "54570048"}}}, {"vpdPages": ["0x00", "0x83"]}, {}, {}],
        "expanders": [{"handle": 12}],
        "volumes": [{"members": ["1:0", "1:1"]},
                    {"inactiveStatus": 2, "activeConfig": false, "members": ["1:4", "1:5"]}]}]})");
    SimRunResult r = sim.Keldru({ "0", "display" });
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    std::vector<DeviceBlock> blocks = DeviceBlocks(SectionOf(r.run.out, "Physical device information"));
    ASSERT_EQ(blocks.size(), 5u) << "four disks and the enclosure processor, no expander";
    EXPECT_EQ(blocks[0].Value("Manufacturer"), "OLDVEND ");
    EXPECT_EQ(blocks[0].Value("Serial No"), "OLDSERIAL");
    EXPECT_EQ(blocks[0].Value("Unit Serial No(VPD)"), "TW0000010000");
    EXPECT_EQ(blocks[1].Value("Manufacturer"), "TARNWELL");
    EXPECT_EQ(blocks[2].Value("Model Number"), "TWH000-SAS     ");
    EXPECT_EQ(blocks[3].Value("Unit Serial No(VPD)"), "N/A");
    EXPECT_EQ(blocks[3].Value("Serial No"), "TW0000010003");
    std::string volumes = SectionOf(r.run.out, "IR Volume information");
    EXPECT_NE(volumes.find("Volume ID                               : 321\n"
                           "  Status of volume                        : Inactive, Okay (OKY)\n"),
              std::string::npos)
        << volumes;
}

// An enclosure processor of the OEM vendor gets an empty line in place of
// the FRU/CRU line.
TEST(Display, OemEnclosureProcessorPrintsAnEmptyFruLine)
{
    // The processor answers with a vendor beginning "YORN".
    SimController sim = SimController::FromJson(R"({"adapters": [{
        "enclosures": [{"handle": 1, "slots": 6, "processorInquiry": {"bytes": {"8": "594f524e"}}}], "disks": 1}]})");
    SimRunResult r = sim.Keldru({ "0", "display", "YORFRU" });
    std::string section = SectionOf(r.run.out, "Physical device information");
    std::string processor = section.substr(section.find("\nDevice is a Enclosure services device\n"));
    EXPECT_NE(processor.find(Field("Model Number", "TW-ENCL-6       ") + "\n" + Field("Firmware Revision", "0100")),
              std::string::npos)
        << processor;
    EXPECT_EQ(r.run.status, 0);
}

}  // namespace

#endif  // QEVSIM_BIN
