// Configuration declarations, end to end: a configuration named as the top
// unit of brisken chooses the architectures of the instances (nested block
// configurations and bindings through another configuration included),
// incremental bindings refine the architecture's own specifications, and
// the bindings that cannot be applied are reported with the configuration
// named in front.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

class Configurations : public ::testing::Test {
protected:
    ScratchDir dir;

    void analyse(const std::string& name) {
        dir.write(name, read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/configurations/" + name));
        RunResult r = run_tool(tool_path("velmor"), {"-Owork.lib", name}, dir.path());
        ASSERT_EQ(r.exit_code, 0) << r.out;
    }
    RunResult elaborate(const std::string& object, const std::string& top) {
        return run_tool(tool_path("brisken"), {top + ".zq", object, top}, dir.path());
    }
    // The block lines of the design, each followed by the first statement
    // of the instance's architecture, without file positions.
    std::vector<std::string> instances(const std::string& design) {
        RunResult r = run_tool(tool_path("zqdump"), {design}, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::vector<std::string> lines = lines_of(r.out), out;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(" block=") == std::string::npos) continue;
            out.push_back(without_position(lines[i]));
            if (i + 1 < lines.size() && lines[i + 1].find(" block=") == std::string::npos)
                out.push_back(without_position(lines[i + 1]));
        }
        return out;
    }
    static std::string without_position(const std::string& line) {
        size_t start = line.find(' ', line.find_first_not_of(' '));
        size_t end = start == std::string::npos ? start : line.find(' ', start + 1);
        if (end == std::string::npos) return line;
        return line.substr(0, start) + line.substr(end);
    }
};

// What the two architectures of the cell put first: fast copies its input,
// slow inverts it.
const std::string fast = "cond_assign target=y options=0 reject=- waveforms=[[a@-] when -]";
const std::string slow = "cond_assign target=y options=0 reject=- waveforms=[[(op7 a -)@-] when -]";

std::string indent(int depth, const std::string& text) { return std::string(2 * depth, ' ') + text; }

// What follows the loading of the object file in the elaborator's output:
// the messages and the summary.
std::vector<std::string> after_loading(const RunResult& r, const std::string& object) {
    std::vector<std::string> lines = lines_of(r.out), rest;
    auto loaded = std::find(lines.begin(), lines.end(), "loading " + object);
    if (loaded != lines.end()) rest.assign(loaded + 1, lines.end());
    return rest;
}

}  // namespace

// `for all` binds the top's instances to the slow architecture; the
// internal block's own configuration binds its instance to the fast one
// with a generic of the configuration's; the instance keeps the actual of
// its instantiation and the component's default for the other generic.
TEST_F(Configurations, TopConfigurationWithNestedBlockConfiguration) {
    analyse("cfg_design.vhd");
    RunResult r = elaborate("cfg_design.an", "cfg_top");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("Design elaboration:\nloading cfg_design.an\ndone\n"), std::string::npos) << r.out;
    EXPECT_EQ(instances("cfg_top.zq"),
              (std::vector<std::string>{indent(1, "block block=u2 instance=u2 generics=[#7 #5]"), indent(2, slow),
                                        indent(1, "block block=u1 instance=u1 generics=[#4 #5]"), indent(2, slow),
                                        indent(1, "block block=inner instance=-"),
                                        indent(2, "block block=u3 instance=u3 generics=[open #9]"),
                                        indent(3, fast)}));
}

// Instances named one by one, one of them with a block configuration of its
// architecture, another bound through a configuration of the cell; an
// instance the configuration does not name keeps its default binding (the
// most recent architecture, slow).
TEST_F(Configurations, InstanceListsAndBindingsThroughAConfiguration) {
    analyse("cfg_design.vhd");
    struct expected {
        const char* top;
        std::string u2, u1, u3;
    };
    for (const expected& e : {expected{"cfg_list", slow, fast, slow}, expected{"cfg_by_configuration", fast, slow, slow}}) {
        RunResult r = elaborate("cfg_design.an", e.top);
        EXPECT_EQ(r.exit_code, 0) << e.top << "\n" << r.out;
        std::vector<std::string> got = instances(std::string(e.top) + ".zq");
        ASSERT_EQ(got.size(), 7u) << e.top;  // u2, u1, the block inner and u3 in it
        EXPECT_EQ(got[1], indent(2, e.u2)) << e.top;
        EXPECT_EQ(got[3], indent(2, e.u1)) << e.top;
        EXPECT_EQ(got[6], indent(3, e.u3)) << e.top;
    }
}

// An incremental binding replaces the generics it names and keeps the
// others; rebinding a port the primary binding left open is accepted.
TEST_F(Configurations, IncrementalBinding) {
    analyse("cfg_errors.vhd");
    RunResult generics = elaborate("cfg_errors.an", "incremental_generics");
    EXPECT_EQ(generics.exit_code, 0) << generics.out;
    std::vector<std::string> got = instances("incremental_generics.zq");
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], indent(1, "block block=u2 instance=u2 generics=[#3 #8]"));
    EXPECT_EQ(got[2], indent(1, "block block=u1 instance=u1 generics=[#3 #8]"));

    RunResult port = elaborate("cfg_errors.an", "incremental_open_port");
    EXPECT_EQ(port.exit_code, 0) << port.out;
    EXPECT_TRUE(dir.exists("incremental_open_port.zq"));
}

// Bindings the elaborator rejects: each message carries the configuration
// (and, for an instance, its place) in front; the run fails and writes no
// design file.
TEST_F(Configurations, BindingErrors) {
    analyse("cfg_errors.vhd");
    struct failure {
        const char* top;
        std::vector<std::string> messages;
    };
    // A component configuration's messages carry the line of the first
    // instance it configures.
    auto at = [](int line, const std::string& configuration) {
        return "cfg_errors.an(" + std::to_string(line) + "): Configuration " + configuration + " : Error ";
    };
    const failure failures[] = {
        {"incremental_others", {at(36, "incremental_others") + "C0217 : Cannot apply incremental binding to others."}},
        {"incremental_partial",
         {at(36, "incremental_partial") + "C0216 : Cannot apply incremental binding to a partial primary binding."}},
        {"incremental_on_all",
         {at(49, "incremental_on_all") + "C0216 : Cannot apply incremental binding to a partial primary binding."}},
        {"incremental_bound_port",
         {at(36, "incremental_bound_port") + "C0220 : Formal port a cannot be rebound in incremental binding of gate."}},
        {"incremental_unknown_generic",
         {at(36, "incremental_unknown_generic") + "C0218 : depth is not a formal of component gate."}},
        {"incremental_too_many",
         {at(36, "incremental_too_many") +
          "C0219 : binding indication contains more actuals then formals in component gate."}},
        // The item after one that configured a nested unit keeps its place.
        {"after_nested", {at(154, "after_nested") + "C0218 : depth is not a formal of component gate."}},
        {"port_not_routed",
         {"cfg_errors.an(60): Configuration port_not_routed : Error C0135 : Actual 2 could not be associated in "
          "configuration specification."}},
        {"input_left_open",
         {"cfg_errors.an(60): Configuration input_left_open : Error C0135 : Actual 1 could not be associated in "
          "configuration specification.",
          "cfg_errors.an(60): Configuration input_left_open : Error C0052 : Open ports of mode IN must have default "
          "expressions."}},
        {"generic_left_open",
         {"cfg_errors.an(60): Configuration generic_left_open : Error C0055 : Formal generics without default "
          "expressions were left open."}},
    };
    for (const failure& f : failures) {
        RunResult r = elaborate("cfg_errors.an", f.top);
        EXPECT_EQ(r.exit_code, 1) << f.top;
        std::vector<std::string> expected = f.messages;
        expected.push_back("There were errors, elaboration failed.");
        EXPECT_EQ(after_loading(r, "cfg_errors.an"), expected) << f.top << "\n" << r.out;
        EXPECT_FALSE(dir.exists(std::string(f.top) + ".zq")) << f.top;
    }
}

// A default binding may leave a generic without default open: the
// architecture analyses, a configuration declaration can supply the
// generic, and where none does it is reported once, by the configuration
// that routed the instance's maps or else by the check of the default
// binding naming the instance, and no design file is written.
TEST_F(Configurations, GenericsADefaultBindingLeavesOpen) {
    analyse("open_generics.vhd");
    RunResult supplied = elaborate("open_generics.an", "open_supplied");
    EXPECT_EQ(supplied.exit_code, 0) << supplied.out;
    EXPECT_EQ(instances("open_supplied.zq"), (std::vector<std::string>{indent(1, "block block=u1 instance=u1 generics=[#6 open]")}));

    const std::string left_open = "Error C0055 : Formal generics without default expressions were left open";
    const struct {
        const char* top;
        std::string message;
    } failures[] = {
        {"holder", "open_generics.an(19) : " + left_open + " (instance u1)."},
        {"open_kept", "open_generics.an(19): Configuration open_kept : " + left_open + "."},
    };
    for (const auto& f : failures) {
        RunResult r = elaborate("open_generics.an", f.top);
        EXPECT_EQ(r.exit_code, 1) << f.top;
        EXPECT_EQ(after_loading(r, "open_generics.an"),
                  (std::vector<std::string>{f.message, "There were errors, elaboration failed."}))
            << f.top << "\n" << r.out;
        EXPECT_FALSE(dir.exists(std::string(f.top) + ".zq")) << f.top;
    }
}

// An index of a block configuration given by a generic of the instance
// whose architecture it configures: a flattened instance leaves no generic
// to take its value from, so the index is an error at the instance rather
// than a binding silently dropped (without -fn the regress case
// split_iter_instance runs it).
TEST_F(Configurations, IterationIndexByGenericOfAFlattenedInstance) {
    for (const char* name : {"iter_leaf.vhd", "iter_top.vhd", "iter_itop.vhd", "iter_icfg.vhd"}) {
        dir.write(name, read_file(std::string(TESTS_SOURCE_DIR) + "/regress/split/" + name));
        ASSERT_EQ(run_tool(tool_path("velmor"), {"-Owork.lib", name}, dir.path()).exit_code, 0) << name;
    }
    RunResult r = run_tool(tool_path("brisken"), {"-fn", "iter_icfg.zq", "iter_icfg.an", "iter_icfg"}, dir.path());
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_EQ(after_loading(r, dir.at("iter_leaf")),
              (std::vector<std::string>{
                  dir.at("iter_top.vhd") + "(12): Error C0062 : An index specification must have a constant bounded range",
                  "1 error(s)"}))
        << r.out;
    EXPECT_FALSE(dir.exists("iter_icfg.zq"));
}
