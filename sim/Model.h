// The simulated controller's model: every adapter on every control node,
// with its enclosures, disks, RAID physical disks, volumes and log.
//
// The model holds facts, never page bytes: the firmware derives every reply
// and every configuration page from it when asked, so pages always agree
// with each other and with what changed since the state was written.
#ifndef QEVSIM_MODEL_H
#define QEVSIM_MODEL_H

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DriverModel.h"
#include "FaultRule.h"

namespace qevsim {

// Operating-system addresses the driver hands out, bus * 256 + target:
// 256 buses of 256 targets.
constexpr uint32_t kTargetAddresses = 0x10000;

// A volume's WWID: this base, the adapter number and the volume's handle.
constexpr uint64_t kVolumeWwidBase = 0x5F1E7B0000000000ull;
inline uint64_t VolumeWwid(uint32_t adapterNumber, uint16_t handle)
{
    return kVolumeWwidBase + (uint64_t(adapterNumber) << 24) + handle;
}

enum class Protocol : uint8_t { Sas, Sata };
enum class Media : uint8_t { Hdd, Ssd };

// A designator of VPD page 0x83 (SPC), as the device answers it.
struct Designator
{
    uint8_t protocol = 0;         // byte 0 bits 4-7, meaningful with piv
    uint8_t codeSet = 1;          // byte 0 bits 0-3: 1 binary, 2 ASCII, 3 UTF-8
    bool piv = false;             // byte 1 bit 7: protocol identifier valid
    uint8_t association = 0;      // byte 1 bits 4-5: 0 logical unit, 1 target port, 2 target device
    uint8_t type = 3;             // byte 1 bits 0-3: 3 NAA
    std::vector<uint8_t> value;
};

// SCSI answers a topology states exactly where a real device departs from
// what the firmware builds out of the device's other facts. Each applies
// only when given.
struct ScsiFacts
{
    // Standard INQUIRY data: `data` in place of the built answer, then cut
    // or padded with zeros to `length`, then `bytes` written over it.
    bool inquiryData = false;
    std::vector<uint8_t> inquiry;
    int32_t inquiryLength = -1;   // -1: as built or given
    std::map<uint32_t, std::vector<uint8_t>> inquiryBytes;  // offset -> bytes
    // VPD page 0x00: the pages the device lists, and answers.
    bool vpdPagesGiven = false;
    std::vector<uint8_t> vpdPages;
    // VPD page 0x83: the designators, in order.
    bool designatorsGiven = false;
    std::vector<Designator> designators;

    bool Empty() const
    {
        return !inquiryData && inquiryLength < 0 && inquiryBytes.empty() && !vpdPagesGiven && !designatorsGiven;
    }
};

// What the driver's bus/target mapping query answers for a device, when a
// topology says so: an address, the "unknown" marker, or no answer (ENXIO).
struct MappingAnswer
{
    enum Kind : uint8_t { Derived, Address, Unknown, None } kind = Derived;
    uint32_t bus = 0;
    uint32_t target = 0;
};

// What COMPATIBILITY_CHECK answers about a disk, when a topology says so.
struct CompatibilityAnswer
{
    bool genericGiven = false;
    uint32_t genericAttributes = 0;
    bool oemGiven = false;
    uint32_t oemAttributes = 0;
    bool stateGiven = false;
    uint8_t state = 0;            // as a candidate: 0 compatible, 1 not
};

// A disk (or other end device) in an enclosure slot. The state reader's
// rows give every field its default.
struct Disk
{
    uint16_t handle = 0;          // firmware device handle
    uint16_t enclosure = 0;       // handle of the enclosure it sits in
    uint16_t slot = 0;
    Protocol protocol = Protocol::Sas;
    Media media = Media::Hdd;
    uint64_t blocks = 0;          // logical blocks on the medium
    uint32_t blockSize = 0;
    uint64_t sasAddress = 0;
    uint64_t deviceId = 0;        // the logical unit's NAA identifier (VPD 0x83)
    std::string vendor;           // standard INQUIRY texts
    std::string product;
    std::string revision;
    std::string serial;           // unit serial number (VPD 0x80)
    std::string ataModel;         // ATA IDENTIFY model number of a SATA disk
    std::string fru;              // vendor-specific FRU text of the standard INQUIRY data
    uint8_t peripheralType = 0;   // INQUIRY byte 0 bits 0-4
    bool removable = false;
    uint16_t rotationRate = 0;    // VPD 0xB1; 1 = solid-state
    uint8_t formFactor = 0;       // VPD 0xB1 nominal form factor
    uint8_t phy = 0;              // the adapter PHY it is reached through
    uint8_t port = 0;
    uint8_t accessStatus = 0;     // SAS Device page 0 AccessStatus
    bool piCapable = false;
    bool piEnabled = false;
    uint32_t target = 0;          // operating-system target id while exposed
    ScsiFacts scsi;
    // RAID Physical Disk page 0's inquiry data (60 bytes), when it differs
    // from the live answers.
    bool raidInquiryGiven = false;
    std::array<uint8_t, 60> raidInquiry{};
    bool bothPaths = false;       // answers SCSI IO and RAID passthrough whatever its role
    MappingAnswer mapping;
    CompatibilityAnswer compatibility;
};

// An expander the firmware reports in SAS Device page 0.
struct Expander
{
    uint16_t handle = 0;
    uint64_t sasAddress = 0;
    uint16_t enclosure = 0;       // the enclosure it sits in, 0 for none
    uint8_t phy = 0;
    uint8_t port = 0;
};

// An enclosure and its enclosure processor (the state reader's rows give
// every field its default).
struct Enclosure
{
    uint16_t handle = 0;
    uint64_t logicalId = 0;
    uint16_t numSlots = 0;
    uint16_t startSlot = 0;
    bool processor = false;       // has an enclosure processor device
    uint16_t processorHandle = 0; // device handle of the processor
    uint64_t processorSasAddress = 0;
    uint32_t processorTarget = 0;
    std::map<uint16_t, uint32_t> slotStatus;  // slot -> status word the processor keeps
    ScsiFacts processorScsi;
    MappingAnswer processorMapping;
};

// A disk the RAID firmware owns: a volume member or a hot spare.
struct PhysDisk
{
    uint8_t number = 0;           // physical disk number
    uint16_t devHandle = 0;       // the disk's device handle
    uint8_t state = 0;            // RAID Physical Disk page 0 PhysDiskState
    uint8_t offlineReason = 0;
    uint8_t incompatibleReason = 0;
    uint32_t statusFlags = 0;
    uint8_t hotSparePool = 0;
};

struct VolumeMember
{
    uint8_t physDiskNum = 0;
    uint8_t map = 0;              // PhysDiskMap
    uint8_t raidSetNum = 0;
};

// A background operation the firmware runs on a volume: its range in
// blocks, what is left of it, and the clock value it started at. Only the
// simulated clock moves it (see Background.h).
enum class Operation : uint8_t { None, BackgroundInit, Resync, ConsistencyCheck, CapacityExpansion };

struct BackgroundOperation
{
    Operation kind = Operation::None;
    uint64_t total = 0;           // blocks
    uint64_t remaining = 0;       // blocks
    uint64_t started = 0;         // the clock when it started
};

// How fast the firmware works through each operation, in blocks per
// simulated second (the state reader's rows give the defaults:
// 64 MiB/s of 512-byte blocks to initialise, 128 MiB/s to resync and to
// check, 32 MiB/s to expand).
struct BackgroundRates
{
    uint64_t backgroundInit = 0;
    uint64_t resync = 0;
    uint64_t consistencyCheck = 0;
    uint64_t capacityExpansion = 0;
};

// A volume (the state reader's rows give every field its default; the
// firmware sets every one of a volume it creates).
struct Volume
{
    uint16_t handle = 0;
    uint8_t type = 0;             // RAID Volume page 0 VolumeType
    uint8_t state = 0;            // VolumeState
    uint32_t statusFlags = 0;     // VolumeStatusFlags
    uint8_t inactiveStatus = 0;
    uint16_t settings = 0;        // VolumeSettings.Settings
    uint8_t hotSparePool = 0;
    uint64_t maxLba = 0;
    uint32_t stripeSize = 0;      // blocks
    uint8_t resyncRate = 0;
    uint16_t dataScrubDuration = 0;
    std::string name;             // at most 16 characters
    uint64_t wwid = 0;
    std::vector<VolumeMember> members;
    uint32_t target = 0;          // operating-system target id while exposed
    bool piEnabled = false;       // made with protection information
    BackgroundOperation operation;
    // In RAID Configuration page 0's active configuration; an inactive
    // (foreign) volume may stand outside it until activated.
    bool activeConfig = false;
    MappingAnswer mapping;
};

struct LogEntry
{
    uint64_t timeStamp = 0;
    uint16_t sequence = 0;
    uint16_t qualifier = 0;
    std::array<uint8_t, 28> data{};
};

// One side of the BIOS's boot selection (RequestedBootDevice and its form).
struct BootDevice
{
    uint8_t form = 0;             // 0 none, 5 SAS WWID, 6 enclosure/slot
    std::array<uint8_t, 24> device{};
};

struct BootSelection
{
    BootDevice primary;
    BootDevice alternate;
    BootDevice current;
};

// The settings the RAID firmware reports in IOC page 6 (the state
// reader's rows give the defaults).
struct RaidLimits
{
    uint32_t capabilities = 0;   // hot spare, RAID0, RAID1E, RAID1, RAID10, 4K
    uint8_t maxVolumes = 0;
    uint8_t maxGlobalHotSpares = 0;
    uint8_t maxPhysDisks = 0;
    uint8_t minDrivesRaid0 = 0, maxDrivesRaid0 = 0;
    uint8_t minDrivesRaid1 = 0, maxDrivesRaid1 = 0;
    uint8_t minDrivesRaid1E = 0, maxDrivesRaid1E = 0;
    uint8_t minDrivesRaid10 = 0, maxDrivesRaid10 = 0;
    uint16_t defaultMetadataSize = 0; // MiB
};

struct Adapter;

// An adapter's disks and enclosure processors by handle, its disks by
// enclosure and slot, and the sorted device handles, so the firmware finds
// them without a search. Built by Adapter::IndexDevices once the topology
// is loaded; it serves only while the disk and enclosure lists are the ones
// it was built from (lookups search the lists otherwise), as these never
// change while a state is served.
struct DeviceIndex
{
    bool built = false;
    const void *disksData = nullptr;
    size_t disksSize = 0;
    const void *enclosuresData = nullptr;
    size_t enclosuresSize = 0;
    std::vector<int32_t> diskByHandle;       // handle -> position in disks, -1: none
    std::vector<int32_t> processorByHandle;  // handle -> position in enclosures, -1: none
    std::map<uint32_t, size_t> diskBySlot;   // enclosure << 16 | slot -> position in disks
    std::vector<uint16_t> deviceHandles;     // processors and disks, ascending

    bool Serves(const Adapter &adapter) const;
};

struct Adapter
{
    // Where the driver serves it.
    std::string node;
    uint32_t number = 0;

    // What the driver reports about it. Here and down to the BIOS image,
    // the state reader's rows give every field its default.
    uint32_t pciDeviceId = 0;
    uint32_t pciRevision = 0;
    uint32_t subsystemVendorId = 0;
    uint32_t subsystemDeviceId = 0;
    uint32_t pciBus = 0, pciDevice = 0, pciFunction = 0;
    uint32_t adapterType = 0;
    uint32_t mpiPortNumber = 0;
    uint32_t driverMpiVersion = 0;
    uint32_t driverFirmwareWord = 0;
    std::string driverVersion;
    uint8_t hostScsiId = 0;
    bool devicesAttachedGiven = false;
    uint32_t devicesAttached = 0; // IOC_INFO NumDevicesAttached, when given

    // What the firmware reports about itself (IOC FACTS).
    uint16_t msgVersion = 0;
    uint32_t iocCapabilities = 0;
    uint16_t productId = 0;
    uint32_t firmwareVersion = 0; // Major.Minor.Unit.Dev, most significant first
    uint16_t maxTargets = 0;
    uint16_t requestCredit = 0;
    uint8_t iocNumber = 0;

    // Settings pages.
    uint32_t ioUnit1Flags = 0;
    uint8_t pciSlot = 0;          // IOC page 1
    uint8_t pcieWidth = 0, pcieSpeed = 0; // IO Unit page 7
    uint32_t processorState = 0;
    uint16_t iocTemperature = 0;
    uint8_t iocTemperatureUnits = 0, iocSpeed = 0;
    RaidLimits raid;
    uint32_t manufacturing4Flags = 0;
    uint8_t oemIdentifier = 0;    // Manufacturing page 10
    uint32_t genericFlags0 = 0;
    uint32_t genericFlags1 = 0;
    uint32_t oemFlags0 = 0, oemFlags1 = 0;
    uint8_t numPhys = 0;
    BackgroundRates rates;

    // The BIOS image in flash.
    uint32_t biosVersion = 0;
    uint32_t biosImageSize = 0;
    BootSelection bootCurrent;    // current values of BIOS page 2
    BootSelection bootNvram;      // NVRAM values of BIOS page 2

    std::vector<Enclosure> enclosures;
    std::vector<Disk> disks;
    std::vector<Expander> expanders;
    std::vector<PhysDisk> physDisks;
    std::vector<Volume> volumes;
    std::vector<LogEntry> log;
    uint16_t nextLogSequence = 0;

    DeviceIndex index;

    bool IsIrFirmware() const;

    // Builds the device index (see DeviceIndex).
    void IndexDevices();
    // The handles of the enclosure processors and disks, ascending, when
    // the index serves; null otherwise.
    const std::vector<uint16_t> *SortedDeviceHandles() const;

    Disk *FindDisk(uint16_t handle);
    const Disk *FindDisk(uint16_t handle) const;
    const Disk *FindDiskAt(uint16_t enclosure, uint16_t slot) const;
    Enclosure *FindEnclosure(uint16_t handle);
    const Enclosure *FindEnclosure(uint16_t handle) const;
    const Enclosure *FindProcessor(uint16_t devHandle) const;
    const Expander *FindExpander(uint16_t handle) const;
    Volume *FindVolume(uint16_t handle);
    const Volume *FindVolume(uint16_t handle) const;
    PhysDisk *FindPhysDisk(uint8_t number);
    const PhysDisk *FindPhysDisk(uint8_t number) const;
    const PhysDisk *PhysDiskOfDevice(uint16_t devHandle) const;
    const Volume *VolumeOfPhysDisk(uint8_t number) const;

    // A disk the operating system sees: not owned by the RAID firmware.
    bool IsExposed(const Disk &disk) const;
    // A volume the operating system sees as a device.
    static bool IsVolumeExposed(const Volume &volume);
};

// Service time per request kind, in seconds: a real sleep before the
// answer, so a benchmark can model a real controller's latency.
struct ServiceTimes
{
    std::map<std::string, double> seconds;  // kind name -> seconds
    double For(const std::string &kind) const;
};

struct Model
{
    std::string description;      // one line telling what the state models
    uint64_t clock = 0;           // simulated seconds; `qevsim advance` moves it
    // With a rate, the clock follows the wall clock too: `clockRate`
    // simulated seconds a second since `clockWall` (seconds since the
    // epoch), when it had its value.
    double clockRate = 0;
    double clockWall = 0;
    std::vector<std::string> nodes;  // control nodes that exist
    std::vector<Adapter> adapters;
    ServiceTimes serviceTimes;
    std::vector<FaultRule> faults;   // applied in order: the first that applies wins

    bool HasNode(const std::string &path) const;
    // Indexes every adapter's devices, for a model about to be served.
    void IndexDevices();
    Adapter *FindAdapter(const std::string &node, uint32_t number);
};

// IsControlNodePath, the four control-node paths the driver can serve, is
// the driver model's (DriverModel.h).

// The library's usable size rule, so a volume made without an explicit size
// is as large as the controller library would ask for: capacity as READ
// CAPACITY reports it, less the metadata reserve, coerced.
uint64_t CoerceSize(uint64_t bytes);
uint64_t LargestMaxLba(const Adapter &adapter, uint8_t volumeType,
                       const std::vector<const Disk *> &members);

}  // namespace qevsim

#endif
