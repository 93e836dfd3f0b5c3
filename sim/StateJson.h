// The state file's JSON form: parsing with defaults, and the full form the
// simulator writes back. The schema is described in sim/README.md.
#ifndef QEVSIM_STATE_JSON_H
#define QEVSIM_STATE_JSON_H

#include <string>

#include <nlohmann/json.hpp>

#include "Model.h"

namespace qevsim {

// Builds a model from a state or topology document. Everything a topology
// leaves out gets its default; handles, physical disk numbers and targets
// not given are allocated. On failure returns false with one line naming
// the field and the fault.
bool ModelFromJson(const nlohmann::json &doc, Model *model, std::string *error);

// The complete document: every field, so the file shows the whole state.
nlohmann::ordered_json ModelToJson(const Model &model);

// Parses text (a state file's contents) into a model.
bool ModelFromText(const std::string &text, Model *model, std::string *error);
std::string ModelToText(const Model &model);

// The table sim/README.md gives of the fields of the state ("state"), of
// an adapter ("adapters", with the field lists of its flat sections) or of
// a record of the list with that key ("enclosures", "disks", "expanders",
// "volumes", "members" (of a volume, and hot spares), "operation" (of a
// volume), "log"): each field, its default and its meaning, from the rows
// the reader and the writer follow; empty for any other key.
std::string RecordFieldsTable(const std::string &key);

}  // namespace qevsim

#endif
