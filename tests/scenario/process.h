// Runs a program as a user would and captures what it printed.
#ifndef KELDRU_TESTS_PROCESS_H
#define KELDRU_TESTS_PROCESS_H

#include <map>
#include <string>
#include <vector>

struct ProcessResult
{
    std::string out;      // everything written to standard output
    std::string err;      // everything written to standard error
    int status = -1;      // exit status, or 128 + signal number
};

struct ProcessOptions
{
    std::string input;                          // fed to standard input, then end of input
    std::map<std::string, std::string> setEnv;  // variables to set
    std::vector<std::string> unsetEnv;          // variables to remove
    std::string workDir;                        // working directory, empty for the current one
    // Standard output: captured into `out` when empty, "-" for a program
    // started with it closed, otherwise this file (such as /dev/full).
    std::string outputTo;
};

// argv[0] is the program path. The environment is the test's own, less the
// keldru debug variables (so a developer's shell cannot change results),
// plus the options.
ProcessResult RunProcess(const std::vector<std::string> &argv,
                         const ProcessOptions &options = ProcessOptions());

// Reads a whole file; fails the calling test when it cannot be read.
std::string ReadFile(const std::string &path);

// Makes a fresh empty directory under the test temporary area; it is
// removed when the test process ends.
std::string MakeTempDir(const std::string &tag);

#endif
