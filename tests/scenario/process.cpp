/*
 * Runs a child program with its standard streams on unlinked temporary files and hands back what
 * it wrote and how it ended. Because files rather than pipes carry the data, the parent can simply
 * wait for the child and read afterwards; a large output cannot fill a pipe and stall both sides.
 * The other helpers read a file whole and make directories that are remembered in one process-wide
 * list, which an exit handler walks to remove them.
 */
#include "process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The child's writes moved the offset it shares with this descriptor, hence the rewind. A read
// error other than EINTR ends the loop like end of file, so the text may be partial.
std::string Slurp(int fd)
{
    std::string text;
    char buffer[4096];
    lseek(fd, 0, SEEK_SET);
    for (;;)
    {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

int TempFile()
{
    const char *dir = getenv("TMPDIR");
    std::string pattern = std::string(dir ? dir : "/tmp") + "/keldru-test-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd >= 0)
    {
        // The open descriptor keeps the file usable without its name, and the storage goes once
        // the last descriptor closes, even if the test crashes.
        unlink(name.data());
    }
    return fd;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string> &argv, const ProcessOptions &options)
{
    ProcessResult result;
    int inFd = TempFile();
    int outFd = TempFile();
    int errFd = TempFile();
    if (inFd < 0 || outFd < 0 || errFd < 0)
    {
        ADD_FAILURE() << "cannot create temporary files";
        return result;
    }
    if (!options.input.empty() &&
        write(inFd, options.input.data(), options.input.size()) != static_cast<ssize_t>(options.input.size()))
    {
        ADD_FAILURE() << "cannot write the input file";
    }
    // Parent and child share this offset; without the rewind the child would start at end of
    // input.
    lseek(inFd, 0, SEEK_SET);

    std::map<std::string, std::string> env;
    for (char **e = environ; *e; ++e)
    {
        const char *eq = strchr(*e, '=');
        if (eq)
        {
            env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
        }
    }
    env.erase("KELDRU_DEBUG");
    env.erase("KELDRU_DEBUG_LEVEL");
    // Simulated runs write nothing into the host's log.
    env["KELDRU_SYSLOG"] = "off";
    // The options come after the defaults, so a test can set the debug variables again; a name
    // both unset and set ends up set.
    for (const auto &name : options.unsetEnv)
    {
        env.erase(name);
    }
    for (const auto &kv : options.setEnv)
    {
        env[kv.first] = kv.second;
    }
    std::vector<std::string> envStrings;
    for (const auto &kv : env)
    {
        envStrings.push_back(kv.first + "=" + kv.second);
    }
    std::vector<char *> envp;
    for (auto &s : envStrings)
    {
        envp.push_back(&s[0]);
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char *> argp;
    for (auto &s : args)
    {
        argp.push_back(&s[0]);
    }
    argp.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0)
    {
        dup2(inFd, 0);
        if (options.outputTo.empty())
        {
            dup2(outFd, 1);
        }
        else if (options.outputTo == "-")
        {
            close(1);
        }
        else
        {
            // Opened without O_CREAT, so the target must already exist, and before chdir, so a
            // relative path counts from the caller's directory.
            int fd = open(options.outputTo.c_str(), O_WRONLY);
            if (fd < 0 || dup2(fd, 1) < 0)
            {
                // _exit skips the atexit handlers inherited from the test; exit would let the
                // child remove the parent's temporary directories.
                _exit(126);
            }
            close(fd);
        }
        dup2(errFd, 2);
        if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0)
        {
            _exit(126);
        }
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    if (pid < 0)
    {
        ADD_FAILURE() << "fork failed";
        return result;
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR)
    {
    }
    if (WIFEXITED(wstatus))
    {
        result.status = WEXITSTATUS(wstatus);
    }
    else if (WIFSIGNALED(wstatus))
    {
        // A child killed by SIGKILL (9) gives 137.
        result.status = 128 + WTERMSIG(wstatus);
    }
    result.out = Slurp(outFd);
    result.err = Slurp(errFd);
    close(inFd);
    close(outFd);
    close(errFd);
    return result;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

std::vector<std::string> &TempDirs()
{
    static std::vector<std::string> dirs;
    return dirs;
}

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

// Every directory a test made goes when its process ends, unless
// KELDRU_KEEP_TEST_DIRS is set (to look at states and traces afterwards).
void RemoveTempDirs()
{
    if (getenv("KELDRU_KEEP_TEST_DIRS"))
    {
        return;
    }
    for (const std::string &dir : TempDirs())
    {
        // FTW_DEPTH visits contents before their directory, which must be empty to be removed;
        // FTW_PHYS keeps links from being followed out of the tree.
        nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

}  // namespace

std::string MakeTempDir(const std::string &tag)
{
    // This call also constructs the static list before the handler is registered, so at exit the
    // handler runs before the list is destroyed.
    if (TempDirs().empty())
    {
        atexit(RemoveTempDirs);
    }
    const char *dir = getenv("TMPDIR");
    std::string pattern = std::string(dir ? dir : "/tmp") + "/keldru-" + tag + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const char *made = mkdtemp(name.data());
    EXPECT_NE(made, nullptr) << "cannot create a temporary directory";
    if (!made)
    {
        return std::string();
    }
    TempDirs().push_back(made);
    return std::string(made);
}
