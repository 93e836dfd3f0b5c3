// The request trace: one line per open and close of a control node and
// per ioctl, in the stable format sim/README.md documents.
#ifndef QEVSIM_TRACE_H
#define QEVSIM_TRACE_H

#include <string>

#include "Firmware.h"

namespace qevsim {

class Trace
{
public:
    Trace() = default;
    ~Trace();
    Trace(const Trace &) = delete;
    Trace &operator=(const Trace &) = delete;

    // Appends to the file (created when missing). False when it cannot be opened.
    bool Open(const std::string &path, std::string *error);
    bool IsOpen() const { return fd_ >= 0; }

    // Writes one line; the newline is added. Each line is one write to a
    // file opened for appending, so lines of concurrent processes never mix.
    void Line(const std::string &text);

private:
    int fd_ = -1;
};

// The fields of an MPI request and its reply, for the trace line:
// "function=NAME key fields status=0xSSSS loginfo=0xLLLLLLLL".
std::string DescribeMpi(const MpiRequest &request, const MpiReply &reply);

// The request's fields alone, for a request the driver failed before any
// reply: "function=NAME key fields".
std::string DescribeRequest(const MpiRequest &request);

// The trace's name of a CONFIG action (HEADER, READ_CURRENT ...).
std::string ConfigActionName(unsigned action);

// The trace's name of an MPI function (CONFIG ...), or its code in hexadecimal.
std::string FunctionName(uint8_t function);

// The errno's symbolic name (ENOENT ...), or its number.
std::string ErrnoName(int error);

}  // namespace qevsim

#endif
