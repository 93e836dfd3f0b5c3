// BOOTIR, ALTBOOTIR, BOOTENCL and ALTBOOTENCL against a simulated
// controller that starts without a boot device: the page stored in NVRAM
// after each step, what DISPLAY of the next run shows, the refusals and
// argument errors, and BIOS page 2 and the enclosure walk meeting faults.
#include "display_fixture.h"
#include "sim_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

// Volume 320 optimal, 321 degraded, 322 failed, 323 missing; bare disks in
// 1:4 and 1:9; no boot device.
const char *const kNoBootDevice = R"({"adapters": [{
    "raid": {"maxVolumes": 4},
    "enclosures": [{"handle": 1, "slots": 10, "processor": false, "logicalId": "0x5000c0ffee000100"}],
    "disks": 10,
    "volumes": [
      {"wwid": "0x600d000000000a01", "members": ["1:0", "1:1"]},
      {"wwid": "0x600d000000000a02", "state": "degraded",
       "members": ["1:2", {"disk": "1:3", "state": "offline", "offlineReason": "failed"}]},
      {"wwid": "0x600d000000000a03", "type": "RAID0", "state": "failed",
       "members": ["1:5", {"disk": "1:6", "state": "offline", "offlineReason": "failed"}]},
      {"wwid": "0x600d000000000a04", "state": "missing",
       "members": [{"disk": "1:7", "state": "offline", "offlineReason": "missing"},
                   {"disk": "1:8", "state": "offline", "offlineReason": "missing"}]}]}]})";

const uint64_t kOptimalWwid = 0x600d000000000a01ull;
const uint64_t kLogicalId = 0x5000c0ffee000100ull;

// Two enclosures, a bare disk in each: 1:0 and 2:0.
const char *const kTwoEnclosures = R"({"adapters": [{
    "enclosures": [{"handle": 1, "slots": 2, "processor": false},
                   {"handle": 2, "slots": 2, "processor": false}],
    "disks": [{"enclosure": 1, "slot": 0}, {"enclosure": 2, "slot": 0}]}]})";

// One requested boot device as `qevsim show` stores it: the form and the
// 24 bytes of the entry in hexadecimal, in page order.
struct StoredDevice
{
    int form;
    std::string device;

    bool operator==(const StoredDevice &other) const { return form == other.form && device == other.device; }
};

std::ostream &operator<<(std::ostream &out, const StoredDevice &d)
{
    return out << "{form " << d.form << ", " << d.device << "}";
}

std::string LittleEndian64(uint64_t value)
{
    std::string text;
    char byte[3];
    for (int i = 0; i < 8; i++)
    {
        snprintf(byte, sizeof byte, "%02x", (unsigned)((value >> (8 * i)) & 0xFF));
        text += byte;
    }
    return text;
}

const StoredDevice kNoDevice = { 0, std::string(48, '0') };

// The SAS WWID form: the address, then the LUN and reserved words zero.
StoredDevice ByWwid(uint64_t wwid)
{
    return { 5, LittleEndian64(wwid) + std::string(32, '0') };
}

// The enclosure slot form: the logical ID, two reserved words, the slot.
StoredDevice BySlot(uint64_t logicalId, unsigned slot)
{
    char slotText[5];
    snprintf(slotText, sizeof slotText, "%02x%02x", slot & 0xFF, (slot >> 8) & 0xFF);
    return { 6, LittleEndian64(logicalId) + std::string(16, '0') + slotText + std::string(12, '0') };
}

struct BootPair
{
    StoredDevice primary, alternate;
};

// The requested boot devices of one of the page's stores ("boot" for the
// current values, "bootNvram" for the page in NVRAM).
BootPair Stored(SimController &sim, const std::string &store)
{
    ProcessResult show = sim.Tool({ "show" });
    EXPECT_EQ(show.status, 0) << show.err;
    nlohmann::json state = nlohmann::json::parse(show.out, nullptr, false);
    const nlohmann::json &boot = state["adapters"][0][store];
    auto device = [&](const char *side) {
        return StoredDevice{ boot[side]["form"].get<int>(), boot[side]["device"].get<std::string>() };
    };
    return { device("primary"), device("alternate") };
}

// The page stored in NVRAM holds exactly this pair, and the current
// values show the same choice.
void ExpectStored(SimController &sim, const StoredDevice &primary, const StoredDevice &alternate)
{
    for (const char *store : { "bootNvram", "boot" })
    {
        BootPair pair = Stored(sim, store);
        EXPECT_EQ(pair.primary, primary) << store;
        EXPECT_EQ(pair.alternate, alternate) << store;
    }
}

// The BIOS page 2 requests of a run: action and bytes moved.
std::vector<std::string> BiosPageRequests(const std::string &trace)
{
    std::vector<std::string> requests;
    for (const std::string &line : TraceLines(trace, "ioctl"))
    {
        if (line.find(" type=0x02 number=2 ") == std::string::npos || line.find("action=HEADER") != std::string::npos)
        {
            continue;
        }
        size_t action = line.find("action=") + 7;
        std::string text = line.substr(action, line.find(' ', action) - action);
        size_t out = line.find(" out=");
        requests.push_back(text + line.substr(out, line.find(" sense=") - out));
    }
    return requests;
}

// The Boot line of a volume, and the boot slot lines of the enclosure
// section, as DISPLAY of the next run prints them.
struct Displayed
{
    std::string volumes;
    std::string enclosures;
};

Displayed Display(SimController &sim)
{
    SimRunResult r = sim.Keldru({ "0", "display" });
    EXPECT_EQ(r.run.status, 0) << r.run.out;
    return { SectionOf(r.run.out, "IR Volume information"), SectionOf(r.run.out, "Enclosure information") };
}

std::string VolumeBlock(const std::string &volumes, int number)
{
    std::string start = "IR volume " + std::to_string(number) + "\n";
    size_t at = volumes.find(start);
    if (at == std::string::npos)
    {
        return "<no " + start + ">";
    }
    size_t end = volumes.find("IR volume ", at + start.size());
    return volumes.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string EnclosureSection(const std::string &bootLines)
{
    return Field("Enclosure#", "1") + Field("Logical ID", "5000c0ff:ee000100") + Field("Numslots", "10") +
           Field("StartSlot", "0") + bootLines;
}

std::string Succeeded(const std::string &command)
{
    return Banner() + Completed(command);
}

// The stories: BOOTIR makes the volume primary; ALTBOOTIR moves it to the
// alternate side, emptying the primary; BOOTENCL and ALTBOOTENCL do the
// same with a bare disk. Each step prints only the dispatcher's line.
TEST(BootDevice, VolumeChosenAsPrimaryThenMovedToAlternate)
{
    SimController sim = SimController::FromJson(kNoBootDevice);
    ExpectStored(sim, kNoDevice, kNoDevice);

    SimRunResult r = sim.Keldru({ "0", "bootir", "320" });
    EXPECT_EQ(r.run.out, Succeeded("BOOTIR"));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(BiosPageRequests(r.trace),
              std::vector<std::string>({ "READ_CURRENT out=0 in=112", "WRITE_NVRAM out=112 in=0" }));
    ExpectStored(sim, ByWwid(kOptimalWwid), kNoDevice);
    Displayed shown = Display(sim);
    EXPECT_NE(VolumeBlock(shown.volumes, 1).find(Field("Boot", "Primary")), std::string::npos) << shown.volumes;
    EXPECT_EQ(shown.volumes.find("Boot "), shown.volumes.rfind("Boot ")) << shown.volumes;
    EXPECT_EQ(shown.enclosures, EnclosureSection(""));

    // The same volume on the other side: the primary entry is emptied and
    // stored, read back from NVRAM, and only then the alternate is set.
    r = sim.Keldru({ "0", "altbootir", "320" });
    EXPECT_EQ(r.run.out, Succeeded("ALTBOOTIR"));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(BiosPageRequests(r.trace),
              std::vector<std::string>({ "READ_CURRENT out=0 in=112", "WRITE_NVRAM out=112 in=0",
                                         "READ_NVRAM out=0 in=112", "WRITE_NVRAM out=112 in=0" }));
    ExpectStored(sim, kNoDevice, ByWwid(kOptimalWwid));
    shown = Display(sim);
    EXPECT_NE(VolumeBlock(shown.volumes, 1).find(Field("Boot", "Alternate")), std::string::npos) << shown.volumes;
    EXPECT_EQ(shown.volumes.find("Primary"), std::string::npos) << shown.volumes;
}

TEST(BootDevice, SlotChosenAsPrimaryThenMovedToAlternate)
{
    SimController sim = SimController::FromJson(kNoBootDevice);
    ASSERT_EQ(sim.Keldru({ "0", "altbootir", "320" }).run.status, 0);

    SimRunResult r = sim.Keldru({ "0", "bootencl", "1:4" });
    EXPECT_EQ(r.run.out, Succeeded("BOOTENCL"));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(BiosPageRequests(r.trace),
              std::vector<std::string>({ "READ_CURRENT out=0 in=112", "WRITE_NVRAM out=112 in=0" }));
    ExpectStored(sim, BySlot(kLogicalId, 4), ByWwid(kOptimalWwid));
    Displayed shown = Display(sim);
    EXPECT_EQ(shown.enclosures, EnclosureSection(Field("Primary Boot Slot", "4")));
    EXPECT_NE(VolumeBlock(shown.volumes, 1).find(Field("Boot", "Alternate")), std::string::npos) << shown.volumes;

    r = sim.Keldru({ "0", "altbootencl", "1:4" });
    EXPECT_EQ(r.run.out, Succeeded("ALTBOOTENCL"));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(BiosPageRequests(r.trace),
              std::vector<std::string>({ "READ_CURRENT out=0 in=112", "WRITE_NVRAM out=112 in=0",
                                         "READ_NVRAM out=0 in=112", "WRITE_NVRAM out=112 in=0" }));
    ExpectStored(sim, kNoDevice, BySlot(kLogicalId, 4));
    shown = Display(sim);
    EXPECT_EQ(shown.enclosures, EnclosureSection(Field("Alternate Boot Slot", "4")));
    EXPECT_EQ(shown.volumes.find("Boot "), std::string::npos) << shown.volumes;
}

// Another slot of the same enclosure is another device: the other side
// keeps it.
TEST(BootDevice, OtherSideKeptWhenItNamesAnotherDevice)
{
    SimController sim = SimController::FromJson(kNoBootDevice);
    ASSERT_EQ(sim.Keldru({ "0", "altbootencl", "1:9" }).run.status, 0);

    SimRunResult r = sim.Keldru({ "0", "bootencl", "1:4" });
    EXPECT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_EQ(BiosPageRequests(r.trace).size(), 2u);
    ExpectStored(sim, BySlot(kLogicalId, 4), BySlot(kLogicalId, 9));
    EXPECT_EQ(Display(sim).enclosures,
              EnclosureSection(Field("Primary Boot Slot", "4") + Field("Alternate Boot Slot", "9")));
}

struct MessageCase
{
    const char *name;
    std::vector<std::string> args;
    std::string expected;   // the whole output
    StoredDevice primary;   // the page afterwards
};

const std::string kUsageBootIr =
    "  The format of the BOOTIR command is\n"
    "    keldru <controller #> bootir <Volume ID>\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <Volume Id> is:\n"
    "          The Volume ID identifying the RAID Volume you \n"
    "          wish to make as primary boot device.\n\n";
const std::string kUsageAltBootIr =
    "  The format of the ALTBOOTIR command is\n"
    "    keldru <controller #> Altbootir <Volume ID>\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <Volume Id> is:\n"
    "          The Volume ID identifying the RAID Volume you \n"
    "          wish to make as alternate boot device.\n\n";
const std::string kUsageBootEncl =
    "  The format of the BOOTENCL command is\n"
    "    keldru <controller #> BOOTENCL <Enclosure:Bay>\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <Encl:Bay> is:\n"
    "          an Enclosure and a Bay pair identifying the disk drive you\n"
    "          wish to make as primary boot device.\n\n";
const std::string kUsageAltBootEncl =
    "  The format of the ALTBOOTENCL command is\n"
    "    keldru <controller #> ALTBOOTENCL <Enclosure:Bay>\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <Encl:Bay> is:\n"
    "          an Enclosure and a Bay pair identifying the disk drive you\n"
    "          wish to make as alternate boot device.\n\n";

// The volume states and every message of the four commands. A refusal
// sends no BIOS page 2 request.
std::vector<MessageCase> MessageCases()
{
    const StoredDevice none = kNoDevice;
    return {
        { "OptimalAccepted", { "0", "bootir", "320" }, Succeeded("BOOTIR"), ByWwid(kOptimalWwid) },
        { "DegradedAccepted", { "0", "bootir", "321" }, Succeeded("BOOTIR"), ByWwid(0x600d000000000a02ull) },
        { "MissingAccepted", { "0", "BootIR", "0x143" }, Succeeded("BOOTIR"), ByWwid(0x600d000000000a04ull) },
        { "FailedRefused", { "0", "bootir", "322" },
          Banner() + "KELDRU: Volume specified by \"322\" is in Failed state!\n" + Failed("BOOTIR"), none },
        { "AltFailedRefused", { "0", "altbootir", "322" },
          Banner() + "KELDRU: Volume specified by \"322\" is in Failed state!\n" + Failed("ALTBOOTIR"), none },
        { "VolumeIdNamesNothing", { "0", "bootir", "999" },
          Banner() + "KELDRU: Volume specified by \"999\" is not available!\n" + Failed("BOOTIR"), none },
        { "VolumeIdAbove16Bits", { "0", "altbootir", "65856" },
          Banner() + "KELDRU: Volume specified by \"65856\" is not available!\n" + Failed("ALTBOOTIR"), none },
        { "VolumeIdNotANumber", { "0", "bootir", "32o" },
          Banner() + "KELDRU: Invalid Volume ID specified \"32o\"!\n" + Failed("BOOTIR"), none },
        { "BootIrWithoutVolumeId", { "0", "bootir" },
          Banner() + "KELDRU: Incorrect number of command line parameters for 'BOOTIR' command!\n" + kUsageBootIr +
              Failed("BOOTIR"), none },
        { "AltBootIrTooMany", { "0", "altbootir", "320", "321" },
          Banner() + "KELDRU: Incorrect number of command line parameters for 'ALTBOOTIR' command!\n" +
              kUsageAltBootIr + Failed("ALTBOOTIR"), none },
        { "AltBootEnclWithoutColon", { "0", "altbootencl", "2" },
          Banner() + "KELDRU: Invalid parameter passed for 'ALTBOOTENCL' command!\n" + kUsageAltBootEncl +
              Failed("ALTBOOTENCL"), none },
        { "BootEnclWithoutColon", { "0", "bootencl", "14" },
          Banner() + "KELDRU: Invalid parameter passed for 'BOOTENCL' command!\n" + kUsageBootEncl +
              Failed("BOOTENCL"), none },
        { "BootEnclTooMany", { "0", "bootencl", "2:5", "x" },
          Banner() + "KELDRU: Incorrect number of command line parameters for 'BOOTENCL' command!\n" +
              kUsageBootEncl + Failed("BOOTENCL"), none },
        { "AltBootEnclWithoutSlot", { "0", "altbootencl" },
          Banner() + "KELDRU: Incorrect number of command line parameters for 'ALTBOOTENCL' command!\n" +
              kUsageAltBootEncl + Failed("ALTBOOTENCL"), none },
        { "SlotNotInDeviceList", { "0", "bootencl", "2:5" },
          Banner() + "KELDRU: Drive specified by 2:5 is not available. \n" + Failed("BOOTENCL"), none },
        { "VolumeMemberIsNoBareDisk", { "0", "altbootencl", "1:0" },
          Banner() + "KELDRU: Drive specified by 1:0 is not available. \n" + Failed("ALTBOOTENCL"), none },
        { "MalformedSlot", { "0", "bootencl", "1:4x" },
          Banner() + "KELDRU: Invalid Encl:Bay value specified for disk : \"1:4x\"!\n"
                     "KELDRU: Drive specified by 1:4x is not available. \n" + Failed("BOOTENCL"), none },
    };
}

class BootMessages : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(BootMessages, PrintsItsTextAndLeavesThePage)
{
    const MessageCase &c = GetParam();
    SimController sim = SimController::FromJson(kNoBootDevice);
    SimRunResult r = sim.Keldru(c.args);
    EXPECT_EQ(r.run.out, c.expected);
    bool succeeded = c.expected.find("Completed Successfully") != std::string::npos;
    EXPECT_EQ(r.run.status, succeeded ? 0 : 1);
    if (!succeeded)
    {
        EXPECT_TRUE(BiosPageRequests(r.trace).empty()) << r.trace;
    }
    ExpectStored(sim, c.primary, kNoDevice);
}

INSTANTIATE_TEST_SUITE_P(Cases, BootMessages, ::testing::ValuesIn(MessageCases()),
                         [](const ::testing::TestParamInfo<MessageCase> &info) {
                             return std::string(info.param.name);
                         });

// A controller without volumes has nothing to choose.
TEST(BootDevice, NoVolumes)
{
    SimController sim = SimController::FromJson(R"({"adapters": [{"disks": 2}]})");
    SimRunResult r = sim.Keldru({ "0", "altbootir", "320" });
    EXPECT_EQ(r.run.out, Banner() + "KELDRU: Volume specified by \"320\" is not available!\n" + Failed("ALTBOOTIR"));
    EXPECT_EQ(r.run.status, 1);
}

struct FaultCase
{
    const char *name;
    const char *topology;
    std::vector<std::string> rules;
    std::vector<std::string> args;
    std::string message;                  // printed before the dispatcher's failure line
    std::vector<std::string> biosRequests;
};

// A BIOS page 2 header rule: the page's length in words, as the firmware
// reports it.
std::string BiosPageLength(unsigned words)
{
    return R"({"kind": "CONFIG", "pageType": 2, "pageNumber": 2, "action": "HEADER", "scope": "process",
               "set": [{"buffer": "reply", "offset": 21, "size": 1, "value": )" + std::to_string(words) + "}]}";
}

// The n-th enclosure page read answers with this handle.
std::string EnclosureAnswer(unsigned n, unsigned handle)
{
    return R"({"kind": "CONFIG", "extType": 21, "action": "READ_CURRENT", "scope": "process", "count": 1,
               "from": )" + std::to_string(n) + R"(, "set": [{"buffer": "data", "offset": 20, "size": 2, "value": )" +
           std::to_string(handle) + "}]}";
}

// Every failure below is silent but for the dispatcher's line (or the
// not-available message), and nothing is stored.
std::vector<FaultCase> FaultCases()
{
    return {
        // 80 bytes: shorter than the page the commands edit.
        { "ShortPageIsAFailedRead", kNoBootDevice, { BiosPageLength(20) }, { "0", "bootir", "320" }, "",
          { "READ_CURRENT out=0 in=80" } },
        { "PageNotRead", kNoBootDevice,
          { R"({"kind": "CONFIG", "pageType": 2, "action": "READ_CURRENT", "iocStatus": "0x0022"})" },
          { "0", "bootencl", "1:4" }, "", { "READ_CURRENT out=0 in=0" } },
        // The second volume read of the lookup fails: the volume after it
        // is found, but not chosen.
        { "VolumeReadPassedOver", kNoBootDevice,
          { R"({"kind": "CONFIG", "pageType": 8, "pageNumber": 0, "action": "READ_CURRENT",
                "address": "0x10000140", "scope": "process", "from": 3, "count": 1, "iocStatus": "0x0003"})" },
          { "0", "bootir", "321" }, "", {} },
        // The walk sees enclosures 1 and 3, then its end: the disk's
        // enclosure 2 is not there.
        { "EnclosureNotInWalk", kTwoEnclosures, { EnclosureAnswer(2, 3) }, { "0", "altbootencl", "2:0" },
          "KELDRU: Drive specified by 2:0 is not available. \n", {} },
        // The second answer names enclosure 1 again: the walk does not
        // ascend.
        { "WalkDoesNotAscend", kTwoEnclosures, { EnclosureAnswer(2, 1) }, { "0", "bootencl", "2:0" }, "", {} },
        { "WalkReadFails", kTwoEnclosures,
          { R"({"kind": "CONFIG", "extType": 21, "action": "READ_CURRENT", "iocStatus": "0x0003"})" },
          { "0", "bootencl", "1:0" }, "", {} },
    };
}

class BootFaults : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(BootFaults, FailWithoutStoringAnything)
{
    const FaultCase &c = GetParam();
    SimController sim = SimController::FromJson(c.topology);
    for (const std::string &rule : c.rules)
    {
        sim.AddFault(rule);
    }
    SimRunResult r = sim.Keldru(c.args);
    std::string command = c.args[1];
    for (char &ch : command)
    {
        ch = (char)toupper((unsigned char)ch);
    }
    EXPECT_EQ(r.run.out, Banner() + c.message + Failed(command));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(BiosPageRequests(r.trace), c.biosRequests);
    ExpectStored(sim, kNoDevice, kNoDevice);
}

INSTANTIATE_TEST_SUITE_P(Cases, BootFaults, ::testing::ValuesIn(FaultCases()),
                         [](const ::testing::TestParamInfo<FaultCase> &info) {
                             return std::string(info.param.name);
                         });

// The walk finds the disk's enclosure after another one.
TEST(BootDevice, WalkPassesOtherEnclosures)
{
    SimController sim = SimController::FromJson(kTwoEnclosures);
    ProcessResult show = sim.Tool({ "show" });
    nlohmann::json state = nlohmann::json::parse(show.out, nullptr, false);
    uint64_t secondId = std::stoull(state["adapters"][0]["enclosures"][1]["logicalId"].get<std::string>(), nullptr, 16);

    SimRunResult r = sim.Keldru({ "0", "bootencl", "2:0" });
    EXPECT_EQ(r.run.out, Succeeded("BOOTENCL"));
    EXPECT_EQ(r.run.status, 0);
    ExpectStored(sim, BySlot(secondId, 0), kNoDevice);
    std::string enclosures = Display(sim).enclosures;
    size_t second = enclosures.find(Field("Enclosure#", "2"));
    EXPECT_EQ(enclosures.find(Field("Primary Boot Slot", "0")), enclosures.find("Primary Boot Slot", second) - 2)
        << enclosures;
}

// A page longer than 112 bytes is read again into a buffer of its own
// length (the library reads the whole page each time and hands back what
// the buffer holds) and written back whole.
TEST(BootDevice, LongerPageWrittenBackWhole)
{
    SimController sim = SimController::FromJson(kNoBootDevice);
    sim.AddFault(BiosPageLength(32));
    sim.AddFault(R"({"kind": "CONFIG", "pageType": 2, "action": "READ_CURRENT", "scope": "process",
                     "dataBytes": 128})");
    SimRunResult r = sim.Keldru({ "0", "bootir", "320" });
    EXPECT_EQ(r.run.out, Succeeded("BOOTIR"));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(BiosPageRequests(r.trace),
              std::vector<std::string>({ "READ_CURRENT out=0 in=128", "READ_CURRENT out=0 in=128",
                                         "WRITE_NVRAM out=128 in=0" }));
    ExpectStored(sim, ByWwid(kOptimalWwid), kNoDevice);
}

// When the final write fails after the other side was emptied and stored,
// the page stays stored with that side empty.
TEST(BootDevice, EmptiedSideStaysStoredWhenFinalWriteFails)
{
    SimController sim = SimController::FromJson(kNoBootDevice);
    ASSERT_EQ(sim.Keldru({ "0", "bootir", "320" }).run.status, 0);
    sim.AddFault(R"({"kind": "CONFIG", "pageType": 2, "action": "WRITE_NVRAM", "scope": "process",
                     "from": 2, "iocStatus": "0x0003"})");

    SimRunResult r = sim.Keldru({ "0", "altbootir", "320" });
    EXPECT_EQ(r.run.out, Banner() + Failed("ALTBOOTIR"));
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(BiosPageRequests(r.trace),
              std::vector<std::string>({ "READ_CURRENT out=0 in=112", "WRITE_NVRAM out=112 in=0",
                                         "READ_NVRAM out=0 in=112", "WRITE_NVRAM out=112 in=0" }));
    std::vector<std::string> writes;
    for (const std::string &line : TraceLines(r.trace, "ioctl"))
    {
        if (line.find(" action=WRITE_NVRAM type=0x02 ") != std::string::npos)
        {
            writes.push_back(line);
        }
    }
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_NE(writes[1].find(" status=0x0003 "), std::string::npos) << writes[1];
    ExpectStored(sim, kNoDevice, kNoDevice);
}

}  // namespace

#endif  // QEVSIM_BIN
