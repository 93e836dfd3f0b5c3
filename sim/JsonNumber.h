// A whole number in the simulator's JSON files (the state and its fault
// rules): a JSON number not below 0, or a text in C notation such as
// "0x1f", as a hand-written file may give either.
#ifndef QEVSIM_JSON_NUMBER_H
#define QEVSIM_JSON_NUMBER_H

#include <string>

#include <nlohmann/json.hpp>

#include "Text.h"

namespace qevsim {

// The number `v` holds; otherwise throws the reader's own Error with one
// line naming the field at `path` and the fault. The range is the caller's.
template <typename Error>
unsigned long long JsonNumber(const nlohmann::json &v, const std::string &path)
{
    unsigned long long value = 0;
    if (v.is_number_unsigned())
    {
        value = v.get<unsigned long long>();
    }
    else if (v.is_number_integer())
    {
        throw Error(path + ": expected a number not below 0");
    }
    else if (v.is_number_float() && v.get<double>() >= 18446744073709551616.0)
    {
        // A whole number too large for 64 bits reads as a floating one.
        throw Error(path + ": value out of range");
    }
    else if (v.is_string())
    {
        std::string text = v.get<std::string>();
        if (!ParseNumber(text, &value))
        {
            throw Error(path + ": \"" + text + "\" is not a number");
        }
    }
    else
    {
        throw Error(path + ": expected a number");
    }
    return value;
}

}  // namespace qevsim

#endif
