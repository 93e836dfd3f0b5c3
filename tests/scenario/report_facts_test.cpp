// keldru-report's document: valid against its schema on every preset and
// on states derived from them, every device once with its own identity,
// the same facts as DISPLAY and STATUS show of the same state, and only
// the requests those reports send for reading (and Log page 0's).
#include "display_fixture.h"
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>

#if defined(QEVSIM_BIN) && defined(KELDRU_REPORT_BIN)

namespace {

// One state of the simulated controller that a test can run on. The name also becomes the suffix
// of a parameterised test's name, so it must be unique and made of letters, digits and
// underscores: "many_devices" here, although the preset is spelled "many-devices".
struct Source
{
    // Used in traces and test names, and compared with "no_adapter" to pick out the one source
    // whose run is expected to fail.
    const char *name;
    std::string topology;     // a preset or a topology written out
    unsigned advance;         // simulated seconds to move on before the run
};

// The document check, the comparison with the reports and the probe comparison below all walk this
// table, so a new entry must satisfy each of them. kRebuilding stands in it twice, 3600 and 100000
// simulated seconds on, to give two stages of the same topology.
const Source kSources[] = {
    { "default", "default", 0 },
    { "showcase", "showcase", 0 },
    { "large", "large", 0 },
    { "many_devices", "many-devices", 0 },
    { "empty", "empty", 0 },
    { "two_adapters", "two-adapters", 0 },
    { "no_raid", "no-raid", 0 },
    { "ir_disabled", "ir-disabled", 0 },
    { "no_adapter", "no-adapter", 0 },
    { "failed_member", kFailedMember, 0 },
    { "rebuild_in_progress", kRebuilding, 3600 },
    { "rebuild_finished", kRebuilding, 100000 },
    { "initialising", kInitialising, 600 },
    { "degraded_on_second_adapter", kSecondAdapterDegraded, 0 },
};

// Builds a new controller at each call, so what one test does to its state does not reach another.
SimController Prepare(const Source &source)
{
    SimController sim = SimController::From(source.topology);
    if (source.advance != 0)
    {
        sim.Advance(source.advance);
    }
    return sim;
}

// Every document validates, and within each controller every physical
// device appears once: no two with one SAS address, no two in one slot,
// every member of every volume (an inactive volume's included) and every
// hot spare among them.
TEST(ReportFacts, EveryDocumentValidatesAndListsEachDeviceOnce)
{
    // Gathered over the whole loop and validated in one call at the end. The text is added before
    // the no_adapter branch leaves the iteration, so the document of a failed discovery is
    // validated as well.
    std::vector<std::string> documents;
    for (const Source &source : kSources)
    {
        SCOPED_TRACE(source.name);
        SimController sim = Prepare(source);
        ReportRun r = RunReport(sim);
        // The lookups by key below need an object, so the test ends here if there is none.
        ASSERT_TRUE(r.doc.is_object()) << r.result.run.out;
        EXPECT_EQ(r.result.run.err, "");
        documents.push_back(r.result.run.out);

        // Without an adapter the program still prints a document: exit status 1, no controllers
        // and a single error that belongs to no controller. The continue keeps this source away
        // from the expectations of status 0 and no errors.
        if (std::string(source.name) == "no_adapter")
        {
            EXPECT_EQ(r.result.run.status, 1);
            EXPECT_TRUE(r.doc["controllers"].empty());
            ASSERT_EQ(r.doc["errors"].size(), 1u);
            // The library's discovery fails as it does for keldru LIST.
            EXPECT_EQ(r.doc["errors"][0]["what"], "discovery failed");
            EXPECT_TRUE(r.doc["errors"][0]["controller"].is_null());
            continue;
        }
        EXPECT_EQ(r.result.run.status, 0) << r.doc["errors"].dump();
        EXPECT_TRUE(r.doc["errors"].empty()) << r.doc["errors"].dump();

        for (const Json &c : r.doc["controllers"])
        {
            // These sets start anew for each controller, so two controllers may both have a slot
            // 1:0 or a volume with the same ID. Within one controller a repeated entry makes
            // insert().second false.
            std::set<std::string> addresses;
            std::set<std::pair<unsigned, unsigned>> slots;
            std::set<std::pair<unsigned, unsigned>> members;
            size_t spares = 0;
            for (const Json &d : c["physical_devices"])
            {
                // Devices without an address are left out of the check; otherwise two nulls would
                // count as a repeat.
                if (d["sas_address"].is_string())
                {
                    EXPECT_TRUE(addresses.insert(d["sas_address"].get<std::string>()).second) << d.dump();
                }
                if (d["enclosure"].is_number())
                {
                    EXPECT_TRUE(slots.insert({ d["enclosure"].get<unsigned>(), d["slot"].get<unsigned>() }).second)
                        << d.dump();
                }
                else
                {
                    EXPECT_TRUE(d["slot"].is_null()) << d.dump();
                    // A device that is in no known slot is a member whose
                    // disk the firmware no longer finds.
                    EXPECT_EQ(d["role"], "member") << d.dump();
                    EXPECT_TRUE(d["serial"].is_string()) << d.dump();
                }
                if (d["role"] == "member")
                {
                    // Keyed by volume and position, so two devices claiming the same place in a
                    // volume are caught here.
                    EXPECT_TRUE(members.insert({ d["volume_id"].get<unsigned>(), d["member_position"].get<unsigned>() })
                                    .second)
                        << d.dump();
                }
                // The comparison adds 0 or 1.
                spares += d["role"] == "hot_spare";
            }
            // Counted from the volumes' side. The lookup below finds a volume member that has no
            // device entry; the equal totals after the loop find a device that calls itself a
            // member although no volume lists it.
            size_t memberCount = 0;
            for (const Json &v : c["volumes"])
            {
                for (const Json &m : v["members"])
                {
                    memberCount++;
                    EXPECT_TRUE(members.count({ v["volume_id"].get<unsigned>(), m["position"].get<unsigned>() }))
                        << v["volume_id"] << " " << m.dump();
                }
            }
            EXPECT_EQ(members.size(), memberCount);
            EXPECT_EQ(spares, c["hot_spares"].size());
        }
    }
    // An empty text means that no document was refused.
    EXPECT_EQ(SchemaErrors(documents), "");
}

// The validator is real: a document with a made-up 0:0 slot, a renamed
// field or a state of its own is refused.
TEST(ReportFacts, TheSchemaRefusesWhatIsNotTheFormat)
{
    SimController sim = SimController::FromPreset("showcase");
    ReportRun r = RunReport(sim);
    ASSERT_TRUE(r.doc.is_object());
    // Each bad document is a copy of a valid one with a single kind of change, so a refusal can be
    // put down to that change. Volume 3's member 1 is the missing one, whose enclosure and slot
    // are null before they are set to 0 here.
    Json zeroSlot = r.doc;
    zeroSlot["controllers"][0]["volumes"][3]["members"][1]["enclosure"] = 0;
    zeroSlot["controllers"][0]["volumes"][3]["members"][1]["slot"] = 0;
    Json renamed = r.doc;
    renamed["controllers"][0]["volumes"][0]["volumeId"] = renamed["controllers"][0]["volumes"][0]["volume_id"];
    // The value is copied to the new name before the old one is erased. The schema accepts fields
    // it does not know, as the last test shows, so the refusal has to come from the absence of
    // volume_id.
    renamed["controllers"][0]["volumes"][0].erase("volume_id");
    Json state = r.doc;
    // This is DISPLAY's wording for the state that the document calls "optimal".
    state["controllers"][0]["volumes"][0]["state"] = "Okay (OKY)";
    for (const Json &bad : { zeroSlot, renamed, state })
    {
        const std::string errors = SchemaErrors({ bad.dump() });
        EXPECT_NE(errors, "") << bad.dump().substr(0, 200);
        // A validator that could not run also gives a non-empty text, which would pass the line
        // above without the document having been judged.
        EXPECT_EQ(errors.find("validator failed"), std::string::npos) << errors;
    }
}

// All 600 exposed disks of many-devices, beyond DISPLAY's 512, with the
// volume's members, the hot spare and the enclosure processors.
TEST(ReportFacts, ManyDevicesListsEveryDevice)
{
    SimController sim = SimController::FromPreset("many-devices");
    // The expected numbers come from the simulator's own state file, so they follow the preset if
    // its size changes.
    const Json state = Json::parse(ReadFile(sim.StatePath()));
    const Json &adapter = state["adapters"][0];
    size_t processors = 0;
    for (const Json &e : adapter["enclosures"])
    {
        // Adds 1 for an enclosure that has a processor and 0 for one that has not.
        processors += e["processor"].get<bool>();
    }

    ReportRun r = RunReport(sim);
    ASSERT_TRUE(r.doc.is_object());
    const Json &c = r.doc["controllers"][0];
    size_t disks = 0;
    for (const Json &d : c["physical_devices"])
    {
        disks += d["type"] == "disk";
    }
    EXPECT_EQ(disks, adapter["disks"].size());
    // Nothing but the disks and the enclosure processors may be listed: a member or a hot spare
    // that appeared a second time would make the sum too large.
    EXPECT_EQ(c["physical_devices"].size(), adapter["disks"].size() + processors);
    // Guards the preset itself: with 512 devices or fewer the test would say nothing about going
    // beyond DISPLAY's limit.
    EXPECT_GT(c["physical_devices"].size(), 512u);
}

// ------------------------------------------------------------------------
// One truth: the document against DISPLAY's and STATUS's text.

std::string Trim(const std::string &text)
{
    // Spaces are the one character trimmed. For "  ab " first is 2 and the last non-blank is 3, so
    // 3 - 2 + 1 = 2 characters are kept. A text of blanks alone has no first and gives an empty
    // string.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
    {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Applied to the document's serial number before it is compared with DISPLAY's "Serial No": "AB-12
// 3" becomes "AB123".
std::string AlphaNumeric(const std::string &text)
{
    std::string kept;
    for (char ch : text)
    {
        // isalnum is undefined for negative values other than EOF, and a plain char above 0x7F may
        // be negative, hence the cast.
        if (isalnum(static_cast<unsigned char>(ch)))
        {
            kept.push_back(ch);
        }
    }
    return kept;
}

// Applied to the GUID on both sides, so that a different grouping of its digits does not count as
// a difference. The argument is a copy, which is edited in place.
std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// A block of field lines of a report: label to value, in order; a label
// may repeat (PHY lines are numbered, so they do not).
struct Block
{
    // The whole line that began the block, the start word included.
    std::string title;
    std::vector<std::pair<std::string, std::string>> fields;

    // Gives the first field with the label. "<absent>" stands for a line the report did not print,
    // which lets the tests expect a line to be missing in the same way as they expect a value.
    std::string Get(const std::string &label) const
    {
        for (const auto &f : fields)
        {
            if (f.first == label)
            {
                return f.second;
            }
        }
        return "<absent>";
    }
};

// The blocks of a report text, each begun by a line starting with one of
// the titles' words.
std::vector<Block> Blocks(const std::string &text, const std::string &start)
{
    std::vector<Block> blocks;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        // A line shorter than the start word simply compares as different. Field lines that come
        // before the first title belong to no block and are dropped.
        if (line.compare(0, start.size(), start) == 0)
        {
            blocks.push_back({ line, {} });
        }
        else if (!blocks.empty() && line.size() > 44 && line.compare(0, 2, "  ") == 0 && line.compare(42, 2, ": ") == 0)
        {
            // A field line is two blanks, a label padded to 40 columns, ": " at column 42 and the
            // value from column 44 on. The length test comes first because compare throws when its
            // position lies past the end of the line. It also asks for at least one character of
            // value, so a label with nothing after it reads as "<absent>".
            blocks.back().fields.push_back({ Trim(line.substr(2, 40)), line.substr(44) });
        }
    }
    return blocks;
}

// From the document's word to DISPLAY's text. STATUS needs a table of its own because the two
// reports differ: "optimal" is "Okay (OKY)" here and "Optimal" there.
const std::map<std::string, std::string> kDisplayVolumeState = {
    { "missing", "Missing (MIS)" }, { "failed", "Failed (FLD)" }, { "initializing", "Initializing (INIT)" },
    { "online", "Online (ONL)" }, { "degraded", "Degraded (DGD)" }, { "optimal", "Okay (OKY)" },
};
const std::map<std::string, std::string> kStatusVolumeState = {
    { "missing", "Missing" }, { "failed", "Failed" }, { "initializing", "Initializing" },
    { "online", "Online" }, { "degraded", "Degraded" }, { "optimal", "Optimal" },
};
const std::map<std::string, std::string> kStatusOperation = {
    { "none", "None" }, { "resync", "Synchronize" }, { "consistency_check", "Consistency Check" },
    { "capacity_expansion", "Online Capacity Expansion" }, { "background_init", "Background Init" },
};
// States of devices that are not offline. For an offline device the text comes from the reason, by
// way of kOfflineState.
const std::map<std::string, std::string> kDeviceState = {
    { "ready", "Ready (RDY)" }, { "available", "Available (AVL)" }, { "standby", "Standby (SBY)" },
    { "hot_spare", "Hot Spare (HSP)" }, { "online", "Online (ONL)" }, { "not_compatible", "Not Compatible (NCOMP)" },
    { "degraded", "Degraded (DGD)" }, { "rebuilding", "Rebuilding (RBLD)" }, { "optimal", "Optimal (OPT)" },
};
// Keyed by offline_reason, not by state: DISPLAY names the reason where the document says
// "offline" and gives the reason beside it.
const std::map<std::string, std::string> kOfflineState = {
    { "missing", "Missing (MIS)" }, { "failed", "Failed (FLD)" }, { "out_of_sync", "Out of Sync (OSY)" },
    { "requested", "Offline Requested (OFLR)" }, { "failed_requested", "Failed Requested (FLDR)" },
    { "other", "Offline Unknown (OFLU)" },
};
// "disk" and "zoned_disk" share one text, so the comparison with DISPLAY cannot tell them apart.
const std::map<std::string, std::string> kDeviceType = {
    { "disk", "Hard disk" }, { "zoned_disk", "Hard disk" }, { "sequential", "Sequential access device" },
    { "printer", "Printer" }, { "processor", "Processor device" }, { "write_once", "Write-once device" },
    { "cdrom", "CD-ROM" }, { "scanner", "Scanner" }, { "optical", "Optical memory device" },
    { "changer", "Medium changer" }, { "communications", "Communications device" },
    { "graphics", "Graphics arts pre-press device" }, { "array_controller", "Storage array controller" },
    { "enclosure_services", "Enclosure services device" }, { "simplified_disk", "Simplified hard disk" },
    { "optical_card", "Optical card reader/writer" },
};

// A null key and a word the table lacks both give "Unknown". The type is tested first because
// get<std::string>() throws on null.
std::string Lookup(const std::map<std::string, std::string> &table, const Json &key)
{
    auto it = key.is_string() ? table.find(key.get<std::string>()) : table.end();
    return it == table.end() ? "Unknown" : it->second;
}

// A null becomes the same "<absent>" that Block::Get returns, so a value the document leaves null
// matches a line the report leaves out. The wide type keeps sector counts beyond 32 bits whole.
std::string Number(const Json &value)
{
    return value.is_number() ? std::to_string(value.get<unsigned long long>()) : "<absent>";
}

// Gives "-" for null, "Yes/Yes" or "Yes/No" when supported, and "No/<absent>" when not, since
// DISPLAY is then expected to print no "PI Enabled" line. PiShown builds the same forms from the
// report's text.
std::string PiFacts(const Json &pi)
{
    if (pi.is_null())
    {
        return "-";
    }
    return pi["supported"].get<bool>() ? (pi["enabled"].get<bool>() ? "Yes/Yes" : "Yes/No") : "No/<absent>";
}

// The report's counterpart of PiFacts; the two must keep the same spelling.
std::string PiShown(const Block &b)
{
    if (b.Get("PI Supported") == "<absent>")
    {
        return "-";
    }
    return b.Get("PI Supported") + "/" + b.Get("PI Enabled");
}

// A device as DISPLAY's physical device section would show it.
// DISPLAY shows a member offline for any reason but a request at no slot
// (0:0): its record has none. The document gives the slot of the device
// still attached there, where there is one.
bool ShownAtNoSlot(const Json &d)
{
    // The test for a string matters because a null reason is also unequal to "requested": an
    // offline device without a reason keeps its slot. It serves volume members as well as devices,
    // so both need the keys enclosure, state and offline_reason.
    return d["enclosure"].is_null() ||
           (d["state"] == "offline" && d["offline_reason"] != "requested" && d["offline_reason"].is_string());
}

// Flattens a device into one line of text, piece by piece in the same order as DeviceFromDisplay.
// The two lines are compared as a whole, so a change to the order, the blanks or the placeholders
// of one function must be made in the other too.
std::string DeviceFromDocument(const Json &d)
{
    std::ostringstream s;
    const unsigned type = d["peripheral_type"].get<unsigned>();
    std::string typeText = Lookup(kDeviceType, d["type"]);
    if (typeText == "Unknown")
    {
        // For types without a text in the table the wording depends on the number. "device" and
        // "Device" differ in their capital, and must, because the result is compared exactly with
        // the rest of DISPLAY's title line.
        typeText = type == 29 ? "other" : type == 31 ? "unknown device" : "unknown Device";
    }
    s << typeText << " " << (ShownAtNoSlot(d) ? "0" : Number(d["enclosure"])) << ":"
      << (ShownAtNoSlot(d) ? "0" : Number(d["slot"])) << " " << PiFacts(d["pi"]);
    // Stays 0 for a device without an address, which then prints as 0000000-0-0000-0000.
    unsigned long long address = 0;
    if (d["sas_address"].is_string())
    {
        address = std::stoull(d["sas_address"].get<std::string>(), nullptr, 16);
    }
    char text[64];
    // Splits the 16 hexadecimal digits into 7, 1, 4 and 4: 0x123456789abcdef0 gives
    // "1234567-8-9abc-def0". Shifting by 36 leaves the top 28 bits, which are the seven digits of
    // the first group.
    snprintf(text, sizeof text, "%07x-%01x-%04x-%04x", static_cast<unsigned>(address >> 36),
             static_cast<unsigned>(address >> 32) & 0xF, static_cast<unsigned>(address >> 16) & 0xFFFF,
             static_cast<unsigned>(address) & 0xFFFF);
    s << " " << text << " ";
    s << (d["state"] == "offline" ? Lookup(kOfflineState, d["offline_reason"]) : Lookup(kDeviceState, d["state"]));
    // Without a size nothing is added, just as DeviceFromDisplay adds nothing when the size line
    // is absent.
    if (d["size_bytes"].is_number())
    {
        const unsigned blockSize = d["block_size"].get<unsigned>();
        // For a block size outside these four, DISPLAY is expected to show question marks although
        // the document has the numbers.
        if (blockSize == 512 || blockSize == 1024 || blockSize == 2048 || blockSize == 4096)
        {
            s << " " << Number(d["size_mb"]) << "/" << Number(d["blocks"]);
        }
        else
        {
            s << " \?\?\?/\?\?\?";
        }
    }
    // Vendor, model and revision must be strings here, since get throws on null. The serials and
    // the GUID may be null: a missing serial becomes empty text, the other two "N/A".
    s << " " << d["vendor"].get<std::string>() << " " << d["model"].get<std::string>() << " "
      << d["revision"].get<std::string>() << " " << AlphaNumeric(d["serial"].is_string() ? d["serial"].get<std::string>() : "")
      << " " << (d["unit_serial"].is_string() ? d["unit_serial"].get<std::string>() : "N/A") << " "
      << (d["guid"].is_string() ? WithoutBlanks(d["guid"].get<std::string>()) : "N/A") << " ";
    // With no protocol DISPLAY prints no "Protocol" line, and the other side then takes its "Drive
    // Type", which has to read "Undetermined".
    if (d["protocol"].is_null())
    {
        s << "Undetermined";
    }
    else
    {
        s << d["protocol"].get<std::string>();
        if (d["type"] == "enclosure_services")
        {
            s << " Enclosure services device";
        }
        else if (d["type"] == "disk" || d["type"] == "zoned_disk")
        {
            // The protocol comes twice, once as its own field and once inside the drive type:
            // "SAS" with a medium "HDD" would give "SAS SAS_HDD".
            s << " " << d["protocol"].get<std::string>() << "_" << d["medium"].get<std::string>();
        }
    }
    return s.str();
}

std::string DeviceFromDisplay(const Block &b)
{
    std::ostringstream s;
    // Cuts the fixed start off the title, so "Device is a Hard disk" leaves "Hard disk", which is
    // what the type table yields.
    s << b.title.substr(std::string("Device is a ").size()) << " " << b.Get("Enclosure #") << ":" << b.Get("Slot #")
      << " " << PiShown(b) << " " << b.Get("SAS Address") << " " << b.Get("State");
    if (b.Get("Size (in MB)/(in sectors)") != "<absent>")
    {
        s << " " << b.Get("Size (in MB)/(in sectors)");
    }
    // Padding is trimmed from the report's values but not from the document's, so a document that
    // carried blanks at either end of a model name would fail the comparison.
    s << " " << Trim(b.Get("Manufacturer")) << " " << Trim(b.Get("Model Number")) << " "
      << Trim(b.Get("Firmware Revision")) << " " << b.Get("Serial No") << " " << Trim(b.Get("Unit Serial No(VPD)"))
      << " " << WithoutBlanks(b.Get("GUID")) << " ";
    if (b.Get("Protocol") == "<absent>")
    {
        s << b.Get("Drive Type");
    }
    else
    {
        s << b.Get("Protocol");
        // A "Device Type" line is taken when there is one; the drive type counts for hard disks
        // alone. DeviceFromDocument makes the same choice from the device's type.
        if (b.Get("Device Type") != "<absent>")
        {
            s << " " << b.Get("Device Type");
        }
        else if (b.title == "Device is a Hard disk")
        {
            s << " " << b.Get("Drive Type");
        }
    }
    return s.str();
}

// Puts a colon after the eighth digit, as DISPLAY does: "0123456789abcdef" becomes
// "01234567:89abcdef". A text shorter than eight digits makes the second substr throw.
std::string LogicalId(const Json &hex)
{
    const std::string text = hex.get<std::string>();
    return text.substr(0, 8) + ":" + text.substr(8);
}

// Checks one controller of the document against DISPLAY and, with RAID, STATUS, both run on the
// same simulated state. A failed ASSERT leaves this function but not the test, so the caller goes
// on to the next controller.
void CompareController(SimController &sim, const Json &c)
{
    const std::string index = std::to_string(c["index"].get<unsigned>());
    SCOPED_TRACE("controller " + index);
    SimRunResult display = sim.Keldru({ index, "DISPLAY" });
    ASSERT_EQ(display.run.status, 0) << display.run.out;
    const std::string &out = display.run.out;

    // The controller section.
    Block facts;
    // The section has no title line of its own and Blocks drops fields that come before one. The
    // added line "x" serves as the title, so there is a block 0 to take the fields from.
    facts.fields = Blocks("x\n" + SectionOf(out, "Controller information"), "x")[0].fields;
    EXPECT_EQ(facts.Get("Controller type"), c["type"]);
    EXPECT_EQ(facts.Get("BIOS version"), c["bios_version"]);
    EXPECT_EQ(facts.Get("Firmware version"), c["firmware_version"]);
    EXPECT_EQ(facts.Get("Initiator ID"), Number(c["initiator_id"]));
    EXPECT_EQ(facts.Get("Maximum physical devices"), Number(c["max_physical_devices"]));
    EXPECT_EQ(facts.Get("Concurrent commands supported"), Number(c["concurrent_commands"]));
    // A null slot is spelled out as "Unknown" in the report, whereas Number would give "<absent>".
    EXPECT_EQ(facts.Get("Slot"), c["pci"]["slot"].is_null() ? "Unknown" : Number(c["pci"]["slot"]));
    EXPECT_EQ(facts.Get("Bus"), Number(c["pci"]["bus"]));
    EXPECT_EQ(facts.Get("Device"), Number(c["pci"]["device"]));
    EXPECT_EQ(facts.Get("Function"), Number(c["pci"]["function"]));
    EXPECT_EQ(facts.Get("RAID Support"), c["raid"]["supported"].get<bool>() ? "Yes" : "No");
    EXPECT_EQ(facts.Get("PI Supported"), c["pi"]["supported"].get<bool>() ? "Yes" : "<absent>");

    // The volumes.
    const std::vector<Block> volumes = Blocks(SectionOf(out, "IR Volume information"), "IR volume ");
    // The loop pairs the two lists by index, so their lengths must agree first. This also requires
    // the document to list the volumes in DISPLAY's order.
    ASSERT_EQ(volumes.size(), c["volumes"].size());
    // Filled while the volumes are compared and read below to decide which members DISPLAY shows.
    std::map<unsigned, bool> enabled;
    for (size_t i = 0; i < volumes.size(); i++)
    {
        const Block &b = volumes[i];
        const Json &v = c["volumes"][i];
        SCOPED_TRACE(b.title);
        enabled[v["volume_id"].get<unsigned>()] = v["enabled"].get<bool>();
        EXPECT_EQ(b.Get("Volume ID"), Number(v["volume_id"]));
        // An unnamed volume has no name line at all, which is why null is matched with "<absent>".
        EXPECT_EQ(b.Get("Volume Name"), v["name"].is_null() ? "<absent>" : v["name"].get<std::string>());
        EXPECT_EQ(b.Get("Status of volume"),
                  (v["inactive"].get<bool>() ? "Inactive, " : "") + Lookup(kDisplayVolumeState, v["state"]));
        EXPECT_EQ(b.Get("Volume wwid"), v["wwid"].is_null() ? "<absent>" : v["wwid"].get<std::string>());
        EXPECT_EQ(b.Get("RAID level"), v["raid_level"]);
        EXPECT_EQ(b.Get("Size (in MB)"), Number(v["size_mb"]));
        EXPECT_EQ(b.Get("Boot"), v["boot"] == "primary" ? "Primary" : v["boot"] == "alternate" ? "Alternate" : "<absent>");
        EXPECT_EQ(PiShown(b), PiFacts(v["pi"]));
        // Looking up each member's label would not notice a PHY line too many, so the lines are
        // counted as well.
        EXPECT_EQ(static_cast<size_t>(std::count_if(b.fields.begin(), b.fields.end(),
                                                    [](const auto &f) { return f.first.compare(0, 4, "PHY[") == 0; })),
                  v["members"].size());
        for (const Json &m : v["members"])
        {
            const std::string label = "PHY[" + Number(m["position"]) + "] Enclosure#/Slot#";
            // ShownAtNoSlot is asked first: the document may know the slot of a failed member
            // where DISPLAY prints 0:0.
            EXPECT_EQ(b.Get(label), ShownAtNoSlot(m) ? "0:0" : Number(m["enclosure"]) + ":" + Number(m["slot"]));
        }
    }

    // The physical devices, as a whole: DISPLAY shows the members of
    // enabled volumes only, and at most 512 devices of the device list.
    const std::string devicesText = SectionOf(out, "Physical device information");
    // The note means that DISPLAY cut its list short, so the two lists cannot be equal and the
    // comparison is left out.
    if (devicesText.find("NOTE : Displaying first") == std::string::npos)
    {
        std::vector<std::string> shown;
        for (const Block &b : Blocks(devicesText, "Device is a "))
        {
            shown.push_back(DeviceFromDisplay(b));
        }
        std::vector<std::string> facts;
        for (const Json &d : c["physical_devices"])
        {
            // The role is tested first, so volume_id is read for members alone. A member whose
            // volume was not among those above gets false from the map and is left out.
            if (d["role"] != "member" || enabled[d["volume_id"].get<unsigned>()])
            {
                facts.push_back(DeviceFromDocument(d));
            }
        }
        // Both sides are sorted because the order of devices is not compared. They are vectors and
        // not sets, so a device shown twice on one side still makes a difference.
        std::sort(shown.begin(), shown.end());
        std::sort(facts.begin(), facts.end());
        EXPECT_EQ(facts, shown);
    }

    // The enclosures.
    std::vector<std::string> shownEnclosures;
    {
        // This section is read by hand because each enclosure begins with a field line, not with a
        // title. One enclosure becomes one text of "label=value;" pieces.
        std::istringstream in(SectionOf(out, "Enclosure information"));
        std::string line, current;
        while (std::getline(in, line))
        {
            // An "Enclosure#" line closes the enclosure before it. For the first one there is
            // nothing to close yet, hence the test for an empty text.
            if (line.compare(0, 12, "  Enclosure#") == 0 && !current.empty())
            {
                shownEnclosures.push_back(current);
                current.clear();
            }
            // Taking the value from column 44 throws on a shorter line, so each line of this
            // section has to be a field line.
            current += Trim(line.substr(0, 42)) + "=" + line.substr(44) + ";";
        }
        // No further "Enclosure#" line follows the last enclosure, so it is added here.
        if (!current.empty())
        {
            shownEnclosures.push_back(current);
        }
    }
    std::vector<std::string> factEnclosures;
    for (const Json &e : c["enclosures"])
    {
        // Labels and their order must be those of DISPLAY, since the texts are compared whole. The
        // enclosures are not sorted, so their order counts too.
        std::string text = "Enclosure#=" + Number(e["enclosure"]) + ";Logical ID=" + LogicalId(e["logical_id"]) +
                           ";Numslots=" + Number(e["slots"]) + ";StartSlot=" + Number(e["start_slot"]) + ";";
        // DISPLAY prints a boot slot line just for an enclosure that has one, so a null adds
        // nothing.
        if (e["primary_boot_slot"].is_number())
        {
            text += "Primary Boot Slot=" + Number(e["primary_boot_slot"]) + ";";
        }
        if (e["alternate_boot_slot"].is_number())
        {
            text += "Alternate Boot Slot=" + Number(e["alternate_boot_slot"]) + ";";
        }
        factEnclosures.push_back(text);
    }
    EXPECT_EQ(factEnclosures, shownEnclosures);

    // STATUS, which the firmware gate allows only with RAID.
    if (!c["raid"]["supported"].get<bool>())
    {
        return;
    }
    SimRunResult status = sim.Keldru({ index, "STATUS" });
    ASSERT_EQ(status.run.status, 0) << status.run.out;
    // The capital V matters: DISPLAY's blocks start with "IR volume ", STATUS's with "IR Volume ",
    // and the match is case-sensitive.
    const std::vector<Block> progress = Blocks(status.run.out, "IR Volume ");
    ASSERT_EQ(progress.size(), c["volumes"].size());
    for (size_t i = 0; i < progress.size(); i++)
    {
        const Block &b = progress[i];
        const Json &v = c["volumes"][i];
        SCOPED_TRACE("STATUS " + b.title);
        EXPECT_EQ(b.Get("Volume ID"), Number(v["volume_id"]));
        EXPECT_EQ(b.Get("Current operation"), Lookup(kStatusOperation, v["operation"]["kind"]));
        EXPECT_EQ(b.Get("Volume status"), v["enabled"].get<bool>() ? "Enabled" : "Disabled");
        EXPECT_EQ(b.Get("Volume state"),
                  (v["inactive"].get<bool>() ? "Inactive, " : "") + Lookup(kStatusVolumeState, v["state"]));
        EXPECT_EQ(b.Get("Physical disk I/Os"), v["quiesced"].get<bool>() ? "Quiesced" : "Not quiesced");
        EXPECT_EQ(b.Get("Volume size (in sectors)"), Number(v["operation"]["total_blocks"]));
        EXPECT_EQ(b.Get("Number of remaining sectors"), Number(v["operation"]["remaining_blocks"]));
        if (v["operation"]["percent_complete"].is_number())
        {
            char text[32];
            // Brings the document's number to the two decimals of the report: 37.5 becomes
            // "37.50%".
            snprintf(text, sizeof text, "%.2f%%", v["operation"]["percent_complete"].get<double>());
            EXPECT_EQ(b.Get("Percentage complete"), text);
        }
        else
        {
            // A null percentage must go with a missing line, not with "0.00%".
            EXPECT_EQ(b.Get("Percentage complete"), "<absent>");
        }
    }
}

// Adds nothing to the base class; TEST_P needs a fixture class that carries the parameter type.
class ReportOneTruth : public ::testing::TestWithParam<Source>
{
};

TEST_P(ReportOneTruth, TheDocumentShowsWhatDisplayAndStatusShow)
{
    SimController sim = Prepare(GetParam());
    ReportRun r = RunReport(sim);
    ASSERT_TRUE(r.doc.is_object()) << r.result.run.out;
    for (const Json &c : r.doc["controllers"])
    {
        CompareController(sim, c);
    }
    // With no controllers the loop above checks nothing, so the test would pass without this
    // comparison.
    if (r.doc["controllers"].empty())
    {
        // Neither finds a controller.
        EXPECT_NE(sim.Keldru({ "0", "DISPLAY" }).run.status, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(States, ReportOneTruth, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<Source> &info) { return std::string(info.param.name); });

// It sends only requests that DISPLAY and STATUS send, and Log page 0's
// header and read: nothing that writes, no RAID action but theirs.
TEST(ReportFacts, SendsOnlyWhatTheReportsSendForReading)
{
    for (const char *preset : { "showcase", "default", "two-adapters" })
    {
        SCOPED_TRACE(preset);
        SimController sim = SimController::FromPreset(preset);
        ReportRun r = RunReport(sim);
        // A failed run might send few requests and pass the checks below for the wrong reason.
        ASSERT_EQ(r.result.run.status, 0);
        // The union over all controllers of the document and both commands, because one run of the
        // report covers all of them.
        std::set<std::string> allowed;
        for (const Json &c : r.doc["controllers"])
        {
            const std::string index = std::to_string(c["index"].get<unsigned>());
            for (const char *command : { "DISPLAY", "STATUS" })
            {
                const std::set<std::string> kinds = RequestKinds(sim.Keldru({ index, command }).trace);
                allowed.insert(kinds.begin(), kinds.end());
            }
        }
        for (const char *action : { "HEADER", "READ_CURRENT" })
        {
            // Spelled exactly as RequestKinds spells a request, in the 64-bit and the 32-bit form,
            // because the kinds are compared as whole strings.
            allowed.insert(std::string("MPI64 CONFIG ") + action + " 0x0f 0 0x14");
            allowed.insert(std::string("MPI32 CONFIG ") + action + " 0x0f 0 0x14");
        }
        for (const std::string &kind : RequestKinds(r.result.trace))
        {
            EXPECT_TRUE(allowed.count(kind)) << kind;
            // Membership in the set would not be enough here: if DISPLAY or STATUS ever sent a
            // write, it would be allowed above and refused by this line.
            EXPECT_EQ(kind.find("WRITE"), std::string::npos) << kind;
        }
        // The state is as it was: nothing was written back.
        EXPECT_EQ(sim.Tool({ "show" }).out, SimController::FromPreset(preset).Tool({ "show" }).out);
    }
}

// A volume name holds whatever bytes the firmware keeps: a rule writes
// two of them over the start of the default volume's name ("system").
// The document stays printable ASCII and valid, each byte spelled as the
// escape of its own value, the bytes beside it in hexadecimal; the
// Prometheus label is valid UTF-8, escaped as the format requires.
TEST(ReportFacts, AnyByteOfANameIsSafe)
{
    const struct
    {
        int value;             // the two bytes, little-endian
        const char *escaped;   // the name as the document spells it
        std::string name;      // ... and as a reader decodes it
        const char *hex;
        // The quote and the newline are escaped in a label, while the control bytes 01 and 7F
        // stand in it as they are.
        std::string label;     // the Prometheus label value
    } cases[] = {
        { 0xFEFF, "\\u00ff\\u00festem", "\xC3\xBF\xC3\xBEstem", "fffe7374656d", "\xC3\xBF\xC3\xBEstem" },
        { 0x7F01, "\\u0001\\u007fstem", std::string("\x01\x7Fstem"), "017f7374656d", std::string("\x01\x7Fstem") },
        { 0x0A22, "\\\"\\nstem", "\"\nstem", "220a7374656d", "\\\"\\nstem" },
    };
    for (const auto &c : cases)
    {
        // A new controller for each case, so that the rules do not add up.
        SimController sim = SimController::FromPreset("default");
        sim.AddFault(R"({"kind": "CONFIG", "pageType": 8, "pageNumber": 1, "scope": "process", "set": [
            {"buffer": "data", "offset": 32, "size": 2, "value": )" + std::to_string(c.value) + "}]}");
        ReportRun r = RunReport(sim);
        ASSERT_EQ(r.result.run.status, 0) << c.hex << r.result.run.out;
        // Read as unsigned char, so a byte from 0x80 up fails the upper bound instead of turning
        // negative.
        for (unsigned char ch : r.result.run.out)
        {
            ASSERT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << c.hex << ": byte " << (int)ch;
        }
        // Searched in the raw text because parsing undoes the escapes; the decoded value is
        // compared separately below.
        EXPECT_NE(r.result.run.out.find(std::string("\"name\": \"") + c.escaped + "\""), std::string::npos)
            << c.hex << r.result.run.out;
        const Json &volume = r.doc["controllers"][0]["volumes"][0];
        EXPECT_EQ(volume["name"], c.name) << c.hex;
        EXPECT_EQ(volume["name_hex"], c.hex) << c.hex;
        EXPECT_EQ(SchemaErrors({ r.result.run.out }), "") << c.hex;

        SimRunResult prometheus = sim.Program({ KELDRU_REPORT_BIN, "--prometheus" });
        EXPECT_NE(prometheus.run.out.find("name=\"" + c.label + "\""), std::string::npos) << c.hex;
        const std::string file = sim.StatePath() + ".prom";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before promtool reads it.
        std::ofstream(file) << prometheus.run.out;
        ProcessResult promtool = RunProcess({ "/bin/sh", "-c", "promtool check metrics < '" + file + "' 2>&1" });
        EXPECT_EQ(promtool.status, 0) << c.hex << promtool.out;
        // With stderr joined to the output, a mere remark from promtool fails the test even if its
        // exit status is 0.
        EXPECT_EQ(promtool.out, "") << c.hex;
    }
}

// A member that failed in its slot is where the device still attached
// there is: showcase's volume 323 has 2:2 failed and 2:4 failed by request
#if defined(REPORT_PROBE)
// The printed document writes the bare devices' entries straight from the
// library's records, ahead of the rest; the check and the exposition read
// them as objects. Both forms give one text, on every state above and with
// bytes outside printable ASCII in every device's vendor (a rule writes
// two of them over the start of every INQUIRY answer's vendor field).
TEST(ReportFacts, EntriesWrittenAheadReadAsTheirObjects)
{
    // Holds the controllers themselves, moved in, because each is run several times and the last
    // is needed again after the loop.
    std::vector<std::pair<std::string, SimController>> states;
    for (const Source &source : kSources)
    {
        states.emplace_back(source.name, Prepare(source));
    }
    for (int value : { 0xFEFF, 0x0A22, 0x7F01 })
    {
        // The rule is set on a new showcase for each value, so every entry carries one pair of
        // bytes.
        SimController sim = SimController::FromPreset("showcase");
        sim.AddFault(R"({"kind": "SCSI_IO", "opcode": "0x12", "scope": "process", "set": [
            {"buffer": "data", "offset": 8, "size": 2, "value": )" + std::to_string(value) + "}]}");
        states.emplace_back("showcase, vendor bytes " + std::to_string(value), std::move(sim));
    }
    for (auto &[name, sim] : states)
    {
        SCOPED_TRACE(name);
        const SimRunResult objects = sim.Program({ REPORT_PROBE, "objects" });
        const SimRunResult written = sim.Program({ REPORT_PROBE, "written" });
        ASSERT_EQ(objects.run.status, 0) << objects.run.err;
        EXPECT_EQ(written.run.out, objects.run.out);
        // And the program prints that text, with what made it.
        const std::string printed = sim.Program({ KELDRU_REPORT_BIN }).run.out;
        // The probe's text has no generator, so it is cut off the printed document and the closing
        // brace put back. This needs generator to be the last member at the top level; rfind takes
        // the last place where the name stands at that indentation.
        const size_t generator = printed.rfind(",\n  \"generator\"");
        ASSERT_NE(generator, std::string::npos) << printed;
        EXPECT_EQ(printed.substr(0, generator) + "\n}\n", written.run.out);
    }
    // The rule reached the devices: the vendors are not plain text.
    EXPECT_NE(states.back().second.Program({ REPORT_PROBE, "written" }).run.out.find("\"vendor_hex\""),
              std::string::npos);
}
#endif

// in their slots, and a missing member that is nowhere.
TEST(ReportFacts, FailedMembersAreWhereTheirDevicesAre)
{
    SimController sim = SimController::FromPreset("showcase");
    ReportRun r = RunReport(sim);
    const Json &members = r.doc["controllers"][0]["volumes"][3]["members"];
    // Makes sure that index 3 is the volume the cases were written for, should the preset's order
    // of volumes change.
    ASSERT_EQ(r.doc["controllers"][0]["volumes"][3]["volume_id"], 323);
    const struct
    {
        // Used directly as the index into the members, so the document has to list them by
        // position.
        unsigned position;
        const char *state;
        // A default Json is null, which is the expected enclosure of a member that is nowhere.
        Json enclosure;
        Json slot;
    } cases[] = {
        { 1, "missing", Json(), Json() },
        { 2, "failed", 2, 2 },
        { 4, "failed_requested", 2, 4 },
    };
    for (const auto &c : cases)
    {
        const Json &m = members[c.position];
        // What the cases call state is compared with offline_reason.
        EXPECT_EQ(m["offline_reason"], c.state) << c.position;
        EXPECT_EQ(m["enclosure"], c.enclosure) << c.position;
        EXPECT_EQ(m["slot"], c.slot) << c.position;
    }
}

// The document says what made it, and the schema takes the fields a later
// minor version adds, as it promises.
TEST(ReportFacts, TheDocumentSaysWhatMadeIt)
{
    SimController sim = SimController::FromPreset("default");
    // Run without options and with a pair of them, because the generator has to repeat the options
    // as given, an empty list included.
    for (const std::vector<std::string> &options : { std::vector<std::string>{},
                                                     std::vector<std::string>{ "--controller", "0" } })
    {
        ReportRun r = RunReport(sim, options);
        ASSERT_TRUE(r.doc.is_object()) << r.result.run.out;
        EXPECT_EQ(r.doc["format_version"], 1);
        EXPECT_EQ(r.doc["format_minor"], 3);
        EXPECT_EQ(r.doc["complete"], true);
        EXPECT_EQ(r.doc["generator"]["program"], "keldru-report");
        EXPECT_EQ(r.doc["generator"]["version"], KELDRU_VERSION_TEXT);
        EXPECT_EQ(r.doc["generator"]["options"], Json(options));

        Json later = r.doc;
        // One unknown field at the top level and one inside a volume, to show that the schema is
        // open at both depths.
        later["added_later"] = true;
        later["controllers"][0]["volumes"][0]["added_later"] = Json::array();
        EXPECT_EQ(SchemaErrors({ r.result.run.out, later.dump() }), "");
    }
}

}  // namespace

#endif
