// DISPLAY and STATUS on the showcase controller, whole: PI enabled with
// mixing, five volumes (optimal with PI and the primary boot device,
// degraded and rebuilding, inactive, degraded RAID1E shown as RAID10 with
// members missing, failed, offline by request, failed by request and
// degraded, failed RAID0 with members out of sync, offline for another
// reason and not compatible), two hot spares, every kind of device, and
// slot 1:4 as alternate boot device by enclosure slot.
#include "display_fixture.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

const std::string kDiskSize = "953869/1953525167";   // 1,953,525,168 blocks of 512 bytes

// The identity texts the simulator gives the disk in an enclosure's slot.
struct Place
{
    int enclosure, slot;

    std::string Text() const { return std::to_string(enclosure) + ":" + std::to_string(slot); }

    std::string SasAddress() const
    {
        char text[32];
        snprintf(text, sizeof text, "5f1e700-0-00%02x-%04x", enclosure * 16, slot * 16);
        return text;
    }

    std::string Serial() const
    {
        char text[32];
        snprintf(text, sizeof text, "TW%06X%04X", enclosure, slot);
        return text;
    }

    std::string Guid() const
    {
        char text[32];
        snprintf(text, sizeof text, "5f1e7d0000%02x00%02x", enclosure * 16, slot * 16);
        return text;
    }
};

// A SAS hard disk of 1 TB as the device or member record shows it.
std::string SasDisk(Place p, const std::string &state, const std::string &pi,
                    const std::string &vendor = "TARNWELL", const std::string &fru = std::string())
{
    return Entry({ "Hard disk", p.Text(), p.SasAddress(), state, kDiskSize, vendor, "TWH1000-SAS     ", fru, "H210",
                   p.Serial(), p.Serial(), p.Guid(), "SAS", "Drive Type", "SAS_HDD", !fru.empty(), pi });
}

// A member offline for a reason other than a request: the firmware gives
// it no address, so it has no enclosure, slot, SAS address, capacity, unit
// serial number or identifier; its inquiry texts come from its RAID page.
std::string UnaddressedMember(Place p, const std::string &state)
{
    return Entry({ "Hard disk", "0:0", "0000000-0-0000-0000", state, "", "TARNWELL", "TWH1000-SAS     ", "", "H210",
                   p.Serial(), "N/A", "N/A", "SAS", "Drive Type", "SAS_HDD", false, PiLines(false, false) });
}

// A device of another type than disk: standby, no size and no identifier;
// the library asks no PI question of it.
std::string OtherDevice(Place p, const std::string &type, const std::string &product)
{
    return Entry({ type, p.Text(), p.SasAddress(), "Standby (SBY)", "", "TARNWELL", product, "", "H210", p.Serial(),
                   p.Serial(), "N/A", "SAS", "Drive Type", "SAS_HDD", false, "" });
}

std::string Members(const std::vector<std::string> &places)
{
    std::string text = "  Physical hard disks                     :\n";
    for (size_t i = 0; i < places.size(); i++)
    {
        text += Field("PHY[" + std::to_string(i) + "] Enclosure#/Slot#", places[i]);
    }
    return text;
}

std::string ShowcaseDisplay(bool fru)
{
    std::string controller = DefaultControllerSection();
    std::string type = Field("Controller type", "QEV3008");
    controller.replace(controller.find(type), type.size(),
                       type + Field("PI Supported", "Yes") + Field("PI Mixing", "Enabled"));

    // The volumes' sizes: RAID1 of two 1 TB disks less the metadata
    // reserve, 1,951,171,875 blocks; the six-disk RAID1E and the three-disk
    // RAID0 each three times as many.
    const std::string mirror = "952720", triple = "2858161";
    std::string volumes =
        Header("IR Volume information") +
        "IR volume 1\n" + Field("Volume ID", "320") + PiLines(true, true) + Field("Volume Name", "protected") +
        Field("Status of volume", "Okay (OKY)") + Field("Volume wwid", "5f1e7b0000000140") +
        Field("RAID level", "RAID1") + Field("Size (in MB)", mirror) + Field("Boot", "Primary") +
        Members({ "1:0", "1:1" }) +
        "IR volume 2\n" + Field("Volume ID", "321") + PiLines(false, false) + Field("Volume Name", "rebuilding") +
        Field("Status of volume", "Degraded (DGD)") + Field("Volume wwid", "5f1e7b0000000141") +
        Field("RAID level", "RAID1") + Field("Size (in MB)", mirror) + Members({ "1:12", "1:13" }) +
        "IR volume 3\n" + Field("Volume ID", "322") + PiLines(false, false) + Field("Volume Name", "stale") +
        Field("Status of volume", "Inactive, Okay (OKY)") + Field("Volume wwid", "5f1e7b0000000142") +
        Field("RAID level", "RAID1") + Field("Size (in MB)", mirror) + Members({ "1:14", "1:15" }) +
        // Six members, an even count, on a controller presenting RAID1E as
        // RAID10; members without an address are 0:0.
        "IR volume 4\n" + Field("Volume ID", "323") + PiLines(false, false) + Field("Volume Name", "offline") +
        Field("Status of volume", "Degraded (DGD)") + Field("Volume wwid", "5f1e7b0000000143") +
        Field("RAID level", "RAID10") + Field("Size (in MB)", triple) +
        Members({ "2:0", "0:0", "0:0", "2:3", "0:0", "2:5" }) +
        "IR volume 5\n" + Field("Volume ID", "324") + PiLines(false, false) + Field("Volume Name", "broken") +
        Field("Status of volume", "Failed (FLD)") + Field("Volume wwid", "5f1e7b0000000144") +
        Field("RAID level", "RAID0") + Field("Size (in MB)", triple) + Members({ "0:0", "0:0", "2:8" });

    // Bare devices, members of the enabled volumes (not those of the
    // inactive volume, 1:14 and 1:15) and hot spares, by enclosure and slot.
    const std::string noPi = PiLines(false, false);
    std::string devices =
        Header("Physical device information") + "Initiator at ID #7\n" +
        UnaddressedMember({ 2, 1 }, "Missing (MIS)") + UnaddressedMember({ 2, 2 }, "Failed (FLD)") +
        UnaddressedMember({ 2, 4 }, "Failed Requested (FLDR)") + UnaddressedMember({ 2, 6 }, "Out of Sync (OSY)") +
        UnaddressedMember({ 2, 7 }, "Offline Unknown (OFLU)") +
        SasDisk({ 1, 0 }, "Optimal (OPT)", PiLines(true, true)) +
        SasDisk({ 1, 1 }, "Optimal (OPT)", PiLines(true, true)) +
        SasDisk({ 1, 2 }, "Hot Spare (HSP)", PiLines(true, false)) +
        Entry({ "Hard disk", "1:3", Place{ 1, 3 }.SasAddress(), "Ready (RDY)", "457862/937703087", "ATA     ",
                "TWS480-SATA     ", "SATAFRU1", "S104", Place{ 1, 3 }.Serial(), Place{ 1, 3 }.Serial(),
                Place{ 1, 3 }.Guid(), "SATA", "Drive Type", "SATA_SSD", fru, noPi }) +
        SasDisk({ 1, 4 }, "Ready (RDY)", noPi, "YORDISKS", fru ? "FRU-1234ABCD" : "") +
        // 520-byte sectors.
        Entry({ "Hard disk", "1:5", Place{ 1, 5 }.SasAddress(), "Available (AVL)", "\?\?\?/\?\?\?", "TARNWELL",
                "TWH999-SAS      ", "", "H210", Place{ 1, 5 }.Serial(), Place{ 1, 5 }.Serial(), Place{ 1, 5 }.Guid(),
                "SAS", "Drive Type", "SAS_HDD", false, noPi }) +
        // Peripheral type 20, a host-managed zoned disk.
        SasDisk({ 1, 6 }, "Ready (RDY)", noPi) +
        OtherDevice({ 1, 7 }, "Sequential access device", "TWT-TAPE        ") +
        OtherDevice({ 1, 8 }, "CD-ROM", "TWO-OPTICAL     ") +
        OtherDevice({ 1, 9 }, "Medium changer", "TWC-CHANGER     ") +
        OtherDevice({ 1, 10 }, "Processor device", "TWP-PROCESSOR   ") +
        OtherDevice({ 1, 11 }, "unknown device", "TWU-UNKNOWN     ") +
        SasDisk({ 1, 12 }, "Optimal (OPT)", noPi) +
        SasDisk({ 1, 13 }, "Rebuilding (RBLD)", noPi) +
        Entry({ "Enclosure services device", "1:16", "5f1e7e0-0-0000-013e", "Standby (SBY)", "", "TARNWELL",
                "TW-ENCL-16      ", "", "0100", "TWE7E0000000100", "TWE7E0000000100", "N/A", "SAS", "Device Type",
                "Enclosure services device", false, "" }) +
        SasDisk({ 2, 0 }, "Online (ONL)", noPi) +
        SasDisk({ 2, 3 }, "Offline Requested (OFLR)", noPi) +
        SasDisk({ 2, 5 }, "Degraded (DGD)", noPi) +
        SasDisk({ 2, 8 }, "Not Compatible (NCOMP)", noPi) +
        SasDisk({ 2, 9 }, "Hot Spare (HSP)", noPi);

    std::string enclosures = Header("Enclosure information") +
                             Field("Enclosure#", "1") + Field("Logical ID", "5f1e7e00:00000100") +
                             Field("Numslots", "16") + Field("StartSlot", "0") + Field("Alternate Boot Slot", "4") +
                             Field("Enclosure#", "2") + Field("Logical ID", "5f1e7e00:00000200") +
                             Field("Numslots", "12") + Field("StartSlot", "0") + Rule();

    return Banner() + DisplayFirstLine("0") + controller + volumes + devices + enclosures + Completed("DISPLAY");
}

// Entries of the physical device section that share an enclosure and slot
// (the members without an address are all 0:0) come in no defined order:
// each run of them is sorted, so that whole reports compare.
std::string WithTiedEntriesSorted(const std::string &out)
{
    const std::string header = Header("Physical device information");
    size_t start = out.find(header);
    if (start == std::string::npos)
    {
        return out;
    }
    start += header.size();
    size_t end = out.find(Rule(), start);
    std::string section = out.substr(start, end - start);

    const std::string mark = "\nDevice is a ";
    size_t first = section.find(mark);
    if (first == std::string::npos)
    {
        return out;
    }
    std::vector<std::string> entries;
    for (size_t at = first; at != std::string::npos;)
    {
        size_t next = section.find(mark, at + 1);
        entries.push_back(section.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    auto place = [](const std::string &entry) {
        size_t at = entry.find("  Enclosure #");
        size_t slotEnd = entry.find('\n', entry.find("  Slot #", at));
        return entry.substr(at, slotEnd - at);
    };
    for (size_t i = 0; i < entries.size();)
    {
        size_t j = i + 1;
        while (j < entries.size() && place(entries[j]) == place(entries[i]))
        {
            j++;
        }
        std::sort(entries.begin() + static_cast<long>(i), entries.begin() + static_cast<long>(j));
        i = j;
    }
    std::string sorted = section.substr(0, first);
    for (const std::string &entry : entries)
    {
        sorted += entry;
    }
    return out.substr(0, start) + sorted + out.substr(end);
}

// The requests of a run that could change the controller: every
// configuration action but a header or a read, every RAID action but the
// progress indicator and the compatibility query, and enclosure processor
// requests.
std::vector<std::string> ChangingRequests(const std::string &trace)
{
    std::vector<std::string> found;
    for (const std::string &line : TraceLines(trace, "ioctl "))
    {
        bool config = line.find(" function=CONFIG ") != std::string::npos;
        bool read = line.find(" action=HEADER ") != std::string::npos ||
                    line.find(" action=READ_CURRENT ") != std::string::npos ||
                    line.find(" action=READ_NVRAM ") != std::string::npos;
        bool raid = line.find(" function=RAID_ACTION ") != std::string::npos;
        bool query = line.find(" action=0x01 ") != std::string::npos || line.find(" action=0x23 ") != std::string::npos;
        if ((config && !read) || (raid && !query) || line.find(" function=SEP ") != std::string::npos)
        {
            found.push_back(line);
        }
    }
    return found;
}

size_t Count(const std::string &trace, const std::string &text)
{
    size_t n = 0;
    for (const std::string &line : TraceLines(trace, "ioctl "))
    {
        n += line.find(text) != std::string::npos;
    }
    return n;
}

TEST(Showcase, DisplayWholeReport)
{
    SimController sim = SimController::FromPreset("showcase");
    std::string before = ReadFile(sim.StatePath());
    SimRunResult r = sim.Keldru({ "0", "display" });
    EXPECT_EQ(WithTiedEntriesSorted(r.run.out), WithTiedEntriesSorted(ShowcaseDisplay(false)));
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.run.status, 0);

    // A report changes nothing. The PI question goes to every volume and
    // to every disk entry (5 volumes, 19 disks).
    EXPECT_EQ(ChangingRequests(r.trace), std::vector<std::string>());
    EXPECT_EQ(ReadFile(sim.StatePath()), before);
    EXPECT_EQ(Count(r.trace, " function=RAID_ACTION action=0x23 "), 24u);
}

// With the option, the OEM's SATA disk (by the tail of its ATA model
// number) and SAS disk (by its vendor) get their FRU lines; nothing else
// changes.
TEST(Showcase, DisplayWithFruLines)
{
    SimController sim = SimController::FromPreset("showcase");
    SimRunResult r = sim.Keldru({ "0", "display", "YORFRU" });
    EXPECT_EQ(WithTiedEntriesSorted(r.run.out), WithTiedEntriesSorted(ShowcaseDisplay(true)));
    EXPECT_EQ(r.run.status, 0);
}

std::string StatusBlock(int number, const std::string &id, const std::string &pi, const std::string &operation,
                        const std::string &status, const std::string &state, const std::string &wwid)
{
    return "IR Volume " + std::to_string(number) + "\n" + Field("Volume ID", id) + pi +
           Field("Current operation", operation) + Field("Volume status", status) + Field("Volume state", state) +
           Field("Volume wwid", wwid) + Field("Physical disk I/Os", "Not quiesced");
}

TEST(Showcase, StatusWholeReport)
{
    SimController sim = SimController::FromPreset("showcase");
    std::string before = ReadFile(sim.StatePath());
    SimRunResult r = sim.Keldru({ "0", "status" });
    const std::string noPi = PiLines(false, false);
    EXPECT_EQ(r.run.out,
              Banner() + "Background command progress status for controller 0...\n" +
                  StatusBlock(1, "320", PiLines(true, true), "None", "Enabled", "Optimal", "5f1e7b0000000140") +
                  // A rebuild 40% through: 781,250,000 of 1,953,125,000 blocks done.
                  StatusBlock(2, "321", noPi, "Synchronize", "Enabled", "Degraded", "5f1e7b0000000141") +
                  Field("Volume size (in sectors)", "1953125000") +
                  Field("Number of remaining sectors", "1171875000") + Field("Percentage complete", "40.00%") +
                  StatusBlock(3, "322", noPi, "None", "Disabled", "Inactive, Optimal", "5f1e7b0000000142") +
                  StatusBlock(4, "323", noPi, "None", "Enabled", "Degraded", "5f1e7b0000000143") +
                  StatusBlock(5, "324", noPi, "None", "Enabled", "Failed", "5f1e7b0000000144") +
                  Completed("STATUS"));
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.run.status, 0);

    // One progress read and one PI question per volume; nothing changes.
    EXPECT_EQ(Count(r.trace, " function=RAID_ACTION action=0x01 "), 5u);
    EXPECT_EQ(Count(r.trace, " function=RAID_ACTION action=0x23 "), 5u);
    EXPECT_EQ(ChangingRequests(r.trace), std::vector<std::string>());
    EXPECT_EQ(ReadFile(sim.StatePath()), before);
}

// The rebuild moves on with the firmware's clock: the 1,171,875,000 blocks
// left at 262,144 a second take 4471 seconds; once it is done the volume
// and its rebuilding member are optimal, in both reports.
TEST(Showcase, RebuildCompletesWithTheClock)
{
    SimController sim = SimController::FromPreset("showcase");
    sim.Advance(4469);
    SimRunResult r = sim.Keldru({ "0", "status" });
    EXPECT_NE(r.run.out.find(StatusBlock(2, "321", PiLines(false, false), "Synchronize", "Enabled", "Degraded",
                                         "5f1e7b0000000141") +
                             Field("Volume size (in sectors)", "1953125000") +
                             Field("Number of remaining sectors", "353464") +
                             Field("Percentage complete", "99.98%")),
              std::string::npos)
        << r.run.out;

    sim.Advance(2);
    r = sim.Keldru({ "0", "status" });
    EXPECT_NE(r.run.out.find(StatusBlock(2, "321", PiLines(false, false), "None", "Enabled", "Optimal",
                                         "5f1e7b0000000141") +
                             "IR Volume 3\n"),
              std::string::npos)
        << r.run.out;
    EXPECT_EQ(r.run.status, 0);

    r = sim.Keldru({ "0", "display" });
    std::string expected = ShowcaseDisplay(false);
    std::string degraded = Field("Volume Name", "rebuilding") + Field("Status of volume", "Degraded (DGD)");
    expected.replace(expected.find(degraded), degraded.size(),
                     Field("Volume Name", "rebuilding") + Field("Status of volume", "Okay (OKY)"));
    std::string rebuilding = SasDisk({ 1, 13 }, "Rebuilding (RBLD)", PiLines(false, false));
    expected.replace(expected.find(rebuilding), rebuilding.size(),
                     SasDisk({ 1, 13 }, "Optimal (OPT)", PiLines(false, false)));
    EXPECT_EQ(WithTiedEntriesSorted(r.run.out), WithTiedEntriesSorted(expected));
    EXPECT_EQ(r.run.status, 0);
}

}  // namespace

#endif  // QEVSIM_BIN
