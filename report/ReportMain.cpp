/*
 * keldru-report: the controllers' health as data for monitoring systems.
 *
 *   keldru-report [--controller N]      one JSON document
 *
 * It never changes a controller. It prints no banner; the document goes
 * to standard output, a usage error to standard error.
 */
#include "Facts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

const char kUsage[] =
    "usage: keldru-report [--controller N]\n";

// Exit statuses of the document mode.
constexpr int kExitComplete = 0;
constexpr int kExitIncomplete = 1;
constexpr int kExitUsage = 2;

bool ParseNumber(const char *text, unsigned long max, unsigned long *value)
{
    if (text == nullptr || *text < '0' || *text > '9')
    {
        return false;
    }
    char *end = nullptr;
    errno = 0;
    unsigned long parsed = strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed > max)
    {
        return false;
    }
    *value = parsed;
    return true;
}

int Usage(const std::string &problem)
{
    std::cerr << "keldru-report: " << problem << "\n" << kUsage;
    return kExitUsage;
}

}  // namespace

int main(int argc, char **argv)
{
    int controller = -1;
    for (int i = 1; i < argc; i++)
    {
        const std::string word = argv[i];
        unsigned long value = 0;
        if (word == "--controller")
        {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], 255, &value))
            {
                return Usage("--controller needs a controller index from 0 to 255");
            }
            controller = static_cast<int>(value);
            i++;
        }
        else if (word == "--help")
        {
            std::cout << kUsage;
            return kExitComplete;
        }
        else
        {
            return Usage("unknown argument " + word);
        }
    }

    const report::Json doc = report::CollectFacts(controller);
    std::cout << doc.dump(2) << "\n";
    std::cout.flush();
    if (!std::cout)
    {
        return kExitIncomplete;
    }
    return doc["errors"].empty() ? kExitComplete : kExitIncomplete;
}
