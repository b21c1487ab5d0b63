// The conformance suite simulated end to end, as a user runs it: every valid
// case goes through the analyzer, the elaborator (top: the last
// configuration of the entity of the file's last architecture, else that
// entity), the code generator and the batch simulator
// (`kv 1000ms`) and passes when the simulator exits 0 and prints no
// "FAILED TEST"; every case meant to fail at run time must get as far as the
// simulator and be stopped there with exit code 1 before it prints its
// "FAILED TEST". A case stops at the first stage that fails. The cases that
// open the suite's iofile.NN data files run one after another in one folder,
// in case-number order, so that a writer runs before its readers.
//
// Cases known to fail are listed with the stage and its first message in
// conformance_sim_expected_failures.txt. The test fails on an unlisted
// failure, on a listed case that now passes and on a listed case that now
// fails at an earlier stage than its reason names, so the list only shrinks.
// To remake the list from the current results, run the test with
// KV_CONFORMANCE_SIM_WRITE set to the list's path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "conformance_cases.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const int compile_timeout_seconds = 120;
const int simulate_timeout_seconds = 300;

enum Kind { compliant = 0, run_time_failure = 1 };

// The stages in the order a case goes through them.
const std::vector<std::string> stages = {"velmor", "brisken", "tavex", "kv"};

const fs::path suite_root = fs::path(SHARED_DIR) / "conformance" / "vests" / "billowitch";

struct Outcome {
    bool passed = false;
    bool crashed = false;  // a tool ended by a signal or by the time limit
    std::string reason;    // "stage: first message" when it did not pass
};

// The entity of the last architecture the source declares.
std::string top_entity(const std::string& source) {
    static const std::regex head(R"(\barchitecture\s+\w+\s+of\s+(\w+)\s+is\b)", std::regex::icase);
    std::string name;
    for (std::sregex_iterator m(source.begin(), source.end(), head), end; m != end; ++m) name = (*m)[1];
    return name;
}

// The unit the elaborator starts from.
std::string top_unit(const std::string& source) {
    std::string entity = top_entity(source);
    std::string configuration = last_configuration_of(source, entity);
    return configuration.empty() ? entity : configuration;
}

// What a tool that failed said first: the text of its first "Error " line,
// else its last line that is not blank.
std::string first_message(const std::string& out) {
    std::string last;
    for (const std::string& line : lines_of(out)) {
        size_t at = line.find("Error ");
        if (at != std::string::npos) return line.substr(at + 6);
        if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
    }
    return last;
}

std::string failure_of(const std::string& stage, const RunResult& r) {
    // A hang names its processor time, state and the machine's load, so a
    // starved run can be told from a program that loops.
    std::string end = abnormal_end(r);
    if (!end.empty()) return stage + ": " + end;
    return stage + ": " + first_message(r.out + r.err);
}

// The data files of the suite that a case opens by name.
void copy_data_files(const std::string& source, const ScratchDir& scratch) {
    fs::path data = suite_root / "compliant" / "iofiles";
    if (!fs::is_directory(data)) return;
    for (const auto& entry : fs::directory_iterator(data)) {
        std::string name = entry.path().filename().string();
        if (source.find("\"" + name + "\"") != std::string::npos) scratch.write(name, read_file(entry.path().string()));
    }
}

// Cases that open the suite's iofile.NN files pass data to each other: a
// writer makes the file that a later reader checks.
bool shares_data_files(const std::string& source) { return source.find("\"iofile.") != std::string::npos; }

// The order in which such cases run: by case number, and a writer named
// after its reader (tc713w for tc713) before that reader.
bool runs_before(const ConformanceCase& a, const ConformanceCase& b) {
    auto key = [](const std::string& name) {
        size_t digits = name.find_first_of("0123456789");
        size_t end = name.find_first_not_of("0123456789", digits);
        long number = digits == std::string::npos ? 0 : std::stol(name.substr(digits, end - digits));
        bool writer = end != std::string::npos && name[end] == 'w';
        return std::make_pair(number, writer ? 0 : 1);
    };
    return key(a.name) < key(b.name);
}

Outcome run_case_in(const ConformanceCase& c, const ScratchDir& scratch) {
    std::string source = read_file(c.path);
    scratch.write(c.name, source);
    // The outputs of the case before must not stand for this case's own.
    fs::remove(scratch.at("design.zq"));
    fs::remove(scratch.at("design.vx"));
    std::string object = fs::path(c.name).stem().string() + ".an";

    const std::vector<std::vector<std::string>> args = {
        {c.name}, {"design.zq", object, top_unit(source)}, {"design.zq", "design.vx"}, {"1000ms", "design.vx"}};
    const std::vector<std::string> outputs = {object, "design.zq", "design.vx", ""};
    Outcome o;
    for (size_t s = 0; s < stages.size(); ++s) {
        bool simulating = stages[s] == "kv";
        RunResult r = run_tool(tool_path(stages[s]), args[s], scratch.path(), {}, "",
                               simulating ? simulate_timeout_seconds : compile_timeout_seconds);
        o.crashed = r.timed_out || r.signal != 0;
        if (o.crashed) {
            o.reason = failure_of(stages[s], r);
            return o;
        }
        if (!simulating) {
            if (r.exit_code != 0 || !scratch.exists(outputs[s])) {
                o.reason = failure_of(stages[s], r);
                return o;
            }
            continue;
        }
        size_t failed_test = r.out.find("FAILED TEST");
        if (c.kind == run_time_failure) {
            // The case's own "FAILED TEST" assertion follows the statement that
            // must fail; a halt by that assertion is not the run-time error.
            o.passed = r.exit_code == 1 && failed_test == std::string::npos;
            if (!o.passed)
                o.reason = "kv: exit " + std::to_string(r.exit_code) +
                           (failed_test == std::string::npos ? "" : " after the case's FAILED TEST assertion") +
                           " where a run-time error was expected";
        } else if (r.exit_code != 0) {
            o.reason = failure_of("kv", r);
        } else if (failed_test != std::string::npos) {
            size_t begin = r.out.rfind('\n', failed_test) + 1;  // npos + 1 is 0
            o.reason = "kv: " + r.out.substr(begin, r.out.find('\n', failed_test) - begin);
        } else {
            o.passed = true;
        }
    }
    return o;
}

Outcome run_case(const ConformanceCase& c) {
    ScratchDir scratch;
    copy_data_files(read_file(c.path), scratch);
    return run_case_in(c, scratch);
}

// The cases that share data files, one after another in one folder that
// starts with the suite's data files they name.
std::vector<Outcome> run_in_one_folder(const std::vector<ConformanceCase>& cases) {
    ScratchDir scratch;
    for (const ConformanceCase& c : cases) copy_data_files(read_file(c.path), scratch);
    std::vector<Outcome> outcomes;
    for (const ConformanceCase& c : cases) outcomes.push_back(run_case_in(c, scratch));
    return outcomes;
}

// Every case: those that share data files in their order on a thread of
// their own, the others on the pool. The outcomes are in the cases' order.
std::vector<Outcome> run_all(const std::vector<ConformanceCase>& cases) {
    std::vector<size_t> sharing, apart;
    for (size_t i = 0; i < cases.size(); ++i)
        (shares_data_files(read_file(cases[i].path)) ? sharing : apart).push_back(i);
    std::stable_sort(sharing.begin(), sharing.end(),
                     [&](size_t a, size_t b) { return runs_before(cases[a], cases[b]); });
    auto pick = [&](const std::vector<size_t>& at) {
        std::vector<ConformanceCase> picked;
        for (size_t i : at) picked.push_back(cases[i]);
        return picked;
    };
    std::vector<Outcome> shared_outcomes;
    std::thread shared_run([&] { shared_outcomes = run_in_one_folder(pick(sharing)); });
    std::vector<Outcome> apart_outcomes = run_conformance_cases<Outcome>(pick(apart), run_case);
    shared_run.join();
    std::vector<Outcome> outcomes(cases.size());
    for (size_t k = 0; k < sharing.size(); ++k) outcomes[sharing[k]] = shared_outcomes[k];
    for (size_t k = 0; k < apart.size(); ++k) outcomes[apart[k]] = apart_outcomes[k];
    return outcomes;
}

// The position of the stage that a reason names, or the number of stages.
size_t stage_of(const std::string& reason) {
    std::string name = reason.substr(0, reason.find(':'));
    for (size_t s = 0; s < stages.size(); ++s)
        if (stages[s] == name) return s;
    return stages.size();
}

void write_list(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream list(path);
    list << "# Conformance cases that do not yet simulate as the suite expects, one per\n"
            "# line: case, then the stage that fails and its first message. A case stops\n"
            "# at its first failing stage. The simulation conformance test fails when a\n"
            "# listed case passes (remove it), when an unlisted case fails and when a\n"
            "# case fails at an earlier stage than listed, so this list only shrinks.\n"
            "# Remake it with KV_CONFORMANCE_SIM_WRITE set to this file's path.\n\n";
    for (const std::string& line : lines) list << line << "\n";
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (size_t i = 0; i < v.size() && i < 40; ++i) s += "\n  " + v[i];
    if (v.size() > 40) s += "\n  ... " + std::to_string(v.size() - 40) + " more";
    return s;
}

TEST(ConformanceSimTest, TopEntityIsTheOneOfTheLastArchitecture) {
    EXPECT_EQ(top_entity("entity a is end;\nARCHITECTURE x OF a IS begin end;\n"
                         "entity b is end;\narchitecture y of b is begin end;\nconfiguration c of a is end;\n"),
              "b");
    EXPECT_EQ(top_entity("Architecture Arch\n  Of  Ent_1 Is begin end;"), "Ent_1");
    EXPECT_EQ(top_entity("package p is end;"), "");
}

TEST(ConformanceSimTest, TopUnitIsTheLastConfigurationOfTheTopEntity) {
    const std::string two = "entity a is end;\narchitecture x of a is begin end;\n"
                            "configuration c1 of a is end;\nCONFIGURATION C2 Of A is end;\n"
                            "entity b is end;\nconfiguration cb of b is end;\n";
    EXPECT_EQ(top_unit(two), "C2");
    EXPECT_EQ(top_unit("entity a is end;\narchitecture x of a is begin end;\nconfiguration c of b is end;\n"), "a");
}

TEST(ConformanceSimTest, CasesSharingDataFilesRunByNumberWithTheWriterFirst) {
    std::vector<ConformanceCase> cases = {{"tc713.vhd", "", 0}, {"tc3185.vhd", "", 0}, {"tc713w.vhd", "", 0},
                                          {"tc555.vhd", "", 0}};
    std::sort(cases.begin(), cases.end(), runs_before);
    std::vector<std::string> names;
    for (const ConformanceCase& c : cases) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"tc555.vhd", "tc713w.vhd", "tc713.vhd", "tc3185.vhd"}));
    EXPECT_TRUE(shares_data_files("file f : ft open read_mode is \"iofile.02\";"));
    EXPECT_FALSE(shares_data_files("file f : text open read_mode is \"data.txt\";"));
}

TEST(ConformanceSimTest, FirstMessageIsTheFirstErrorElseTheLastLine) {
    EXPECT_EQ(first_message("Banner\nError C0034 : Internal error: expression\nError C0001 : x\n 1 error(s)\n"),
              "C0034 : Internal error: expression");
    EXPECT_EQ(first_message("Tessaron Batch Version 6.0\nS0005 : Could not open binary file.\n\n"),
              "S0005 : Could not open binary file.");
    EXPECT_EQ(first_message(""), "");
}

TEST(ConformanceSimTest, SuiteMatchesTheExpectedFailures) {
    std::vector<ConformanceCase> cases = conformance_cases_in(suite_root / "compliant", compliant);
    std::vector<ConformanceCase> run_time =
        conformance_cases_in(suite_root / "non_compliant" / "simulator_failure", run_time_failure);
    cases.insert(cases.end(), run_time.begin(), run_time.end());
    ASSERT_GT(cases.size(), 800u);

    std::vector<Outcome> outcomes = run_all(cases);
    const std::string list_path = std::string(TESTS_SOURCE_DIR) + "/conformance_sim/conformance_sim_expected_failures.txt";
    std::map<std::string, std::string> listed = read_expected_failures(list_path);

    std::vector<size_t> reached(stages.size() + 1, 0);
    size_t passed = 0;
    std::vector<std::string> failures, crashes, unexpected, now_passing, earlier;
    for (size_t i = 0; i < cases.size(); ++i) {
        const ConformanceCase& c = cases[i];
        const Outcome& o = outcomes[i];
        auto entry = listed.find(c.name);
        bool is_listed = entry != listed.end();
        if (o.passed) {
            ++passed;
            if (is_listed) now_passing.push_back(c.name + ": now passes: remove it from the list");
            continue;
        }
        ++reached[stage_of(o.reason)];
        failures.push_back(c.name + "  " + o.reason);
        if (o.crashed) crashes.push_back(c.name + ": " + o.reason);
        if (!is_listed)
            unexpected.push_back(c.name + ": " + o.reason);
        else if (stage_of(o.reason) < stage_of(entry->second))
            earlier.push_back(c.name + ": " + o.reason + " (listed: " + entry->second + ")");
    }
    std::cout << "cases passed: " << passed << " / " << cases.size() << "\n";
    for (size_t s = 0; s < stages.size(); ++s) std::cout << "failed at " << stages[s] << ": " << reached[s] << "\n";
    std::cout << "crashes or hangs: " << crashes.size() << joined(crashes) << "\n"
              << "listed as expected failures: " << listed.size() << "\n";

    if (const char* write_to = std::getenv("KV_CONFORMANCE_SIM_WRITE")) {
        write_list(write_to, failures);
        std::cout << "wrote " << failures.size() << " expected failures to " << write_to << "\n";
        return;
    }
    EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " unexpected failures:" << joined(unexpected);
    EXPECT_TRUE(now_passing.empty()) << now_passing.size() << " listed cases pass:" << joined(now_passing);
    EXPECT_TRUE(earlier.empty()) << earlier.size() << " cases fail at an earlier stage than listed:" << joined(earlier);
}

}  // namespace
