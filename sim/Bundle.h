// A support bundle of keldru-report --bundle, read for the simulator: its
// manifest, and the files asked for (capture/README.md gives the layout).
#ifndef QEVSIM_BUNDLE_H
#define QEVSIM_BUNDLE_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qevsim {

struct Bundle
{
    std::string path;
    nlohmann::json manifest;
};

// Reads the archive's manifest; false, with *error one line, when it is
// not a bundle of a version this simulator knows.
bool ReadBundle(const std::string &path, Bundle *bundle, std::string *error);

// The files of these names below the bundle's top directory; false, with
// *error, when one is missing or cannot be read.
bool ReadBundleFiles(const Bundle &bundle, const std::set<std::string> &names,
                     std::map<std::string, std::string> *files, std::string *error);

// The capture a replay of `command` is answered from: with `run` given,
// that run's; else the run whose recorded command is the last words of
// `command` (the program by its name, so that a wrapper such as
// keldru-capture may come first); else every run's capture, in the
// manifest's order, as one. *chosen names what was taken.
bool BundleCapture(const Bundle &bundle, const std::vector<std::string> &command, const std::string &run,
                   std::string *capture, std::string *chosen, std::string *error);

}  // namespace qevsim

#endif
