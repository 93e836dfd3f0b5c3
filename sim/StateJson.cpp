/*
 * Converts the simulated controller's state between JSON text and the Model, both ways from the
 * same tables of field rows. A row gives a field's name, default and limits; ReadRecord and
 * WriteRecord work through the rows, and Part rows call hand-written steps. AdapterReader reads
 * one adapter and shares a Reading with its rows: handles taken, disks claimed, default disks
 * asked for. The order of the adapter's rows matters, because later steps look up what earlier
 * ones stored: enclosures, disks, expanders, volumes, hot spares, boot devices. Bad input throws
 * SchemaError, which ModelFromJson turns into an error text.
 */
#include "StateJson.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

#include "Background.h"
#include "FaultsJson.h"
#include "Identity.h"
#include "JsonNumber.h"
#include "JsonText.h"
#include "StateSchema.h"
#include "Text.h"
#include "qev_ioctl.h"

using nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace qevsim {

using namespace schema;

namespace {

// Identity ranges of simulated objects. Device handles of disks, enclosure
// processors and volumes share one space; disks and processors count up
// from kFirstDeviceHandle, volumes from kFirstVolumeHandle.
constexpr uint16_t kFirstDeviceHandle = 0x0009;
// Volumes start above the usual disks, but the two ranges are not fenced off. 400 processors and
// disks take 0x0009 to 0x0198; the first volume then gets 0x0199, because NewVolumeHandle skips
// what is in deviceHandles.
constexpr uint16_t kFirstVolumeHandle = 0x0140;
// Bases of the default identities. A default adds the adapter number and a place to one of them,
// so nothing random goes in and reading the same text again gives the same addresses.
constexpr uint64_t kDiskSasAddressBase = 0x5F1E700000000000ull;
constexpr uint64_t kDiskDeviceIdBase = 0x5F1E7D0000000000ull;
constexpr uint64_t kEnclosureIdBase = 0x5F1E7E0000000000ull;
constexpr uint64_t kExpanderSasAddressBase = 0x5F1E7A0000000000ull;

// Bits of the status flag words. kVolumeInactive and kPhysDiskInactiveMember have the same value
// but belong to different words, the volume's and the physical disk's.
constexpr uint32_t kVolumeEnabled = 0x00000001;
constexpr uint32_t kVolumeInactive = 0x00000004;
constexpr uint32_t kVolumeInitComplete = 0x00000020;
constexpr uint32_t kVolumeInitInProgress = 0x00020000;
constexpr uint32_t kPhysDiskInactiveMember = 0x00000004;
constexpr uint8_t kTypeRaid1 = 2;
constexpr uint8_t kPdStateHotSpare = 4;
constexpr uint8_t kHotSparePool0 = 0x01;


// The numbers are the codes the model keeps, the names what the JSON uses. The codes have gaps
// (RAID10 is 5), so a code is not an index into its table.
constexpr Name kVolumeTypes[] = {{"RAID0", 0}, {"RAID1E", 1}, {"RAID1", 2}, {"RAID10", 5}};
// Rows below test two of these codes by number: 2 and 5 decide the defaults of a volume's
// statusFlags and of its members' states. A changed number has to be changed there too.
constexpr Name kVolumeStates[] = {{"missing", 0},  {"failed", 1},   {"initializing", 2},
                              {"online", 3},   {"degraded", 4}, {"optimal", 5}};
constexpr Name kPhysDiskStates[] = {{"not-configured", 0}, {"not-compatible", 1}, {"offline", 2},
                                {"online", 3},         {"hot-spare", 4},      {"degraded", 5},
                                {"rebuilding", 6},     {"optimal", 7}};
constexpr Name kOfflineReasons[] = {{"none", 0},         {"missing", 1},         {"failed", 3},
                                {"initializing", 4}, {"requested", 5},       {"failed-requested", 6},
                                {"other", 255}};
constexpr Name kOperations[] = {{"none", unsigned(Operation::None)},
                            {"background-init", unsigned(Operation::BackgroundInit)},
                            {"resync", unsigned(Operation::Resync)},
                            {"consistency-check", unsigned(Operation::ConsistencyCheck)},
                            {"capacity-expansion", unsigned(Operation::CapacityExpansion)}};
constexpr Name kIncompatibleReasons[] = {{"none", 0},         {"protocol", 1}, {"block-size", 2},
                                     {"max-lba", 3},      {"sata-extended-command", 4},
                                     {"removable-media", 5}, {"media-type", 6}, {"other", 255}};


// Allocates unused identities in ascending order.
class Allocator
{
public:
    // limit is exclusive: Allocator(0, 0xFF) hands out 0 to 254, and 0xFF itself is not given out.
    Allocator(unsigned first, unsigned limit) : next_(first), limit_(limit) {}
    // Given values must be reserved before the first Take: a value reserved after it was handed
    // out would exist twice. A duplicate is not reported here, so callers ask Used first.
    void Reserve(unsigned value) { used_.insert(value); }
    bool Used(unsigned value) const { return used_.count(value) != 0; }
    unsigned Take(const std::string &what)
    {
        // With first 0 and the values 0 and 2 reserved, successive calls return 1, 3 and 4. next_
        // only moves up, so a value is not offered twice.
        while (next_ < limit_ && used_.count(next_))
        {
            next_++;
        }
        if (next_ >= limit_)
        {
            throw SchemaError("no free " + what + " left");
        }
        used_.insert(next_);
        return next_++;
    }

private:
    unsigned next_;
    unsigned limit_;
    std::set<unsigned> used_;
};

// Fills from the front and leaves the rest zero: "0A0B" gives 0x0A, 0x0B and 26 zero bytes. An odd
// number of digits or more than 56 is refused before parsing, so the array cannot be overrun.
std::array<uint8_t, 28> LogData(const std::string &hex, const std::string &path)
{
    std::array<uint8_t, 28> data{};
    if (hex.size() > 2 * data.size() || hex.size() % 2)
    {
        throw SchemaError(path + ": expected up to 28 bytes as hexadecimal digits");
    }
    if (!ParseHexBytes(hex, data.data()))
    {
        throw SchemaError(path + ": expected hexadecimal digits");
    }
    return data;
}

// Least significant byte first, whatever the host's byte order: 0x0102 is stored as 02 01 and six
// zero bytes. p must have room for 8 bytes.
void PutU64(uint8_t *p, uint64_t v)
{
    for (int i = 0; i < 8; i++)
    {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// Bytes written as pairs of hexadecimal digits, blanks allowed between
// them, at most `max` of them.
std::vector<uint8_t> HexData(const json &v, const std::string &path, size_t max)
{
    // Blanks are dropped before the digits are paired, so "12 00 ab" and "1200ab" both give three
    // bytes. Other white space is kept and goes to the digit check.
    std::string hex;
    if (v.is_string())
    {
        for (char c : v.get<std::string>())
        {
            if (c != ' ')
            {
                hex += c;
            }
        }
    }
    std::vector<uint8_t> bytes(hex.size() / 2);
    // The tests run from left to right: a value that is no string, or an odd number of digits, is
    // refused before ParseHexBytes writes into a buffer sized for whole pairs.
    if (!v.is_string() || hex.size() % 2 || !ParseHexBytes(hex, bytes.data()))
    {
        throw SchemaError(path + ": expected bytes as hexadecimal digits");
    }
    if (bytes.size() > max)
    {
        throw SchemaError(path + ": more than " + std::to_string(max) + " bytes");
    }
    return bytes;
}

// One bound for three inputs of an INQUIRY answer: its whole data, its stated length and the bytes
// placed into it.
constexpr size_t kMaxInquiryLength = 1024;
constexpr Name kAssociations[] = {{"logical-unit", 0}, {"target-port", 1}, {"target-device", 2}};
constexpr Name kCodeSets[] = {{"binary", 1}, {"ascii", 2}, {"utf-8", 3}};

// The SCSI answers a device states exactly: `inquiry`, `vpdPages` and
// `designators` (an enclosure's processor: `processorInquiry` and so on).
// Each replaces its piece of `f` when given.
void ReadInquiry(Obj &o, const std::string &key, ScsiFacts *out)
{
    const json *v = o.Get(key);
    if (!v)
    {
        return;
    }
    // Collected apart from *out, so the four inquiry fields are replaced together. A second path
    // that gives only "length" therefore loses the data and bytes copied from its twin.
    ScsiFacts f;
    Obj q(*v, o.Path(key));
    if (const json *data = q.Get("data"))
    {
        f.inquiryData = true;
        f.inquiry = HexData(*data, q.Path("data"), kMaxInquiryLength);
    }
    if (q.Has("length"))
    {
        f.inquiryLength = q.Num<uint16_t>("length", 0);
        // inquiryLength is signed because a negative value stands for a length not given; the cast
        // keeps the comparison signed.
        if (f.inquiryLength > int32_t(kMaxInquiryLength))
        {
            throw SchemaError(q.Path("length") + ": at most " + std::to_string(kMaxInquiryLength));
        }
    }
    // The size the byte patches must fit: the given length, else that of the given data, else 128.
    // Without either, two bytes at offset 126 end at 128 and are accepted, while two at 127 would
    // end at 129 and are refused.
    size_t length = f.inquiryLength >= 0 ? size_t(f.inquiryLength) : f.inquiryData ? f.inquiry.size() : 128;
    if (const json *bytes = q.Get("bytes"))
    {
        Obj b(*bytes, q.Path("bytes"));
        for (auto it = bytes->begin(); it != bytes->end(); ++it)
        {
            // An object's key is text, so it is wrapped as a JSON value to pass through the same
            // number parsing and range check as other fields.
            uint32_t offset = Obj::ToNum<uint16_t>(json(it.key()), b.Path(it.key()));
            std::vector<uint8_t> value = HexData(*b.Get(it.key()), b.Path(it.key()), kMaxInquiryLength);
            if (offset + value.size() > length)
            {
                throw SchemaError(b.Path(it.key()) + ": beyond the " + std::to_string(length) +
                                  " bytes of the answer");
            }
            f.inquiryBytes[offset] = value;
        }
    }
    q.Finish();
    // Copied field by field because *out also holds the VPD pages and designators, which other
    // rows read.
    out->inquiryData = f.inquiryData;
    out->inquiry = f.inquiry;
    out->inquiryLength = f.inquiryLength;
    out->inquiryBytes = f.inquiryBytes;
}

void InquiryJson(ojson &j, const std::string &key, const ScsiFacts &f)
{
    // With no part given the key is left out, so reading the text again keeps the answer as built
    // instead of turning it into a stated one.
    if (!f.inquiryData && f.inquiryLength < 0 && f.inquiryBytes.empty())
    {
        return;
    }
    ojson q = ojson::object();
    if (f.inquiryData)
    {
        q["data"] = HexBytes(f.inquiry);
    }
    if (f.inquiryLength >= 0)
    {
        q["length"] = f.inquiryLength;
    }
    if (!f.inquiryBytes.empty())
    {
        ojson bytes = ojson::object();
        for (const auto &at : f.inquiryBytes)
        {
            bytes[std::to_string(at.first)] = HexBytes(at.second);
        }
        q["bytes"] = bytes;
    }
    j[key] = q;
}

void ReadVpdPages(Obj &o, const std::string &key, ScsiFacts *f)
{
    const json *v = o.Get(key);
    if (!v)
    {
        return;
    }
    const json &list = Array(v, o.Path(key));
    // The flag is set by the key's presence, not by the list's content: an empty list states that
    // the device has no pages, which differs from leaving the key out.
    f->vpdPagesGiven = true;
    f->vpdPages.clear();
    for (size_t i = 0; i < list.size(); i++)
    {
        uint8_t page = Obj::ToNum<uint8_t>(list[i], Indexed(o.Path(key), i));
        // The pages are kept in the order given, hence the linear search for a duplicate instead
        // of a sorted set.
        if (std::find(f->vpdPages.begin(), f->vpdPages.end(), page) != f->vpdPages.end())
        {
            throw SchemaError(Indexed(o.Path(key), i) + ": page " + Hex(page, 2) + " listed twice");
        }
        f->vpdPages.push_back(page);
    }
}

void VpdPagesJson(ojson &j, const std::string &key, const ScsiFacts &f)
{
    if (!f.vpdPagesGiven)
    {
        return;
    }
    ojson pages = ojson::array();
    for (uint8_t page : f.vpdPages)
    {
        pages.push_back(Hex(page, 2));
    }
    j[key] = pages;
}

void ReadDesignators(Obj &o, const std::string &key, ScsiFacts *f)
{
    const json *v = o.Get(key);
    if (!v)
    {
        return;
    }
    const json &list = Array(v, o.Path(key));
    // The given list replaces the one copied from a twin as a whole, and an empty list counts as
    // given.
    f->designatorsGiven = true;
    f->designators.clear();
    size_t total = 0;
    for (size_t i = 0; i < list.size(); i++)
    {
        Obj d(list[i], Indexed(o.Path(key), i));
        Designator des;
        // Names or numbers are accepted up to the last argument, 15 here and 3 for the
        // association: the limits of the four-bit and two-bit fields of a SCSI designator.
        des.codeSet = static_cast<uint8_t>(d.Enum("codeSet", kCodeSets, 1, 15));
        des.association = static_cast<uint8_t>(d.Enum("association", kAssociations, 0, 3));
        des.type = d.Num<uint8_t>("type", 3);
        if (des.type > 15)
        {
            throw SchemaError(d.Path("type") + ": value out of range (at most 15)");
        }
        // Naming a protocol implies that it is valid, so piv starts from the key's presence. An
        // explicit "piv" read further down overrides that, which lets a state describe a protocol
        // with the bit clear.
        des.piv = d.Has("protocol");
        des.protocol = d.Num<uint8_t>("protocol", 0);
        if (des.protocol > 15)
        {
            throw SchemaError(d.Path("protocol") + ": value out of range (at most 15)");
        }
        des.piv = d.Bool("piv", des.piv);
        // The two answers are equal when both keys are there or both are missing; either way it is
        // unclear what the designator holds.
        if (d.Has("value") == d.Has("text"))
        {
            throw SchemaError(d.Path() + ": needs a value or a text, not both");
        }
        if (const json *value = d.Get("value"))
        {
            des.value = HexData(*value, d.Path("value"), 255);
        }
        else
        {
            std::string text = d.Str("text", "");
            if (text.size() > 255)
            {
                throw SchemaError(d.Path("text") + ": more than 255 bytes");
            }
            des.value.assign(text.begin(), text.end());
        }
        d.Finish();
        // A designator takes a 4-byte header and its value, and the page's own 4-byte header comes
        // off the 16-bit limit, leaving 65531. Designators of 255 bytes take 259 each: 253 of them
        // make 65527 and fit, the next is refused.
        total += 4 + des.value.size();
        if (total > 0xFFFF - 4)
        {
            throw SchemaError(d.Path() + ": the designators do not fit in one page");
        }
        f->designators.push_back(des);
    }
}

void DesignatorsJson(ojson &j, const std::string &key, const ScsiFacts &f)
{
    if (!f.designatorsGiven)
    {
        return;
    }
    ojson list = ojson::array();
    for (const Designator &d : f.designators)
    {
        ojson jd = {{"codeSet", NameOfO(kCodeSets, d.codeSet)},
                    {"association", NameOfO(kAssociations, d.association)},
                    {"type", d.type}};
        if (d.piv)
        {
            // "protocol" alone is enough, also when it is 0, because its presence makes the reader
            // set piv.
            jd["protocol"] = d.protocol;
        }
        else if (d.protocol)
        {
            // A protocol with the bit clear needs "piv": false beside it, or reading the text
            // again would set the bit.
            jd["protocol"] = d.protocol;
            jd["piv"] = false;
        }
        // A designator given as text comes back as hexadecimal: its bytes are kept, not the form
        // it was written in.
        jd["value"] = HexBytes(d.value);
        list.push_back(jd);
    }
    j[key] = list;
}

// What the driver's mapping query answers for a device: "unknown", "none"
// or {"bus": B, "target": T}.
MappingAnswer ReadMapping(Obj &o, const std::string &key)
{
    MappingAnswer m;
    const json *v = o.Get(key);
    if (!v)
    {
        // A key left out returns the default kind, which is none of the three answers; MappingJson
        // writes nothing for it.
        return m;
    }
    if (v->is_string() && SameText(v->get<std::string>(), "unknown"))
    {
        m.kind = MappingAnswer::Unknown;
    }
    else if (v->is_string() && SameText(v->get<std::string>(), "none"))
    {
        m.kind = MappingAnswer::None;
    }
    else if (v->is_object())
    {
        Obj a(*v, o.Path(key));
        // Both halves are required, since a default of 0 for a missing one would quietly name
        // another address.
        if (!a.Has("bus") || !a.Has("target"))
        {
            throw SchemaError(o.Path(key) + ": needs a bus and a target");
        }
        m.kind = MappingAnswer::Address;
        m.bus = a.Num<uint32_t>("bus", 0);
        m.target = a.Num<uint32_t>("target", 0);
        a.Finish();
    }
    else
    {
        throw SchemaError(o.Path(key) + ": expected \"unknown\", \"none\" or {\"bus\": B, \"target\": T}");
    }
    return m;
}

// The chain has no final else on purpose of the default kind: a mapping that was not stated leaves
// no key.
void MappingJson(ojson &j, const MappingAnswer &m, const char *key)
{
    if (m.kind == MappingAnswer::Unknown)
    {
        j[key] = "unknown";
    }
    else if (m.kind == MappingAnswer::None)
    {
        j[key] = "none";
    }
    else if (m.kind == MappingAnswer::Address)
    {
        j[key] = {{"bus", m.bus}, {"target", m.target}};
    }
}

}  // namespace

// The state of reading one adapter: identities taken so far and what its
// lists' readers hand on to the next.
namespace {
class AdapterReader;
}  // namespace

// The rows reach this through their context while an adapter is read. Contexts made for writing
// carry a null pointer instead, so a row's write function must not use it.
struct schema::Reading
{
    explicit Reading(Adapter &adapter) : a(adapter) {}

    // The context's adapter pointer is const; a step that adds to another list of the adapter, as
    // ReadMembers does with physDisks, goes through this reference.
    Adapter &a;
    AdapterReader *reader = nullptr;     // whose steps the adapter's rows take
    const std::map<std::string, unsigned> *numbersTaken = nullptr;  // per node: the first number free
    // Set by the firmware section and used again by the RAID section, so firmware has to be read
    // before raid.
    bool ir = true;
    std::set<unsigned> deviceHandles;    // every device handle taken so far
    std::vector<unsigned> defaultDisks;  // per enclosure: default disks asked for
    std::vector<uint16_t> enclosurePathOf;  // per enclosure: the one it is another path to, 0: none
    std::vector<bool> slotsGiven;        // per enclosure: slots or startSlot given
    Allocator numbers{0, 0xFF};          // physical disk numbers
    std::set<uint16_t> claimed;          // disks already a member or a hot spare
    int givenMap = -1;                   // the member's map as given, -1: none

    // AllocateDevices has put every given handle into deviceHandles by now, including those of
    // volumes still to be read. If a disk was given 0x0140, the first volume without a handle gets
    // 0x0141.
    uint16_t NewVolumeHandle()
    {
        for (unsigned h = kFirstVolumeHandle; h < 0xFFFF; h++)
        {
            // insert tests and claims in one step: second is false when the handle was already
            // there.
            if (deviceHandles.insert(h).second)
            {
                return static_cast<uint16_t>(h);
            }
        }
        throw SchemaError("no free volume handle left");
    }

    // A disk listed before the one being read, by "enclosure:slot" or by
    // a device handle given to it.
    const Disk *EarlierDisk(const json &ref, const std::string &path) const
    {
        // Used while the disks are still being read, so the search sees just the ones listed
        // earlier; a reference forward fails.
        const Disk *disk = nullptr;
        if (ref.is_string() && ref.get<std::string>().find(':') != std::string::npos)
        {
            unsigned e, s;
            char extra;
            // The trailing %c catches leftovers: "1:3" converts two items, "1:3x" three, and three
            // is refused.
            if (sscanf(ref.get<std::string>().c_str(), "%u:%u%c", &e, &s, &extra) != 2 || e > 0xFFFF || s > 0xFFFF)
            {
                throw SchemaError(path + ": expected \"enclosure:slot\" or a device handle");
            }
            disk = a.FindDiskAt(static_cast<uint16_t>(e), static_cast<uint16_t>(s));
        }
        else
        {
            uint16_t handle = Obj::ToNum<uint16_t>(ref, path);
            // Handles not given are still 0 at this point, because AllocateDevices runs later.
            // Searching for 0 could hit an unrelated disk without a handle, so 0 finds nothing.
            disk = handle ? a.FindDisk(handle) : nullptr;
        }
        if (!disk)
        {
            throw SchemaError(path + ": no such disk before this one");
        }
        return disk;
    }

    // The enclosure a second path to a drive shows it in by default: the
    // first other enclosure with the logical ID of the drive's own.
    uint16_t OtherPath(const Disk &twin, const std::string &path) const
    {
        // Not null: the twin's enclosure was looked up successfully when the twin was read.
        const Enclosure *own = a.FindEnclosure(twin.enclosure);
        for (const Enclosure &e : a.enclosures)
        {
            // If enclosure 2 has "pathOf": 1, both carry the same logical ID, and a second path to
            // a drive in enclosure 1 defaults to enclosure 2. With several matches the first in
            // the list wins.
            if (e.handle != own->handle && e.logicalId == own->logicalId)
            {
                return e.handle;
            }
        }
        throw SchemaError(path + ": no other path to enclosure " + std::to_string(own->handle) +
                          " (an enclosure with its pathOf); give the enclosure");
    }

    // A member's or hot spare's disk, named by "enclosure:slot" or by its
    // device handle, and claimed for it.
    const Disk &Claim(const json &ref, const std::string &path)
    {
        // Runs for volumes and hot spares, after AllocateDevices, so a disk can be named by an
        // allocated handle as well as by a given one.
        const Disk *disk = nullptr;
        if (ref.is_string())
        {
            unsigned e, s;
            char extra;
            std::string text = ref.get<std::string>();
            if (sscanf(text.c_str(), "%u:%u%c", &e, &s, &extra) != 2 || e > 0xFFFF || s > 0xFFFF)
            {
                throw SchemaError(path + ": expected \"enclosure:slot\" or a device handle");
            }
            disk = a.FindDiskAt(static_cast<uint16_t>(e), static_cast<uint16_t>(s));
        }
        else
        {
            disk = a.FindDisk(Obj::ToNum<uint16_t>(ref, path));
        }
        if (!disk)
        {
            throw SchemaError(path + ": no such disk");
        }
        // The set is keyed by handle and shared by the volumes and the hot spares of the adapter.
        // A disk named by place in one and by handle in the other is therefore still caught.
        if (!claimed.insert(disk->handle).second)
        {
            throw SchemaError(path + ": the disk is already a member or a hot spare");
        }
        return *disk;
    }
};

namespace {

template <typename Record>
using Ctx = Context<Record>;

// The record of `list` at `position`, with the context its rows see.
template <typename Record>
Ctx<Record> ContextOf(Reading *reading, const Adapter &a, size_t position, const std::string &path,
                      const Record *twin = nullptr, const void *owner = nullptr)
{
    // The order is that of Context's members, not of this function's parameters: twin and owner
    // come before path. Callers that write pass a null reading and an empty path.
    return Ctx<Record>{reading, &a, position, twin, owner, path};
}

// ------------------------------------------------------------------------
// The rows of every record of an adapter's state. sim/README.md's field
// lists and tables are these rows (a test holds them to each other); a new
// fact of the state is one row.

// A number of a flat section, with the README's words after its default.
template <typename Record, typename Member>
constexpr FieldRow<Record> Number(const char *name, Member Record::*member, FieldForm form, int digits, uint64_t max,
                                  uint64_t value, const char *note)
{
    return Bounded(name, member, form, digits, max, value).Note(note);
}

// ... with a default computed from the context, which the README states
// in the row's words.
template <typename Record, typename Member>
constexpr FieldRow<Record> ComputedNumber(const char *name, Member Record::*member, FieldForm form, int digits,
                                          uint64_t max,
                                          std::common_type_t<uint64_t (*)(const Ctx<Record> &, const Record &)> computed,
                                          const char *doc)
{
    // The 0 given to Bounded is a placeholder for the computed value. The parameter's
    // common_type_t keeps it out of template deduction, so a lambda without captures converts to
    // the function pointer.
    return Bounded(name, member, form, digits, max, 0).Computed(computed).Doc(doc);
}

// The bus defaults to the adapter's position + 1, so the first adapter gets bus 1 and the second
// bus 2. ReadPci passes the position on and checks the three numbers together.
constexpr FieldRow<Adapter> kPciRows[] = {
    Number("deviceId", &Adapter::pciDeviceId, FieldForm::Hex, 4, k16, 0x0301, nullptr),
    Number("revision", &Adapter::pciRevision, FieldForm::Decimal, 0, k8, 2, nullptr),
    Number("subsystemVendorId", &Adapter::subsystemVendorId, FieldForm::Hex, 4, k16, kMakerVendorId, nullptr),
    Number("subsystemDeviceId", &Adapter::subsystemDeviceId, FieldForm::Hex, 4, k16, 0x3080, nullptr),
    ComputedNumber("bus", &Adapter::pciBus, FieldForm::Decimal, 0, k32,
                   [](const Ctx<Adapter> &c, const Adapter &) { return uint64_t(c.position + 1); }, "(position + 1)"),
    Number("device", &Adapter::pciDevice, FieldForm::Decimal, 0, k8, 0, nullptr),
    Number("function", &Adapter::pciFunction, FieldForm::Decimal, 0, k8, 0, nullptr),
};
constexpr FieldSection<Adapter> kPciFields = Section("pci", "", "", kPciRows);

constexpr FieldRow<Adapter> kDriverRows[] = {
    TextField("version", &Adapter::driverVersion, DRIVER_VERSION_LENGTH - 1, "qev3 17.0.0.0"),
    Number("hostScsiId", &Adapter::hostScsiId, FieldForm::Decimal, 0, k8, 7, nullptr),
    Number("adapterType", &Adapter::adapterType, FieldForm::Decimal, 0, k32, 5, nullptr),
    Number("mpiPortNumber", &Adapter::mpiPortNumber, FieldForm::Decimal, 0, k32, 0, nullptr),
    Number("mpiVersion", &Adapter::driverMpiVersion, FieldForm::Hex, 4, k32, 0x0205, nullptr),
    Number("firmwareWord", &Adapter::driverFirmwareWord, FieldForm::Hex, 8, k32, 0, nullptr),
    // IOC_INFO's device count, written only when the state gives one.
    Number("devicesAttached", &Adapter::devicesAttached, FieldForm::Decimal, 0, k32, 0, nullptr)
        .Given(&Adapter::devicesAttachedGiven)
        .Doc("(IOC_INFO's count; when left out, the exposed disks, enclosure processors and exposed volumes)"),
};
constexpr FieldSection<Adapter> kDriverFields = Section("driver", "", "", kDriverRows);

// `ir` has no write function and is not in the written state; the values derived from it are. With
// "ir": false the capabilities default to 0, the product ID to 0x2102 and the RAID capabilities to
// 0, each still open to its own key.
constexpr FieldRow<Adapter> kFirmwareRows[] = {
    // Not kept: it gives the defaults of the capabilities and product ID
    // here and of the RAID capabilities.
    Part<Adapter>("ir", [](Obj &f, const Ctx<Adapter> &c, Adapter &) { c.reading->ir = f.Bool("ir", true); }, nullptr)
        .Doc("true (sets the defaults of `capabilities`, `productId` and `raid.capabilities`)"),
    Number("msgVersion", &Adapter::msgVersion, FieldForm::Hex, 4, k16, 0x0205, nullptr),
    ComputedNumber("capabilities", &Adapter::iocCapabilities, FieldForm::Hex, 8, k32,
                   [](const Ctx<Adapter> &c, const Adapter &) { return c.reading->ir ? uint64_t(0x00001000) : 0; },
                   "0x1000 with IR else 0"),
    ComputedNumber("productId", &Adapter::productId, FieldForm::Hex, 4, k16,
                   [](const Ctx<Adapter> &c, const Adapter &) {
                       return c.reading->ir ? uint64_t(0x2103) : uint64_t(0x2102);
                   },
                   "0x2103 with IR else 0x2102"),
    Number("version", &Adapter::firmwareVersion, FieldForm::Version, 0, k32, 0x11000100, nullptr),
    Number("maxTargets", &Adapter::maxTargets, FieldForm::Decimal, 0, k16, 256, nullptr),
    Number("requestCredit", &Adapter::requestCredit, FieldForm::Decimal, 0, k16, 1024, nullptr),
    Number("iocNumber", &Adapter::iocNumber, FieldForm::Decimal, 0, k8, 0, nullptr),
    Number("biosVersion", &Adapter::biosVersion, FieldForm::Version, 0, k32, 0x080F0100, nullptr),
    Number("biosImageSize", &Adapter::biosImageSize, FieldForm::Decimal, 0, k32, 0x18000, "(0: no BIOS)")
        .Checked([](const Ctx<Adapter> &, const Adapter &a, const std::string &path) {
            // 0 is let through because it states that there is no BIOS; sizes from 1 to 511 are
            // refused.
            if (a.biosImageSize != 0 && a.biosImageSize < 512)
            {
                throw SchemaError(path + ": an image holds at least 512 bytes");
            }
        }),
};
constexpr FieldSection<Adapter> kFirmwareFields = Section("firmware", "", "", kFirmwareRows);

// numPhys is used again by the default phy of a disk, so this section has to be read before the
// disks.
constexpr FieldRow<Adapter> kSettingsRows[] = {
    Number("ioUnit1Flags", &Adapter::ioUnit1Flags, FieldForm::Hex, 8, k32, 0, nullptr),
    Number("pciSlot", &Adapter::pciSlot, FieldForm::Decimal, 0, k8, 3, "(255: unknown)"),
    Number("pcieWidth", &Adapter::pcieWidth, FieldForm::Decimal, 0, k8, 8, nullptr),
    Number("pcieSpeed", &Adapter::pcieSpeed, FieldForm::Decimal, 0, k8, 3, nullptr),
    Number("processorState", &Adapter::processorState, FieldForm::Hex, 8, k32, 0, nullptr),
    Number("iocTemperature", &Adapter::iocTemperature, FieldForm::Decimal, 0, k16, 45, nullptr),
    Number("iocTemperatureUnits", &Adapter::iocTemperatureUnits, FieldForm::Decimal, 0, k8, 2, nullptr),
    Number("iocSpeed", &Adapter::iocSpeed, FieldForm::Decimal, 0, k8, 1, nullptr),
    Number("manufacturing4Flags", &Adapter::manufacturing4Flags, FieldForm::Hex, 8, k32, 0, nullptr),
    Number("oemIdentifier", &Adapter::oemIdentifier, FieldForm::Decimal, 0, k8, 0xFF, nullptr),
    Number("genericFlags0", &Adapter::genericFlags0, FieldForm::Hex, 8, k32, 0, nullptr),
    Number("genericFlags1", &Adapter::genericFlags1, FieldForm::Hex, 8, k32, 0, nullptr),
    Number("oemFlags0", &Adapter::oemFlags0, FieldForm::Hex, 8, k32, 0, nullptr),
    Number("oemFlags1", &Adapter::oemFlags1, FieldForm::Hex, 8, k32, 0, nullptr),
    Number("numPhys", &Adapter::numPhys, FieldForm::Decimal, 0, k8, 8, nullptr),
};
constexpr FieldSection<Adapter> kSettingsFields = Section("settings", "", "", kSettingsRows);

// 64 MiB/s of 512-byte blocks to initialise, 128 MiB/s to resync and to
// check, 32 MiB/s to expand.
constexpr FieldRow<BackgroundRates> kRateRows[] = {
    Number("backgroundInit", &BackgroundRates::backgroundInit, FieldForm::Decimal, 0, k64, 0x20000, nullptr),
    Number("resync", &BackgroundRates::resync, FieldForm::Decimal, 0, k64, 0x40000, nullptr),
    Number("consistencyCheck", &BackgroundRates::consistencyCheck, FieldForm::Decimal, 0, k64, 0x40000, nullptr),
    Number("capacityExpansion", &BackgroundRates::capacityExpansion, FieldForm::Decimal, 0, k64, 0x10000, nullptr),
};
constexpr FieldSection<BackgroundRates> kRateFields =
    Section("rates", "background operations in blocks per simulated second: ", " (see Time)", kRateRows);

// The default capabilities come from the firmware section's `ir`, kept in the Reading because the
// adapter has no field for it.
constexpr FieldRow<RaidLimits> kRaidRows[] = {
    ComputedNumber("capabilities", &RaidLimits::capabilities, FieldForm::Hex, 8, k32,
                   [](const Ctx<RaidLimits> &c, const RaidLimits &) {
                       return c.reading->ir ? uint64_t(0x0000003F) : 0;
                   },
                   "0x3F with IR else 0"),
    Number("maxVolumes", &RaidLimits::maxVolumes, FieldForm::Decimal, 0, k8, 2, nullptr),
    Number("maxGlobalHotSpares", &RaidLimits::maxGlobalHotSpares, FieldForm::Decimal, 0, k8, 2, nullptr),
    Number("maxPhysDisks", &RaidLimits::maxPhysDisks, FieldForm::Decimal, 0, k8, 14, nullptr),
    Number("minDrivesRaid0", &RaidLimits::minDrivesRaid0, FieldForm::Decimal, 0, k8, 2, nullptr),
    Number("maxDrivesRaid0", &RaidLimits::maxDrivesRaid0, FieldForm::Decimal, 0, k8, 10, nullptr),
    Number("minDrivesRaid1", &RaidLimits::minDrivesRaid1, FieldForm::Decimal, 0, k8, 2, nullptr),
    Number("maxDrivesRaid1", &RaidLimits::maxDrivesRaid1, FieldForm::Decimal, 0, k8, 2, nullptr),
    Number("minDrivesRaid1E", &RaidLimits::minDrivesRaid1E, FieldForm::Decimal, 0, k8, 3, nullptr),
    Number("maxDrivesRaid1E", &RaidLimits::maxDrivesRaid1E, FieldForm::Decimal, 0, k8, 10, nullptr),
    Number("minDrivesRaid10", &RaidLimits::minDrivesRaid10, FieldForm::Decimal, 0, k8, 4, nullptr),
    Number("maxDrivesRaid10", &RaidLimits::maxDrivesRaid10, FieldForm::Decimal, 0, k8, 10, nullptr),
    Number("defaultMetadataSize", &RaidLimits::defaultMetadataSize, FieldForm::Decimal, 0, k16, 512, "(MiB)"),
};
constexpr FieldSection<RaidLimits> kRaidFields = Section("raid", "IOC page 6: ", "", kRaidRows);

constexpr const char *kAllocated = "allocated (see Identities)";

// Condition for writing the processor's handle, SAS address and target: an enclosure without a
// processor gets no handle, and its unused values stay out of the text.
bool HasProcessor(const Enclosure &e)
{
    return e.processor;
}

// An enclosure. Its handle, logical ID and processor SAS address are
// settled once the whole list is read (SettleEnclosures).
constexpr FieldRow<Enclosure> kEnclosureRows[] = {
    Decimal("handle", &Enclosure::handle).Doc("next free from 1").Means("the enclosure's handle"),
    HexField("logicalId", &Enclosure::logicalId)
        .Doc("from the adapter number and the handle; another path's: its enclosure's")
        .Means("the enclosure's logical ID (SAS Enclosure page 0)"),
    Decimal("slots", &Enclosure::numSlots, 12).Note("(another path's: its enclosure's)").Means("the number of slots"),
    Decimal("startSlot", &Enclosure::startSlot, 0)
        .Note("(another path's: its enclosure's)")
        .Means("the number of the first slot"),
    BoolField("processor", &Enclosure::processor, true).Means("an enclosure processor device"),
    Decimal("processorHandle", &Enclosure::processorHandle)
        .Doc(kAllocated)
        .WrittenWhen(HasProcessor)
        .Means("the processor's device handle"),
    HexField("processorSasAddress", &Enclosure::processorSasAddress)
        .Doc("the logical ID + 0x3E (another path's: + 0x3F)")
        .WrittenWhen(HasProcessor)
        .Means("the processor's SAS address"),
    Decimal("processorTarget", &Enclosure::processorTarget, 0xFFFFFFFFu)
        .Doc(kAllocated)
        .WrittenWhen(HasProcessor)
        .Means("the processor's operating-system address"),
    Part<Enclosure>(
        "slotStatus",
        [](Obj &e, const Ctx<Enclosure> &, Enclosure &enc) {
            // The keys are slot numbers, so the object cannot be described by rows. Each key is
            // parsed as a number, each value read as a 32-bit word.
            if (const json *s = e.Get("slotStatus"))
            {
                Obj status(*s, e.Path("slotStatus"));
                for (auto it = s->begin(); it != s->end(); ++it)
                {
                    uint16_t slot = Obj::ToNum<uint16_t>(json(it.key()), status.Path(it.key()));
                    enc.slotStatus[slot] = status.Num<uint32_t>(it.key(), 0);
                }
            }
        },
        [](ojson &j, const Ctx<Enclosure> &, const Enclosure &enc) {
            ojson status = ojson::object();
            for (const auto &s : enc.slotStatus)
            {
                // A status word of 0 is not written, which keeps slots without a status out of the
                // text.
                if (s.second)
                {
                    status[std::to_string(s.first)] = Hex(s.second, 8);
                }
            }
            j["slotStatus"] = status;
        })
        .Doc("{}")
        .Means("slot to the status word the processor keeps"),
    Part<Enclosure>(
        "processorInquiry",
        [](Obj &o, const Ctx<Enclosure> &, Enclosure &e) { ReadInquiry(o, "processorInquiry", &e.processorScsi); },
        [](ojson &j, const Ctx<Enclosure> &, const Enclosure &e) { InquiryJson(j, "processorInquiry", e.processorScsi); })
        .Doc("as built")
        .Means("the processor's `inquiry` (see Device answers)"),
    Part<Enclosure>(
        "processorVpdPages",
        [](Obj &o, const Ctx<Enclosure> &, Enclosure &e) { ReadVpdPages(o, "processorVpdPages", &e.processorScsi); },
        [](ojson &j, const Ctx<Enclosure> &, const Enclosure &e) {
            VpdPagesJson(j, "processorVpdPages", e.processorScsi);
        })
        .Doc("as built")
        .Means("the processor's `vpdPages`"),
    Part<Enclosure>(
        "processorDesignators",
        [](Obj &o, const Ctx<Enclosure> &, Enclosure &e) {
            ReadDesignators(o, "processorDesignators", &e.processorScsi);
        },
        [](ojson &j, const Ctx<Enclosure> &, const Enclosure &e) {
            DesignatorsJson(j, "processorDesignators", e.processorScsi);
        })
        .Doc("as built")
        .Means("the processor's `designators`"),
    Part<Enclosure>(
        "processorMapping",
        [](Obj &o, const Ctx<Enclosure> &, Enclosure &e) { e.processorMapping = ReadMapping(o, "processorMapping"); },
        [](ojson &j, const Ctx<Enclosure> &, const Enclosure &e) {
            MappingJson(j, e.processorMapping, "processorMapping");
        })
        .Doc("as built")
        .Means("the processor's `mapping`"),
    Part<Enclosure>("disks",
                    [](Obj &o, const Ctx<Enclosure> &c, Enclosure &) {
                        // Pushes one entry per enclosure, 0 when the key is left out, so that the
                        // list's index matches the enclosure's. ReadDisks relies on that.
                        c.reading->defaultDisks.push_back(o.Num<uint16_t>("disks", 0));
                    },
                    nullptr)
        .Doc("0")
        .Means("default disks to put into its free slots (read only: the disks are kept)"),
    Part<Enclosure>("pathOf",
                    [](Obj &o, const Ctx<Enclosure> &c, Enclosure &) {
                        // Resolved later by SettleEnclosures, because handles that were not given
                        // do not exist yet. Like defaultDisks, both lists get one entry per
                        // enclosure to stay in step with it.
                        c.reading->enclosurePathOf.push_back(o.Num<uint16_t>("pathOf", 0));
                        // Records that slots were given, which the values cannot tell: a given 12
                        // looks just like the default 12, but must not be replaced by the twin's
                        // count.
                        c.reading->slotsGiven.push_back(o.Has("slots") || o.Has("startSlot"));
                    },
                    nullptr)
        .Doc("none")
        .Means("an enclosure listed before (its handle) that this one is, reached through a second expander "
               "(read only)"),
};
constexpr FieldSection<Enclosure> kEnclosureFields = Section("enclosures", "", "", kEnclosureRows);

constexpr Name kProtocols[] = {{"SAS", unsigned(Protocol::Sas)}, {"SATA", unsigned(Protocol::Sata)}};
constexpr Name kMedia[] = {{"HDD", unsigned(Media::Hdd)}, {"SSD", unsigned(Media::Ssd)}};

bool Ssd(const Disk &d)
{
    return d.media == Media::Ssd;
}

bool Sas(const Disk &d)
{
    return d.protocol == Protocol::Sas;
}

// A disk's identity by default, from its adapter, enclosure and slot.
uint64_t SlotKey(const Ctx<Disk> &c, const Disk &d)
{
    // The adapter number lands above bit 32, the enclosure in bits 16 to 31 and the slot in the
    // low 16. Adapter 0, enclosure 1, slot 3 makes 0x10003; shifted by 4 and added to the base
    // this gives the SAS address 0x5F1E700000100030.
    return (uint64_t(c.adapter->number) << 32) | (uint64_t(d.enclosure) << 16) | d.slot;
}

uint64_t FirstOrOtherPathEnclosure(const Ctx<Disk> &c, const Disk &)
{
    // front() needs a list that is not empty; ReadDisks makes an enclosure before it reads the
    // first disk when none was given.
    return c.twin ? c.reading->OtherPath(*c.twin, c.path + ".pathOf") : c.adapter->enclosures.front().handle;
}

uint64_t NextFreeSlot(const Ctx<Disk> &c, const Disk &d)
{
    // Searches from the enclosure's first slot among the disks already stored, so with slots 0 and
    // 1 taken the result is 2. It does not look at the number of slots; in a full enclosure the
    // result lies past the end and ReadDisks refuses it.
    uint16_t slot = c.adapter->FindEnclosure(d.enclosure)->startSlot;
    while (c.adapter->FindDiskAt(d.enclosure, slot))
    {
        slot++;
    }
    return slot;
}

uint64_t DefaultBlocks(const Ctx<Disk> &, const Disk &d)
{
    // Integer division of the capacity in bytes: 1000204886016 / 512 is 1953525168 blocks, and for
    // a solid-state disk 480103981056 / 512 is 937703088.
    return (Ssd(d) ? 480103981056ull : 1000204886016ull) / d.blockSize;
}

std::string DefaultProduct(const Ctx<Disk> &, const Disk &d)
{
    // The size is in decimal gigabytes, rounded down: 1953525168 blocks of 512 bytes are 1000.2
    // GB, hence "TWH1000-SAS". A solid-state SATA disk of the default size becomes "TWS480-SATA".
    return std::string(Ssd(d) ? "TWS" : "TWH") + std::to_string(d.blocks * d.blockSize / 1000000000ull) +
           (Sas(d) ? "-SAS" : "-SATA");
}

std::string DefaultSerial(const Ctx<Disk> &c, const Disk &d)
{
    // The text has 12 characters, as in "TW0000010003" for adapter 0, enclosure 1, slot 3. Without
    // a given serial, two disks of one adapter differ here because no slot holds two disks.
    char serial[21];
    snprintf(serial, sizeof serial, "TW%02X%04X%04X", c.adapter->number & 0xFF, d.enclosure, d.slot);
    return serial;
}

// The disk's own answers over those of the drive it is another path to.
void ReadDiskInquiry(Obj &o, const Ctx<Disk> &c, Disk &d)
{
    // The twin's answer goes in first and ReadInquiry then replaces it, or leaves it when the key
    // is missing. The pages and designators are separate rows, so a path can differ from its twin
    // in one of the three alone.
    if (c.twin)
    {
        d.scsi.inquiryData = c.twin->scsi.inquiryData;
        d.scsi.inquiry = c.twin->scsi.inquiry;
        d.scsi.inquiryLength = c.twin->scsi.inquiryLength;
        d.scsi.inquiryBytes = c.twin->scsi.inquiryBytes;
    }
    ReadInquiry(o, "inquiry", &d.scsi);
}

void ReadDiskVpdPages(Obj &o, const Ctx<Disk> &c, Disk &d)
{
    // The flag is copied with the list, or a list inherited from the twin would be treated as not
    // given.
    if (c.twin)
    {
        d.scsi.vpdPagesGiven = c.twin->scsi.vpdPagesGiven;
        d.scsi.vpdPages = c.twin->scsi.vpdPages;
    }
    ReadVpdPages(o, "vpdPages", &d.scsi);
}

void ReadDiskDesignators(Obj &o, const Ctx<Disk> &c, Disk &d)
{
    // The same order as for the pages: first the drive's list with its flag, then the path's own
    // if it has one.
    if (c.twin)
    {
        d.scsi.designatorsGiven = c.twin->scsi.designatorsGiven;
        d.scsi.designators = c.twin->scsi.designators;
    }
    ReadDesignators(o, "designators", &d.scsi);
}

// RAID Physical Disk page 0's inquiry data: `data` (up to 60 bytes,
// zeros after), or texts that default to the live ones.
void ReadRaidInquiry(Obj &d, const Ctx<Disk> &c, Disk &disk)
{
    // Copies the drive's 60 bytes as they are. Texts given for this path are built afresh below,
    // with this path's own live texts as defaults.
    if (c.twin)
    {
        disk.raidInquiryGiven = c.twin->raidInquiryGiven;
        disk.raidInquiry = c.twin->raidInquiry;
    }
    const json *v = d.Get("raidInquiry");
    if (!v)
    {
        return;
    }
    Obj q(*v, d.Path("raidInquiry"));
    disk.raidInquiryGiven = true;
    // Clears what came from the twin, so data shorter than 60 bytes ends in zeros and not in the
    // twin's bytes.
    disk.raidInquiry.fill(0);
    if (const json *data = q.Get("data"))
    {
        // The texts would overwrite parts of the data, so a mixture is refused instead of one
        // silently winning.
        if (q.Has("vendor") || q.Has("product") || q.Has("revision") || q.Has("serial"))
        {
            throw SchemaError(q.Path() + ": data or texts, not both");
        }
        std::vector<uint8_t> bytes = HexData(*data, q.Path("data"), disk.raidInquiry.size());
        std::copy(bytes.begin(), bytes.end(), disk.raidInquiry.begin());
    }
    else
    {
        // The four fields lie back to back and fill the array: 0 to 7, 8 to 23, 24 to 27 and 28 to
        // 59. A changed width has to keep at + width within the 60 bytes.
        struct Field
        {
            const char *key;
            const std::string &live;
            size_t at, width;
        } fields[] = {{"vendor", disk.vendor, 0, 8},
                      {"product", disk.product, 8, 16},
                      {"revision", disk.revision, 24, 4},
                      {"serial", disk.serial, 28, 32}};
        for (const Field &f : fields)
        {
            // A live text longer than its field is refused like a given one. The error then names
            // a key the state may not contain, because the default comes from the disk itself.
            std::string text = q.Str(f.key, f.live);
            if (text.size() > f.width)
            {
                throw SchemaError(q.Path(f.key) + ": at most " + std::to_string(f.width) + " characters");
            }
            for (size_t k = 0; k < f.width; k++)
            {
                // Texts are filled with blanks, unlike data: a serial number of 12 characters
                // takes bytes 28 to 39, and 40 to 59 are blanks.
                disk.raidInquiry[f.at + k] = k < text.size() ? static_cast<uint8_t>(text[k]) : ' ';
            }
        }
    }
    q.Finish();
}

// What COMPATIBILITY_CHECK answers about the disk: its generic and OEM
// attributes and, as a candidate, its state.
void ReadCompatibility(Obj &d, const Ctx<Disk> &ctx, Disk &disk)
{
    // Starts from the drive's answer as a whole, so a second path can change one attribute and
    // keep the others.
    if (ctx.twin)
    {
        disk.compatibility = ctx.twin->compatibility;
    }
    const json *v = d.Get("compatibility");
    if (!v)
    {
        return;
    }
    Obj c(*v, d.Path("compatibility"));
    CompatibilityAnswer &answer = disk.compatibility;
    // Stays set when the twin had a value. The twin's attributes are also the default of the read,
    // so "oem" alone on a second path leaves the inherited generic attributes alone.
    answer.genericGiven = answer.genericGiven || c.Has("generic");
    answer.genericAttributes = c.Num<uint32_t>("generic", answer.genericAttributes);
    answer.oemGiven = answer.oemGiven || c.Has("oem");
    answer.oemAttributes = c.Num<uint32_t>("oem", answer.oemAttributes);
    // No default is passed along for the state: without the key, the twin's state and flag stay as
    // they were copied.
    if (c.Has("state"))
    {
        static const Name states[] = {{"compatible", 0}, {"not-compatible", 1}};
        answer.stateGiven = true;
        answer.state = static_cast<uint8_t>(c.Enum("state", states, 0));
    }
    c.Finish();
}

void CompatibilityJson(ojson &j, const Ctx<Disk> &, const Disk &d)
{
    const CompatibilityAnswer &c = d.compatibility;
    // The three parts are independent, and the object is written when at least one was stated. The
    // flags decide, not the values, so a stated 0 is kept.
    if (!c.genericGiven && !c.oemGiven && !c.stateGiven)
    {
        return;
    }
    ojson jc = ojson::object();
    if (c.genericGiven)
    {
        jc["generic"] = Hex(c.genericAttributes, 8);
    }
    if (c.oemGiven)
    {
        jc["oem"] = Hex(c.oemAttributes, 8);
    }
    if (c.stateGiven)
    {
        jc["state"] = c.state == 0 ? ojson("compatible") : c.state == 1 ? ojson("not-compatible") : ojson(c.state);
    }
    j["compatibility"] = jc;
}

// A disk. A second path to a drive (`pathOf`) takes the drive's value of
// every inherited field as its default.
constexpr FieldRow<Disk> kDiskRows[] = {
    Decimal("handle", &Disk::handle).Doc(kAllocated).Means("the firmware's device handle"),
    Decimal("enclosure", &Disk::enclosure)
        .Computed(FirstOrOtherPathEnclosure)
        .Checked([](const Ctx<Disk> &c, const Disk &d, const std::string &path) {
            // Later code uses FindEnclosure's result for this disk without a test: NextFreeSlot,
            // OtherPath and ReadDisks. This check is what allows it.
            if (!c.adapter->FindEnclosure(d.enclosure))
            {
                throw SchemaError(path + ": no enclosure with handle " + std::to_string(d.enclosure));
            }
        })
        .Doc("the first; another path's: the first other enclosure with its drive's logical ID")
        .Means("the handle of the enclosure it sits in"),
    Decimal("slot", &Disk::slot).Inherited().Computed(NextFreeSlot).Doc("the next free").Means("its slot"),
    NamedField("protocol", &Disk::protocol, NamesOf(kProtocols), 1, unsigned(Protocol::Sas))
        .Inherited()
        .Means("\"SAS\" or \"SATA\""),
    NamedField("media", &Disk::media, NamesOf(kMedia), 1, unsigned(Media::Hdd))
        .Inherited()
        .Means("\"HDD\" or \"SSD\""),
    Decimal("blocks", &Disk::blocks)
        .Inherited()
        .Computed(DefaultBlocks)
        .Doc("1,000,204,886,016 bytes for a hard disk, 480,103,981,056 for a solid-state disk")
        .Means("logical blocks on the medium"),
    Decimal("blockSize", &Disk::blockSize, 512)
        .Inherited()
        .Checked([](const Ctx<Disk> &, const Disk &d, const std::string &path) {
            if (d.blockSize == 0)
            {
                throw SchemaError(path + ": must not be 0");
            }
        })
        .Means("bytes a block"),
    HexField("sasAddress", &Disk::sasAddress)
        .Computed([](const Ctx<Disk> &c, const Disk &d) { return kDiskSasAddressBase + (SlotKey(c, d) << 4); })
        .Doc("from the adapter number, enclosure and slot")
        .Means("its SAS address (another path's: the other port's)"),
    HexField("deviceId", &Disk::deviceId)
        .Inherited()
        .Computed([](const Ctx<Disk> &c, const Disk &d) { return kDiskDeviceIdBase + (SlotKey(c, d) << 4); })
        .Doc("from the adapter number, enclosure and slot")
        .Means("the logical unit's NAA identifier (VPD page 0x83)"),
    TextField("vendor", &Disk::vendor, 8)
        .Inherited()
        .ComputedText([](const Ctx<Disk> &, const Disk &d) { return std::string(Sas(d) ? "TARNWELL" : "ATA"); })
        .Doc("\"TARNWELL\" for SAS, \"ATA\" for SATA")
        .Means("standard INQUIRY vendor, at most 8 bytes"),
    TextField("product", &Disk::product, 16)
        .Inherited()
        .ComputedText(DefaultProduct)
        .Doc("from the medium, the size and the protocol (\"TWH1000-SAS\")")
        .Means("standard INQUIRY product, at most 16 bytes"),
    TextField("revision", &Disk::revision, 4)
        .Inherited()
        .ComputedText([](const Ctx<Disk> &, const Disk &d) { return std::string(Ssd(d) ? "S104" : "H210"); })
        .Doc("\"H210\" for a hard disk, \"S104\" for a solid-state disk")
        .Means("standard INQUIRY revision, at most 4 bytes"),
    TextField("serial", &Disk::serial, 20)
        .Inherited()
        .ComputedText(DefaultSerial)
        .Doc("from the adapter number, enclosure and slot (\"TW0000010003\")")
        .Means("unit serial number (VPD page 0x80), at most 20 bytes"),
    TextField("ataModel", &Disk::ataModel, 40)
        .Inherited()
        .ComputedText([](const Ctx<Disk> &, const Disk &d) { return Sas(d) ? std::string() : d.product; })
        .Doc("the product for SATA, \"\" for SAS")
        .Means("ATA IDENTIFY model number, at most 40 bytes"),
    TextField("fru", &Disk::fru, 12).Inherited().Means("vendor-specific FRU text of the standard INQUIRY data"),
    Decimal("peripheralType", &Disk::peripheralType, 0).Inherited().Means("INQUIRY byte 0 bits 0-4"),
    BoolField("removable", &Disk::removable, false).Inherited().Means("removable medium"),
    Decimal("rotationRate", &Disk::rotationRate)
        .Inherited()
        .Computed([](const Ctx<Disk> &, const Disk &d) { return uint64_t(Ssd(d) ? 1 : 7200); })
        .Doc("7200, or 1 for solid-state")
        .Means("VPD page 0xB1's medium rotation rate"),
    Decimal("formFactor", &Disk::formFactor)
        .Inherited()
        .Computed([](const Ctx<Disk> &, const Disk &d) { return uint64_t(Ssd(d) ? 3 : 2); })
        .Doc("2, or 3 for solid-state")
        .Means("VPD page 0xB1's nominal form factor"),
    Decimal("phy", &Disk::phy)
        .Computed([](const Ctx<Disk> &c, const Disk &) {
            // Spreads the disks over the PHYs in turn: with 8 PHYs the tenth disk, position 9, is
            // on PHY 1. An adapter with no PHYs would divide by 0; modulo 1 puts its disks on PHY
            // 0.
            return uint64_t(c.position % (c.adapter->numPhys ? c.adapter->numPhys : 1));
        })
        .Doc("its place in the list, modulo the adapter's PHYs")
        .Means("the adapter PHY it is reached through"),
    Decimal("port", &Disk::port, 0).Means("the adapter port"),
    Decimal("accessStatus", &Disk::accessStatus, 0).Note("(7: blocked)").Means("SAS Device page 0's access status"),
    BoolField("piCapable", &Disk::piCapable, false).Inherited().Means("formatted for protection information"),
    BoolField("piEnabled", &Disk::piEnabled, false).Inherited().Means("protection information enabled"),
    Decimal("target", &Disk::target, 0xFFFFFFFFu).Doc(kAllocated).Means("operating-system address while exposed"),
    Part<Disk>("inquiry", ReadDiskInquiry,
               [](ojson &j, const Ctx<Disk> &, const Disk &d) { InquiryJson(j, "inquiry", d.scsi); })
        .Doc("as built")
        .Means("see Device answers"),
    Part<Disk>("vpdPages", ReadDiskVpdPages,
               [](ojson &j, const Ctx<Disk> &, const Disk &d) { VpdPagesJson(j, "vpdPages", d.scsi); })
        .Doc("as built")
        .Means("see Device answers"),
    Part<Disk>("designators", ReadDiskDesignators,
               [](ojson &j, const Ctx<Disk> &, const Disk &d) { DesignatorsJson(j, "designators", d.scsi); })
        .Doc("as built")
        .Means("see Device answers"),
    Part<Disk>("raidInquiry", ReadRaidInquiry,
               [](ojson &j, const Ctx<Disk> &, const Disk &d) {
                   // Written as the full 60 bytes of data whichever form was read. After that the
                   // answer no longer follows a changed vendor or product text.
                   if (d.raidInquiryGiven)
                   {
                       j["raidInquiry"] = {{"data", HexBytes(d.raidInquiry.data(), d.raidInquiry.size())}};
                   }
               })
        .Doc("the live texts")
        .Means("see Device answers"),
    BoolField("bothPaths", &Disk::bothPaths, false)
        .WrittenWhen([](const Disk &d) { return d.bothPaths; })
        .Means("see Device answers"),
    Part<Disk>(
        "mapping", [](Obj &o, const Ctx<Disk> &, Disk &d) { d.mapping = ReadMapping(o, "mapping"); },
        [](ojson &j, const Ctx<Disk> &, const Disk &d) { MappingJson(j, d.mapping, "mapping"); })
        .Doc("its target")
        .Means("see Device answers"),
    Part<Disk>("compatibility", ReadCompatibility, CompatibilityJson).Doc("as judged").Means("see Device answers"),
    Part<Disk>("pathOf", nullptr, nullptr).Doc("none").Means("see Device answers (read only)"),
};
constexpr FieldSection<Disk> kDiskFields = Section("disks", "", "", kDiskRows);

// An expander among the SAS devices.
constexpr FieldRow<Expander> kExpanderRows[] = {
    Decimal("handle", &Expander::handle).Doc("allocated after the disks'").Means("its device handle"),
    HexField("sasAddress", &Expander::sasAddress)
        .Computed([](const Ctx<Expander> &c, const Expander &) {
            // The adapter number starts at bit 24 and the place in the list at bit 8: the second
            // expander (position 1) of adapter 1 gets 0x5F1E7A0001000100.
            return kExpanderSasAddressBase + (uint64_t(c.adapter->number) << 24) + (uint64_t(c.position) << 8);
        })
        .Doc("from the adapter number and its place in the list")
        .Means("its SAS address"),
    Decimal("enclosure", &Expander::enclosure, 0)
        .Note("(none)")
        .Checked([](const Ctx<Expander> &c, const Expander &x, const std::string &path) {
            // 0 means that the expander sits in no enclosure and is not looked up; other handles
            // must exist, given or allocated.
            if (x.enclosure != 0 && !c.adapter->FindEnclosure(x.enclosure))
            {
                throw SchemaError(path + ": no enclosure with handle " + std::to_string(x.enclosure));
            }
        })
        .Means("the handle of the enclosure it sits in"),
    Decimal("phy", &Expander::phy, 0).Means("the adapter PHY it is reached through"),
    Decimal("port", &Expander::port, 0).Means("the adapter port"),
};
constexpr FieldSection<Expander> kExpanderFields = Section("expanders", "", "", kExpanderRows);

const Volume &OwnerVolume(const Ctx<PhysDisk> &c)
{
    // The context keeps its owner as an untyped pointer. For physical disks it is a Volume or
    // null, so callers test c.owner first; a null one must not get here.
    return *static_cast<const Volume *>(c.owner);
}

// A disk the RAID firmware owns: a member of its volume (the context's
// owner) or, outside volumes, a hot spare.
constexpr FieldRow<PhysDisk> kPhysDiskRows[] = {
    Part<PhysDisk>(
        "disk",
        [](Obj &m, const Ctx<PhysDisk> &c, PhysDisk &pd) {
            // Without a disk the record would keep a device handle that refers to nothing, so this
            // key has no default.
            const json *ref = m.Get("disk");
            if (!ref)
            {
                throw SchemaError(m.Path() + ": names no disk");
            }
            // Claim also marks the disk as used, so this may run just once for each entry.
            pd.devHandle = c.reading->Claim(*ref, m.Path("disk")).handle;
        },
        [](ojson &j, const Ctx<PhysDisk> &c, const PhysDisk &pd) {
            // Prefers the place to the handle, which is easier to read and to edit. When the disk
            // cannot be found, the handle is written as a number so the entry is not lost.
            const Disk *disk = c.adapter->FindDisk(pd.devHandle);
            j["disk"] = disk ? ojson(std::to_string(disk->enclosure) + ":" + std::to_string(disk->slot))
                             : ojson(pd.devHandle);
        })
        .Doc("(needed)")
        .Means("the disk: \"enclosure:slot\" or its device handle"),
    Decimal("number", &PhysDisk::number)
        .Computed([](const Ctx<PhysDisk> &c, const PhysDisk &) {
            // Numbers given anywhere in the volumes and hot spares are already reserved. If the
            // second volume has a member numbered 0, the first volume's members without numbers
            // get 1 and 2.
            return uint64_t(c.reading->numbers.Take("physical disk number"));
        })
        .Doc("next free from 0 (see Identities)")
        .Means("physical disk number"),
    NamedField("state", &PhysDisk::state, NamesOf(kPhysDiskStates), 255, 0)
        .Computed([](const Ctx<PhysDisk> &c, const PhysDisk &) {
            // Hot spare without an owner, optimal (7) in a volume of state 5, online (3) in a
            // volume of another state. The volume's state must have been read before its members.
            return uint64_t(!c.owner ? kPdStateHotSpare : OwnerVolume(c).state == 5 ? 7 : 3);
        })
        .Doc("\"optimal\" in an optimal volume, \"online\" in another, \"hot-spare\" outside volumes")
        .Means("\"not-configured\", \"not-compatible\", \"offline\", \"online\", \"hot-spare\", \"degraded\", "
               "\"rebuilding\" or \"optimal\""),
    NamedField("offlineReason", &PhysDisk::offlineReason, NamesOf(kOfflineReasons), 255, 0)
        .Means("\"none\", \"missing\", \"failed\", \"initializing\", \"requested\", \"failed-requested\" or "
               "\"other\""),
    NamedField("incompatibleReason", &PhysDisk::incompatibleReason, NamesOf(kIncompatibleReasons), 255, 0)
        .Means("\"none\", \"protocol\", \"block-size\", \"max-lba\", \"sata-extended-command\", "
               "\"removable-media\", \"media-type\" or \"other\""),
    HexField("statusFlags", &PhysDisk::statusFlags, 0)
        .Note("(an inactive volume's members: inactive)")
        .Means("RAID Physical Disk page 0's status flags"),
    Decimal("pool", &PhysDisk::hotSparePool)
        .Computed([](const Ctx<PhysDisk> &c, const PhysDisk &) { return uint64_t(c.owner ? 0 : kHotSparePool0); })
        .Doc("0 for members, 1 for hot spares")
        .Means("hot spare pools"),
    Part<PhysDisk>(
        "map",
        [](Obj &m, const Ctx<PhysDisk> &c, PhysDisk &) {
            // A PhysDisk has no map; it belongs to the VolumeMember. The value is passed through
            // the Reading, and -1 tells ReadMembers to choose, as 0 is a valid map. It is set anew
            // for every entry, so no value carries over.
            c.reading->givenMap = m.Has("map") ? m.Num<uint8_t>("map", 0) : -1;
        },
        [](ojson &j, const Ctx<PhysDisk> &c, const PhysDisk &) {
            if (c.owner)
            {
                // c.position must be the member's index in its volume, which MembersJson passes.
                // Hot spares have no owner and no map.
                j["map"] = OwnerVolume(c).members[c.position].map;
            }
        })
        .Doc("primary and secondary for RAID1, the member index otherwise")
        .Means("a member's PhysDiskMap"),
};
constexpr FieldSection<PhysDisk> kPhysDiskFields = Section("members", "", "", kPhysDiskRows);

// A member or hot spare: a disk named alone, or its object.
PhysDisk ReadPhysDisk(const json &entry, const Ctx<PhysDisk> &c)
{
    PhysDisk pd;
    // A bare "1:3" or handle is wrapped as {"disk": "1:3"}, so the short form passes through the
    // same rows and gets the same defaults as the object.
    json object = entry.is_object() ? entry : json{{"disk", entry}};
    Obj m(object, c.path);
    ReadRecord(m, kPhysDiskFields, c, pd, Stage::Early);
    m.Finish();
    return pd;
}

// The operation running on a volume (the context's owner), over its
// whole range unless told otherwise.
constexpr FieldRow<BackgroundOperation> kOperationRows[] = {
    NamedField("kind", &BackgroundOperation::kind, NamesOf(kOperations), unsigned(Operation::CapacityExpansion),
               unsigned(Operation::None))
        .Means("\"background-init\", \"resync\", \"consistency-check\", \"capacity-expansion\" or \"none\""),
    Decimal("total", &BackgroundOperation::total)
        .Computed([](const Ctx<BackgroundOperation> &c, const BackgroundOperation &) {
            // maxLba is the last block, counted from 0, so a volume with maxLba 999 has 1000
            // blocks to cover.
            return static_cast<const Volume *>(c.owner)->maxLba + 1;
        })
        .Doc("`maxLba` + 1")
        .Means("blocks it covers"),
    Decimal("remaining", &BackgroundOperation::remaining)
        .Computed([](const Ctx<BackgroundOperation> &, const BackgroundOperation &op) { return op.total; })
        .Checked([](const Ctx<BackgroundOperation> &, const BackgroundOperation &op, const std::string &path) {
            // More left than there is would mean negative progress. Equal values are fine and are
            // the default: an operation that has not moved yet.
            if (op.remaining > op.total)
            {
                throw SchemaError(path + ": more than the operation's total");
            }
        })
        .Doc("`total`")
        .Means("blocks left"),
    Decimal("started", &BackgroundOperation::started, kStartedNow)
        .Doc("the state's clock")
        .Means("the clock when it began"),
};
constexpr FieldSection<BackgroundOperation> kOperationFields = Section("operation", "", "", kOperationRows);

// The member's disks of a volume read so far.
std::vector<const Disk *> MemberDisks(const Adapter &a, const Volume &vol)
{
    // The result has one entry per member in member order, null where a number leads to no
    // physical disk, so an index still stands for the same member.
    std::vector<const Disk *> disks;
    for (const VolumeMember &m : vol.members)
    {
        const PhysDisk *pd = a.FindPhysDisk(m.physDiskNum);
        disks.push_back(pd ? a.FindDisk(pd->devHandle) : nullptr);
    }
    return disks;
}

void ReadMembers(Obj &o, const Ctx<Volume> &c, Volume &vol)
{
    const json *members = o.Get("members");
    // Tested before the loop because an empty list would otherwise give a volume without members,
    // and its default size is computed from them.
    if (!members || !members->is_array() || members->empty())
    {
        throw SchemaError(o.Path("members") + ": a volume needs a list of member disks");
    }
    Adapter &a = c.reading->a;
    for (size_t k = 0; k < members->size(); k++)
    {
        // &vol is passed as the owner while the volume is still being read. Its state, type and
        // flags are needed at this point, which is why their rows stand before the members'.
        PhysDisk pd = ReadPhysDisk((*members)[k], ContextOf<PhysDisk>(c.reading, a, k, Indexed(o.Path("members"), k),
                                                                      nullptr, &vol));
        // Added to the flags that were read, so members of an inactive volume carry the bit even
        // when their own flags were given.
        if (vol.statusFlags & kVolumeInactive)
        {
            pd.statusFlags |= kPhysDiskInactiveMember;
        }
        VolumeMember member;
        member.physDiskNum = pd.number;
        // For RAID1 the first member gets 1 and a later one 2; for the other types it is the
        // index, so the third RAID10 member gets 2. A given map wins, including a given 0.
        member.map = c.reading->givenMap >= 0
                         ? static_cast<uint8_t>(c.reading->givenMap)
                         : static_cast<uint8_t>(vol.type == kTypeRaid1 ? (k == 0 ? 0x01 : 0x02) : k);
        // The member and its physical disk are stored as a pair: the volume knows just the number,
        // and FindPhysDisk has to find it when maxLba is computed in the late stage.
        vol.members.push_back(member);
        a.physDisks.push_back(pd);
    }
}

void MembersJson(ojson &j, const Ctx<Volume> &c, const Volume &v)
{
    // Passes k as the position and the volume as the owner, which the "map" row needs to find its
    // value again.
    ojson members = ojson::array();
    for (size_t k = 0; k < v.members.size(); k++)
    {
        const VolumeMember &m = v.members[k];
        const PhysDisk *pd = c.adapter->FindPhysDisk(m.physDiskNum);
        if (pd)
        {
            members.push_back(WriteRecord(kPhysDiskFields, ContextOf<PhysDisk>(nullptr, *c.adapter, k, "", nullptr, &v),
                                          *pd));
        }
        else
        {
            // A member whose physical disk is gone keeps its number and map in the text. Such an
            // entry names no disk, and reading it again is refused for that reason.
            members.push_back(ojson{{"number", m.physDiskNum}, {"map", m.map}});
        }
    }
    j["members"] = members;
}

void ReadVolumeOperation(Obj &o, const Ctx<Volume> &c, Volume &vol)
{
    if (const json *v = o.Get("operation"))
    {
        Obj op(*v, o.Path("operation"));
        // The volume goes along as the owner because the default total comes from its maxLba. Both
        // rows are late for this: maxLba has to be settled before the operation is read.
        Ctx<BackgroundOperation> oc =
            ContextOf<BackgroundOperation>(c.reading, *c.adapter, 0, op.Path(), nullptr, &vol);
        ReadRecord(op, kOperationFields, oc, vol.operation, Stage::Early);
        op.Finish();
    }
}

void VolumeOperationJson(ojson &j, const Ctx<Volume> &c, const Volume &v)
{
    // An idle volume gets no key, which reads back as no operation.
    if (v.operation.kind != Operation::None)
    {
        j["operation"] = WriteRecord(kOperationFields, ContextOf<BackgroundOperation>(nullptr, *c.adapter, 0, ""),
                                     v.operation);
    }
}

// A volume. Its members are read with it; its maxLba and operation after
// them.
constexpr FieldRow<Volume> kVolumeRows[] = {
    Decimal("handle", &Volume::handle)
        .Computed([](const Ctx<Volume> &c, const Volume &) { return uint64_t(c.reading->NewVolumeHandle()); })
        .Checked([](const Ctx<Volume> &, const Volume &v, const std::string &path) {
            // 0 stands for "no handle" elsewhere in the state, for instance on disks before
            // allocation, so a volume that carried it could not be told from one without.
            if (v.handle == 0)
            {
                throw SchemaError(path + ": device handle 0 is reserved");
            }
        })
        .Doc("next free from 0x0140 (see Identities)")
        .Means("its device handle"),
    NamedField("type", &Volume::type, NamesOf(kVolumeTypes), 255, kTypeRaid1)
        .Means("\"RAID0\", \"RAID1E\", \"RAID1\" or \"RAID10\""),
    NamedField("state", &Volume::state, NamesOf(kVolumeStates), 255, 5)
        .Means("\"missing\", \"failed\", \"initializing\", \"online\", \"degraded\" or \"optimal\""),
    HexField("statusFlags", &Volume::statusFlags)
        .Computed([](const Ctx<Volume> &, const Volume &v) {
            // An optimal active volume gets 0x21 (enabled, initialisation complete), an
            // initializing one 0x20001 and an optimal one with an inactiveStatus 0x24. The
            // inactive bit then also marks the members in ReadMembers.
            uint64_t flags = v.inactiveStatus ? kVolumeInactive : kVolumeEnabled;
            return flags | (v.state == 2 ? kVolumeInitInProgress : kVolumeInitComplete);
        })
        .Doc("enabled (inactive when `inactiveStatus` is not 0) and initialisation complete (in progress when "
             "initializing)")
        .Means("RAID Volume page 0's status flags"),
    Decimal("inactiveStatus", &Volume::inactiveStatus, 0).Means("RAID Volume page 0's inactive status"),
    HexField("settings", &Volume::settings, 0).Means("the volume settings word"),
    Decimal("hotSparePool", &Volume::hotSparePool, kHotSparePool0).Means("the hot spare pools it takes spares from"),
    Decimal("maxLba", &Volume::maxLba)
        .Late()
        .Computed([](const Ctx<Volume> &c, const Volume &v) {
            // Needs the members' disks, so the row is late: in the early stage the volume's list
            // could still be empty.
            return LargestMaxLba(*c.adapter, v.type, MemberDisks(*c.adapter, v));
        })
        .Doc("the largest size, computed as keldru computes it: capacity as READ CAPACITY reports it less the "
             "metadata reserve, coerced, times the members, halved for mirrors")
        .Means("its last block"),
    Decimal("stripeSize", &Volume::stripeSize, 128).Note("blocks").Means("its stripe size"),
    Decimal("resyncRate", &Volume::resyncRate, 0).Means("RAID Volume page 0's resync rate"),
    Decimal("dataScrubDuration", &Volume::dataScrubDuration, 0).Means("RAID Volume page 0's data scrub duration"),
    TextField("name", &Volume::name, 16).Means("its name, at most 16 bytes"),
    HexField("wwid", &Volume::wwid)
        .Computed([](const Ctx<Volume> &c, const Volume &v) { return VolumeWwid(c.adapter->number, v.handle); })
        .Doc("from the adapter number and the handle")
        .Means("its WWID (RAID Volume page 1)"),
    Decimal("target", &Volume::target, 0xFFFFFFFFu).Doc(kAllocated).Means("operating-system address while exposed"),
    Part<Volume>("members", ReadMembers, MembersJson).Doc("(needed)").Means("its member disks, in member order"),
    BoolField("piEnabled", &Volume::piEnabled, false).Means("made with protection information"),
    Part<Volume>("operation", ReadVolumeOperation, VolumeOperationJson)
        .Late()
        .Doc("none")
        .Means("the background operation that runs (see below)"),
    BoolField("activeConfig", &Volume::activeConfig, true)
        .Late()
        .WrittenWhen([](const Volume &v) { return !v.activeConfig; })
        .Checked([](const Ctx<Volume> &, const Volume &v, const std::string &path) {
            // Either sign of inactivity is enough, the flag or the status, because both can be
            // given independently of each other.
            if (!v.activeConfig && !(v.statusFlags & kVolumeInactive) && v.inactiveStatus == 0)
            {
                throw SchemaError(path + ": only an inactive volume stands outside the active configuration");
            }
        })
        .Means("in RAID Configuration page 0's active configuration (see Device answers)"),
    Part<Volume>(
        "mapping", [](Obj &o, const Ctx<Volume> &, Volume &v) { v.mapping = ReadMapping(o, "mapping"); },
        [](ojson &j, const Ctx<Volume> &, const Volume &v) { MappingJson(j, v.mapping, "mapping"); })
        .Doc("its target")
        .Means("the driver's mapping answer (see Device answers)"),
};
constexpr FieldSection<Volume> kVolumeFields = Section("volumes", "", "", kVolumeRows);

// An entry of the IR event log.
constexpr FieldRow<LogEntry> kLogRows[] = {
    Decimal("timeStamp", &LogEntry::timeStamp, 0).Means("the clock when it was logged"),
    Decimal("sequence", &LogEntry::sequence)
        .Computed([](const Ctx<LogEntry> &c, const LogEntry &) {
            // c.adapter->log holds the entries before this one, since ReadList stores an entry
            // after it is read. After a given 7 the next default is 8; the cast to 16 bits makes
            // 65535 continue at 0.
            return uint64_t(c.adapter->log.empty() ? 1 : uint16_t(c.adapter->log.back().sequence + 1));
        })
        .Doc("the entry before's + 1, from 1")
        .Means("its sequence number"),
    HexField("qualifier", &LogEntry::qualifier, 0).Means("its qualifier"),
    Part<LogEntry>(
        "data", [](Obj &e, const Ctx<LogEntry> &, LogEntry &entry) { entry.data = LogData(e.Str("data", ""), e.Path("data")); },
        [](ojson &j, const Ctx<LogEntry> &, const LogEntry &e) { j["data"] = HexBytes(e.data.data(), e.data.size()); })
        .Doc("zeros")
        .Means("up to 28 bytes in hexadecimal"),
};
constexpr FieldSection<LogEntry> kLogFields = Section("log", "", "", kLogRows);

// Reads one adapter. `index` is its position among the state's adapters.
class AdapterReader
{
public:
    // Keeps references and fills the adapter in place, so *adapter has to outlive the reader.
    // After an exception it is half filled, and the caller drops it.
    AdapterReader(const json &j, const std::string &path, Adapter *adapter)
        : o_(j, path), a_(*adapter), r_(*adapter)
    {
        // The rows are plain functions without captures; this pointer is how they get back to the
        // steps of this object. It is tied to the object's address, so a copied or moved reader
        // would point to the old one.
        r_.reader = this;
    }

    // The adapter by its rows (kAdapterFields), which call the steps below
    // in their order.
    void Read(size_t index, const std::map<std::string, unsigned> &numbersTaken);

    // The steps.

    // The adapter's object of that flat section (none: every field its
    // default).
    template <typename Record>
    void ReadSection(const FieldSection<Record> &section, Record &record, size_t position = 0)
    {
        // A missing section is read as an empty object instead of being skipped, so defaults and
        // checks take the same way in both cases.
        const json *v = o_.Get(section.key);
        json empty = json::object();
        Obj o(v ? *v : empty, o_.Path(section.key));
        ReadRecord(o, section, ContextOf<Record>(&r_, a_, position, o.Path()), record, Stage::Early);
        o.Finish();
    }

    void ReadPci(size_t index)
    {
        ReadSection(kPciFields, a_, index);
        // Checked after the whole section because the row limits are wider: device and function
        // are read as 8-bit numbers, while PCI has 5 bits for the device and 3 for the function.
        if (a_.pciBus > 0xFFFFFF || a_.pciDevice > 31 || a_.pciFunction > 7)
        {
            throw SchemaError(o_.Path("pci") + ": bus, device or function out of range");
        }
    }

    // A list of records, each by its rows, in order.
    template <typename Record>
    void ReadList(const FieldSection<Record> &section, std::vector<Record> *records)
    {
        const json *v = o_.Get(section.key);
        if (!v)
        {
            return;
        }
        const std::string path = o_.Path(section.key);
        const json &list = Array(v, path);
        for (size_t i = 0; i < list.size(); i++)
        {
            Obj o(list[i], Indexed(path, i));
            Record record;
            // The record is read into a local and stored last. Rows that look at the adapter's
            // list, such as the log's sequence, thus see the earlier records and not the
            // unfinished one.
            ReadRecord(o, section, ContextOf<Record>(&r_, a_, i, o.Path()), record, Stage::Early);
            o.Finish();
            records->push_back(std::move(record));
        }
    }

    void ReadEnclosures()
    {
        // Two steps because an identity can depend on the whole list: a handle may be given to a
        // later enclosure that an earlier one would otherwise take.
        ReadList(kEnclosureFields, &a_.enclosures);
        SettleEnclosures(o_.Path("enclosures"));
    }

    // The enclosures' identities once the list is read: handles not given
    // allocated from 1, another path's slots, logical ID and processor SAS
    // address from its enclosure's.
    void SettleEnclosures(const std::string &path)
    {
        // First the given handles are reserved, then the gaps are filled. With three enclosures of
        // which the second has handle 1, the first gets 2 and the third 3.
        Allocator handles(1, 0xFFFF);
        for (const Enclosure &enc : a_.enclosures)
        {
            if (enc.handle != 0)
            {
                if (handles.Used(enc.handle))
                {
                    throw SchemaError(path + ": enclosure handle " + std::to_string(enc.handle) + " given twice");
                }
                handles.Reserve(enc.handle);
            }
        }
        for (size_t i = 0; i < a_.enclosures.size(); i++)
        {
            Enclosure &enc = a_.enclosures[i];
            if (enc.handle == 0)
            {
                enc.handle = static_cast<uint16_t>(handles.Take("enclosure handle"));
            }
            // Another path to an enclosure listed before: the same enclosure
            // (logical ID and slots) reached through a second expander.
            const Enclosure *twin = nullptr;
            // The index works because the "pathOf" row added one entry for every enclosure read,
            // with 0 for none.
            const uint16_t pathOf = r_.enclosurePathOf[i];
            if (pathOf != 0)
            {
                // Looks at earlier enclosures, whose handles are settled by now, so an allocated
                // handle can be named too. An enclosure cannot name itself or a later one.
                for (size_t k = 0; k < i; k++)
                {
                    twin = a_.enclosures[k].handle == pathOf ? &a_.enclosures[k] : twin;
                }
                if (!twin)
                {
                    throw SchemaError(Indexed(path, i) + ".pathOf: no enclosure with handle " +
                                      std::to_string(pathOf) + " before it");
                }
                // One flag covers both keys: with either of them given, the enclosure keeps its
                // own count and first slot, the other at its default.
                if (!r_.slotsGiven[i])
                {
                    enc.numSlots = twin->numSlots;
                    enc.startSlot = twin->startSlot;
                }
            }
            // The shared logical ID is what marks two enclosures as paths to the same one;
            // OtherPath searches by it. 0 counts as not given.
            if (enc.logicalId == 0)
            {
                enc.logicalId = twin ? twin->logicalId : EnclosureLogicalId(enc.handle);
            }
            if (enc.processorSasAddress == 0)
            {
                // Enclosure 1 of adapter 0 has the logical ID 0x5F1E7E0000000100, so its processor
                // is at ...013E and that of its second path at ...013F. The two differ although
                // the logical ID is the same.
                enc.processorSasAddress = enc.logicalId + (twin ? 0x3F : 0x3E);
            }
        }
    }

    uint64_t EnclosureLogicalId(uint16_t handle) const
    {
        // The adapter number starts at bit 24 and the handle at bit 8, which leaves the low byte 0
        // for the processor's offset.
        return kEnclosureIdBase + (uint64_t(a_.number) << 24) + (uint64_t(handle) << 8);
    }

    void ReadDisks()
    {
        // Accepts three forms, a missing key, a count and a list, and turns them into one list so
        // the rest of the step handles a single case.
        const json *given = o_.Get("disks");
        std::string path = o_.Path("disks");
        json expanded = json::array();
        const json *v = given;
        if (!v)
        {
            v = &expanded;
        }
        else if (v->is_number_unsigned())
        {
            // "disks": N puts N default disks into the first slots.
            // Device handles are 16-bit: a larger count can never fit.
            unsigned count = Obj::ToNum<uint16_t>(*v, path);
            expanded = json::array();
            for (unsigned i = 0; i < count; i++)
            {
                expanded.push_back(json::object());
            }
            v = &expanded;
        }
        // A copy, because the enclosures' default disks are appended to it and the document must
        // stay as it is.
        json list = Array(v, path);
        // "disks": N of an enclosure puts N default disks into its free slots.
        for (size_t e = 0; e < a_.enclosures.size(); e++)
        {
            // Appended after the listed disks, so they take what those leave free: with disks
            // listed in slots 0 and 2 of an enclosure, "disks": 2 there fills slots 1 and 3.
            for (unsigned k = 0; k < r_.defaultDisks[e]; k++)
            {
                list.push_back(json{{"enclosure", a_.enclosures[e].handle}});
            }
        }
        if (!list.empty() && a_.enclosures.empty())
        {
            // One enclosure of the rows' defaults, large enough. Its
            // processor takes the first operating-system address.
            const json empty = json::object();
            Obj none(empty, path);
            Enclosure enc;
            // Reading an empty object gives the enclosure the same defaults as a listed one. It
            // also adds to the lists kept per enclosure, which does no harm as their last use is
            // behind.
            ReadRecord(none, kEnclosureFields, ContextOf<Enclosure>(&r_, a_, 0, path), enc, Stage::Early);
            enc.handle = 1;
            // Keeps the row's 12 slots for up to 12 disks and grows beyond that: 20 disks get an
            // enclosure of 20 slots, so the slot check further down passes.
            enc.numSlots = static_cast<uint16_t>(std::max<size_t>(enc.numSlots, list.size()));
            enc.logicalId = EnclosureLogicalId(enc.handle);
            enc.processorSasAddress = enc.logicalId + 0x3E;
            // A fixed target is reserved like a given one in AllocateTargets, so the disks of this
            // enclosure start at 1. A processor of a listed enclosure without a target comes after
            // the disks instead.
            enc.processorTarget = 0;
            a_.enclosures.push_back(enc);
        }
        for (size_t i = 0; i < list.size(); i++)
        {
            Obj d(list[i], Indexed(path, i));
            // Another path to a drive listed before: the same drive, with
            // the twin's identity as the defaults of its own.
            const Disk *twin = nullptr;
            if (const json *ref = d.Get("pathOf"))
            {
                // Points into a_.disks and is valid until the push_back at the end of this round,
                // which may move the elements. It must not be kept beyond the disk being read.
                twin = r_.EarlierDisk(*ref, d.Path("pathOf"));
            }
            Disk disk;
            ReadRecord(d, kDiskFields, ContextOf<Disk>(&r_, a_, i, d.Path(), twin), disk, Stage::Early);
            d.Finish();
            const Enclosure *enc = a_.FindEnclosure(disk.enclosure);
            // The first slot counts and the one after the last does not: startSlot 0 with 12 slots
            // allows 0 to 11. The check covers given slots, inherited ones and those of
            // NextFreeSlot.
            if (disk.slot < enc->startSlot || disk.slot >= enc->startSlot + enc->numSlots)
            {
                throw SchemaError(Indexed(path, i) + ": slot " + std::to_string(disk.slot) +
                                  " is outside enclosure " + std::to_string(disk.enclosure));
            }
            // The new disk is not in the list yet, so a hit is another disk. NextFreeSlot avoids
            // this; a given or inherited slot may run into it.
            if (a_.FindDiskAt(disk.enclosure, disk.slot))
            {
                throw SchemaError(Indexed(path, i) + ": slot " + std::to_string(disk.enclosure) + ":" +
                                  std::to_string(disk.slot) + " holds two disks");
            }
            a_.disks.push_back(disk);
        }
    }
    // Device handles: given ones are kept, the rest are allocated.
    void AllocateDevices()
    {
        // Reserves what was given to enclosures, disks, expanders and volumes before it allocates,
        // so an allocated handle cannot collide with one given further down in the state.
        Allocator handles(kFirstDeviceHandle, 0xFFFF);
        auto reserve = [&](uint16_t handle, const std::string &what) {
            if (handle == 0)
            {
                return;
            }
            // 0xFFFF is refused although it fits into 16 bits; the allocator stops below it as
            // well. The whole space is shared, so a disk and a volume with the same handle are an
            // error.
            if (handle == 0xFFFF || handles.Used(handle))
            {
                throw SchemaError(o_.Path(what) + ": device handle " + std::to_string(handle) +
                                  " is reserved or given twice");
            }
            handles.Reserve(handle);
        };
        for (const Enclosure &enc : a_.enclosures)
        {
            if (enc.processor)
            {
                reserve(enc.processorHandle, "enclosures");
            }
        }
        for (const Disk &disk : a_.disks)
        {
            reserve(disk.handle, "disks");
        }
        for (const Expander &x : a_.expanders)
        {
            reserve(x.handle, "expanders");
        }
        // The volumes have not been read yet, so their handles are taken straight from the
        // document. Entries of another shape are passed over here; ReadVolumes meets them later.
        if (const json *v = o_.Get("volumes"))
        {
            if (v->is_array())
            {
                for (const json &vol : *v)
                {
                    if (vol.is_object() && vol.contains("handle"))
                    {
                        reserve(Obj::ToNum<uint16_t>(vol["handle"], o_.Path("volumes")), "volumes");
                    }
                }
            }
        }
        // The order of allocation is processors, disks, expanders. With one enclosure, two disks
        // and one expander, and nothing given, they get 0x0009, 0x000A, 0x000B and 0x000C.
        for (Enclosure &enc : a_.enclosures)
        {
            if (enc.processor && enc.processorHandle == 0)
            {
                enc.processorHandle = static_cast<uint16_t>(handles.Take("device handle"));
            }
        }
        for (Disk &disk : a_.disks)
        {
            if (disk.handle == 0)
            {
                disk.handle = static_cast<uint16_t>(handles.Take("device handle"));
            }
        }
        for (Expander &x : a_.expanders)
        {
            if (x.handle == 0)
            {
                x.handle = static_cast<uint16_t>(handles.Take("device handle"));
            }
        }
        // Hands the result on to NewVolumeHandle. Handles below the first device handle are not
        // copied, which is enough because volumes are allocated from 0x0140 up.
        for (unsigned h = kFirstDeviceHandle; h < 0xFFFF; h++)
        {
            if (handles.Used(h))
            {
                r_.deviceHandles.insert(h);
            }
        }
    }


    // Looks at the number alone, before the entry is really read. A duplicate among given numbers
    // is found here, while the path still tells which entry it is.
    void ReservePhysDiskNumber(const json &entry, const std::string &path)
    {
        if (entry.is_object() && entry.contains("number"))
        {
            unsigned n = Obj::ToNum<uint8_t>(entry["number"], path + ".number");
            if (n == 0xFF || r_.numbers.Used(n))
            {
                throw SchemaError(path + ".number: physical disk number reserved or given twice");
            }
            r_.numbers.Reserve(n);
        }
    }

    void ReadVolumes()
    {
        const json *v = o_.Get("volumes");
        std::string path = o_.Path("volumes");
        // Looked at here and not in ReadHotSpares, because a number given to a hot spare must
        // already be reserved when a volume's member takes the next free one.
        const json *spares = o_.Get("hotSpares");
        // Given physical disk numbers are kept: reserve them before allocating.
        if (v)
        {
            const json &list = Array(v, path);
            for (size_t i = 0; i < list.size(); i++)
            {
                if (list[i].is_object() && list[i].contains("members") && list[i]["members"].is_array())
                {
                    for (size_t k = 0; k < list[i]["members"].size(); k++)
                    {
                        ReservePhysDiskNumber(list[i]["members"][k], Indexed(Indexed(path, i) + ".members", k));
                    }
                }
            }
        }
        if (spares)
        {
            // Array also settles that "hotSpares" is a list, so ReadHotSpares can index it without
            // asking again.
            const json &list = Array(spares, o_.Path("hotSpares"));
            for (size_t i = 0; i < list.size(); i++)
            {
                ReservePhysDiskNumber(list[i], Indexed(o_.Path("hotSpares"), i));
            }
        }
        // Returns after the hot spares' numbers were reserved, not before: they are needed for
        // adapters without volumes as well.
        if (!v)
        {
            return;
        }
        for (size_t i = 0; i < v->size(); i++)
        {
            Obj o((*v)[i], Indexed(path, i));
            Volume vol;
            const Ctx<Volume> c = ContextOf<Volume>(&r_, a_, i, o.Path());
            // Two passes over the same object: the early one reads the members, the late one then
            // computes maxLba from their disks and reads the operation. Swapping them would size
            // the volume without its members.
            ReadRecord(o, kVolumeFields, c, vol, Stage::Early);
            ReadRecord(o, kVolumeFields, c, vol, Stage::Late);
            // Comes after both passes, when the late rows have taken their keys too.
            o.Finish();
            a_.volumes.push_back(vol);
        }
    }

    void ReadHotSpares()
    {
        const json *v = o_.Get("hotSpares");
        if (!v)
        {
            return;
        }
        std::string path = o_.Path("hotSpares");
        for (size_t i = 0; i < v->size(); i++)
        {
            // No owner is passed, which is what makes the entry a hot spare: state 4, pool 1 and
            // no map by default. Reading after the volumes lets Claim refuse a disk that is
            // already a member.
            a_.physDisks.push_back(ReadPhysDisk((*v)[i], ContextOf<PhysDisk>(&r_, a_, i, Indexed(path, i))));
        }
    }

    // Operating-system addresses, one per disk, processor and volume:
    // bus × 256 + target, so bus 0 fills first and a larger topology goes
    // on to bus 1 and beyond.
    void AllocateTargets()
    {
        // The same scheme as for device handles, but a space of its own: 0xFFFFFFFF stands for
        // "not given" here, since 0 is a valid address.
        Allocator targets(0, kTargetAddresses);
        auto reserve = [&](uint32_t t) {
            if (t != 0xFFFFFFFFu)
            {
                // An address is bus × 256 + target, so 300 is target 44 on bus 1. The bound is
                // tested before Used, and both failures share one message.
                if (t >= kTargetAddresses || targets.Used(t))
                {
                    throw SchemaError(o_.Path() + ": target " + std::to_string(t) + " out of range or given twice");
                }
                targets.Reserve(t);
            }
        };
        for (const Disk &d : a_.disks)
        {
            reserve(d.target);
        }
        for (const Enclosure &e : a_.enclosures)
        {
            reserve(e.processorTarget);
        }
        for (const Volume &v : a_.volumes)
        {
            reserve(v.target);
        }
        // Disks come first, then processors, then volumes. Two disks, one processor and one volume
        // with nothing given get 0, 1, 2 and 3. Another order would change the addresses of states
        // that give none.
        for (Disk &d : a_.disks)
        {
            if (d.target == 0xFFFFFFFFu)
            {
                d.target = targets.Take("target");
            }
        }
        for (Enclosure &e : a_.enclosures)
        {
            if (e.processor && e.processorTarget == 0xFFFFFFFFu)
            {
                e.processorTarget = targets.Take("target");
            }
        }
        for (Volume &v : a_.volumes)
        {
            if (v.target == 0xFFFFFFFFu)
            {
                v.target = targets.Take("target");
            }
        }
    }

    // Takes one of three forms and tests them in this order: the raw form and device bytes, a
    // volume or WWID, an enclosure with a slot. With none of them the default device is returned.
    // Volumes and enclosures must have been read before.
    BootDevice ReadBootDevice(const json &j, const std::string &path)
    {
        BootDevice dev;
        Obj b(j, path);
        if (b.Has("form"))
        {
            dev.form = b.Num<uint8_t>("form", 0);
            std::string hex = b.Str("device", "");
            // Exactly 48 digits are needed, and blanks are not dropped as HexData does. The length
            // is tested first, so the 24-byte array cannot be overrun.
            if (hex.size() != 2 * dev.device.size() || !ParseHexBytes(hex, dev.device.data()))
            {
                throw SchemaError(b.Path("device") + ": expected 24 bytes as 48 hexadecimal digits");
            }
        }
        else if (b.Has("volume") || b.Has("wwid"))
        {
            uint64_t wwid = b.Num<uint64_t>("wwid", 0);
            if (b.Has("volume"))
            {
                const Volume *vol = a_.FindVolume(b.Num<uint16_t>("volume", 0));
                if (!vol)
                {
                    throw SchemaError(b.Path("volume") + ": no such volume");
                }
                // The volume's WWID replaces one given beside it. It is copied, so the selection
                // does not follow the volume if its WWID changes later.
                wwid = vol->wwid;
            }
            dev.form = 0x05;
            // The WWID fills bytes 0 to 7, least significant first, and the rest keeps the value
            // of a default BootDevice.
            PutU64(dev.device.data(), wwid);
        }
        else if (b.Has("enclosure"))
        {
            const Enclosure *enc = a_.FindEnclosure(b.Num<uint16_t>("enclosure", 0));
            if (!enc)
            {
                throw SchemaError(b.Path("enclosure") + ": no such enclosure");
            }
            uint16_t slot = b.Num<uint16_t>("slot", 0);
            dev.form = 0x06;
            PutU64(dev.device.data(), enc->logicalId);
            // The slot is stored in two bytes, low byte first: slot 3 gives 03 00, slot 0x0102
            // gives 02 01. The logical ID lies in bytes 0 to 7.
            dev.device[16] = static_cast<uint8_t>(slot);
            dev.device[17] = static_cast<uint8_t>(slot >> 8);
        }
        b.Finish();
        return dev;
    }

    // A device that is left out stays at its default, so a selection may name just the primary
    // one.
    BootSelection ReadBootSelection(const json &j, const std::string &path)
    {
        BootSelection sel;
        Obj b(j, path);
        if (const json *p = b.Get("primary"))
        {
            sel.primary = ReadBootDevice(*p, b.Path("primary"));
        }
        if (const json *p = b.Get("alternate"))
        {
            sel.alternate = ReadBootDevice(*p, b.Path("alternate"));
        }
        if (const json *p = b.Get("current"))
        {
            sel.current = ReadBootDevice(*p, b.Path("current"));
        }
        b.Finish();
        return sel;
    }

    void ReadBoot()
    {
        if (const json *v = o_.Get("boot"))
        {
            a_.bootCurrent = ReadBootSelection(*v, o_.Path("boot"));
        }
    }

    // The NVRAM values: the current ones unless given.
    void ReadBootNvram()
    {
        // Relies on ReadBoot having run before. A given "bootNvram" replaces the copy as a whole:
        // if it names just a primary device, the alternate is the default one and not that of
        // "boot".
        a_.bootNvram = a_.bootCurrent;
        if (const json *v = o_.Get("bootNvram"))
        {
            a_.bootNvram = ReadBootSelection(*v, o_.Path("bootNvram"));
        }
    }

    // Runs when the adapter is complete and looks at the values it ended up with, whether they
    // were given, allocated or computed.
    void Check()
    {
        std::set<unsigned> numbers;
        for (const PhysDisk &pd : a_.physDisks)
        {
            if (!numbers.insert(pd.number).second)
            {
                throw SchemaError(o_.Path() + ": physical disk number " + std::to_string(pd.number) + " used twice");
            }
        }
        // A disk must not share its handle with a processor or an expander, because a lookup by
        // handle would then have two answers.
        for (const Disk &disk : a_.disks)
        {
            if (disk.handle == 0xFFFF || a_.FindProcessor(disk.handle) || a_.FindExpander(disk.handle))
            {
                throw SchemaError(o_.Path() + ": device handle " + std::to_string(disk.handle) + " used twice");
            }
        }
    }

private:
    Obj o_;
    Adapter &a_;
    Reading r_;
};

// Written as form and raw bytes, whichever form was read. A volume or enclosure named in the input
// is thus not named in the output, but the bytes are the same.
ojson BootDeviceJson(const BootDevice &dev)
{
    return ojson{{"form", dev.form}, {"device", HexBytes(dev.device.data(), dev.device.size())}};
}

ojson BootSelectionJson(const BootSelection &sel)
{
    return ojson{{"primary", BootDeviceJson(sel.primary)},
                {"alternate", BootDeviceJson(sel.alternate)},
                {"current", BootDeviceJson(sel.current)}};
}

// Every record of a list by its rows.
template <typename Record>
ojson ListJson(const FieldSection<Record> &section, const Adapter &a, const std::vector<Record> &records)
{
    // Each record gets its index as the position, as it had when it was read. The reading is null,
    // since nothing is allocated while writing.
    ojson list = ojson::array();
    for (size_t i = 0; i < records.size(); i++)
    {
        list.push_back(WriteRecord(section, ContextOf<Record>(nullptr, a, i, ""), records[i]));
    }
    return list;
}

// A flat section of the adapter as a part of it.
template <typename Record, const FieldSection<Record> &Fields, Record Adapter::*Member>
void WriteSectionOf(ojson &j, const Ctx<Adapter> &c, const Adapter &a)
{
    // Section and member are template arguments, so each instance is a plain function whose
    // address can stand in a constexpr row. This one serves sections kept in a struct of their
    // own.
    j[Fields.key] = WriteRecord(Fields, ContextOf<Record>(nullptr, *c.adapter, 0, ""), a.*Member);
}

template <const FieldSection<Adapter> &Fields>
void WriteAdapterSection(ojson &j, const Ctx<Adapter> &c, const Adapter &a)
{
    // For sections whose fields lie directly in the Adapter: the record is the adapter itself, so
    // its context is passed on unchanged.
    j[Fields.key] = WriteRecord(Fields, c, a);
}

template <typename Record, const FieldSection<Record> &Fields>
std::string DescribeSection()
{
    return SectionDoc(Fields);
}

// The adapter. Its rows' parts are the reader's steps, in their order:
// the devices' handles are allocated once the last of them, the
// expanders, are listed, and the operating-system addresses once the hot
// spares are.
constexpr FieldRow<Adapter> kAdapterRows[] = {
    TextField("node", &Adapter::node, 0, DRIVER_NODE_QEV3CTL)
        .Checked([](const Ctx<Adapter> &, const Adapter &a, const std::string &path) {
            // Checked on the default as well as on a given node, and before the number row, which
            // looks up its default by node.
            if (!IsControlNodePath(a.node))
            {
                throw SchemaError(path + ": \"" + a.node + "\" is not a control node");
            }
        })
        .Means("the control node that serves it"),
    Decimal("number", &Adapter::number)
        .Computed([](const Ctx<Adapter> &c, const Adapter &a) {
            // numbersTaken covers the adapters listed earlier. After one with "number": 5 on a
            // node the next without a number there gets 6; on a node not seen yet it gets 0.
            auto taken = c.reading->numbersTaken->find(a.node);
            return uint64_t(taken != c.reading->numbersTaken->end() ? taken->second : 0);
        })
        .Checked([](const Ctx<Adapter> &, const Adapter &a, const std::string &path) {
            // Also catches a computed number: after adapter 254 the next default is 255 and is
            // refused.
            if (a.number > 254)
            {
                throw SchemaError(path + ": adapter numbers run from 0 to 254");
            }
        })
        .Doc("next free on its node")
        .Means("the driver's adapter number, 0 to 254; gaps are allowed"),
    Part<Adapter>("pci", [](Obj &, const Ctx<Adapter> &c, Adapter &) { c.reading->reader->ReadPci(c.position); },
                  WriteAdapterSection<kPciFields>)
        .Described(DescribeSection<Adapter, kPciFields>),
    Part<Adapter>("driver",
                  [](Obj &, const Ctx<Adapter> &c, Adapter &a) { c.reading->reader->ReadSection(kDriverFields, a); },
                  WriteAdapterSection<kDriverFields>)
        .Described(DescribeSection<Adapter, kDriverFields>),
    Part<Adapter>("firmware",
                  [](Obj &, const Ctx<Adapter> &c, Adapter &a) { c.reading->reader->ReadSection(kFirmwareFields, a); },
                  WriteAdapterSection<kFirmwareFields>)
        .Described(DescribeSection<Adapter, kFirmwareFields>),
    Part<Adapter>("settings",
                  [](Obj &, const Ctx<Adapter> &c, Adapter &a) { c.reading->reader->ReadSection(kSettingsFields, a); },
                  WriteAdapterSection<kSettingsFields>)
        .Described(DescribeSection<Adapter, kSettingsFields>),
    Part<Adapter>("rates",
                  [](Obj &, const Ctx<Adapter> &c, Adapter &a) { c.reading->reader->ReadSection(kRateFields, a.rates); },
                  WriteSectionOf<BackgroundRates, kRateFields, &Adapter::rates>)
        .Described(DescribeSection<BackgroundRates, kRateFields>),
    Part<Adapter>("raid",
                  [](Obj &, const Ctx<Adapter> &c, Adapter &a) { c.reading->reader->ReadSection(kRaidFields, a.raid); },
                  WriteSectionOf<RaidLimits, kRaidFields, &Adapter::raid>)
        .Described(DescribeSection<RaidLimits, kRaidFields>),
    Part<Adapter>("enclosures", [](Obj &, const Ctx<Adapter> &c, Adapter &) { c.reading->reader->ReadEnclosures(); },
                  [](ojson &j, const Ctx<Adapter> &c, const Adapter &a) {
                      j["enclosures"] = ListJson(kEnclosureFields, *c.adapter, a.enclosures);
                  })
        .Doc("one, when disks are given")
        .Means("see below"),
    Part<Adapter>("disks", [](Obj &, const Ctx<Adapter> &c, Adapter &) { c.reading->reader->ReadDisks(); },
                  [](ojson &j, const Ctx<Adapter> &c, const Adapter &a) {
                      j["disks"] = ListJson(kDiskFields, *c.adapter, a.disks);
                  })
        .Doc("[]")
        .Means("a list of disks, or a number of default disks"),
    Part<Adapter>("expanders",
                  [](Obj &, const Ctx<Adapter> &c, Adapter &a) {
                      // Expanders are the last devices to be listed, so the handles can be
                      // allocated right after them. The volumes need this to have happened,
                      // because their members claim disks by handle.
                      c.reading->reader->ReadList(kExpanderFields, &a.expanders);
                      c.reading->reader->AllocateDevices();
                  },
                  [](ojson &j, const Ctx<Adapter> &c, const Adapter &a) {
                      // Unlike disks or volumes, an empty list is left out of the text.
                      if (!a.expanders.empty())
                      {
                          j["expanders"] = ListJson(kExpanderFields, *c.adapter, a.expanders);
                      }
                  })
        .Doc("[]")
        .Means("expanders among the SAS devices (see Device answers)"),
    Part<Adapter>("volumes", [](Obj &, const Ctx<Adapter> &c, Adapter &) { c.reading->reader->ReadVolumes(); },
                  [](ojson &j, const Ctx<Adapter> &c, const Adapter &a) {
                      j["volumes"] = ListJson(kVolumeFields, *c.adapter, a.volumes);
                  })
        .Doc("[]")
        .Means("see below"),
    Part<Adapter>("hotSpares",
                  [](Obj &, const Ctx<Adapter> &c, Adapter &) {
                      c.reading->reader->ReadHotSpares();
                      // Done here because the volumes must be known: their given targets have to
                      // be reserved before the disks take free ones.
                      c.reading->reader->AllocateTargets();
                  },
                  [](ojson &j, const Ctx<Adapter> &c, const Adapter &a) {
                      ojson spares = ojson::array();
                      for (const PhysDisk &pd : a.physDisks)
                      {
                          // physDisks holds members and hot spares together; those that belong to
                          // no volume are written here, and the members with their volumes. The
                          // size of the list so far serves as the position.
                          if (!a.VolumeOfPhysDisk(pd.number))
                          {
                              spares.push_back(WriteRecord(
                                  kPhysDiskFields, ContextOf<PhysDisk>(nullptr, *c.adapter, spares.size(), ""), pd));
                          }
                      }
                      j["hotSpares"] = spares;
                  })
        .Doc("[]")
        .Means("disks the RAID firmware owns outside volumes (hot spares, normally)"),
    Part<Adapter>("boot", [](Obj &, const Ctx<Adapter> &c, Adapter &) { c.reading->reader->ReadBoot(); },
                  [](ojson &j, const Ctx<Adapter> &, const Adapter &a) { j["boot"] = BootSelectionJson(a.bootCurrent); })
        .Doc("no device")
        .Means("BIOS page 2's current values (see below)"),
    Part<Adapter>("bootNvram", [](Obj &, const Ctx<Adapter> &c, Adapter &) { c.reading->reader->ReadBootNvram(); },
                  [](ojson &j, const Ctx<Adapter> &, const Adapter &a) {
                      j["bootNvram"] = BootSelectionJson(a.bootNvram);
                  })
        .Doc("`boot`")
        .Means("BIOS page 2's NVRAM values"),
    Part<Adapter>("log",
                  [](Obj &, const Ctx<Adapter> &c, Adapter &a) { c.reading->reader->ReadList(kLogFields, &a.log); },
                  [](ojson &j, const Ctx<Adapter> &c, const Adapter &a) {
                      j["log"] = ListJson(kLogFields, *c.adapter, a.log);
                  })
        .Doc("[]")
        .Means("the IR event log (Log page 0); the firmware adds its RAID events (see The IR event log)"),
    Decimal("nextLogSequence", &Adapter::nextLogSequence)
        .Computed([](const Ctx<Adapter> &, const Adapter &a) {
            // Follows the last log entry and wraps at 16 bits as the entries do, so 65535 is
            // followed by 0. The log has to be read first.
            return uint64_t(a.log.empty() ? 1 : uint16_t(a.log.back().sequence + 1));
        })
        .Doc("after the last entry")
        .Means("sequence number of the next log entry"),
};
constexpr FieldSection<Adapter> kAdapterFields = Section("adapters", "", "", kAdapterRows);

// The rows run the steps in table order, so moving a row in kAdapterRows changes the order of
// reading and can break the allocations.
void AdapterReader::Read(size_t index, const std::map<std::string, unsigned> &numbersTaken)
{
    // Keeps the address of the caller's map, which must stay alive and unchanged until the rows
    // are read.
    r_.numbersTaken = &numbersTaken;
    ReadRecord(o_, kAdapterFields, ContextOf<Adapter>(&r_, a_, index, o_.Path()), a_, Stage::Early);
    o_.Finish();
    // Last, as handles and physical disk numbers are complete only when every row has run.
    Check();
}

ojson AdapterJson(const Adapter &a)
{
    // The adapter is both the record and the adapter of the context, so its rows can resolve
    // references such as a member's disk.
    return WriteRecord(kAdapterFields, ContextOf<Adapter>(nullptr, a, 0, ""), a);
}

// The state as a whole.
constexpr FieldRow<Model> kModelRows[] = {
    TextField("description", &Model::description, 0).Means("one line, shown by `qevsim presets`"),
    Decimal("clock", &Model::clock, 0).Means("simulated seconds"),
    Part<Model>(
        "clockRate",
        [](Obj &top, const Ctx<Model> &, Model &m) {
            if (const json *v = top.Get("clockRate"))
            {
                Obj rate(*v, top.Path("clockRate"));
                // Both numbers are needed, because a factor without its starting point says
                // nothing about the present clock. Negative values are refused, as the clock would
                // run backwards.
                for (const char *key : { "factor", "wall" })
                {
                    const json *n = rate.Get(key);
                    if (!n || !n->is_number() || n->get<double>() < 0)
                    {
                        throw SchemaError(rate.Path(key) + ": expected a number, not below 0");
                    }
                }
                m.clockRate = (*v)["factor"].get<double>();
                m.clockWall = (*v)["wall"].get<double>();
                rate.Finish();
            }
        },
        [](ojson &j, const Ctx<Model> &, const Model &m) {
            // A rate of 0 is written like no rate at all, so a given factor of 0 does not come
            // back in the text, nor does its wall time.
            if (m.clockRate > 0)
            {
                j["clockRate"] = ojson{{"factor", m.clockRate}, {"wall", m.clockWall}};
            }
        })
        .Doc("none")
        .Means("the clock follows the wall clock, `factor` simulated seconds a second since `wall` (seconds since "
               "the epoch), as `qevsim clock --rate` sets it"),
    Part<Model>(
        "serviceTime",
        [](Obj &top, const Ctx<Model> &, Model &m) {
            if (const json *t = top.Get("serviceTime"))
            {
                Obj st(*t, top.Path("serviceTime"));
                // The keys are request kinds and are taken as they come: an unknown name is kept
                // and written again, without an error. Just the value is checked.
                for (auto it = t->begin(); it != t->end(); ++it)
                {
                    const json *v = st.Get(it.key());
                    if (!v->is_number() || v->get<double>() < 0)
                    {
                        throw SchemaError(st.Path(it.key()) + ": expected seconds, not below 0");
                    }
                    m.serviceTimes.seconds[it.key()] = v->get<double>();
                }
            }
        },
        [](ojson &j, const Ctx<Model> &, const Model &m) {
            ojson times = ojson::object();
            for (const auto &t : m.serviceTimes.seconds)
            {
                times[t.first] = t.second;
            }
            j["serviceTime"] = times;
        })
        .Doc("{}")
        .Means("seconds of real delay per request kind"),
    Part<Model>(
        "nodes",
        [](Obj &top, const Ctx<Model> &, Model &m) {
            if (const json *nodes = top.Get("nodes"))
            {
                const json &list = Array(nodes, "nodes");
                for (size_t i = 0; i < list.size(); i++)
                {
                    // The type is tested first, since get<std::string> throws on another type and
                    // its message would not name the place in the state.
                    if (!list[i].is_string() || !IsControlNodePath(list[i].get<std::string>()))
                    {
                        throw SchemaError(Indexed("nodes", i) + ": expected a control node path");
                    }
                    // A repeated node is dropped silently. The order of first mention is kept.
                    if (!m.HasNode(list[i].get<std::string>()))
                    {
                        m.nodes.push_back(list[i].get<std::string>());
                    }
                }
            }
        },
        [](ojson &j, const Ctx<Model> &, const Model &m) { j["nodes"] = m.nodes; })
        .Doc("the adapters' nodes")
        .Means("control nodes that exist (a node may exist with no adapter)"),
    Part<Model>(
        "adapters",
        [](Obj &top, const Ctx<Model> &, Model &m) {
            // Per node, one more than the highest number used so far. It starts empty, so the
            // first adapter of a node defaults to 0.
            std::map<std::string, unsigned> nextNumber;
            if (const json *list = top.Get("adapters"))
            {
                const json &adapters = Array(list, "adapters");
                for (size_t i = 0; i < adapters.size(); i++)
                {
                    Adapter adapter;
                    // The reader is a temporary for one adapter: the handles, numbers and claims
                    // it collects do not carry over, so two adapters may use the same ones.
                    AdapterReader(adapters[i], Indexed("adapters", i), &adapter).Read(i, nextNumber);
                    // Numbers have to be unique on their node; the same number on another node is
                    // a different adapter.
                    if (m.FindAdapter(adapter.node, adapter.number))
                    {
                        throw SchemaError(Indexed("adapters", i) + ": adapter " + std::to_string(adapter.number) +
                                          " appears twice on " + adapter.node);
                    }
                    // The maximum keeps the count from going back: after the numbers 0, 4 and 2 on
                    // a node, the next default is 5 and not 3. Gaps are not filled.
                    nextNumber[adapter.node] = std::max(nextNumber[adapter.node], adapter.number + 1);
                    m.adapters.push_back(std::move(adapter));
                }
            }
            for (Adapter &a : m.adapters)
            {
                // Needs the state's clock, so the clock row has to stand before the adapters'.
                ReconcileOperations(&a, m.clock);
                // Adds the nodes in use to those listed, after the "nodes" row has run, so an
                // adapter cannot sit on a node that does not exist.
                if (!m.HasNode(a.node))
                {
                    m.nodes.push_back(a.node);
                }
            }
        },
        [](ojson &j, const Ctx<Model> &, const Model &m) {
            ojson adapters = ojson::array();
            for (const Adapter &a : m.adapters)
            {
                adapters.push_back(AdapterJson(a));
            }
            j["adapters"] = adapters;
        })
        .Doc("[]")
        .Means("the adapters"),
    Part<Model>(
        "faults",
        [](Obj &top, const Ctx<Model> &, Model &m) {
            if (const json *faults = top.Get("faults"))
            {
                // The fault rules have a parser that reports by return value; its text is thrown
                // here so it takes the same way out as the other errors.
                std::string faultError;
                if (!FaultsFromJson(*faults, "faults", &m.faults, &faultError))
                {
                    throw SchemaError(faultError);
                }
            }
        },
        [](ojson &j, const Ctx<Model> &, const Model &m) { j["faults"] = FaultsToJson(m.faults); })
        .Doc("[]")
        .Means("the fault rules (see Fault rules)"),
};
constexpr FieldSection<Model> kModelFields = Section("state", "", "", kModelRows);

Ctx<Model> ModelContext()
{
    // The state as a whole has no adapter, owner or reading. A row of kModelRows therefore works
    // with the model it is given and must not follow the context's pointers.
    return Ctx<Model>{nullptr, nullptr, 0, nullptr, nullptr, ""};
}

}  // namespace

// Reads into a local model and moves it over at the end, so *model keeps its old content when this
// returns false. SchemaError comes from the checks here, json::exception from the library, for
// instance on a value of the wrong type.
bool ModelFromJson(const json &doc, Model *model, std::string *error)
{
    Model m;
    try
    {
        Obj top(doc, "");
        ReadRecord(top, kModelFields, ModelContext(), m, Stage::Early);
        top.Finish();
    }
    catch (const SchemaError &e)
    {
        *error = e.what();
        return false;
    }
    catch (const json::exception &e)
    {
        *error = e.what();
        return false;
    }
    *model = std::move(m);
    return true;
}

// ordered_json keeps the keys in the order they are added, so the text follows the rows and two
// saves of a model can be compared line by line.
ojson ModelToJson(const Model &model)
{
    return WriteRecord(kModelFields, ModelContext(), model);
}

bool ModelFromText(const std::string &text, Model *model, std::string *error)
{
    json doc;
    // Text that is no JSON fails here with the parser's message; a document with wrong content
    // fails in ModelFromJson. Either way *model is untouched.
    if (!ParseJsonText(text, &doc, error))
    {
        return false;
    }
    return ModelFromJson(doc, model, error);
}

// The table of the records of that list among these, or empty.
template <typename... Records>
std::string SectionTableOf(const std::string &key, const FieldSection<Records> &...sections)
{
    // The fold tries the sections one after another and fills the table where the key matches. The
    // (void) casts give both branches one type; an unknown key leaves the table empty.
    std::string table;
    ((key == sections.key ? (void)(table = SectionTable(sections)) : (void)0), ...);
    return table;
}

std::string RecordFieldsTable(const std::string &key)
{
    // The keys are those passed to Section, so the table of the whole state is asked for as
    // "state" and that of physical disks as "members". The flat adapter sections are not in this
    // list.
    return SectionTableOf(key, kModelFields, kAdapterFields, kEnclosureFields, kDiskFields, kExpanderFields,
                          kVolumeFields, kPhysDiskFields, kOperationFields, kLogFields);
}

std::string ModelToText(const Model &model)
{
    // Indented by two blanks and ended with a newline, so the state file can be read and edited as
    // text.
    return ModelToJson(model).dump(2) + "\n";
}

}  // namespace qevsim
