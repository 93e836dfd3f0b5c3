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
#include "Text.h"
#include "qev_ioctl.h"

using nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace qevsim {

namespace {

struct SchemaError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Identity ranges of simulated objects. Device handles of disks, enclosure
// processors and volumes share one space; disks and processors count up
// from kFirstDeviceHandle, volumes from kFirstVolumeHandle.
constexpr uint16_t kFirstDeviceHandle = 0x0009;
constexpr uint16_t kFirstVolumeHandle = 0x0140;
constexpr uint64_t kDiskSasAddressBase = 0x5F1E700000000000ull;
constexpr uint64_t kDiskDeviceIdBase = 0x5F1E7D0000000000ull;
constexpr uint64_t kEnclosureIdBase = 0x5F1E7E0000000000ull;
constexpr uint64_t kExpanderSasAddressBase = 0x5F1E7A0000000000ull;

constexpr uint32_t kVolumeEnabled = 0x00000001;
constexpr uint32_t kVolumeInactive = 0x00000004;
constexpr uint32_t kVolumeInitComplete = 0x00000020;
constexpr uint32_t kVolumeInitInProgress = 0x00020000;
constexpr uint32_t kPhysDiskInactiveMember = 0x00000004;
constexpr uint8_t kTypeRaid1 = 2;
constexpr uint8_t kPdStateHotSpare = 4;
constexpr uint8_t kHotSparePool0 = 0x01;

struct Name
{
    const char *text;
    unsigned value;
};

const Name kVolumeTypes[] = {{"RAID0", 0}, {"RAID1E", 1}, {"RAID1", 2}, {"RAID10", 5}};
const Name kVolumeStates[] = {{"missing", 0},  {"failed", 1},   {"initializing", 2},
                              {"online", 3},   {"degraded", 4}, {"optimal", 5}};
const Name kPhysDiskStates[] = {{"not-configured", 0}, {"not-compatible", 1}, {"offline", 2},
                                {"online", 3},         {"hot-spare", 4},      {"degraded", 5},
                                {"rebuilding", 6},     {"optimal", 7}};
const Name kOfflineReasons[] = {{"none", 0},         {"missing", 1},         {"failed", 3},
                                {"initializing", 4}, {"requested", 5},       {"failed-requested", 6},
                                {"other", 255}};
const Name kOperations[] = {{"none", unsigned(Operation::None)},
                            {"background-init", unsigned(Operation::BackgroundInit)},
                            {"resync", unsigned(Operation::Resync)},
                            {"consistency-check", unsigned(Operation::ConsistencyCheck)},
                            {"capacity-expansion", unsigned(Operation::CapacityExpansion)}};
const Name kIncompatibleReasons[] = {{"none", 0},         {"protocol", 1}, {"block-size", 2},
                                     {"max-lba", 3},      {"sata-extended-command", 4},
                                     {"removable-media", 5}, {"media-type", 6}, {"other", 255}};

bool SameText(const std::string &a, const char *b)
{
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n)
    {
        return false;
    }
    for (size_t i = 0; i < n; i++)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        {
            return false;
        }
    }
    return true;
}

template <size_t N>
ojson NameOfO(const Name (&names)[N], unsigned value)
{
    for (const Name &n : names)
    {
        if (n.value == value)
        {
            return n.text;
        }
    }
    return value;
}

std::string VersionText(uint32_t version)
{
    char text[24];
    snprintf(text, sizeof text, "%u.%u.%u.%u", version >> 24, (version >> 16) & 0xFF,
             (version >> 8) & 0xFF, version & 0xFF);
    return text;
}

// Whether the bytes are valid UTF-8 (no overlong form, no surrogate, no
// code point above U+10FFFF).
bool IsUtf8(const std::string &text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const uint8_t lead = static_cast<uint8_t>(text[i]);
        size_t length;
        uint32_t value;
        uint32_t least;
        if (lead < 0x80)
        {
            i++;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2, value = lead & 0x1Fu, least = 0x80;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3, value = lead & 0x0Fu, least = 0x800;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4, value = lead & 0x07u, least = 0x10000;
        }
        else
        {
            return false;
        }
        if (text.size() - i < length)
        {
            return false;
        }
        for (size_t k = 1; k < length; k++)
        {
            const uint8_t next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80)
            {
                return false;
            }
            value = (value << 6) | (next & 0x3Fu);
        }
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        {
            return false;
        }
        i += length;
    }
    return true;
}

// A text field of the state: the text itself when it is UTF-8, otherwise
// its bytes as {"hex": "fffe..."}, a form no text of a state takes
// otherwise (firmware and devices keep bytes, not characters).
ojson TextJson(const std::string &text)
{
    if (IsUtf8(text))
    {
        return text;
    }
    return ojson{{"hex", HexBytes(reinterpret_cast<const uint8_t *>(text.data()), text.size())}};
}

// One JSON object being read: remembers which fields were taken, so a
// misspelt field in a hand-written topology is reported, not ignored.
class Obj
{
public:
    Obj(const json &j, std::string path) : j_(j), path_(std::move(path))
    {
        if (!j_.is_object())
        {
            throw SchemaError(path_ + ": expected an object");
        }
    }

    std::string Path(const std::string &key) const { return path_.empty() ? key : path_ + "." + key; }
    const std::string &Path() const { return path_; }

    const json *Get(const std::string &key)
    {
        auto it = j_.find(key);
        if (it == j_.end())
        {
            return nullptr;
        }
        used_.insert(key);
        return &*it;
    }

    bool Has(const std::string &key) const { return j_.contains(key); }

    template <typename T>
    T Num(const std::string &key, T def)
    {
        const json *v = Get(key);
        return v ? ToNum<T>(*v, Path(key)) : def;
    }

    bool Bool(const std::string &key, bool def)
    {
        const json *v = Get(key);
        if (!v)
        {
            return def;
        }
        if (!v->is_boolean())
        {
            throw SchemaError(Path(key) + ": expected true or false");
        }
        return v->get<bool>();
    }

    std::string Str(const std::string &key, const std::string &def)
    {
        const json *v = Get(key);
        if (!v)
        {
            return def;
        }
        if (v->is_object() && v->size() == 1 && v->contains("hex") && (*v)["hex"].is_string())
        {
            // Bytes that are no UTF-8 text.
            const std::string hex = (*v)["hex"].get<std::string>();
            std::string bytes(hex.size() / 2, '\0');
            if (hex.size() % 2 != 0 || !ParseHexBytes(hex, reinterpret_cast<uint8_t *>(&bytes[0])))
            {
                throw SchemaError(Path(key) + ".hex: expected pairs of hexadecimal digits");
            }
            return bytes;
        }
        if (!v->is_string())
        {
            throw SchemaError(Path(key) + ": expected a string, or {\"hex\": ...} for bytes");
        }
        return v->get<std::string>();
    }

    // A number of at most `max`.
    uint64_t Bounded(const std::string &key, uint64_t def, uint64_t max)
    {
        const json *v = Get(key);
        if (!v)
        {
            return def;
        }
        const unsigned long long value = JsonNumber<SchemaError>(*v, Path(key));
        if (value > max)
        {
            throw SchemaError(Path(key) + ": value out of range");
        }
        return value;
    }

    uint32_t Version(const std::string &key, uint32_t def)
    {
        const json *v = Get(key);
        if (!v)
        {
            return def;
        }
        if (v->is_string())
        {
            unsigned a, b, c, d;
            char extra;
            std::string text = v->get<std::string>();
            if (sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) == 4 && a < 256 &&
                b < 256 && c < 256 && d < 256)
            {
                return (a << 24) | (b << 16) | (c << 8) | d;
            }
        }
        return ToNum<uint32_t>(*v, Path(key));
    }

    template <size_t N>
    unsigned Enum(const std::string &key, const Name (&names)[N], unsigned def, unsigned max = 255)
    {
        const json *v = Get(key);
        if (!v)
        {
            return def;
        }
        if (v->is_string())
        {
            std::string text = v->get<std::string>();
            for (const Name &n : names)
            {
                if (SameText(text, n.text))
                {
                    return n.value;
                }
            }
            std::string known;
            for (const Name &n : names)
            {
                known += known.empty() ? "" : ", ";
                known += n.text;
            }
            if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
            {
                throw SchemaError(Path(key) + ": unknown value \"" + text + "\" (known: " + known + ")");
            }
        }
        unsigned value = ToNum<unsigned>(*v, Path(key));
        if (value > max)
        {
            throw SchemaError(Path(key) + ": value out of range");
        }
        return value;
    }

    void Finish() const
    {
        for (auto it = j_.begin(); it != j_.end(); ++it)
        {
            if (!used_.count(it.key()))
            {
                throw SchemaError(Path(it.key()) + ": unknown field");
            }
        }
    }

    template <typename T>
    static T ToNum(const json &v, const std::string &path)
    {
        unsigned long long value = JsonNumber<SchemaError>(v, path);
        if (value > std::numeric_limits<T>::max())
        {
            throw SchemaError(path + ": value out of range");
        }
        return static_cast<T>(value);
    }

private:
    const json &j_;
    std::string path_;
    std::set<std::string> used_;
};

const json &Array(const json *v, const std::string &path)
{
    if (!v->is_array())
    {
        throw SchemaError(path + ": expected a list");
    }
    return *v;
}

std::string Indexed(const std::string &path, size_t i)
{
    return path + "[" + std::to_string(i) + "]";
}

// Allocates unused identities in ascending order.
class Allocator
{
public:
    Allocator(unsigned first, unsigned limit) : next_(first), limit_(limit) {}
    void Reserve(unsigned value) { used_.insert(value); }
    bool Used(unsigned value) const { return used_.count(value) != 0; }
    unsigned Take(const std::string &what)
    {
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

// The name of a field that an enclosure's processor carries with a prefix.
std::string FactKey(const std::string &prefix, const char *name)
{
    if (prefix.empty())
    {
        return name;
    }
    std::string key = prefix + name;
    key[prefix.size()] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[prefix.size()])));
    return key;
}

constexpr size_t kMaxInquiryLength = 1024;
const Name kAssociations[] = {{"logical-unit", 0}, {"target-port", 1}, {"target-device", 2}};
const Name kCodeSets[] = {{"binary", 1}, {"ascii", 2}, {"utf-8", 3}};

// The SCSI answers a device states exactly: `inquiry`, `vpdPages` and
// `designators` (an enclosure's processor: `processorInquiry` and so on).
ScsiFacts ReadScsiFacts(Obj &o, const std::string &prefix)
{
    ScsiFacts f;
    std::string key = FactKey(prefix, "inquiry");
    if (const json *v = o.Get(key))
    {
        Obj q(*v, o.Path(key));
        if (const json *data = q.Get("data"))
        {
            f.inquiryData = true;
            f.inquiry = HexData(*data, q.Path("data"), kMaxInquiryLength);
        }
        if (q.Has("length"))
        {
            f.inquiryLength = q.Num<uint16_t>("length", 0);
            if (f.inquiryLength > int32_t(kMaxInquiryLength))
            {
                throw SchemaError(q.Path("length") + ": at most " + std::to_string(kMaxInquiryLength));
            }
        }
        size_t length = f.inquiryLength >= 0 ? size_t(f.inquiryLength)
                                             : f.inquiryData ? f.inquiry.size() : 128;
        if (const json *bytes = q.Get("bytes"))
        {
            Obj b(*bytes, q.Path("bytes"));
            for (auto it = bytes->begin(); it != bytes->end(); ++it)
            {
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
    }
    key = FactKey(prefix, "vpdPages");
    if (const json *v = o.Get(key))
    {
        const json &list = Array(v, o.Path(key));
        f.vpdPagesGiven = true;
        for (size_t i = 0; i < list.size(); i++)
        {
            uint8_t page = Obj::ToNum<uint8_t>(list[i], Indexed(o.Path(key), i));
            if (std::find(f.vpdPages.begin(), f.vpdPages.end(), page) != f.vpdPages.end())
            {
                throw SchemaError(Indexed(o.Path(key), i) + ": page " + Hex(page, 2) + " listed twice");
            }
            f.vpdPages.push_back(page);
        }
    }
    key = FactKey(prefix, "designators");
    if (const json *v = o.Get(key))
    {
        const json &list = Array(v, o.Path(key));
        f.designatorsGiven = true;
        size_t total = 0;
        for (size_t i = 0; i < list.size(); i++)
        {
            Obj d(list[i], Indexed(o.Path(key), i));
            Designator des;
            des.codeSet = static_cast<uint8_t>(d.Enum("codeSet", kCodeSets, 1, 15));
            des.association = static_cast<uint8_t>(d.Enum("association", kAssociations, 0, 3));
            des.type = d.Num<uint8_t>("type", 3);
            if (des.type > 15)
            {
                throw SchemaError(d.Path("type") + ": value out of range (at most 15)");
            }
            des.piv = d.Has("protocol");
            des.protocol = d.Num<uint8_t>("protocol", 0);
            if (des.protocol > 15)
            {
                throw SchemaError(d.Path("protocol") + ": value out of range (at most 15)");
            }
            des.piv = d.Bool("piv", des.piv);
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
            total += 4 + des.value.size();
            if (total > 0xFFFF - 4)
            {
                throw SchemaError(d.Path() + ": the designators do not fit in one page");
            }
            f.designators.push_back(des);
        }
    }
    return f;
}

void ScsiFactsJson(ojson *j, const ScsiFacts &f, const std::string &prefix)
{
    if (f.inquiryData || f.inquiryLength >= 0 || !f.inquiryBytes.empty())
    {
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
        (*j)[FactKey(prefix, "inquiry")] = q;
    }
    if (f.vpdPagesGiven)
    {
        ojson pages = ojson::array();
        for (uint8_t page : f.vpdPages)
        {
            pages.push_back(Hex(page, 2));
        }
        (*j)[FactKey(prefix, "vpdPages")] = pages;
    }
    if (f.designatorsGiven)
    {
        ojson list = ojson::array();
        for (const Designator &d : f.designators)
        {
            ojson jd = {{"codeSet", NameOfO(kCodeSets, d.codeSet)},
                        {"association", NameOfO(kAssociations, d.association)},
                        {"type", d.type}};
            if (d.piv)
            {
                jd["protocol"] = d.protocol;
            }
            else if (d.protocol)
            {
                jd["protocol"] = d.protocol;
                jd["piv"] = false;
            }
            jd["value"] = HexBytes(d.value);
            list.push_back(jd);
        }
        (*j)[FactKey(prefix, "designators")] = list;
    }
}

// What the driver's mapping query answers for a device: "unknown", "none"
// or {"bus": B, "target": T}.
MappingAnswer ReadMapping(Obj &o, const std::string &key)
{
    MappingAnswer m;
    const json *v = o.Get(key);
    if (!v)
    {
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

void MappingJson(ojson *j, const MappingAnswer &m, const char *key)
{
    if (m.kind == MappingAnswer::Unknown)
    {
        (*j)[key] = "unknown";
    }
    else if (m.kind == MappingAnswer::None)
    {
        (*j)[key] = "none";
    }
    else if (m.kind == MappingAnswer::Address)
    {
        (*j)[key] = {{"bus", m.bus}, {"target", m.target}};
    }
}

// ------------------------------------------------------------------------
// The flat sections of an adapter (pci, driver, firmware, settings, rates,
// raid): each field one row, which the reader, the writer and
// sim/README.md's field lists all follow (a test holds the README to the
// rows). A new fact of such a section is one row.

// How a field stands in the file: a decimal number, hexadecimal digits
// (the file's complete form; either is read), a version text
// ("17.0.1.0", or a number) or a text.
enum class FieldForm
{
    Decimal,
    Hex,
    Version,
    Text
};

// What a computed default depends on.
struct DefaultContext
{
    size_t position;   // the adapter's place among the state's adapters
    bool ir;           // IR firmware (the firmware section's "ir")
};

template <typename Record>
struct FieldRow
{
    const char *name;
    std::variant<uint8_t Record::*, uint16_t Record::*, uint32_t Record::*, uint64_t Record::*,
                 std::string Record::*>
        member;
    FieldForm form;
    int digits;        // hexadecimal digits written
    uint64_t max;      // the largest value the field takes
    uint64_t value;    // the default, unless computed
    uint64_t (*computed)(const DefaultContext &);
    const char *text;  // a text field's default
    // What the README adds to the default (a computed default: the whole
    // of what it says of it), or null.
    const char *note;
    bool Record::*given;   // set when the field is given, which it is written only then
};

// A section's rows, constant data (the state is read as the preload
// library starts, before any other initialisation need have run).
template <typename Record>
struct FieldSection
{
    const char *key;
    const char *lead;    // the README's words before the field list
    const char *trail;   // ... and after it
    const FieldRow<Record> *begin;
    size_t count;

    const FieldRow<Record> *end() const { return begin + count; }
};

template <typename Record, size_t N>
constexpr FieldSection<Record> Section(const char *key, const char *lead, const char *trail,
                                       const FieldRow<Record> (&rows)[N])
{
    return FieldSection<Record>{key, lead, trail, rows, N};
}

template <typename Record, typename Member>
constexpr FieldRow<Record> Number(const char *name, Member Record::*member, FieldForm form, int digits, uint64_t max,
                                  uint64_t value, const char *note)
{
    return FieldRow<Record>{name, member, form, digits, max, value, nullptr, nullptr, note, nullptr};
}

template <typename Record, typename Member>
constexpr FieldRow<Record> Computed(const char *name, Member Record::*member, FieldForm form, int digits,
                                    uint64_t max, uint64_t (*computed)(const DefaultContext &), const char *note)
{
    return FieldRow<Record>{name, member, form, digits, max, 0, computed, nullptr, note, nullptr};
}

template <typename Record>
constexpr FieldRow<Record> TextField(const char *name, std::string Record::*member, const char *value)
{
    return FieldRow<Record>{name, member, FieldForm::Text, 0, 0, 0, nullptr, value, nullptr, nullptr};
}

constexpr uint64_t k8 = 0xFF, k16 = 0xFFFF, k32 = 0xFFFFFFFF, k64 = ~0ull;

constexpr FieldRow<Adapter> kPciRows[] = {
    Number("deviceId", &Adapter::pciDeviceId, FieldForm::Hex, 4, k16, 0x0301, nullptr),
    Number("revision", &Adapter::pciRevision, FieldForm::Decimal, 0, k8, 2, nullptr),
    Number("subsystemVendorId", &Adapter::subsystemVendorId, FieldForm::Hex, 4, k16, kMakerVendorId, nullptr),
    Number("subsystemDeviceId", &Adapter::subsystemDeviceId, FieldForm::Hex, 4, k16, 0x3080, nullptr),
    Computed("bus", &Adapter::pciBus, FieldForm::Decimal, 0, k32,
             [](const DefaultContext &c) { return uint64_t(c.position + 1); }, "(position + 1)"),
    Number("device", &Adapter::pciDevice, FieldForm::Decimal, 0, k8, 0, nullptr),
    Number("function", &Adapter::pciFunction, FieldForm::Decimal, 0, k8, 0, nullptr),
};
constexpr FieldSection<Adapter> kPciFields = Section("pci", "", "", kPciRows);

// IOC_INFO's device count, written only when the state gives one.
constexpr FieldRow<Adapter> DevicesAttachedRow()
{
    FieldRow<Adapter> row =
        Number("devicesAttached", &Adapter::devicesAttached, FieldForm::Decimal, 0, k32, 0,
               "(IOC_INFO's count; when left out, the exposed disks, enclosure processors and exposed volumes)");
    row.given = &Adapter::devicesAttachedGiven;
    return row;
}

constexpr FieldRow<Adapter> kDriverRows[] = {
    TextField("version", &Adapter::driverVersion, "qev3 17.0.0.0"),
    Number("hostScsiId", &Adapter::hostScsiId, FieldForm::Decimal, 0, k8, 7, nullptr),
    Number("adapterType", &Adapter::adapterType, FieldForm::Decimal, 0, k32, 5, nullptr),
    Number("mpiPortNumber", &Adapter::mpiPortNumber, FieldForm::Decimal, 0, k32, 0, nullptr),
    Number("mpiVersion", &Adapter::driverMpiVersion, FieldForm::Hex, 4, k32, 0x0205, nullptr),
    Number("firmwareWord", &Adapter::driverFirmwareWord, FieldForm::Hex, 8, k32, 0, nullptr),
    DevicesAttachedRow(),
};
constexpr FieldSection<Adapter> kDriverFields = Section("driver", "", "", kDriverRows);

constexpr FieldRow<Adapter> kFirmwareRows[] = {
    Number("msgVersion", &Adapter::msgVersion, FieldForm::Hex, 4, k16, 0x0205, nullptr),
    Computed("capabilities", &Adapter::iocCapabilities, FieldForm::Hex, 8, k32,
             [](const DefaultContext &c) { return c.ir ? uint64_t(0x00001000) : 0; }, "0x1000 with IR else 0"),
    Computed("productId", &Adapter::productId, FieldForm::Hex, 4, k16,
             [](const DefaultContext &c) { return c.ir ? uint64_t(0x2103) : uint64_t(0x2102); },
             "0x2103 with IR else 0x2102"),
    Number("version", &Adapter::firmwareVersion, FieldForm::Version, 0, k32, 0x11000100, nullptr),
    Number("maxTargets", &Adapter::maxTargets, FieldForm::Decimal, 0, k16, 256, nullptr),
    Number("requestCredit", &Adapter::requestCredit, FieldForm::Decimal, 0, k16, 1024, nullptr),
    Number("iocNumber", &Adapter::iocNumber, FieldForm::Decimal, 0, k8, 0, nullptr),
    Number("biosVersion", &Adapter::biosVersion, FieldForm::Version, 0, k32, 0x080F0100, nullptr),
    Number("biosImageSize", &Adapter::biosImageSize, FieldForm::Decimal, 0, k32, 0x18000, "(0: no BIOS)"),
};
constexpr FieldSection<Adapter> kFirmwareFields =
    Section("firmware", "`ir` true (sets the defaults of `capabilities`, `productId` and `raid.capabilities`), ", "",
            kFirmwareRows);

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

constexpr FieldRow<RaidLimits> kRaidRows[] = {
    Computed("capabilities", &RaidLimits::capabilities, FieldForm::Hex, 8, k32,
             [](const DefaultContext &c) { return c.ir ? uint64_t(0x0000003F) : 0; }, "0x3F with IR else 0"),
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

template <typename Record>
uint64_t GetValue(const FieldRow<Record> &row, const Record &record)
{
    return std::visit(
        [&](auto member) -> uint64_t {
            using Value = std::decay_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<Value, std::string>)
            {
                return 0;
            }
            else
            {
                return static_cast<uint64_t>(record.*member);
            }
        },
        row.member);
}

template <typename Record>
void SetValue(const FieldRow<Record> &row, Record &record, uint64_t value, const std::string &text)
{
    std::visit(
        [&](auto member) {
            using Value = std::decay_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<Value, std::string>)
            {
                record.*member = text;
            }
            else
            {
                record.*member = static_cast<Value>(value);
            }
        },
        row.member);
}

// The section's document: every field, in the rows' order; one given only
// when stated is written only then.
template <typename Record>
ojson SectionJson(const FieldSection<Record> &section, const Record &record)
{
    ojson j = ojson::object();
    for (const FieldRow<Record> *row = section.begin; row != section.end(); row++)
    {
        if (row->given && !(record.*row->given))
        {
            continue;
        }
        const FieldRow<Record> &field = *row;
        switch (field.form)
        {
        case FieldForm::Decimal:
            j[field.name] = GetValue(field, record);
            break;
        case FieldForm::Hex:
            j[field.name] = Hex(GetValue(field, record), field.digits);
            break;
        case FieldForm::Version:
            j[field.name] = VersionText(static_cast<uint32_t>(GetValue(field, record)));
            break;
        case FieldForm::Text:
            j[field.name] = TextJson(record.*std::get<std::string Record::*>(field.member));
            break;
        }
    }
    return j;
}

// A field's default as sim/README.md states it: the value itself (in the
// README's spelling of numbers) and the row's note, or the note alone for a
// default the reader computes and for a field written only when given.
template <typename Record>
std::string DefaultDoc(const FieldRow<Record> &row)
{
    const std::string note = row.note ? row.note : "";
    if (row.computed || row.given)
    {
        return note;
    }
    std::string value;
    char text[32];
    switch (row.form)
    {
    case FieldForm::Decimal:
        value = std::to_string(row.value);
        break;
    case FieldForm::Hex:
        snprintf(text, sizeof text, "0x%0*llX", row.digits, static_cast<unsigned long long>(row.value));
        value = row.value == 0 ? "0" : text;
        break;
    case FieldForm::Version:
        value = "\"" + VersionText(static_cast<uint32_t>(row.value)) + "\"";
        break;
    case FieldForm::Text:
        value = "\"" + std::string(row.text) + "\"";
        break;
    }
    return note.empty() ? value : value + " " + note;
}

// The section's field list as sim/README.md gives it.
template <typename Record>
std::string SectionDoc(const FieldSection<Record> &section)
{
    std::string text = section.lead;
    for (size_t i = 0; i < section.count; i++)
    {
        text += (i ? ", `" : "`") + std::string(section.begin[i].name) + "` " + DefaultDoc(section.begin[i]);
    }
    return text + section.trail;
}

// Reads one adapter. `index` is its position among the state's adapters.
class AdapterReader
{
public:
    AdapterReader(const json &j, const std::string &path, Adapter *adapter)
        : o_(j, path), a_(*adapter)
    {
    }

    void Read(size_t index, const std::map<std::string, unsigned> &numbersTaken)
    {
        a_.node = o_.Str("node", DRIVER_NODE_QEV3CTL);
        if (!IsControlNodePath(a_.node))
        {
            throw SchemaError(o_.Path("node") + ": \"" + a_.node + "\" is not a control node");
        }
        unsigned firstFree = 0;
        auto taken = numbersTaken.find(a_.node);
        if (taken != numbersTaken.end())
        {
            firstFree = taken->second;
        }
        a_.number = o_.Num<uint32_t>("number", firstFree);
        if (a_.number > 254)
        {
            throw SchemaError(o_.Path("number") + ": adapter numbers run from 0 to 254");
        }
        ReadPci(index);
        ReadDriver();
        ReadFirmware();
        ReadSettings();
        ReadRaidLimits();
        ReadRates();
        ReadEnclosures();
        ReadDisks();
        ReadExpanders();
        AllocateDevices();
        ReadVolumes();
        ReadHotSpares();
        AllocateTargets();
        ReadBoot();
        ReadLog();
        o_.Finish();
        Check();
    }

private:
    // A flat section by its rows.
    template <typename Record>
    void ReadSection(Obj &o, const FieldSection<Record> &section, Record &record, const DefaultContext &context)
    {
        for (const FieldRow<Record> *field = section.begin; field != section.end(); field++)
        {
            const FieldRow<Record> &row = *field;
            const uint64_t def = row.computed ? row.computed(context) : row.value;
            if (row.given)
            {
                record.*row.given = o.Has(row.name);
            }
            switch (row.form)
            {
            case FieldForm::Text:
                SetValue(row, record, 0, o.Str(row.name, row.text));
                break;
            case FieldForm::Version:
                SetValue(row, record, o.Version(row.name, static_cast<uint32_t>(def)), std::string());
                break;
            case FieldForm::Decimal:
            case FieldForm::Hex:
                SetValue(row, record, o.Bounded(row.name, def, row.max), std::string());
                break;
            }
        }
    }

    // The adapter's object of that section (none: every field its default).
    template <typename Record>
    void ReadSection(const FieldSection<Record> &section, Record &record, const DefaultContext &context)
    {
        const json *v = o_.Get(section.key);
        json empty = json::object();
        Obj o(v ? *v : empty, o_.Path(section.key));
        ReadSection(o, section, record, context);
        o.Finish();
    }

    void ReadPci(size_t index)
    {
        ReadSection(kPciFields, a_, DefaultContext{index, ir_});
        if (a_.pciBus > 0xFFFFFF || a_.pciDevice > 31 || a_.pciFunction > 7)
        {
            throw SchemaError(o_.Path("pci") + ": bus, device or function out of range");
        }
    }

    void ReadDriver()
    {
        ReadSection(kDriverFields, a_, DefaultContext{0, ir_});
        if (a_.driverVersion.size() >= DRIVER_VERSION_LENGTH)
        {
            throw SchemaError(o_.Path("driver") + ".version: at most 31 characters");
        }
    }

    void ReadFirmware()
    {
        const json *v = o_.Get("firmware");
        json empty = json::object();
        Obj f(v ? *v : empty, o_.Path("firmware"));
        // Not kept: it gives the defaults of the capabilities and product
        // ID here and of the RAID capabilities.
        ir_ = f.Bool("ir", true);
        ReadSection(f, kFirmwareFields, a_, DefaultContext{0, ir_});
        if (a_.biosImageSize != 0 && a_.biosImageSize < 512)
        {
            throw SchemaError(f.Path("biosImageSize") + ": an image holds at least 512 bytes");
        }
        f.Finish();
    }

    void ReadSettings()
    {
        ReadSection(kSettingsFields, a_, DefaultContext{0, ir_});
    }

    void ReadRaidLimits()
    {
        ReadSection(kRaidFields, a_.raid, DefaultContext{0, ir_});
    }

    // Blocks per simulated second of each background operation.
    void ReadRates()
    {
        ReadSection(kRateFields, a_.rates, DefaultContext{0, ir_});
    }

    // The background operation running on a volume, over its whole range
    // unless told otherwise.
    BackgroundOperation ReadOperation(const json &j, const std::string &path, const Volume &vol)
    {
        Obj o(j, path);
        BackgroundOperation op;
        op.kind = static_cast<Operation>(o.Enum("kind", kOperations, unsigned(Operation::None),
                                                unsigned(Operation::CapacityExpansion)));
        if (op.kind != Operation::None)
        {
            op.total = o.Num<uint64_t>("total", vol.maxLba + 1);
            op.remaining = o.Num<uint64_t>("remaining", op.total);
            op.started = o.Num<uint64_t>("started", kStartedNow);
            if (op.remaining > op.total)
            {
                throw SchemaError(o.Path("remaining") + ": more than the operation's total");
            }
        }
        o.Finish();
        return op;
    }

    void ReadEnclosures()
    {
        const json *v = o_.Get("enclosures");
        if (!v)
        {
            return;
        }
        std::string path = o_.Path("enclosures");
        const json &list = Array(v, path);
        // Per enclosure: the enclosure it is another path to (0: none), and
        // whether its slots were given.
        std::vector<uint16_t> pathOf;
        std::vector<bool> slotsGiven;
        for (size_t i = 0; i < list.size(); i++)
        {
            Obj e(list[i], Indexed(path, i));
            Enclosure enc;
            pathOf.push_back(e.Num<uint16_t>("pathOf", 0));
            slotsGiven.push_back(e.Has("slots") || e.Has("startSlot"));
            enc.handle = e.Num<uint16_t>("handle", 0);
            enc.logicalId = e.Num<uint64_t>("logicalId", 0);
            enc.numSlots = e.Num<uint16_t>("slots", 12);
            enc.startSlot = e.Num<uint16_t>("startSlot", 0);
            enc.processor = e.Bool("processor", true);
            enc.processorHandle = e.Num<uint16_t>("processorHandle", 0);
            enc.processorSasAddress = e.Num<uint64_t>("processorSasAddress", 0);
            enc.processorTarget = e.Num<uint32_t>("processorTarget", 0xFFFFFFFFu);
            defaultDisks_.push_back(e.Num<uint16_t>("disks", 0));
            if (const json *s = e.Get("slotStatus"))
            {
                Obj status(*s, e.Path("slotStatus"));
                for (auto it = s->begin(); it != s->end(); ++it)
                {
                    uint16_t slot = Obj::ToNum<uint16_t>(json(it.key()), status.Path(it.key()));
                    enc.slotStatus[slot] = status.Num<uint32_t>(it.key(), 0);
                }
            }
            enc.processorScsi = ReadScsiFacts(e, "processor");
            enc.processorMapping = ReadMapping(e, "processorMapping");
            e.Finish();
            a_.enclosures.push_back(enc);
        }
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
            if (pathOf[i] != 0)
            {
                for (size_t k = 0; k < i; k++)
                {
                    twin = a_.enclosures[k].handle == pathOf[i] ? &a_.enclosures[k] : twin;
                }
                if (!twin)
                {
                    throw SchemaError(Indexed(path, i) + ".pathOf: no enclosure with handle " +
                                      std::to_string(pathOf[i]) + " before it");
                }
                if (!slotsGiven[i])
                {
                    enc.numSlots = twin->numSlots;
                    enc.startSlot = twin->startSlot;
                }
            }
            if (enc.logicalId == 0)
            {
                enc.logicalId = twin ? twin->logicalId
                                     : kEnclosureIdBase + (uint64_t(a_.number) << 24) + (uint64_t(enc.handle) << 8);
            }
            if (enc.processorSasAddress == 0)
            {
                enc.processorSasAddress = enc.logicalId + (twin ? 0x3F : 0x3E);
            }
        }
    }

    // A disk listed before the one being read, by "enclosure:slot" or by
    // a device handle given to it.
    const Disk *EarlierDisk(const json &ref, const std::string &path)
    {
        const Disk *disk = nullptr;
        if (ref.is_string() && ref.get<std::string>().find(':') != std::string::npos)
        {
            unsigned e, s;
            char extra;
            if (sscanf(ref.get<std::string>().c_str(), "%u:%u%c", &e, &s, &extra) != 2 || e > 0xFFFF || s > 0xFFFF)
            {
                throw SchemaError(path + ": expected \"enclosure:slot\" or a device handle");
            }
            disk = a_.FindDiskAt(static_cast<uint16_t>(e), static_cast<uint16_t>(s));
        }
        else
        {
            uint16_t handle = Obj::ToNum<uint16_t>(ref, path);
            disk = handle ? a_.FindDisk(handle) : nullptr;
        }
        if (!disk)
        {
            throw SchemaError(path + ": no such disk before this one");
        }
        return disk;
    }

    // The enclosure a second path to a drive shows it in by default: the
    // first other enclosure with the logical ID of the drive's own.
    uint16_t OtherPath(const Disk &twin, const std::string &path)
    {
        const Enclosure *own = a_.FindEnclosure(twin.enclosure);
        for (const Enclosure &e : a_.enclosures)
        {
            if (e.handle != own->handle && e.logicalId == own->logicalId)
            {
                return e.handle;
            }
        }
        throw SchemaError(path + ": no other path to enclosure " + std::to_string(own->handle) +
                          " (an enclosure with its pathOf); give the enclosure");
    }

    // A second path's own facts over those of its drive.
    static void MergeFacts(const ScsiFacts &own, ScsiFacts *facts)
    {
        if (own.inquiryData || own.inquiryLength >= 0 || !own.inquiryBytes.empty())
        {
            facts->inquiryData = own.inquiryData;
            facts->inquiry = own.inquiry;
            facts->inquiryLength = own.inquiryLength;
            facts->inquiryBytes = own.inquiryBytes;
        }
        if (own.vpdPagesGiven)
        {
            facts->vpdPagesGiven = true;
            facts->vpdPages = own.vpdPages;
        }
        if (own.designatorsGiven)
        {
            facts->designatorsGiven = true;
            facts->designators = own.designators;
        }
    }

    // RAID Physical Disk page 0's inquiry data: `data` (up to 60 bytes,
    // zeros after), or texts that default to the live ones.
    void ReadRaidInquiry(Obj &d, Disk *disk)
    {
        const json *v = d.Get("raidInquiry");
        if (!v)
        {
            return;
        }
        Obj q(*v, d.Path("raidInquiry"));
        disk->raidInquiryGiven = true;
        disk->raidInquiry.fill(0);
        if (const json *data = q.Get("data"))
        {
            if (q.Has("vendor") || q.Has("product") || q.Has("revision") || q.Has("serial"))
            {
                throw SchemaError(q.Path() + ": data or texts, not both");
            }
            std::vector<uint8_t> bytes = HexData(*data, q.Path("data"), disk->raidInquiry.size());
            std::copy(bytes.begin(), bytes.end(), disk->raidInquiry.begin());
        }
        else
        {
            struct Field
            {
                const char *key;
                const std::string &live;
                size_t at, width;
            } fields[] = {{"vendor", disk->vendor, 0, 8},
                          {"product", disk->product, 8, 16},
                          {"revision", disk->revision, 24, 4},
                          {"serial", disk->serial, 28, 32}};
            for (const Field &f : fields)
            {
                std::string text = q.Str(f.key, f.live);
                if (text.size() > f.width)
                {
                    throw SchemaError(q.Path(f.key) + ": at most " + std::to_string(f.width) + " characters");
                }
                for (size_t k = 0; k < f.width; k++)
                {
                    disk->raidInquiry[f.at + k] = k < text.size() ? static_cast<uint8_t>(text[k]) : ' ';
                }
            }
        }
        q.Finish();
    }

    // What COMPATIBILITY_CHECK answers about the disk: its generic and OEM
    // attributes and, as a candidate, its state.
    void ReadCompatibility(Obj &d, Disk *disk)
    {
        const json *v = d.Get("compatibility");
        if (!v)
        {
            return;
        }
        Obj c(*v, d.Path("compatibility"));
        CompatibilityAnswer &answer = disk->compatibility;
        answer.genericGiven = answer.genericGiven || c.Has("generic");
        answer.genericAttributes = c.Num<uint32_t>("generic", answer.genericAttributes);
        answer.oemGiven = answer.oemGiven || c.Has("oem");
        answer.oemAttributes = c.Num<uint32_t>("oem", answer.oemAttributes);
        if (c.Has("state"))
        {
            static const Name states[] = {{"compatible", 0}, {"not-compatible", 1}};
            answer.stateGiven = true;
            answer.state = static_cast<uint8_t>(c.Enum("state", states, 0));
        }
        c.Finish();
    }

    void ReadDisks()
    {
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
        json list = Array(v, path);
        // "disks": N of an enclosure puts N default disks into its free slots.
        for (size_t e = 0; e < a_.enclosures.size(); e++)
        {
            for (unsigned k = 0; k < defaultDisks_[e]; k++)
            {
                list.push_back(json{{"enclosure", a_.enclosures[e].handle}});
            }
        }
        if (!list.empty() && a_.enclosures.empty())
        {
            Enclosure enc;
            enc.handle = 1;
            enc.numSlots = static_cast<uint16_t>(std::max<size_t>(12, list.size()));
            enc.logicalId = kEnclosureIdBase + (uint64_t(a_.number) << 24) + (uint64_t(enc.handle) << 8);
            enc.processorSasAddress = enc.logicalId + 0x3E;
            a_.enclosures.push_back(enc);
        }
        for (size_t i = 0; i < list.size(); i++)
        {
            Obj d(list[i], Indexed(path, i));
            Disk disk;
            // Another path to a drive listed before: the same drive, with
            // the twin's identity as the defaults of its own.
            const Disk *twin = nullptr;
            if (const json *ref = d.Get("pathOf"))
            {
                twin = EarlierDisk(*ref, d.Path("pathOf"));
            }
            disk.handle = d.Num<uint16_t>("handle", 0);
            disk.enclosure = d.Num<uint16_t>("enclosure", twin ? OtherPath(*twin, d.Path("pathOf"))
                                                                : a_.enclosures.front().handle);
            const Enclosure *enc = a_.FindEnclosure(disk.enclosure);
            if (!enc)
            {
                throw SchemaError(d.Path("enclosure") + ": no enclosure with handle " + std::to_string(disk.enclosure));
            }
            if (d.Has("slot") || twin)
            {
                disk.slot = d.Num<uint16_t>("slot", twin ? twin->slot : 0);
            }
            else
            {
                disk.slot = enc->startSlot;
                while (a_.FindDiskAt(disk.enclosure, disk.slot))
                {
                    disk.slot++;
                }
            }
            std::string protocol = d.Str("protocol", !twin || twin->protocol == Protocol::Sas ? "SAS" : "SATA");
            if (SameText(protocol, "SAS"))
            {
                disk.protocol = Protocol::Sas;
            }
            else if (SameText(protocol, "SATA"))
            {
                disk.protocol = Protocol::Sata;
            }
            else
            {
                throw SchemaError(d.Path("protocol") + ": expected \"SAS\" or \"SATA\"");
            }
            std::string media = d.Str("media", !twin || twin->media == Media::Hdd ? "HDD" : "SSD");
            if (SameText(media, "HDD"))
            {
                disk.media = Media::Hdd;
            }
            else if (SameText(media, "SSD"))
            {
                disk.media = Media::Ssd;
            }
            else
            {
                throw SchemaError(d.Path("media") + ": expected \"HDD\" or \"SSD\"");
            }
            bool ssd = disk.media == Media::Ssd;
            bool sas = disk.protocol == Protocol::Sas;
            disk.blockSize = d.Num<uint32_t>("blockSize", twin ? twin->blockSize : 512);
            if (disk.blockSize == 0)
            {
                throw SchemaError(d.Path("blockSize") + ": must not be 0");
            }
            uint64_t defaultBytes = ssd ? 480103981056ull : 1000204886016ull;
            disk.blocks = d.Num<uint64_t>("blocks", twin ? twin->blocks : defaultBytes / disk.blockSize);
            uint64_t gigabytes = disk.blocks * disk.blockSize / 1000000000ull;
            uint64_t slotKey = (uint64_t(a_.number) << 32) | (uint64_t(disk.enclosure) << 16) | disk.slot;
            disk.sasAddress = d.Num<uint64_t>("sasAddress", kDiskSasAddressBase + (slotKey << 4));
            disk.deviceId = d.Num<uint64_t>("deviceId", twin ? twin->deviceId : kDiskDeviceIdBase + (slotKey << 4));
            std::string product = std::string(ssd ? "TWS" : "TWH") + std::to_string(gigabytes) +
                                  (sas ? "-SAS" : "-SATA");
            disk.vendor = d.Str("vendor", twin ? twin->vendor : sas ? "TARNWELL" : "ATA");
            disk.product = d.Str("product", twin ? twin->product : product);
            disk.revision = d.Str("revision", twin ? twin->revision : ssd ? "S104" : "H210");
            char serial[21];
            snprintf(serial, sizeof serial, "TW%02X%04X%04X", a_.number & 0xFF, disk.enclosure, disk.slot);
            disk.serial = d.Str("serial", twin ? twin->serial : serial);
            disk.ataModel = d.Str("ataModel", twin ? twin->ataModel : sas ? "" : disk.product);
            disk.fru = d.Str("fru", twin ? twin->fru : "");
            if (disk.ataModel.size() > 40 || disk.fru.size() > 12)
            {
                throw SchemaError(d.Path() + ": ataModel or fru too long (40, 12)");
            }
            if (disk.vendor.size() > 8 || disk.product.size() > 16 || disk.revision.size() > 4 ||
                disk.serial.size() > 20)
            {
                throw SchemaError(d.Path() + ": vendor, product, revision or serial too long (8, 16, 4, 20)");
            }
            disk.peripheralType = d.Num<uint8_t>("peripheralType", twin ? twin->peripheralType : 0);
            disk.removable = d.Bool("removable", twin ? twin->removable : false);
            disk.rotationRate = d.Num<uint16_t>("rotationRate", twin ? twin->rotationRate : ssd ? 1 : 7200);
            disk.formFactor = d.Num<uint8_t>("formFactor", twin ? twin->formFactor : ssd ? 3 : 2);
            disk.phy = d.Num<uint8_t>("phy", static_cast<uint8_t>(i % (a_.numPhys ? a_.numPhys : 1)));
            disk.port = d.Num<uint8_t>("port", 0);
            disk.accessStatus = d.Num<uint8_t>("accessStatus", 0);
            disk.piCapable = d.Bool("piCapable", twin ? twin->piCapable : false);
            disk.piEnabled = d.Bool("piEnabled", twin ? twin->piEnabled : false);
            disk.target = d.Num<uint32_t>("target", 0xFFFFFFFFu);
            disk.scsi = ReadScsiFacts(d, "");
            if (twin)
            {
                ScsiFacts own = disk.scsi;
                disk.scsi = twin->scsi;
                MergeFacts(own, &disk.scsi);
                disk.raidInquiryGiven = twin->raidInquiryGiven;
                disk.raidInquiry = twin->raidInquiry;
                disk.compatibility = twin->compatibility;
            }
            ReadRaidInquiry(d, &disk);
            disk.bothPaths = d.Bool("bothPaths", false);
            disk.mapping = ReadMapping(d, "mapping");
            ReadCompatibility(d, &disk);
            d.Finish();
            if (disk.slot < enc->startSlot || disk.slot >= enc->startSlot + enc->numSlots)
            {
                throw SchemaError(Indexed(path, i) + ": slot " + std::to_string(disk.slot) +
                                  " is outside enclosure " + std::to_string(disk.enclosure));
            }
            if (a_.FindDiskAt(disk.enclosure, disk.slot))
            {
                throw SchemaError(Indexed(path, i) + ": slot " + std::to_string(disk.enclosure) + ":" +
                                  std::to_string(disk.slot) + " holds two disks");
            }
            a_.disks.push_back(disk);
        }
    }

    // Expanders the firmware reports among the SAS devices.
    void ReadExpanders()
    {
        const json *v = o_.Get("expanders");
        if (!v)
        {
            return;
        }
        std::string path = o_.Path("expanders");
        const json &list = Array(v, path);
        for (size_t i = 0; i < list.size(); i++)
        {
            Obj e(list[i], Indexed(path, i));
            Expander x;
            x.handle = e.Num<uint16_t>("handle", 0);
            x.enclosure = e.Num<uint16_t>("enclosure", 0);
            if (x.enclosure != 0 && !a_.FindEnclosure(x.enclosure))
            {
                throw SchemaError(e.Path("enclosure") + ": no enclosure with handle " + std::to_string(x.enclosure));
            }
            x.sasAddress = e.Num<uint64_t>("sasAddress", kExpanderSasAddressBase + (uint64_t(a_.number) << 24) +
                                                             (uint64_t(i) << 8));
            x.phy = e.Num<uint8_t>("phy", 0);
            x.port = e.Num<uint8_t>("port", 0);
            e.Finish();
            a_.expanders.push_back(x);
        }
    }

    // Device handles: given ones are kept, the rest are allocated.
    void AllocateDevices()
    {
        Allocator handles(kFirstDeviceHandle, 0xFFFF);
        auto reserve = [&](uint16_t handle, const std::string &what) {
            if (handle == 0)
            {
                return;
            }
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
        for (unsigned h = kFirstDeviceHandle; h < 0xFFFF; h++)
        {
            if (handles.Used(h))
            {
                deviceHandles_.insert(h);
            }
        }
    }

    uint16_t NewVolumeHandle()
    {
        for (unsigned h = kFirstVolumeHandle; h < 0xFFFF; h++)
        {
            if (deviceHandles_.insert(h).second)
            {
                return static_cast<uint16_t>(h);
            }
        }
        throw SchemaError("no free volume handle left");
    }

    // A disk named by "enclosure:slot" or by its device handle.
    Disk &DiskRef(const json &ref, const std::string &path)
    {
        Disk *disk = nullptr;
        if (ref.is_string())
        {
            unsigned e, s;
            char extra;
            std::string text = ref.get<std::string>();
            if (sscanf(text.c_str(), "%u:%u%c", &e, &s, &extra) != 2 || e > 0xFFFF || s > 0xFFFF)
            {
                throw SchemaError(path + ": expected \"enclosure:slot\" or a device handle");
            }
            const Disk *found = a_.FindDiskAt(static_cast<uint16_t>(e), static_cast<uint16_t>(s));
            disk = found ? a_.FindDisk(found->handle) : nullptr;
        }
        else
        {
            disk = a_.FindDisk(Obj::ToNum<uint16_t>(ref, path));
        }
        if (!disk)
        {
            throw SchemaError(path + ": no such disk");
        }
        if (!claimed_.insert(disk->handle).second)
        {
            throw SchemaError(path + ": the disk is already a member or a hot spare");
        }
        return *disk;
    }

    void ReservePhysDiskNumber(const json &entry, const std::string &path)
    {
        if (entry.is_object() && entry.contains("number"))
        {
            unsigned n = Obj::ToNum<uint8_t>(entry["number"], path + ".number");
            if (n == 0xFF || numbers_.Used(n))
            {
                throw SchemaError(path + ".number: physical disk number reserved or given twice");
            }
            numbers_.Reserve(n);
        }
    }

    PhysDisk ReadPhysDisk(const json &entry, const std::string &path, uint8_t defaultState, uint8_t defaultPool)
    {
        PhysDisk pd;
        json object = entry.is_object() ? entry : json{{"disk", entry}};
        Obj m(object, path);
        const json *ref = m.Get("disk");
        if (!ref)
        {
            throw SchemaError(path + ": names no disk");
        }
        pd.devHandle = DiskRef(*ref, m.Path("disk")).handle;
        pd.number = m.Has("number") ? m.Num<uint8_t>("number", 0)
                                    : static_cast<uint8_t>(numbers_.Take("physical disk number"));
        pd.state = static_cast<uint8_t>(m.Enum("state", kPhysDiskStates, defaultState));
        pd.offlineReason = static_cast<uint8_t>(m.Enum("offlineReason", kOfflineReasons, 0));
        pd.incompatibleReason = static_cast<uint8_t>(m.Enum("incompatibleReason", kIncompatibleReasons, 0));
        pd.statusFlags = m.Num<uint32_t>("statusFlags", 0);
        pd.hotSparePool = m.Num<uint8_t>("pool", defaultPool);
        if (object.contains("map"))
        {
            lastMap_ = m.Num<uint8_t>("map", 0);
            hasMap_ = true;
        }
        else
        {
            hasMap_ = false;
        }
        m.Finish();
        return pd;
    }

    void ReadVolumes()
    {
        const json *v = o_.Get("volumes");
        std::string path = o_.Path("volumes");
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
            const json &list = Array(spares, o_.Path("hotSpares"));
            for (size_t i = 0; i < list.size(); i++)
            {
                ReservePhysDiskNumber(list[i], Indexed(o_.Path("hotSpares"), i));
            }
        }
        if (!v)
        {
            return;
        }
        const json &list = *v;
        for (size_t i = 0; i < list.size(); i++)
        {
            std::string vpath = Indexed(path, i);
            Obj o(list[i], vpath);
            Volume vol;
            vol.handle = o.Num<uint16_t>("handle", 0);
            if (vol.handle == 0)
            {
                vol.handle = NewVolumeHandle();
            }
            vol.type = static_cast<uint8_t>(o.Enum("type", kVolumeTypes, kTypeRaid1));
            vol.state = static_cast<uint8_t>(o.Enum("state", kVolumeStates, 5));
            vol.inactiveStatus = o.Num<uint8_t>("inactiveStatus", 0);
            uint32_t flags = vol.inactiveStatus ? kVolumeInactive : kVolumeEnabled;
            flags |= vol.state == 2 ? kVolumeInitInProgress : kVolumeInitComplete;
            vol.statusFlags = o.Num<uint32_t>("statusFlags", flags);
            vol.settings = o.Num<uint16_t>("settings", 0);
            vol.hotSparePool = o.Num<uint8_t>("hotSparePool", kHotSparePool0);
            vol.stripeSize = o.Num<uint32_t>("stripeSize", 128);
            vol.resyncRate = o.Num<uint8_t>("resyncRate", 0);
            vol.dataScrubDuration = o.Num<uint16_t>("dataScrubDuration", 0);
            vol.name = o.Str("name", "");
            if (vol.name.size() > 16)
            {
                throw SchemaError(o.Path("name") + ": at most 16 characters");
            }
            vol.wwid = o.Num<uint64_t>("wwid", VolumeWwid(a_.number, vol.handle));
            vol.target = o.Num<uint32_t>("target", 0xFFFFFFFFu);
            const json *members = o.Get("members");
            if (!members || !members->is_array() || members->empty())
            {
                throw SchemaError(o.Path("members") + ": a volume needs a list of member disks");
            }
            uint8_t memberState = vol.state == 5 ? 7 : 3;
            std::vector<const Disk *> disks;
            for (size_t k = 0; k < members->size(); k++)
            {
                PhysDisk pd = ReadPhysDisk((*members)[k], Indexed(o.Path("members"), k), memberState, 0);
                if (vol.statusFlags & kVolumeInactive)
                {
                    pd.statusFlags |= kPhysDiskInactiveMember;
                }
                VolumeMember member;
                member.physDiskNum = pd.number;
                member.map = hasMap_ ? lastMap_
                                     : static_cast<uint8_t>(vol.type == kTypeRaid1 ? (k == 0 ? 0x01 : 0x02) : k);
                vol.members.push_back(member);
                a_.physDisks.push_back(pd);
                disks.push_back(a_.FindDisk(pd.devHandle));
            }
            vol.maxLba = o.Num<uint64_t>("maxLba", LargestMaxLba(a_, vol.type, disks));
            vol.piEnabled = o.Bool("piEnabled", false);
            if (const json *op = o.Get("operation"))
            {
                vol.operation = ReadOperation(*op, o.Path("operation"), vol);
            }
            vol.activeConfig = o.Bool("activeConfig", true);
            if (!vol.activeConfig && !(vol.statusFlags & kVolumeInactive) && vol.inactiveStatus == 0)
            {
                throw SchemaError(o.Path("activeConfig") + ": only an inactive volume stands outside the active "
                                                           "configuration");
            }
            vol.mapping = ReadMapping(o, "mapping");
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
            a_.physDisks.push_back(ReadPhysDisk((*v)[i], Indexed(path, i), kPdStateHotSpare, kHotSparePool0));
        }
    }

    // Operating-system addresses, one per disk, processor and volume:
    // bus × 256 + target, so bus 0 fills first and a larger topology goes
    // on to bus 1 and beyond.
    void AllocateTargets()
    {
        Allocator targets(0, kTargetAddresses);
        auto reserve = [&](uint32_t t) {
            if (t != 0xFFFFFFFFu)
            {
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

    BootDevice ReadBootDevice(const json &j, const std::string &path)
    {
        BootDevice dev;
        Obj b(j, path);
        if (b.Has("form"))
        {
            dev.form = b.Num<uint8_t>("form", 0);
            std::string hex = b.Str("device", "");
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
                wwid = vol->wwid;
            }
            dev.form = 0x05;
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
            dev.device[16] = static_cast<uint8_t>(slot);
            dev.device[17] = static_cast<uint8_t>(slot >> 8);
        }
        b.Finish();
        return dev;
    }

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
        a_.bootNvram = a_.bootCurrent;
        if (const json *v = o_.Get("bootNvram"))
        {
            a_.bootNvram = ReadBootSelection(*v, o_.Path("bootNvram"));
        }
    }

    void ReadLog()
    {
        const json *v = o_.Get("log");
        uint16_t sequence = 1;
        if (v)
        {
            std::string path = o_.Path("log");
            const json &list = Array(v, path);
            for (size_t i = 0; i < list.size(); i++)
            {
                Obj e(list[i], Indexed(path, i));
                LogEntry entry;
                entry.timeStamp = e.Num<uint64_t>("timeStamp", 0);
                entry.sequence = e.Num<uint16_t>("sequence", sequence);
                entry.qualifier = e.Num<uint16_t>("qualifier", 0);
                entry.data = LogData(e.Str("data", ""), e.Path("data"));
                e.Finish();
                sequence = static_cast<uint16_t>(entry.sequence + 1);
                a_.log.push_back(entry);
            }
        }
        a_.nextLogSequence = o_.Num<uint16_t>("nextLogSequence", sequence);
    }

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
        for (const Disk &disk : a_.disks)
        {
            if (disk.handle == 0xFFFF || a_.FindProcessor(disk.handle) || a_.FindExpander(disk.handle))
            {
                throw SchemaError(o_.Path() + ": device handle " + std::to_string(disk.handle) + " used twice");
            }
        }
    }

    Obj o_;
    Adapter &a_;
    bool ir_ = true;
    std::set<unsigned> deviceHandles_;  // every device handle taken so far
    std::vector<unsigned> defaultDisks_;  // per enclosure: default disks asked for
    Allocator numbers_{0, 0xFF};
    std::set<uint16_t> claimed_;
    uint8_t lastMap_ = 0;
    bool hasMap_ = false;
};

ojson PhysDiskJson(const Adapter &a, const PhysDisk &pd)
{
    ojson j;
    const Disk *disk = a.FindDisk(pd.devHandle);
    j["disk"] = disk ? ojson(std::to_string(disk->enclosure) + ":" + std::to_string(disk->slot)) : ojson(pd.devHandle);
    j["number"] = pd.number;
    j["state"] = NameOfO(kPhysDiskStates, pd.state);
    j["offlineReason"] = NameOfO(kOfflineReasons, pd.offlineReason);
    j["incompatibleReason"] = NameOfO(kIncompatibleReasons, pd.incompatibleReason);
    j["statusFlags"] = Hex(pd.statusFlags, 8);
    j["pool"] = pd.hotSparePool;
    return j;
}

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

ojson AdapterJson(const Adapter &a)
{
    ojson j;
    j["node"] = a.node;
    j["number"] = a.number;
    j["pci"] = SectionJson(kPciFields, a);
    j["driver"] = SectionJson(kDriverFields, a);
    j["firmware"] = SectionJson(kFirmwareFields, a);
    j["settings"] = SectionJson(kSettingsFields, a);
    j["rates"] = SectionJson(kRateFields, a.rates);
    j["raid"] = SectionJson(kRaidFields, a.raid);
    ojson encs = ojson::array();
    for (const Enclosure &e : a.enclosures)
    {
        ojson status = ojson::object();
        for (const auto &s : e.slotStatus)
        {
            if (s.second)
            {
                status[std::to_string(s.first)] = Hex(s.second, 8);
            }
        }
        ojson je = {{"handle", e.handle}, {"logicalId", Hex(e.logicalId, 16)}, {"slots", e.numSlots},
                   {"startSlot", e.startSlot}, {"processor", e.processor}};
        if (e.processor)
        {
            je["processorHandle"] = e.processorHandle;
            je["processorSasAddress"] = Hex(e.processorSasAddress, 16);
            je["processorTarget"] = e.processorTarget;
        }
        je["slotStatus"] = status;
        ScsiFactsJson(&je, e.processorScsi, "processor");
        MappingJson(&je, e.processorMapping, "processorMapping");
        encs.push_back(je);
    }
    j["enclosures"] = encs;
    ojson disks = ojson::array();
    for (const Disk &d : a.disks)
    {
        disks.push_back({{"handle", d.handle},
                         {"enclosure", d.enclosure},
                         {"slot", d.slot},
                         {"protocol", d.protocol == Protocol::Sas ? "SAS" : "SATA"},
                         {"media", d.media == Media::Hdd ? "HDD" : "SSD"},
                         {"blocks", d.blocks},
                         {"blockSize", d.blockSize},
                         {"sasAddress", Hex(d.sasAddress, 16)},
                         {"deviceId", Hex(d.deviceId, 16)},
                         {"vendor", TextJson(d.vendor)},
                         {"product", TextJson(d.product)},
                         {"revision", TextJson(d.revision)},
                         {"serial", TextJson(d.serial)},
                         {"ataModel", TextJson(d.ataModel)},
                         {"fru", TextJson(d.fru)},
                         {"peripheralType", d.peripheralType},
                         {"removable", d.removable},
                         {"rotationRate", d.rotationRate},
                         {"formFactor", d.formFactor},
                         {"phy", d.phy},
                         {"port", d.port},
                         {"accessStatus", d.accessStatus},
                         {"piCapable", d.piCapable},
                         {"piEnabled", d.piEnabled},
                         {"target", d.target}});
        ojson &jd = disks.back();
        ScsiFactsJson(&jd, d.scsi, "");
        if (d.raidInquiryGiven)
        {
            jd["raidInquiry"] = {{"data", HexBytes(d.raidInquiry.data(), d.raidInquiry.size())}};
        }
        if (d.bothPaths)
        {
            jd["bothPaths"] = true;
        }
        MappingJson(&jd, d.mapping, "mapping");
        const CompatibilityAnswer &c = d.compatibility;
        if (c.genericGiven || c.oemGiven || c.stateGiven)
        {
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
            jd["compatibility"] = jc;
        }
    }
    j["disks"] = disks;
    if (!a.expanders.empty())
    {
        ojson xs = ojson::array();
        for (const Expander &x : a.expanders)
        {
            xs.push_back({{"handle", x.handle},
                          {"sasAddress", Hex(x.sasAddress, 16)},
                          {"enclosure", x.enclosure},
                          {"phy", x.phy},
                          {"port", x.port}});
        }
        j["expanders"] = xs;
    }
    ojson vols = ojson::array();
    for (const Volume &v : a.volumes)
    {
        ojson members = ojson::array();
        for (const VolumeMember &m : v.members)
        {
            const PhysDisk *pd = a.FindPhysDisk(m.physDiskNum);
            ojson jm = pd ? PhysDiskJson(a, *pd) : ojson{{"number", m.physDiskNum}};
            jm["map"] = m.map;
            members.push_back(jm);
        }
        vols.push_back({{"handle", v.handle},
                        {"type", NameOfO(kVolumeTypes, v.type)},
                        {"state", NameOfO(kVolumeStates, v.state)},
                        {"statusFlags", Hex(v.statusFlags, 8)},
                        {"inactiveStatus", v.inactiveStatus},
                        {"settings", Hex(v.settings, 4)},
                        {"hotSparePool", v.hotSparePool},
                        {"maxLba", v.maxLba},
                        {"stripeSize", v.stripeSize},
                        {"resyncRate", v.resyncRate},
                        {"dataScrubDuration", v.dataScrubDuration},
                        {"name", TextJson(v.name)},
                        {"wwid", Hex(v.wwid, 16)},
                        {"target", v.target},
                        {"members", members}});
        vols.back()["piEnabled"] = v.piEnabled;
        if (v.operation.kind != Operation::None)
        {
            vols.back()["operation"] = {{"kind", NameOfO(kOperations, unsigned(v.operation.kind))},
                                        {"total", v.operation.total},
                                        {"remaining", v.operation.remaining},
                                        {"started", v.operation.started}};
        }
        if (!v.activeConfig)
        {
            vols.back()["activeConfig"] = false;
        }
        MappingJson(&vols.back(), v.mapping, "mapping");
    }
    j["volumes"] = vols;
    ojson spares = ojson::array();
    for (const PhysDisk &pd : a.physDisks)
    {
        if (!a.VolumeOfPhysDisk(pd.number))
        {
            spares.push_back(PhysDiskJson(a, pd));
        }
    }
    j["hotSpares"] = spares;
    j["boot"] = BootSelectionJson(a.bootCurrent);
    j["bootNvram"] = BootSelectionJson(a.bootNvram);
    ojson log = ojson::array();
    for (const LogEntry &e : a.log)
    {
        log.push_back({{"timeStamp", e.timeStamp},
                       {"sequence", e.sequence},
                       {"qualifier", Hex(e.qualifier, 4)},
                       {"data", HexBytes(e.data.data(), e.data.size())}});
    }
    j["log"] = log;
    j["nextLogSequence"] = a.nextLogSequence;
    return j;
}

}  // namespace

bool ModelFromJson(const json &doc, Model *model, std::string *error)
{
    Model m;
    try
    {
        Obj top(doc, "");
        m.description = top.Str("description", "");
        m.clock = top.Num<uint64_t>("clock", 0);
        if (const json *t = top.Get("serviceTime"))
        {
            Obj st(*t, "serviceTime");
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
        std::map<std::string, unsigned> nextNumber;
        if (const json *list = top.Get("adapters"))
        {
            const json &adapters = Array(list, "adapters");
            for (size_t i = 0; i < adapters.size(); i++)
            {
                Adapter adapter;
                AdapterReader(adapters[i], Indexed("adapters", i), &adapter).Read(i, nextNumber);
                if (m.FindAdapter(adapter.node, adapter.number))
                {
                    throw SchemaError(Indexed("adapters", i) + ": adapter " + std::to_string(adapter.number) +
                                      " appears twice on " + adapter.node);
                }
                nextNumber[adapter.node] = std::max(nextNumber[adapter.node], adapter.number + 1);
                m.adapters.push_back(std::move(adapter));
            }
        }
        if (const json *nodes = top.Get("nodes"))
        {
            const json &list = Array(nodes, "nodes");
            for (size_t i = 0; i < list.size(); i++)
            {
                if (!list[i].is_string() || !IsControlNodePath(list[i].get<std::string>()))
                {
                    throw SchemaError(Indexed("nodes", i) + ": expected a control node path");
                }
                if (!m.HasNode(list[i].get<std::string>()))
                {
                    m.nodes.push_back(list[i].get<std::string>());
                }
            }
        }
        for (Adapter &a : m.adapters)
        {
            ReconcileOperations(&a, m.clock);
        }
        for (const Adapter &a : m.adapters)
        {
            if (!m.HasNode(a.node))
            {
                m.nodes.push_back(a.node);
            }
        }
        if (const json *faults = top.Get("faults"))
        {
            std::string faultError;
            if (!FaultsFromJson(*faults, "faults", &m.faults, &faultError))
            {
                throw SchemaError(faultError);
            }
        }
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

ojson ModelToJson(const Model &model)
{
    ojson j;
    j["description"] = TextJson(model.description);
    j["clock"] = model.clock;
    ojson times = ojson::object();
    for (const auto &t : model.serviceTimes.seconds)
    {
        times[t.first] = t.second;
    }
    j["serviceTime"] = times;
    j["nodes"] = model.nodes;
    ojson adapters = ojson::array();
    for (const Adapter &a : model.adapters)
    {
        adapters.push_back(AdapterJson(a));
    }
    j["adapters"] = adapters;
    j["faults"] = FaultsToJson(model.faults);
    return j;
}

bool ModelFromText(const std::string &text, Model *model, std::string *error)
{
    json doc;
    if (!ParseJsonText(text, &doc, error))
    {
        return false;
    }
    return ModelFromJson(doc, model, error);
}

// The field list of the section with that key among these, or empty.
template <typename... Records>
std::string SectionDocOf(const std::string &key, const FieldSection<Records> &...sections)
{
    std::string doc;
    ((key == sections.key ? (void)(doc = SectionDoc(sections)) : (void)0), ...);
    return doc;
}

std::string AdapterSectionFields(const std::string &key)
{
    return SectionDocOf(key, kPciFields, kDriverFields, kFirmwareFields, kSettingsFields, kRateFields, kRaidFields);
}

std::string ModelToText(const Model &model)
{
    return ModelToJson(model).dump(2) + "\n";
}

}  // namespace qevsim
