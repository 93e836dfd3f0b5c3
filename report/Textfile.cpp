/*
 * Replaces one file with a new exposition by writing a hidden neighbour and renaming it.
 * PrepareTextfile must run before either writer: it sets the shared paths and failure text and
 * then installs the signal handlers. The normal write first blocks those signals and the alarm, so
 * only one writer uses the hidden file at a time. Reading the last success has to happen before
 * the old file is replaced.
 */
#include "Textfile.h"

#include "Paths.h"
#include "Signals.h"

#include "Prometheus.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace report {

namespace {

std::string gPath;      // the file
std::string gTemp;      // the hidden file it is written into first
std::string gFailure;   // the failure exposition
int gSignalStatus = 1;

using paths::DirectoryOf;
using paths::NameOf;

// The hidden file's name for a process.
std::string TempName(const std::string &path, pid_t pid)
{
    const std::string dir = DirectoryOf(path);
    // The root is a special case so that the path does not begin with two slashes. Staying in the
    // same directory also keeps the rename within one filesystem.
    return (dir == "/" ? "" : dir) + "/." + NameOf(path) + "." + std::to_string(pid);
}

// Writes `size` bytes into the hidden file and gives it the file's name;
// only calls a signal handler may make.
bool WriteWhole(const char *text, size_t size)
{
    // O_EXCL refuses an existing name, so a leftover bearing this process's number has to go
    // first.
    unlink(gTemp.c_str());
    const int fd = open(gTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        return false;
    }
    size_t done = 0;
    while (done < size)
    {
        const ssize_t n = write(fd, text + done, size - done);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The collector's directory is read by another user: the file is
    // readable whatever the umask.
    const bool written = done == size && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    // The close is tested first so that the descriptor is released even after a failed write. The
    // rename comes last, once the data is synced, so a short or failed write never reaches the
    // real name.
    if (close(fd) != 0 || !written || rename(gTemp.c_str(), gPath.c_str()) != 0)
    {
        // The unlink may change errno, which WriteTextfile turns into its error text.
        const int saved = errno;
        unlink(gTemp.c_str());
        errno = saved;
        return false;
    }
    return true;
}

void OnSignal(int)
{
    WriteTextfileFailure();
    _exit(gSignalStatus);
}

void BlockSignals(int how)
{
    sigset_t set;
    sigemptyset(&set);
    // SIGALRM belongs here because the time limit's handler writes through the same hidden file.
    for (int s : { SIGTERM, SIGINT, SIGHUP, SIGALRM })
    {
        sigaddset(&set, s);
    }
    sigprocmask(how, &set, nullptr);
}

}  // namespace

void WriteTextfileFailure()
{
    const int saved = errno;
    WriteWhole(gFailure.data(), gFailure.size());
    errno = saved;
}

Json LastSuccessOf(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    const std::string name = kLastSuccessSeries;
    while (std::getline(in, line))
    {
        if (line.compare(0, name.size() + 1, name + " ") != 0)
        {
            continue;
        }
        const std::string value = line.substr(name.size() + 1);
        char *end = nullptr;
        errno = 0;
        const unsigned long long seconds = strtoull(value.c_str(), &end, 10);
        // "1700000000" is accepted and "1.7e9" is not, as parsing stops at the point. The first
        // character is tested because strtoull would also take a sign or leading blanks. A refused
        // line does not end the search.
        if (errno == 0 && end != value.c_str() && *end == '\0' && value[0] >= '0' && value[0] <= '9')
        {
            return Json(seconds);
        }
    }
    return Json();
}

void PrepareTextfile(const std::string &path, const Json &lastSuccess, int signalStatus)
{
    gPath = path;
    gTemp = TempName(path, getpid());
    gFailure = PrometheusFailureText(lastSuccess);
    gSignalStatus = signalStatus;
    // Installed last, since the handler reads the strings set above.
    CatchStopSignals(OnSignal);
}

bool WriteTextfile(const std::string &text, std::string *error)
{
    // The signals stay blocked after the return, so a late one cannot replace the finished file
    // with the failure text.
    BlockSignals(SIG_BLOCK);
    if (!WriteWhole(text.data(), text.size()))
    {
        *error = std::string(strerror(errno));
        return false;
    }
    return true;
}

void RemoveStaleTextfiles(const std::string &path)
{
    const std::string prefix = "." + NameOf(path) + ".";
    const std::string dir = DirectoryOf(path);
    DIR *d = opendir(dir.c_str());
    if (!d)
    {
        return;
    }
    while (struct dirent *e = readdir(d))
    {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
        {
            continue;
        }
        const long pid = strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 only asks whether the process exists, and EPERM means that it does, under
        // another user. A file with our own number is stale, because this run has not begun
        // writing.
        if (pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) && pid != getpid())
        {
            continue;  // the writing of a run still going
        }
        unlink(((dir == "/" ? "" : dir) + "/" + name).c_str());
    }
    closedir(d);
}

}  // namespace report
