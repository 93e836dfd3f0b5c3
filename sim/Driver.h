// The simulated adapter driver: decodes the three control-device ioctls by
// their request code, in the 32-bit layout and in the widened 64-bit one,
// refuses what a driver refuses, and moves the MPI request, its data, the
// reply and the sense between the caller's buffers and the firmware.
#ifndef QEVSIM_DRIVER_H
#define QEVSIM_DRIVER_H

#include <cstdint>
#include <string>

#include "Faults.h"
#include "Firmware.h"
#include "Model.h"
#include "Trace.h"
#include "UserMemory.h"

namespace qevsim {

class Driver
{
public:
    // Indexes the model's devices: the driver serves it from here on.
    Driver(Model &model, Trace *trace) : model_(model), firmware_(model), trace_(trace), faults_(model)
    {
        model_.IndexDevices();
    }

    // One ioctl on an open simulated node. Returns 0, or -1 with *error set
    // to the errno the driver refuses with.
    int Ioctl(const std::string &node, unsigned long request, uint64_t argument, UserMemory &memory,
              int *error);

    // Whether the last ioctl changed the model (so the state must be written).
    bool Changed() const { return changed_; }

    // The state's fault rules as this process applies them.
    FaultEngine &Faults() { return faults_; }

private:
    static int DriverFault(const FaultRule *rule);
    int IocInfo(const std::string &node, uint64_t argument, UserMemory &memory, std::string *trace);
    int Mapping(const std::string &node, uint64_t argument, UserMemory &memory, std::string *trace);
    int MpiCommand(const std::string &node, bool wide, uint64_t argument, UserMemory &memory,
                   std::string *trace);

    Model &model_;
    Firmware firmware_;
    Trace *trace_;
    bool changed_ = false;
    FaultEngine faults_;
    std::string faultNote_;   // " fault=N" when a rule applied to the last ioctl
};

}  // namespace qevsim

#endif
