// Generate statements elaborated by brisken as a user runs it: `for`
// generates become blocks named by their label and value, in the order of
// the range, each with its own copies of the generate's declarations and
// the parameter replaced by its value (also in the subprograms it
// declares); `if` generates become one block or none; bounds that are not
// static stop the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "design_reading.h"
#include "ident_table.h"
#include "payload_access.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/generate/" + name);
}

// The block statements of a list, in list order.
std::vector<stmt_t*> blocks_of(const stmt_t* list) {
    std::vector<stmt_t*> out;
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next)
        if (s->kind == STMT_BLOCK) out.push_back(s);
    return out;
}

std::string block_name(const stmt_t* s) { return ident_name(word_at(s->payload, 0)->name); }

// The subprograms that the procedure calls of a statement list (in its
// blocks and processes too) call, in list order.
void called_in(const stmt_t* list, std::vector<symbol_t*>* out) {
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        if (s->kind == STMT_PROCEDURE_CALL) out->push_back(word_at(s->payload, 0));
        if (s->kind == STMT_BLOCK || s->kind == STMT_PROCESS) called_in(word_at<stmt_t>(s->payload, 2), out);
    }
}

class Generate : public ::testing::Test {
protected:
    ScratchDir dir;

    void analyse(const std::string& name) {
        dir.write(name, fixture(name));
        RunResult r = run_tool(tool_path("velmor"), {"-Owork.lib", name}, dir.path());
        ASSERT_EQ(r.exit_code, 0) << r.out;
    }
    RunResult brisken(const std::vector<std::string>& args) { return run_tool(tool_path("brisken"), args, dir.path()); }
    // The lines of zqdump's code section that head a block or a generate.
    std::vector<std::string> heads(const std::string& file) {
        RunResult r = run_tool(tool_path("zqdump"), {file}, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::vector<std::string> out;
        for (const std::string& line : lines_of(r.out)) {
            size_t at = line.find(" block=");
            if (at != std::string::npos) out.push_back(line.substr(0, line.find("block ")) + line.substr(at + 1));
            if (line.find("generate ") != std::string::npos) out.push_back(line);
        }
        return out;
    }
    stmt_t* architecture_statements(const std::string& file) {
        for (unit_node* n : read_design_file(dir.at(file)))
            if (n->symbol->kind == SK_ARCHITECTURE) return n->statements;
        return nullptr;
    }
};

}  // namespace

// The blocks of every kind of generate, with and without the static
// reductions: the expansion does not depend on them.
TEST_F(Generate, BlocksInRangeOrderAndIfGeneratesOnGenerics) {
    analyse("gen.vhd");
    const std::vector<std::string> expected = {
        "  block=g(3) instance=#3", "  block=g(2) instance=#2", "  block=g(1) instance=#1",
        "  block=c instance=-",     "  block=o(0) instance=#0", "  block=o(1) instance=#1",
        "    block=inner instance=-",
    };
    for (const char* option : {"-D2", "-nrs"}) {
        RunResult r = brisken({option, "gen.zq", "gen.an", "gen", "rtl"});
        ASSERT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(heads("gen.zq"), expected) << option;
    }
}

// Each block of a `for` generate reads its own value where the parameter
// was, and declares its own copy of the generate's signal.
TEST_F(Generate, EachCopyHasItsValueAndItsOwnDeclarations) {
    analyse("gen.vhd");
    ASSERT_EQ(brisken({"gen.zq", "gen.an", "gen", "rtl"}).exit_code, 0);
    std::vector<stmt_t*> blocks = blocks_of(architecture_statements("gen.zq"));
    ASSERT_GE(blocks.size(), 3u);
    std::vector<symbol_t*> signals;
    for (int n = 0; n < 3; ++n) {
        stmt_t* block = blocks[n];
        ASSERT_EQ(block_name(block), "g(" + std::to_string(3 - n) + ")");
        // Statements: t <= '1'; s(i) <= t; n <= i.
        stmt_t* body = word_at<stmt_t>(block->payload, 2);
        std::vector<stmt_t*> statements;
        for (stmt_t* s = body->next; s; s = s->next) statements.push_back(s);
        ASSERT_EQ(statements.size(), 3u);
        symbol_t* t = word_at(statements[0]->payload, 2);
        ASSERT_TRUE(t && t->kind == SK_SIGNAL);
        signals.push_back(t);
        auto* waveform = word_at<stmt_chain_t>(statements[2]->payload, 3);
        auto* value = static_cast<expr_t*>(static_cast<stmt_chain_t*>(waveform->first)->first);
        ASSERT_TRUE(value && value->op == 0 && value->leaf && value->leaf->kind == SK_CONSTANT);
        EXPECT_EQ(reinterpret_cast<value_t*>(value->leaf->payload)->number, 3 - n);
        // The block declares the copy its statements use.
        bool declared = false;
        for (decl_link_t* l = word_at<scope_t>(word_at(block->payload, 0)->payload, 5)->first; l; l = l->next)
            declared |= l->symbol == t;
        EXPECT_TRUE(declared) << block_name(block);
    }
    EXPECT_NE(signals[0], signals[1]);
    EXPECT_NE(signals[1], signals[2]);
}

// A generate whose bound is an instance's generic: the generic's actual
// gives the bound whether the instance keeps its interface (and its
// generic map) or is flattened (-fn), and each instance gets three blocks.
TEST_F(Generate, BoundFromAnInstanceGeneric) {
    analyse("inst.vhd");
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"-fn"}}) {
        std::vector<std::string> args = options;
        args.insert(args.end(), {"inst.zq", "inst.an", "top", "s"});
        RunResult r = brisken(args);
        ASSERT_EQ(r.exit_code, 0) << r.out;
        // Kept, the interface still maps the generic.
        std::string u = options.empty() ? "    block=u instance=u generics=[#3]" : "    block=u instance=u";
        std::vector<std::string> one_instance = {u, "      block=g(0) instance=#0",
                                                 "      block=g(1) instance=#1", "      block=g(2) instance=#2"};
        std::vector<std::string> expected = {"  block=g(0) instance=#0"};
        expected.insert(expected.end(), one_instance.begin(), one_instance.end());
        expected.push_back("  block=g(1) instance=#1");
        expected.insert(expected.end(), one_instance.begin(), one_instance.end());
        EXPECT_EQ(heads("inst.zq"), expected) << (options.empty() ? "" : options[0]);
    }
}

// Each block of a `for` generate calls its own copies of the subprograms
// declared in the generate (and in an `if` generate inside it), and the
// design file holds one body for each copy: a body reads its block's
// value of the parameter. The generate's own subprograms have no body left.
TEST_F(Generate, EachCopyCallsItsOwnSubprograms) {
    analyse("subs.vhd");
    for (const char* option : {"-D2", "-fn"}) {
        ASSERT_EQ(brisken({option, "subs.zq", "subs.an", "subs", "rtl"}).exit_code, 0) << option;
        std::vector<unit_node*> units = read_design_file(dir.at("subs.zq"));
        std::vector<symbol_t*> bodies;
        stmt_t* statements = nullptr;
        for (unit_node* n : units) {
            if (n->symbol->kind == SK_SUBPROGRAM) bodies.push_back(n->symbol);
            if (n->symbol->kind == SK_ARCHITECTURE) statements = n->statements;
        }
        std::vector<stmt_t*> blocks = blocks_of(statements);
        ASSERT_EQ(blocks.size(), 2u) << option;
        std::vector<symbol_t*> called;
        for (stmt_t* block : blocks) called_in(word_at<stmt_t>(block->payload, 2), &called);
        ASSERT_EQ(called.size(), 4u) << option;
        std::vector<std::string> names;
        for (symbol_t* s : called) names.push_back(ident_name(s->name));
        EXPECT_EQ(names, (std::vector<std::string>{"show", "tell", "show", "tell"})) << option;
        EXPECT_NE(called[0], called[2]) << option;
        EXPECT_NE(called[1], called[3]) << option;
        ASSERT_EQ(bodies.size(), 4u) << option;
        for (symbol_t* s : called)
            EXPECT_NE(std::find(bodies.begin(), bodies.end(), s), bodies.end()) << ident_name(s->name) << " " << option;
    }
}
