/*
 * Decides which fault rule, if any, applies to an open, a driver ioctl or an MPI request, and
 * bends the outcome accordingly. Each request is first reduced to a kind, a node, named fields and
 * CDB bytes; Select then compares that with every rule, advances their counters and returns the
 * first rule whose window is open. For MPI requests Handle goes on to fail the call, drop the
 * answer, build one in the firmware's place or let the firmware run, and then alters the result.
 * Counters kept in the model have to be saved, so the functions report when one moved.
 */
#include "Faults.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "MessageFields.h"
#include "Trace.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_init.h"
#include "mpi2_ioc.h"
#include "mpi2_raid.h"
#include "mpi2_sas.h"

namespace qevsim {

namespace {

// The fields listed for an MPI kind have to agree with those MpiFaultRequest fills in; a field
// listed but not filled would make its rule match nothing.
struct KindFields
{
    const char *kind;
    std::vector<std::string> fields;
};

// The fields each kind of request offers to a rule. Every MPI kind also
// has "adapter" and "function".
const std::vector<KindFields> &KindTable()
{
    static const std::vector<KindFields> table = {
        {"open", {}},
        {"IOC_INFO", {"adapter"}},
        {"MAPPING", {"adapter", "handle"}},
        {"MPI", {}},
        {"IOC_FACTS", {}},
        {"CONFIG", {"action", "pageType", "pageNumber", "extType", "address", "addressForm"}},
        {"FW_UPLOAD", {"image", "offset", "size"}},
        {"RAID_ACTION", {"action", "volume", "physDisk", "word"}},
        {"SCSI_IO", {"handle", "opcode"}},
        {"RAID_SCSI_IO", {"handle", "opcode"}},
        {"SATA_PASSTHROUGH", {"handle", "command"}},
        {"SEP", {"action", "handle", "enclosure", "slot"}},
    };
    return table;
}

// Works by exclusion, so any new kind that is not an MPI function has to be added here.
bool IsMpiKind(const std::string &kind)
{
    return kind != "open" && kind != "IOC_INFO" && kind != "MAPPING";
}

bool Matches(const FaultRule &rule, const FaultRequest &request)
{
    // The kind "MPI" is a wildcard over MPI requests only; it does not match opens or the driver's
    // own ioctls.
    if (rule.kind != request.kind && !(rule.kind == "MPI" && request.mpi))
    {
        return false;
    }
    if (!rule.node.empty() && rule.node != request.node)
    {
        return false;
    }
    for (const auto &field : rule.fields)
    {
        auto it = request.fields.find(field.first);
        // A field the request lacks is a mismatch, not a wildcard: a rule on "opcode" does not
        // match a SCSI request with an empty CDB.
        if (it == request.fields.end() || it->second != field.second)
        {
            return false;
        }
    }
    // The length test has to come first, since std::equal reads as many request bytes as the rule
    // has. An empty rule CDB matches everything.
    return rule.cdb.size() <= request.cdb.size() &&
           std::equal(rule.cdb.begin(), rule.cdb.end(), request.cdb.begin());
}

// Whether the rule answers in the firmware's place: a failing IOC status
// (the firmware refused the request, so nothing of it happened) or a SCSI
// status of the device (the command was not carried out).
bool ReplacesFirmware(const FaultRule &rule)
{
    if (rule.hasScsiStatus)
    {
        return true;
    }
    if (!rule.hasIocStatus)
    {
        return false;
    }
    // The mask strips the log-info flag, so a status given with that flag is classified like the
    // same status without it. Success, overrun and underrun mean the command ran, so the firmware
    // still handles the request and only the status is overwritten.
    uint16_t status = rule.iocStatus & MPI2_IOCSTATUS_MASK;
    return status != MPI2_IOCSTATUS_SUCCESS && status != MPI2_IOCSTATUS_SCSI_DATA_OVERRUN &&
           status != MPI2_IOCSTATUS_SCSI_DATA_UNDERRUN;
}

// Functions without a case of their own get the default reply, which holds the common header and
// status words.
size_t ReplySize(uint8_t function)
{
    switch (function)
    {
    case MPI2_FUNCTION_IOC_FACTS:
        return sizeof(MPI2_IOC_FACTS_REPLY);
    case MPI2_FUNCTION_CONFIG:
        return sizeof(MPI2_CONFIG_REPLY);
    case MPI2_FUNCTION_FW_UPLOAD:
        return sizeof(MPI2_FW_UPLOAD_REPLY);
    case MPI2_FUNCTION_RAID_ACTION:
        return sizeof(MPI2_RAID_ACTION_REPLY);
    case MPI2_FUNCTION_SCSI_IO_REQUEST:
    case MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH:
        return sizeof(MPI2_SCSI_IO_REPLY);
    case MPI2_FUNCTION_SATA_PASSTHROUGH:
        return sizeof(MPI2_SATA_PASSTHROUGH_REPLY);
    case MPI2_FUNCTION_SCSI_ENCLOSURE_PROCESSOR:
        return sizeof(MPI2_SEP_REPLY);
    default:
        return sizeof(MPI2_DEFAULT_REPLY);
    }
}

// Writes little-endian and all or nothing: 0x1234 in 2 bytes at offset 4 gives 0x34, 0x12, while a
// value that would cross the end is dropped whole and the buffer does not grow.
void Put(std::vector<uint8_t> *bytes, size_t offset, uint64_t value, size_t size)
{
    if (offset + size > bytes->size())
    {
        return;
    }
    for (size_t i = 0; i < size; i++)
    {
        (*bytes)[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// One offset serves both buffers, so this only suits fields that the request and its reply hold at
// the same place. A field that does not fit in either is skipped.
void Copy(std::vector<uint8_t> *to, const std::vector<uint8_t> &from, size_t offset, size_t size)
{
    if (offset + size <= to->size() && offset + size <= from.size())
    {
        std::copy(from.begin() + offset, from.begin() + offset + size, to->begin() + offset);
    }
}

// The reply of a firmware that refused the request, or of a device that
// answered with a SCSI status: the function's reply with what identifies
// the request echoed, no data.
void AnswerInstead(const FaultRule &rule, const MpiRequest &request, MpiReply *reply)
{
    const std::vector<uint8_t> &m = request.message;
    // Byte 3 holds the function code in every MPI message; the message must be at least four bytes
    // long.
    uint8_t function = m[3];
    reply->sense.assign(request.senseLength, 0);
    reply->dataIn.clear();
    reply->reply.assign(ReplySize(function), 0);
    switch (function)
    {
    case MPI2_FUNCTION_CONFIG:
        Copy(&reply->reply, m, offsetof(MPI2_CONFIG_REPLY, Action), 1);
        // Three bytes cover the extended page length and the extended page type that follows it.
        Copy(&reply->reply, m, offsetof(MPI2_CONFIG_REPLY, ExtPageLength), 3);
        Copy(&reply->reply, m, offsetof(MPI2_CONFIG_REPLY, Header), sizeof(MPI2_CONFIG_PAGE_HEADER));
        break;
    case MPI2_FUNCTION_RAID_ACTION:
        Copy(&reply->reply, m, offsetof(MPI2_RAID_ACTION_REPLY, Action), 1);
        // Takes the two-byte volume handle together with the physical disk number behind it.
        Copy(&reply->reply, m, offsetof(MPI2_RAID_ACTION_REPLY, VolDevHandle), 3);
        break;
    case MPI2_FUNCTION_SCSI_IO_REQUEST:
    case MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH:
    {
        Copy(&reply->reply, m, offsetof(MPI2_SCSI_IO_REPLY, DevHandle), 2);
        // The sense is limited to what the caller has room for: 18 bytes from the rule with a
        // sense length of 8 deliver 8, and SenseCount says 8.
        size_t sense = std::min(rule.sense.size(), reply->sense.size());
        std::copy(rule.sense.begin(), rule.sense.begin() + sense, reply->sense.begin());
        reply->reply[offsetof(MPI2_SCSI_IO_REPLY, SCSIStatus)] = rule.scsiStatus;
        Put(&reply->reply, offsetof(MPI2_SCSI_IO_REPLY, SenseCount), sense, 4);
        break;
    }
    case MPI2_FUNCTION_SATA_PASSTHROUGH:
        Copy(&reply->reply, m, offsetof(MPI2_SATA_PASSTHROUGH_REPLY, DevHandle), 2);
        break;
    case MPI2_FUNCTION_FW_UPLOAD:
        Copy(&reply->reply, m, offsetof(MPI2_FW_UPLOAD_REPLY, ImageType), 1);
        break;
    default:
        break;
    }
    // MsgLength counts 32-bit words, so a 20-byte reply gives 5. It is set before Alter runs, so a
    // reply cut short by the rule still announces its full length.
    reply->reply[offsetof(MPI2_DEFAULT_REPLY, MsgLength)] = static_cast<uint8_t>(reply->reply.size() / 4);
    reply->reply[offsetof(MPI2_DEFAULT_REPLY, Function)] = function;
}

// What the rule changes in any answer: the status words, the lengths
// delivered, and the values written over it.
void Alter(const FaultRule &rule, MpiReply *reply)
{
    // The order matters: status words first, then lengths, then overrides. A later length cut can
    // remove the status again, and an override beyond the cut end has no effect.
    if (rule.hasIocStatus)
    {
        // A reply shorter than the default one is padded with zeros, as Put would otherwise drop
        // the status words.
        if (reply->reply.size() < sizeof(MPI2_DEFAULT_REPLY))
        {
            reply->reply.resize(sizeof(MPI2_DEFAULT_REPLY));
        }
        Put(&reply->reply, offsetof(MPI2_DEFAULT_REPLY, IOCStatus), rule.iocStatus, 2);
        Put(&reply->reply, offsetof(MPI2_DEFAULT_REPLY, IOCLogInfo), rule.logInfo, 4);
    }
    if (rule.hasReplyBytes)
    {
        // Resizing works both ways: a larger count pads with zeros, a smaller one cuts the end.
        // The same goes for data and sense below.
        reply->reply.resize(rule.replyBytes);
    }
    if (rule.hasDataBytes)
    {
        reply->dataIn.resize(rule.dataBytes);
    }
    if (rule.hasSenseBytes)
    {
        reply->sense.resize(rule.senseBytes);
    }
    for (const FaultOverride &o : rule.overrides)
    {
        std::vector<uint8_t> *bytes = o.buffer == FaultBuffer::Data    ? &reply->dataIn
                                      : o.buffer == FaultBuffer::Sense ? &reply->sense
                                                                       : &reply->reply;
        Put(bytes, o.offset, o.value, o.size);
    }
}

// The leading space lets the text be appended directly to a trace line.
std::string Note(int index)
{
    return " fault=" + std::to_string(index);
}

}  // namespace

// Gives the field names a rule of this kind may use. For "MPI" these are just the two common ones,
// since the rest depend on the function. An unknown kind returns false and leaves *fields alone.
bool FaultFieldsOf(const std::string &kind, std::vector<std::string> *fields)
{
    for (const KindFields &k : KindTable())
    {
        if (kind == k.kind)
        {
            fields->clear();
            if (IsMpiKind(kind))
            {
                *fields = {"adapter", "function"};
            }
            fields->insert(fields->end(), k.fields.begin(), k.fields.end());
            return true;
        }
    }
    return false;
}

// Fills in only the fields that belong to the request's function, keyed by the names a rule uses.
// Other functions still get the adapter and function, so an "MPI" rule can match them.
FaultRequest MpiFaultRequest(const std::string &node, uint32_t adapter, const MpiRequest &request)
{
    const std::vector<uint8_t> &m = request.message;
    FaultRequest r;
    r.mpi = true;
    r.node = node;
    r.kind = FunctionName(m[3]);
    r.fields["adapter"] = adapter;
    r.fields["function"] = m[3];
    switch (m[3])
    {
    case MPI2_FUNCTION_CONFIG:
        r.fields["action"] = QEVSIM_PEEK(m, MPI2_CONFIG_REQUEST, Action);
        r.fields["pageType"] = QEVSIM_PEEK(m, MPI2_CONFIG_REQUEST, Header).PageType;
        r.fields["pageNumber"] = QEVSIM_PEEK(m, MPI2_CONFIG_REQUEST, Header).PageNumber;
        r.fields["extType"] = QEVSIM_PEEK(m, MPI2_CONFIG_REQUEST, ExtPageType);
        r.fields["address"] = QEVSIM_PEEK(m, MPI2_CONFIG_REQUEST, PageAddress);
        // The address's form (bits 28-31): every get-next read, every read by handle ...
        r.fields["addressForm"] = QEVSIM_PEEK(m, MPI2_CONFIG_REQUEST, PageAddress) >> 28;
        break;
    case MPI2_FUNCTION_FW_UPLOAD:
        r.fields["image"] = QEVSIM_PEEK(m, MPI2_FW_UPLOAD_REQUEST, ImageType);
        r.fields["offset"] = QEVSIM_PEEK(m, MPI2_FW_UPLOAD_REQUEST, ImageOffset);
        r.fields["size"] = QEVSIM_PEEK(m, MPI2_FW_UPLOAD_REQUEST, ImageSize);
        break;
    case MPI2_FUNCTION_RAID_ACTION:
        r.fields["action"] = QEVSIM_PEEK(m, MPI2_RAID_ACTION_REQUEST, Action);
        r.fields["volume"] = QEVSIM_PEEK(m, MPI2_RAID_ACTION_REQUEST, VolDevHandle);
        r.fields["physDisk"] = QEVSIM_PEEK(m, MPI2_RAID_ACTION_REQUEST, PhysDiskNum);
        r.fields["word"] = QEVSIM_PEEK(m, MPI2_RAID_ACTION_REQUEST, ActionDataWord).Word;
        break;
    case MPI2_FUNCTION_SCSI_IO_REQUEST:
    case MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH:
    {
        auto io = RecordOf<MPI2_SCSI_IO_REQUEST>(m);
        // The length comes from the request's own flags, so it is capped at the size of the CDB
        // array to keep the copy inside the record.
        size_t length = std::min<size_t>(io.IoFlags & MPI2_SCSIIO_IOFLAGS_CDB_LENGTH_MASK, sizeof io.CDB);
        r.fields["handle"] = io.DevHandle;
        r.cdb.assign(io.CDB, io.CDB + length);
        if (length)
        {
            r.fields["opcode"] = io.CDB[0];
        }
        break;
    }
    case MPI2_FUNCTION_SATA_PASSTHROUGH:
        r.fields["handle"] = QEVSIM_PEEK(m, MPI2_SATA_PASSTHROUGH_REQUEST, DevHandle);
        // In a host-to-device register FIS, byte 2 is the ATA command.
        r.fields["command"] = RecordOf<MPI2_SATA_PASSTHROUGH_REQUEST>(m).CommandFIS[2];
        break;
    case MPI2_FUNCTION_SCSI_ENCLOSURE_PROCESSOR:
        r.fields["action"] = QEVSIM_PEEK(m, MPI2_SEP_REQUEST, Action);
        r.fields["handle"] = QEVSIM_PEEK(m, MPI2_SEP_REQUEST, DevHandle);
        r.fields["enclosure"] = QEVSIM_PEEK(m, MPI2_SEP_REQUEST, EnclosureHandle);
        r.fields["slot"] = QEVSIM_PEEK(m, MPI2_SEP_REQUEST, Slot);
        break;
    default:
        break;
    }
    return r;
}

// Returns the index of the first rule in the list that applies, or -1. All matching rules are
// counted, even after one has been chosen, so a rule's window does not depend on which rules stand
// before it.
int FaultEngine::Select(const FaultRequest &request, bool *stateChanged)
{
    // Runs parallel to the rule list by index. Growing it adds zeros and keeps the counts already
    // made in this process.
    processSeen_.resize(model_.faults.size(), 0);
    int chosen = -1;
    for (size_t i = 0; i < model_.faults.size(); i++)
    {
        FaultRule &rule = model_.faults[i];
        if (!Matches(rule, request))
        {
            continue;
        }
        uint64_t &seen = rule.perProcess ? processSeen_[i] : rule.seen;
        uint64_t number = seen + 1;  // this request among the rule's matches
        // Counting stops where it can no longer change what the rule does,
        // so an exhausted or permanent rule costs no write-back.
        uint64_t limit = rule.count ? rule.from + rule.count - 1 : rule.from - 1;
        // With from 3 and count 2 the limit is 4: requests 3 and 4 are in the window, and from the
        // fifth on seen stays 4 and number is 5, which is outside. With from 3 and count 0 the
        // limit is 2, so from the third on number stays 3 and the rule applies for good.
        if (seen < limit)
        {
            // seen is a reference, so this advances either the process's counter or the one in the
            // model; only the latter needs saving.
            seen++;
            *stateChanged = *stateChanged || !rule.perProcess;
        }
        else
        {
            number = limit + 1;
        }
        bool inWindow = number >= rule.from && (rule.count == 0 || number < rule.from + rule.count);
        if (inWindow && chosen < 0)
        {
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}

// A matching rule that carries no errno still leaves its note, but returns 0, so the open goes
// ahead.
int FaultEngine::OpenError(const std::string &node, bool *stateChanged, std::string *note)
{
    if (model_.faults.empty())
    {
        return 0;
    }
    FaultRequest request;
    request.kind = "open";
    request.node = node;
    int index = Select(request, stateChanged);
    if (index < 0)
    {
        return 0;
    }
    *note = Note(index);
    return Rule(index).error;
}

// Only selects the rule and writes the note; acting on it is left to the caller, with AlterRecord
// for the overrides. Null means no rule applies.
const FaultRule *FaultEngine::DriverRule(const std::string &kind, const std::string &node, uint32_t adapter,
                                         const std::map<std::string, uint64_t> &fields, bool *stateChanged,
                                         std::string *note)
{
    if (model_.faults.empty())
    {
        return nullptr;
    }
    FaultRequest request;
    request.kind = kind;
    request.node = node;
    request.fields = fields;
    // Set after the fields are copied, so the adapter argument wins over an entry of that name.
    request.fields["adapter"] = adapter;
    int index = Select(request, stateChanged);
    if (index < 0)
    {
        return nullptr;
    }
    *note = Note(index);
    return &Rule(index);
}

void FaultEngine::AlterRecord(const FaultRule &rule, void *record, size_t size)
{
    // Works on a copy so that Put's bounds check applies, then writes the same number of bytes
    // back; an override cannot reach past the record.
    std::vector<uint8_t> bytes(static_cast<uint8_t *>(record), static_cast<uint8_t *>(record) + size);
    for (const FaultOverride &o : rule.overrides)
    {
        Put(&bytes, o.offset, o.value, o.size);
    }
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t *>(record));
}

// Returns whether the state changed, through the firmware or a rule's counter. *error is written
// only when the ioctl has to fail, so the caller must set it to 0 beforehand. The effects are
// tried in a fixed order: errno, timeout, untouched, then a replaced or altered answer.
bool FaultEngine::Handle(Firmware &firmware, Adapter &adapter, const std::string &node,
                         const MpiRequest &request, MpiReply *reply, int *error, std::string *note)
{
    // Cleared first, so that a rule from an earlier request is not taken for this one's.
    applied_ = nullptr;
    if (model_.faults.empty())
    {
        return firmware.Handle(adapter, request, reply);
    }
    bool changed = false;
    int index = Select(MpiFaultRequest(node, adapter.number, request), &changed);
    if (index < 0)
    {
        // The firmware call has to stand on the left: with changed first, a counter that moved
        // would short-circuit it and the request would never be handled.
        return firmware.Handle(adapter, request, reply) || changed;
    }
    const FaultRule &rule = Rule(index);
    applied_ = &rule;
    *note = Note(index);
    // An errno ends the request before the firmware sees it; only a rule counter can have changed
    // the state.
    if (rule.error)
    {
        *error = rule.error;
        return changed;
    }
    if (rule.timeout)
    {
        // The firmware carries the request out; its answer never comes.
        changed = firmware.Handle(adapter, request, reply) || changed;
        *reply = MpiReply();
        *error = ETIMEDOUT;
        return changed;
    }
    if (rule.untouched)
    {
        // Nothing reaches the firmware and nothing comes back.
        *reply = MpiReply();
        return changed;
    }
    if (ReplacesFirmware(rule))
    {
        // Builds a reply whose status is still zero; Alter below puts in the rule's IOC status and
        // log info.
        AnswerInstead(rule, request, reply);
    }
    else
    {
        changed = firmware.Handle(adapter, request, reply) || changed;
    }
    Alter(rule, reply);
    return changed;
}

}  // namespace qevsim
