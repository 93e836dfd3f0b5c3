/*
 * Answers driver ioctls from the simulated model. Ioctl resets the per-call state and hands the
 * request to the driver model, which calls back into IocInfo, Mapping, HasAdapter and Mpi for the
 * answers. Those look up the adapter first, and the three that answer a request then let the fault
 * rules act before or over the result. They report failure as a negative errno, which Ioctl turns
 * into -1 and *error. The changed flag and the fault note are shared between these methods and
 * describe the last ioctl alone.
 */
#include "Driver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Text.h"
#include "mpi2.h"
#include "qev_ioctl.h"

namespace qevsim {

namespace {

// A device's operating-system address in the model is bus × 256 + target.
uint32_t BusOf(uint32_t address) { return address >> 8; }
// For example, address 0x0105 splits into bus 1 and target 5; HandleAt joins them again with bus
// << 8 | target.
uint32_t TargetOf(uint32_t address) { return address & 0xFF; }

std::string Hex32(uint32_t value) { return Hex(value, 8); }
std::string Hex16(uint32_t value) { return Hex(value, 4); }

void Pause(const Model &model, const std::string &kind)
{
    // With no service times configured there is nothing to look up, so the call costs no delay.
    if (model.serviceTimes.seconds.empty())
    {
        return;
    }
    double seconds = model.serviceTimes.For(kind);
    if (seconds > 0)
    {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

// The operating-system address of a device handle, as the driver knows it.
// Members, hot spares and volumes the system does not see are answered with
// the "unknown" marker: the firmware knows them, the operating system does not.
// The answer a topology states for a device: kDerive when it states none,
// else whether there is an address (false: ENXIO), filled in.
constexpr int kDerive = -1;
// The outputs are filled only when the result is 1. kDerive is -1 and so would count as true:
// callers have to compare with kDerive before they read the result as yes or no.
int StatedAddress(const MappingAnswer &answer, uint32_t *bus, uint32_t *target)
{
    switch (answer.kind)
    {
    case MappingAnswer::Address:
        *bus = answer.bus;
        *target = answer.target;
        return 1;
    case MappingAnswer::Unknown:
        *bus = DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
        *target = DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
        return 1;
    case MappingAnswer::None:
        return 0;
    case MappingAnswer::Derived:
        break;
    }
    return kDerive;
}

// The stated answer, if any, names this address.
bool StatedAt(const MappingAnswer &answer, uint32_t bus, uint32_t target)
{
    return answer.kind == MappingAnswer::Address && answer.bus == bus && answer.target == target;
}

// Turns a handle into an address by trying disks, enclosure processors, volumes and expanders in
// that order. A stated answer wins over the address kept in the model. On false the outputs may be
// unset, so the caller must not read them.
bool AddressOf(const Adapter &adapter, uint16_t handle, uint32_t *bus, uint32_t *target)
{
    if (const Disk *disk = adapter.FindDisk(handle))
    {
        int stated = StatedAddress(disk->mapping, bus, target);
        if (stated != kDerive)
        {
            return stated == 1;
        }
        // An exposed disk with target 0x0203 is answered as bus 2, target 3. A hidden one still
        // counts as found, so the ioctl succeeds with the marker instead of failing with ENXIO.
        bool exposed = adapter.IsExposed(*disk);
        *bus = exposed ? BusOf(disk->target) : DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
        *target = exposed ? TargetOf(disk->target) : DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
        return true;
    }
    if (const Enclosure *enc = adapter.FindProcessor(handle))
    {
        int stated = StatedAddress(enc->processorMapping, bus, target);
        if (stated != kDerive)
        {
            return stated == 1;
        }
        *bus = BusOf(enc->processorTarget);
        *target = TargetOf(enc->processorTarget);
        return true;
    }
    if (const Volume *volume = adapter.FindVolume(handle))
    {
        int stated = StatedAddress(volume->mapping, bus, target);
        if (stated != kDerive)
        {
            return stated == 1;
        }
        bool exposed = Adapter::IsVolumeExposed(*volume);
        *bus = exposed ? BusOf(volume->target) : DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
        *target = exposed ? TargetOf(volume->target) : DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
        return true;
    }
    if (adapter.FindExpander(handle))
    {
        // An expander is no SCSI device: the operating system has no address for it.
        *bus = DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
        *target = DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
        return true;
    }
    // The handle belongs to no device of this adapter; Mapping turns this into ENXIO.
    return false;
}

// The reverse of AddressOf, in two passes: stated addresses of all devices first, derived ones
// after. A stated address therefore wins when another device's derived address is the same. Within
// a pass the first match in the order disks, processors, volumes is taken. *handle is written only
// on success.
bool HandleAt(const Adapter &adapter, uint32_t bus, uint32_t target, uint16_t *handle)
{
    for (const Disk &disk : adapter.disks)
    {
        if (StatedAt(disk.mapping, bus, target))
        {
            *handle = disk.handle;
            return true;
        }
    }
    for (const Enclosure &enc : adapter.enclosures)
    {
        if (enc.processor && StatedAt(enc.processorMapping, bus, target))
        {
            *handle = enc.processorHandle;
            return true;
        }
    }
    for (const Volume &volume : adapter.volumes)
    {
        if (StatedAt(volume.mapping, bus, target))
        {
            *handle = volume.handle;
            return true;
        }
    }
    // Each half has to fit in eight bits before the two are joined: bus 0 with target 0x105 would
    // otherwise become 0x0105 and find the device at bus 1, target 5. The test follows the first
    // pass because stated addresses are compared as whole values and may be larger.
    if (bus > 0xFF || target > 0xFF)
    {
        return false;
    }
    uint32_t address = bus << 8 | target;
    for (const Disk &disk : adapter.disks)
    {
        // Only a Derived device may be found by its model address. One whose stated answer is
        // None, Unknown or another address must not also answer here, or the two directions of the
        // mapping would disagree.
        if (disk.target == address && adapter.IsExposed(disk) && disk.mapping.kind == MappingAnswer::Derived)
        {
            *handle = disk.handle;
            return true;
        }
    }
    for (const Enclosure &enc : adapter.enclosures)
    {
        if (enc.processor && enc.processorTarget == address && enc.processorMapping.kind == MappingAnswer::Derived)
        {
            *handle = enc.processorHandle;
            return true;
        }
    }
    for (const Volume &volume : adapter.volumes)
    {
        if (volume.target == address && Adapter::IsVolumeExposed(volume) &&
            volume.mapping.kind == MappingAnswer::Derived)
        {
            *handle = volume.handle;
            return true;
        }
    }
    return false;
}

}  // namespace

int Driver::Ioctl(const std::string &node, unsigned long request, uint64_t argument, UserMemory &memory,
                  int *error)
{
    // Cleared up front because a request may be refused before any answer method sets them, and
    // the values of the previous ioctl would then be reported for this one.
    changed_ = false;
    faultNote_.clear();
    // The trace line is made only when a trace is written.
    bool tracing = trace_ && trace_->IsOpen();
    std::string text;
    std::string *trace = tracing ? &text : nullptr;
    if (trace)
    {
        text = "ioctl " + node;
    }
    const int result = driver_.Ioctl(node, request, argument, memory, trace);
    if (trace)
    {
        // The line ends with the outcome and then the fault note, after whatever the answer
        // methods appended, for example "ioctl NODE -> handle=... ok fault=0".
        text += result == 0 ? " ok" : " fail=" + ErrnoName(-result);
        text += faultNote_;
        trace_->Line(text);
    }
    // A result of -ENXIO becomes *error = ENXIO and -1. On success *error is left as it was.
    if (result != 0)
    {
        *error = -result;
        return -1;
    }
    return 0;
}

// What a rule does to an IOC_INFO or MAPPING request before the driver
// answers: -errno when the ioctl fails, 1 when it succeeds and writes
// nothing, 0 when the driver goes on (the rule's overrides, if any, then
// change the record).
int Driver::DriverFault(const FaultRule *rule)
{
    // The order decides when a rule sets several effects: an explicit error wins over a timeout,
    // and both win over leaving the record untouched.
    if (!rule)
    {
        return 0;
    }
    if (rule->error)
    {
        return -rule->error;
    }
    if (rule->timeout)
    {
        return -ETIMEDOUT;
    }
    return rule->untouched ? 1 : 0;
}

int Driver::IocInfo(const std::string &node, DRIVER_IOC_INFO *record, std::string *trace)
{
    (void)trace;
    Pause(model_, "IOC_INFO");
    Adapter *adapter = model_.FindAdapter(node, record->Header.AdapterNumber);
    if (!adapter)
    {
        return -ENODEV;
    }
    // The rule is chosen only after the adapter is found, so a request for an absent adapter does
    // not count towards a rule's window.
    const FaultRule *rule = faults_.DriverRule("IOC_INFO", node, adapter->number, {}, &changed_, &faultNote_);
    // Both nonzero outcomes, an errno and the 1 for "untouched", leave before *record is written.
    if (int e = DriverFault(rule))
    {
        return e;
    }
    DRIVER_IOC_INFO out;
    // Zeroed first so that fields not set below, and any padding, reach the caller as 0 and not as
    // leftover stack bytes.
    memset(&out, 0, sizeof out);
    out.Header = record->Header;
    out.AdapterType = adapter->adapterType;
    out.MpiPortNumber = adapter->mpiPortNumber;
    out.PciDeviceId = adapter->pciDeviceId;
    out.PciDeviceHwRev = adapter->pciRevision;
    out.PciSubsystemDeviceId = adapter->subsystemDeviceId;
    out.PciSubsystemVendorId = adapter->subsystemVendorId;
    // A count given by the model is used as it is. Otherwise exposed disks, exposed volumes and
    // enclosure processors are added up: 8 disks, 1 volume and 1 processor give 10.
    out.NumDevicesAttached = adapter->devicesAttachedGiven ? adapter->devicesAttached : static_cast<U32>(
        std::count_if(adapter->disks.begin(), adapter->disks.end(),
                      [&](const Disk &d) { return adapter->IsExposed(d); }) +
        std::count_if(adapter->volumes.begin(), adapter->volumes.end(), Adapter::IsVolumeExposed) +
        std::count_if(adapter->enclosures.begin(), adapter->enclosures.end(),
                      [](const Enclosure &e) { return e.processor; }));
    out.MpiVersion = adapter->driverMpiVersion;
    out.FirmwareVersion = adapter->driverFirmwareWord;
    // A version string longer than the field is cut, and the field stays terminated.
    snprintf(out.DriverVersion, sizeof out.DriverVersion, "%s", adapter->driverVersion.c_str());
    out.HostScsiId = adapter->hostScsiId;
    out.PciLocation = DRIVER_PCI_LOCATION(adapter->pciBus, adapter->pciDevice, adapter->pciFunction);
    if (rule)
    {
        FaultEngine::AlterRecord(*rule, &out, sizeof out);
    }
    *record = out;
    return 0;
}

int Driver::Mapping(const std::string &node, DRIVER_BUS_TARGET_MAPPING *record, std::string *trace)
{
    DRIVER_BUS_TARGET_MAPPING &map = *record;
    Pause(model_, "MAPPING");
    Adapter *adapter = model_.FindAdapter(node, map.Header.AdapterNumber);
    if (!adapter)
    {
        return -ENODEV;
    }
    // The rule sees the handle as the caller sent it, before the lookup below; in a lookup by
    // address that is the unknown marker.
    const FaultRule *rule =
        faults_.DriverRule("MAPPING", node, adapter->number, {{"handle", map.DevHandle}}, &changed_, &faultNote_);
    if (int e = DriverFault(rule))
    {
        return e;
    }
    // The direction is told by which side holds the unknown marker. Bus and target must both be
    // unknown here, and both known for the opposite lookup; a half-filled address, or a record
    // with everything or nothing known, ends in EINVAL.
    bool learnAddress = map.Bus == DRIVER_MAPPING_UNKNOWN_BUS_TARGET &&
                        map.TargetId == DRIVER_MAPPING_UNKNOWN_BUS_TARGET &&
                        map.DevHandle != DRIVER_MAPPING_UNKNOWN_DEV_HANDLE;
    bool learnHandle = map.Bus != DRIVER_MAPPING_UNKNOWN_BUS_TARGET &&
                       map.TargetId != DRIVER_MAPPING_UNKNOWN_BUS_TARGET &&
                       map.DevHandle == DRIVER_MAPPING_UNKNOWN_DEV_HANDLE;
    if (learnAddress)
    {
        uint32_t bus, target;
        if (!AddressOf(*adapter, map.DevHandle, &bus, &target))
        {
            return -ENXIO;
        }
        // Written only after the lookup succeeded, so a refused request leaves the record as it
        // came.
        map.Bus = bus;
        map.TargetId = target;
    }
    else if (learnHandle)
    {
        uint16_t handle;
        if (!HandleAt(*adapter, map.Bus, map.TargetId, &handle))
        {
            return -ENXIO;
        }
        map.DevHandle = handle;
    }
    else
    {
        return -EINVAL;
    }
    if (rule)
    {
        // Overrides go over the finished answer, and the trace below shows the record after them.
        FaultEngine::AlterRecord(*rule, &map, sizeof map);
    }
    if (trace)
    {
        *trace += " -> handle=" + Hex16(map.DevHandle) + " bus=" + Hex32(map.Bus) + " target=" + Hex32(map.TargetId);
    }
    return 0;
}

bool Driver::HasAdapter(const std::string &node, uint32_t number)
{
    return model_.FindAdapter(node, number) != nullptr;
}

int Driver::Mpi(const std::string &node, const MpiCommandFields &fields, const MpiRequest &request,
                MpiReply *reply, size_t *limit, std::string *trace)
{
    Adapter *adapter = model_.FindAdapter(node, fields.header.AdapterNumber);
    if (!adapter)
    {
        return -ENODEV;
    }
    // Tested here as well as in Pause so that the function's name is not worked out for nothing.
    // Byte 3 of an MPI request is its Function code, so the message must be at least four bytes
    // long.
    if (!model_.serviceTimes.seconds.empty())
    {
        Pause(model_, FunctionName(request.message[3]));
    }
    int faultError = 0;
    // Set before the error is looked at: a failing ioctl can still have changed the state, through
    // a rule's count or, with a timeout, through the firmware.
    changed_ = faults_.Handle(firmware_, *adapter, node, request, reply, &faultError, &faultNote_);
    if (faultError)
    {
        // No reply is delivered on this path, so only the request is traced.
        if (trace)
        {
            *trace += " " + DescribeRequest(request);
        }
        return -faultError;
    }
    if (const FaultRule *rule = faults_.Applied())
    {
        // A limit of 0 is a valid setting, hence the separate flag. Without it *limit keeps the
        // caller's value.
        if (rule->hasWritten)
        {
            // Only the first bytes of each buffer reach the caller.
            *limit = rule->written;
        }
    }
    if (trace)
    {
        *trace += " " + DescribeMpi(request, *reply);
    }
    return 0;
}

}  // namespace qevsim
