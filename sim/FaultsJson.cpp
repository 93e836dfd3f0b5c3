/*
 * Turns fault rules from JSON into FaultRule records and back. A list is read element by element:
 * ReadRule walks the keys of one object, small helpers check and convert each value, and a bad
 * value throws RuleError with the path of the value at fault. The two public readers turn that
 * into false and a line of text, and fill the caller's rule or list only once the whole input has
 * been accepted. Writing goes the other way and uses the same field table and FaultFieldsOf, so
 * both directions agree on names. A change to a key, a range or a buffer name therefore has to be
 * made on both sides.
 */
#include "FaultsJson.h"

#include <cctype>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "Faults.h"
#include "JsonNumber.h"
#include "Model.h"
#include "Text.h"
#include "Trace.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"

using nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace qevsim {

namespace {

// Carries a complete message, path included. It is a type of its own so that FaultRuleFromJson can
// tell it from the JSON library's exceptions, which do not know the path.
struct RuleError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A match field: its largest value and how the complete form writes it
// (hexadecimal digits, 0 for decimal).
struct FieldSpec
{
    const char *name;
    uint64_t max;
    int hexDigits;
};

// Reading takes the upper bound from here and writing takes the number of digits. A match field
// that FaultFieldsOf offers also needs an entry here, or ReadRule will not recognise its key and
// refuses the rule.
const FieldSpec kFieldSpecs[] = {
    {"adapter", 254, 0},        {"function", 0xFF, 2},      {"action", 0xFF, 2},
    {"pageType", 0xFF, 2},      {"pageNumber", 0xFF, 0},    {"extType", 0xFF, 2},
    {"address", 0xFFFFFFFF, 8}, {"image", 0xFF, 2},         {"offset", 0xFFFFFFFF, 8},
    {"size", 0xFFFFFFFF, 8},    {"volume", 0xFFFF, 4},      {"physDisk", 0xFF, 0},
    {"word", 0xFFFFFFFF, 8},    {"handle", 0xFFFF, 4},      {"opcode", 0xFF, 2},
    {"command", 0xFF, 2},       {"enclosure", 0xFFFF, 0},   {"slot", 0xFFFF, 0},
    {"addressForm", 0xF, 0},
};

// Null means that the key is not a match field, and ReadRule then goes on to try it as a window or
// effect key. An effect key must therefore never share a name with an entry of the table.
const FieldSpec *SpecOf(const std::string &name)
{
    for (const FieldSpec &s : kFieldSpecs)
    {
        if (name == s.name)
        {
            return &s;
        }
    }
    return nullptr;
}

// Extends the path by one step: "faults[2]" and "scope" give "faults[2].scope".
std::string Field(const std::string &path, const std::string &key)
{
    return path + "." + key;
}

// The bound itself is accepted: with a max of 0xFF, 255 passes and 256 throws. Callers choose max
// to suit the type they store into, so their narrowing casts lose nothing.
uint64_t Number(const json &v, const std::string &path, uint64_t max)
{
    uint64_t value = JsonNumber<RuleError>(v, path);
    if (value > max)
    {
        throw RuleError(path + ": value out of range (at most " + std::to_string(max) + ")");
    }
    return value;
}

std::string Text(const json &v, const std::string &path)
{
    if (!v.is_string())
    {
        throw RuleError(path + ": expected a string");
    }
    return v.get<std::string>();
}

std::vector<uint8_t> HexText(const json &v, const std::string &path, size_t maxBytes)
{
    std::string text = Text(v, path);
    // An odd count must be refused before the division, which would drop the last digit: "2a0"
    // would pass as one byte. Empty text is accepted and gives no bytes.
    if (text.size() % 2 || text.size() / 2 > maxBytes)
    {
        throw RuleError(path + ": expected up to " + std::to_string(maxBytes) +
                        " bytes as pairs of hexadecimal digits");
    }
    std::vector<uint8_t> bytes(text.size() / 2);
    if (!ParseHexBytes(text, bytes.data()))
    {
        throw RuleError(path + ": expected hexadecimal digits");
    }
    return bytes;
}

// Takes an errno by name or by number; the result is from 1 to 4095.
int ErrnoValue(const json &v, const std::string &path)
{
    if (v.is_string())
    {
        std::string text = v.get<std::string>();
        // There is no table from name to number, so each number is asked for its name. The names
        // accepted are thus the ones that FaultRuleToJson writes for these values.
        for (int e = 1; e < 256; e++)
        {
            if (ErrnoName(e) == text)
            {
                return e;
            }
        }
        // Text that starts with a digit is left for Number to read. The empty check comes first
        // because there is no first character to test, and the cast is there because isdigit is
        // undefined for negative char values.
        if (text.empty() || !isdigit(static_cast<unsigned char>(text[0])))
        {
            throw RuleError(path + ": unknown errno \"" + text + "\"");
        }
    }
    // 4095 is the largest errno the Linux kernel can pass back as an error result.
    int e = static_cast<int>(Number(v, path, 4095));
    // Zero in FaultRule::error stands for "no errno", so a rule holding it would lose its effect
    // when written out again.
    if (e == 0)
    {
        throw RuleError(path + ": an errno is not 0");
    }
    return e;
}

// Tries the names of the actions from PAGE_HEADER to PAGE_READ_NVRAM. Other input, including text
// that matches no name, goes to Number, so an action outside that range can still be given as a
// number up to 0xFF.
uint64_t ConfigAction(const json &v, const std::string &path)
{
    if (v.is_string())
    {
        std::string text = v.get<std::string>();
        for (unsigned a = MPI2_CONFIG_ACTION_PAGE_HEADER; a <= MPI2_CONFIG_ACTION_PAGE_READ_NVRAM; a++)
        {
            if (ConfigActionName(a) == text)
            {
                return a;
            }
        }
    }
    return Number(v, path, 0xFF);
}

// Sense data: hexadecimal bytes as stored, or built from its key, code and
// qualifier in fixed (0x70) or descriptor (0x72) format.
std::vector<uint8_t> Sense(const json &v, const std::string &path)
{
    if (v.is_string())
    {
        // SCSI limits sense data to 252 bytes.
        return HexText(v, path, 252);
    }
    if (!v.is_object())
    {
        throw RuleError(path + ": expected hexadecimal bytes or {\"key\", \"asc\", \"ascq\", \"format\"}");
    }
    // Members left out stay zero, so an empty object gives fixed-format sense with key 0, which
    // means no sense.
    uint8_t key = 0, asc = 0, ascq = 0;
    std::string format = "fixed";
    for (auto it = v.begin(); it != v.end(); ++it)
    {
        std::string p = Field(path, it.key());
        if (it.key() == "key")
        {
            // The sense key is a four-bit field; a larger value would run into the flag bits
            // beside it in the fixed format.
            key = static_cast<uint8_t>(Number(*it, p, 0x0F));
        }
        else if (it.key() == "asc")
        {
            asc = static_cast<uint8_t>(Number(*it, p, 0xFF));
        }
        else if (it.key() == "ascq")
        {
            ascq = static_cast<uint8_t>(Number(*it, p, 0xFF));
        }
        else if (it.key() == "format")
        {
            format = Text(*it, p);
            if (format != "fixed" && format != "descriptor")
            {
                throw RuleError(p + ": expected \"fixed\" or \"descriptor\"");
            }
        }
        else
        {
            throw RuleError(p + ": unknown field");
        }
    }
    std::vector<uint8_t> sense;
    if (format == "fixed")
    {
        // Byte 7 holds the number of bytes that follow it, here 18 - 8 = 10. Key 3 with asc 0x11
        // and ascq 0 gives 70 00 03, four zeros, 0A, four zeros, 11 and five zeros.
        sense.assign(18, 0);
        sense[0] = 0x70;
        sense[2] = key;
        sense[7] = 10;
        sense[12] = asc;
        sense[13] = ascq;
    }
    else
    {
        // Only the eight-byte header is built. Its last byte, the additional length, stays zero
        // because no descriptors follow.
        sense.assign(8, 0);
        sense[0] = 0x72;
        sense[1] = key;
        sense[2] = asc;
        sense[3] = ascq;
    }
    return sense;
}

// The inverse of the name mapping in Override. The names must stay the same in both, or a written
// rule could not be read back.
const char *BufferName(FaultBuffer buffer)
{
    switch (buffer)
    {
    case FaultBuffer::Data:
        return "data";
    case FaultBuffer::Sense:
        return "sense";
    case FaultBuffer::Record:
        return "record";
    default:
        return "reply";
    }
}

// Refuses false as well as other types: the effect is switched off by leaving the key out, so a
// key that is present always means an effect.
bool Flag(const json &v, const std::string &path)
{
    if (!v.is_boolean() || !v.get<bool>())
    {
        throw RuleError(path + ": expected true");
    }
    return true;
}

// `mpi`: an MPI request's buffers (reply, data, sense); otherwise the
// driver's record.
FaultOverride Override(const json &v, const std::string &path, bool mpi)
{
    if (!v.is_object())
    {
        throw RuleError(path + ": expected {\"buffer\", \"offset\", \"size\", \"value\"}");
    }
    FaultOverride o;
    // The buffer may be left out. It then means the reply for an MPI request and the record for a
    // driver request.
    o.buffer = mpi ? FaultBuffer::Reply : FaultBuffer::Record;
    bool hasOffset = false, hasValue = false;
    for (auto it = v.begin(); it != v.end(); ++it)
    {
        std::string p = Field(path, it.key());
        if (it.key() == "buffer")
        {
            std::string b = Text(*it, p);
            if (mpi && b != "reply" && b != "data" && b != "sense")
            {
                throw RuleError(p + ": expected \"reply\", \"data\" or \"sense\"");
            }
            if (!mpi && b != "record")
            {
                throw RuleError(p + ": expected \"record\"");
            }
            // The checks above leave only the four known names, so the last alternative can only
            // be "reply".
            o.buffer = b == "data" ? FaultBuffer::Data : b == "sense" ? FaultBuffer::Sense
                     : b == "record" ? FaultBuffer::Record : FaultBuffer::Reply;
        }
        else if (it.key() == "offset")
        {
            o.offset = static_cast<uint32_t>(Number(*it, p, 16u << 20));
            hasOffset = true;
        }
        else if (it.key() == "size")
        {
            // Number already refuses more than 8; the test below drops 0, 3, 5, 6 and 7, which are
            // not the width of an integer.
            o.size = static_cast<uint8_t>(Number(*it, p, 8));
            if (o.size != 1 && o.size != 2 && o.size != 4 && o.size != 8)
            {
                throw RuleError(p + ": expected 1, 2, 4 or 8 bytes");
            }
        }
        else if (it.key() == "value")
        {
            // The full 64-bit range is let through here. Whether the value fits is decided after
            // the loop, when the size is settled, be it given or the default.
            o.value = Number(*it, p, ~0ull);
            hasValue = true;
        }
        else
        {
            throw RuleError(p + ": unknown field");
        }
    }
    // Separate flags are needed because 0 is a valid offset and a valid value.
    if (!hasOffset || !hasValue)
    {
        throw RuleError(path + ": an override needs an offset and a value");
    }
    // With size 2, 0xFFFF shifted right by 16 leaves 0 and fits, while 0x10000 leaves 1 and is
    // refused. Size 8 is kept out of the shift because shifting a 64-bit value by 64 is undefined,
    // and any value fits it anyway.
    if (o.size < 8 && o.value >> (8 * o.size))
    {
        throw RuleError(Field(path, "value") + ": does not fit in " + std::to_string(o.size) + " bytes");
    }
    return o;
}

// Settles the kind first, then handles each key in one chain of branches, and last checks the keys
// against each other. The order of the branches matters, since some of them refuse whatever the
// earlier ones did not take. The result is built in a local rule, so *rule is unchanged when
// anything throws.
void ReadRule(const json &j, const std::string &path, FaultRule *rule)
{
    if (!j.is_object())
    {
        throw RuleError(path + ": expected an object");
    }
    // The kind decides which other keys are allowed, so it is looked up before the loop. The JSON
    // object yields its keys in sorted order, which would bring "adapter" or "count" first.
    auto kindIt = j.find("kind");
    if (kindIt == j.end())
    {
        throw RuleError(Field(path, "kind") + ": a rule needs a kind");
    }
    FaultRule r;
    r.kind = Text(*kindIt, Field(path, "kind"));
    std::vector<std::string> fields;
    if (!FaultFieldsOf(r.kind, &fields))
    {
        throw RuleError(Field(path, "kind") + ": unknown kind \"" + r.kind +
                        "\" (known: open, IOC_INFO, MAPPING, MPI, IOC_FACTS, CONFIG, FW_UPLOAD, "
                        "RAID_ACTION, SCSI_IO, RAID_SCSI_IO, SATA_PASSTHROUGH, SEP)");
    }
    bool scsi = r.kind == "SCSI_IO" || r.kind == "RAID_SCSI_IO";
    // Defined by exclusion: any kind not named here is treated as an MPI function. A new kind of
    // driver request has to be added both here and on the next line. An "open" is neither.
    bool mpi = r.kind != "open" && r.kind != "IOC_INFO" && r.kind != "MAPPING";
    bool driver = r.kind == "IOC_INFO" || r.kind == "MAPPING";
    bool hasError = false;
    // Set by the keys that change an answer. "logInfo" and "sense" do not set it, as they only add
    // to an iocStatus or a scsiStatus.
    bool replyEffect = false;
    for (auto it = j.begin(); it != j.end(); ++it)
    {
        const std::string &key = it.key();
        std::string p = Field(path, key);
        const json &v = *it;
        if (key == "kind")
        {
            continue;
        }
        if (key == "node")
        {
            r.node = Text(v, p);
            if (!IsControlNodePath(r.node))
            {
                throw RuleError(p + ": \"" + r.node + "\" is not a control node");
            }
        }
        else if (key == "note")
        {
            r.note = Text(v, p);
        }
        else if (const FieldSpec *spec = SpecOf(key))
        {
            // The table only shows that some kind has this field; the list from FaultFieldsOf
            // shows whether this kind has it.
            bool offered = false;
            for (const std::string &f : fields)
            {
                offered = offered || f == key;
            }
            if (!offered)
            {
                throw RuleError(p + ": " + r.kind + " requests have no such field");
            }
            // Only a CONFIG action has names that can be used in place of the number; the action
            // of another kind must be numeric.
            uint64_t value = key == "action" && r.kind == "CONFIG" ? ConfigAction(v, p) : Number(v, p, spec->max);
            r.fields.emplace_back(key, value);
        }
        else if (key == "cdb")
        {
            // The CDB is a string of bytes and not a number, so it is not in the field table and
            // needs its own check of the kind.
            if (!scsi)
            {
                throw RuleError(p + ": " + r.kind + " requests have no such field");
            }
            r.cdb = HexText(v, p, 32);
        }
        else if (key == "from")
        {
            r.from = Number(v, p, 0xFFFFFFFF);
            if (r.from == 0)
            {
                throw RuleError(p + ": requests count from 1");
            }
        }
        else if (key == "count")
        {
            // Unlike "from", zero is accepted here. FaultRuleToJson leaves a zero count out.
            r.count = Number(v, p, 0xFFFFFFFF);
        }
        else if (key == "scope")
        {
            std::string scope = Text(v, p);
            if (scope != "state" && scope != "process")
            {
                throw RuleError(p + ": expected \"state\" or \"process\"");
            }
            r.perProcess = scope == "process";
        }
        else if (key == "seen")
        {
            r.seen = Number(v, p, 0xFFFFFFFFFFull);
        }
        else if (key == "errno")
        {
            // This branch has to come before the next one, which refuses the remaining keys of an
            // "open" rule; errno is the one effect such a rule can have.
            r.error = ErrnoValue(v, p);
            hasError = true;
        }
        else if (!mpi && !driver && key != "errno")
        {
            throw RuleError(p + ": " + r.kind + " rules can only fail with an errno");
        }
        else if (key == "timeout" || key == "untouched")
        {
            (key == "timeout" ? r.timeout : r.untouched) = Flag(v, p);
            // The two flags add up to 2 when both are given. Conflicts with the reply effects are
            // left to the checks after the loop.
            if (hasError || r.timeout + r.untouched > 1)
            {
                throw RuleError(p + ": errno, timeout and untouched go alone");
            }
        }
        else if (driver && key != "set")
        {
            // Past this point a driver rule can only hold "set", so the branches for statuses and
            // byte counts below are reached by MPI rules alone.
            throw RuleError(p + ": " + r.kind + " rules take errno, timeout, untouched or set");
        }
        else if (key == "iocStatus")
        {
            r.iocStatus = static_cast<uint16_t>(Number(v, p, 0xFFFF));
            // A flag marks the status as given because 0, success, is also a value that a rule may
            // impose.
            r.hasIocStatus = replyEffect = true;
        }
        else if (key == "logInfo")
        {
            r.logInfo = static_cast<uint32_t>(Number(v, p, 0xFFFFFFFF));
        }
        else if (key == "scsiStatus" || key == "sense")
        {
            if (!scsi)
            {
                throw RuleError(p + ": only SCSI_IO and RAID_SCSI_IO requests have a SCSI status");
            }
            if (key == "scsiStatus")
            {
                r.scsiStatus = static_cast<uint8_t>(Number(v, p, 0xFF));
                r.hasScsiStatus = replyEffect = true;
            }
            else
            {
                r.sense = Sense(v, p);
            }
        }
        else if (key == "replyBytes")
        {
            r.replyBytes = static_cast<uint32_t>(Number(v, p, 16u << 20));
            r.hasReplyBytes = replyEffect = true;
        }
        else if (key == "dataBytes")
        {
            r.dataBytes = static_cast<uint32_t>(Number(v, p, 16u << 20));
            r.hasDataBytes = replyEffect = true;
        }
        else if (key == "senseBytes")
        {
            r.senseBytes = static_cast<uint32_t>(Number(v, p, 16u << 20));
            r.hasSenseBytes = replyEffect = true;
        }
        else if (key == "written")
        {
            r.written = static_cast<uint32_t>(Number(v, p, 16u << 20));
            r.hasWritten = replyEffect = true;
        }
        else if (key == "set")
        {
            if (!v.is_array())
            {
                throw RuleError(p + ": expected a list of overrides");
            }
            for (size_t i = 0; i < v.size(); i++)
            {
                // The index goes into the path, so an error reads like "faults[0].set[1].offset".
                r.overrides.push_back(Override(v[i], p + "[" + std::to_string(i) + "]", mpi));
            }
            // An empty list changes nothing and does not count as an effect; a rule with nothing
            // else is refused below.
            replyEffect = replyEffect || !r.overrides.empty();
        }
        else
        {
            throw RuleError(p + ": unknown field");
        }
    }
    // Asks the JSON and not r.logInfo, since an explicit 0 would look the same as a missing key.
    // These checks run after the loop so that they do not depend on the order of the keys.
    if (j.contains("logInfo") && !r.hasIocStatus)
    {
        throw RuleError(Field(path, "logInfo") + ": log information goes with an iocStatus");
    }
    if (j.contains("sense") && !r.hasScsiStatus)
    {
        throw RuleError(Field(path, "sense") + ": sense data goes with a scsiStatus");
    }
    if ((r.timeout || r.untouched) && replyEffect)
    {
        throw RuleError(Field(path, r.timeout ? "timeout" : "untouched") +
                        ": errno, timeout and untouched go alone");
    }
    if (hasError && (r.timeout || r.untouched))
    {
        throw RuleError(Field(path, "errno") + ": errno, timeout and untouched go alone");
    }
    if (hasError && replyEffect)
    {
        throw RuleError(Field(path, "errno") + ": a failing ioctl carries no reply; give an errno or reply "
                                               "effects, not both");
    }
    // Without this, a rule could match requests and do nothing. {"kind": "open"} alone fails here
    // with "a rule needs an effect (errno)".
    if (!hasError && !replyEffect && !r.timeout && !r.untouched)
    {
        throw RuleError(path + ": a rule needs an effect (errno" +
                        std::string(mpi ? ", timeout, untouched, iocStatus, scsiStatus, replyBytes, dataBytes, "
                                          "senseBytes, written or set"
                                    : driver ? ", timeout, untouched or set" : "") + ")");
    }
    *rule = std::move(r);
}

}  // namespace

// The exceptions of the reading helpers end here and become false and a message. A RuleError
// already names its path, while the JSON library's own text gets the path of the rule put in
// front.
bool FaultRuleFromJson(const json &j, const std::string &path, FaultRule *rule, std::string *error)
{
    try
    {
        ReadRule(j, path, rule);
    }
    catch (const RuleError &e)
    {
        *error = e.what();
        return false;
    }
    catch (const json::exception &e)
    {
        *error = path + ": " + e.what();
        return false;
    }
    return true;
}

// All or nothing: the first bad rule fails the whole list and *rules keeps its old content. An
// empty list is valid and empties *rules.
bool FaultsFromJson(const json &j, const std::string &path, std::vector<FaultRule> *rules, std::string *error)
{
    if (!j.is_array())
    {
        *error = path + ": expected a list of rules";
        return false;
    }
    std::vector<FaultRule> list;
    for (size_t i = 0; i < j.size(); i++)
    {
        FaultRule rule;
        if (!FaultRuleFromJson(j[i], path + "[" + std::to_string(i) + "]", &rule, error))
        {
            // The message already names the element, because the path passed down includes its
            // index.
            return false;
        }
        list.push_back(std::move(rule));
    }
    *rules = std::move(list);
    return true;
}

// The ordered JSON type keeps keys as they are inserted, so the order of the statements below is
// the order in the output. Zero or empty members and effects that are not set are mostly left out,
// which lets ReadRule accept the result.
ojson FaultRuleToJson(const FaultRule &rule)
{
    ojson j;
    j["kind"] = rule.kind;
    if (!rule.node.empty())
    {
        j["node"] = rule.node;
    }
    std::vector<std::string> order;
    FaultFieldsOf(rule.kind, &order);
    // Goes by the kind's own field order and not by rule.fields, so the output does not depend on
    // the order in which the fields were stored.
    for (const std::string &name : order)
    {
        for (const auto &field : rule.fields)
        {
            if (field.first != name)
            {
                continue;
            }
            const FieldSpec *spec = SpecOf(name);
            if (name == "action" && rule.kind == "CONFIG")
            {
                j[name] = ConfigActionName(static_cast<unsigned>(field.second));
            }
            else if (spec && spec->hexDigits)
            {
                j[name] = Hex(field.second, spec->hexDigits);
            }
            else
            {
                j[name] = field.second;
            }
        }
    }
    if (!rule.cdb.empty())
    {
        j["cdb"] = HexBytes(rule.cdb);
    }
    // The start, scope and running count are written even when they hold their defaults, so that
    // the state shows how far a rule has got.
    j["from"] = rule.from;
    if (rule.count)
    {
        j["count"] = rule.count;
    }
    j["scope"] = rule.perProcess ? "process" : "state";
    j["seen"] = rule.seen;
    if (rule.error)
    {
        j["errno"] = ErrnoName(rule.error);
    }
    if (rule.hasIocStatus)
    {
        j["iocStatus"] = Hex(rule.iocStatus, 4);
        // Written beside the status even when it is 0, and never without it, since ReadRule
        // refuses log information that has no iocStatus.
        j["logInfo"] = Hex(rule.logInfo, 8);
    }
    if (rule.hasScsiStatus)
    {
        j["scsiStatus"] = Hex(rule.scsiStatus, 2);
        if (!rule.sense.empty())
        {
            // Sense that was given as key, asc and ascq comes out as plain bytes here, because
            // only the built bytes are kept in the rule.
            j["sense"] = HexBytes(rule.sense);
        }
    }
    if (rule.hasReplyBytes)
    {
        j["replyBytes"] = rule.replyBytes;
    }
    if (rule.hasDataBytes)
    {
        j["dataBytes"] = rule.dataBytes;
    }
    if (rule.hasSenseBytes)
    {
        j["senseBytes"] = rule.senseBytes;
    }
    if (rule.hasWritten)
    {
        j["written"] = rule.written;
    }
    if (rule.timeout)
    {
        j["timeout"] = true;
    }
    if (rule.untouched)
    {
        j["untouched"] = true;
    }
    if (!rule.overrides.empty())
    {
        ojson list = ojson::array();
        for (const FaultOverride &o : rule.overrides)
        {
            ojson e;
            e["buffer"] = BufferName(o.buffer);
            e["offset"] = o.offset;
            e["size"] = o.size;
            // Two digits for each byte: an override of size 4 is written with eight digits, so the
            // width can be seen in the value.
            e["value"] = Hex(o.value, 2 * o.size);
            list.push_back(e);
        }
        j["set"] = list;
    }
    if (!rule.note.empty())
    {
        j["note"] = rule.note;
    }
    return j;
}

ojson FaultsToJson(const std::vector<FaultRule> &rules)
{
    // Starting from an array makes no rules come out as [] and not as null, which FaultsFromJson
    // would refuse.
    ojson list = ojson::array();
    for (const FaultRule &rule : rules)
    {
        list.push_back(FaultRuleToJson(rule));
    }
    return list;
}

}  // namespace qevsim
