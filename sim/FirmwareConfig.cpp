// CONFIG requests: every page is built from the model when it is asked for.
#include <algorithm>
#include <cstring>

#include "FirmwareParts.h"
#include "Identity.h"
#include "MessageFields.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_ioc.h"

namespace qevsim {

namespace {

// Versions of the pages this firmware serves.
constexpr U8 kVersionIoUnit1 = 0x04;
constexpr U8 kVersionIoUnit7 = 0x02;
constexpr U8 kVersionIoc1 = 0x05;
constexpr U8 kVersionIoc6 = 0x05;
constexpr U8 kVersionBios2 = 0x04;
constexpr U8 kVersionMan0 = 0x00;
constexpr U8 kVersionMan4 = 0x05;
constexpr U8 kVersionMan10 = 0x00;
constexpr U8 kVersionRaidVol0 = 0x0A;
constexpr U8 kVersionRaidVol1 = 0x03;
constexpr U8 kVersionPhysDisk0 = 0x05;
constexpr U8 kVersionPhysDisk1 = 0x02;
constexpr U8 kVersionSasIoUnit5 = 0x01;
constexpr U8 kVersionRaidConfig0 = 0x00;
constexpr U8 kVersionSasDevice0 = 0x09;
constexpr U8 kVersionSasPhy0 = 0x03;
constexpr U8 kVersionEnclosure0 = 0x04;
constexpr U8 kVersionLog0 = 0x02;

// Both are "begin with the lowest" markers in a get-next address, so neither can serve as a real
// handle or disk number: passed back as the previous object, it would restart the walk.
constexpr uint16_t kStartHandle = 0xFFFF;
constexpr uint8_t kStartNumber = 0xFF;

// The MPI U64 is a pair of 32-bit halves. 0x0000000500000001 becomes Low = 1 and High = 5.
U64 ToU64(uint64_t v)
{
    U64 r;
    r.Low = static_cast<U32>(v);
    r.High = static_cast<U32>(v >> 32);
    return r;
}

// Space-padded text of a fixed-width INQUIRY-style field.
void PutText(U8 *field, size_t width, const std::string &text)
{
    // Blanks go in first so that short text ends up padded. Text longer than the field is cut at
    // `width`, and no terminator is written in either case.
    memset(field, ' ', width);
    memcpy(field, text.data(), std::min(width, text.size()));
}

// A page as built: its bytes (header filled) or the IOC status why not.
struct Page
{
    // Success is the default, so a builder sets the status just when it has no page to give, and
    // then leaves `bytes` empty.
    uint16_t status = MPI2_IOCSTATUS_SUCCESS;
    std::vector<uint8_t> bytes;
};

// The type is served, but this page number or the addressed object does not exist. A host walking
// with get-next also receives this status after the last object.
Page Missing()
{
    Page p;
    p.status = MPI2_IOCSTATUS_CONFIG_INVALID_PAGE;
    return p;
}

// Makes a page with the four-byte header. PageLength counts 32-bit words in eight bits, so
// `length` should be a multiple of 4 and at most 1020 bytes. Pass `length` when the page on the
// wire differs in size from the struct, as PhysDisk1 does for its path list.
template <typename T>
Page Plain(T record, U8 version, U8 number, U8 type, size_t length = sizeof(T))
{
    record.Header.PageVersion = version;
    record.Header.PageLength = static_cast<U8>(length / 4);
    record.Header.PageNumber = number;
    record.Header.PageType = type;
    Page p;
    Append(&p.bytes, record);
    // Cuts the record or extends it with zeros, so that the byte count agrees with the PageLength
    // set above.
    p.bytes.resize(length);
    return p;
}

// Writes the extended header over the start of a page. The buffer must already have its final
// size, because ExtPageLength is taken from it in 32-bit words; a later resize would leave the
// header wrong. The length field has 16 bits here, against eight in a plain header.
void SetExtendedHeader(std::vector<uint8_t> *bytes, U8 version, U8 number, U8 extType)
{
    MPI2_CONFIG_EXTENDED_PAGE_HEADER h;
    memset(&h, 0, sizeof h);
    h.PageVersion = version;
    h.PageNumber = number;
    h.PageType = MPI2_CONFIG_PAGETYPE_EXTENDED;
    h.ExtPageLength = static_cast<U16>(bytes->size() / 4);
    h.ExtPageType = extType;
    memcpy(bytes->data(), &h, sizeof h);
}

// Unlike Plain, this fills the header in the finished bytes and not in the record, since the
// length has to be settled first.
template <typename T>
Page Extended(const T &record, U8 version, U8 number, U8 extType, size_t length = sizeof(T))
{
    Page p;
    Append(&p.bytes, record);
    p.bytes.resize(length);
    SetExtendedHeader(&p.bytes, version, number, extType);
    return p;
}

// The object a get-next address asks for: the first one after `previous`
// in ascending order, or the first of all for the start value.
template <typename K>
bool NextKey(const std::vector<K> &keys, K previous, K start, K *next)
{
    // Sorts a copy, so callers may pass keys in model order and the model's own lists stay as they
    // are.
    std::vector<K> sorted(keys);
    std::sort(sorted.begin(), sorted.end());
    for (K k : sorted)
    {
        // `previous` need not exist any more: with keys 9, 12 and 15, asking for the one after 10
        // gives 12. The strict comparison also steps over duplicates of `previous`, so a walk
        // cannot stall on them.
        if (previous == start || k > previous)
        {
            *next = k;
            return true;
        }
    }
    // Reached for an empty list or once `previous` is at or above the highest key; `*next` is left
    // unset.
    return false;
}

// ResolveHandle over handles already in ascending order.
bool ResolveSortedHandle(const std::vector<uint16_t> &sorted, U32 address, U32 byHandleForm, uint16_t *handle)
{
    // Gives the same answers as ResolveHandle but searches the list in place, with no copy or
    // sort. An unsorted list would break both the get-next and the by-handle search.
    U32 form = address & MPI2_PGAD_FORM_MASK;
    uint16_t value = static_cast<uint16_t>(address & 0xFFFF);
    if (form == 0)
    {
        // upper_bound finds the first handle greater than `value`, which matches the strict
        // comparison in NextKey. The start value has to be handled apart, because nothing is
        // greater than 0xFFFF.
        auto it = value == kStartHandle ? sorted.begin() : std::upper_bound(sorted.begin(), sorted.end(), value);
        if (it == sorted.end())
        {
            return false;
        }
        *handle = *it;
        return true;
    }
    if (form == byHandleForm)
    {
        *handle = value;
        // `*handle` is set even when the search fails, so callers may use it just after a true
        // result.
        return std::binary_search(sorted.begin(), sorted.end(), value);
    }
    return false;
}

// Resolves a handle address: the given form with the handle, or get-next.
bool ResolveHandle(const std::vector<uint16_t> &handles, U32 address, U32 byHandleForm, uint16_t *handle)
{
    U32 form = address & MPI2_PGAD_FORM_MASK;
    uint16_t value = static_cast<uint16_t>(address & 0xFFFF);
    // Form 0 is get-next for the volume, SAS device and enclosure addresses resolved here; the
    // caller supplies the one other form it accepts. The low 16 bits hold the handle in both.
    if (form == 0)
    {
        return NextKey<uint16_t>(handles, value, kStartHandle, handle);
    }
    if (form == byHandleForm)
    {
        *handle = value;
        return std::find(handles.begin(), handles.end(), value) != handles.end();
    }
    return false;
}

// Builds and writes configuration pages for one adapter. HandleConfig makes one for each request,
// and no built page is kept between requests, so a page shows the model as it is at that moment.
// Build chooses a private builder by type and number; Write accepts changes for the two pages that
// can be changed.
class ConfigPages
{
public:
    explicit ConfigPages(Adapter &adapter) : a_(adapter) {}

    // Builds the page that the request's header and address name. `nvram`
    // and `defaults` select the stored or default values where a page has them.
    Page Build(U8 type, U8 number, U8 extType, U32 address, bool nvram, bool defaults)
    {
        // Without this capability, the RAID volume, physical disk, RAID configuration and log
        // pages are answered as an unknown type. The other pages, IOC page 6 included, are served
        // either way.
        bool raid = (a_.iocCapabilities & MPI2_IOCFACTS_CAPABILITY_INTEGRATED_RAID) != 0;
        switch (type)
        {
        case MPI2_CONFIG_PAGETYPE_IO_UNIT:
            // An unknown number within a served type gives CONFIG_INVALID_PAGE, while an unknown
            // type gives CONFIG_INVALID_TYPE. The same split holds for the types below.
            return number == 1 ? IoUnit1() : number == 7 ? IoUnit7() : Missing();
        case MPI2_CONFIG_PAGETYPE_IOC:
            return number == 1 ? Ioc1() : number == 6 ? Ioc6() : Missing();
        case MPI2_CONFIG_PAGETYPE_BIOS:
            // BIOS page 2 is the one page with separate stored and default values; the others
            // ignore both flags. The default is an empty BootSelection, and actions other than the
            // NVRAM and default reads see the current values.
            return number == 2 ? Bios2(defaults ? BootSelection() : nvram ? a_.bootNvram : a_.bootCurrent)
                               : Missing();
        case MPI2_CONFIG_PAGETYPE_MANUFACTURING:
            return number == 0 ? Man0() : number == 4 ? Man4() : number == 10 ? Man10() : Missing();
        case MPI2_CONFIG_PAGETYPE_RAID_VOLUME:
            // Tested before the number, so an adapter without RAID reports an invalid type even
            // for page numbers that do not exist.
            if (!raid)
            {
                return Invalid();
            }
            return number == 0 ? RaidVolume0(address) : number == 1 ? RaidVolume1(address) : Missing();
        case MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK:
            if (!raid)
            {
                return Invalid();
            }
            return number == 0 ? PhysDisk0(address) : number == 1 ? PhysDisk1(address) : Missing();
        case MPI2_CONFIG_PAGETYPE_EXTENDED:
            return BuildExtended(number, extType, address, raid);
        default:
            return Invalid();
        }
    }

    // The header step of RAID Configuration page 0 answers even when there
    // is no active configuration; only reading the page reports that.
    static bool HeaderAlwaysAnswers(U8 type, U8 number, U8 extType)
    {
        return type == MPI2_CONFIG_PAGETYPE_EXTENDED && extType == MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG &&
               number == 0;
    }

    // The page with no elements, so its header gives the length of the fixed part alone.
    // HandleConfig uses it for the header step when no configuration is active.
    Page EmptyRaidConfig0()
    {
        auto p = Zeroed<MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0>();
        return Extended(p, kVersionRaidConfig0, 0, MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG,
                        MPI2_RAIDCONFIG0_PAGE_LENGTH(0));
    }

    // Page writes. Returns the IOC status; *changed when the model changed.
    uint16_t Write(U8 type, U8 number, U8 extType, U8 action, const std::vector<uint8_t> &data, bool *changed)
    {
        if (type == MPI2_CONFIG_PAGETYPE_BIOS && number == 2)
        {
            // Resets the stored selection and leaves bootCurrent alone, so a current read still
            // shows the earlier choice. The request's data is not looked at.
            if (action == MPI2_CONFIG_ACTION_PAGE_DEFAULT)
            {
                a_.bootNvram = BootSelection();
                *changed = true;
                return MPI2_IOCSTATUS_SUCCESS;
            }
            // The whole page must be supplied, because both requested devices are read from it
            // below.
            if (data.size() < sizeof(MPI2_CONFIG_PAGE_BIOS_2))
            {
                return MPI2_IOCSTATUS_INVALID_FIELD;
            }
            auto page = RecordOf<MPI2_CONFIG_PAGE_BIOS_2>(data);
            // The two requested devices are taken from the host. The page's CurrentBootDevice
            // fields are ignored, and `current` keeps its value in the model.
            BootSelection selection = a_.bootCurrent;
            selection.primary.form = page.ReqBootDeviceForm;
            // The device description is kept as 24 raw bytes and not interpreted; Bios2 copies the
            // same 24 bytes back out. The form beside it tells the host how to read them, so the
            // two must be stored together.
            memcpy(selection.primary.device.data(), &page.RequestedBootDevice, 24);
            selection.alternate.form = page.ReqAltBootDeviceForm;
            memcpy(selection.alternate.device.data(), &page.RequestedAltBootDevice, 24);
            // What is written to NVRAM takes effect at once: the current
            // values show the new choice too.
            a_.bootCurrent.primary = selection.primary;
            a_.bootCurrent.alternate = selection.alternate;
            // A plain current write stops short of this, so a later NVRAM read still returns the
            // earlier selection.
            if (action == MPI2_CONFIG_ACTION_PAGE_WRITE_NVRAM)
            {
                a_.bootNvram.primary = selection.primary;
                a_.bootNvram.alternate = selection.alternate;
            }
            *changed = true;
            return MPI2_IOCSTATUS_SUCCESS;
        }
        if (type == MPI2_CONFIG_PAGETYPE_EXTENDED && extType == MPI2_CONFIG_EXTPAGETYPE_LOG && number == 0 &&
            action == MPI2_CONFIG_ACTION_PAGE_WRITE_CURRENT)
        {
            // Just the fixed part before the first entry is required. Entries sent by the host are
            // not read; their count alone matters.
            if (data.size() < offsetof(MPI2_CONFIG_PAGE_LOG_0, LogEntry))
            {
                return MPI2_IOCSTATUS_INVALID_FIELD;
            }
            // The host can only shorten the log: writing it back with fewer
            // entries drops the rest, with none clears it.
            U16 keep = QEVSIM_PEEK(data, MPI2_CONFIG_PAGE_LOG_0, NumLogEntries);
            // With five entries stored, a count of 2 keeps the first two in model order and drops
            // three. A count of 5 or more succeeds without marking the model as changed.
            if (keep < a_.log.size())
            {
                a_.log.resize(keep);
                *changed = true;
            }
            return MPI2_IOCSTATUS_SUCCESS;
        }
        // Other pages cannot be written, and neither can the log with a write to NVRAM or a reset
        // to default.
        return MPI2_IOCSTATUS_CONFIG_INVALID_ACTION;
    }

private:
    // For types this adapter does not serve, including RAID types on an adapter without RAID.
    // HandleConfig must be able to tell it from Missing, which alone can lead to the empty RAID
    // configuration header.
    static Page Invalid()
    {
        Page p;
        p.status = MPI2_IOCSTATUS_CONFIG_INVALID_TYPE;
        return p;
    }

    // Extended pages share one value in PageType, so `extType` makes the real choice here.
    Page BuildExtended(U8 number, U8 extType, U32 address, bool raid)
    {
        switch (extType)
        {
        case MPI2_CONFIG_EXTPAGETYPE_SAS_IO_UNIT:
            return number == 5 ? SasIoUnit5() : Missing();
        case MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE:
            return number == 0 ? SasDevice0(address) : Missing();
        case MPI2_CONFIG_EXTPAGETYPE_SAS_PHY:
            return number == 0 ? SasPhy0(address) : Missing();
        case MPI2_CONFIG_EXTPAGETYPE_LOG:
            if (!raid)
            {
                return Invalid();
            }
            return number == 0 ? Log0() : Missing();
        case MPI2_CONFIG_EXTPAGETYPE_ENCLOSURE:
            return number == 0 ? Enclosure0(address) : Missing();
        case MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG:
            if (!raid)
            {
                return Invalid();
            }
            return number == 0 ? RaidConfig0(address) : Missing();
        default:
            return Invalid();
        }
    }

    Page IoUnit1()
    {
        auto p = Zeroed<MPI2_CONFIG_PAGE_IO_UNIT_1>();
        p.Flags = a_.ioUnit1Flags;
        return Plain(p, kVersionIoUnit1, 1, MPI2_CONFIG_PAGETYPE_IO_UNIT);
    }

    Page IoUnit7()
    {
        auto p = Zeroed<MPI2_CONFIG_PAGE_IO_UNIT_7>();
        p.PCIeWidth = a_.pcieWidth;
        p.PCIeSpeed = a_.pcieSpeed;
        p.ProcessorState = a_.processorState;
        p.IOCTemperature = a_.iocTemperature;
        p.IOCTemperatureUnits = a_.iocTemperatureUnits;
        p.IOCSpeed = a_.iocSpeed;
        return Plain(p, kVersionIoUnit7, 7, MPI2_CONFIG_PAGETYPE_IO_UNIT);
    }

    Page Ioc1()
    {
        auto p = Zeroed<MPI2_CONFIG_PAGE_IOC_1>();
        p.PCISlotNum = a_.pciSlot;
        return Plain(p, kVersionIoc1, 1, MPI2_CONFIG_PAGETYPE_IOC);
    }

    Page Ioc6()
    {
        auto p = Zeroed<MPI2_CONFIG_PAGE_IOC_6>();
        const RaidLimits &l = a_.raid;
        p.CapabilitiesFlags = l.capabilities;
        p.MinDrivesRAID0 = l.minDrivesRaid0;
        p.MaxDrivesRAID0 = l.maxDrivesRaid0;
        p.MinDrivesRAID1 = l.minDrivesRaid1;
        p.MaxDrivesRAID1 = l.maxDrivesRaid1;
        p.MinDrivesRAID1E = l.minDrivesRaid1E;
        p.MaxDrivesRAID1E = l.maxDrivesRaid1E;
        p.MinDrivesRAID10 = l.minDrivesRaid10;
        p.MaxDrivesRAID10 = l.maxDrivesRaid10;
        p.MaxGlobalHotSpares = l.maxGlobalHotSpares;
        p.MaxPhysDisks = l.maxPhysDisks;
        p.MaxVolumes = l.maxVolumes;
        // PhysDisk0 also uses this size to work out the space reserved on a disk, when the
        // manufacturing page 4 flags ask for it.
        p.DefaultMetadataSize = l.defaultMetadataSize;
        return Plain(p, kVersionIoc6, 6, MPI2_CONFIG_PAGETYPE_IOC);
    }

    // Serves the current, stored and default selections alike; Build decides which one comes in.
    Page Bios2(const BootSelection &s)
    {
        auto p = Zeroed<MPI2_CONFIG_PAGE_BIOS_2>();
        p.ReqBootDeviceForm = s.primary.form;
        memcpy(&p.RequestedBootDevice, s.primary.device.data(), 24);
        p.ReqAltBootDeviceForm = s.alternate.form;
        memcpy(&p.RequestedAltBootDevice, s.alternate.device.data(), 24);
        p.CurrentBootDeviceForm = s.current.form;
        memcpy(&p.CurrentBootDevice, s.current.device.data(), 24);
        return Plain(p, kVersionBios2, 2, MPI2_CONFIG_PAGETYPE_BIOS);
    }

    Page Man0()
    {
        auto p = Zeroed<MPI2_CONFIG_PAGE_MAN_0>();
        std::string chip = ChipName(a_.pciDeviceId);
        // The page is zeroed first, so a short name is followed by zeros, not blanks. A name that
        // fills the field has no terminator.
        memcpy(p.ChipName, chip.data(), std::min(chip.size(), sizeof p.ChipName));
        memcpy(p.ChipRevision, "B0", 2);
        std::string board = BoardName(a_.pciDeviceId);
        memcpy(p.BoardName, board.data(), std::min(board.size(), sizeof p.BoardName));
        char serial[17];
        // The masks hold the text to 11 characters, which fits the buffer with its terminator.
        // Adapter 1 on bus 3 gives "ORV01000003".
        snprintf(serial, sizeof serial, "ORV%02X%06X", a_.number & 0xFF, a_.pciBus & 0xFFFFFF);
        memcpy(p.BoardSerialNumber, serial, strlen(serial));
        return Plain(p, kVersionMan0, 0, MPI2_CONFIG_PAGETYPE_MANUFACTURING);
    }

    Page Man4()
    {
        auto p = Zeroed<MPI2_CONFIG_PAGE_MAN_4>();
        // PhysDisk0 reads the metadata size bits of these same flags, so changing them also
        // changes the capacities it reports.
        p.Flags = a_.manufacturing4Flags;
        return Plain(p, kVersionMan4, 4, MPI2_CONFIG_PAGETYPE_MANUFACTURING);
    }

    Page Man10()
    {
        auto p = Zeroed<IOC_CONFIG_PAGE_MFG_PAGE_10>();
        p.OEMIdentifier = a_.oemIdentifier;
        p.GenericFlags0 = a_.genericFlags0;
        p.GenericFlags1 = a_.genericFlags1;
        p.OEMSpecificFlags0 = a_.oemFlags0;
        p.OEMSpecificFlags1 = a_.oemFlags1;
        return Plain(p, kVersionMan10, 10, MPI2_CONFIG_PAGETYPE_MANUFACTURING);
    }

    // Handles come in model order. ResolveHandle copes with that, but RaidConfig0 has to sort them
    // itself.
    std::vector<uint16_t> VolumeHandles() const
    {
        std::vector<uint16_t> h;
        for (const Volume &v : a_.volumes)
        {
            h.push_back(v.handle);
        }
        return h;
    }

    // Finds the volume for both RAID volume pages. The result points into the adapter's model and
    // is null when a walk has ended or the handle is unknown.
    const Volume *VolumeAt(U32 address)
    {
        uint16_t handle;
        if (!ResolveHandle(VolumeHandles(), address, MPI2_RAID_VOLUME_PGAD_FORM_HANDLE, &handle))
        {
            return nullptr;
        }
        return a_.FindVolume(handle);
    }

    Page RaidVolume0(U32 address)
    {
        const Volume *v = VolumeAt(address);
        if (!v)
        {
            return Missing();
        }
        size_t n = v->members.size();
        // The page grows with the number of members, so it is laid out by hand in a zeroed buffer
        // and does not go through Plain.
        std::vector<uint8_t> bytes(MPI2_RAIDVOL0_PAGE_LENGTH(n), 0);
        auto p = Zeroed<MPI2_CONFIG_PAGE_RAID_VOL_0>();
        p.DevHandle = v->handle;
        p.VolumeState = v->state;
        p.VolumeType = v->type;
        p.VolumeStatusFlags = v->statusFlags;
        p.VolumeSettings.Settings = v->settings;
        p.VolumeSettings.HotSparePool = v->hotSparePool;
        p.MaxLBA = ToU64(v->maxLba);
        p.StripeSize = v->stripeSize;
        p.ResyncRate = v->resyncRate;
        p.DataScrubDuration = v->dataScrubDuration;
        p.NumPhysDisks = static_cast<U8>(n);
        p.InactiveStatus = v->inactiveStatus;
        // The bits gather over all members, so a volume that mixes SAS with SATA, or SSDs with
        // hard disks, reports both. A member whose disk cannot be found adds nothing.
        for (const VolumeMember &m : v->members)
        {
            const PhysDisk *pd = a_.FindPhysDisk(m.physDiskNum);
            const Disk *disk = pd ? a_.FindDisk(pd->devHandle) : nullptr;
            if (disk)
            {
                p.SupportedPhysDisks |= disk->protocol == Protocol::Sas ? MPI2_RAIDVOL0_SUPPORT_SAS_PROTOCOL
                                                                         : MPI2_RAIDVOL0_SUPPORT_SATA_PROTOCOL;
                p.SupportedPhysDisks |= disk->media == Media::Ssd ? MPI2_RAIDVOL0_SUPPORT_SOLID_STATE_DISKS
                                                                   : MPI2_RAIDVOL0_SUPPORT_HARD_DISKS;
            }
        }
        // Copies the fixed part up to the member array. The array declared in the struct is left
        // out, and the loop below writes each member at its own offset.
        memcpy(bytes.data(), &p, offsetof(MPI2_CONFIG_PAGE_RAID_VOL_0, PhysDisk));
        for (size_t i = 0; i < n; i++)
        {
            MPI2_RAIDVOL0_PHYS_DISK e = Zeroed<MPI2_RAIDVOL0_PHYS_DISK>();
            e.RAIDSetNum = v->members[i].raidSetNum;
            e.PhysDiskMap = v->members[i].map;
            e.PhysDiskNum = v->members[i].physDiskNum;
            memcpy(bytes.data() + offsetof(MPI2_CONFIG_PAGE_RAID_VOL_0, PhysDisk) + i * MPI2_RAIDVOL0_PHYSDISK_STRIDE,
                   &e, sizeof e);
        }
        Page page;
        page.bytes = bytes;
        // The header goes in last, because the copy of the fixed part has put zeros in its place.
        // The initializer follows the struct's field order: version, length in 32-bit words,
        // number, type.
        MPI2_CONFIG_PAGE_HEADER h = {kVersionRaidVol0, static_cast<U8>(bytes.size() / 4), 0,
                                     MPI2_CONFIG_PAGETYPE_RAID_VOLUME};
        memcpy(page.bytes.data(), &h, sizeof h);
        return page;
    }

    Page RaidVolume1(U32 address)
    {
        const Volume *v = VolumeAt(address);
        if (!v)
        {
            return Missing();
        }
        auto p = Zeroed<MPI2_CONFIG_PAGE_RAID_VOL_1>();
        p.DevHandle = v->handle;
        // The GUID the firmware wrote into the volume's metadata.
        memcpy(p.GUID, "ORVQEVSIM", 9);
        // Writes the WWID with its highest byte first: i = 0 shifts by 56 and fills GUID[9], and i
        // = 7 shifts by 0 and fills GUID[16].
        for (int i = 0; i < 8; i++)
        {
            p.GUID[9 + i] = static_cast<U8>(v->wwid >> (56 - 8 * i));
        }
        // The handle follows, high byte first: 0x011E gives 0x01 and then 0x1E. The bytes after
        // GUID[18] stay zero.
        p.GUID[17] = static_cast<U8>(v->handle >> 8);
        p.GUID[18] = static_cast<U8>(v->handle);
        // A name as long as the field fills it completely and has no terminator; a longer one is
        // cut.
        memcpy(p.Name, v->name.data(), std::min(v->name.size(), sizeof p.Name));
        p.WWID = ToU64(v->wwid);
        return Plain(p, kVersionRaidVol1, 1, MPI2_CONFIG_PAGETYPE_RAID_VOLUME);
    }

    // Finds the physical disk for both physical disk pages. These addresses have three forms, and
    // their get-next walks eight-bit disk numbers, so the 16-bit ResolveHandle does not fit.
    const PhysDisk *PhysDiskAt(U32 address)
    {
        U32 form = address & MPI2_PGAD_FORM_MASK;
        if (form == MPI2_PHYSDISK_PGAD_FORM_GET_NEXT_PHYSDISKNUM)
        {
            std::vector<uint8_t> numbers;
            for (const PhysDisk &pd : a_.physDisks)
            {
                numbers.push_back(pd.number);
            }
            uint8_t next;
            uint8_t previous = static_cast<uint8_t>(address & MPI2_PHYSDISK_PGAD_PHYSDISKNUM_MASK);
            // The walk goes by ascending number, whatever the order in the model. 0xFF as the
            // previous number asks for the lowest one.
            return NextKey<uint8_t>(numbers, previous, kStartNumber, &next) ? a_.FindPhysDisk(next) : nullptr;
        }
        if (form == MPI2_PHYSDISK_PGAD_FORM_PHYSDISKNUM)
        {
            return a_.FindPhysDisk(static_cast<uint8_t>(address & MPI2_PHYSDISK_PGAD_PHYSDISKNUM_MASK));
        }
        if (form == MPI2_PHYSDISK_PGAD_FORM_DEVHANDLE)
        {
            return a_.PhysDiskOfDevice(static_cast<uint16_t>(address & MPI2_PHYSDISK_PGAD_DEVHANDLE_MASK));
        }
        return nullptr;
    }

    Page PhysDisk0(U32 address)
    {
        const PhysDisk *pd = PhysDiskAt(address);
        // A physical disk is described through its device, so one whose device handle matches no
        // disk is answered as missing. PhysDisk1 follows the same rule.
        const Disk *disk = pd ? a_.FindDisk(pd->devHandle) : nullptr;
        if (!disk)
        {
            return Missing();
        }
        auto p = Zeroed<MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0>();
        p.DevHandle = pd->devHandle;
        p.PhysDiskNum = pd->number;
        p.PhysDiskSettings.HotSparePool = pd->hotSparePool;
        // Inquiry data given for the RAID page is sent byte for byte; otherwise the four fields
        // are made from the disk's own texts.
        if (disk->raidInquiryGiven)
        {
            // The copy below takes its size from the page field, so a stored block of another size
            // must stop the build.
            static_assert(sizeof p.InquiryData == sizeof disk->raidInquiry, "RAID page inquiry data");
            memcpy(&p.InquiryData, disk->raidInquiry.data(), sizeof p.InquiryData);
        }
        else
        {
            PutText(p.InquiryData.VendorID, sizeof p.InquiryData.VendorID, disk->vendor);
            PutText(p.InquiryData.ProductID, sizeof p.InquiryData.ProductID, disk->product);
            PutText(p.InquiryData.ProductRevLevel, sizeof p.InquiryData.ProductRevLevel, disk->revision);
            PutText(p.InquiryData.SerialNum, sizeof p.InquiryData.SerialNum, disk->serial);
        }
        p.PhysDiskState = pd->state;
        p.OfflineReason = pd->offlineReason;
        p.IncompatibleReason = pd->incompatibleReason;
        p.PhysDiskAttributes = static_cast<U8>(
            (disk->protocol == Protocol::Sas ? MPI2_PHYSDISK0_ATTRIB_SAS_PROTOCOL : MPI2_PHYSDISK0_ATTRIB_SATA_PROTOCOL) |
            (disk->media == Media::Ssd ? MPI2_PHYSDISK0_ATTRIB_SOLID_STATE_DRIVE : MPI2_PHYSDISK0_ATTRIB_HARD_DISK));
        p.PhysDiskStatusFlags = pd->statusFlags;
        // The page gives last block addresses, not block counts. A disk with no blocks reports 0,
        // because subtracting 1 would wrap to the highest 64-bit value.
        uint64_t last = disk->blocks ? disk->blocks - 1 : 0;
        // Bytes held back for RAID metadata: the configured size, counted in MiB, when the
        // metadata size flags are set, and 512 MiB otherwise.
        uint64_t reserve = (a_.manufacturing4Flags & MPI2_MANPAGE4_METADATA_SIZE_MASK)
                               ? uint64_t(a_.raid.defaultMetadataSize) << 20
                               : 0x20000000ull;
        // 512 MiB is 1048576 blocks of 512 bytes. The block size must not be zero, here or in the
        // coerced size below.
        uint64_t reserveBlocks = reserve / disk->blockSize;
        // A disk with 1953525168 blocks has its last address at 1953525167, so the host's last
        // address is 1952476591. A disk no larger than the reserve gets 0, as the unsigned
        // subtraction would otherwise wrap.
        uint64_t host = last > reserveBlocks ? last - reserveBlocks : 0;
        // CoerceSize works in bytes, so the last address is turned into a block count with + 1,
        // scaled up, and scaled down again. The page wants an address, so 1 comes off below unless
        // the count is already 0.
        uint64_t coerced = CoerceSize((host + 1) * disk->blockSize) / disk->blockSize;
        p.DeviceMaxLBA = ToU64(last);
        p.HostMaxLBA = ToU64(host);
        p.CoercedMaxLBA = ToU64(coerced ? coerced - 1 : 0);
        // The page field has 16 bits; a larger block size would lose its upper part.
        p.BlockSize = static_cast<U16>(disk->blockSize);
        return Plain(p, kVersionPhysDisk0, 0, MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK);
    }

    Page PhysDisk1(U32 address)
    {
        const PhysDisk *pd = PhysDiskAt(address);
        const Disk *disk = pd ? a_.FindDisk(pd->devHandle) : nullptr;
        if (!disk)
        {
            return Missing();
        }
        auto p = Zeroed<MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1>();
        // One path is described for every disk, and the page length passed to Plain is that of a
        // single path to match.
        p.NumPhysDiskPaths = 1;
        p.PhysDiskNum = pd->number;
        p.PhysicalDiskPath[0].DevHandle = disk->handle;
        p.PhysicalDiskPath[0].SASAddress = ToU64(disk->sasAddress);
        return Plain(p, kVersionPhysDisk1, 1, MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK, MPI2_RAIDPHYSDISK1_PAGE_LENGTH(1));
    }

    Page SasIoUnit5()
    {
        size_t n = a_.numPhys;
        std::vector<uint8_t> bytes(MPI2_SASIOUNIT5_PAGE_LENGTH(n), 0);
        // Each phy gets an entry, and this count must agree with them. It has one byte in the
        // page.
        bytes[offsetof(MPI2_CONFIG_PAGE_SAS_IO_UNIT_5, NumPhys)] = static_cast<uint8_t>(n);
        for (size_t i = 0; i < n; i++)
        {
            // Apart from the phy number, the power management settings of each entry are zero.
            auto e = Zeroed<MPI2_SAS_IO_UNIT5_PHY_PM_SETTINGS>();
            e.PhyNum = static_cast<U8>(i);
            memcpy(bytes.data() + offsetof(MPI2_CONFIG_PAGE_SAS_IO_UNIT_5, SASPhyPowerManagementSettings) +
                       i * MPI2_SASIOUNIT5_PHY_STRIDE,
                   &e, sizeof e);
        }
        SetExtendedHeader(&bytes, kVersionSasIoUnit5, 5, MPI2_CONFIG_EXTPAGETYPE_SAS_IO_UNIT);
        Page p;
        p.bytes = bytes;
        return p;
    }

    // The end devices the firmware knows: enclosure processors and disks.
    std::vector<uint16_t> DeviceHandles() const
    {
        std::vector<uint16_t> h;
        for (const Enclosure &e : a_.enclosures)
        {
            if (e.processor)
            {
                h.push_back(e.processorHandle);
            }
        }
        for (const Disk &d : a_.disks)
        {
            h.push_back(d.handle);
        }
        // Expanders are listed too, so a get-next walk over SAS Device page 0 reaches them as
        // well.
        for (const Expander &x : a_.expanders)
        {
            h.push_back(x.handle);
        }
        return h;
    }

    Page SasDevice0(U32 address)
    {
        uint16_t handle;
        const std::vector<uint16_t> *sorted = a_.SortedDeviceHandles();
        // The adapter may offer its device handles already sorted, which spares building and
        // sorting a list for each step of a walk. Without such a list, DeviceHandles is used. Both
        // must name the same devices, or the answers would depend on which one was taken.
        if (sorted ? !ResolveSortedHandle(*sorted, address, MPI2_SAS_DEVICE_PGAD_FORM_HANDLE, &handle)
                   : !ResolveHandle(DeviceHandles(), address, MPI2_SAS_DEVICE_PGAD_FORM_HANDLE, &handle))
        {
            return Missing();
        }
        auto p = Zeroed<MPI2_CONFIG_PAGE_SAS_DEV_0>();
        p.DevHandle = handle;
        // The handle does not say what kind of device it names, so disks, enclosure processors and
        // expanders are tried in turn. The fields that a branch leaves alone stay zero.
        if (const Disk *d = a_.FindDisk(handle))
        {
            p.Slot = d->slot;
            p.EnclosureHandle = d->enclosure;
            p.SASAddress = ToU64(d->sasAddress);
            p.PhyNum = d->phy;
            p.PhysicalPort = d->port;
            p.AccessStatus = d->accessStatus;
            if (d->protocol == Protocol::Sas)
            {
                p.DeviceInfo = MPI2_SAS_DEVICE_INFO_END_DEVICE | MPI2_SAS_DEVICE_INFO_SSP_TARGET;
            }
            else
            {
                p.DeviceInfo = MPI2_SAS_DEVICE_INFO_END_DEVICE | MPI2_SAS_DEVICE_INFO_SATA_DEVICE |
                               MPI2_SAS_DEVICE_INFO_STP_TARGET;
                // The partial and slumber power capabilities are set for SATA disks and for no
                // other device.
                p.Flags = MPI2_SAS_DEVICE0_FLAGS_PARTIAL_PM_CAPABLE | MPI2_SAS_DEVICE0_FLAGS_SLUMBER_PM_CAPABLE;
            }
        }
        else if (const Enclosure *e = a_.FindProcessor(handle))
        {
            // The processor answers from the virtual slot after the enclosure's bays.
            p.Slot = static_cast<U16>(e->startSlot + e->numSlots);
            p.EnclosureHandle = e->handle;
            p.SASAddress = ToU64(e->processorSasAddress);
            // The SEP bit is what tells the processor from a SAS disk, which is an SSP target end
            // device as well.
            p.DeviceInfo = MPI2_SAS_DEVICE_INFO_END_DEVICE | MPI2_SAS_DEVICE_INFO_SSP_TARGET | MPI2_SAS_DEVICE_INFO_SEP;
        }
        else if (const Expander *x = a_.FindExpander(handle))
        {
            p.EnclosureHandle = x->enclosure;
            p.SASAddress = ToU64(x->sasAddress);
            p.PhyNum = x->phy;
            p.PhysicalPort = x->port;
            p.DeviceInfo = MPI2_SAS_DEVICE_INFO_EXPANDER | MPI2_SAS_DEVICE_INFO_SMP_TARGET;
        }
        return Extended(p, kVersionSasDevice0, 0, MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE);
    }

    Page SasPhy0(U32 address)
    {
        // Neither form accepted here is get-next. A host counts up from phy 0 and finds the end
        // when a number at or above numPhys is answered as missing.
        U32 form = address & MPI2_PGAD_FORM_MASK;
        U32 phy;
        if (form == MPI2_SAS_PHY_PGAD_FORM_PHY_NUMBER)
        {
            phy = address & MPI2_SAS_PHY_PGAD_PHY_NUMBER_MASK;
        }
        else if (form == MPI2_SAS_PHY_PGAD_FORM_PHY_TBL_INDEX)
        {
            // The table index and the phy number select the same phy in this model.
            phy = address & MPI2_SAS_PHY_PGAD_PHY_TBL_INDEX_MASK;
        }
        else
        {
            return Missing();
        }
        if (phy >= a_.numPhys)
        {
            return Missing();
        }
        auto p = Zeroed<MPI2_CONFIG_PAGE_SAS_PHY_0>();
        // Takes the first disk in model order that sits on this phy. With none, AttachedDevHandle
        // stays 0 and the page is still answered.
        for (const Disk &d : a_.disks)
        {
            if (d.phy == phy)
            {
                p.AttachedDevHandle = d.handle;
                break;
            }
        }
        p.PhyInfo = MPI2_SAS_PHYINFO_PHY_POWER_ACTIVE;
        return Extended(p, kVersionSasPhy0, 0, MPI2_CONFIG_EXTPAGETYPE_SAS_PHY);
    }

    Page Enclosure0(U32 address)
    {
        std::vector<uint16_t> handles;
        for (const Enclosure &e : a_.enclosures)
        {
            handles.push_back(e.handle);
        }
        uint16_t handle;
        if (!ResolveHandle(handles, address, MPI2_SAS_ENCLOS_PGAD_FORM_HANDLE, &handle))
        {
            return Missing();
        }
        // The handle has just been found among this adapter's enclosures, so the result is used
        // without a null check.
        const Enclosure *e = a_.FindEnclosure(handle);
        auto p = Zeroed<MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0>();
        p.EnclosureLogicalID = ToU64(e->logicalId);
        p.EnclosureHandle = e->handle;
        p.NumSlots = e->numSlots;
        p.StartSlot = e->startSlot;
        return Extended(p, kVersionEnclosure0, 0, MPI2_CONFIG_EXTPAGETYPE_ENCLOSURE);
    }

    // Describes the active configuration as one list of elements: each active volume in ascending
    // handle order, directly followed by its members, and then the hot spares. One volume with two
    // members and one spare gives 4 elements, with NumVolumes 1, NumPhysDisks 2 and NumHotSpares
    // 1.
    Page RaidConfig0(U32 address)
    {
        // The active configuration is the one address form supported, so a get-next over
        // configurations is answered as missing. So is an adapter with no physical disks.
        if ((address & MPI2_PGAD_FORM_MASK) != MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG || a_.physDisks.empty())
        {
            return Missing();
        }
        std::vector<MPI2_RAIDCONFIG0_CONFIG_ELEMENT> elements;
        auto p = Zeroed<MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0>();
        std::vector<uint16_t> handles = VolumeHandles();
        std::sort(handles.begin(), handles.end());
        for (uint16_t handle : handles)
        {
            const Volume *v = a_.FindVolume(handle);
            // An inactive volume is left out together with its members, and neither is counted.
            if (!v->activeConfig)
            {
                continue;
            }
            auto e = Zeroed<MPI2_RAIDCONFIG0_CONFIG_ELEMENT>();
            e.ElementFlags = MPI2_RAIDCONFIG0_EFLAGS_VOLUME_ELEMENT;
            e.VolDevHandle = v->handle;
            elements.push_back(e);
            for (const VolumeMember &m : v->members)
            {
                const PhysDisk *pd = a_.FindPhysDisk(m.physDiskNum);
                auto me = Zeroed<MPI2_RAIDCONFIG0_CONFIG_ELEMENT>();
                me.ElementFlags = MPI2_RAIDCONFIG0_EFLAGS_VOL_PHYS_DISK_ELEMENT;
                me.VolDevHandle = v->handle;
                me.PhysDiskNum = m.physDiskNum;
                // A member without a matching physical disk is still listed by its number, with 0
                // as the device handle.
                me.PhysDiskDevHandle = pd ? pd->devHandle : 0;
                elements.push_back(me);
                p.NumPhysDisks++;
            }
            p.NumVolumes++;
        }
        for (const PhysDisk &pd : a_.physDisks)
        {
            // A disk counts as a spare when it belongs to no volume and is in the hot spare state.
            // NumPhysDisks does not include it.
            if (!a_.VolumeOfPhysDisk(pd.number) && pd.state == MPI2_RAID_PD_STATE_HOT_SPARE)
            {
                auto e = Zeroed<MPI2_RAIDCONFIG0_CONFIG_ELEMENT>();
                e.ElementFlags = MPI2_RAIDCONFIG0_EFLAGS_HOT_SPARE_ELEMENT;
                e.HotSparePool = pd.hotSparePool;
                e.PhysDiskNum = pd.number;
                e.PhysDiskDevHandle = pd.devHandle;
                elements.push_back(e);
                p.NumHotSpares++;
            }
        }
        if (elements.empty())
        {
            // Only volumes outside the active configuration: there is none.
            return Missing();
        }
        // The element count has eight bits in the page, so volumes, members and spares together
        // must not exceed 255.
        p.NumElements = static_cast<U8>(elements.size());
        std::vector<uint8_t> bytes(MPI2_RAIDCONFIG0_PAGE_LENGTH(elements.size()), 0);
        // Again just the fixed part is copied, as the elements have a variable number and are
        // placed one by one below.
        memcpy(bytes.data(), &p, offsetof(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, ConfigElement));
        for (size_t i = 0; i < elements.size(); i++)
        {
            memcpy(bytes.data() + offsetof(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, ConfigElement) +
                       i * MPI2_RAIDCONFIG0_ELEMENT_STRIDE,
                   &elements[i], sizeof elements[i]);
        }
        SetExtendedHeader(&bytes, kVersionRaidConfig0, 0, MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG);
        Page page;
        page.bytes = bytes;
        return page;
    }

    // Entries keep the order they have in the model. Write relies on this: a host that sends back
    // a smaller count keeps the entries shown first. An empty log still gives a page, with a count
    // of 0.
    Page Log0()
    {
        size_t n = a_.log.size();
        std::vector<uint8_t> bytes(MPI2_LOG_0_PAGE_LENGTH(n), 0);
        U16 count = static_cast<U16>(n);
        memcpy(bytes.data() + offsetof(MPI2_CONFIG_PAGE_LOG_0, NumLogEntries), &count, sizeof count);
        for (size_t i = 0; i < n; i++)
        {
            const LogEntry &l = a_.log[i];
            auto e = Zeroed<MPI2_LOG_0_ENTRY>();
            e.TimeStamp = ToU64(l.timeStamp);
            e.LogSequence = l.sequence;
            e.LogEntryQualifier = l.qualifier;
            // The size comes from the page field, so the stored data must hold at least that many
            // bytes.
            memcpy(e.LogData, l.data.data(), sizeof e.LogData);
            memcpy(bytes.data() + offsetof(MPI2_CONFIG_PAGE_LOG_0, LogEntry) + i * MPI2_LOG_0_ENTRY_STRIDE, &e,
                   sizeof e);
        }
        SetExtendedHeader(&bytes, kVersionLog0, 0, MPI2_CONFIG_EXTPAGETYPE_LOG);
        Page p;
        p.bytes = bytes;
        return p;
    }

    // Borrowed from the caller, and must outlive this object. Write changes the adapter through
    // it.
    Adapter &a_;
};

}  // namespace

// Answers one CONFIG request: builds the addressed page, applies the action, then writes the reply
// with the page's header. Returns true when a write changed the adapter, so reads and header steps
// return false.
bool HandleConfig(Model &, Adapter &adapter, const MpiRequest &request, MpiReply *reply)
{
    auto req = RecordOf<MPI2_CONFIG_REQUEST>(request.message);
    auto out = Zeroed<MPI2_CONFIG_REPLY>();
    // The request's fields are echoed first, so a failed request gets its own header back. On
    // success the header is replaced further down.
    out.Action = req.Action;
    out.SGLFlags = req.SGLFlags;
    out.ExtPageType = req.ExtPageType;
    out.Header = req.Header;
    out.ExtPageLength = req.ExtPageLength;

    ConfigPages pages(adapter);
    U8 type = req.Header.PageType;
    U8 number = req.Header.PageNumber;
    // ExtPageType has a meaning for extended pages alone; clearing it elsewhere keeps a leftover
    // value from playing any part.
    U8 extType = type == MPI2_CONFIG_PAGETYPE_EXTENDED ? req.ExtPageType : 0;
    bool nvram = req.Action == MPI2_CONFIG_ACTION_PAGE_READ_NVRAM;
    bool defaults = req.Action == MPI2_CONFIG_ACTION_PAGE_READ_DEFAULT;
    bool changed = false;
    uint16_t status = MPI2_IOCSTATUS_SUCCESS;

    // The page is built for writes too. That proves the page exists before it is changed and
    // supplies the header for the reply.
    Page page = pages.Build(type, number, extType, req.PageAddress, nvram, defaults);
    switch (req.Action)
    {
    case MPI2_CONFIG_ACTION_PAGE_HEADER:
        // Just a missing page is replaced by the empty one. An adapter without RAID has already
        // answered with an invalid type, and that status must stand.
        if (page.status == MPI2_IOCSTATUS_CONFIG_INVALID_PAGE && ConfigPages::HeaderAlwaysAnswers(type, number, extType))
        {
            page = pages.EmptyRaidConfig0();
        }
        status = page.status;
        break;
    // The three reads are alike here, because Build has already chosen the current, default or
    // stored values.
    case MPI2_CONFIG_ACTION_PAGE_READ_CURRENT:
    case MPI2_CONFIG_ACTION_PAGE_READ_DEFAULT:
    case MPI2_CONFIG_ACTION_PAGE_READ_NVRAM:
        status = page.status;
        if (status == MPI2_IOCSTATUS_SUCCESS)
        {
            reply->dataIn = page.bytes;
        }
        break;
    case MPI2_CONFIG_ACTION_PAGE_WRITE_CURRENT:
    case MPI2_CONFIG_ACTION_PAGE_WRITE_NVRAM:
    case MPI2_CONFIG_ACTION_PAGE_DEFAULT:
        status = page.status;
        if (status == MPI2_IOCSTATUS_SUCCESS)
        {
            // Write replaces the status, so a refused action or data that is too short also keeps
            // the page's header out of the reply.
            status = pages.Write(type, number, extType, req.Action, request.dataOut, &changed);
        }
        break;
    default:
        status = MPI2_IOCSTATUS_CONFIG_INVALID_ACTION;
        break;
    }
    // After a write this is the header of the page as it was built before the change, so
    // shortening the log still reports the earlier length.
    if (status == MPI2_IOCSTATUS_SUCCESS && page.bytes.size() >= sizeof(MPI2_CONFIG_PAGE_HEADER))
    {
        memcpy(&out.Header, page.bytes.data(), sizeof out.Header);
        if (type == MPI2_CONFIG_PAGETYPE_EXTENDED)
        {
            // An extended page begins with the same four bytes, but its length does not fit there:
            // PageLength is 0 and the count of 32-bit words goes in ExtPageLength.
            out.Header.PageLength = 0;
            out.ExtPageLength = static_cast<U16>(page.bytes.size() / 4);
            out.ExtPageType = extType;
        }
    }
    // Append adds to the end, so anything left in the buffer would come before this reply.
    reply->reply.clear();
    Append(&reply->reply, out);
    SetReplyHeader(request, reply, sizeof out, status);
    return changed;
}

}  // namespace qevsim
