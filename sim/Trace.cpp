#include "Trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "MessageFields.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_ioc.h"

namespace qevsim {

namespace {

std::string Format(const char *format, unsigned long long value)
{
    char text[32];
    snprintf(text, sizeof text, format, value);
    return text;
}

std::string Hex2(unsigned v) { return Format("0x%02llx", v); }
std::string Hex4(unsigned v) { return Format("0x%04llx", v); }
std::string Hex8(unsigned v) { return Format("0x%08llx", v); }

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

std::string DescribeFields(const MpiRequest &request)
{
    const std::vector<uint8_t> &m = request.message;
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
    case MPI2_FUNCTION_FW_UPLOAD:
        return " image=" + Hex2(QEVSIM_PEEK(m, MPI2_FW_UPLOAD_REQUEST, ImageType)) +
               " offset=" + Hex8(QEVSIM_PEEK(m, MPI2_FW_UPLOAD_REQUEST, ImageOffset)) +
               " size=" + Hex8(QEVSIM_PEEK(m, MPI2_FW_UPLOAD_REQUEST, ImageSize));
    default:
        return "";
    }
}

}  // namespace

Trace::~Trace()
{
    if (fd_ >= 0)
    {
        close(fd_);
    }
}

bool Trace::Open(const std::string &path, std::string *error)
{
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
    std::string line = text + "\n";
    ssize_t n;
    do
    {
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

std::string DescribeMpi(const MpiRequest &request, const MpiReply &reply)
{
    std::string text = "function=" + FunctionName(request.message[3]);
    text += DescribeFields(request);
    text += " status=" + Hex4(QEVSIM_PEEK(reply.reply, MPI2_DEFAULT_REPLY, IOCStatus));
    text += " loginfo=" + Hex8(QEVSIM_PEEK(reply.reply, MPI2_DEFAULT_REPLY, IOCLogInfo));
    return text;
}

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
