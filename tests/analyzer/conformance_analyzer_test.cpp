// The analyzer over the conformance suite, run as a user runs it: every
// compliant case analyses without error, every case meant to fail analysis is
// rejected with an error line and exit code 1 and leaves no object file, and
// no case crashes or hangs. Cases whose result is known to differ are listed
// with the reason in conformance_expected_failures.txt; the test fails on any
// other result, including a listed case that now passes, so that the list
// only shrinks. A crash fails the test unless its case is listed with a
// reason that begins with "crash:"; crashes are counted in the summary either
// way. An internal error ("C0034 : Internal error") is a fault of the
// analyzer, never a rejection: it fails the test whether the case is listed
// or not. A listed reason that names a message code ("C0094") must match the
// code of the case's first error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "conformance_cases.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const int case_timeout_seconds = 60;

enum class Kind { compliant, analyzer_failure };

using Case = ConformanceCase;

struct Outcome {
    bool as_expected = false;  // analysed (compliant) or rejected cleanly (analyzer_failure)
    bool crashed = false;      // ended by a signal or by the time limit
    bool internal = false;     // ended on an internal error
    std::string first_code;    // message code of the first error line, if any
    std::string detail;        // why it is not as expected
};

std::vector<Case> cases_in(const fs::path& dir, Kind kind) { return conformance_cases_in(dir, (int)kind); }

// "file(line): Error ..." or "file(line): Constraint ..." as the analyzer
// prints an error (a constraint message is a counted error too).
bool is_error_line(const std::string& line) {
    size_t open = line.find('(');
    size_t close = line.find("): Error ");
    if (close == std::string::npos) close = line.find("): Constraint ");
    return open != std::string::npos && close != std::string::npos && open < close;
}

std::string first_error(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (is_error_line(line)) return line;
    return "";
}

// The first message code ("C0039") in a text, or "" when it names none.
std::string first_code_in(const std::string& text) {
    static const std::regex code("C[0-9]{4}");
    std::smatch m;
    return std::regex_search(text, m, code) ? m.str() : "";
}

// The message code of an error line: the code after " Error " or
// " Constraint ", not one that the file name happens to hold.
std::string error_code(const std::string& line) {
    size_t at = line.find("): ");
    return at == std::string::npos ? "" : first_code_in(line.substr(at));
}

// The internal-error line, in any of the spellings the messages use
// ("C0034 : Internal error", "C0034: Internal error", "C0034 :Internal
// error"), or "".
std::string internal_error(const std::vector<std::string>& lines) {
    static const std::regex internal("C0034 ?: ?Internal error");
    for (const std::string& line : lines)
        if (std::regex_search(line, internal)) return line;
    return "";
}

Outcome run_case(const Case& c) {
    ScratchDir scratch;
    scratch.write(c.name, read_file(c.path));
    RunResult r = run_tool(tool_path("velmor"), {c.name}, scratch.path(), {}, "", case_timeout_seconds);
    Outcome o;
    if (r.timed_out || r.signal != 0) {
        o.crashed = true;
        o.detail = abnormal_end(r);
        return o;
    }
    std::vector<std::string> lines = lines_of(r.out);
    std::string error = first_error(lines);
    o.first_code = error_code(error);
    std::string object = fs::path(c.name).stem().string() + ".an";
    bool object_left = scratch.exists(object);
    std::string internal = internal_error(lines);
    if (!internal.empty()) {
        o.internal = true;
        o.detail = "exit " + std::to_string(r.exit_code) + ": " + internal;
        return o;
    }
    if (c.kind == (int)Kind::compliant) {
        o.as_expected = r.exit_code == 0 && error.empty() && object_left;
        if (!o.as_expected)
            o.detail = "exit " + std::to_string(r.exit_code) + (error.empty() ? "" : ": " + error) +
                       (object_left ? "" : " (no object file)");
    } else {
        o.as_expected = r.exit_code == 1 && !error.empty() && !object_left;
        if (!o.as_expected)
            o.detail = "exit " + std::to_string(r.exit_code) + (error.empty() ? ", no error line" : "") +
                       (object_left ? ", object file left" : "");
    }
    return o;
}

TEST(ConformanceAnalyzerTest, SuiteMatchesTheExpectedFailures) {
    fs::path root = fs::path(SHARED_DIR) / "conformance" / "vests" / "billowitch";
    std::vector<Case> cases = cases_in(root / "compliant", Kind::compliant);
    size_t compliant_total = cases.size();
    std::vector<Case> failing = cases_in(root / "non_compliant" / "analyzer_failure", Kind::analyzer_failure);
    cases.insert(cases.end(), failing.begin(), failing.end());
    ASSERT_GT(compliant_total, 800u);
    ASSERT_GT(failing.size(), 700u);

    std::vector<Outcome> outcomes = run_conformance_cases<Outcome>(cases, run_case);
    std::map<std::string, std::string> listed =
        read_expected_failures(std::string(TESTS_SOURCE_DIR) + "/analyzer/conformance_expected_failures.txt");

    size_t analysed = 0, rejected = 0, crashes = 0;
    std::vector<std::string> unexpected, now_passing, crashed, internal, wrong_code, actual_failures;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        if (o.as_expected) ++(c.kind == (int)Kind::compliant ? analysed : rejected);
        bool is_listed = listed.count(c.name) != 0;
        if (o.crashed) {
            ++crashes;
            // A known crash stays visible in the figures; only one listed as
            // a crash (in a part of the analyzer owned elsewhere) is tolerated.
            if (!is_listed || listed[c.name].rfind("crash:", 0) != 0) crashed.push_back(c.name + ": " + o.detail);
        }
        if (o.internal) internal.push_back(c.name + ": " + o.detail);
        if (!o.as_expected) actual_failures.push_back(c.name + "  " + o.detail);
        if (!o.as_expected && !is_listed) unexpected.push_back(c.name + ": " + o.detail);
        if (!o.as_expected && is_listed && !o.internal && !o.crashed) {
            std::string listed_code = first_code_in(listed[c.name]);
            if (!listed_code.empty() && listed_code != o.first_code)
                wrong_code.push_back(c.name + ": listed with " + listed_code + ", first error is " +
                                     (o.first_code.empty() ? "none" : o.first_code));
        }
        if (o.as_expected && is_listed) now_passing.push_back(c.name + " (remove it from the list)");
    }

    std::cout << "compliant cases analysed: " << analysed << " / " << compliant_total << "\n"
              << "analyzer_failure cases rejected: " << rejected << " / " << failing.size() << "\n"
              << "crashes: " << crashes << "\n"
              << "internal errors: " << internal.size() << "\n"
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
    EXPECT_TRUE(crashed.empty()) << crashed.size() << " cases crashed or hung:" << joined(crashed);
    EXPECT_TRUE(internal.empty()) << internal.size() << " cases ended on an internal error:" << joined(internal);
    EXPECT_TRUE(wrong_code.empty()) << wrong_code.size() << " listed cases fail with another error:"
                                    << joined(wrong_code);
    EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " unexpected failures:" << joined(unexpected);
    EXPECT_TRUE(now_passing.empty()) << now_passing.size() << " listed cases now pass:" << joined(now_passing);
}

}  // namespace
