// Prints keldru-report's document of every adapter with the bare devices'
// entries in one form: "objects" (as the check and the exposition read
// them) or "written" (as the printed document holds them).
#include "Facts.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2 || (strcmp(argv[1], "objects") != 0 && strcmp(argv[1], "written") != 0))
    {
        fprintf(stderr, "usage: report_probe objects|written\n");
        return 2;
    }
    const report::DeviceEntries entries =
        strcmp(argv[1], "objects") == 0 ? report::DeviceEntries::Objects : report::DeviceEntries::Written;
    const std::string text = report::DocumentText(report::CollectFacts(-1, report::Reading::Full, entries));
    fwrite(text.data(), 1, text.size(), stdout);
    fputc('\n', stdout);
    return 0;
}
