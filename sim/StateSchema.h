// The state file's schema: the objects of a state document as they are
// read (each field taken once, a field nobody takes refused with its path)
// and the field rows that drive reading, writing and the documentation
// alike. Used by the state reader and writer (StateJson.cpp).
//
// A record's rows list its fields in the order the complete form writes
// them. Each row gives how the field stands in the file, its default (a
// constant, a named function of what the record holds already and of the
// adapter read so far, or the value of the device it is another path to),
// and what sim/README.md says of it. A part row reads and writes a field
// that is an object or a list of its own through its own functions.
#ifndef QEVSIM_STATE_SCHEMA_H
#define QEVSIM_STATE_SCHEMA_H

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

#include "JsonNumber.h"
#include "Model.h"
#include "Text.h"

namespace qevsim {
namespace schema {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

struct SchemaError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct Name
{
    const char *text;
    unsigned value;
};

// A list of names a field takes, with the values they stand for.
struct NameList
{
    const Name *first;
    size_t count;

    const Name *begin() const { return first; }
    const Name *end() const { return first + count; }
};

template <size_t N>
constexpr NameList NamesOf(const Name (&names)[N])
{
    return NameList{names, N};
}

inline bool SameText(const std::string &a, const char *b)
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

inline ojson NameOfO(const NameList &names, unsigned value)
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

template <size_t N>
ojson NameOfO(const Name (&names)[N], unsigned value)
{
    return NameOfO(NamesOf(names), value);
}

inline std::string VersionText(uint32_t version)
{
    char text[24];
    snprintf(text, sizeof text, "%u.%u.%u.%u", version >> 24, (version >> 16) & 0xFF,
             (version >> 8) & 0xFF, version & 0xFF);
    return text;
}

// Whether the bytes are valid UTF-8 (no overlong form, no surrogate, no
// code point above U+10FFFF).
inline bool IsUtf8(const std::string &text)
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
inline ojson TextJson(const std::string &text)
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
        return Enum(key, NamesOf(names), def, max);
    }

    unsigned Enum(const std::string &key, const NameList &names, unsigned def, unsigned max = 255)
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

inline const json &Array(const json *v, const std::string &path)
{
    if (!v->is_array())
    {
        throw SchemaError(path + ": expected a list");
    }
    return *v;
}

inline std::string Indexed(const std::string &path, size_t i)
{
    return path + "[" + std::to_string(i) + "]";
}
// ------------------------------------------------------------------------
// Field rows.

// How a field stands in the file: a decimal number, hexadecimal digits
// (the complete form's spelling; either is read), a version text
// ("17.0.1.0", or a number), a text, true or false, one of a list of
// names (or the number it stands for), or a part with functions of its own.
enum class FieldForm
{
    Decimal,
    Hex,
    Version,
    Text,
    Bool,
    Named,
    Part
};

// The state of reading one adapter: identities allocated and taken so far.
// The reader's own; the rows' functions use it.
struct Reading;

// What a row's functions see besides the record: the reading of its
// adapter, the adapter read so far, the record's place in its list, the
// record it is another path to (pathOf), and the record it belongs to (a
// member's volume). Writing, there is no reading.
template <typename Record>
struct Context
{
    Reading *reading;
    const Adapter *adapter;
    size_t position;
    const Record *twin;
    const void *owner;
    std::string path;   // the record's own path in the document
};

template <typename Record>
using FieldMember = std::variant<uint8_t Record::*, uint16_t Record::*, uint32_t Record::*, uint64_t Record::*,
                                 std::string Record::*, bool Record::*, Protocol Record::*, Media Record::*,
                                 Operation Record::*>;

template <typename Record>
struct FieldRow
{
    using Ctx = Context<Record>;

    const char *name = nullptr;
    FieldMember<Record> member{};
    FieldForm form = FieldForm::Decimal;
    int digits = 0;            // hexadecimal digits written
    uint64_t max = 0;          // the largest value; a text's most bytes (0: any)
    uint64_t value = 0;        // the constant default
    const char *text = "";     // a text's constant default
    NameList names{nullptr, 0};
    // A computed default, from the record's fields settled before and the
    // context (run only when the field is left out).
    uint64_t (*number)(const Ctx &, const Record &) = nullptr;
    std::string (*textOf)(const Ctx &, const Record &) = nullptr;
    // A part's reading and writing (either may be absent: a field only
    // read, or only documented here and read by the list's reader).
    void (*read)(Obj &, const Ctx &, Record &) = nullptr;
    void (*write)(ojson &, const Ctx &, const Record &) = nullptr;
    // Refuses a settled value that the record cannot hold.
    void (*check)(const Ctx &, const Record &, const std::string &path) = nullptr;
    // Written only when this holds (null: always).
    bool (*written)(const Record &) = nullptr;
    // Set when the field is given; it is written only then.
    bool Record::*given = nullptr;
    bool inherits = false;     // another path's default: the twin's value
    bool late = false;         // settled after the record's other fields and the list's allocations
    const char *note = nullptr;  // the README's words after the default
    const char *doc = nullptr;   // ... or in place of it
    const char *meaning = "";    // the README's meaning of the field
    std::string (*describe)() = nullptr;  // ... when it is made of rows of its own

    constexpr FieldRow Note(const char *n) const { FieldRow r = *this; r.note = n; return r; }
    constexpr FieldRow Doc(const char *d) const { FieldRow r = *this; r.doc = d; return r; }
    constexpr FieldRow Means(const char *m) const { FieldRow r = *this; r.meaning = m; return r; }
    constexpr FieldRow Described(std::string (*d)()) const { FieldRow r = *this; r.describe = d; return r; }
    constexpr FieldRow Inherited() const { FieldRow r = *this; r.inherits = true; return r; }
    constexpr FieldRow Late() const { FieldRow r = *this; r.late = true; return r; }
    constexpr FieldRow Checked(void (*c)(const Ctx &, const Record &, const std::string &)) const
    {
        FieldRow r = *this;
        r.check = c;
        return r;
    }
    constexpr FieldRow WrittenWhen(bool (*w)(const Record &)) const { FieldRow r = *this; r.written = w; return r; }
    constexpr FieldRow Given(bool Record::*g) const { FieldRow r = *this; r.given = g; return r; }
    constexpr FieldRow Computed(uint64_t (*n)(const Ctx &, const Record &)) const
    {
        FieldRow r = *this;
        r.number = n;
        return r;
    }
    constexpr FieldRow ComputedText(std::string (*t)(const Ctx &, const Record &)) const
    {
        FieldRow r = *this;
        r.textOf = t;
        return r;
    }
    constexpr bool Deferred() const { return form == FieldForm::Part || number || textOf; }
};

// A record's rows: constant data (the state is read as the preload library
// starts, before any other initialisation need have run).
template <typename Record>
struct FieldSection
{
    const char *key;
    const char *lead;    // the README's words before a flat section's field list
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
constexpr FieldRow<Record> Field(const char *name, Member Record::*member, FieldForm form, uint64_t max,
                                 uint64_t value)
{
    FieldRow<Record> row{name, FieldMember<Record>(member), form};
    row.max = max;
    row.value = value;
    return row;
}

constexpr uint64_t k8 = 0xFF, k16 = 0xFFFF, k32 = 0xFFFFFFFF, k64 = ~0ull;

template <typename Record, typename Member>
constexpr FieldRow<Record> Decimal(const char *name, Member Record::*member, uint64_t value = 0)
{
    return Field(name, member, FieldForm::Decimal, uint64_t(std::numeric_limits<Member>::max()), value);
}

template <typename Record, typename Member>
constexpr FieldRow<Record> HexField(const char *name, Member Record::*member, uint64_t value = 0)
{
    FieldRow<Record> row =
        Field(name, member, FieldForm::Hex, uint64_t(std::numeric_limits<Member>::max()), value);
    row.digits = int(2 * sizeof(Member));
    return row;
}

// A number of a wider member than the field takes, or written with fewer
// digits than its member holds.
template <typename Record, typename Member>
constexpr FieldRow<Record> Bounded(const char *name, Member Record::*member, FieldForm form, int digits,
                                   uint64_t max, uint64_t value)
{
    FieldRow<Record> row = Field(name, member, form, max, value);
    row.digits = digits;
    return row;
}

template <typename Record>
constexpr FieldRow<Record> TextField(const char *name, std::string Record::*member, size_t most,
                                     const char *value = "")
{
    FieldRow<Record> row = Field(name, member, FieldForm::Text, most, 0);
    row.text = value;
    return row;
}

template <typename Record>
constexpr FieldRow<Record> BoolField(const char *name, bool Record::*member, bool value)
{
    return Field(name, member, FieldForm::Bool, 1, value ? 1 : 0);
}

template <typename Record, typename Member>
constexpr FieldRow<Record> NamedField(const char *name, Member Record::*member, NameList names, uint64_t max,
                                      uint64_t value)
{
    FieldRow<Record> row = Field(name, member, FieldForm::Named, max, value);
    row.names = names;
    return row;
}

template <typename Record>
constexpr FieldRow<Record> Part(const char *name, void (*read)(Obj &, const Context<Record> &, Record &),
                                void (*write)(ojson &, const Context<Record> &, const Record &))
{
    FieldRow<Record> row;
    row.name = name;
    row.form = FieldForm::Part;
    row.read = read;
    row.write = write;
    return row;
}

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

template <typename Record>
void CopyValue(const FieldRow<Record> &row, const Record &from, Record &to)
{
    std::visit([&](auto member) { to.*member = from.*member; }, row.member);
}

// One field settled: its default (the twin's, computed or constant), then
// what the object gives, then the row's check.
template <typename Record>
void Settle(Obj &o, const FieldRow<Record> &row, const Context<Record> &c, Record &r)
{
    if (row.form == FieldForm::Part)
    {
        if (row.read)
        {
            row.read(o, c, r);
        }
    }
    else
    {
        const bool given = o.Has(row.name);
        if (row.given)
        {
            r.*row.given = given;
        }
        if (row.inherits && c.twin)
        {
            CopyValue(row, *c.twin, r);
        }
        else if (!given)
        {
            if (row.number)
            {
                SetValue(row, r, row.number(c, r), std::string());
            }
            else if (row.textOf)
            {
                SetValue(row, r, 0, row.textOf(c, r));
            }
            else
            {
                SetValue(row, r, row.value, row.text);
            }
        }
        if (given)
        {
            switch (row.form)
            {
            case FieldForm::Decimal:
            case FieldForm::Hex:
                SetValue(row, r, o.Bounded(row.name, 0, row.max), std::string());
                break;
            case FieldForm::Version:
                SetValue(row, r, o.Version(row.name, 0), std::string());
                break;
            case FieldForm::Text:
            {
                const std::string text = o.Str(row.name, std::string());
                if (row.max && text.size() > row.max)
                {
                    throw SchemaError(o.Path(row.name) + ": at most " + std::to_string(row.max) + " characters");
                }
                SetValue(row, r, 0, text);
                break;
            }
            case FieldForm::Bool:
                SetValue(row, r, o.Bool(row.name, false) ? 1 : 0, std::string());
                break;
            case FieldForm::Named:
                SetValue(row, r, o.Enum(row.name, row.names, 0, unsigned(row.max)), std::string());
                break;
            case FieldForm::Part:
                break;
            }
        }
    }
    if (row.check)
    {
        row.check(c, r, o.Path(row.name));
    }
}

// The record's fields from its object. Early: the fields with a constant
// or inherited default first, then those computed from them and the parts,
// each in the rows' order; late: the rows marked late, once the caller has
// settled what they depend on.
enum class Stage
{
    Early,
    Late
};

template <typename Record>
void ReadRecord(Obj &o, const FieldSection<Record> &section, const Context<Record> &c, Record &r, Stage stage)
{
    if (stage == Stage::Late)
    {
        for (const FieldRow<Record> *row = section.begin; row != section.end(); row++)
        {
            if (row->late)
            {
                Settle(o, *row, c, r);
            }
        }
        return;
    }
    for (const FieldRow<Record> *row = section.begin; row != section.end(); row++)
    {
        if (!row->late && !row->Deferred())
        {
            Settle(o, *row, c, r);
        }
    }
    for (const FieldRow<Record> *row = section.begin; row != section.end(); row++)
    {
        if (!row->late && row->Deferred())
        {
            Settle(o, *row, c, r);
        }
    }
}

// The record's object of the complete form: its fields in the rows' order.
template <typename Record>
ojson WriteRecord(const FieldSection<Record> &section, const Context<Record> &c, const Record &r)
{
    ojson j = ojson::object();
    for (const FieldRow<Record> *row = section.begin; row != section.end(); row++)
    {
        if ((row->given && !(r.*row->given)) || (row->written && !row->written(r)))
        {
            continue;
        }
        switch (row->form)
        {
        case FieldForm::Decimal:
            j[row->name] = GetValue(*row, r);
            break;
        case FieldForm::Hex:
            j[row->name] = Hex(GetValue(*row, r), row->digits);
            break;
        case FieldForm::Version:
            j[row->name] = VersionText(static_cast<uint32_t>(GetValue(*row, r)));
            break;
        case FieldForm::Text:
            j[row->name] = TextJson(r.*std::get<std::string Record::*>(row->member));
            break;
        case FieldForm::Bool:
            j[row->name] = GetValue(*row, r) != 0;
            break;
        case FieldForm::Named:
            j[row->name] = NameOfO(row->names, unsigned(GetValue(*row, r)));
            break;
        case FieldForm::Part:
            if (row->write)
            {
                row->write(j, c, r);
            }
            break;
        }
    }
    return j;
}

// A field's default as sim/README.md states it: the row's words in place
// of it, or the value itself (in the README's spelling) and the row's note.
template <typename Record>
std::string DefaultDoc(const FieldRow<Record> &row)
{
    if (row.doc)
    {
        return row.doc;
    }
    const std::string note = row.note ? row.note : "";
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
    case FieldForm::Bool:
        value = row.value ? "true" : "false";
        break;
    case FieldForm::Named:
        value = "\"" + NameOfO(row.names, unsigned(row.value)).template get<std::string>() + "\"";
        break;
    case FieldForm::Part:
        break;
    }
    if (value.empty())
    {
        return note;
    }
    return note.empty() ? value : value + " " + note;
}

// A flat section's field list as sim/README.md gives it in one line.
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

// A record's fields as sim/README.md tables them.
template <typename Record>
std::string SectionTable(const FieldSection<Record> &section)
{
    std::string text = "| Field | Default | Meaning |\n|---|---|---|\n";
    for (const FieldRow<Record> *row = section.begin; row != section.end(); row++)
    {
        const std::string def = DefaultDoc(*row);
        text += "| `" + std::string(row->name) + "` |" + (def.empty() ? "" : " " + def) + " | " +
                (row->describe ? row->describe() : std::string(row->meaning)) + " |\n";
    }
    return text;
}

}  // namespace schema
}  // namespace qevsim

#endif
