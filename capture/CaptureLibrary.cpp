// libkeldru-capture.so: records a program's requests to the adapter
// driver's control nodes, and what the driver answered, while it lets
// every one through unchanged. Put in place by keldru-capture (LD_PRELOAD,
// KELDRU_CAPTURE naming the capture file); the format is capture/README.md.
// With KELDRU_CAPTURE_KEY (hexadecimal) the identifiers of each answer are
// replaced by their substitutes before the program sees them
// (Anonymize.h), and the capture records what the program saw; a key that
// is not one fails every request, so that nothing passes unreplaced.
//
// Opens of the four control-node paths are passed on and remembered; an
// ioctl on a remembered descriptor is decoded by the driver model (either
// record layout, so that a 32-bit and a native run record alike), passed
// on, and recorded with the answer read back from the caller's buffers.
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Anonymize.h"
#include "DriverModel.h"
#include "IoctlShim.h"
#include "UserMemory.h"
#include "Recording.h"
#include "qev_ioctl.h"

namespace {

using qevsim::RecordedHex;
using qevsim::RecordedMessage;
using OpenFn = int (*)(const char *, int, ...);
using OpenAtFn = int (*)(int, const char *, int, ...);
using CloseFn = int (*)(int);

template <typename F>
F Next(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

struct Capture
{
    std::recursive_mutex mutex;
    std::map<int, std::string> nodes;   // descriptor -> node path
    int fd = -1;                        // the capture file
    bool failed = false;
    bool keyRead = false;
    bool badKey = false;                // a key was given and is not one
    anonymize::Substitutes *substitutes = nullptr;
};

Capture &State()
{
    static Capture *capture = new Capture;  // never destroyed: calls may come during exit
    return *capture;
}

// One line of the capture file; the header goes first into an empty one.
void Line(Capture &c, const std::string &text)
{
    if (c.failed)
    {
        return;
    }
    if (c.fd < 0)
    {
        const char *path = getenv("KELDRU_CAPTURE");
        static OpenFn realOpen = Next<OpenFn>("open");
        c.fd = path && *path ? realOpen(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
        struct stat st;
        if (c.fd < 0 || fstat(c.fd, &st) != 0)
        {
            c.failed = true;
            return;
        }
        if (st.st_size == 0)
        {
            const std::string header = "{\"capture\": \"keldru-capture\", \"version\": 1}\n";
            if (write(c.fd, header.data(), header.size()) != static_cast<ssize_t>(header.size()))
            {
                c.failed = true;
                return;
            }
        }
    }
    const std::string line = text + "\n";
    if (write(c.fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    {
        c.failed = true;
    }
}

// The substitutes of the key given, or null without one.
anonymize::Substitutes *Anonymizer(Capture &c)
{
    if (!c.keyRead)
    {
        c.keyRead = true;
        const char *text = getenv(anonymize::kKeyVariable);
        std::vector<uint8_t> key;
        if (text && !anonymize::ParseKey(text, &key))
        {
            c.badKey = true;
        }
        else if (text)
        {
            c.substitutes = new anonymize::Substitutes(key);   // never destroyed, as the capture
        }
    }
    return c.substitutes;
}

std::string Outcome(int result, int error)
{
    return ", \"result\": " + std::to_string(result) + ", \"errno\": " + std::to_string(result < 0 ? error : 0);
}

// The request as the driver model reads it, nothing answered: the
// recording learns what was asked, and the driver answers after.
class Decoded : public qevsim::DriverAnswers
{
public:
    std::string kind;
    uint32_t adapter = 0;
    std::vector<uint8_t> record;          // IOC_INFO, MAPPING: the record sent
    qevsim::MpiCommandFields fields{};
    qevsim::MpiRequest request;

    int IocInfo(const std::string &, DRIVER_IOC_INFO *r, std::string *) override
    {
        return Keep("IOC_INFO", r, sizeof *r, r->Header.AdapterNumber);
    }
    int Mapping(const std::string &, DRIVER_BUS_TARGET_MAPPING *r, std::string *) override
    {
        return Keep("MAPPING", r, sizeof *r, r->Header.AdapterNumber);
    }
    bool HasAdapter(const std::string &, uint32_t) override { return true; }
    int Mpi(const std::string &, const qevsim::MpiCommandFields &f, const qevsim::MpiRequest &r, qevsim::MpiReply *,
            size_t *, std::string *) override
    {
        kind = "MPI";
        adapter = f.header.AdapterNumber;
        fields = f;
        request = r;
        return 1;   // nothing written: the driver answers
    }

private:
    int Keep(const char *name, const void *r, size_t size, uint32_t number)
    {
        kind = name;
        adapter = number;
        const uint8_t *bytes = static_cast<const uint8_t *>(r);
        record.assign(bytes, bytes + size);
        return 1;
    }
};

std::vector<uint8_t> ReadBack(uint64_t address, size_t size)
{
    std::vector<uint8_t> bytes(size);
    qevsim::DirectMemory memory;
    if (size && (!address || !memory.Read(address, bytes.data(), size)))
    {
        bytes.clear();
    }
    return bytes;
}

int CaptureIoctl(int fd, unsigned long request, void *argument, bool *claimed)
{
    Capture &c = State();
    std::lock_guard<std::recursive_mutex> guard(c.mutex);
    auto it = c.nodes.find(fd);
    *claimed = it != c.nodes.end();
    if (!*claimed)
    {
        return 0;
    }
    Decoded decoded;
    qevsim::DriverModel model(decoded);
    qevsim::DirectMemory memory;
    const int refusal = model.Ioctl(it->second, request, reinterpret_cast<uintptr_t>(argument), memory, nullptr);
    anonymize::Substitutes *substitutes = Anonymizer(c);
    if (c.badKey)
    {
        errno = EINVAL;
        return -1;
    }
    const int result = qevsim::NextIoctl(fd, request, argument);
    const int error = errno;
    std::string line = "{\"op\": \"ioctl\", \"node\": \"" + it->second + "\"";
    if (decoded.kind.empty())
    {
        // Not a request the driver model reads: recorded by its code alone.
        char code[24];
        snprintf(code, sizeof code, "0x%08lx", request);
        line += ", \"request\": \"" + std::string(code) + "\", \"decoded\": " + std::to_string(-refusal);
    }
    else if (decoded.kind == "MPI")
    {
        const qevsim::MpiCommandFields &f = decoded.fields;
        std::vector<uint8_t> dataIn = ReadBack(f.replyDataAddress, f.replyDataSize);
        if (substitutes && result == 0 && !dataIn.empty())
        {
            // The answer's identifiers replaced where the program reads
            // them; the capture records what it reads.
            anonymize::AnswerData(*substitutes, decoded.request.message, dataIn.data(), dataIn.size());
            memory.Write(f.replyDataAddress, dataIn.data(), dataIn.size());
        }
        line += ", \"request\": \"MPI\", \"adapter\": " + std::to_string(decoded.adapter) +
                ", \"timeout\": " + std::to_string(f.timeout) + ", \"message\": \"" +
                RecordedHex(RecordedMessage(decoded.request.message)) + "\", \"dataOut\": \"" +
                RecordedHex(decoded.request.dataOut) + "\", \"replySize\": " +
                std::to_string(f.replySize) + ", \"dataInSize\": " + std::to_string(f.replyDataSize) +
                ", \"senseSize\": " + std::to_string(f.senseSize) + Outcome(result, error) + ", \"reply\": \"" +
                RecordedHex(ReadBack(f.replyAddress, f.replySize)) + "\", \"dataIn\": \"" +
                RecordedHex(dataIn) + "\", \"sense\": \"" +
                RecordedHex(ReadBack(f.senseAddress, f.senseSize)) + "\"";
    }
    else
    {
        line += ", \"request\": \"" + decoded.kind + "\", \"adapter\": " + std::to_string(decoded.adapter) +
                ", \"in\": \"" + RecordedHex(decoded.record) + "\"" + Outcome(result, error) + ", \"out\": \"" +
                RecordedHex(ReadBack(reinterpret_cast<uintptr_t>(argument), decoded.record.size())) + "\"";
    }
    Line(c, line + "}");
    errno = error;
    return result;
}

[[maybe_unused]] const bool gHandlerSet = (qevsim::SetIoctlHandler(&CaptureIoctl), true);

int Opened(const char *path, int fd, int error)
{
    if (path && qevsim::IsControlNodePath(path))
    {
        Capture &c = State();
        std::lock_guard<std::recursive_mutex> guard(c.mutex);
        if (fd >= 0)
        {
            c.nodes[fd] = path;
        }
        Line(c, std::string("{\"op\": \"open\", \"node\": \"") + path + "\"" + Outcome(fd < 0 ? -1 : 0, error) + "}");
    }
    else if (fd >= 0)
    {
        Capture &c = State();
        std::lock_guard<std::recursive_mutex> guard(c.mutex);
        c.nodes.erase(fd);
    }
    errno = error;
    return fd;
}

int ModeOf(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

}  // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int mode = ModeOf(flags, args);
    va_end(args);
    static OpenFn next = Next<OpenFn>("open");
    const int fd = next(path, flags, mode);
    return Opened(path, fd, errno);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int mode = ModeOf(flags, args);
    va_end(args);
    static OpenFn next = Next<OpenFn>("open64");
    const int fd = next(path, flags, mode);
    return Opened(path, fd, errno);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int mode = ModeOf(flags, args);
    va_end(args);
    static OpenAtFn next = Next<OpenAtFn>("openat");
    const int fd = next(dirfd, path, flags, mode);
    return Opened(path, fd, errno);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int mode = ModeOf(flags, args);
    va_end(args);
    static OpenAtFn next = Next<OpenAtFn>("openat64");
    const int fd = next(dirfd, path, flags, mode);
    return Opened(path, fd, errno);
}

// The fortified forms a program built with _FORTIFY_SOURCE calls.
int __open_2(const char *path, int flags)
{
    using Open2Fn = int (*)(const char *, int);
    static Open2Fn next = Next<Open2Fn>("__open_2");
    const int fd = next(path, flags);
    return Opened(path, fd, errno);
}

int __open64_2(const char *path, int flags)
{
    using Open2Fn = int (*)(const char *, int);
    static Open2Fn next = Next<Open2Fn>("__open64_2");
    const int fd = next(path, flags);
    return Opened(path, fd, errno);
}

int __openat_2(int dirfd, const char *path, int flags)
{
    using OpenAt2Fn = int (*)(int, const char *, int);
    static OpenAt2Fn next = Next<OpenAt2Fn>("__openat_2");
    const int fd = next(dirfd, path, flags);
    return Opened(path, fd, errno);
}

int __openat64_2(int dirfd, const char *path, int flags)
{
    using OpenAt2Fn = int (*)(int, const char *, int);
    static OpenAt2Fn next = Next<OpenAt2Fn>("__openat64_2");
    const int fd = next(dirfd, path, flags);
    return Opened(path, fd, errno);
}

int close(int fd)
{
    {
        Capture &c = State();
        std::lock_guard<std::recursive_mutex> guard(c.mutex);
        auto it = c.nodes.find(fd);
        if (it != c.nodes.end())
        {
            Line(c, "{\"op\": \"close\", \"node\": \"" + it->second + "\"}");
            c.nodes.erase(it);
        }
    }
    static CloseFn next = Next<CloseFn>("close");
    return next(fd);
}

}  // extern "C"
