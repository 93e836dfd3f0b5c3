// qevsim_client: issues control-device ioctls the way the controller
// library does (open the node, one ioctl, close) and prints what came back,
// one line per step. The simulator's tests run it under the preload library
// to reach the simulated driver through the real ioctl path.
//
//   info NODE ADAPTER                 adapter information
//   probe NODE                        one open, adapter numbers 0-254, one close
//   map NODE ADAPTER HANDLE           handle -> bus and target
//   unmap NODE ADAPTER BUS TARGET     bus and target -> handle
//   mpi NODE ADAPTER MESSAGE [reply=N] [in=N] [out=HEX] [sense=N] [layout=32|64]
//                                     one MPI request (MESSAGE in hexadecimal)
//   bump NODE ADAPTER TYPE NUMBER OFFSET
//                                     read a page, add one to the byte at OFFSET
//                                     and write it to NVRAM, all on one state
//   raw NODE REQUEST RECORD           any request code with the record's bytes
//   sleep MILLISECONDS
//   read                              read one line of standard input, print it
//   exit STATUS                       end here with that exit status
//
// Numbers take C notation (0x... for hexadecimal). Each line starts with
// the step's name, then rc=RESULT and errno=NAME on failure, then the
// buffers as hexadecimal.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "CommandRecord.h"
#include "Text.h"
#include "qev_ioctl.h"

namespace {

unsigned long long Number(const char *text)
{
    char *end = nullptr;
    unsigned long long v = strtoull(text, &end, 0);
    if (!*text || *end)
    {
        fprintf(stderr, "qevsim_client: \"%s\" is not a number\n", text);
        exit(2);
    }
    return v;
}

std::vector<uint8_t> FromHex(const std::string &hex)
{
    std::vector<uint8_t> bytes;
    if (hex.size() % 2)
    {
        fprintf(stderr, "qevsim_client: odd number of hexadecimal digits\n");
        exit(2);
    }
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        bytes.push_back(static_cast<uint8_t>(strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    }
    return bytes;
}

const char *ErrnoName(int e)
{
    const char *name = strerrorname_np(e);
    return name ? name : "?";
}

// Buffers whose addresses fit in 32 bits, so a 64-bit process can send the
// 32-bit layout with real addresses too.
uint8_t *LowBuffer(size_t n)
{
    size_t size = n ? n : 1;
#if defined(__x86_64__)
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
#else
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
#endif
    if (p == MAP_FAILED)
    {
        perror("qevsim_client: mmap");
        exit(2);
    }
    return static_cast<uint8_t *>(p);
}

uint64_t Address(const void *p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// One open, one ioctl, one close, as the library does for every request.
int Exchange(const char *node, unsigned long request, void *record, int *error)
{
    int fd = open(node, O_RDWR);
    if (fd < 0)
    {
        *error = errno;
        return -2;
    }
    int rc = ioctl(fd, request, record);
    *error = errno;
    close(fd);
    return rc;
}

void PrintResult(const char *step, int rc, int error)
{
    if (rc == -2)
    {
        printf("%s open errno=%s\n", step, ErrnoName(error));
    }
    else if (rc != 0)
    {
        printf("%s rc=%d errno=%s\n", step, rc, ErrnoName(error));
    }
    else
    {
        printf("%s rc=0", step);
    }
}

void Info(const char *node, U32 adapter)
{
    DRIVER_IOC_INFO info;
    memset(&info, 0, sizeof info);
    info.Header.AdapterNumber = adapter;
    info.Header.RecordSize = sizeof info;
    int error = 0;
    int rc = Exchange(node, IOCTL_IOC_INFO, &info, &error);
    PrintResult("info", rc, error);
    if (rc == 0)
    {
        printf(" type=%u port=%u device=0x%04x revision=%u subdevice=0x%04x subvendor=0x%04x devices=%u"
               " mpi=0x%04x host=%u location=0x%08x driver=%s\n",
               info.AdapterType, info.MpiPortNumber, info.PciDeviceId, info.PciDeviceHwRev,
               info.PciSubsystemDeviceId, info.PciSubsystemVendorId, info.NumDevicesAttached, info.MpiVersion,
               info.HostScsiId, info.PciLocation, info.DriverVersion);
    }
}

void Probe(const char *node)
{
    int fd = open(node, O_RDWR);
    if (fd < 0)
    {
        printf("probe open errno=%s\n", ErrnoName(errno));
        return;
    }
    printf("probe");
    for (U32 n = 0; n <= 254; n++)
    {
        DRIVER_IOC_INFO info;
        memset(&info, 0, sizeof info);
        info.Header.AdapterNumber = n;
        info.Header.RecordSize = sizeof info;
        if (ioctl(fd, IOCTL_IOC_INFO, &info) == 0)
        {
            printf(" %u", n);
        }
    }
    printf("\n");
    close(fd);
}

void Map(const char *node, U32 adapter, U32 bus, U32 target, U16 handle)
{
    DRIVER_BUS_TARGET_MAPPING map;
    memset(&map, 0, sizeof map);
    map.Header.AdapterNumber = adapter;
    map.Header.RecordSize = sizeof map;
    map.Bus = bus;
    map.TargetId = target;
    map.DevHandle = handle;
    int error = 0;
    int rc = Exchange(node, IOCTL_BUS_TARGET_MAPPING, &map, &error);
    PrintResult("map", rc, error);
    if (rc == 0)
    {
        printf(" handle=0x%04x bus=0x%08x target=0x%08x\n", map.DevHandle, map.Bus, map.TargetId);
    }
}

struct MpiBuffers
{
    std::vector<uint8_t> message;
    std::vector<uint8_t> out;
    size_t reply = 64;
    size_t in = 0;
    size_t sense = 0;
    bool wide = sizeof(void *) == 8;
};

// Sends one MPI request; returns the ioctl result and fills the buffers.
int SendMpi(const char *node, U32 adapter, const MpiBuffers &b, std::vector<uint8_t> *reply,
            std::vector<uint8_t> *in, std::vector<uint8_t> *sense, int *error)
{
    uint8_t *replyBuf = LowBuffer(b.reply);
    uint8_t *inBuf = LowBuffer(b.in);
    uint8_t *outBuf = LowBuffer(b.out.size());
    uint8_t *senseBuf = LowBuffer(b.sense);
    memset(replyBuf, 0, b.reply ? b.reply : 1);
    memset(inBuf, 0, b.in ? b.in : 1);
    if (!b.out.empty())
    {
        memcpy(outBuf, b.out.data(), b.out.size());
    }
    memset(senseBuf, 0xA5, b.sense ? b.sense : 1);  // shows what the driver left unwritten

    qevsim::CommandBuffers buffers;
    buffers.reply = b.reply ? Address(replyBuf) : 0;
    buffers.replyData = b.in ? Address(inBuf) : 0;
    buffers.requestData = b.out.empty() ? 0 : Address(outBuf);
    buffers.sense = b.sense ? Address(senseBuf) : 0;
    buffers.replySize = static_cast<U32>(b.reply);
    buffers.replyDataSize = static_cast<U32>(b.in);
    buffers.requestDataSize = static_cast<U32>(b.out.size());
    buffers.senseSize = static_cast<U32>(b.sense);
    std::vector<uint8_t> record = b.wide ? qevsim::CommandRecord<DRIVER_MPI_COMMAND64>(adapter, buffers, b.message)
                                         : qevsim::CommandRecord<DRIVER_MPI_COMMAND32>(adapter, buffers, b.message);
    int rc = Exchange(node, b.wide ? IOCTL_MPI_COMMAND64 : IOCTL_MPI_COMMAND32, record.data(), error);
    reply->assign(replyBuf, replyBuf + b.reply);
    in->assign(inBuf, inBuf + b.in);
    sense->assign(senseBuf, senseBuf + b.sense);
    munmap(replyBuf, b.reply ? b.reply : 1);
    munmap(inBuf, b.in ? b.in : 1);
    munmap(outBuf, b.out.empty() ? 1 : b.out.size());
    munmap(senseBuf, b.sense ? b.sense : 1);
    return rc;
}

void Mpi(const char *node, U32 adapter, int argc, char **argv, int *i)
{
    MpiBuffers b;
    b.message = FromHex(argv[(*i)++]);
    while (*i < argc && strchr(argv[*i], '='))
    {
        std::string a = argv[(*i)++];
        std::string key = a.substr(0, a.find('='));
        std::string value = a.substr(a.find('=') + 1);
        if (key == "reply")
        {
            b.reply = Number(value.c_str());
        }
        else if (key == "in")
        {
            b.in = Number(value.c_str());
        }
        else if (key == "sense")
        {
            b.sense = Number(value.c_str());
        }
        else if (key == "out")
        {
            b.out = FromHex(value);
        }
        else if (key == "layout")
        {
            b.wide = value == "64";
        }
        else
        {
            fprintf(stderr, "qevsim_client: unknown mpi option %s\n", a.c_str());
            exit(2);
        }
    }
    std::vector<uint8_t> reply, in, sense;
    int error = 0;
    int rc = SendMpi(node, adapter, b, &reply, &in, &sense, &error);
    PrintResult("mpi", rc, error);
    if (rc == 0)
    {
        printf(" reply=%s in=%s sense=%s\n", qevsim::HexBytes(reply).c_str(),
               qevsim::HexBytes(in).c_str(), qevsim::HexBytes(sense).c_str());
    }
}

// A CONFIG request message: action, page type, number, extended type and
// length, page address, and the header the header step returned.
std::vector<uint8_t> ConfigMessage(U8 action, U8 type, U8 number, U8 extType, const std::vector<uint8_t> &header)
{
    std::vector<uint8_t> m(28, 0);
    m[0] = action;
    m[3] = 0x04;
    m[6] = extType;
    if (header.size() >= 24)
    {
        m[4] = header[4];
        m[5] = header[5];
        memcpy(&m[20], &header[20], 4);
    }
    else
    {
        m[22] = number;
        m[23] = type;
    }
    return m;
}

void Bump(const char *node, U32 adapter, U8 type, U8 number, size_t offset)
{
    U8 extType = 0;
    if (type > 0x0F)
    {
        extType = type;
        type = 0x0F;
    }
    MpiBuffers b;
    b.reply = 24;
    std::vector<uint8_t> header, page, sense;
    int error = 0;
    b.message = ConfigMessage(0x00, type, number, extType, {});
    int rc = SendMpi(node, adapter, b, &header, &page, &sense, &error);
    size_t length = type == 0x0F ? 4u * (header[4] | (header[5] << 8)) : 4u * header[21];
    if (rc == 0)
    {
        b.message = ConfigMessage(0x01, type, number, extType, header);
        b.in = length;
        rc = SendMpi(node, adapter, b, &header, &page, &sense, &error);
    }
    if (rc == 0 && offset < page.size())
    {
        page[offset]++;
        b.message = ConfigMessage(0x04, type, number, extType, header);
        b.in = 0;
        b.out = page;
        std::vector<uint8_t> unused;
        rc = SendMpi(node, adapter, b, &header, &unused, &sense, &error);
    }
    PrintResult("bump", rc, error);
    if (rc == 0)
    {
        printf(" value=%u\n", offset < page.size() ? static_cast<unsigned>(page[offset]) : 0u);
    }
}

void Raw(const char *node, unsigned long request, const std::vector<uint8_t> &bytes)
{
    std::vector<uint8_t> record(bytes);
    record.resize(record.size() + 256, 0);  // room should the driver write beyond
    int error = 0;
    int rc = Exchange(node, request, record.data(), &error);
    PrintResult("raw", rc, error);
    if (rc == 0)
    {
        printf(" record=%s\n", qevsim::HexBytes(record.data(), bytes.size()).c_str());
    }
}

void Need(int i, int count, int argc, const char *step)
{
    if (i + count > argc)
    {
        fprintf(stderr, "qevsim_client: %s needs %d operands\n", step, count);
        exit(2);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    int i = 1;
    while (i < argc)
    {
        std::string step = argv[i++];
        if (step == "info")
        {
            Need(i, 2, argc, "info");
            Info(argv[i], static_cast<U32>(Number(argv[i + 1])));
            i += 2;
        }
        else if (step == "probe")
        {
            Need(i, 1, argc, "probe");
            Probe(argv[i++]);
        }
        else if (step == "map")
        {
            Need(i, 3, argc, "map");
            Map(argv[i], static_cast<U32>(Number(argv[i + 1])), DRIVER_MAPPING_UNKNOWN_BUS_TARGET,
                DRIVER_MAPPING_UNKNOWN_BUS_TARGET, static_cast<U16>(Number(argv[i + 2])));
            i += 3;
        }
        else if (step == "unmap")
        {
            Need(i, 4, argc, "unmap");
            Map(argv[i], static_cast<U32>(Number(argv[i + 1])), static_cast<U32>(Number(argv[i + 2])),
                static_cast<U32>(Number(argv[i + 3])), DRIVER_MAPPING_UNKNOWN_DEV_HANDLE);
            i += 4;
        }
        else if (step == "mpi")
        {
            Need(i, 3, argc, "mpi");
            const char *node = argv[i];
            U32 adapter = static_cast<U32>(Number(argv[i + 1]));
            i += 2;
            Mpi(node, adapter, argc, argv, &i);
        }
        else if (step == "bump")
        {
            Need(i, 5, argc, "bump");
            Bump(argv[i], static_cast<U32>(Number(argv[i + 1])), static_cast<U8>(Number(argv[i + 2])),
                 static_cast<U8>(Number(argv[i + 3])), Number(argv[i + 4]));
            i += 5;
        }
        else if (step == "raw")
        {
            Need(i, 3, argc, "raw");
            Raw(argv[i], static_cast<unsigned long>(Number(argv[i + 1])), FromHex(argv[i + 2]));
            i += 3;
        }
        else if (step == "read")
        {
            char line[256];
            printf("read %s", fgets(line, sizeof line, stdin) ? line : "(end of input)\n");
        }
        else if (step == "exit")
        {
            Need(i, 1, argc, "exit");
            return static_cast<int>(Number(argv[i]));
        }
        else if (step == "sleep")
        {
            Need(i, 1, argc, "sleep");
            usleep(static_cast<useconds_t>(Number(argv[i++]) * 1000));
        }
        else
        {
            fprintf(stderr, "qevsim_client: unknown step %s\n", step.c_str());
            return 2;
        }
    }
    return 0;
}
