// The JSON form of fault rules, as the state's "faults" list holds them
// and as `qevsim fault add` takes them. The schema is in sim/README.md.
#ifndef QEVSIM_FAULTS_JSON_H
#define QEVSIM_FAULTS_JSON_H

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FaultRule.h"

namespace qevsim {

// Reads one rule; `path` names it in errors ("faults[2]"). On failure
// returns false with one line naming the field and the fault.
bool FaultRuleFromJson(const nlohmann::json &j, const std::string &path, FaultRule *rule,
                       std::string *error);

// Reads the list of rules at `path`.
bool FaultsFromJson(const nlohmann::json &j, const std::string &path, std::vector<FaultRule> *rules,
                    std::string *error);

// The complete form of a rule: every field it sets, its window and count.
nlohmann::ordered_json FaultRuleToJson(const FaultRule &rule);
nlohmann::ordered_json FaultsToJson(const std::vector<FaultRule> &rules);

}  // namespace qevsim

#endif
