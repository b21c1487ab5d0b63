// The elaborator's evaluator, end to end: constants whose values need the
// generics, shifts and rotations, function calls, 'IMAGE or 'VALUE are
// analysed, elaborated with brisken and read back with zqdump -v, which
// lists the constants each unit holds with their values. A constant the
// evaluator must leave alone is not in that list; a fault of the design
// stops the run with its message and leaves no design file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

class Evaluation : public ::testing::Test {
protected:
    ScratchDir dir;

    void analyse(const std::string& name) {
        dir.write(name, read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/evaluation/" + name));
        RunResult r = run_tool(tool_path("velmor"), {"-Owork.lib", name}, dir.path());
        ASSERT_EQ(r.exit_code, 0) << r.out;
    }
    RunResult elaborate(const std::string& object, const std::string& top) {
        return run_tool(tool_path("brisken"), {top + ".zq", object, top}, dir.path());
    }
    // name -> value of the constants zqdump -v lists for the architecture
    // (or for the unit of another kind, "unit entity").
    std::map<std::string, std::string> constants_of(const std::string& design,
                                                    const std::string& unit = "unit architecture") {
        RunResult r = run_tool(tool_path("zqdump"), {"-v", design}, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::map<std::string, std::string> found;
        bool in_architecture = false;
        for (const std::string& line : lines_of(r.out)) {
            if (line.rfind("unit ", 0) == 0) in_architecture = line.rfind(unit, 0) == 0;
            const std::string prefix = "  constant ";
            size_t eq = line.find(" = ");
            if (in_architecture && line.rfind(prefix, 0) == 0 && eq != std::string::npos)
                found[line.substr(prefix.size(), eq - prefix.size())] = line.substr(eq + 3);
        }
        return found;
    }
    std::map<std::string, std::string> elaborated_constants(const std::string& source, const std::string& top) {
        analyse(source);
        std::string object = source.substr(0, source.find('.')) + ".an";
        RunResult r = elaborate(object, top);
        EXPECT_EQ(r.exit_code, 0) << r.out;
        return constants_of(top + ".zq");
    }
};

struct expected_constant {
    const char* name;
    const char* value;  // null: left as it was, not a constant
};

void expect_constants(const std::map<std::string, std::string>& found, const std::vector<expected_constant>& table) {
    for (const expected_constant& e : table) {
        auto it = found.find(e.name);
        if (!e.value) {
            EXPECT_EQ(it, found.end()) << e.name << " should stay unevaluated, got " << it->second;
            continue;
        }
        ASSERT_NE(it, found.end()) << e.name << " was not made a constant";
        EXPECT_EQ(it->second, e.value) << e.name;
    }
}

}  // namespace

// Booleans that compare an operation's result with the value it must have:
// #1 means the operation computed the right value.
TEST_F(Evaluation, OperatorsOnGenericDependentValues) {
    expect_constants(elaborated_constants("operators.vhd", "operators"),
                     {{"sll_1", "#1"},          {"sra_1", "#1"},          {"sla_1", "#1"},
                      {"srl_2", "#1"},          {"rol_minus_1", "#1"},    {"ror_1", "#1"},
                      {"rol_5", "#1"},          {"sll_9", "#1"},          {"mod_pos_neg", "#-2"},
                      {"mod_neg_pos", "#2"},    {"rem_pos_neg", "#1"},    {"rem_neg_pos", "#-1"},
                      {"n_times_2", "#16"},     {"and_unequal", "#1"},    {"xnor_bits", "#1"},
                      {"str_less", "#1"},       {"str_greater", "#1"},    {"records_equal", "#1"},
                      {"records_differ", "#0"}, {"arrays_differ", "#0"},  {"index_high", "#7"},
                      {"index_length", "#8"},   {"image_int", "#1"},      {"element", "#1"},
                      {"to_real", "#4"}});
}

// Function bodies run on static arguments: branches, for loops in both
// directions and over null ranges, while loops with exit, next and exit with
// and without labels, case choices, recursion up to the frame limit,
// aggregates and default values. Calls that cannot be computed (too deep, a
// body that ends without a return, a signal or NOW read) leave their
// constant as it was, without a message.
TEST_F(Evaluation, StaticFunctionCalls) {
    expect_constants(elaborated_constants("calls.vhd", "calls"),
                     {{"f_of_3", "#4"},
                      {"f_of_minus", "#0"},
                      {"sixteen_calls", "#15"},
                      {"seventeen_calls", nullptr},
                      {"sum_1_to_4", "#10"},
                      {"empty_loop", "#0"},
                      {"down_3", "#321"},
                      {"over_10", "#4"},
                      {"even_sum", "#12"},
                      {"labelled", "#6"},
                      {"pick_3", "#20"},
                      {"pick_others", "#0"},
                      {"missing_return", nullptr},
                      {"from_signal", nullptr},
                      {"at_now", nullptr},
                      {"unchanged_after_call", "#4"},
                      // aggregates inside the functions: a 2-D one row by
                      // row, named record elements, others
                      {"matrix_1_0", "#35"},
                      {"pair_a", "#3"},
                      {"filled", "#703"},
                      // variables start with their type's default:
                      // integer'left + 3
                      {"bits_default", "#-2147483645"}});
}

// Generic defaults that call pure functions: the top entity's generics
// become constants holding the computed values; a call too deep or one
// reading NOW leaves its generic to be computed when the design runs.
TEST_F(Evaluation, GenericDefaultsThatCallFunctions) {
    analyse("calls.vhd");
    analyse("generic_defaults.vhd");
    RunResult r = elaborate("generic_defaults.an", "defaults_top");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
    expect_constants(constants_of("defaults_top.zq", "unit entity"),
                     {{"f_of_3", "#4"},
                      {"nested", "#6"},
                      {"sixteen_calls", "#15"},
                      {"seventeen_calls", nullptr},
                      {"at_now", nullptr}});
}

// Under -fn an instance's generic left open keeps its default and one
// mapped to a call takes the call's value; the design prints both.
TEST_F(Evaluation, InstanceGenericsFromCallsUnderFn) {
    analyse("calls.vhd");
    analyse("generic_defaults.vhd");
    RunResult r = run_tool(tool_path("brisken"), {"-fn", "i.zq", "generic_defaults.an", "instances_top"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    r = run_tool(tool_path("tavex"), {"i.zq", "i.vx"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    r = run_tool(tool_path("kv"), {"10ns", "i.vx"}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("left_open@cell(a): generic_defaults.vhd:40) Report note: g is 4"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("mapped@cell(a): generic_defaults.vhd:40) Report note: g is 10"), std::string::npos) << r.out;
}

TEST_F(Evaluation, NoMessageForCallsLeftUnevaluated) {
    analyse("calls.vhd");
    RunResult r = elaborate("calls.an", "calls");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
}

TEST_F(Evaluation, ImagesAndValues) {
    expect_constants(elaborated_constants("images.vhd", "images"),
                     {{"int_image", "#1"},
                      {"neg_image", "#1"},
                      {"real_image", "#1"},
                      {"char_image", "#1"},
                      {"bool_image", "#1"},
                      {"time_image", "#1"},
                      {"bool_lower", "#1"},
                      {"bool_upper", "#1"},
                      {"int_value", "#35"},
                      {"time_value", "#5e+06"},
                      {"time_fs", "#5"},
                      // a character literal matches only itself: 'a', not 'A'
                      {"char_value", "#97"}});
}

// A null slice is empty, whatever its bounds: no fault.
TEST_F(Evaluation, NullSliceIsEmpty) {
    expect_constants(elaborated_constants("fatal.vhd", "null_slice"), {{"c", "#8"}});
}

// Faults of the design stop the run with their message; no design file is
// written.
TEST_F(Evaluation, FaultsStopTheRun) {
    analyse("fatal.vhd");
    analyse("images.vhd");
    struct fault {
        const char* object;
        const char* top;
        const char* message;
    };
    const fault faults[] = {
        {"fatal.an", "divide_zero", "Error C0033 : Divide by Zero.\n"},
        {"fatal.an", "mod_zero", "Error C0033 : Divide by Zero.\nError Aborting compile.\n"},
        {"fatal.an", "call_divide_zero", "Error C0033 : Divide by Zero.\nError Aborting compile.\n"},
        {"fatal.an", "index_out", "Error C0176 : Index or slice out of range.\nError Aborting compile.\n"},
        {"fatal.an", "slice_up", "Error S0014: Slice range out of bounds.\nError Aborting compile.\n"},
        {"fatal.an", "slice_down", "Error C0176 : Index or slice out of range.\nError Aborting compile.\n"},
        {"images.an", "value_maybe", "Error C0233 : Error parsing value argument \"maybe\".\nError Aborting compile.\n"},
        {"images.an", "value_parsec",
         "Error C0233 : Error parsing value argument (unknown unit name) \"5 parsec\".\nError Aborting compile.\n"},
    };
    for (const fault& f : faults) {
        RunResult r = elaborate(f.object, f.top);
        EXPECT_EQ(r.exit_code, 1) << f.top;
        EXPECT_NE(r.out.find(f.message), std::string::npos) << f.top << "\n" << r.out;
        EXPECT_FALSE(dir.exists(std::string(f.top) + ".zq")) << f.top;
    }
}
