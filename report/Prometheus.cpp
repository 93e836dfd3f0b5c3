/*
 * keldru-report --prometheus: every metric is a gauge. A series is keyed
 * by what does not change while a disk fails: a volume by its Volume ID,
 * a member by its volume and position, a hot spare by its physical disk
 * number, any other device by its SAS address. Where a disk is and what
 * it is (enclosure, slot, SAS address, serial) are labels of its _info
 * series only, and every state is one 0/1 series per possible state.
 */
#include "Prometheus.h"

#include "Check.h"
#include "Facts.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace report {

namespace {

using Labels = std::vector<std::pair<std::string, std::string>>;

// A label value with backslash, double quote and line end escaped.
std::string Escape(const std::string &value)
{
    std::string escaped;
    // Only these three characters are changed; every other byte passes through as it is. The four
    // characters a\b" come out as the six a\\b\".
    for (char ch : value)
    {
        if (ch == '\\' || ch == '"')
        {
            escaped += '\\';
            escaped += ch;
        }
        else if (ch == '\n')
        {
            // The format holds one sample a line, so a raw line end inside a label value would cut
            // the sample in two.
            escaped += "\\n";
        }
        else
        {
            escaped += ch;
        }
    }
    return escaped;
}

// A JSON value as a label's text. A string is returned without the quotes dump() would put round
// it, null becomes an empty label, and a number or boolean takes its JSON spelling, so 3 gives
// "3".
std::string Text(const Json &value)
{
    if (value.is_string())
    {
        return value.get<std::string>();
    }
    if (value.is_null())
    {
        return std::string();
    }
    return value.dump();
}

// The metrics in the order they are first met, each with its samples.
class Exposition
{
public:
    // Formats one sample line and files it under its metric. A null or a string is dropped before
    // the metric is created, so callers pass nullable fields untested, and a metric whose values
    // are all dropped gets no HELP or TYPE line either.
    void Add(const std::string &name, const std::string &help, const Labels &labels, const Json &value)
    {
        if (!value.is_number() && !value.is_boolean())
        {
            return;
        }
        auto it = index_.find(name);
        if (it == index_.end())
        {
            // The position stored is the size before the push_back below, which is the index the
            // new entry then takes. The help text of the first call stands; that of later calls
            // for the same name is not used.
            it = index_.emplace(name, metrics_.size()).first;
            metrics_.push_back({ name, help, {} });
        }
        std::string sample = name;
        if (!labels.empty())
        {
            sample += "{";
            for (size_t i = 0; i < labels.size(); i++)
            {
                // Only the value is escaped. Label names are written as given, so they must
                // already be valid ones.
                sample += (i ? "," : "") + labels[i].first + "=\"" + Escape(labels[i].second) + "\"";
            }
            sample += "}";
        }
        // dump() would spell a boolean true or false, which is no sample value, so it is written
        // as 1 or 0.
        sample += " " + (value.is_boolean() ? std::string(value.get<bool>() ? "1" : "0") : value.dump());
        metrics_[it->second].samples.push_back(sample);
    }

    // Writes the samples grouped by metric. Callers add them controller by controller, with the
    // metrics interleaved, but the format wants all lines of one metric together under a single
    // HELP and TYPE.
    std::string Str() const
    {
        std::ostringstream out;
        for (const Metric &m : metrics_)
        {
            out << "# HELP " << m.name << " " << m.help << "\n# TYPE " << m.name << " gauge\n";
            for (const std::string &s : m.samples)
            {
                out << s << "\n";
            }
        }
        return out.str();
    }

private:
    struct Metric
    {
        std::string name;
        std::string help;
        std::vector<std::string> samples;
    };
    std::vector<Metric> metrics_;
    // Metric name to position in metrics_. A position stays right when the vector reallocates,
    // where a pointer to an element would not; it relies on no metric being removed or reordered.
    std::map<std::string, size_t> index_;
};

// The labels are taken by value, so the caller's key is left as it was and can be extended several
// ways.
Labels With(Labels labels, const std::string &name, const std::string &value)
{
    labels.push_back({ name, value });
    return labels;
}

// One 0/1 sample per possible value of a state: the one the object has is 1.
void AddStates(Exposition &e, const std::string &name, const std::string &help, const Labels &key,
               const std::string &label, const std::vector<std::string> &names, const Json &value)
{
    for (const std::string &n : names)
    {
        // A null state, or one that is not in the list, gives 0 for every name. The is_string()
        // test must come first, because get<std::string>() throws on any other type.
        e.Add(name, help, With(key, label, n), value.is_string() && value.get<std::string>() == n);
    }
}

// A progress percentage (two decimals) as a ratio from 0 to 1, to the
// same precision.
Json Ratio(const Json &percent)
{
    if (!percent.is_number())
    {
        // The null returned here is dropped by Add, so a volume without a progress figure gets no
        // ratio sample.
        return Json();
    }
    char text[32];
    // Four decimals of the ratio are the two of the percentage: 37.25 becomes "0.3725". Reading
    // that text back gives the nearest double, so dump() prints no stray digits from the division.
    snprintf(text, sizeof text, "%.4f", percent.get<double>() / 100.0);
    return Json(std::stod(text));
}

void AddRunSeries(Exposition &e, bool complete, const Json &lastSuccess)
{
    e.Add("keldru_report_complete", "1 when every record could be read, else 0.", {}, complete);
    e.Add(kLastSuccessSeries, "When the last run that read every record ended, in seconds since the epoch.", {},
          lastSuccess);
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; a const array at
// namespace scope would otherwise be private to this file.
const char kLastSuccessSeries[] = "keldru_report_last_success_timestamp_seconds";

std::string PrometheusFailureText(const Json &lastSuccess)
{
    Exposition e;
    AddRunSeries(e, false, lastSuccess);
    return e.Str();
}

// The document is const, so [] cannot add a missing key and must not be used on one: every field
// read that way has to be present, if only as null. Fields that may be absent are asked for with
// contains() first.
std::string PrometheusText(const Json &doc, Reading reading, const Json &lastSuccess)
{
    const bool full = reading == Reading::Full;
    Exposition e;
    const CheckResult check = Check(doc);
    AddRunSeries(e, doc["errors"].empty(), lastSuccess);
    e.Add("keldru_report_errors", "Records that could not be read.", {}, doc["errors"].size());
    // The enumerator's own number is exported, so the severity values must keep to the meanings
    // the help text gives.
    e.Add("keldru_report_check_status", "The --check result: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.", {},
          static_cast<int>(check.severity));
    e.Add("keldru_report_controllers", "Controllers reported.", {}, doc["controllers"].size());

    for (const Json &c : doc["controllers"])
    {
        const Labels controller = { { "controller", Text(c["index"]) } };
        // Fields that are null become empty labels, which Prometheus treats like absent ones. The
        // other series carry only the controller label, by which they can be joined to this one.
        e.Add("keldru_controller_info", "A controller's identity, always 1.",
              { { "controller", Text(c["index"]) }, { "node", Text(c["node"]) },
                { "adapter_number", Text(c["adapter_number"]) }, { "type", Text(c["type"]) },
                { "firmware_version", Text(c["firmware_version"]) }, { "bios_version", Text(c["bios_version"]) },
                { "driver_version", Text(c["driver_version"]) } },
              1);
        e.Add("keldru_controller_raid_supported", "1 when the controller offers a RAID level.", controller,
              c["raid"]["supported"]);
        e.Add("keldru_controller_volumes", "Volumes of a controller.", controller, c["volumes"].size());
        // Without the bare devices the list holds only members and hot spares, and its size would
        // look like a fall in the number of devices.
        if (full)
        {
            e.Add("keldru_controller_physical_devices",
                  "Physical devices of a controller, members and hot spares included.", controller,
                  c["physical_devices"].size());
        }
        e.Add("keldru_controller_hot_spares", "Global hot spares of a controller.", controller,
              c["hot_spares"].size());
        // Indexing a null by key throws, so the entries are read only when the log is an object.
        if (c["event_log"].is_object())
        {
            e.Add("keldru_controller_event_log_entries", "Entries of the IR event log.", controller,
                  c["event_log"]["entries"]);
        }

        for (const Json &v : c["volumes"])
        {
            const Labels volume = With(controller, "volume_id", Text(v["volume_id"]));
            e.Add("keldru_volume_info", "A volume's identity, always 1.",
                  With(With(With(volume, "name", Text(v["name"])), "raid_level", Text(v["raid_level"])), "wwid",
                       Text(v["wwid"])),
                  1);
            AddStates(e, "keldru_volume_state", "1 for the volume's state, 0 for every other.", volume, "state",
                      kVolumeStateNames, v["state"]);
            e.Add("keldru_volume_severity", "The volume's own conditions by the check's table: 0 OK to 3 UNKNOWN.",
                  volume, static_cast<int>(VolumeSeverity(v)));
            e.Add("keldru_volume_inactive", "1 when the volume is inactive.", volume, v["inactive"]);
            e.Add("keldru_volume_enabled", "1 when the volume is enabled.", volume, v["enabled"]);
            e.Add("keldru_volume_size_bytes", "The volume's size in bytes.", volume, v["size_bytes"]);
            e.Add("keldru_volume_members", "Members of the volume.", volume, v["members"].size());
            // The kind of operation is part of the key, so another operation starts a series of
            // its own instead of continuing the last one's progress.
            const Labels operation = With(volume, "operation", Text(v["operation"]["kind"]));
            e.Add("keldru_volume_operation_ratio", "Progress of the volume's background operation, 0 to 1.", operation,
                  Ratio(v["operation"]["percent_complete"]));
            e.Add("keldru_volume_operation_remaining_blocks", "Blocks the background operation has left.", operation,
                  v["operation"]["remaining_blocks"]);
        }

        // Members by their place in their volume, hot spares by their
        // physical disk number, other devices by their SAS address: never
        // by a serial number or a slot, which a missing disk lacks.
        unsigned unaddressed = 0;
        for (const Json &d : c["physical_devices"])
        {
            const std::string role = Text(d["role"]);
            Labels key;
            std::string prefix;
            if (role == "member")
            {
                // The physical disk number is a label of the key as well, so a member whose number
                // changes starts new series even at the same volume and position.
                key = With(With(With(controller, "volume_id", Text(d["volume_id"])), "position",
                                Text(d["member_position"])),
                           "physical_disk_number", Text(d["physical_disk_number"]));
                prefix = "keldru_member";
            }
            else if (role == "hot_spare")
            {
                key = With(controller, "physical_disk_number", Text(d["physical_disk_number"]));
                prefix = "keldru_hot_spare";
            }
            else
            {
                // Devices without an address are numbered from 0 within each controller, in list
                // order. Sharing one empty label would give them identical label sets, and a
                // series may appear only once in an exposition.
                key = With(controller, "device",
                           d["sas_address"].is_string() ? Text(d["sas_address"])
                                                        : "unaddressed-" + std::to_string(unaddressed++));
                prefix = "keldru_device";
            }
            // The location and identity labels go onto a copy; key itself stays without them for
            // the state, severity and size series below.
            Labels info = With(With(With(With(key, "enclosure", Text(d["enclosure"])), "slot", Text(d["slot"])),
                                    "sas_address", Text(d["sas_address"])),
                               "serial", Text(d["serial"]));
            if (role == "device")
            {
                // A member or hot spare is a disk; any other device says
                // what it is.
                info.push_back({ "type", Text(d["type"]) });
            }
            e.Add(prefix + "_info", "Where the disk is and what it is, always 1.", info, 1);
            if (role == "member")
            {
                AddStates(e, "keldru_member_state", "1 for the member's state, 0 for every other.", key, "state",
                          kPhysDiskStateNames, d["state"]);
                // A null reason is compared as "none", since a null passed on would leave every
                // reason at 0.
                AddStates(e, "keldru_member_offline_reason", "1 for why the member is offline (none when it is not).",
                          key, "reason", kOfflineReasonNames,
                          d["offline_reason"].is_null() ? Json("none") : d["offline_reason"]);
                e.Add("keldru_member_severity", "The member's condition by the check's table: 0 OK to 3 UNKNOWN.", key,
                      static_cast<int>(DeviceSeverity(d)));
            }
            else if (role == "device")
            {
                AddStates(e, "keldru_device_state", "1 for the device's state, 0 for every other.", key, "state",
                          kDeviceStateNames, d["state"]);
            }
            else
            {
                // An absent pool is turned into null, which Add drops.
                e.Add("keldru_hot_spare_pool", "The hot-spare pool of a global hot spare.", key,
                      d.contains("hot_spare_pool") ? d["hot_spare_pool"] : Json());
            }
            // The RAID reading leaves the size out for members and hot spares, so the key is
            // tested before it is read.
            if (d.contains("size_bytes"))
            {
                e.Add(prefix + "_size_bytes", "The disk's capacity in bytes.", key, d["size_bytes"]);
            }
        }

        for (const Json &x : c["enclosures"])
        {
            e.Add("keldru_enclosure_slots", "Slots of an enclosure.",
                  With(With(controller, "enclosure", Text(x["enclosure"])), "logical_id", Text(x["logical_id"])),
                  x["slots"]);
        }
    }
    return e.Str();
}

}  // namespace report
