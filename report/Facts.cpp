/*
 * keldru-report's facts, read through the controller library's public
 * interface. Every request is one DISPLAY or STATUS sends for reading
 * (each at most once per object here), or the read of Log page 0: nothing
 * is written to the controller and no RAID action is sent but the
 * progress and compatibility queries the library's records make.
 */
#include "Facts.h"
#include "JsonText.h"

#include "AdapterLabels.h"
#include "BootMatch.h"
#include "DeviceFacts.h"
#include "DeviceWalk.h"
#include "EnclosureWalk.h"
#include "HotSpareWalk.h"
#include "QevLib2.h"
#include "VolumeLabels.h"
#include "VolumeWalk.h"
#include "Walk.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_ioc.h"
#include "mpi2_raid.h"
#include "palmpi.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace report {

namespace {


const char kHexDigits[] = "0123456789abcdef";

// The value's low `digits` hexadecimal digits, with leading zeros.
std::string Hex(unsigned long long value, int digits)
{
    std::string text(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; i--, value >>= 4)
    {
        text[static_cast<size_t>(i)] = kHexDigits[value & 0xF];
    }
    return text;
}

// The bytes in hexadecimal, two digits each.
std::string HexBytes(const uint8_t *bytes, size_t count)
{
    std::string text(2 * count, '0');
    for (size_t i = 0; i < count; i++)
    {
        text[2 * i] = kHexDigits[bytes[i] >> 4];
        text[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
    }
    return text;
}

// The fields an entry of the document may have: enough room that an
// entry being built is not moved while it grows.
constexpr size_t kEntryFields = 32;

// An entry of the document, empty, with room for its fields: one that
// grew past its room would be copied whole, with everything it holds.
Json Entry()
{
    Json d = Json::object();
    d.get_ref<Json::object_t &>().reserve(kEntryFields);
    return d;
}

// Adds a field to an entry being built, whose fields are each added once:
// without the search for a field of that name that d[key] makes.
void Add(Json &d, const char *key, Json value)
{
    if (!d.is_object())
    {
        d = Entry();
    }
    Json::object_t &fields = d.get_ref<Json::object_t &>();
    assert(fields.find(key) == fields.end());
    fields.emplace_back(key, std::move(value));
}

// The form of library_status throughout the error list: a status of 0x1f becomes "0x0000001f".
std::string StatusText(ZAM_STATUS status)
{
    return "0x" + Hex(static_cast<unsigned long long>(status), 8);
}


// Why a control node could not be opened, where an open failed: the node
// and the system's error, in the error's text and as fields of their own.
void AddOpenFailure(Json &e)
{
    char node[64];
    U32 error = 0;
    if (QevLib2GetOpenFailure(node, sizeof node, &error) != ZAM_STATUS_SUCCESS)
    {
        return;
    }
    const std::string reason = strerror(static_cast<int>(error));
    e["what"] = e["what"].get<std::string>() + ": " + node + ": " + reason;
    e["node"] = node;
    e["system_error"] = reason;
}

// Each part is cut to its low byte, so a caller may pass a packed word merely shifted, with higher
// bytes still in it. The major number is not padded, the other three have at least two digits.
std::string VersionText(unsigned major, unsigned minor, unsigned unit, unsigned dev)
{
    char text[32];
    snprintf(text, sizeof text, "%u.%02u.%02u.%02u", major & 0xFF, minor & 0xFF, unit & 0xFF, dev & 0xFF);
    return text;
}

// These names are values of the document, so a changed spelling changes what its readers must
// match. A state the library adds later comes out as "unknown" until it gets a case here.
const char *VolumeStateName(uint32_t state)
{
    switch (state)
    {
    case QevLib2RaidVolStateMissing:      return "missing";
    case QevLib2RaidVolStateFailed:       return "failed";
    case QevLib2RaidVolStateInitializing: return "initializing";
    case QevLib2RaidVolStateOnline:       return "online";
    case QevLib2RaidVolStateDegraded:     return "degraded";
    case QevLib2RaidVolStateOptimal:      return "optimal";
    default:                              return "unknown";
    }
}

// CollectVolumes asks for the reason of an inactive volume only, so "none" in the document stands
// for an inactive volume for which the library names no reason, while "unknown" is a code without
// a case here.
const char *InactiveReasonName(uint32_t reason)
{
    switch (reason)
    {
    case QevLib2RVInactiveUnknownOrActive:           return "none";
    case QevLib2RVInactiveStaleMetadata:             return "stale_metadata";
    case QevLib2RVInactiveForeignVolume:             return "foreign_volume";
    case QevLib2RVInactiveInsufficientResources:     return "insufficient_resources";
    case QevLib2RVInactiveCloneOfVolumeFound:        return "clone_found";
    case QevLib2RVInactiveInsufficientValidMetadata: return "insufficient_valid_metadata";
    case QevLib2RVInactiveVolumePreviouslyDeleted:   return "previously_deleted";
    default:                                         return "unknown";
    }
}

// The state of a member as PhysDiskEntry stores it. For a disk in the hot spare list
// CollectHotSpares replaces the result afterwards.
const char *PhysDiskStateName(uint32_t state)
{
    switch (state)
    {
    case QevLib2PhysDiskStateNotConfigured: return "not_configured";
    case QevLib2PhysDiskStateNotCompatible: return "not_compatible";
    case QevLib2PhysDiskStateOffline:       return "offline";
    case QevLib2PhysDiskStateOnline:        return "online";
    case QevLib2PhysDiskStateHotSpare:      return "hot_spare";
    case QevLib2PhysDiskStateDegraded:      return "degraded";
    case QevLib2PhysDiskStateRebuilding:    return "rebuilding";
    case QevLib2PhysDiskStateOptimal:       return "optimal";
    default:                                return "unknown";
    }
}

// Asked only for a disk whose state is offline; for the other states PhysDiskEntry stores null.
// The initializing code is given as "out_of_sync", and codes without a case become "other", not
// "unknown" as in the state names.
const char *OfflineReasonName(uint32_t reason)
{
    switch (reason)
    {
    case QevLib2PhysDiskOnline:                 return "none";
    case QevLib2PhysDiskOfflineMissing:         return "missing";
    case QevLib2PhysDiskOfflineFailed:          return "failed";
    case QevLib2PhysDiskOfflineInitializing:    return "out_of_sync";
    case QevLib2PhysDiskOfflineRequested:       return "requested";
    case QevLib2PhysDiskOfflineFailedRequested: return "failed_requested";
    default:                                    return "other";
    }
}

// Asked only for a member whose state is "not_compatible"; the member's incompatible_reason is
// null otherwise.
const char *IncompatibleReasonName(uint32_t reason)
{
    switch (reason)
    {
    case QevLib2PhysDiskCompatible:             return "none";
    case QevLib2PhysDiskIncompatibleProtocol:   return "protocol";
    case QevLib2PhysDiskIncompatibleBlocksize:  return "block_size";
    case QevLib2PhysDiskIncompatibleMaxLBA:     return "max_lba";
    case QevLib2PhysDiskIncompatibleSataExtCmd: return "sata_extended_command";
    case QevLib2PhysDiskIncompatibleRemMedia:   return "removable_media";
    case QevLib2PhysDiskIncompatibleMediaType:  return "media_type";
    default:                                    return "other";
    }
}

// The device type, by the INQUIRY peripheral type.
const char *DeviceTypeName(unsigned type)
{
    // Both graphics types share one name, and types without a case share "unknown". AddDriverFacts
    // stores the number beside the name as peripheral_type, so they can still be told apart.
    switch (type)
    {
    case QevLib2DeviceTypeDisk:                   return "disk";
    case QevLib2DeviceTypeSequential:             return "sequential";
    case QevLib2DeviceTypePrinter:                return "printer";
    case QevLib2DeviceTypeProcessor:              return "processor";
    case QevLib2DeviceTypeWorm:                   return "write_once";
    case QevLib2DeviceTypeCdrom:                  return "cdrom";
    case QevLib2DeviceTypeScanner:                return "scanner";
    case QevLib2DeviceTypeOptical:                return "optical";
    case QevLib2DeviceTypeChanger:                return "changer";
    case QevLib2DeviceTypeNet:                    return "communications";
    case QevLib2DeviceTypeGraphic1:
    case QevLib2DeviceTypeGraphic2:               return "graphics";
    case QevLib2DeviceTypeStorageArrayController: return "array_controller";
    case QevLib2DeviceTypeSES:                    return "enclosure_services";
    case QevLib2DeviceTypeSimDisk:                return "simplified_disk";
    case QevLib2DeviceTypeOpticalCard:            return "optical_card";
    case Qevlib2DeviceTypeSMRDisk:                return "zoned_disk";
    default:                                      return "unknown";
    }
}

bool IsDiskType(unsigned type)
{
    return IsDiskPeripheralType(static_cast<U8>(type)) != FALSE;
}

// One controller being read: its handle, the index the document gives it,
// and the document's error list.
struct Reader
{
    QEVLIB2_HANDLE adapter;
    unsigned index;
    bool piSupport;
    Json *errors;
    bool raidOnly;       // the RAID reading: no bare devices, no device facts
    bool writeDevices;   // bare devices' entries written ahead as text

    // A read that failed. An essential one is one the health judgement
    // depends on (the IR test, the volumes and their members, the hot
    // spares): --check cannot say more than UNKNOWN then. Any other
    // failure only makes the document incomplete.
    void Error(const std::string &what, ZAM_STATUS status, bool essential = true)
    {
        Json e;
        e["controller"] = index;
        e["what"] = what;
        e["library_status"] = StatusText(status);
        e["essential"] = essential;
        if (status == ZAM_STATUS_DISCOVERY_FAILURE)
        {
            AddOpenFailure(e);
        }
        errors->push_back(std::move(e));
    }

    // A configuration page with its current values, into a zeroed buffer.
    ZAM_STATUS Page(uint32_t address, uint8_t type, uint8_t number, uint8_t extType, void *page, uint32_t length)
    {
        return ReadAdapterPage(&adapter, address, type, number, extType, page, length);
    }

    // PI support and enabling of a volume or device, as DISPLAY reads
    // them; null when the controller has no PI or the query fails.
    Json Pi(QEVLIB2_HANDLE object)
    {
        PI_ATTRIBUTES attributes;
        if (raidOnly || !piSupport || ReadPiAttributes(&adapter, object, &attributes) != ZAM_STATUS_SUCCESS)
        {
            return Json();
        }
        Json pi;
        pi["supported"] = attributes.Supported != FALSE;
        pi["enabled"] = attributes.Enabled != FALSE;
        return pi;
    }

    // The protocol from the device's SAS device page 0; none where
    // DISPLAY says "Undetermined".
    const char *Protocol(uint16_t devHandle)
    {
        switch (ReadDeviceProtocol(&adapter, devHandle))
        {
        case DeviceProtocolSata: return "SATA";
        case DeviceProtocolSas:  return "SAS";
        default:                 return nullptr;
        }
    }
};

// Where the text of a field of device bytes lies: the bytes up to the
// first zero (`length` of them), and of those the ones from `first` to
// `last`, without the blanks that pad a trimmed field; `plain` when each of
// those is printable ASCII (the field's bytes then need no _hex sibling);
// `null` when there are none and the field is null then.
struct TextSpan
{
    size_t length;
    size_t first;
    size_t last;
    bool plain;
    bool null;
};

TextSpan SpanOf(const uint8_t *bytes, size_t count, Padding padding, WhenEmpty whenEmpty)
{
    TextSpan span{ 0, 0, 0, true, false };
    while (span.length < count && bytes[span.length] != 0)
    {
        span.length++;
    }
    span.last = span.length;
    if (padding == Padding::Trimmed)
    {
        while (span.first < span.last && bytes[span.first] == ' ')
        {
            span.first++;
        }
        while (span.last > span.first && bytes[span.last - 1] == ' ')
        {
            span.last--;
        }
    }
    for (size_t i = span.first; i < span.last; i++)
    {
        if (bytes[i] < 0x20 || bytes[i] > 0x7E)
        {
            span.plain = false;
            break;
        }
    }
    span.null = span.first == span.last && whenEmpty == WhenEmpty::Null;
    return span;
}

// The field's value: null, or its text, printable ASCII as it is and every
// other byte as the character of its own value, in UTF-8.
Json SpanValue(const uint8_t *bytes, const TextSpan &span)
{
    if (span.null)
    {
        return Json();
    }
    std::string text;
    text.reserve(2 * (span.last - span.first));
    for (size_t i = span.first; i < span.last; i++)
    {
        const uint8_t b = bytes[i];
        if (b < 0x80)
        {
            text.push_back(static_cast<char>(b));
        }
        else
        {
            text.push_back(static_cast<char>(0xC0 | (b >> 6)));
            text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return Json(std::move(text));
}

// The fields of an entry, given one after the other, each once, to what
// makes the entry: an object of the document's tree, or the entry's text
// written ahead of the document.
class EntryFields
{
public:
    virtual ~EntryFields() = default;
    virtual void Null(const char *key) = 0;
    virtual void Number(const char *key, uint64_t value) = 0;
    // A name or text of our own, in printable ASCII.
    virtual void Name(const char *key, const char *name, size_t length) = 0;
    void Name(const char *key, const char *name)
    {
        Name(key, name, strlen(name));
    }
    void NameOrNull(const char *key, const char *name)
    {
        if (name != nullptr)
        {
            Name(key, name);
        }
        else
        {
            Null(key);
        }
    }
    // A field of device bytes, as PutText takes it, with its _hex sibling
    // where a byte is not printable ASCII.
    virtual void Text(const char *key, const uint8_t *bytes, size_t count, Padding padding,
                      WhenEmpty whenEmpty) = 0;
    // A number as text of `digits` hexadecimal digits; bytes in hexadecimal.
    virtual void HexNumber(const char *key, uint64_t value, unsigned digits) = 0;
    virtual void HexBytes(const char *key, const uint8_t *bytes, size_t count) = 0;
    virtual void Value(const char *key, const Json &value) = 0;
};

// The fields into an object of the tree.
class TreeFields : public EntryFields
{
public:
    using EntryFields::Name;
    explicit TreeFields(Json &entry) : entry_(entry)
    {
    }
    void Null(const char *key) override
    {
        Add(entry_, key, Json());
    }
    void Number(const char *key, uint64_t value) override
    {
        Add(entry_, key, value);
    }
    void Name(const char *key, const char *name, size_t length) override
    {
        Add(entry_, key, std::string(name, length));
    }
    void Text(const char *key, const uint8_t *bytes, size_t count, Padding padding, WhenEmpty whenEmpty) override
    {
        const TextSpan span = SpanOf(bytes, count, padding, whenEmpty);
        Add(entry_, key, SpanValue(bytes, span));
        if (!span.plain)
        {
            Add(entry_, (std::string(key) + "_hex").c_str(), report::HexBytes(bytes, span.length));
        }
    }
    void HexNumber(const char *key, uint64_t value, unsigned digits) override
    {
        Add(entry_, key, Hex(value, static_cast<int>(digits)));
    }
    void HexBytes(const char *key, const uint8_t *bytes, size_t count) override
    {
        Add(entry_, key, report::HexBytes(bytes, count));
    }
    void Value(const char *key, const Json &value) override
    {
        Add(entry_, key, value);
    }

private:
    Json &entry_;
};

// The fields as the entry's text, written for the indentation the entry
// will stand at, as the document's text would give the same object.
class WrittenFields : public EntryFields
{
public:
    using EntryFields::Name;
    WrittenFields(JsonText &out, unsigned indent) : out_(out), indent_(indent)
    {
    }
    void End()
    {
        if (first_)
        {
            out_.Raw("{}", 2);
            return;
        }
        out_.Line(indent_);
        out_.Raw("}", 1);
    }
    void Null(const char *key) override
    {
        Key(key);
        out_.Raw("null", 4);
    }
    void Number(const char *key, uint64_t value) override
    {
        Key(key);
        out_.Unsigned(value);
    }
    void Name(const char *key, const char *name, size_t length) override
    {
        Key(key);
        out_.String(name, length);
    }
    void Text(const char *key, const uint8_t *bytes, size_t count, Padding padding, WhenEmpty whenEmpty) override
    {
        const TextSpan span = SpanOf(bytes, count, padding, whenEmpty);
        Key(key);
        if (span.null)
        {
            out_.Raw("null", 4);
        }
        else
        {
            out_.DeviceBytes(bytes + span.first, span.last - span.first);
        }
        if (!span.plain)
        {
            Key((std::string(key) + "_hex").c_str());
            out_.HexBytes(bytes, span.length);
        }
    }
    void HexNumber(const char *key, uint64_t value, unsigned digits) override
    {
        Key(key);
        out_.HexNumber(value, digits);
    }
    void HexBytes(const char *key, const uint8_t *bytes, size_t count) override
    {
        Key(key);
        out_.HexBytes(bytes, count);
    }
    void Value(const char *key, const Json &value) override
    {
        Key(key);
        out_.Value(value, indent_ + 2);
    }

private:
    void Key(const char *key)
    {
        if (first_)
        {
            out_.Raw("{", 1);
        }
        out_.Key(key, indent_ + 2, first_);
        first_ = false;
    }

    JsonText &out_;
    const unsigned indent_;
    bool first_ = true;
};

// The identity and size facts of a device record's driver part; the type
// and size only where the disk itself was asked.
void AddDriverFacts(EntryFields &f, const QEVLIB2_DRIVER_DEVICE_INFO &info, bool diskFacts)
{
    const unsigned type = DevicePeripheralType(&info);
    if (diskFacts)
    {
        f.Name("type", DeviceTypeName(type));
        f.Number("peripheral_type", type);
    }
    if (DeviceHasLocation(&info) != FALSE)
    {
        f.Number("enclosure", info.EnclosureNum);
        f.Number("slot", info.SlotNum);
    }
    else
    {
        f.Null("enclosure");
        f.Null("slot");
    }
    if (info.SASAddress != 0)
    {
        f.HexNumber("sas_address", info.SASAddress, 16);
    }
    else
    {
        f.Null("sas_address");
    }
    if (!diskFacts)
    {
        return;
    }
    if (IsDiskType(type) && info.BytesPerBlock != 0)
    {
        f.Number("size_bytes", info.Capacity);
        f.Number("size_mb", info.Capacity >> 20);
        f.Number("blocks", info.NumBlocks);
        f.Number("block_size", info.BytesPerBlock);
    }
    else
    {
        f.Null("size_bytes");
        f.Null("size_mb");
        f.Null("blocks");
        f.Null("block_size");
    }
}

void AddInquiryText(EntryFields &f, const uint8_t *vendor, const uint8_t *product, const uint8_t *revision,
                    const uint8_t *serial, size_t serialLength)
{
    f.Text("vendor", vendor, INQUIRY_VENDOR_LENGTH, Padding::Trimmed, WhenEmpty::EmptyText);
    f.Text("model", product, INQUIRY_PRODUCT_LENGTH, Padding::Trimmed, WhenEmpty::EmptyText);
    f.Text("revision", revision, INQUIRY_REVISION_LENGTH, Padding::Trimmed, WhenEmpty::EmptyText);
    f.Text("serial", serial, serialLength, Padding::Trimmed, WhenEmpty::Null);
}

void AddUnitFacts(Reader &r, EntryFields &f, QEVLIB2_HANDLE handle, const QEVLIB2_DRIVER_DEVICE_INFO &info)
{
    const unsigned type = DevicePeripheralType(&info);
    if (info.UnitSerialNumberLength != 0)
    {
        f.Text("unit_serial", info.UnitSerialNumber, sizeof info.UnitSerialNumber, Padding::Trimmed,
               WhenEmpty::Null);
    }
    else
    {
        f.Null("unit_serial");
    }
    const uint32_t guidLength = info.GuidLength < QEVLIB2_GUID_LENGTH ? info.GuidLength : QEVLIB2_GUID_LENGTH;
    if (guidLength != 0 && info.CodeSet == GUID_CODE_SET_BINARY)
    {
        f.HexBytes("guid", info.GloballyUniqueId, guidLength);
    }
    else if (guidLength != 0 && info.CodeSet == GUID_CODE_SET_ASCII)
    {
        f.Text("guid", info.GloballyUniqueId, guidLength, Padding::Trimmed, WhenEmpty::Null);
    }
    else
    {
        f.Null("guid");
    }
    f.NameOrNull("protocol", r.Protocol(info.InternalDevHandle));
    f.NameOrNull("medium", IsDiskType(type) ? (info.SolidStateDevice ? "SSD" : "HDD") : nullptr);
    f.Value("pi", r.Pi(handle));
}

// A bare device's state, as DISPLAY gives it.
const char *DeviceStateName(const QEVLIB2_DRIVER_DEVICE_INFO &info)
{
    switch (BareDeviceState(&info))
    {
    case BareDeviceStandby: return "standby";
    case BareDeviceReady:   return "ready";
    default:                return "available";
    }
}

void DeviceEntry(Reader &r, EntryFields &f, const QEVLIB2_DEVICE_INFO &device)
{
    const QEVLIB2_DRIVER_DEVICE_INFO &info = device.DriverDeviceInfo;
    f.Name("role", "device");
    AddDriverFacts(f, info, true);
    f.Name("state", DeviceStateName(info));
    f.Null("offline_reason");
    AddInquiryText(f, &info.inquiryData.AsBytes[INQUIRY_VENDOR_OFFSET], &info.inquiryData.AsBytes[INQUIRY_PRODUCT_OFFSET],
                   &info.inquiryData.AsBytes[INQUIRY_REVISION_OFFSET], &info.inquiryData.AsBytes[INQUIRY_SERIAL_OFFSET],
                   SERIAL_NUMBER_CHARACTERS);
    AddUnitFacts(r, f, device.Handle, info);
}

// A member or hot spare as a physical device. The RAID reading sends the
// disk no command: what only the disk itself tells (its type, size, unit
// serial, identifier, protocol, medium and PI) is not in the record.
Json PhysDiskEntry(Reader &r, const QEVLIB2_RAID_PHYSDISK_INFO &disk, const char *role)
{
    const QEVLIB2_DRIVER_DEVICE_INFO &info = disk.DriverDeviceInfo;
    const QEVLIB2_RAID_PHYSDISK_CONFIG &config = disk.RaidPhysDiskConfig;
    const QEVLIB2_RAID_PHYSDISK_STATUS &status = disk.RaidPhysDiskStatus;
    Json d = Entry();
    TreeFields f(d);
    f.Name("role", role);
    AddDriverFacts(f, info, !r.raidOnly);
    f.Name("state", PhysDiskStateName(status.PhysDiskState));
    f.NameOrNull("offline_reason", status.PhysDiskState == QevLib2PhysDiskStateOffline
                                       ? OfflineReasonName(status.PhysDiskOfflineReason)
                                       : nullptr);
    AddInquiryText(f, config.InquiryData.VendorID, config.InquiryData.ProductID, config.InquiryData.ProductRevLevel,
                   config.InquiryData.SerialNum, SERIAL_NUMBER_CHARACTERS);
    if (!r.raidOnly)
    {
        AddUnitFacts(r, f, disk.Handle, info);
    }
    f.Number("physical_disk_number", config.PhysDiskNum);
    return d;
}

// STATUS's operation, by its order.
const char *OperationName(const QEVLIB2_RAID_VOLUME_STATUS &status)
{
    switch (CurrentVolumeOperation(&status))
    {
    case VolumeOperationResync:            return "resync";
    case VolumeOperationConsistencyCheck:  return "consistency_check";
    case VolumeOperationCapacityExpansion: return "capacity_expansion";
    case VolumeOperationBackgroundInit:    return "background_init";
    default:                               return "none";
    }
}

Json Operation(Reader &r, const QEVLIB2_RAID_VOLUME_INFO &volume)
{
    const QEVLIB2_RAID_VOLUME_STATUS &status = volume.RaidStatus;
    Json op;
    op["kind"] = OperationName(status);
    // With no operation running the counters are not looked at, so numbers left from an earlier
    // one do not reach the document.
    if (op["kind"] == "none")
    {
        op["total_blocks"] = Json();
        op["remaining_blocks"] = Json();
        op["percent_complete"] = Json();
        return op;
    }
    // This also guards the division below. The operation keeps its name with null figures; a
    // volume that is not enabled gets no error entry for it.
    if (status.TotalBlocks == 0)
    {
        op["total_blocks"] = Json();
        op["remaining_blocks"] = Json();
        op["percent_complete"] = Json();
        if (status.VolumeEnabled)
        {
            // STATUS fails here: the progress the firmware reports is unusable.
            r.Error("volume " + std::to_string(volume.RaidConfig.DevHandle) + ": progress not reported",
                    ZAM_STATUS_FAILED);
        }
        return op;
    }
    op["total_blocks"] = status.TotalBlocks;
    op["remaining_blocks"] = status.BlocksRemaining;
    // The firmware tells what remains, so the part done is the difference: with 3000 blocks in all
    // and 1000 remaining, 2000 are done, which is 66.67 percent.
    const double done = static_cast<double>(static_cast<long long>(status.TotalBlocks - status.BlocksRemaining));
    const double percent = done / static_cast<double>(status.TotalBlocks) * 100.0;
    // Two decimals, as STATUS shows it.
    char text[64];
    snprintf(text, sizeof text, "%.2f", percent);
    // Going through the text rounds the number itself, so 66.666... is stored as 66.67. Printing
    // and parsing both follow the C locale, so they agree on the decimal sign.
    op["percent_complete"] = std::stod(text);
    return op;
}

Json BootRole(bool biosRead, const MPI2_CONFIG_PAGE_BIOS_2 &bios, ZAM_UINT64 wwid)
{
    switch (biosRead ? VolumeBootRole(&bios, wwid) : BootRoleNone)
    {
    case BootRolePrimary:   return "primary";
    case BootRoleAlternate: return "alternate";
    default:                return Json();
    }
}

// The walks of the document, as DISPLAY walks: every volume and its
// members by the volume record, every hot spare, every device that is not
// the host's device of a volume. A read that fails is an error of the
// document and is passed over; a count that cannot be read is an error
// too.
const MEMBER_WALK_POLICY kMembers = { MembersCountedByVolumePage, WalkReadPassesOver, WalkReadPassesOver };
const VOLUME_WALK_POLICY kVolumes = { WalkReadFailsWalk, WalkReadPassesOver, WalkReadPassesOver,
                                      VolumeWalkAllVolumes, TRUE, &kMembers };
const HOT_SPARE_WALK_POLICY kHotSpares = { WalkReadFailsWalk, WalkReadPassesOver, TRUE, WALK_NO_CAP };
const DEVICE_WALK_POLICY kDevices = { WalkReadFailsWalk, WalkReadPassesOver, DeviceWalkNotVolumes, WALK_NO_CAP };

// The volumes with their members; each member is also one of the
// physical devices.
void CollectVolumes(Reader &r, Json &controller, Json &devices, bool biosRead, const MPI2_CONFIG_PAGE_BIOS_2 &bios)
{
    Json volumes = Json::array();
    VOLUME_WALK walk;
    if (StartVolumeWalk(&walk, &r.adapter, &kVolumes) != SUCCESS)
    {
        r.Error("volume count not read", walk.Volumes.CountStatus);
        controller["volumes"] = volumes;
        return;
    }
    const U32 count = walk.Volumes.Count;
    // A walk that ends early looks like a controller with fewer volumes:
    // the active configuration says how many there are.
    U32 configured = 0;
    const ZAM_STATUS configStatus = controller["raid"]["ir_firmware"].get<bool>()
                                        ? ReadConfiguredVolumeCount(&r.adapter, &configured)
                                        : ZAM_STATUS_SUCCESS;
    if (configStatus != ZAM_STATUS_SUCCESS)
    {
        r.Error("active RAID configuration not read", configStatus);
    }
    else if (configured > count)
    {
        r.Error("the volume walk found " + std::to_string(count) + " of the " + std::to_string(configured) +
                    " volumes the active RAID configuration lists",
                ZAM_STATUS_FAILED);
    }
    QEVLIB2_RAID_VOLUME_INFO volume;
    for (WALK_STATUS step = NextVolume(&walk, &volume); step == WalkEntry || step == WalkUnread;
         step = NextVolume(&walk, &volume))
    {
        if (step == WalkUnread)
        {
            r.Error("volume " + std::to_string(walk.Volumes.Index + 1) + " of " + std::to_string(count) +
                        ": record not read",
                    walk.Volumes.LastReadStatus);
            continue;
        }
        const QEVLIB2_RAID_VOLUME_CONFIG &config = volume.RaidConfig;
        const QEVLIB2_RAID_VOLUME_STATUS &state = volume.RaidStatus;
        const std::string name = "volume " + std::to_string(config.DevHandle);

        Json v = Entry();
        v["volume_id"] = config.DevHandle;
        PutText(v, "name", config.VolumeName, QEVLIB2_VOLUME_NAME_LENGTH, Padding::AsIs, WhenEmpty::Null);
        v["wwid"] = config.VolumeWWID != 0 ? Json(Hex(config.VolumeWWID, 16)) : Json();
        v["raid_level"] = RaidLevelName(&config);
        v["mpi_type"] = static_cast<unsigned>(config.VolumeType);
        v["size_bytes"] = Json();
        v["size_mb"] = Json();
        v["state"] = VolumeStateName(state.VolumeState);
        v["inactive"] = state.VolumeInactive != FALSE;
        v["inactive_reason"] = state.VolumeInactive ? Json(InactiveReasonName(config.InactiveStatus)) : Json();
        v["enabled"] = state.VolumeEnabled != FALSE;
        v["quiesced"] = state.VolumeQuiesced != FALSE;
        v["boot"] = BootRole(biosRead, bios, config.VolumeWWID);
        v["pi"] = r.Pi(volume.Handle);
        v["operation"] = Operation(r, volume);

        Json members = Json::array();
        QEVLIB2_RAID_PHYSDISK_INFO disk;
        for (WALK_STATUS memberStep = NextMember(&walk, &disk); memberStep == WalkEntry || memberStep == WalkUnread;
             memberStep = NextMember(&walk, &disk))
        {
            const U32 m = walk.Members.Index;
            if (memberStep == WalkUnread)
            {
                r.Error(name + ": member " + std::to_string(m) + " record not read", walk.Members.LastReadStatus);
                continue;
            }
            if (m == 0)
            {
                const ZAM_UINT64 bytes = (config.MaxLBA + 1) * static_cast<ZAM_UINT64>(disk.RaidPhysDiskConfig.BlockSize);
                v["size_bytes"] = bytes;
                v["size_mb"] = bytes >> 20;
            }
            Json device = PhysDiskEntry(r, disk, "member");
            // A member that failed in its slot has no location in its
            // record: the slot is that of the device still attached there,
            // so that the alert can say which disk to replace.
            U16 enclosure = 0;
            U16 slot = 0;
            if (!DeviceHasLocation(&disk.DriverDeviceInfo) && ReadAttachedSlot(&r.adapter, &disk, &enclosure, &slot))
            {
                device["enclosure"] = enclosure;
                device["slot"] = slot;
            }
            device["volume_id"] = config.DevHandle;
            device["member_position"] = m;

            Json member;
            member["position"] = m;
            member["physical_disk_number"] = disk.RaidPhysDiskConfig.PhysDiskNum;
            member["state"] = device["state"];
            member["offline_reason"] = device["offline_reason"];
            member["incompatible_reason"] =
                disk.RaidPhysDiskStatus.PhysDiskState == QevLib2PhysDiskStateNotCompatible
                    ? Json(IncompatibleReasonName(disk.RaidPhysDiskStatus.PhysDiskIncompatibleReason))
                    : Json();
            member["out_of_sync"] = disk.RaidPhysDiskStatus.OutOfSync != FALSE;
            member["sas_address"] = device["sas_address"];
            member["serial"] = device["serial"];
            if (device.contains("serial_hex"))
            {
                member["serial_hex"] = device["serial_hex"];
            }
            member["enclosure"] = device["enclosure"];
            member["slot"] = device["slot"];
            members.push_back(std::move(member));
            devices.push_back(std::move(device));
        }
        v["members"] = std::move(members);
        volumes.push_back(std::move(v));
    }
    controller["volumes"] = std::move(volumes);
}

void CollectDevices(Reader &r, Json &devices)
{
    DEVICE_WALK walk;
    if (StartDeviceWalk(&walk, &r.adapter, &kDevices) != SUCCESS)
    {
        r.Error("device count not read", walk.Devices.CountStatus, false);
        return;
    }
    // Where a device's entry stands in the document's text: in the list of
    // a controller's physical devices, in the list of controllers. The text
    // is written for that place (and moved where it stands otherwise).
    constexpr unsigned kEntryIndent = 8;
    QEVLIB2_DEVICE_INFO device;
    JsonText text;
    while (NextDevice(&walk, &device) == WalkEntry)
    {
        if (r.writeDevices)
        {
            text.Clear();
            WrittenFields f(text, kEntryIndent);
            DeviceEntry(r, f, device);
            f.End();
            const uint8_t *const bytes = reinterpret_cast<const uint8_t *>(text.Data());
            devices.push_back(
                Json::binary(Json::binary_t::container_type(bytes, bytes + text.Size()), kEntryIndent));
        }
        else
        {
            Json d = Entry();
            TreeFields f(d);
            DeviceEntry(r, f, device);
            devices.push_back(std::move(d));
        }
    }
    if (walk.Devices.ReadsPassedOver != 0)
    {
        r.Error(std::to_string(walk.Devices.ReadsPassedOver) + " of " + std::to_string(walk.Devices.Count) +
                    " device records not read",
                walk.Devices.LastReadStatus, false);
    }
}

void CollectHotSpares(Reader &r, Json &controller, Json &devices)
{
    Json spares = Json::array();
    HOT_SPARE_WALK walk;
    if (StartHotSpareWalk(&walk, &r.adapter, &kHotSpares) != SUCCESS)
    {
        r.Error("hot spare count not read", walk.Spares.CountStatus);
        controller["hot_spares"] = spares;
        return;
    }
    QEVLIB2_RAID_PHYSDISK_INFO disk;
    for (WALK_STATUS step = NextHotSpare(&walk, &disk); step == WalkEntry || step == WalkUnread;
         step = NextHotSpare(&walk, &disk))
    {
        if (step == WalkUnread)
        {
            r.Error("hot spare " + std::to_string(walk.Spares.Index) + ": record not read", walk.Spares.LastReadStatus);
            continue;
        }
        Json device = PhysDiskEntry(r, disk, "hot_spare");
        // Whatever the disk's own state, DISPLAY shows a hot spare as one.
        device["state"] = "hot_spare";
        device["offline_reason"] = Json();
        device["hot_spare_pool"] = disk.RaidPhysDiskConfig.HotSparePool;
        Json spare;
        spare["physical_disk_number"] = disk.RaidPhysDiskConfig.PhysDiskNum;
        spare["pool"] = disk.RaidPhysDiskConfig.HotSparePool;
        spare["sas_address"] = device["sas_address"];
        spare["enclosure"] = device["enclosure"];
        spare["slot"] = device["slot"];
        spares.push_back(std::move(spare));
        devices.push_back(std::move(device));
    }
    controller["hot_spares"] = std::move(spares);
}

void CollectEnclosures(Reader &r, Json &controller, bool biosRead, const MPI2_CONFIG_PAGE_BIOS_2 &bios)
{
    Json enclosures = Json::array();
    ENCLOSURE_WALK walk;
    StartEnclosureWalk(&walk);
    for (;;)
    {
        MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0 page;
        const ENCLOSURE_WALK_STATUS step = NextEnclosure(&r.adapter, &walk, &page);
        if (step == EnclosureWalkFailed)
        {
            if (walk.NotAscending)
            {
                r.Error("enclosure walk went round at handle " + std::to_string(page.EnclosureHandle),
                        walk.FailedStatus, false);
            }
            else
            {
                r.Error("enclosure walk failed", walk.FailedStatus, false);
            }
        }
        if (step != EnclosureWalkPage)
        {
            break;
        }
        const ZAM_UINT64 logicalId = U64ToZAM_UINT64(page.EnclosureLogicalID);
        Json e;
        e["enclosure"] = page.EnclosureHandle;
        e["logical_id"] = Hex(logicalId, 16);
        e["slots"] = page.NumSlots;
        e["start_slot"] = page.StartSlot;
        e["primary_boot_slot"] = Json();
        e["alternate_boot_slot"] = Json();
        if (biosRead && BootDeviceIsInEnclosure(bios.ReqBootDeviceForm, &bios.RequestedBootDevice, logicalId))
        {
            e["primary_boot_slot"] = bios.RequestedBootDevice.EnclosureSlot.SlotNumber;
        }
        if (biosRead && BootDeviceIsInEnclosure(bios.ReqAltBootDeviceForm, &bios.RequestedAltBootDevice, logicalId))
        {
            e["alternate_boot_slot"] = bios.RequestedAltBootDevice.EnclosureSlot.SlotNumber;
        }
        enclosures.push_back(std::move(e));
    }
    controller["enclosures"] = std::move(enclosures);
}

// The number of entries of the IR event log (Log page 0); null when the
// page cannot be read.
Json EventLog(Reader &r)
{
    U32 length = 0;
    ZAM_STATUS status = QevLib2ConfigGetPage(&r.adapter, 0, MPI2_CONFIG_PAGETYPE_EXTENDED, 0,
                                             MPI2_CONFIG_EXTPAGETYPE_LOG, QevLib2ConfigActionHeader, NULL, &length);
    if (status != ZAM_STATUS_SUCCESS)
    {
        // A controller without an event log has no such page (or page type).
        if (status != ZAM_STATUS_CONFIG_INVALID_PAGE && status != ZAM_STATUS_CONFIG_INVALID_TYPE)
        {
            r.Error("event log not read", status, false);
        }
        return Json();
    }
    std::vector<uint8_t> page(length > sizeof(MPI2_CONFIG_PAGE_LOG_0) ? length : sizeof(MPI2_CONFIG_PAGE_LOG_0));
    U32 size = static_cast<U32>(page.size());
    status = QevLib2ConfigGetPage(&r.adapter, 0, MPI2_CONFIG_PAGETYPE_EXTENDED, 0, MPI2_CONFIG_EXTPAGETYPE_LOG,
                                  QevLib2ConfigActionCurrent, page.data(), &size);
    if (status == ZAM_STATUS_SUCCESS && size < offsetof(MPI2_CONFIG_PAGE_LOG_0, LogEntry))
    {
        status = ZAM_STATUS_FAILED;
    }
    if (status != ZAM_STATUS_SUCCESS)
    {
        r.Error("event log not read", status, false);
        return Json();
    }
    MPI2_CONFIG_PAGE_LOG_0 log;
    memcpy(&log, page.data(), sizeof log);
    Json e;
    e["entries"] = log.NumLogEntries;
    return e;
}

Json RaidFacts(bool page6Read, const MPI2_CONFIG_PAGE_IOC_6 &page6, bool irFirmware)
{
    Json raid;
    // Two separate facts: "supported" follows from the RAID level bits of IOC page 6, ir_firmware
    // from the driver's record. One may be true without the other, for instance when the page
    // could not be read.
    raid["supported"] = page6Read && (page6.CapabilitiesFlags & MPI2_IOCPAGE6_CAP_FLAGS_RAID_LEVELS_MASK) != 0;
    raid["ir_firmware"] = irFirmware;
    if (!page6Read)
    {
        // The keys are the same as below, but limits is null as a whole. An unreadable page thus
        // looks like a controller without RAID levels, except for that null.
        raid["levels"] = Json::array();
        raid["global_hot_spares"] = false;
        raid["limits"] = Json();
        return raid;
    }
    Json levels = Json::array();
    // Drive limits are given for all four levels, also for those the controller does not support;
    // only "levels" tells which can be used.
    Json drives;
    struct Level
    {
        uint32_t flag;
        const char *name;
        uint8_t min;
        uint8_t max;
    };
    // The order of the table is the order of the names in "levels", so moving a row changes the
    // document.
    const Level table[] = {
        { MPI2_IOCPAGE6_CAP_FLAGS_RAID0_SUPPORT, "RAID0", page6.MinDrivesRAID0, page6.MaxDrivesRAID0 },
        { MPI2_IOCPAGE6_CAP_FLAGS_RAID1E_SUPPORT, "RAID1E", page6.MinDrivesRAID1E, page6.MaxDrivesRAID1E },
        { MPI2_IOCPAGE6_CAP_FLAGS_RAID1_SUPPORT, "RAID1", page6.MinDrivesRAID1, page6.MaxDrivesRAID1 },
        { MPI2_IOCPAGE6_CAP_FLAGS_RAID10_SUPPORT, "RAID10", page6.MinDrivesRAID10, page6.MaxDrivesRAID10 },
    };
    for (const Level &level : table)
    {
        if (page6.CapabilitiesFlags & level.flag)
        {
            levels.push_back(level.name);
        }
        drives[level.name] = Json{ { "min", level.min }, { "max", level.max } };
    }
    raid["levels"] = levels;
    raid["global_hot_spares"] = (page6.CapabilitiesFlags & MPI2_IOCPAGE6_CAP_FLAGS_GLOBAL_HOT_SPARE) != 0;
    Json limits;
    limits["max_volumes"] = page6.MaxVolumes;
    limits["max_global_hot_spares"] = page6.MaxGlobalHotSpares;
    limits["max_physical_disks"] = page6.MaxPhysDisks;
    limits["drives"] = drives;
    limits["default_metadata_size_mb"] = page6.DefaultMetadataSize;
    limits["four_k_sectors"] = (page6.CapabilitiesFlags & MPI2_IOCPAGE6_CAP_FLAGS_4K_SECTORS_SUPPORT) != 0;
    raid["limits"] = limits;
    return raid;
}

// One controller's part of the document; false when its record cannot be
// given (nothing more of it is read then).
bool CollectController(unsigned index, Reading reading, DeviceEntries entries, Json &errors, Json &out)
{
    Reader r{ 0, index, false, &errors, reading == Reading::Raid, entries == DeviceEntries::Written };

    QEVLIB2_ADAPTER_INFO adapter;
    memset(&adapter, 0, sizeof adapter);
    U32 adapterSize = sizeof adapter;
    ZAM_STATUS status = QevLib2GetAdapterInfo(index, NULL, &adapter, &adapterSize);
    if (status != ZAM_STATUS_SUCCESS)
    {
        r.Error("controller record not read", status);
        return false;
    }
    r.adapter = adapter.Handle;
    const QEVLIB2_DRIVER_ADAPTER_INFO &driver = adapter.DriverAdapterInfo;

    // The controller record's pages, as keldru reads them for every command.
    IOC_CONFIG_PAGE_MFG_PAGE_10 mfg10;
    const bool mfg10Read = r.Page(0, MPI2_CONFIG_PAGETYPE_MANUFACTURING, 10, 0, &mfg10, sizeof mfg10) ==
                           ZAM_STATUS_SUCCESS;
    MPI2_CONFIG_PAGE_IOC_6 page6;
    const bool page6Read = r.Page(0, MPI2_CONFIG_PAGETYPE_IOC, 6, 0, &page6, sizeof page6) == ZAM_STATUS_SUCCESS;
    MPI2_IOC_FACTS_REPLY facts;
    memset(&facts, 0, sizeof facts);
    U32 factsLength = sizeof facts;
    QEVLIB2_IOC_STATUS iocStatus;
    memset(&iocStatus, 0, sizeof iocStatus);
    status = QevLib2GetIocFacts(&r.adapter, &facts, &factsLength, &iocStatus);
    if (status != ZAM_STATUS_SUCCESS)
    {
        r.Error("controller record not read: IOC facts failed", status);
        return false;
    }

    r.piSupport = mfg10Read && (mfg10.GenericFlags0 & IOC_MFG10_GF0_ENABLE_PI) != 0;

    char node[64];
    U32 adapterNumber = 0;
    const bool located = QevLib2GetAdapterNode(&r.adapter, node, sizeof node, &adapterNumber) == ZAM_STATUS_SUCCESS;

    Json c = Entry();
    c["index"] = index;
    c["adapter_number"] = located ? Json(adapterNumber) : Json();
    c["node"] = located ? Json(node) : Json();
    c["type"] = AdapterTypeLabel(driver.PciDeviceId);

    MPI2_CONFIG_PAGE_IOC_1 ioc1;
    const bool ioc1Read = r.Page(0, MPI2_CONFIG_PAGETYPE_IOC, 1, 0, &ioc1, sizeof ioc1) == ZAM_STATUS_SUCCESS;
    Json pci;
    pci["vendor_id"] = ORVANE_PCI_VENDOR_ID;
    pci["device_id"] = driver.PciDeviceId;
    pci["revision"] = driver.PciDeviceHwRev;
    pci["subsystem_vendor_id"] = driver.PciSSVendorId;
    pci["subsystem_device_id"] = driver.PciSSDeviceId;
    pci["segment"] = 0;
    pci["bus"] = static_cast<unsigned>(driver.PciAddress.u.Bits.BusNumber);
    pci["device"] = static_cast<unsigned>(driver.PciAddress.u.Bits.DeviceNumber);
    pci["function"] = static_cast<unsigned>(driver.PciAddress.u.Bits.FunctionNumber);
    pci["slot"] = ioc1Read && ioc1.PCISlotNum != MPI2_IOCPAGE1_PCISLOTNUM_UNKNOWN ? Json(ioc1.PCISlotNum) : Json();
    c["pci"] = pci;

    const uint32_t bios = driver.BiosVersion;
    c["firmware_version"] = VersionText(facts.FWVersion.Struct.Major, facts.FWVersion.Struct.Minor,
                                        facts.FWVersion.Struct.Unit, facts.FWVersion.Struct.Dev);
    // The BIOS version is read from the adapter's flash, which the RAID
    // reading does not read.
    c["bios_version"] = r.raidOnly ? Json() : Json(VersionText(bios >> 24, bios >> 16, bios >> 8, bios));
    PutText(c, "driver_version", reinterpret_cast<const uint8_t *>(driver.DriverVersion), sizeof driver.DriverVersion,
            Padding::AsIs, WhenEmpty::EmptyText);
    c["initiator_id"] = driver.HostScsiId;
    // The firmware counts its own initiator among the targets.
    c["max_physical_devices"] = facts.MaxTargets > 0 ? facts.MaxTargets - 1 : 0;
    c["concurrent_commands"] = facts.RequestCredit;
    c["raid"] = RaidFacts(page6Read, page6, driver.IsIRFirmware != FALSE);
    Json pi;
    pi["supported"] = r.piSupport;
    pi["mixing"] = r.piSupport && (mfg10.GenericFlags0 & IOC_MFG10_GF0_ENABLE_PI_MIXING) != 0;
    c["pi"] = pi;

    MPI2_CONFIG_PAGE_BIOS_2 bios2;
    const bool biosRead = ReadBiosPage2(&r.adapter, &bios2) != FALSE;

    Json devices = Json::array();
    CollectVolumes(r, c, devices, biosRead, bios2);
    CollectHotSpares(r, c, devices);
    Json bare = Json::array();
    if (!r.raidOnly)
    {
        CollectDevices(r, bare);
    }
    // Bare devices first, then members and hot spares, as they were read.
    for (Json &d : devices)
    {
        bare.push_back(std::move(d));
    }
    c["physical_devices"] = std::move(bare);
    if (r.raidOnly)
    {
        c["enclosures"] = Json::array();
        c["event_log"] = Json();
    }
    else
    {
        CollectEnclosures(r, c, biosRead, bios2);
        c["event_log"] = EventLog(r);
    }
    out = std::move(c);
    return true;
}

}  // namespace

void PutText(Json &d, const std::string &key, const uint8_t *bytes, size_t count, Padding padding,
             WhenEmpty whenEmpty)
{
    const TextSpan span = SpanOf(bytes, count, padding, whenEmpty);
    d[key] = SpanValue(bytes, span);
    if (!span.plain)
    {
        d[key + "_hex"] = HexBytes(bytes, span.length);
    }
}

const std::vector<std::string> kVolumeStateNames = { "missing", "failed", "initializing", "online",
                                                     "degraded", "optimal", "unknown" };
const std::vector<std::string> kPhysDiskStateNames = { "not_configured", "not_compatible", "offline", "online",
                                                       "hot_spare", "degraded", "rebuilding", "optimal", "unknown" };
const std::vector<std::string> kOfflineReasonNames = { "none", "missing", "failed", "out_of_sync",
                                                       "requested", "failed_requested", "other" };
const std::vector<std::string> kDeviceStateNames = { "standby", "ready", "available" };

uint32_t DiscoveryFlags(Reading reading)
{
    return PAL_DISCOVERY_FLAGS | QEVLIB2_DISC_FLAG_REUSE_PHYS_DISK_WALK |
           (reading == Reading::Raid ? QEVLIB2_DISC_FLAG_RAID_ONLY : 0u);
}

Json CollectFacts(int controller, Reading reading, DeviceEntries entries)
{
    Json doc = Entry();
    doc["format_version"] = kFormatVersion;
    doc["format_minor"] = kFormatMinor;
    Json controllers = Json::array();
    Json errors = Json::array();

    U32 count = 0;
    ZAM_STATUS status = QevLib2Init();
    if (status == ZAM_STATUS_SUCCESS)
    {
        status = QevLib2GetAdapterCount(&count, DiscoveryFlags(reading));
    }
    if (status != ZAM_STATUS_SUCCESS)
    {
        Json e;
        e["controller"] = Json();
        e["what"] = "discovery failed";
        e["library_status"] = StatusText(status);
        e["essential"] = true;
        // Discovery fails this way when no node could be opened.
        if (status == ZAM_STATUS_DISCOVERY_FAILURE || status == ZAM_STATUS_FAILED)
        {
            AddOpenFailure(e);
        }
        errors.push_back(std::move(e));
    }
    else if (count == 0)
    {
        Json e;
        e["controller"] = Json();
        e["what"] = "no controller found";
        e["library_status"] = StatusText(ZAM_STATUS_SUCCESS);
        e["essential"] = true;
        AddOpenFailure(e);
        errors.push_back(std::move(e));
    }
    else if (controller >= 0 && static_cast<U32>(controller) >= count)
    {
        Json e;
        e["controller"] = controller;
        e["what"] = "controller not found";
        e["library_status"] = StatusText(ZAM_STATUS_ADAPTER_NOT_FOUND);
        e["essential"] = true;
        errors.push_back(std::move(e));
    }
    else
    {
        for (U32 i = 0; i < count; i++)
        {
            if (controller >= 0 && static_cast<U32>(controller) != i)
            {
                continue;
            }
            Json c;
            if (CollectController(i, reading, entries, errors, c))
            {
                controllers.push_back(std::move(c));
            }
        }
    }
    // Requests the library passed over or repeated after a failure leave
    // no error of their own: the document says it is incomplete.
    U32 failed = 0;
    if (QevLib2GetFailedRequestCount(&failed) == ZAM_STATUS_SUCCESS && failed != 0)
    {
        Json e;
        e["controller"] = Json();
        e["what"] = std::to_string(failed) + (failed == 1 ? " request" : " requests") +
                    " to the controllers failed";
        e["library_status"] = StatusText(ZAM_STATUS_IOCTL_ERROR);
        e["essential"] = false;
        errors.push_back(std::move(e));
    }
    // Every read answered: nothing of the document is missing.
    const bool complete = errors.empty();
    doc["controllers"] = std::move(controllers);
    doc["errors"] = std::move(errors);
    doc["complete"] = complete;
    return doc;
}

}  // namespace report
