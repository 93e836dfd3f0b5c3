// Reading the simulator's JSON texts (a state, a fault rule given on the
// command line) into documents, with one line naming where a text that
// cannot be read goes wrong.
#ifndef QEVSIM_JSON_TEXT_H
#define QEVSIM_JSON_TEXT_H

#include <string>

#include <nlohmann/json.hpp>

namespace qevsim {

// Parses `text` into `doc`. A text that is not JSON is refused with "not
// valid JSON: " and the parser's account of the fault; a number too large
// for any field (one of 400 digits, say) with the path of the field that
// holds it, as the schema names fields: "adapters[0].disks: value out of
// range". Never throws.
bool ParseJsonText(const std::string &text, nlohmann::json *doc, std::string *error);

}  // namespace qevsim

#endif
