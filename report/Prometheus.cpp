/*
 * keldru-report --prometheus: every metric is a gauge; labels name the
 * controller, the volume ID, the enclosure, the slot and the SAS address
 * (empty when the firmware no longer gives them).
 */
#include "Prometheus.h"

#include "Check.h"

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
    for (char ch : value)
    {
        if (ch == '\\' || ch == '"')
        {
            escaped += '\\';
            escaped += ch;
        }
        else if (ch == '\n')
        {
            escaped += "\\n";
        }
        else
        {
            escaped += ch;
        }
    }
    return escaped;
}

// Turns a JSON scalar into a label value. A string is taken as it is, because dump() would wrap it
// in quotes that Escape then escapes; null gives an empty label, and the number 3 or the boolean
// true gives 3 or true.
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
    // Appends one sample, creating the metric on the first use of its name; the help text of later
    // calls with that name is ignored. Callers may pass a fact that is null or a string: it is
    // dropped before the metric is created, so a metric without a usable value leaves no HELP or
    // TYPE line either.
    void Add(const std::string &name, const std::string &help, const Labels &labels, const Json &value)
    {
        if (!value.is_number() && !value.is_boolean())
        {
            return;
        }
        auto it = index_.find(name);
        if (it == index_.end())
        {
            // The size is read before the push, so it is the position the new metric will get.
            // Positions stay valid when the vector grows, where pointers to its elements would
            // not.
            it = index_.emplace(name, metrics_.size()).first;
            metrics_.push_back({ name, help, {} });
        }
        std::string sample = name;
        if (!labels.empty())
        {
            // The labels controller 0 and volume_id 5 give {controller="0",volume_id="5"}; without
            // labels the braces are left out.
            sample += "{";
            for (size_t i = 0; i < labels.size(); i++)
            {
                sample += (i ? "," : "") + labels[i].first + "=\"" + Escape(labels[i].second) + "\"";
            }
            sample += "}";
        }
        // A sample value must be a number, so booleans become 1 or 0 instead of the true or false
        // that dump() would write.
        sample += " " + (value.is_boolean() ? std::string(value.get<bool>() ? "1" : "0") : value.dump());
        metrics_[it->second].samples.push_back(sample);
    }

    // The format wants all lines of one metric in a single group. The caller adds samples
    // controller by controller and mixes the metrics, so the text is put together only here,
    // metric by metric.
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
    // Maps a name to its position in metrics_; the vector keeps the output order, which this
    // sorted map would lose.
    std::map<std::string, size_t> index_;
};

// Takes the labels by value, so the caller's set stays unchanged and can be the base of several
// metrics.
Labels With(Labels labels, const std::string &name, const std::string &value)
{
    labels.push_back({ name, value });
    return labels;
}

}  // namespace

// Builds the text from the document alone. The keys read with [] must be present, because the
// lookup in a const object neither adds nor reports a missing one; a null under a scalar key is
// fine, as Text and Add both handle it.
std::string PrometheusText(const Json &doc)
{
    Exposition e;
    const CheckResult check = Check(doc);
    // empty() gives a boolean, which Add writes as 1 or 0: with two errors listed this metric is 0
    // and the next one is 2.
    e.Add("keldru_report_complete", "1 when every record could be read, else 0.", {}, doc["errors"].empty());
    e.Add("keldru_report_errors", "Records that could not be read.", {}, doc["errors"].size());
    e.Add("keldru_report_check_status", "The --check result: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.", {},
          static_cast<int>(check.severity));
    e.Add("keldru_report_controllers", "Controllers reported.", {}, doc["controllers"].size());

    for (const Json &c : doc["controllers"])
    {
        const Labels controller = { { "controller", Text(c["index"]) } };
        // Text cannot be a sample value, so the identity is carried in labels on a constant 1.
        // Queries can join it to the other metrics through the controller label.
        e.Add("keldru_controller_info", "A controller's identity, always 1.",
              { { "controller", Text(c["index"]) }, { "node", Text(c["node"]) },
                { "adapter_number", Text(c["adapter_number"]) }, { "type", Text(c["type"]) },
                { "firmware_version", Text(c["firmware_version"]) }, { "bios_version", Text(c["bios_version"]) },
                { "driver_version", Text(c["driver_version"]) } },
              1);
        e.Add("keldru_controller_raid_supported", "1 when the controller offers a RAID level.", controller,
              c["raid"]["supported"]);
        e.Add("keldru_controller_volumes", "Volumes of a controller.", controller, c["volumes"].size());
        e.Add("keldru_controller_physical_devices", "Physical devices of a controller, members and hot spares included.",
              controller, c["physical_devices"].size());
        // Looking up a key in a null throws, so the entry count is read only from an object.
        // Without one the metric has no sample for this controller, which differs from a log with
        // 0 entries.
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
            // Only the present state gets a sample. When the state changes, the series with the
            // old label ends and another begins; the old one does not drop to 0.
            e.Add("keldru_volume_state", "1 for the volume's state.", With(volume, "state", Text(v["state"])), 1);
            e.Add("keldru_volume_severity", "The volume's own conditions by the check's table: 0 OK to 3 UNKNOWN.",
                  volume, static_cast<int>(VolumeSeverity(v)));
            e.Add("keldru_volume_inactive", "1 when the volume is inactive.", volume, v["inactive"]);
            e.Add("keldru_volume_enabled", "1 when the volume is enabled.", volume, v["enabled"]);
            e.Add("keldru_volume_size_bytes", "The volume's size in bytes.", volume, v["size_bytes"]);
            e.Add("keldru_volume_members", "Members of the volume.", volume, v["members"].size());
            // The operation itself must be an object, while its figures may be null: Add then
            // leaves out the progress samples.
            const Labels operation = With(volume, "operation", Text(v["operation"]["kind"]));
            e.Add("keldru_volume_operation_percent", "Progress of the volume's background operation.", operation,
                  v["operation"]["percent_complete"]);
            e.Add("keldru_volume_operation_remaining_blocks", "Blocks the background operation has left.", operation,
                  v["operation"]["remaining_blocks"]);
        }

        for (const Json &d : c["physical_devices"])
        {
            Labels device = With(With(With(controller, "enclosure", Text(d["enclosure"])), "slot", Text(d["slot"])),
                                 "sas_address", Text(d["sas_address"]));
            device.push_back({ "role", Text(d["role"]) });
            // This key may be absent, so it is tested first. The label is still written, empty,
            // which gives every device sample the same label names.
            device.push_back({ "volume_id", d.contains("volume_id") ? Text(d["volume_id"]) : std::string() });
            device.push_back({ "serial", Text(d["serial"]) });
            e.Add("keldru_physical_device_state", "1 for the device's state.",
                  With(With(device, "state", Text(d["state"])), "offline_reason", Text(d["offline_reason"])), 1);
            e.Add("keldru_physical_device_severity", "A member's condition by the check's table: 0 OK to 3 UNKNOWN.",
                  device, static_cast<int>(DeviceSeverity(d)));
            e.Add("keldru_physical_device_size_bytes", "The device's capacity in bytes.", device, d["size_bytes"]);
        }

        for (const Json &s : c["hot_spares"])
        {
            // A spare whose pool is not a number yields no sample.
            e.Add("keldru_hot_spare_pool", "The hot-spare pool of a global hot spare.",
                  With(With(With(controller, "enclosure", Text(s["enclosure"])), "slot", Text(s["slot"])),
                       "sas_address", Text(s["sas_address"])),
                  s["pool"]);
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
