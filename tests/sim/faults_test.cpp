// Fault rules through the simulated driver: what each kind of effect does
// to a request, which requests a rule matches, its window and its count,
// and rules that do not read.
#include "SimSupport.h"

#include <algorithm>
#include <fstream>

#include "FaultsJson.h"
#include "Text.h"
#include "Trace.h"
#include "mpi2_init.h"
#include "mpi2_raid.h"
#include "mpi2_sas.h"

using namespace simtest;

namespace {

// Four disks in slots 0-3 of enclosure 1 (processor 0x0009, disks
// 0x000a-0x000d), a RAID1 volume 0x0140 of slots 0 and 1, a hot spare in
// slot 2; the rules follow.
std::string Topology(const std::string &faults)
{
    // An empty argument gives an empty array, the topology without faults used for comparison.
    // Several rules must bring their own commas.
    return R"({"adapters": [{"disks": 4, "volumes": [{"members": ["1:0", "1:1"]}], "hotSpares": ["1:2"]}],
              "faults": [)" + faults + "]}";
}

std::vector<uint8_t> SataIdentify(uint16_t handle)
{
    // Starts from zero so that the fields not set below are defined in the message.
    auto m = Zeroed<MPI2_SATA_PASSTHROUGH_REQUEST>();
    m.DevHandle = handle;
    m.Function = MPI2_FUNCTION_SATA_PASSTHROUGH;
    m.PassthroughFlags = 0x0011;
    m.DataLength = 256;
    // A host-to-device register FIS: type 0x27, the command bit 0x80, then command 0xEC, IDENTIFY
    // DEVICE. The third byte is what a rule's "command" field is compared with.
    m.CommandFIS[0] = 0x27;
    m.CommandFIS[1] = 0x80;
    m.CommandFIS[2] = 0xEC;
    std::vector<uint8_t> b = Bytes(m);
    // Fixes the message at 48 bytes whatever the size of the struct. The length matters because
    // the place of the scatter-gather list is given in words from the start of the message, as
    // SglOffsetWords in the trace test shows.
    b.resize(48);
    return b;
}

std::vector<uint8_t> FwUpload(U32 offset, U32 size)
{
    auto m = Zeroed<MPI2_FW_UPLOAD_REQUEST>();
    m.Function = MPI2_FUNCTION_FW_UPLOAD;
    m.ImageType = MPI2_FW_UPLOAD_ITYPE_BIOS_FLASH;
    // The value a rule's "offset" field selects on; the FwUploadChunk case uses 0x10000 on both
    // sides.
    m.ImageOffset = offset;
    m.ImageSize = size;
    std::vector<uint8_t> b = Bytes(m);
    b.resize(32);
    return b;
}

// INQUIRY with allocation length 0xFF, the same 255 bytes that Inquiry() provides as its data
// buffer.
const std::vector<uint8_t> kInquiry = {0x12, 0x00, 0x00, 0x00, 0xFF, 0x00};

// Sizes are in bytes. Leaving inSize or senseSize at zero describes a request that has no such
// buffer.
MpiCall Call(std::vector<uint8_t> message, uint32_t replySize, uint32_t inSize = 0, uint32_t senseSize = 0)
{
    MpiCall c;
    c.message = std::move(message);
    c.replySize = replySize;
    c.inSize = inSize;
    c.senseSize = senseSize;
    return c;
}

MpiCall Mfg10Read()
{
    // Builds by hand the header that a HEADER request would have returned, so the read needs no
    // earlier request that a rule might match or count. The length is in 4-byte words: 26 * 4 =
    // 104, the data size passed below.
    auto h = Zeroed<MPI2_CONFIG_REPLY>();
    h.Header.PageLength = 26;
    h.Header.PageNumber = 10;
    h.Header.PageType = MPI2_CONFIG_PAGETYPE_MANUFACTURING;
    return Call(ConfigMessage(MPI2_CONFIG_ACTION_PAGE_READ_CURRENT, MPI2_CONFIG_PAGETYPE_MANUFACTURING, 10, 0, 0,
                              Bytes(h)),
                sizeof(MPI2_CONFIG_REPLY), 104);
}

MpiCall Mfg10Header()
{
    return Call(ConfigMessage(MPI2_CONFIG_ACTION_PAGE_HEADER, MPI2_CONFIG_PAGETYPE_MANUFACTURING, 10, 0, 0),
                sizeof(MPI2_CONFIG_REPLY));
}

// FUNCTION chooses between a normal SCSI request and the RAID passthrough used for a hot spare.
// The data buffer holds 255 bytes and the sense buffer 252.
MpiCall Inquiry(U8 function, uint16_t handle)
{
    return Call(ScsiMessage(function, handle, kInquiry, 255), sizeof(MPI2_SCSI_IO_REPLY), 255, 252);
}

// N bytes of B from AT as hexadecimal, fewer where B ends first.
std::string Hex(const std::vector<uint8_t> &b, size_t at, size_t n)
{
    // Clamps the range to the buffer. If AT lies beyond the end, END is the smaller of the two and
    // the next line returns an empty string; without that test END - AT would wrap around to a
    // huge length.
    size_t end = std::min(b.size(), at + n);
    return at < end ? qevsim::HexBytes(b.data() + at, end - at) : "";
}

// Reads in the host's byte order, so the expected values assume a little-endian host. AT + 4 must
// lie within B, as nothing here checks it. memcpy keeps the read valid at offsets that are not
// aligned.
uint32_t U32At(const std::vector<uint8_t> &b, size_t at)
{
    uint32_t v = 0;
    memcpy(&v, b.data() + at, sizeof v);
    return v;
}

// What one request under one rule must come back with. The buffers start
// filled with 0xEE, so bytes the driver did not deliver stay 0xEE.
struct EffectCase
{
    const char *name;
    const char *rule;
    // A plain function pointer, so a case can name a helper or give a lambda that captures
    // nothing. The request is built when the test runs.
    MpiCall (*call)();
    // When this is not zero, the remaining expectations are not looked at, apart from the check
    // that no reply was delivered.
    int error;                 // errno of a failing ioctl, else 0
    // Compared only when at least 20 reply bytes are expected; the 0xEEEE of the short reply case
    // just records what the buffer would hold.
    uint16_t iocStatus;
    uint32_t logInfo;
    size_t replyDelivered;     // bytes of the reply before the first 0xEE
    size_t dataDelivered;      // bytes of data in before the first 0xEE
    const char *replyBytes;    // expected reply bytes at replyAt, hexadecimal ("" for none)
    size_t replyAt;
    // Shows the sense format as well: in descriptor format, 72 06 29 00, the key is the second
    // byte; in fixed format, 70 00 05, it is the third.
    const char *senseBytes;    // expected leading sense bytes ("" for none)
};

void PrintTo(const EffectCase &c, std::ostream *os)
{
    *os << c.rule;
}

// Strips the 0xEE filling from the end and returns what is left. A 0xEE inside the delivered bytes
// therefore does not shorten the count, but one at their very end would.
size_t Delivered(const std::vector<uint8_t> &b)
{
    size_t n = b.size();
    while (n > 0 && b[n - 1] == 0xEE)
    {
        n--;
    }
    return n;
}

// Whether data survives depends on the status. A refusal such as 0x8022 or 0x0048 delivers none,
// while 0x8000 sets just the log information flag and keeps the 104 bytes of the page, and the
// underrun 0x0045 keeps the 128 bytes of the INQUIRY. A refused page read still echoes its header:
// 00 1a 0a 09 is length 26, number 10, type 9. The two NotMatched cases give the undisturbed
// answers for comparison.
const EffectCase kEffects[] = {
    {"StatusWithLogInfoRefusesThePage",
     R"({"kind": "CONFIG", "pageType": 9, "pageNumber": 10, "action": "READ_CURRENT", "iocStatus": "0x8022",
         "logInfo": "0x31170000"})",
     Mfg10Read, 0, 0x8022, 0x31170000, 24, 0, "001a0a09", 20, ""},
    {"StatusAloneLeavesLogInfoZero",
     R"({"kind": "CONFIG", "pageType": 9, "iocStatus": "0x0022"})", Mfg10Read, 0, 0x0022, 0, 24, 0, "", 0, ""},
    {"LogInfoFlagAloneKeepsTheFirmwaresAnswer",
     R"({"kind": "CONFIG", "pageType": 9, "iocStatus": "0x8000", "logInfo": 7})", Mfg10Read, 0, 0x8000, 7, 24, 104,
     "", 0, ""},
    {"ErrnoFailsTheIoctl", R"({"kind": "CONFIG", "action": "HEADER", "errno": "EIO"})", Mfg10Header, EIO, 0, 0, 0, 0,
     "", 0, ""},
    {"ShortReplyStopsBeforeTheStatus", R"({"kind": "CONFIG", "replyBytes": 12})", Mfg10Header, 0, 0xEEEE,
     0xEEEEEEEE, 12, 0, "", 0, ""},
    {"OverrideChangesTheAnnouncedLength",
     R"({"kind": "CONFIG", "action": "HEADER", "set": [{"buffer": "reply", "offset": 21, "size": 1, "value": 40}]})",
     Mfg10Header, 0, 0, 0, 24, 0, "28", 21, ""},
    {"ShorterDataIsCut", R"({"kind": "CONFIG", "action": 1, "dataBytes": 8})", Mfg10Read, 0, 0, 0, 24, 8, "", 0, ""},
    {"DataOverrideWritesWithinThePage",
     R"({"kind": "CONFIG", "pageNumber": 10, "set": [{"buffer": "data", "offset": 4, "size": 1, "value": "0x02"}]})",
     Mfg10Read, 0, 0, 0, 24, 104, "", 0, ""},
    {"UnitAttentionInDescriptorSense",
     R"({"kind": "SCSI_IO", "opcode": "0x12", "handle": "0x000d", "scsiStatus": 2,
         "sense": {"key": 6, "asc": "0x29", "format": "descriptor"}})",
     [] { return Inquiry(MPI2_FUNCTION_SCSI_IO_REQUEST, 0x000D); }, 0, 0, 0, 52, 0, "02", 12, "72062900"},
    {"CheckConditionOnAHotSpareEchoesThePassthrough",
     R"({"kind": "RAID_SCSI_IO", "cdb": "1200", "scsiStatus": 2, "sense": {"key": 5, "asc": "0x24"}})",
     [] { return Inquiry(MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH, 0x000C); }, 0, 0, 0, 52, 0, "16", 3, "700005"},
    {"UnderrunKeepsTheData", R"({"kind": "SCSI_IO", "opcode": 18, "iocStatus": "0x0045"})",
     [] { return Inquiry(MPI2_FUNCTION_SCSI_IO_REQUEST, 0x000D); }, 0, 0x0045, 0, 52, 128, "", 0, ""},
    {"FailingStatusDropsTheData", R"({"kind": "SCSI_IO", "handle": 13, "iocStatus": "0x0048"})",
     [] { return Inquiry(MPI2_FUNCTION_SCSI_IO_REQUEST, 0x000D); }, 0, 0x0048, 0, 52, 0, "0d00", 0, ""},
    {"OtherHandleIsNotMatched", R"({"kind": "SCSI_IO", "handle": 10, "iocStatus": "0x0048"})",
     [] { return Inquiry(MPI2_FUNCTION_SCSI_IO_REQUEST, 0x000D); }, 0, 0x0045, 0, 52, 128, "", 0, ""},
    {"SataCommand", R"({"kind": "SATA_PASSTHROUGH", "command": "0xec", "errno": "ETIMEDOUT"})",
     [] { return Call(SataIdentify(0x000D), 48, 256); }, ETIMEDOUT, 0, 0, 0, 0, "", 0, ""},
    {"SepRead", R"({"kind": "SEP", "action": 1, "enclosure": 1, "slot": 3, "iocStatus": "0x0004"})",
     [] { return Call(SepMessage(MPI2_SEP_REQ_ACTION_READ_STATUS, 1, 3), 32); }, 0, 0x0004, 0, 32, 0, "", 0, ""},
    {"FwUploadChunk", R"({"kind": "FW_UPLOAD", "offset": "0x10000", "iocStatus": "0x0003"})",
     [] { return Call(FwUpload(0x10000, 0x8000), 24, 0x8000); }, 0, 0x0003, 0, 24, 0, "", 0, ""},
    {"AnyMpiFunctionByCode", R"({"kind": "MPI", "function": "0x03", "errno": 5})",
     [] { return Call({0, 0, 0, MPI2_FUNCTION_IOC_FACTS, 0, 0, 0, 0, 0, 0, 0, 0}, 68); }, EIO, 0, 0, 0, 0, "", 0,
     ""},
    {"OtherAdapterIsNotMatched", R"({"kind": "MPI", "adapter": 1, "errno": "EIO"})", Mfg10Header, 0, 0, 0, 24, 0, "",
     0, ""},
};

class FaultEffect : public testing::TestWithParam<EffectCase>
{
};

TEST_P(FaultEffect, ReachesTheHost)
{
    const EffectCase &c = GetParam();
    // A new rig for each case, so neither counts nor changes to the model carry over.
    Rig rig(Topology(c.rule));
    Exchange x = rig.Mpi(c.call());
    if (c.error)
    {
        EXPECT_EQ(x.result, -1);
        EXPECT_EQ(x.error, c.error);
        EXPECT_EQ(Delivered(x.reply), 0u) << "a failed ioctl delivers nothing";
        // The reply checks below would read a buffer that still holds nothing but filling.
        return;
    }
    ASSERT_EQ(x.result, 0);
    EXPECT_EQ(Delivered(x.reply), c.replyDelivered);
    EXPECT_EQ(Delivered(x.in), c.dataDelivered);
    // The log information occupies bytes 16-19, so both fields are present from 20 bytes on. A
    // shorter reply must leave the status at byte 14 as the host had it; the 12-byte case takes
    // this branch.
    if (c.replyDelivered >= 20)
    {
        EXPECT_EQ(x.IocStatus(), c.iocStatus);
        EXPECT_EQ(U32At(x.reply, 16), c.logInfo);
    }
    else
    {
        EXPECT_EQ(x.reply[14], 0xEE);
    }
    if (*c.replyBytes)
    {
        // Two hexadecimal digits make a byte: "001a0a09" compares four bytes starting at replyAt.
        EXPECT_EQ(Hex(x.reply, c.replyAt, strlen(c.replyBytes) / 2), c.replyBytes);
    }
    if (*c.senseBytes)
    {
        EXPECT_EQ(Hex(x.sense, 0, strlen(c.senseBytes) / 2), c.senseBytes);
        // The sense bytes alone are not enough: the reply also has to announce them through a
        // nonzero count.
        EXPECT_EQ(U32At(x.reply, offsetof(MPI2_SCSI_IO_REPLY, SenseCount)) > 0, true);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, FaultEffect, testing::ValuesIn(kEffects),
                         [](const testing::TestParamInfo<EffectCase> &info) { return info.param.name; });

TEST(Faults, DataOverrideLeavesTheRestOfThePage)
{
    // Both rigs have the same topology and get the same request, so a difference between the pages
    // can come only from the rule.
    Rig plain(Topology(""));
    Rig faulty(Topology(R"({"kind": "CONFIG", "set": [{"buffer": "data", "offset": 12, "size": 4, "value": "0x100"}]})"));
    Exchange a = plain.Mpi(Mfg10Read());
    Exchange b = faulty.Mpi(Mfg10Read());
    // The loop below indexes both buffers with one counter, so it must not start when the sizes
    // differ.
    ASSERT_EQ(a.in.size(), b.in.size());
    EXPECT_EQ(U32At(b.in, 12), 0x100u);
    for (size_t i = 0; i < a.in.size(); i++)
    {
        // The override covers bytes 12 to 15, offset 12 plus size 4. Bytes 11 and 16 are compared,
        // which would catch a write that is too wide.
        if (i < 12 || i >= 16)
        {
            EXPECT_EQ(a.in[i], b.in[i]) << "byte " << i;
        }
    }
}

TEST(Faults, RefusedRaidActionChangesNothing)
{
    // The rule has no "from" or "count", so applying it moves no count in the state. With a
    // window, Changed() below could turn true for that reason alone.
    Rig rig(Topology(R"({"kind": "RAID_ACTION", "action": "0x03", "volume": "0x0140", "iocStatus": "0x0003",
                          "logInfo": "0x00010003"})"));
    Exchange x = rig.Mpi(Call(RaidActionMessage(MPI2_RAID_ACTION_DELETE_VOLUME, 0x0140, 0, 0), 64));
    ASSERT_EQ(x.result, 0);
    EXPECT_EQ(x.IocStatus(), 0x0003);
    EXPECT_EQ(U32At(x.reply, 16), 0x00010003u);
    EXPECT_EQ(Hex(x.reply, 0, 1), "03") << "the action is echoed";
    // The state is checked in two ways: the driver reports no change to save, and the model still
    // has the volume that the request was meant to delete.
    EXPECT_FALSE(rig.driver.Changed());
    ASSERT_EQ(rig.model.adapters[0].volumes.size(), 1u) << "the firmware never saw the request";
}

TEST(Faults, DriverRequestsFailWithErrno)
{
    // The rules are for different request kinds, and the second also for one handle. The mapping
    // query for 0x000B has to pass both.
    Rig rig(Topology(R"({"kind": "IOC_INFO", "adapter": 0, "errno": "EIO"},
                        {"kind": "MAPPING", "handle": "0x000c", "errno": "EBUSY"})"));
    auto info = Zeroed<DRIVER_IOC_INFO>();
    info.Header.RecordSize = sizeof info;
    std::vector<uint8_t> record = Bytes(info);
    int error = 0;
    EXPECT_EQ(rig.Ioctl(DRIVER_NODE_QEV3CTL, IOCTL_IOC_INFO, &record, &error), -1);
    EXPECT_EQ(error, EIO);

    auto map = Zeroed<DRIVER_BUS_TARGET_MAPPING>();
    map.Header.RecordSize = sizeof map;
    // Bus and target start as unknown, which leaves the handle as the key of the query.
    map.Bus = map.TargetId = DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
    for (uint16_t handle : {0x000B, 0x000C})
    {
        map.DevHandle = handle;
        // Rebuilt from the struct for each handle, since the ioctl works on the vector itself and
        // may have left an answer in it.
        record = Bytes(map);
        int result = rig.Ioctl(DRIVER_NODE_QEV3CTL, IOCTL_BUS_TARGET_MAPPING, &record, &error);
        EXPECT_EQ(result, handle == 0x000C ? -1 : 0) << handle;
        // The errno is looked at only after a failure; after the successful query the variable may
        // still hold the EIO from above.
        if (result)
        {
            EXPECT_EQ(error, EBUSY);
        }
    }
}

// Which of six matching requests a window takes, with a request the rule
// does not match between each two.
struct WindowCase
{
    // Spliced in front of "iocStatus", so a window that is not empty must end with a comma.
    const char *window;
    const char *pattern;   // F: the rule applied, o: it did not
    // Counting stops as soon as the number can no longer change the outcome, which keeps the saved
    // state from changing without need.
    uint64_t seen;         // the count the state keeps afterwards
};

// A window with an end is counted up to its last request, from + count - 1: 2 + 2 - 1 = 3. One
// without an end is counted until it opens, from - 1, so "from": 3 stops at 2. A rule without a
// window keeps no count, and one with process scope leaves the state at 0. A count of 0 means no
// limit, as the 5 for "from": 6 shows.
const WindowCase kWindows[] = {
    {R"()", "FFFFFF", 0},
    {R"("from": 1, "count": 1,)", "Fooooo", 1},
    {R"("from": 2, "count": 2,)", "oFFooo", 3},
    {R"("from": 3,)", "ooFFFF", 2},
    {R"("count": 0, "from": 6,)", "oooooF", 5},
    {R"("from": 2, "count": 1, "scope": "process",)", "oFoooo", 0},
};

void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << "{" << c.window << "}";
}

class FaultWindow : public testing::TestWithParam<WindowCase>
{
};

TEST_P(FaultWindow, TakesItsRequests)
{
    const WindowCase &c = GetParam();
    // The rule is narrowed to the header of page 10 so that the request for another page in the
    // loop stays outside it.
    Rig rig(Topology(std::string(R"({"kind": "CONFIG", "pageNumber": 10, "action": "HEADER", )") + c.window +
                     R"( "iocStatus": "0x0022"})"));
    std::string pattern;
    for (int i = 0; i < 6; i++)
    {
        pattern += rig.Mpi(Mfg10Header()).IocStatus() == 0x0022 ? 'F' : 'o';
        // Must neither fail nor be counted. If it were counted, the window would close early and
        // both the pattern and the final count would shift.
        Exchange other = rig.Mpi(Call(ConfigMessage(MPI2_CONFIG_ACTION_PAGE_HEADER, MPI2_CONFIG_PAGETYPE_IOC, 6, 0, 0),
                                      sizeof(MPI2_CONFIG_REPLY)));
        EXPECT_EQ(other.IocStatus(), 0);
    }
    EXPECT_EQ(pattern, c.pattern);
    EXPECT_EQ(rig.model.faults[0].seen, c.seen);
}

INSTANTIATE_TEST_SUITE_P(Windows, FaultWindow, testing::ValuesIn(kWindows));

TEST(Faults, FirstRuleWinsAndEveryMatchingRuleCounts)
{
    // Request 1 matches both rules: the first applies, and the second counts it as well. On
    // request 2 the first rule is spent and the second reaches its start, 2. On request 3 both are
    // spent, so the firmware's own answer comes through.
    Rig rig(Topology(R"({"kind": "CONFIG", "count": 1, "iocStatus": "0x0020"},
                        {"kind": "MPI", "from": 2, "count": 1, "iocStatus": "0x0021"})"));
    EXPECT_EQ(rig.Mpi(Mfg10Header()).IocStatus(), 0x0020);
    EXPECT_TRUE(rig.driver.Changed()) << "a count kept in the state moved";
    EXPECT_EQ(rig.Mpi(Mfg10Header()).IocStatus(), 0x0021) << "the second rule counted the first request too";
    EXPECT_EQ(rig.Mpi(Mfg10Header()).IocStatus(), 0);
    // Changed() speaks of the latest request: the second one moved a count, yet after the third it
    // is false.
    EXPECT_FALSE(rig.driver.Changed()) << "spent rules count no more";
}

TEST(Faults, CompleteFormReadsBackTheSame)
{
    // Mixes decimal, hexadecimal and named values with fields out of order, so writing the model
    // has to normalize them. The fields "seen", "scope" and "note" have to survive as well.
    qevsim::Model m = ModelOf(Topology(
        R"({"kind": "SCSI_IO", "node": "/dev/qev3ctl", "adapter": 0, "handle": 13, "cdb": "1201", "from": 2,
            "count": 3, "scope": "process", "scsiStatus": 2, "sense": "7000060000000000", "note": "unit attention"},
           {"kind": "CONFIG", "action": "READ_NVRAM", "pageType": 15, "extType": 16, "pageNumber": 5,
            "address": 0, "seen": 4, "from": 9, "replyBytes": 16, "dataBytes": 0,
            "set": [{"buffer": "reply", "offset": 4, "size": 2, "value": 3}]},
           {"kind": "open", "node": "/dev/qev2ctl", "errno": "EACCES"})"));
    std::string once = qevsim::ModelToText(m);
    qevsim::Model again = ModelOf(once);
    // The first text is already in the complete form, so reading and writing it again must
    // reproduce it exactly. A field lost on reading or written in a form the reader takes
    // differently would show here.
    EXPECT_EQ(qevsim::ModelToText(again), once);
    // The ordered JSON type keeps fields in the order they were added, so the text can be compared
    // directly. Zeros that were given stay: "address" 0 and "dataBytes" 0 are not the same as
    // leaving the field out. The override's value is padded to its size, so 3 in two bytes becomes
    // 0x0003.
    nlohmann::ordered_json first = qevsim::FaultRuleToJson(again.faults[1]);
    EXPECT_EQ(first.dump(),
              R"({"kind":"CONFIG","action":"READ_NVRAM","pageType":"0x0f","pageNumber":5,"extType":"0x10",)"
              R"("address":"0x00000000","from":9,"scope":"state","seen":4,"replyBytes":16,"dataBytes":0,)"
              R"("set":[{"buffer":"reply","offset":4,"size":2,"value":"0x0003"}]})");
}

struct BadRule
{
    const char *rule;
    // The start of the message, which opens with the path to the field: faults[0] for the rule,
    // then set[0] or sense.key for nested ones.
    const char *error;
};

// Besides single values, the table fixes how fields combine. errno, timeout and untouched exclude
// the reply effects, sense needs a scsiStatus, and logInfo needs an iocStatus. Limits follow the
// field's width: 256 does not fit a one-byte override, and 16 does not fit a four-bit sense key or
// address form. A flag such as timeout is left out when it is not wanted; false is refused.
const BadRule kBadRules[] = {
    {R"({"errno": "EIO"})", "faults[0].kind: a rule needs a kind"},
    {R"({"kind": "CONFG", "errno": "EIO"})", "faults[0].kind: unknown kind \"CONFG\""},
    {R"({"kind": "CONFIG", "opcode": 18, "errno": "EIO"})", "faults[0].opcode: CONFIG requests have no such field"},
    {R"({"kind": "open", "iocStatus": 34})", "faults[0].iocStatus: open rules can only fail with an errno"},
    {R"({"kind": "CONFIG", "errno": "EWHAT"})", "faults[0].errno: unknown errno \"EWHAT\""},
    {R"({"kind": "CONFIG", "pageType": 256, "errno": 5})", "faults[0].pageType: value out of range"},
    {R"({"kind": "CONFIG", "action": "READ", "errno": 5})", "faults[0].action: \"READ\" is not a number"},
    {R"({"kind": "CONFIG", "from": 0, "errno": 5})", "faults[0].from: requests count from 1"},
    {R"({"kind": "CONFIG", "scope": "run", "errno": 5})", "faults[0].scope: expected \"state\" or \"process\""},
    {R"({"kind": "CONFIG"})", "faults[0]: a rule needs an effect"},
    {R"({"kind": "CONFIG", "errno": 5, "iocStatus": 34})", "faults[0].errno: a failing ioctl carries no reply"},
    {R"({"kind": "CONFIG", "scsiStatus": 2})", "faults[0].scsiStatus: only SCSI_IO and RAID_SCSI_IO"},
    {R"({"kind": "SCSI_IO", "sense": "70"})", "faults[0].sense: sense data goes with a scsiStatus"},
    {R"({"kind": "CONFIG", "logInfo": 1})", "faults[0].logInfo: log information goes with an iocStatus"},
    {R"({"kind": "SCSI_IO", "scsiStatus": 2, "sense": {"key": 16}})", "faults[0].sense.key: value out of range"},
    {R"({"kind": "CONFIG", "set": [{"offset": 4, "size": 3, "value": 1}]})",
     "faults[0].set[0].size: expected 1, 2, 4 or 8 bytes"},
    {R"({"kind": "CONFIG", "set": [{"offset": 4, "size": 1, "value": 256}]})",
     "faults[0].set[0].value: does not fit in 1 bytes"},
    {R"({"kind": "CONFIG", "node": "/dev/null", "errno": 5})", "faults[0].node: \"/dev/null\" is not a control node"},
    {R"({"kind": "CONFIG", "errno": 5, "when": 1})", "faults[0].when: unknown field"},
    {R"({"kind": "CONFIG", "timeout": false})", "faults[0].timeout: expected true"},
    {R"({"kind": "CONFIG", "timeout": true, "errno": 5})", "faults[0].timeout: errno, timeout and untouched go alone"},
    {R"({"kind": "CONFIG", "untouched": true, "replyBytes": 4})",
     "faults[0].untouched: errno, timeout and untouched go alone"},
    {R"({"kind": "CONFIG", "addressForm": 16, "errno": 5})", "faults[0].addressForm: value out of range"},
    {R"({"kind": "SCSI_IO", "addressForm": 1, "errno": 5})", "faults[0].addressForm: SCSI_IO requests have no such field"},
    {R"({"kind": "IOC_INFO", "replyBytes": 4})", "faults[0].replyBytes: IOC_INFO rules take errno, timeout, untouched or set"},
    {R"({"kind": "MAPPING", "set": [{"buffer": "reply", "offset": 4, "value": 1}]})",
     "faults[0].set[0].buffer: expected \"record\""},
    {R"({"kind": "CONFIG", "set": [{"buffer": "record", "offset": 4, "value": 1}]})",
     "faults[0].set[0].buffer: expected \"reply\", \"data\" or \"sense\""},
    {R"({"kind": "open", "timeout": true})", "faults[0].timeout: open rules can only fail with an errno"},
};

void PrintTo(const BadRule &c, std::ostream *os)
{
    *os << c.rule;
}

class FaultRefused : public testing::TestWithParam<BadRule>
{
};

TEST_P(FaultRefused, NamesTheField)
{
    qevsim::Model m;
    std::string error;
    EXPECT_FALSE(qevsim::ModelFromText(Topology(GetParam().rule), &m, &error));
    // Compared as a prefix, so a message may go on with details such as the permitted maximum.
    EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(Rules, FaultRefused, testing::ValuesIn(kBadRules));

TEST(Faults, TraceNamesTheRuleAndTheFailedRequest)
{
    // Each rule applies once. The first header request fails, the second passes because the rule
    // is spent, and the SCSI request falls to the second rule.
    qevsim::Model model = ModelOf(Topology(R"({"kind": "CONFIG", "action": "HEADER", "count": 1, "errno": "EIO"},
                                              {"kind": "SCSI_IO", "count": 1, "scsiStatus": 2})"));
    std::string path = testing::TempDir() + "faults_trace.log";
    // Lines left in the file by an earlier run must not add to the three expected below.
    remove(path.c_str());
    std::string error;
    {
        // The inner block ends the life of the trace and the driver before the file is read. The
        // trace is declared first because the driver holds a pointer to it and so must be
        // destroyed before it.
        qevsim::Trace trace;
        ASSERT_TRUE(trace.Open(path, &error)) << error;
        qevsim::Driver driver(model, &trace);
        FakeMemory memory;
        auto mpi = [&](const MpiCall &call) {
            // These buffers must outlive the ioctl, since the record refers to them by the
            // addresses that memory.Place hands out.
            std::vector<uint8_t> reply(call.replySize), in(call.inSize), sense(call.senseSize);
            auto r = Zeroed<DRIVER_MPI_COMMAND64>();
            r.Header.RecordSize = sizeof r;
            r.ReplyMessageAddress = memory.Place(&reply);
            r.ReplyMessageSize = call.replySize;
            // A buffer of size zero is passed as address 0 instead of placing an empty vector.
            r.ReplyDataAddress = call.inSize ? memory.Place(&in) : 0;
            r.ReplyDataSize = call.inSize;
            r.SenseAddress = call.senseSize ? memory.Place(&sense) : 0;
            r.SenseSize = call.senseSize;
            // The list offset is counted in 4-byte words, so the message length must be a multiple
            // of four.
            r.SglOffsetWords = static_cast<U32>(call.message.size() / 4);
            std::vector<uint8_t> record = Bytes(r);
            // The record has a variable length: its fixed part is cut off where the request
            // begins, and the message is appended there at its own size.
            record.resize(offsetof(DRIVER_MPI_COMMAND64, MpiRequest));
            record.insert(record.end(), call.message.begin(), call.message.end());
            int e = 0;
            // The result is ignored on purpose: the first call is meant to fail, and this test
            // looks only at what was traced.
            driver.Ioctl(DRIVER_NODE_QEV3CTL, IOCTL_MPI_COMMAND64, memory.Place(&record), memory, &e);
            // Drops the references to the local vectors before they go out of scope, so the next
            // call starts with an empty memory.
            memory.Clear();
        };
        mpi(Mfg10Header());
        mpi(Mfg10Header());
        mpi(Inquiry(MPI2_FUNCTION_SCSI_IO_REQUEST, 0x000D));
    }
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
    {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 3u);
    // The failed request is still described by its action, page and address, but it has no status
    // or sizes because no reply was delivered.
    EXPECT_EQ(lines[0], "ioctl /dev/qev3ctl MPI64 adapter=0 function=CONFIG action=HEADER type=0x09 number=10 "
                        "ext=0x00 address=0x00000000 fail=EIO fault=0");
    // The same request once the rule is spent: the line ends at "ok" and names no rule.
    EXPECT_EQ(lines[1], "ioctl /dev/qev3ctl MPI64 adapter=0 function=CONFIG action=HEADER type=0x09 number=10 "
                        "ext=0x00 address=0x00000000 status=0x0000 loginfo=0x00000000 reply=24 out=0 in=0 sense=0 ok");
    // fault=1 is the rule's place in the array, not the number of faults so far. The check
    // condition leaves in=0: the INQUIRY data is not delivered.
    EXPECT_EQ(lines[2], "ioctl /dev/qev3ctl MPI64 adapter=0 function=SCSI_IO handle=0x000d cdb=12000000ff00 "
                        "scsi=0x02 status=0x0000 loginfo=0x00000000 reply=52 out=0 in=0 sense=252 ok fault=1");
}

}  // namespace
