// A fault rule of the state: which requests it matches, from which
// matching request on and for how many, and what happens to them instead
// of (or on top of) the firmware's answer. sim/README.md describes the
// rules; Faults.h applies them.
#ifndef QEVSIM_FAULT_RULE_H
#define QEVSIM_FAULT_RULE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qevsim {

// A value written over the answer: `size` bytes, little-endian, at
// `offset` of the reply message, the data in, the sense, or the driver's
// record (IOC information, mapping).
enum class FaultBuffer : uint8_t
{
    Reply,
    Data,
    Sense,
    Record,
};

struct FaultOverride
{
    FaultBuffer buffer = FaultBuffer::Reply;
    uint32_t offset = 0;
    uint8_t size = 1;
    uint64_t value = 0;
};

struct FaultRule
{
    // What it matches. `kind` is "open", "IOC_INFO", "MAPPING", "MPI" (any
    // MPI function) or an MPI function's trace name ("CONFIG" ...). The
    // match fields are those of the request's trace line, by name
    // ("adapter", "pageType", "handle" ...); a request matches when it has
    // every field with the value given.
    std::string kind;
    std::string node;                                   // empty: every node
    std::vector<std::pair<std::string, uint64_t>> fields;
    std::vector<uint8_t> cdb;                           // leading CDB bytes; empty: any

    // The window: the `from`th matching request and the `count - 1` after
    // it (count 0: every one from there on). `seen` counts the matching
    // requests so far, in the state (counted across runs) or, with
    // `perProcess`, anew in each process.
    uint64_t from = 1;
    uint64_t count = 0;
    bool perProcess = false;
    uint64_t seen = 0;

    // What happens.
    int error = 0;                  // the open or ioctl fails with this errno
    bool hasIocStatus = false;
    uint16_t iocStatus = 0;         // the reply's IOCStatus word, log-info flag as given
    uint32_t logInfo = 0;
    bool hasScsiStatus = false;
    uint8_t scsiStatus = 0;         // the SCSI status a device answers with
    std::vector<uint8_t> sense;
    bool hasReplyBytes = false;
    uint32_t replyBytes = 0;        // the reply message cut (or padded) to this
    bool hasDataBytes = false;
    uint32_t dataBytes = 0;         // the data in cut (or padded) to this
    bool hasSenseBytes = false;
    uint32_t senseBytes = 0;        // the sense cut (or padded) to this
    bool hasWritten = false;
    uint32_t written = 0;           // of each buffer delivered, only this many bytes reach the caller
    bool timeout = false;           // the request reaches the firmware, the ioctl fails with ETIMEDOUT
    bool untouched = false;         // the ioctl succeeds and writes nothing back
    std::vector<FaultOverride> overrides;

    std::string note;               // what the rule is for, shown by `qevsim fault list`
};

}  // namespace qevsim

#endif
