/*
 * keldru-report --output FILE: the exposition written for the node
 * exporter's textfile collector, in place of the file it replaces and
 * never in part. The text goes into a hidden file of the same directory
 * (".NAME.PID", which the collector does not read), which then takes the
 * file's name, so a reader sees the old file or the new one whole. A run
 * that fails, or is stopped by a signal or its time limit, writes the
 * failure exposition the same way (incomplete, the last complete run's
 * time carried over from the file it replaces).
 */
#ifndef KELDRU_REPORT_TEXTFILE_H
#define KELDRU_REPORT_TEXTFILE_H

#include "Facts.h"

#include <string>

namespace report {

// The last complete run's time the file states, or null (no file, or none
// stated).
Json LastSuccessOf(const std::string &path);

// Prepares the writing of `path`: the failure exposition made ahead, so
// that a signal's handler only writes it. Until WriteTextfile, SIGTERM,
// SIGINT and SIGHUP write it and end the process with `signalStatus`.
void PrepareTextfile(const std::string &path, const Json &lastSuccess, int signalStatus);

// Writes the failure exposition as the whole file; only calls a signal
// handler may make (the time limit's handler calls it).
void WriteTextfileFailure();

// Writes `text` as the whole file: false, with the reason, when it could
// not be written (nothing is left behind then, and the old file stays).
// Signals no longer interrupt once it begins.
bool WriteTextfile(const std::string &text, std::string *error);

// Removes what an earlier run stopped by SIGKILL may have left of its
// writing of `path` (".NAME.PID" of no running process).
void RemoveStaleTextfiles(const std::string &path);

}  // namespace report

#endif
