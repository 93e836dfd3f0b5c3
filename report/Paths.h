// Path names taken apart, and the running program's own path: for
// keldru-report and keldru-capture, which find their companions beside
// themselves.
#ifndef KELDRU_PATHS_H
#define KELDRU_PATHS_H

#include <climits>
#include <string>
#include <unistd.h>

namespace paths {

// The directory of a path: "." for a bare name, "/" for one in the root.
inline std::string DirectoryOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The last part of a path.
inline std::string NameOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The running program's path, "" when the system does not say.
inline std::string SelfPath()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
    {
        return "";
    }
    path[n] = '\0';
    return path;
}

}  // namespace paths

#endif
