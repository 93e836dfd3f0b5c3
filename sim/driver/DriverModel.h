// The adapter driver's control device as a program reaches it: the three
// ioctls by their request code, the MPI command in its 32-bit layout and in
// the widened 64-bit one, the driver's own refusals, and the copies
// between the caller's buffers and what answers the requests. What answers
// them is given to it: the simulator's firmware, the fuzz targets' input,
// a test's script. It keeps no file and takes no lock.
#ifndef QEVSIM_DRIVER_MODEL_H
#define QEVSIM_DRIVER_MODEL_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "MpiExchange.h"
#include "UserMemory.h"
#include "qev_ioctl.h"

namespace qevsim {

// The four control-node paths the driver can serve.
bool IsControlNodePath(const std::string &path);

// The fields of DRIVER_MPI_COMMAND, whichever layout carried them.
struct MpiCommandFields
{
    DRIVER_IOCTL_HEADER header;
    uint32_t timeout;
    uint64_t replyAddress, replyDataAddress, requestDataAddress, senseAddress;
    uint32_t replySize, replyDataSize, requestDataSize, senseSize, sglOffsetWords;
    uint32_t messageOffset;
    uint32_t recordSize;
    bool wide;                // the widened 64-bit layout
    uint64_t recordAddress;   // where the caller's record lies
};

// What answers the driver's requests. Each returns 0 when the driver goes
// on (and writes the answer back), 1 when the ioctl succeeds with nothing
// written, or -errno when it fails. `trace`, when not null, is the trace
// line so far, for the answer to add its own fields to.
class DriverAnswers
{
public:
    virtual ~DriverAnswers() = default;

    // IOC_INFO: *record holds what the caller sent, its size checked; the
    // answer's record in its place.
    virtual int IocInfo(const std::string &node, DRIVER_IOC_INFO *record, std::string *trace) = 0;

    // The bus/target mapping query, in place as IOC_INFO.
    virtual int Mapping(const std::string &node, DRIVER_BUS_TARGET_MAPPING *record, std::string *trace) = 0;

    // Whether the node has an adapter of this number: an MPI command to any
    // other fails with ENODEV before the driver looks further at it.
    virtual bool HasAdapter(const std::string &node, uint32_t number) = 0;

    // An MPI command the driver accepted: the reply, of which at most
    // *limit bytes of each buffer reach the caller (no limit as it comes).
    virtual int Mpi(const std::string &node, const MpiCommandFields &fields, const MpiRequest &request,
                    MpiReply *reply, size_t *limit, std::string *trace) = 0;
};

class DriverModel
{
public:
    explicit DriverModel(DriverAnswers &answers) : answers_(answers) {}

    // One ioctl on an open node: 0, or -errno as the driver refuses or the
    // answer fails. The trace line gets the request's own fields.
    int Ioctl(const std::string &node, unsigned long request, uint64_t argument, UserMemory &memory,
              std::string *trace);

private:
    int IocInfo(const std::string &node, uint64_t argument, UserMemory &memory, std::string *trace);
    int Mapping(const std::string &node, uint64_t argument, UserMemory &memory, std::string *trace);
    int MpiCommand(const std::string &node, bool wide, uint64_t argument, UserMemory &memory, std::string *trace);

    DriverAnswers &answers_;
};

}  // namespace qevsim

#endif
