// The firmware's handlers, one per MPI function, and what they share.
#ifndef QEVSIM_FIRMWARE_PARTS_H
#define QEVSIM_FIRMWARE_PARTS_H

#include <cstdint>

#include "Firmware.h"
#include "Model.h"

namespace qevsim {

// Fills the reply's common header: message length, the request's function,
// IOC status and log information. `length` is the reply's full size.
void SetReplyHeader(const MpiRequest &request, MpiReply *reply, size_t length, uint16_t iocStatus,
                    uint32_t logInfo = 0);

// Each returns true when it changed the model.
bool HandleIocFacts(Model &model, Adapter &adapter, const MpiRequest &request, MpiReply *reply);
bool HandleFwUpload(Model &model, Adapter &adapter, const MpiRequest &request, MpiReply *reply);
bool HandleConfig(Model &model, Adapter &adapter, const MpiRequest &request, MpiReply *reply);
bool HandleScsiIo(Model &model, Adapter &adapter, const MpiRequest &request, MpiReply *reply);
bool HandleRaidPassthrough(Model &model, Adapter &adapter, const MpiRequest &request, MpiReply *reply);
bool HandleSataPassthrough(Model &model, Adapter &adapter, const MpiRequest &request, MpiReply *reply);
bool HandleSep(Model &model, Adapter &adapter, const MpiRequest &request, MpiReply *reply);
bool HandleRaidAction(Model &model, Adapter &adapter, const MpiRequest &request, MpiReply *reply);

// The BIOS image in the adapter's flash: a PCI expansion ROM that carries
// the adapter's BIOS version.
std::vector<uint8_t> BiosImage(const Adapter &adapter);

}  // namespace qevsim

#endif
