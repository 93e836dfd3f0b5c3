/*
 * keldru-report --bundle: a support bundle, one .tar.gz of what support
 * needs to see a controller as its administrator saw it: the outputs of
 * keldru LIST and of each controller's DISPLAY, STATUS and LOGIR upload,
 * keldru-report's document, each run's capture of its requests and the
 * driver's answers (keldru-capture), the versions of keldru, the driver
 * and the kernel, and a manifest with every file's checksum.
 *
 * It only reads the controllers. A run that fails or runs out of time is
 * named in the manifest and the bundle is written with the rest. The
 * bundle's layout is described in capture/README.md.
 */
#ifndef KELDRU_REPORT_BUNDLE_H
#define KELDRU_REPORT_BUNDLE_H

#include <string>

namespace report {

struct BundleOptions
{
    std::string path;              // the bundle to write
    int controller = -1;           // one controller's runs alone, or every controller's
    unsigned timeout = 300;        // each run's limit, seconds
    std::string reportVersion;     // this program's
    // The identifiers replaced in every answer (keldru-capture's key),
    // with the key of this file or a random one that is not kept.
    bool anonymize = false;
    std::string keyFile;
};

// Writes the bundle and prints one line of what it holds, and one line a
// failed run, on standard output. 0: every run succeeded; 1: the bundle
// holds what failed, or could not be written (one line on standard error).
int WriteBundle(const BundleOptions &options);

}  // namespace report

#endif
