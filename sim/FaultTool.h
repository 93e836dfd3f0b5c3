// `qevsim fault`: adds, lists and clears the fault rules of a state file.
#ifndef QEVSIM_FAULT_TOOL_H
#define QEVSIM_FAULT_TOOL_H

#include <cstdio>
#include <string>
#include <vector>

namespace qevsim {

// Runs `qevsim fault WORDS...` on the state file under its lock:
//   add RULE          RULE is one JSON object, or words FIELD=VALUE
//   list              one line per rule: its index and its complete form
//   clear [INDEX...]  removes the given rules, or all of them
// Returns 0, or 2 with one line in *error. `list` writes to `out`.
int FaultCommand(const std::string &statePath, const std::vector<std::string> &words, FILE *out,
                 std::string *error);

}  // namespace qevsim

#endif
