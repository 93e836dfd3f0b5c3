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
std::string PrometheusText(const Json &doc, Reading reading = Reading::Full);

}  // namespace report

#endif
