/*
 * keldru-report --prometheus: the facts in the Prometheus text exposition
 * format, for the node exporter's textfile collector.
 */
#ifndef KELDRU_REPORT_PROMETHEUS_H
#define KELDRU_REPORT_PROMETHEUS_H

#include "Facts.h"

#include <string>

namespace report {

// The whole exposition: gauges with their HELP and TYPE lines.
std::string PrometheusText(const Json &doc);

}  // namespace report

#endif
