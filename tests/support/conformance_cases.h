// Test support for the runs over the conformance suite: the cases of a
// directory, a pool of threads that runs them, and the expected-failures
// lists (one case per line, then its reason; '#' starts a comment).
#pragma once
#include <algorithm>
#include <cctype>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

struct ConformanceCase {
    std::string name;  // tcN.vhd
    std::string path;
    int kind;          // what the caller makes of it
};

inline std::vector<ConformanceCase> conformance_cases_in(const std::filesystem::path& dir, int kind) {
    std::vector<ConformanceCase> cases;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".vhd")
            cases.push_back({entry.path().filename().string(), entry.path().string(), kind});
    std::sort(cases.begin(), cases.end(),
              [](const ConformanceCase& a, const ConformanceCase& b) { return a.name < b.name; });
    return cases;
}

// Runs `run` on every case on a few threads; each run must keep to its own
// scratch directory.
template <typename Outcome>
std::vector<Outcome> run_conformance_cases(const std::vector<ConformanceCase>& cases,
                                           const std::function<Outcome(const ConformanceCase&)>& run) {
    std::vector<Outcome> outcomes(cases.size());
    std::atomic<size_t> next{0};
    unsigned n = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < n; ++i)
        workers.emplace_back([&] {
            for (size_t k = next++; k < cases.size(); k = next++) outcomes[k] = run(cases[k]);
        });
    for (auto& w : workers) w.join();
    return outcomes;
}

// tcN.vhd -> reason.
inline std::map<std::string, std::string> read_expected_failures(const std::string& path) {
    std::map<std::string, std::string> list;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, reason;
        fields >> name;
        std::getline(fields, reason);
        reason.erase(0, reason.find_first_not_of(" \t"));
        if (!name.empty()) list[name] = reason;
    }
    return list;
}

// The name of the last configuration the source declares of `entity`
// (compared without case), or "" when it declares none. A case that has one
// is run from it: its architecture may leave instances for the
// configuration to bind, which only elaboration through it does.
inline std::string last_configuration_of(const std::string& source, const std::string& entity) {
    static const std::regex configuration_head(R"(^\s*configuration\s+(\w+)\s+of\s+(\w+)\s+is\b)",
                                               std::regex::icase);
    auto lower = [](std::string t) {
        for (char& ch : t) ch = (char)std::tolower((unsigned char)ch);
        return t;
    };
    std::string found;
    std::istringstream lines(source);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line))
        if (std::regex_search(line, m, configuration_head) && lower(m[2]) == lower(entity)) found = m[1];
    return found;
}
