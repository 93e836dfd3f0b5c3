#include "Model.h"

#include <algorithm>

#include "qev_ioctl.h"

namespace qevsim {

namespace {

constexpr uint32_t kCapabilityIntegratedRaid = 0x00001000;
constexpr uint32_t kIoUnit1DisableIr = 0x00000040;
constexpr uint32_t kVolumeEnabled = 0x00000001;
constexpr uint32_t kVolumeInactive = 0x00000004;
constexpr uint8_t kVolumeStateFailed = 1;
constexpr uint8_t kTypeRaid1E = 1;
constexpr uint8_t kTypeRaid1 = 2;
constexpr uint8_t kTypeRaid10 = 5;
constexpr uint32_t kMetadataSizeMask = 0x00030000;

// Gives the first match, or null. The pointer goes into the vector itself, so it must not be kept
// across an insertion or removal.
template <typename T, typename P>
T *FindIn(std::vector<T> &items, P pred)
{
    auto it = std::find_if(items.begin(), items.end(), pred);
    return it == items.end() ? nullptr : &*it;
}

template <typename T, typename P>
const T *FindIn(const std::vector<T> &items, P pred)
{
    auto it = std::find_if(items.begin(), items.end(), pred);
    return it == items.end() ? nullptr : &*it;
}

}  // namespace

// Needs all three: msgVersion of at least 0x0200, the RAID capability bit set, and the disable bit
// in ioUnit1Flags clear.
bool Adapter::IsIrFirmware() const
{
    return msgVersion > 0x01FF && (iocCapabilities & kCapabilityIntegratedRaid) &&
           !(ioUnit1Flags & kIoUnit1DisableIr);
}

// Compares only the address and length of the two lists. A handle or slot edited in place, or a
// change to the expanders, is not noticed here, so IndexDevices must run again after one.
bool DeviceIndex::Serves(const Adapter &adapter) const
{
    return built && disksData == adapter.disks.data() && disksSize == adapter.disks.size() &&
           enclosuresData == adapter.enclosures.data() && enclosuresSize == adapter.enclosures.size();
}

void Adapter::IndexDevices()
{
    DeviceIndex fresh;
    // One entry for each value a 16-bit handle can take, so lookups need no range check.
    fresh.diskByHandle.assign(0x10000, -1);
    fresh.processorByHandle.assign(0x10000, -1);
    // The first of equal keys wins, as a search from the front finds it.
    for (size_t i = 0; i < disks.size(); i++)
    {
        if (fresh.diskByHandle[disks[i].handle] < 0)
        {
            fresh.diskByHandle[disks[i].handle] = static_cast<int32_t>(i);
        }
        // The key packs both 16-bit numbers: enclosure 2, slot 5 becomes 0x00020005. emplace
        // leaves an existing key alone, so the first disk in a slot is kept here too.
        fresh.diskBySlot.emplace(static_cast<uint32_t>(disks[i].enclosure) << 16 | disks[i].slot, i);
    }
    for (size_t i = 0; i < enclosures.size(); i++)
    {
        if (enclosures[i].processor)
        {
            if (fresh.processorByHandle[enclosures[i].processorHandle] < 0)
            {
                fresh.processorByHandle[enclosures[i].processorHandle] = static_cast<int32_t>(i);
            }
            fresh.deviceHandles.push_back(enclosures[i].processorHandle);
        }
    }
    for (const Disk &d : disks)
    {
        fresh.deviceHandles.push_back(d.handle);
    }
    // Expander handles join the sorted list but get no position table, so FindExpander searches.
    for (const Expander &x : expanders)
    {
        fresh.deviceHandles.push_back(x.handle);
    }
    std::sort(fresh.deviceHandles.begin(), fresh.deviceHandles.end());
    // What Serves compares against later; taken from the same lists the positions above refer to.
    fresh.disksData = disks.data();
    fresh.disksSize = disks.size();
    fresh.enclosuresData = enclosures.data();
    fresh.enclosuresSize = enclosures.size();
    fresh.built = true;
    index = std::move(fresh);
}

const std::vector<uint16_t> *Adapter::SortedDeviceHandles() const
{
    return index.Serves(*this) ? &index.deviceHandles : nullptr;
}

Disk *Adapter::FindDisk(uint16_t handle)
{
    // Casting const away is allowed because this overload runs on a non-const adapter, which owns
    // the disks.
    return const_cast<Disk *>(static_cast<const Adapter *>(this)->FindDisk(handle));
}

const Disk *Adapter::FindDisk(uint16_t handle) const
{
    if (index.Serves(*this))
    {
        int32_t i = index.diskByHandle[handle];
        return i < 0 ? nullptr : &disks[static_cast<size_t>(i)];
    }
    return FindIn(disks, [&](const Disk &d) { return d.handle == handle; });
}

const Disk *Adapter::FindDiskAt(uint16_t enclosure, uint16_t slot) const
{
    if (index.Serves(*this))
    {
        auto it = index.diskBySlot.find(static_cast<uint32_t>(enclosure) << 16 | slot);
        return it == index.diskBySlot.end() ? nullptr : &disks[it->second];
    }
    return FindIn(disks, [&](const Disk &d) { return d.enclosure == enclosure && d.slot == slot; });
}

Enclosure *Adapter::FindEnclosure(uint16_t handle)
{
    return FindIn(enclosures, [&](const Enclosure &e) { return e.handle == handle; });
}

const Enclosure *Adapter::FindEnclosure(uint16_t handle) const
{
    return FindIn(enclosures, [&](const Enclosure &e) { return e.handle == handle; });
}

const Enclosure *Adapter::FindProcessor(uint16_t devHandle) const
{
    if (index.Serves(*this))
    {
        int32_t i = index.processorByHandle[devHandle];
        return i < 0 ? nullptr : &enclosures[static_cast<size_t>(i)];
    }
    return FindIn(enclosures,
                  [&](const Enclosure &e) { return e.processor && e.processorHandle == devHandle; });
}

const Expander *Adapter::FindExpander(uint16_t handle) const
{
    return FindIn(expanders, [&](const Expander &x) { return x.handle == handle; });
}

Volume *Adapter::FindVolume(uint16_t handle)
{
    return FindIn(volumes, [&](const Volume &v) { return v.handle == handle; });
}

const Volume *Adapter::FindVolume(uint16_t handle) const
{
    return FindIn(volumes, [&](const Volume &v) { return v.handle == handle; });
}

PhysDisk *Adapter::FindPhysDisk(uint8_t number)
{
    return FindIn(physDisks, [&](const PhysDisk &p) { return p.number == number; });
}

const PhysDisk *Adapter::FindPhysDisk(uint8_t number) const
{
    return FindIn(physDisks, [&](const PhysDisk &p) { return p.number == number; });
}

const PhysDisk *Adapter::PhysDiskOfDevice(uint16_t devHandle) const
{
    return FindIn(physDisks, [&](const PhysDisk &p) { return p.devHandle == devHandle; });
}

// Null for a physical disk that is no volume's member, such as a hot spare.
const Volume *Adapter::VolumeOfPhysDisk(uint8_t number) const
{
    return FindIn(volumes, [&](const Volume &v) {
        return std::any_of(v.members.begin(), v.members.end(),
                           [&](const VolumeMember &m) { return m.physDiskNum == number; });
    });
}

bool Adapter::IsExposed(const Disk &disk) const
{
    return PhysDiskOfDevice(disk.handle) == nullptr;
}

// The volume must be enabled, not inactive, and in a state above failed, so states 0 and 1 both
// hide it.
bool Adapter::IsVolumeExposed(const Volume &volume)
{
    return (volume.statusFlags & kVolumeEnabled) && !(volume.statusFlags & kVolumeInactive) &&
           volume.state > kVolumeStateFailed;
}

// A kind without its own entry takes the "default" one; with neither, the time is zero.
double ServiceTimes::For(const std::string &kind) const
{
    auto it = seconds.find(kind);
    if (it != seconds.end())
    {
        return it->second;
    }
    it = seconds.find("default");
    return it == seconds.end() ? 0.0 : it->second;
}

void Model::IndexDevices()
{
    for (Adapter &adapter : adapters)
    {
        adapter.IndexDevices();
    }
}

bool Model::HasNode(const std::string &path) const
{
    return std::find(nodes.begin(), nodes.end(), path) != nodes.end();
}

Adapter *Model::FindAdapter(const std::string &node, uint32_t number)
{
    return FindIn(adapters, [&](const Adapter &a) { return a.node == node && a.number == number; });
}

// From 1000000000 bytes up, rounds down to a whole billion: 1999999999 gives 1000000000. Smaller
// sizes are worked out in MiB, through a multiple of 128 and then a multiple of 10, less 2.
uint64_t CoerceSize(uint64_t bytes)
{
    constexpr uint64_t kBillion = 1000000000ull;
    if (bytes >= kBillion)
    {
        return bytes / kBillion * kBillion;
    }
    uint64_t mib = bytes >> 20;
    // Tries the next multiple of 128 above first: 895 MiB gives 896, then 890, which fits, and the
    // result is 888 MiB.
    uint64_t aligned = (mib + 128) & ~uint64_t(0x7F);
    uint64_t tens = aligned / 10 * 10;
    // The upper multiple can overshoot the real size. For 900 MiB it gives 1024, then 1020, so the
    // lower one is used: 896, then 890.
    if (tens > mib)
    {
        aligned = mib & ~uint64_t(0x7F);
        tens = aligned / 10 * 10;
    }
    // The test keeps the unsigned subtraction from wrapping: 100 MiB comes down to 0 tens and
    // gives 0.
    return tens < 2 ? 0 : (tens - 2) << 20;
}

// The smallest member sets the share of each. Two disks of 1953525168 blocks of 512 bytes in a
// RAID1 volume, with a 512 MiB reserve, leave 999668014592 bytes each, coerced to 999000000000;
// doubled, then halved for mirroring, that is 1951171875 blocks, so the last LBA is 1951171874.
uint64_t LargestMaxLba(const Adapter &adapter, uint8_t volumeType,
                       const std::vector<const Disk *> &members)
{
    if (members.empty())
    {
        return 0;
    }
    // With no metadata size bits set, the reserve is a fixed 512 MiB.
    uint64_t reserve = (adapter.manufacturing4Flags & kMetadataSizeMask)
                           ? uint64_t(adapter.raid.defaultMetadataSize) << 20
                           : 0x20000000ull;
    uint64_t smallest = ~uint64_t(0);
    for (const Disk *disk : members)
    {
        // The library's capacity: the last LBA READ CAPACITY reports, times the block length.
        uint64_t capacity = (disk->blocks ? disk->blocks - 1 : 0) * disk->blockSize;
        // A disk no larger than the reserve counts as 0, which brings the whole volume to 0.
        uint64_t usable = capacity > reserve ? capacity - reserve : 0;
        smallest = std::min(smallest, usable);
    }
    // Coerced before multiplying, so each member gives the same rounded amount.
    uint64_t size = CoerceSize(smallest) * members.size();
    if (volumeType == kTypeRaid1 || volumeType == kTypeRaid1E || volumeType == kTypeRaid10)
    {
        size >>= 1;
    }
    // The first member's block size stands for the whole volume; 512 replaces a zero, which would
    // otherwise be a divisor.
    uint32_t blockSize = members.front()->blockSize ? members.front()->blockSize : 512;
    uint64_t blocks = size / blockSize;
    // The result is an address, not a count, so 0 comes back both for no room at all and for a
    // single block.
    return blocks ? blocks - 1 : 0;
}

}  // namespace qevsim
