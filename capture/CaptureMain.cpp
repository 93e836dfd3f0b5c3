// keldru-capture: runs a command with its requests to the adapter driver
// recorded (libkeldru-capture.so), and every request, answer and output
// left as they are.
//
//   keldru-capture --output FILE [--key-file KEY] -- COMMAND [ARGUMENT...]
//
// FILE is written anew. With a key (hexadecimal digits, the file's first
// line) the answers' identifiers are replaced on their way to COMMAND. The recording library comes from beside this
// program (a build tree) or from ../lib/keldru/ (installed).
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "Anonymize.h"
#include "Paths.h"

namespace {

const char kUsage[] = "usage: keldru-capture --output FILE [--key-file KEY] -- COMMAND [ARGUMENT...]\n";

int Fail(const std::string &text)
{
    fprintf(stderr, "keldru-capture: %s\n", text.c_str());
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string output;
    std::string keyFile;
    int i = 1;
    for (; i < argc; i++)
    {
        const std::string word = argv[i];
        if (word == "--output" && i + 1 < argc)
        {
            output = argv[++i];
        }
        else if (word == "--key-file" && i + 1 < argc)
        {
            keyFile = argv[++i];
        }
        else if (word == "--")
        {
            i++;
            break;
        }
        else if (word == "--help" || word == "-h")
        {
            fputs(kUsage, stdout);
            return 0;
        }
        else
        {
            fputs(kUsage, stderr);
            return 2;
        }
    }
    if (output.empty() || i >= argc)
    {
        fputs(kUsage, stderr);
        return 2;
    }
    if (!keyFile.empty())
    {
        // The key's first line, checked before anything runs.
        std::string key, error;
        if (!anonymize::ReadKeyFile(keyFile, &key, &error))
        {
            return Fail(error);
        }
        setenv(anonymize::kKeyVariable, key.c_str(), 1);
    }
    char absolute[PATH_MAX];
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        return Fail(output + ": " + strerror(errno));
    }
    close(fd);
    if (!realpath(output.c_str(), absolute))
    {
        return Fail(output + ": " + strerror(errno));
    }
    const std::string self = paths::SelfPath();
    const std::string dir = self.empty() ? "." : paths::DirectoryOf(self);
    std::string library = dir + "/libkeldru-capture.so";
    if (access(library.c_str(), R_OK) != 0)
    {
        library = dir + "/../lib/keldru/libkeldru-capture.so";
    }
    if (access(library.c_str(), R_OK) != 0)
    {
        return Fail("no libkeldru-capture.so beside " + dir + " or in " + dir + "/../lib/keldru");
    }
    const char *preload = getenv("LD_PRELOAD");
    const std::string preloads = library + (preload && *preload ? std::string(" ") + preload : std::string());
    setenv("LD_PRELOAD", preloads.c_str(), 1);
    setenv("KELDRU_CAPTURE", absolute, 1);
    execvp(argv[i], argv + i);
    return Fail(std::string(argv[i]) + ": " + strerror(errno));
}
