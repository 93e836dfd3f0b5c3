// The layers' include rules, checked on the sources themselves. The build
// gives each layer only the header folders below it; this test also catches
// an include the build's paths would let through (a relative path, a
// system-style include of a project header) and a folder added to a
// target's paths by mistake.
//
// Test tools and tests are not scanned: they may reach a layer's internals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = KELDRU_SOURCE_DIR;

struct LayerRule
{
    const char *name;
    std::vector<std::string> sources;         // folders scanned, with their subfolders
    std::vector<std::string> allowedFolders;  // headers anywhere below these
    std::vector<std::string> allowedHeaders;  // single headers of other folders
};

const LayerRule kRules[] = {
    {"controller library", {"qevlib2"}, {"qevlib2", "mpi", "driver"},
     {"src/include/mytypes.h", "src/include/keldru_endian.h"}},
    {"simulator", {"sim"}, {"sim", "mpi", "driver"}, {}},
    {"driver interface", {"driver"}, {"driver", "mpi"}, {}},
    {"MPI declarations", {"mpi"}, {"mpi"}, {}},
    {"front end and command layer", {"src"}, {"src/include", "src/pal/include", "src/command", "mpi"},
     {"qevlib2/QevLib2.h"}},
    {"monitoring report", {"report"}, {"report", "mpi"},
     {"qevlib2/QevLib2.h", "src/include/mytypes.h", "src/command/AdapterLabels.h", "src/command/VolumeLabels.h",
      "src/command/Walk.h", "src/command/VolumeWalk.h", "src/command/HotSpareWalk.h", "src/command/DeviceWalk.h",
      "src/command/EnclosureWalk.h", "src/command/DeviceFacts.h", "src/command/BootMatch.h",
      "src/pal/include/palmpi.h", "capture/Anonymize.h"}},
};

// The project's folders that hold headers anyone could include.
const char *const kHeaderFolders[] = {"mpi", "driver", "qevlib2", "src", "sim", "report", "capture", "tests"};

bool IsSource(const fs::path &p)
{
    const std::string ext = p.extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".hpp";
}

std::string Relative(const fs::path &p)
{
    return fs::path(p).lexically_normal().lexically_relative(kRoot).generic_string();
}

bool Below(const std::string &path, const std::string &folder)
{
    return path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// Every project header, by file name.
std::multimap<std::string, std::string> HeaderIndex()
{
    std::multimap<std::string, std::string> index;
    for (const char *folder : kHeaderFolders)
    {
        if (!fs::is_directory(kRoot / folder))
        {
            continue;
        }
        for (const auto &entry : fs::recursive_directory_iterator(kRoot / folder))
        {
            if (entry.is_regular_file() && IsSource(entry.path()) && entry.path().extension() != ".cpp")
            {
                index.emplace(entry.path().filename().string(), Relative(entry.path()));
            }
        }
    }
    return index;
}

bool Allowed(const LayerRule &rule, const std::string &header)
{
    for (const std::string &folder : rule.allowedFolders)
    {
        if (Below(header, folder))
        {
            return true;
        }
    }
    return std::find(rule.allowedHeaders.begin(), rule.allowedHeaders.end(), header) !=
           rule.allowedHeaders.end();
}

// The project headers an include may name: the file beside the including
// one (quoted form only), else every project header of that file name.
std::vector<std::string> Candidates(const fs::path &includer, bool quoted, const std::string &name,
                                    const std::multimap<std::string, std::string> &index)
{
    if (quoted && fs::is_regular_file(includer.parent_path() / name))
    {
        return {Relative(includer.parent_path() / name)};
    }
    std::vector<std::string> found;
    auto range = index.equal_range(fs::path(name).filename().string());
    for (auto it = range.first; it != range.second; ++it)
    {
        found.push_back(it->second);
    }
    return found;
}

// One line per include of the layer's sources that leaves the layer's
// folders, as FILE:LINE: #include ... -> the header it reaches.
std::vector<std::string> Violations(const LayerRule &rule, size_t *scanned)
{
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const auto index = HeaderIndex();
    std::vector<std::string> violations;
    *scanned = 0;
    for (const std::string &folder : rule.sources)
    {
        for (const auto &entry : fs::recursive_directory_iterator(kRoot / folder))
        {
            if (!entry.is_regular_file() || !IsSource(entry.path()))
            {
                continue;
            }
            ++*scanned;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
            {
                std::smatch m;
                if (!std::regex_search(line, m, kInclude))
                {
                    continue;
                }
                const bool quoted = m[1] == "\"";
                const std::vector<std::string> candidates =
                    Candidates(entry.path(), quoted, m[2], index);
                const std::string where = Relative(entry.path()) + ":" + std::to_string(number) + ": " + line;
                if (candidates.empty())
                {
                    // A system header; a quoted include must name one of ours.
                    if (quoted)
                    {
                        violations.push_back(where + " -> no header of the project");
                    }
                    continue;
                }
                if (std::none_of(candidates.begin(), candidates.end(),
                                 [&](const std::string &h) { return Allowed(rule, h); }))
                {
                    violations.push_back(where + " -> " + candidates.front());
                }
            }
        }
    }
    return violations;
}

// Test names and failure messages show the layer by its name.
void PrintTo(const LayerRule &rule, std::ostream *os)
{
    *os << rule.name;
}

class IncludeLayers : public ::testing::TestWithParam<LayerRule>
{
};

TEST_P(IncludeLayers, SourcesIncludeOnlyTheirOwnAndTheLayersBelow)
{
    const LayerRule &rule = GetParam();
    size_t scanned = 0;
    const std::vector<std::string> violations = Violations(rule, &scanned);
    // A moved folder must not leave the rule checking nothing.
    EXPECT_GT(scanned, 0u) << rule.name << ": no sources found below " << kRoot;
    std::string report;
    for (const std::string &v : violations)
    {
        report += "  " + v + "\n";
    }
    EXPECT_TRUE(violations.empty()) << rule.name << " includes outside its layers:\n" << report;
}

INSTANTIATE_TEST_SUITE_P(Layers, IncludeLayers, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<LayerRule> &info) {
                             std::string name = info.param.name;
                             std::replace_if(name.begin(), name.end(),
                                             [](char c) { return !isalnum((unsigned char)c); }, '_');
                             return name;
                         });

}  // namespace
