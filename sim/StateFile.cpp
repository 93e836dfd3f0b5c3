/*
 * Locks, reads and replaces the state file, and stamps it by device, inode, size and modification
 * time so that a caller can tell whether it was rewritten. A caller that will write back takes
 * LockState before LoadState and keeps the descriptor until SaveState is done, because the lock
 * lasts as long as the descriptor. SaveState writes, flushes and closes a temporary file before it
 * renames it.
 */
#include "StateFile.h"

#include "Background.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StateJson.h"

namespace qevsim {

namespace {

// Appends until read returns 0, the end of the file. On false errno is still the failed read's,
// which LoadState reports.
bool ReadAll(int fd, std::string *text)
{
    char buffer[65536];
    for (;;)
    {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0)
        {
            return false;
        }
        if (n == 0)
        {
            return true;
        }
        text->append(buffer, static_cast<size_t>(n));
    }
}

StateStamp StampOf(const struct stat &st)
{
    StateStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<unsigned long long>(st.st_size);
    stamp.seconds = static_cast<unsigned long long>(st.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<unsigned long long>(st.st_mtim.tv_nsec);
    return stamp;
}

}  // namespace

bool WriteAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size())
    {
        // A write may take part of the text; done moves on by what was taken and the rest is
        // offered again.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool StampState(const std::string &statePath, StateStamp *stamp)
{
    struct stat st;
    if (stat(statePath.c_str(), &st) != 0)
    {
        return false;
    }
    *stamp = StampOf(st);
    return true;
}

int LockState(const std::string &statePath, std::string *error)
{
    std::string lockPath = statePath + ".lock";
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        *error = lockPath + ": " + strerror(errno);
        return -1;
    }
    while (flock(fd, LOCK_EX) != 0)
    {
        if (errno != EINTR)
        {
            *error = lockPath + ": cannot lock: " + strerror(errno);
            close(fd);
            return -1;
        }
    }
    return fd;
}

bool LoadState(const std::string &statePath, Model *model, std::string *error, StateStamp *stamp)
{
    int fd = open(statePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        *error = statePath + ": " + strerror(errno);
        return false;
    }
    struct stat st;
    // fstat on the open descriptor stamps the very file that is read, even if a rename replaces
    // the path meanwhile.
    if (stamp && fstat(fd, &st) == 0)
    {
        *stamp = StampOf(st);
    }
    std::string text;
    bool ok = ReadAll(fd, &text);
    // close may change errno, so the read's is kept first.
    int readErrno = errno;
    close(fd);
    if (!ok)
    {
        *error = statePath + ": " + strerror(readErrno);
        return false;
    }
    std::string fault;
    if (!ModelFromText(text, model, &fault))
    {
        *error = statePath + ": " + fault;
        return false;
    }
    FollowWallClock(model);
    return true;
}

bool SaveState(const std::string &statePath, const Model &model, std::string *error)
{
    // The process ID keeps two writers' temporary files apart, and the shared directory keeps the
    // rename on one file system.
    std::string temp = statePath + ".tmp." + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        *error = temp + ": " + strerror(errno);
        return false;
    }
    // Without the fsync before the rename, a crash could leave the state's name on data not yet on
    // disk.
    bool ok = WriteAll(fd, ModelToText(model)) && fsync(fd) == 0;
    int writeErrno = errno;
    if (close(fd) != 0 && ok)
    {
        ok = false;
        writeErrno = errno;
    }
    if (!ok || rename(temp.c_str(), statePath.c_str()) != 0)
    {
        if (ok)
        {
            writeErrno = errno;
        }
        unlink(temp.c_str());
        *error = statePath + ": cannot write: " + strerror(writeErrno);
        return false;
    }
    return true;
}

}  // namespace qevsim
