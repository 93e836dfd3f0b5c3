// Running keldru as a user does, and the texts every run prints.
#ifndef KELDRU_TESTS_KELDRU_RUN_H
#define KELDRU_TESTS_KELDRU_RUN_H

#include "process.h"

#include <string>
#include <vector>

// The banner every run prints first.
inline const std::string &Banner()
{
    static const std::string text =
        "Orvane Technologies KELDRU Configuration Utility.\n"
        "Version 17.00.00.00 (2018.04.02) \n"
        "Copyright (c) 2009-2018 Orvane Technologies. All rights reserved.\n"
        "\n";
    return text;
}

inline const std::string &UtilityCompleted()
{
    static const std::string text = "KELDRU: Utility Completed Successfully.\n";
    return text;
}

// A file of the test data directory.
inline std::string TestData(const std::string &relative)
{
    return ReadFile(std::string(KELDRU_TEST_DATA) + "/" + relative);
}

// Runs this tree's keldru with the given arguments.
inline ProcessResult RunKeldru(const std::vector<std::string> &args,
                               const ProcessOptions &options = ProcessOptions())
{
    std::vector<std::string> argv;
    argv.push_back(KELDRU_BIN);
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, options);
}

#endif
