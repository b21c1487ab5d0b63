// VITAL level-1 cells as brisken rewrites them: truth and state tables
// become `if` chains over X01 copies of their inputs, path delays an `if`
// that selects the delay followed by the built-in VitalGlitch, wire delays
// transport assignments; under -O0 every call stays; and the rewritten
// cells simulate as the calls do.
//
// In zqdump's text the std_ulogic literals print as their positions ('X'
// #1, '0' #2, '1' #3), BOOLEAN as #0 and #1, times in femtoseconds; op16 is
// =, op17 /=, op19 <=, op1 and, op2 or, op7 not; <k21> is a record element
// (GlitchData.SchedTime, ...), <k24> an attribute ('LAST_EVENT), <k36> a
// function call.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "design_reading.h"
#include "ident_table.h"
#include "payload_access.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "vital_library.h"

namespace {

std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/vital/" + name);
}

size_t indentation(const std::string& line) { return line.find_first_not_of(' '); }

// The lines zqdump prints for the statement that contains `head` and
// follows the line containing `after`, with the statements inside it.
std::vector<std::string> statement_lines(const std::string& dump, const std::string& after, const std::string& head) {
    std::vector<std::string> lines = lines_of(dump);
    std::vector<std::string> out;
    size_t i = 0;
    while (i < lines.size() && lines[i].find(after) == std::string::npos) ++i;
    while (i < lines.size() && lines[i].find(head) == std::string::npos) ++i;
    if (i == lines.size()) return out;
    size_t depth = indentation(lines[i]);
    out.push_back(lines[i].substr(depth));
    for (++i; i < lines.size() && indentation(lines[i]) > depth; ++i) out.push_back(lines[i].substr(depth));
    return out;
}

// The signature key of the subprogram of the first call named `name` (in
// lower case) among the statements, at any depth; 0 when there is none.
int32_t key_of_call(const stmt_t* list, const std::string& name);

bool named(const symbol_t* s, const std::string& name) {
    std::string text = ident_name(s->name);
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text == name;
}

int32_t key_in_expr(const expr_t* e, const std::string& name) {
    if (!e) return 0;
    if (e->op != 0) {
        int32_t key = key_in_expr(e->left, name);
        return key ? key : key_in_expr(e->right, name);
    }
    const symbol_t* s = e->leaf;
    if (!s || s->kind != SK_CALL || !s->payload) return 0;
    const symbol_t* f = call_subprogram(s);
    return f && named(f, name) ? subprogram_signature_key(f) : 0;
}

int32_t key_of_call(const stmt_t* list, const std::string& name) {
    for (const stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        int32_t key = 0;
        switch (s->kind) {
        case STMT_PROCEDURE_CALL: {
            const symbol_t* p = word_at(s->payload, 0);
            if (p && named(p, name)) key = subprogram_signature_key(p);
            break;
        }
        case STMT_VARIABLE_ASSIGN:
            key = key_in_expr(word_at<expr_t>(s->payload, 1), name);
            break;
        case STMT_COND_ASSIGN:
            for (auto* w = word_at<stmt_chain_t>(s->payload, 3); w && !key; w = w->next)
                for (auto* e = static_cast<stmt_chain_t*>(w->first); e && !key; e = e->next)
                    key = key_in_expr(static_cast<expr_t*>(e->second), name);
            break;
        case STMT_IF:
            key = key_of_call(word_at<stmt_t>(s->payload, 1), name);
            for (auto* arm = word_at<stmt_chain_t>(s->payload, 2); arm && !key; arm = arm->next)
                key = key_of_call(static_cast<stmt_t*>(arm->second), name);
            break;
        case STMT_PROCESS: case STMT_BLOCK:
            key = key_of_call(word_at<stmt_t>(s->payload, 2), name);
            break;
        default:
            break;
        }
        if (key) return key;
    }
    return 0;
}

class VitalRewrite : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string library;

    void SetUp() override {
        ASSERT_EQ(make_ieee_library_with_vital(dir), "");
        library = "-L" + dir.at("ieee");
    }
    void analyse(const std::string& name) {
        dir.write(name, fixture(name));
        RunResult r = run_tool(tool_path("velmor"), {library, name, name.substr(0, name.find('.')) + ".an"}, dir.path());
        ASSERT_EQ(r.exit_code, 0) << r.out;
    }
    RunResult brisken(std::vector<std::string> args) {
        args.insert(args.begin(), library);
        return run_tool(tool_path("brisken"), args, dir.path());
    }
    // zqdump's text, source files named without their directory.
    std::string dump(const std::string& file) {
        RunResult r = run_tool(tool_path("zqdump"), {file}, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.err;
        const std::string prefix = dir.path() + "/";
        for (size_t at; (at = r.out.find(prefix)) != std::string::npos;) r.out.erase(at, prefix.size());
        return r.out;
    }
    // The statements of the top architecture in the design file.
    stmt_t* top_statements(const std::string& file, const std::string& architecture) {
        for (unit_node* n : read_design_file(dir.at(file)))
            if (n->symbol->kind == SK_ARCHITECTURE && ident_name(n->symbol->name) == architecture)
                return n->statements;
        return nullptr;
    }
};

}  // namespace

// Tables whose symbols do not fit are errors of the design: a truth table
// with 'Z' in an input column, a state table narrower than its actuals
// need. The run fails and writes no design file.
TEST_F(VitalRewrite, InvalidTablesStopTheRun) {
    analyse("bad_tables.vhd");
    RunResult r = brisken({"t.zq", "bad_tables.an", "ttop", "s"});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.out.find("bad_tables.vhd(26) : Error C0197 : Invalid VITAL Truth Table."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bad_tables.vhd(27) : Error C0197 : Invalid VITAL State Table."), std::string::npos) << r.out;
    EXPECT_FALSE(dir.exists("t.zq"));

    // Under -O0 the tables stay calls and nothing is checked.
    r = brisken({"-O0", "t.zq", "bad_tables.an", "ttop", "s"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// The AND2 cell: the truth table becomes one arm per row and a final else
// assigning 'X'; the wire delays, whose generics the instance leaves at
// their defaults, transport assignments after those times; the two paths,
// always taken with equal delays, one selection of their 2 ns.
TEST_F(VitalRewrite, And2CellTruthTableAndDelays) {
    analyse("cells.vhd");
    RunResult r = brisken({"c.zq", "cells.an", "cells_top", "sim"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string text = dump("c.zq");
    EXPECT_EQ(statement_lines(text, "block=gate", "block=WireDelay"),
              (std::vector<std::string>{
                  "block cells.vhd:24 block=WireDelay instance=-",
                  "  process cells.vhd:25 process=<k43> sensitivity=[a]",
                  "    signal_assign cells.vhd:25 target=a_ipd mechanism=2 reject=- waveform=[a@#0]",
                  "  process cells.vhd:26 process=<k43> sensitivity=[b]",
                  "    signal_assign cells.vhd:26 target=b_ipd mechanism=2 reject=- waveform=[b@#1e+06]"}));
    EXPECT_EQ(statement_lines(text, "block=gate", "process=VITALBehavior"),
              (std::vector<std::string>{
                  "process cells.vhd:36 process=VITALBehavior sensitivity=[a_ipd b_ipd]",
                  "  variable_assign cells.vhd:37 target=a_ipd_X01 value=<k36>",
                  "  variable_assign cells.vhd:37 target=b_ipd_X01 value=<k36>",
                  "  if cells.vhd:37 condition=(op16 a_ipd_X01 #2)",
                  "    then",
                  "      variable_assign cells.vhd:37 target=y_zd value=#2",
                  "    elsif (op16 b_ipd_X01 #2)",
                  "      variable_assign cells.vhd:37 target=y_zd value=#2",
                  "    elsif (op1 (op16 a_ipd_X01 #3) (op16 b_ipd_X01 #3))",
                  "      variable_assign cells.vhd:37 target=y_zd value=#3",
                  "    else -",
                  "      variable_assign cells.vhd:37 target=y_zd value=#1",
                  // not (GlitchData.SchedTime <= NOW and GlitchData.SchedValue = OutTemp)
                  "  if cells.vhd:40 condition=(op7 (op1 (op19 <k21> <k36>) (op16 <k21> y_zd)) -)",
                  "    then",
                  "      variable_assign cells.vhd:40 target=DefaultDelay value=#1",
                  "      if cells.vhd:40 condition=(op2 (op16 <k24> #0) (op16 <k24> #0))",
                  "        then",
                  "          variable_assign cells.vhd:40 target=PropDelay value=#2e+06",
                  "          variable_assign cells.vhd:40 target=DefaultDelay value=#0",
                  "      if cells.vhd:40 condition=DefaultDelay",
                  "        then",
                  "          variable_assign cells.vhd:40 target=PropDelay value=#0",
                  "      variable_assign cells.vhd:40 target=<k21> value=y_zd",
                  "      procedure_call cells.vhd:40 procedure=VitalGlitch actuals=[<k34> <k34> <k34> <k34> <k34> "
                  "<k34> <k34> <k34> <k34>]"}));
    EXPECT_EQ(key_of_call(top_statements("c.zq", "sim"), "vitalglitch"), -40);
}

// The D flip-flop: the state table's rows test the X01 copies of the
// inputs, the edge column also the previous clock; the row of '-' ends the
// chain keeping the present state; the previous inputs then take the X01
// copies. Its path delay differs by transition: VitalCalcDelay, built in.
TEST_F(VitalRewrite, FlipFlopStateTable) {
    analyse("cells.vhd");
    RunResult r = brisken({"c.zq", "cells.an", "cells_top", "sim"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::vector<std::string> lines = statement_lines(dump("c.zq"), "block=flop", "process=VITALBehavior");
    ASSERT_GE(lines.size(), 19u);
    lines.resize(19);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "process cells.vhd:67 process=VITALBehavior sensitivity=[d clk]",
                         "  variable_assign cells.vhd:68 target=q_zd_X01 value=<k36>",
                         "  variable_assign cells.vhd:68 target=d_X01 value=<k36>",
                         "  variable_assign cells.vhd:68 target=clk_X01 value=<k36>",
                         "  if cells.vhd:68 condition=(op16 clk_X01 #1)",
                         "    then",
                         "      variable_assign cells.vhd:68 target=q_zd value=#1",
                         // '/': previous(1) = '0' and clk = '1'
                         "    elsif (op1 (op16 d_X01 #2) (op1 (op16 <k22> #2) (op16 clk_X01 #3)))",
                         "      variable_assign cells.vhd:68 target=q_zd value=#2",
                         "    elsif (op1 (op16 d_X01 #3) (op1 (op16 <k22> #2) (op16 clk_X01 #3)))",
                         "      variable_assign cells.vhd:68 target=q_zd value=#3",
                         "    else -",
                         "      variable_assign cells.vhd:68 target=q_zd value=q_zd_X01",
                         "  variable_assign cells.vhd:68 target=<k22> value=d_X01",
                         "  variable_assign cells.vhd:68 target=<k22> value=clk_X01",
                         "  if cells.vhd:70 condition=(op7 (op1 (op19 <k21> <k36>) (op16 <k21> q_zd)) -)",
                         "    then",
                         "      variable_assign cells.vhd:70 target=DefaultDelay value=#1",
                         "      if cells.vhd:70 condition=(op16 <k24> #0)"}));
    EXPECT_EQ(key_of_call(top_statements("c.zq", "sim"), "vitalcalcdelay"), -44);
}

// Under -O0 every VITAL call stays as written.
TEST_F(VitalRewrite, O0KeepsTheCalls) {
    analyse("cells.vhd");
    RunResult r = brisken({"-O0", "c.zq", "cells.an", "cells_top", "sim"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string text = dump("c.zq");
    EXPECT_EQ(statement_lines(text, "block=flop", "process=VITALBehavior"),
              (std::vector<std::string>{
                  "process cells.vhd:67 process=VITALBehavior sensitivity=[d clk]",
                  "  procedure_call cells.vhd:68 procedure=VitalStateTable actuals=[<k34> <k34> <k34> <k34>]",
                  "  procedure_call cells.vhd:70 procedure=VitalPathDelay01 actuals=[<k34> <k34> <k34> <k34> <k34>]"}));
    EXPECT_EQ(statement_lines(text, "block=gate", "process=VITALBehavior"),
              (std::vector<std::string>{
                  "process cells.vhd:36 process=VITALBehavior sensitivity=[a_ipd b_ipd]",
                  "  variable_assign cells.vhd:37 target=y_zd value=<k36>",
                  "  procedure_call cells.vhd:40 procedure=VitalPathDelay01 actuals=[<k34> <k34> <k34> <k34> <k34>]"}));
    EXPECT_EQ(statement_lines(text, "block=gate", "sensitivity=[a]"),
              (std::vector<std::string>{
                  "process cells.vhd:25 process=<k43> sensitivity=[a]",
                  "  procedure_call cells.vhd:25 procedure=VitalWireDelay actuals=[<k34> <k34> <k34>]"}));
}

// Paths of constant delays: two equal ones always taken share one
// selection; a conditional one with a delay per transition goes through
// VitalCalcDelay and takes the shorter delay; one never taken is gone;
// paths given by a constant leave the call (its actuals in formal order).
// Wire delays: a VitalDelayType generic is the delay itself; a generic the
// instance maps (tipd_b) is not its default and goes through VitalCalcDelay;
// a constant of equal times is that time. With -sdf no delay collapses.
TEST_F(VitalRewrite, PathAndWireDelayForms) {
    analyse("paths.vhd");
    dir.write("cells.sdf", "(DELAYFILE\n (SDFVERSION \"3.0\")\n (CELL (CELLTYPE \"pcell\") (INSTANCE u))\n)\n");
    struct Case {
        std::vector<std::string> options;
        std::string wire_c, first_delay;
    };
    for (const Case& c : {Case{{}, "c@#4e+06", "#2e+06"}, Case{{"-sdf", "cells.sdf"}, "c@<k36>", "<k36>"}}) {
        std::vector<std::string> args = c.options;
        for (const char* a : {"p.zq", "paths.an", "ptop", "s"}) args.push_back(a);
        RunResult r = brisken(args);
        ASSERT_EQ(r.exit_code, 0) << r.out;
        const std::string text = dump("p.zq");
        const std::string block = "block=u ";
        EXPECT_EQ(statement_lines(text, block, "sensitivity=[a]")[1],
                  "  signal_assign paths.vhd:26 target=a_ipd mechanism=2 reject=- waveform=[a@tipd_a]");
        EXPECT_EQ(statement_lines(text, block, "sensitivity=[b]")[1],
                  "  signal_assign paths.vhd:27 target=b_ipd mechanism=2 reject=- waveform=[b@<k36>]");
        EXPECT_EQ(statement_lines(text, block, "sensitivity=[c]")[1],
                  "  signal_assign paths.vhd:28 target=c_ipd mechanism=2 reject=- waveform=[" + c.wire_c + "]");
        EXPECT_EQ(statement_lines(text, block, "process=VITALBehavior"),
                  (std::vector<std::string>{
                      "process paths.vhd:32 process=VITALBehavior sensitivity=[a_ipd b c_ipd]",
                      "  if paths.vhd:37 condition=(op7 (op1 (op19 <k21> <k36>) (op16 <k21> b)) -)",
                      "    then",
                      "      variable_assign paths.vhd:37 target=DefaultDelay value=#1",
                      "      if paths.vhd:37 condition=(op2 (op16 <k24> #0) (op16 <k24> #0))",
                      "        then",
                      "          variable_assign paths.vhd:37 target=PropDelay value=" + c.first_delay,
                      "          variable_assign paths.vhd:37 target=DefaultDelay value=#0",
                      "      if paths.vhd:37 condition=(op1 (op16 c_ipd #3) (op16 <k24> #0))",
                      "        then",
                      "          variable_assign paths.vhd:37 target=TempDelay value=<k36>",
                      "          if paths.vhd:37 condition=(op2 DefaultDelay (op18 TempDelay PropDelay))",
                      "            then",
                      "              variable_assign paths.vhd:37 target=PropDelay value=TempDelay",
                      "              variable_assign paths.vhd:37 target=DefaultDelay value=#0",
                      "      if paths.vhd:37 condition=DefaultDelay",
                      "        then",
                      "          variable_assign paths.vhd:37 target=PropDelay value=#0",
                      "      variable_assign paths.vhd:37 target=<k21> value=b",
                      "      procedure_call paths.vhd:37 procedure=VitalGlitch actuals=[<k34> <k34> <k34> <k34> <k34> "
                      "<k34> <k34> <k34> <k34>]",
                      "  procedure_call paths.vhd:39 procedure=VitalPathDelay01 actuals=[<k34> <k34> <k34> <k34> "
                      "<k34> <k34> <k34> <k34> <k34> <k34>]"}))
            << (c.options.empty() ? "" : "-sdf");
    }
}

// The rewritten wire delays run through the whole chain: the output of
// the cell follows its inputs after 1 ns (a) and 2 ns (b), and starts from
// 'X' until the first wire delay has passed.
TEST_F(VitalRewrite, WireDelaysSimulate) {
    analyse("wires.vhd");
    RunResult r = brisken({"w.zq", "wires.an", "wires_top", "sim"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    r = run_tool(tool_path("tavex"), {"w.zq", "w.vx"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    r = run_tool(tool_path("kv"), {"20ns", "w.vx"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // One sample every 0.5 ns: a and b rise at 5 ns, a falls at 10 ns.
    const std::string expected = "XX" "000000000000" "11111111" "00";
    std::string samples;
    for (const std::string& line : lines_of(r.out)) {
        size_t at = line.find("Report note: '");
        if (at != std::string::npos) samples += line[at + 14];
    }
    EXPECT_EQ(samples, expected) << r.out;
}
