/*
 * Turns MPI requests and replies into single lines of text and appends them to the trace file.
 * DescribeMpi and DescribeRequest share one helper, which picks the fields to show by the function
 * code in the message; DescribeRequest gives it an empty reply, so fields that come from a reply
 * drop out. Codes without a name are written as numbers, so an unfamiliar request still gets a
 * line. The trace object owns its file descriptor, and until a file has been opened, writing a
 * line does nothing.
 */
#include "Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "MessageFields.h"
#include "Text.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_init.h"
#include "mpi2_ioc.h"
#include "mpi2_raid.h"
#include "mpi2_sas.h"

namespace qevsim {

namespace {

// The widths in these three are minimums, not limits: Hex2(5) gives 0x05, but Hex2(0x1ff) gives
// 0x1ff.
std::string Hex2(unsigned v) { return Hex(v, 2); }
std::string Hex4(unsigned v) { return Hex(v, 4); }
std::string Hex8(unsigned v) { return Hex(v, 8); }

// At most this many bytes of a RAID action's data out are traced.
constexpr size_t kTraceDataBytes = 256;

std::string ConfigAction(unsigned action)
{
    switch (action)
    {
    case MPI2_CONFIG_ACTION_PAGE_HEADER:
        return "HEADER";
    case MPI2_CONFIG_ACTION_PAGE_READ_CURRENT:
        return "READ_CURRENT";
    case MPI2_CONFIG_ACTION_PAGE_WRITE_CURRENT:
        return "WRITE_CURRENT";
    case MPI2_CONFIG_ACTION_PAGE_DEFAULT:
        return "DEFAULT";
    case MPI2_CONFIG_ACTION_PAGE_WRITE_NVRAM:
        return "WRITE_NVRAM";
    case MPI2_CONFIG_ACTION_PAGE_READ_DEFAULT:
        return "READ_DEFAULT";
    case MPI2_CONFIG_ACTION_PAGE_READ_NVRAM:
        return "READ_NVRAM";
    default:
        return Hex2(action);
    }
}

// Each field starts with a space, so the result can follow the function name directly, and an
// empty result leaves no gap. The message must hold at least four bytes.
std::string DescribeFields(const MpiRequest &request, const MpiReply &reply)
{
    const std::vector<uint8_t> &m = request.message;
    // Byte 3 of an MPI request holds its function code, whatever the layout of the rest, so it can
    // be read before the record type is known.
    switch (m[3])
    {
    case MPI2_FUNCTION_CONFIG:
    {
        MPI2_CONFIG_PAGE_HEADER header = QEVSIM_PEEK(m, MPI2_CONFIG_REQUEST, Header);
        return " action=" + ConfigAction(QEVSIM_PEEK(m, MPI2_CONFIG_REQUEST, Action)) +
               " type=" + Hex2(header.PageType) + " number=" + std::to_string(header.PageNumber) +
               " ext=" + Hex2(QEVSIM_PEEK(m, MPI2_CONFIG_REQUEST, ExtPageType)) +
               " address=" + Hex8(QEVSIM_PEEK(m, MPI2_CONFIG_REQUEST, PageAddress));
    }
    case MPI2_FUNCTION_SCSI_IO_REQUEST:
    case MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH:
    {
        auto io = RecordOf<MPI2_SCSI_IO_REQUEST>(m);
        // The length comes from the caller's flags and may exceed the array, so it is cut to the
        // array's size before the bytes are printed.
        size_t length = std::min<size_t>(io.IoFlags & MPI2_SCSIIO_IOFLAGS_CDB_LENGTH_MASK, sizeof io.CDB);
        std::string fields = " handle=" + Hex4(io.DevHandle) + " cdb=" + HexBytes(io.CDB, length);
        // A request that failed in the driver has no reply, so no SCSI status.
        if (!reply.reply.empty())
        {
            fields += " scsi=" + Hex2(QEVSIM_PEEK(reply.reply, MPI2_SCSI_IO_REPLY, SCSIStatus));
        }
        return fields;
    }
    case MPI2_FUNCTION_SATA_PASSTHROUGH:
    {
        auto pt = RecordOf<MPI2_SATA_PASSTHROUGH_REQUEST>(m);
        // In a host-to-device register FIS, byte 2 is the ATA command.
        return " handle=" + Hex4(pt.DevHandle) + " command=" + Hex2(pt.CommandFIS[2]);
    }
    case MPI2_FUNCTION_SCSI_ENCLOSURE_PROCESSOR:
    {
        auto sep = RecordOf<MPI2_SEP_REQUEST>(m);
        // Decides where the slot status is taken from: the reply for a read, the request itself
        // for any other action.
        bool read = sep.Action == MPI2_SEP_REQ_ACTION_READ_STATUS;
        std::string fields = " action=" + Hex2(sep.Action) + " flags=" + Hex2(sep.Flags) +
                             " enclosure=" + std::to_string(sep.EnclosureHandle) +
                             " slot=" + std::to_string(sep.Slot);
        // A read that failed in the driver answered no status.
        if (!read || !reply.reply.empty())
        {
            // The reply is looked at only for a read, and the condition above has then made sure
            // that it is not empty.
            fields += " slotstatus=" +
                      Hex8(read ? QEVSIM_PEEK(reply.reply, MPI2_SEP_REPLY, SlotStatus) : sep.SlotStatus);
        }
        return fields;
    }
    case MPI2_FUNCTION_RAID_ACTION:
    {
        auto ra = RecordOf<MPI2_RAID_ACTION_REQUEST>(m);
        std::string fields = " action=" + Hex2(ra.Action) + " volume=" + Hex4(ra.VolDevHandle) +
                             " physdisk=" + std::to_string(ra.PhysDiskNum) + " word=" + Hex8(ra.ActionDataWord.Word);
        // The action's data as the firmware received it, so a test can
        // read a creation structure byte for byte.
        if (!request.dataOut.empty())
        {
            // Data beyond the limit is left out without a mark, so 256 bytes and 300 bytes both
            // print 512 digits.
            fields += " data=" + HexBytes(request.dataOut.data(),
                                          std::min<size_t>(request.dataOut.size(), kTraceDataBytes));
        }
        return fields;
    }
    case MPI2_FUNCTION_FW_UPLOAD:
        return " image=" + Hex2(QEVSIM_PEEK(m, MPI2_FW_UPLOAD_REQUEST, ImageType)) +
               " offset=" + Hex8(QEVSIM_PEEK(m, MPI2_FW_UPLOAD_REQUEST, ImageOffset)) +
               " size=" + Hex8(QEVSIM_PEEK(m, MPI2_FW_UPLOAD_REQUEST, ImageSize));
    default:
        // Other functions are traced by name or code alone.
        return "";
    }
}

}  // namespace

Trace::~Trace()
{
    // A trace that was never opened still holds -1 and has nothing to close.
    if (fd_ >= 0)
    {
        close(fd_);
    }
}

bool Trace::Open(const std::string &path, std::string *error)
{
    // Close-on-exec keeps the descriptor out of programs the traced process starts. Appending
    // makes each write go to the current end of the file, even with several writers.
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd_ < 0)
    {
        *error = path + ": " + strerror(errno);
        return false;
    }
    return true;
}

void Trace::Line(const std::string &text)
{
    if (fd_ < 0)
    {
        return;
    }
    // The newline is joined on first so that text and newline go out in the same write.
    std::string line = text + "\n";
    ssize_t n;
    do
    {
        // Repeated only when a signal interrupted the call before anything was written. Other
        // errors are dropped, so a failing trace does not disturb the request being traced.
        n = write(fd_, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
}

std::string FunctionName(uint8_t function)
{
    switch (function)
    {
    case MPI2_FUNCTION_SCSI_IO_REQUEST:
        return "SCSI_IO";
    case MPI2_FUNCTION_IOC_FACTS:
        return "IOC_FACTS";
    case MPI2_FUNCTION_CONFIG:
        return "CONFIG";
    case MPI2_FUNCTION_FW_UPLOAD:
        return "FW_UPLOAD";
    case MPI2_FUNCTION_RAID_ACTION:
        return "RAID_ACTION";
    case MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH:
        return "RAID_SCSI_IO";
    case MPI2_FUNCTION_SCSI_ENCLOSURE_PROCESSOR:
        return "SEP";
    case MPI2_FUNCTION_SATA_PASSTHROUGH:
        return "SATA_PASSTHROUGH";
    default:
        return Hex2(function);
    }
}

// The status fields are read without testing for an empty reply, so a request that got none
// belongs in DescribeRequest.
std::string DescribeMpi(const MpiRequest &request, const MpiReply &reply)
{
    std::string text = "function=" + FunctionName(request.message[3]);
    text += DescribeFields(request, reply);
    // MPI replies keep status and log information at the same offsets, so the default layout
    // serves for every function.
    text += " status=" + Hex4(QEVSIM_PEEK(reply.reply, MPI2_DEFAULT_REPLY, IOCStatus));
    text += " loginfo=" + Hex8(QEVSIM_PEEK(reply.reply, MPI2_DEFAULT_REPLY, IOCLogInfo));
    return text;
}

std::string DescribeRequest(const MpiRequest &request)
{
    return "function=" + FunctionName(request.message[3]) + DescribeFields(request, MpiReply());
}

// Makes the file-local table available to other sources, so CONFIG actions have the same names
// everywhere.
std::string ConfigActionName(unsigned action)
{
    return ConfigAction(action);
}

// Gives fixed names where strerror's text could vary with the locale. An error not listed becomes
// its decimal number, as ENOSPC becomes 28 on Linux.
std::string ErrnoName(int error)
{
    switch (error)
    {
    case ENOENT:
        return "ENOENT";
    case EIO:
        return "EIO";
    case ENXIO:
        return "ENXIO";
    case EFAULT:
        return "EFAULT";
    case ENODEV:
        return "ENODEV";
    case EINVAL:
        return "EINVAL";
    case ENOTTY:
        return "ENOTTY";
    case EACCES:
        return "EACCES";
    case EBUSY:
        return "EBUSY";
    case ETIMEDOUT:
        return "ETIMEDOUT";
    case ENOMEM:
        return "ENOMEM";
    case EPERM:
        return "EPERM";
    default:
        return std::to_string(error);
    }
}

}  // namespace qevsim
