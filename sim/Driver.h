// The simulated adapter driver: the driver model (driver/DriverModel.h:
// the records in both layouts, the driver's refusals, the copies) answered
// by the simulator's firmware and its model of the driver's adapters, with
// the state's fault rules applied, service times kept and every ioctl
// traced.
#ifndef QEVSIM_DRIVER_H
#define QEVSIM_DRIVER_H

#include <cstdint>
#include <string>

#include "DriverModel.h"
#include "Faults.h"
#include "Firmware.h"
#include "Model.h"
#include "Trace.h"

namespace qevsim {

class Driver : private DriverAnswers
{
public:
    // Indexes the model's devices: the driver serves it from here on.
    Driver(Model &model, Trace *trace)
        : model_(model), firmware_(model), trace_(trace), faults_(model), driver_(*this)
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
    int IocInfo(const std::string &node, DRIVER_IOC_INFO *record, std::string *trace) override;
    int Mapping(const std::string &node, DRIVER_BUS_TARGET_MAPPING *record, std::string *trace) override;
    bool HasAdapter(const std::string &node, uint32_t number) override;
    int Mpi(const std::string &node, const MpiCommandFields &fields, const MpiRequest &request, MpiReply *reply,
            size_t *limit, std::string *trace) override;

    Model &model_;
    Firmware firmware_;
    Trace *trace_;
    bool changed_ = false;
    FaultEngine faults_;
    std::string faultNote_;   // " fault=N" when a rule applied to the last ioctl
    DriverModel driver_;
};

}  // namespace qevsim

#endif
