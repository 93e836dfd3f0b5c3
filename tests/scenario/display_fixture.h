// The building blocks of DISPLAY and STATUS reports, for writing expected
// texts: section headers, field lines, and the parts every run shares.
#ifndef KELDRU_TESTS_DISPLAY_FIXTURE_H
#define KELDRU_TESTS_DISPLAY_FIXTURE_H

#include "keldru_run.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A rule of 72 dashes.
inline std::string Rule()
{
    return std::string(72, '-') + "\n";
}

// A section header: rule, title, rule.
inline std::string Header(const std::string &title)
{
    return Rule() + title + "\n" + Rule();
}

// A field line: two blanks, the label left-aligned in 40 characters, ": ",
// the value and the line end.
inline std::string Field(const std::string &label, const std::string &value)
{
    std::string line = "  " + label;
    if (label.size() < 40)
    {
        line += std::string(40 - label.size(), ' ');
    }
    return line + ": " + value + "\n";
}

// The text of one section: from the end of its header up to the next rule.
inline std::string SectionOf(const std::string &out, const std::string &title)
{
    std::string header = Header(title);
    size_t start = out.find(header);
    if (start == std::string::npos)
    {
        return "<no section " + title + ">";
    }
    start += header.size();
    size_t end = out.find(Rule(), start);
    return out.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

inline std::string DisplayFirstLine(const std::string &index)
{
    return "Read configuration has been initiated for controller " + index + "\n";
}

inline std::string Completed(const std::string &command)
{
    return "KELDRU: Command " + command + " Completed Successfully.\n" + UtilityCompleted();
}

inline std::string Failed(const std::string &command)
{
    return "KELDRU: Error executing command " + command + ".\n";
}

// The controller section of an adapter with the simulator's default
// settings: QEV3008, BIOS 8.15.1.0, firmware 17.0.1.0, initiator 7, 256
// targets, 1024 credits, PCI slot 3, bus 1.
inline std::string DefaultControllerSection(bool raid = true)
{
    return Header("Controller information") +
           Field("Controller type", "QEV3008") +
           Field("BIOS version", "8.15.01.00") +
           Field("Firmware version", "17.00.01.00") +
           Field("Channel description", "1 Serial Attached SCSI") +
           Field("Initiator ID", "7") +
           Field("Maximum physical devices", "255") +
           Field("Concurrent commands supported", "1024") +
           Field("Slot", "3") +
           Field("Segment", "0") +
           Field("Bus", "1") +
           Field("Device", "0") +
           Field("Function", "0") +
           Field("RAID Support", raid ? "Yes" : "No");
}

// One entry of the physical device section as the report prints it; `pi`
// holds its PI lines, if any.
struct EntryText
{
    std::string type, place, sasAddress, state, size, vendor, product, fru, revision, serial, unitSerial, guid,
        protocol, kindLabel, kind;
    bool withFru;
    std::string pi = std::string();
};

inline std::string Entry(const EntryText &e)
{
    size_t colon = e.place.find(':');
    std::string text = "\nDevice is a " + e.type + "\n" + Field("Enclosure #", e.place.substr(0, colon)) +
                       Field("Slot #", e.place.substr(colon + 1)) + e.pi + Field("SAS Address", e.sasAddress) +
                       Field("State", e.state);
    if (!e.size.empty())
    {
        text += Field("Size (in MB)/(in sectors)", e.size);
    }
    text += Field("Manufacturer", e.vendor) + Field("Model Number", e.product);
    if (e.withFru)
    {
        // This label is one character wider than the others.
        text += "  YOR FRU/CRU" + std::string(30, ' ') + ": " + e.fru + "\n";
    }
    return text + Field("Firmware Revision", e.revision) + Field("Serial No", e.serial) +
           Field("Unit Serial No(VPD)", e.unitSerial) + Field("GUID", e.guid) + Field("Protocol", e.protocol) +
           Field(e.kindLabel, e.kind);
}

// The PI lines of a volume or device as the compatibility query reports it.
inline std::string PiLines(bool supported, bool enabled)
{
    return supported ? Field("PI Supported", "Yes") + Field("PI Enabled", enabled ? "Yes" : "No")
                     : Field("PI Supported", "No");
}

// One entry of the physical device section: the device type text of its
// first line and its field lines in order.
struct DeviceBlock
{
    std::string type;
    std::vector<std::pair<std::string, std::string>> fields;

    bool Has(const std::string &label) const
    {
        for (const auto &f : fields)
        {
            if (f.first == label)
            {
                return true;
            }
        }
        return false;
    }

    std::string Value(const std::string &label) const
    {
        for (const auto &f : fields)
        {
            if (f.first == label)
            {
                return f.second;
            }
        }
        return "<no " + label + ">";
    }

    std::string Place() const
    {
        return Value("Enclosure #") + ":" + Value("Slot #");
    }
};

// Splits the physical device section into its entries.
inline std::vector<DeviceBlock> DeviceBlocks(const std::string &section)
{
    std::vector<DeviceBlock> blocks;
    const std::string start = "\nDevice is a ";
    size_t at = section.find(start);
    while (at != std::string::npos)
    {
        size_t next = section.find(start, at + 1);
        std::string text = section.substr(at + start.size(),
                                          next == std::string::npos ? std::string::npos : next - at - start.size());
        DeviceBlock block;
        size_t eol = text.find('\n');
        block.type = text.substr(0, eol);
        size_t pos = eol == std::string::npos ? text.size() : eol + 1;
        while (pos < text.size())
        {
            size_t end = text.find('\n', pos);
            std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            size_t colon = line.find(": ");
            std::string label = line.substr(0, colon);
            size_t first = label.find_first_not_of(' ');
            size_t last = label.find_last_not_of(' ');
            label = first == std::string::npos ? std::string() : label.substr(first, last - first + 1);
            block.fields.push_back({ label, colon == std::string::npos ? std::string() : line.substr(colon + 2) });
            pos = end == std::string::npos ? text.size() : end + 1;
        }
        blocks.push_back(block);
        at = next;
    }
    return blocks;
}

#ifdef QEVSIM_BIN

// One report run, whole: the controller (a preset, a topology file or a
// topology), the fault rules added to it, the words after the program
// name, the whole output and exit status, and how many requests of the
// trace hold a text (not checked when the text is empty). Each run has a
// fresh working directory.
struct ReportCase
{
    const char *name;
    std::string source;
    std::vector<std::string> faults;
    std::vector<std::string> args;
    std::string expected;
    int status;
    std::string traced = std::string();
    size_t times = 0;
};

inline void PrintTo(const ReportCase &c, std::ostream *os)
{
    *os << c.name;
}

// Runs the case and checks all it says.
inline void ExpectReport(const ReportCase &c)
{
    SimController sim = SimController::From(c.source);
    for (const std::string &rule : c.faults)
    {
        sim.AddFault(rule);
    }
    ProcessOptions options;
    options.workDir = MakeTempDir("report");
    SimRunResult r = sim.Keldru(c.args, options);
    EXPECT_EQ(r.run.out, c.expected);
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.run.status, c.status);
    if (!c.traced.empty())
    {
        size_t times = 0;
        for (std::string line : TraceLines(r.trace, "ioctl "))
        {
            // A case names a request by its fields and status, whatever
            // data it carried.
            size_t data = line.find(" data=");
            if (data != std::string::npos)
            {
                line.erase(data, line.find(' ', data + 1) - data);
            }
            times += line.find(c.traced) != std::string::npos;
        }
        EXPECT_EQ(times, c.times) << c.traced;
    }
}

inline std::string ReportCaseName(const ::testing::TestParamInfo<ReportCase> &info)
{
    return info.param.name;
}

#endif  // QEVSIM_BIN

#endif
