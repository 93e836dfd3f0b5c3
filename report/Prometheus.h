/*
 * keldru-report --prometheus: the facts in the Prometheus text exposition
 * format, for the node exporter's textfile collector.
 */
#ifndef KELDRU_REPORT_PROMETHEUS_H
#define KELDRU_REPORT_PROMETHEUS_H

#include "Facts.h"

#include <string>

namespace report {

// The whole exposition: gauges with their HELP and TYPE lines. A document
// of the RAID reading gives the series of the full reading but those of
// what it does not read: the bare devices, the enclosures, the event log,
// a controller's count of physical devices and the sizes of members and
// hot spares.
// `lastSuccess`, a number, is the time the last complete run ended, in
// seconds since the epoch (a textfile's series; none when null).
std::string PrometheusText(const Json &doc, Reading reading = Reading::Full, const Json &lastSuccess = Json());

// The exposition of a run that read nothing it could report (it failed,
// or was stopped): incomplete, and the last complete run's time.
std::string PrometheusFailureText(const Json &lastSuccess);

// The name of the last complete run's series.
extern const char kLastSuccessSeries[];

}  // namespace report

#endif
