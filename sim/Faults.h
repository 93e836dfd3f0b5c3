// Applying the state's fault rules to the requests of one process: the
// node's open, the driver's ioctls and the firmware's answers.
#ifndef QEVSIM_FAULTS_H
#define QEVSIM_FAULTS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Firmware.h"
#include "Model.h"

namespace qevsim {

// A request as the rules see it: its kind, node, and the fields a rule
// may name.
struct FaultRequest
{
    std::string kind;       // "open", "IOC_INFO", "MAPPING" or the MPI function's trace name
    bool mpi = false;
    std::string node;
    std::map<std::string, uint64_t> fields;
    std::vector<uint8_t> cdb;
};

// The fields of an MPI request: "adapter" and "function", and per function
// those a rule may match (see sim/README.md).
FaultRequest MpiFaultRequest(const std::string &node, uint32_t adapter, const MpiRequest &request);

// The match fields a kind of request has, for checking a rule; false for
// an unknown kind.
bool FaultFieldsOf(const std::string &kind, std::vector<std::string> *fields);

class FaultEngine
{
public:
    explicit FaultEngine(Model &model) : model_(model) {}

    // The index of the rule that applies to the request, or -1. The request
    // is counted by every rule it matches; *stateChanged is set when a
    // count kept in the state moved (the state must then be written).
    int Select(const FaultRequest &request, bool *stateChanged);

    const FaultRule &Rule(int index) const { return model_.faults[static_cast<size_t>(index)]; }

    // The errno an open of the node fails with, or 0. *note gets the
    // trace's " fault=N" when a rule applied.
    int OpenError(const std::string &node, bool *stateChanged, std::string *note);

    // The rule that applies to an IOC_INFO or MAPPING request, or null.
    const FaultRule *DriverRule(const std::string &kind, const std::string &node, uint32_t adapter,
                                const std::map<std::string, uint64_t> &fields, bool *stateChanged,
                                std::string *note);

    // Writes a rule's overrides of the driver's record over its bytes.
    static void AlterRecord(const FaultRule &rule, void *record, size_t size);

    // Answers an MPI request: the firmware's answer, changed or replaced
    // by the rule that applies. Returns whether the state changed (by the
    // firmware or by a count). *error gets an errno when the ioctl fails
    // instead of reaching the firmware.
    bool Handle(Firmware &firmware, Adapter &adapter, const std::string &node, const MpiRequest &request,
                MpiReply *reply, int *error, std::string *note);

    // The rule that applied to the last request Handle answered, or null.
    const FaultRule *Applied() const { return applied_; }

private:
    Model &model_;
    std::vector<uint64_t> processSeen_;  // counts of per-process rules
    const FaultRule *applied_ = nullptr;
};

}  // namespace qevsim

#endif
