// The records qevlib2_probe prints, read back for tests: one line per
// record, its kind and index first, then key=value words; and the
// simulator's trace of the run, split into lines.
#ifndef KELDRU_TESTS_PROBE_RECORDS_H
#define KELDRU_TESTS_PROBE_RECORDS_H

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using ProbeRecord = std::map<std::string, std::string>;

// The probe's lines of one kind ("device", "volume", ...), in order.
inline std::vector<ProbeRecord> ProbeRecords(const std::string &out, const std::string &kind)
{
    std::vector<ProbeRecord> records;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word != kind)
        {
            continue;
        }
        ProbeRecord record;
        while (words >> word)
        {
            size_t eq = word.find('=');
            if (eq == std::string::npos)
            {
                record["index"] = word;
            }
            else
            {
                record[word.substr(0, eq)] = word.substr(eq + 1);
            }
        }
        records.push_back(record);
    }
    return records;
}

// A text as the probe prints it: quoted, bytes outside 0x21-0x7E, the
// quote and the backslash escaped as \xNN.
inline std::string ProbeQuoted(const std::string &text)
{
    std::string out = "\"";
    char escaped[8];
    for (unsigned char c : text)
    {
        if (c < 0x21 || c > 0x7E || c == '"' || c == '\\')
        {
            snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A fixed-size INQUIRY text as a device returns it: padded with blanks.
inline std::string Padded(const std::string &text, size_t width)
{
    std::string out = text;
    out.resize(width, ' ');
    return out;
}

inline std::string Hex(unsigned long long value, int digits)
{
    char text[24];
    snprintf(text, sizeof text, "0x%0*llx", digits, value);
    return text;
}

inline unsigned long long RecordNumber(const ProbeRecord &record, const std::string &key)
{
    auto it = record.find(key);
    return it == record.end() ? ~0ull : std::stoull(it->second, nullptr, 0);
}

#endif
