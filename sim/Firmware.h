// The simulated adapter firmware: answers MPI requests from the model.
#ifndef QEVSIM_FIRMWARE_H
#define QEVSIM_FIRMWARE_H

#include <cstdint>
#include <vector>

#include "Model.h"
#include "MpiExchange.h"

namespace qevsim {

class Firmware
{
public:
    explicit Firmware(Model &model) : model_(model) {}

    // Answers one request; returns true when the model changed.
    bool Handle(Adapter &adapter, const MpiRequest &request, MpiReply *reply);

private:
    Model &model_;
};

}  // namespace qevsim

#endif
