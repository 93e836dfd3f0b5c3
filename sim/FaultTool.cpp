/*
 * Runs one fault subcommand as a locked read-modify-write of the state file: check the words, take
 * the lock, load the model, edit its list of rules, save, release. A single ok flag carries
 * failure through the steps, so the file is saved only when all of them succeeded. Rules are
 * addressed by their position in the list, which shifts when an earlier rule is removed.
 */
#include "FaultTool.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "FaultsJson.h"
#include "Model.h"
#include "StateFile.h"

using nlohmann::json;

namespace qevsim {

namespace {

// A rule from the command line: one JSON object, or FIELD=VALUE words
// whose values are texts (numbers in C notation are numbers to the rule)
// unless they are JSON objects or lists (sense, set).
bool RuleDocument(const std::vector<std::string> &words, json *doc, std::string *error)
{
    if (words.empty())
    {
        *error = "fault add needs a rule: a JSON object or FIELD=VALUE words";
        return false;
    }
    // Only a lone word starting with a brace is taken as a whole rule; several words are always
    // read as FIELD=VALUE.
    if (words.size() == 1 && !words[0].empty() && words[0][0] == '{')
    {
        *doc = json::parse(words[0], nullptr, false);
        if (doc->is_discarded())
        {
            *error = "fault add: the rule is not valid JSON";
            return false;
        }
        return true;
    }
    *doc = json::object();
    for (const std::string &word : words)
    {
        // Splits at the first equals sign, so a value may contain more of them; an empty value is
        // accepted, an empty name is not.
        size_t eq = word.find('=');
        if (eq == std::string::npos || eq == 0)
        {
            *error = "fault add: \"" + word + "\" is not FIELD=VALUE";
            return false;
        }
        std::string key = word.substr(0, eq);
        std::string value = word.substr(eq + 1);
        // Without this check a later word would silently overwrite an earlier one.
        if (doc->contains(key))
        {
            *error = "fault add: " + key + " given twice";
            return false;
        }
        if (!value.empty() && (value[0] == '{' || value[0] == '['))
        {
            // Exceptions are turned off for the parser, so bad input comes back as a discarded
            // value and is reported through *error.
            json v = json::parse(value, nullptr, false);
            if (v.is_discarded())
            {
                *error = "fault add: the value of " + key + " is not valid JSON";
                return false;
            }
            (*doc)[key] = v;
        }
        else
        {
            (*doc)[key] = value;
        }
    }
    return true;
}

bool Index(const std::string &word, size_t count, size_t *index, std::string *error)
{
    char *end = nullptr;
    errno = 0;
    unsigned long long value = strtoull(word.c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps the number, hence the separate test. errno catches
    // overflow, *end trailing characters, and with no rules even 0 is out of range.
    if (word.empty() || *end || errno || word[0] == '-' || value >= count)
    {
        *error = "fault clear: \"" + word + "\" is not the index of a rule (there are " +
                 std::to_string(count) + ")";
        return false;
    }
    *index = static_cast<size_t>(value);
    return true;
}

}  // namespace

int FaultCommand(const std::string &statePath, const std::vector<std::string> &words, FILE *out,
                 std::string *error)
{
    if (words.empty() || (words[0] != "add" && words[0] != "list" && words[0] != "clear"))
    {
        *error = "fault needs add, list or clear (see qevsim --help)";
        return 2;
    }
    std::vector<std::string> rest(words.begin() + 1, words.end());
    if (words[0] == "list" && !rest.empty())
    {
        *error = "fault list takes no operands";
        return 2;
    }
    // Taken before loading and held until after saving, so that another locked run cannot change
    // the file in between and have its change overwritten.
    int lock = LockState(statePath, error);
    if (lock < 0)
    {
        return 2;
    }
    Model model;
    bool ok = LoadState(statePath, &model, error);
    if (ok && words[0] == "list")
    {
        for (size_t i = 0; i < model.faults.size(); i++)
        {
            fprintf(out, "%zu %s\n", i, FaultRuleToJson(model.faults[i]).dump().c_str());
        }
        close(lock);
        return 0;
    }
    if (ok && words[0] == "add")
    {
        json doc;
        FaultRule rule;
        // The label names the position the new rule will get: with three rules present, messages
        // speak of faults[3].
        ok = RuleDocument(rest, &doc, error) &&
             FaultRuleFromJson(doc, "faults[" + std::to_string(model.faults.size()) + "]", &rule, error);
        if (ok)
        {
            model.faults.push_back(rule);
        }
    }
    else if (ok)
    {
        // A set removes repeated indexes and sorts them, both of which the erasing below depends
        // on.
        std::set<size_t> drop;
        for (const std::string &word : rest)
        {
            size_t index = 0;
            // All indexes are checked against the full list before anything is erased, so one bad
            // index leaves every rule in place.
            if (!Index(word, model.faults.size(), &index, error))
            {
                ok = false;
                break;
            }
            drop.insert(index);
        }
        if (ok && rest.empty())
        {
            model.faults.clear();
        }
        // Erases from the highest index down, because each erase shifts the rules behind it. For
        // indexes 1 and 3, rule 3 goes first and rule 1 is still where it was.
        for (auto it = drop.rbegin(); ok && it != drop.rend(); ++it)
        {
            model.faults.erase(model.faults.begin() + static_cast<long>(*it));
        }
    }
    ok = ok && SaveState(statePath, model, error);
    close(lock);
    return ok ? 0 : 2;
}

}  // namespace qevsim
