// The elaborator over the conformance suite, run as a user runs it: every
// valid case (and every case meant to fail only at run time) that the
// analyzer accepts elaborates from its top unit (the last configuration of
// its last entity, else that entity and its most recent architecture), and
// no case crashes or hangs. Cases whose result is
// known to differ are listed with the reason in
// conformance_elaborator_expected_failures.txt; the test fails on any other
// result, including a listed case that now elaborates, so that the list
// only shrinks. Cases the analyzer rejects are the analyzer's test's.
// Every design file written is read back by the code generator: whatever
// the elaborator writes, the code generator must read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "conformance_cases.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const int case_timeout_seconds = 120;

struct Outcome {
    bool analysed = false;
    bool elaborated = false;
    bool crashed = false;  // ended by a signal or by the time limit
    std::string detail;    // why it did not elaborate
    std::string unreadable;  // the code generator's complaint about the design file written
};

// The name of the last entity the source declares.
std::string last_entity(const std::string& source) {
    static const std::regex entity_head(R"(^\s*entity\s+(\w+)\s+is\b)", std::regex::icase);
    std::string name;
    std::istringstream lines(source);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line))
        if (std::regex_search(line, m, entity_head)) name = m[1];
    return name;
}

// The top unit of a case: the last configuration declared of its last
// entity, else that entity.
std::string top_unit(const std::string& source) {
    std::string entity = last_entity(source);
    std::string configuration = last_configuration_of(source, entity);
    return configuration.empty() ? entity : configuration;
}

// The first error line brisken printed, without the context in front.
std::string first_error(const std::string& out) {
    for (const std::string& line : lines_of(out)) {
        size_t at = line.find("Error ");
        if (at != std::string::npos) return line.substr(at);
    }
    return "";
}

Outcome run_case(const ConformanceCase& c) {
    ScratchDir scratch;
    std::string source = read_file(c.path);
    scratch.write(c.name, source);
    Outcome o;
    RunResult a = run_tool(tool_path("velmor"), {c.name}, scratch.path(), {}, "", case_timeout_seconds);
    std::string object = fs::path(c.name).stem().string() + ".an";
    if (a.exit_code != 0 || !scratch.exists(object)) return o;
    o.analysed = true;
    RunResult r = run_tool(tool_path("brisken"), {"out.zq", object, top_unit(source)}, scratch.path(), {}, "",
                           case_timeout_seconds);
    if (r.timed_out || r.signal != 0) {
        o.crashed = true;
        o.detail = abnormal_end(r);
        return o;
    }
    o.elaborated = r.exit_code == 0 && scratch.exists("out.zq");
    if (!o.elaborated) o.detail = "exit " + std::to_string(r.exit_code) + ": " + first_error(r.out);
    if (!o.elaborated) return o;
    RunResult g = run_tool(tool_path("tavex"), {"out.zq", "out.vx"}, scratch.path(), {}, "", case_timeout_seconds);
    if (g.out.find("C0179") != std::string::npos || g.signal != 0 || g.timed_out)
        o.unreadable = abnormal_end(g) + first_error(g.out);
    return o;
}

TEST(ConformanceElaboratorTest, SuiteMatchesTheExpectedFailures) {
    fs::path root = fs::path(SHARED_DIR) / "conformance" / "vests" / "billowitch";
    std::vector<ConformanceCase> cases = conformance_cases_in(root / "compliant", 0);
    std::vector<ConformanceCase> run_time = conformance_cases_in(root / "non_compliant" / "simulator_failure", 1);
    cases.insert(cases.end(), run_time.begin(), run_time.end());
    ASSERT_GT(cases.size(), 800u);

    std::vector<Outcome> outcomes = run_conformance_cases<Outcome>(cases, run_case);
    std::map<std::string, std::string> listed =
        read_expected_failures(std::string(TESTS_SOURCE_DIR) + "/elaborator/conformance_elaborator_expected_failures.txt");

    size_t analysed = 0, elaborated = 0, crashes = 0;
    std::vector<std::string> unexpected, now_passing, actual_failures, unreadable;
    for (size_t i = 0; i < cases.size(); ++i) {
        const ConformanceCase& c = cases[i];
        const Outcome& o = outcomes[i];
        if (!o.analysed) continue;
        ++analysed;
        if (o.elaborated) ++elaborated;
        if (o.crashed) ++crashes;
        if (!o.unreadable.empty()) unreadable.push_back(c.name + ": " + o.unreadable);
        bool is_listed = listed.count(c.name) != 0;
        if (!o.elaborated) actual_failures.push_back(c.name + "  " + o.detail);
        if (!o.elaborated && !is_listed) unexpected.push_back(c.name + ": " + o.detail);
        if (o.elaborated && is_listed) now_passing.push_back(c.name + " (remove it from the list)");
    }
    std::cout << "analysed cases elaborated: " << elaborated << " / " << analysed << "\n"
              << "crashes: " << crashes << "\n"
              << "listed as expected failures: " << listed.size() << "\n";

    // With KV_CONFORMANCE_LIST set, the actual failures are written there, as
    // a starting point for the list (reasons still to be given by hand).
    if (const char* out = std::getenv("KV_CONFORMANCE_LIST")) {
        std::ofstream list(out);
        for (const std::string& line : actual_failures) list << line << "\n";
    }
    auto joined = [](const std::vector<std::string>& v) {
        std::string s;
        for (size_t i = 0; i < v.size() && i < 40; ++i) s += "\n  " + v[i];
        if (v.size() > 40) s += "\n  ... " + std::to_string(v.size() - 40) + " more";
        return s;
    };
    EXPECT_EQ(crashes, 0u);
    EXPECT_TRUE(unreadable.empty()) << unreadable.size() << " design files the code generator cannot read:"
                                    << joined(unreadable);
    EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " unexpected failures:" << joined(unexpected);
    EXPECT_TRUE(now_passing.empty()) << now_passing.size() << " listed cases now elaborate:" << joined(now_passing);
}

}  // namespace
