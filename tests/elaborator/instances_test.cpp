// Designs with component instances, elaborated by brisken as a user runs
// it: instances bound and placed as blocks, binding statements or
// references; copies whose every reference ends at their own symbols
// (checked on the symbols read back from the design file, one per object
// number); interfaces substituted by -fn; shared copies per pattern of open
// generics; specialized and flattened subprograms; and the binding
// failures, which leave no design file.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "binary_records.h"
#include "elab_ident_table.h"
#include "elab_messages.h"
#include "design_reading.h"
#include "elab_session.h"
#include "ident_table.h"
#include "object_reader.h"
#include "payload_access.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "statement_io.h"
#include "static_values.h"
#include "unit_loader.h"

namespace {

std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/instances/" + name);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

typedef std::set<const symbol_t*> symbol_set;

// ---- What statements refer to ----------------------------------------------------

void add_name(symbol_set& out, const symbol_t* s) {
    if (!s || !out.insert(s).second || !s->payload) return;
    switch (s->kind) {
    case SK_SELECTED_NAME: case SK_INDEXED_NAME: case SK_SLICE_NAME: case SK_ATTRIBUTE_NAME:
        add_name(out, word_at(s->payload, 0));
        break;
    case SK_ASSOCIATION:
        add_name(out, word_at(s->payload, 3));
        break;
    case SK_CALL:
        for (list_cell_t* c = word_at<list_cell_t>(s->payload, 1); c; c = c->next) add_name(out, c->elem);
        break;
    default:
        break;
    }
}

void add_tree(symbol_set& out, const expr_t* e) {
    for (; e; e = e->right) {
        if (e->op == 0) {
            add_name(out, e->leaf);
            return;
        }
        add_tree(out, e->left);
    }
}

void add_statements(symbol_set& out, const stmt_t* list);

void add_waveform(symbol_set& out, const stmt_chain_t* w) {
    for (; w; w = w->next) {
        add_tree(out, static_cast<expr_t*>(w->first));
        add_tree(out, static_cast<expr_t*>(w->second));
    }
}

void add_statements(symbol_set& out, const stmt_t* list) {
    for (const stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        stmt_record_layout layout = stmt_fields(s->kind);
        if (layout.own || layout.count < 0) continue;
        for (int i = 0; i < layout.count; ++i) {
            const stmt_field& f = layout.fields[i];
            const word_t* p = s->payload;
            switch (f.how) {
            case STMT_FIELD_INT: break;
            case STMT_FIELD_OPERAND: add_name(out, word_at(p, f.word)); break;
            case STMT_FIELD_TREE: add_tree(out, word_at<expr_t>(p, f.word)); break;
            case STMT_FIELD_LIST:
                for (list_cell_t* c = word_at<list_cell_t>(p, f.word); c; c = c->next) add_name(out, c->elem);
                break;
            case STMT_FIELD_STMTS: add_statements(out, word_at<stmt_t>(p, f.word)); break;
            case STMT_FIELD_WAVEFORM: add_waveform(out, word_at<stmt_chain_t>(p, f.word)); break;
            case STMT_FIELD_COND_WAVEFORMS:
                for (stmt_chain_t* c = word_at<stmt_chain_t>(p, f.word); c; c = c->next) {
                    add_waveform(out, static_cast<stmt_chain_t*>(c->first));
                    add_tree(out, static_cast<expr_t*>(c->second));
                }
                break;
            case STMT_FIELD_SELECT_WAVEFORMS:
                for (stmt_chain_t* c = word_at<stmt_chain_t>(p, f.word); c; c = c->next)
                    add_waveform(out, static_cast<stmt_chain_t*>(c->first));
                break;
            case STMT_FIELD_IF_ARMS: case STMT_FIELD_CASE_ALTS:
                for (stmt_chain_t* c = word_at<stmt_chain_t>(p, f.word); c; c = c->next) {
                    if (f.how == STMT_FIELD_IF_ARMS) add_tree(out, static_cast<expr_t*>(c->first));
                    add_statements(out, static_cast<stmt_t*>(c->second));
                }
                break;
            }
        }
    }
}

symbol_set refs_of(const stmt_t* list) {
    symbol_set out;
    add_statements(out, list);
    return out;
}

// What a block declares: its declarations and its formal lists.
symbol_set own_symbols(const symbol_t* block) {
    symbol_set out;
    auto* decls = word_at<scope_t>(block->payload, 5);
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) out.insert(l->symbol);
    for (int w : {1, 2})
        for (list_cell_t* c = word_at<list_cell_t>(block->payload, w); c; c = c->next) out.insert(c->elem);
    return out;
}

symbol_set named(const symbol_set& symbols, const std::vector<std::string>& names) {
    symbol_set out;
    for (const symbol_t* s : symbols)
        for (const std::string& n : names)
            if (s->name != ID_ANONYMOUS && ident_name(s->name) == n) out.insert(s);
    return out;
}

size_t common(const symbol_set& a, const symbol_set& b) {
    size_t n = 0;
    for (const symbol_t* s : a) n += b.count(s);
    return n;
}

// ---- The design file read back -------------------------------------------------------

struct Design {
    std::vector<unit_node*> units;  // in file order

    unit_node* unit(int32_t kind, const std::string& name = "") const {
        for (unit_node* n : units)
            if (n->symbol->kind == kind && (name.empty() || ident_name(n->symbol->name) == name)) return n;
        return nullptr;
    }
    std::vector<unit_node*> all(int32_t kind, const std::string& name) const {
        std::vector<unit_node*> out;
        for (unit_node* n : units)
            if (n->symbol->kind == kind && ident_name(n->symbol->name) == name) out.push_back(n);
        return out;
    }
    stmt_t* architecture() const { return unit(SK_ARCHITECTURE)->statements; }
};

// The statements of a list of the given kind, in list order.
std::vector<stmt_t*> of_kind(const stmt_t* list, int32_t kind) {
    std::vector<stmt_t*> out;
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next)
        if (s->kind == kind) out.push_back(s);
    return out;
}

// The block statement of that name in the list.
stmt_t* block_named(const stmt_t* list, const std::string& name) {
    for (stmt_t* s : of_kind(list, STMT_BLOCK))
        if (ident_name(word_at(s->payload, 0)->name) == name) return s;
    return nullptr;
}

symbol_t* block_of(const stmt_t* s) { return word_at(s->payload, 0); }
stmt_t* body_of(const stmt_t* s) { return word_at<stmt_t>(s->payload, 2); }

class Instances : public ::testing::Test {
protected:
    ScratchDir dir;

    void analyse(const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            dir.write(n, fixture(n));
            RunResult r = run_tool(tool_path("velmor"), {"-Owork.lib", n}, dir.path());
            ASSERT_EQ(r.exit_code, 0) << n << "\n" << r.out;
        }
    }
    RunResult brisken(const std::vector<std::string>& args) { return run_tool(tool_path("brisken"), args, dir.path()); }

    // zqdump's code section, with the scratch directory left out of paths.
    std::string code(const std::string& file) {
        RunResult r = run_tool(tool_path("zqdump"), {file}, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::string text = r.out.substr(r.out.find("code\n"));
        const std::string prefix = dir.path() + "/";
        for (size_t at; (at = text.find(prefix)) != std::string::npos;) text.erase(at, prefix.size());
        return text;
    }
    std::string architecture_code(const std::string& file) {
        std::string text = code(file);
        return text.substr(text.find("architecture "));
    }

    // The design file read as its consumers read it.
    Design load(const std::string& file) {
        Design d;
        d.units = read_design_file(dir.at(file));
        return d;
    }
};

}  // namespace

// Two instances of one entity under each unit detail: blocks holding the
// entity's and architecture's statements (-D2), or binding statements
// (-D0) and references (-D1) to the shared bodies that phase 9 makes of it
// also without -fn (the design file holds no other statements of the
// architecture): one per pattern of open generics, placed at the head of
// the top architecture. A bound block passes its ports' actuals, its own
// signal t and, for u2, the generic it sets to the body.
TEST_F(Instances, TwoInstancesUnderEachUnitDetail) {
    analyse({"inv.vhd", "pair.vhd"});
    const std::string tail = "  cond_assign pair.vhd:15 target=x options=0 reject=- waveforms=[[(op7 y2 -)@#5e+06] when -]\n";
    const std::string t = "cond_assign inv.vhd:10 target=t options=0 reject=- waveforms=[[(op7 a -)@-] when -]\n";
    const std::string y = "cond_assign inv.vhd:11 target=y options=0 reject=- waveforms=[[t@d] when -]\n";
    struct Case {
        const char* option;
        std::string architecture;
    };
    const Case cases[] = {
        {"-D2", "architecture s\n"
                "  block pair.vhd:14 block=u2 instance=u2 generics=[#2e+06]\n    " + t + "    " + y +
                "  block pair.vhd:13 block=u1 instance=u1 generics=[open]\n    " + t + "    " + y + tail},
        {"-D0", "architecture s\n"
                "  block inv.vhd:10 block=inv instance=rtl\n    " + t + "    " + y +
                "  block inv.vhd:10 block=inv instance=rtl\n    " + t + "    " + y +
                "  block pair.vhd:14 block=u2 instance=u2\n"
                "    instance_binding pair.vhd:14 block=u2 architecture=inv ports=[<k34> <k34> <k34> <k34>]\n"
                "  block pair.vhd:13 block=u1 instance=u1\n"
                "    instance_binding pair.vhd:13 block=u1 architecture=inv ports=[<k34> <k34> <k34>]\n" + tail},
        {"-D1", "architecture s\n"
                "  block inv.vhd:10 block=inv instance=rtl\n    " + t + "    " + y +
                "  block inv.vhd:10 block=inv instance=rtl\n    " + t + "    " + y +
                "  instance_ref pair.vhd:14 architecture=inv instance=u2 generics=[<k34>] ports=[<k34> <k34>]\n"
                "  instance_ref pair.vhd:13 architecture=inv instance=u1 generics=[] ports=[<k34> <k34>]\n" +
                    tail},
    };
    for (const Case& c : cases) {
        RunResult r = brisken({c.option, "pair.zq", "pair.an", "pair"});
        ASSERT_EQ(r.exit_code, 0) << c.option << "\n" << r.out;
        EXPECT_EQ(architecture_code("pair.zq"), c.architecture) << c.option;
    }
    // Under -D1 each reference names one of the shared bodies: u1 leaves
    // its generic open and u2 sets it, so they use different ones.
    Design d = load("pair.zq");
    std::vector<stmt_t*> refs = of_kind(d.architecture(), STMT_INSTANCE_REF);
    std::vector<stmt_t*> bodies = of_kind(d.architecture(), STMT_BLOCK);
    ASSERT_EQ(refs.size(), 2u);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_NE(word_at(refs[0]->payload, 0), word_at(refs[1]->payload, 0));
    for (stmt_t* ref : refs) {
        const symbol_t* body = word_at(ref->payload, 0);
        EXPECT_TRUE(body == block_of(bodies[0]) || body == block_of(bodies[1]));
        EXPECT_EQ(body->kind, SK_BLOCK);
    }
}

// Configuration specifications choose each instance's architecture (an
// entity of two architectures, the default binding being the later one),
// and the generic map of a binding indication gives the generic's value.
TEST_F(Instances, BindingThroughConfigurationSpecifications) {
    analyse({"bound.vhd"});
    RunResult r = brisken({"-fn", "bound.zq", "bound.an", "bound"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(architecture_code("bound.zq"),
              "architecture s\n"
              "  block bound.vhd:31 block=u2 instance=u2\n"
              "    cond_assign bound.vhd:15 target=y2 options=0 reject=- waveforms=[[y1@-] when -]\n"
              "  block bound.vhd:30 block=u1 instance=u1\n"
              "    cond_assign bound.vhd:10 target=y1 options=0 reject=- waveforms=[[x@#3e+06] when -]\n");
}

// The second instance's block holds copies: no statement of either block
// refers to a symbol the other block declares, and the names the copied
// statements use are the copy's own.
TEST_F(Instances, CopiesReferToTheirOwnSymbols) {
    analyse({"inv.vhd", "pair.vhd"});
    RunResult r = brisken({"pair.zq", "pair.an", "pair"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    Design d = load("pair.zq");
    stmt_t* u1 = block_named(d.architecture(), "u1");
    stmt_t* u2 = block_named(d.architecture(), "u2");
    ASSERT_TRUE(u1 && u2);
    symbol_set own1 = own_symbols(block_of(u1)), own2 = own_symbols(block_of(u2));
    symbol_set refs1 = refs_of(body_of(u1)), refs2 = refs_of(body_of(u2));
    EXPECT_EQ(common(own1, own2), 0u);
    EXPECT_EQ(common(refs1, own2), 0u);
    EXPECT_EQ(common(refs2, own1), 0u);
    const std::vector<std::string> names = {"t", "a", "y", "d"};
    EXPECT_EQ(named(refs1, names).size(), 4u);
    EXPECT_EQ(named(refs2, names).size(), 4u);
    EXPECT_EQ(common(named(refs1, names), own1), 4u);
    EXPECT_EQ(common(named(refs2, names), own2), 4u);
}

// Instances inside a block and inside a generate statement (expanded into
// a block even under -nrs), each holding two more instances: every one is
// bound and placed, and the copies of the innermost level refer to their
// own symbols.
TEST_F(Instances, ThreeLevelsThroughABlockAndAGenerate) {
    analyse({"inv.vhd", "hier.vhd"});
    RunResult r = brisken({"-nrs", "hier.zq", "hier.an", "hier"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::string text = architecture_code("hier.zq");
    std::vector<std::string> heads;
    for (const std::string& line : lines_of(text))
        if (contains(line, " block=") || contains(line, "generate ")) heads.push_back(line.substr(0, line.find(" instance=")));
    EXPECT_EQ(heads, (std::vector<std::string>{
                         "  block hier.vhd:27 block=outer",
                         "    block hier.vhd:28 block=b1",
                         "      block hier.vhd:14 block=second",
                         "      block hier.vhd:13 block=first",
                         "  block hier.vhd:30 block=g",
                         "    block hier.vhd:31 block=g1",
                         "      block hier.vhd:14 block=second",
                         "      block hier.vhd:13 block=first",
                     }))
        << text;
    Design d = load("hier.zq");
    stmt_t* b1 = block_named(body_of(block_named(d.architecture(), "outer")), "b1");
    stmt_t* g1 = block_named(body_of(block_named(d.architecture(), "g")), "g1");
    ASSERT_TRUE(b1 && g1);
    for (const char* inner : {"first", "second"}) {
        stmt_t* x = block_named(body_of(b1), inner);
        stmt_t* y = block_named(body_of(g1), inner);
        ASSERT_TRUE(x && y) << inner;
        EXPECT_EQ(common(refs_of(body_of(x)), own_symbols(block_of(y))), 0u) << inner;
        EXPECT_EQ(common(refs_of(body_of(y)), own_symbols(block_of(x))), 0u) << inner;
    }
    // The mid level's signal m joins its two inner instances in each copy.
    symbol_set m1 = named(own_symbols(block_of(b1)), {"m"}), m2 = named(own_symbols(block_of(g1)), {"m"});
    ASSERT_EQ(m1.size(), 1u);
    ASSERT_EQ(m2.size(), 1u);
    EXPECT_NE(*m1.begin(), *m2.begin());
}

// Instances that cannot be bound or placed: a counted error naming the
// instance's file and line, exit 1, no design file.
TEST_F(Instances, BindingFailures) {
    analyse({"unbound.vhd", "unbound_generate.vhd", "noarch.vhd", "ring.vhd"});
    struct Case {
        const char* object;
        const char* top;
        std::string error;
    };
    const Case cases[] = {
        {"unbound.an", "unbound", "unbound.an(10) : Error C0183 : Instance g is not fully bound.\n"},
        {"unbound_generate.an", "unbound_generate",
         "unbound_generate.an(12) : Error C0183 : Instance c is not fully bound.\n"},
        {"noarch.an", "noarch", "noarch.an(12) : Error C0237 : Architecture of lonely not found.\n"},
        {"ring.an", "ring", "ring.an(19) : Error C0201 : Architecture contains an instatiation of itself.\n"},
    };
    for (const Case& c : cases) {
        RunResult r = brisken({"out.zq", c.object, c.top});
        EXPECT_EQ(r.exit_code, 1) << c.top;
        EXPECT_TRUE(contains(r.out, "loading " + std::string(c.object) + "\n" + c.error +
                                        "There were errors, elaboration failed.\n"))
            << r.out;
        EXPECT_FALSE(dir.exists("out.zq")) << c.top;
    }
}

// A generic actual is evaluated at elaboration: a 'VALUE text that is no
// value of the type stops the elaboration at the instance, whether bodies
// are shared or not.
TEST_F(Instances, BadValueTextOfGenericActual) {
    analyse({"bad_value.vhd"});
    struct Case {
        const char* top;
        const char* error;
    };
    const Case cases[] = {
        {"bad_value", "bad_value.an(15) : Error C0233 : Error parsing value argument \"abc\".\n"},
        {"bad_time_unit",
         "bad_value.an(33) : Error C0233 : Error parsing value argument (unknown unit name) \"5 parsec\".\n"},
        {"bad_time_number", "bad_value.an(41) : Error C0233 : Error parsing value argument (unknown unit name) \"5\".\n"},
    };
    for (const Case& c : cases)
        for (const char* mode : {"-D2", "-D1", "-fn", "-D0"}) {
            RunResult r = brisken({mode, "out.zq", "bad_value.an", c.top});
            EXPECT_EQ(r.exit_code, 1) << c.top << mode;
            EXPECT_TRUE(contains(r.out, c.error)) << c.top << mode << r.out;
            EXPECT_FALSE(dir.exists("out.zq")) << c.top << mode;
        }
}

// -fn substitutes an instance's interface: the generic becomes a constant
// of the folded value, a name actual replaces its formal, and an open
// output's assignment goes. A scalar input given an expression stays a
// port of the block, associated with the expression: its last value before
// its first event is its own initial value, which only its binding knows.
// So does an output read through a conversion function: its binding has
// the actual follow the converted value in the cycle the port changes.
// Without -fn the interface stays.
TEST_F(Instances, InterfaceSubstitutedByFlattening) {
    analyse({"ports.vhd"});
    RunResult plain = brisken({"ports.zq", "ports.an", "ports"});
    ASSERT_EQ(plain.exit_code, 0) << plain.out;
    EXPECT_EQ(architecture_code("ports.zq"),
              "architecture s\n"
              "  block ports.vhd:33 block=u instance=u generics=[#5]\n"
              "    cond_assign ports.vhd:11 target=y options=0 reject=- waveforms=[[(op13 (op13 a b) w)@-] when -]\n"
              "    cond_assign ports.vhd:12 target=z options=0 reject=- waveforms=[[a@-] when -]\n");

    RunResult r = brisken({"-fn", "ports.zq", "ports.an", "ports"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(architecture_code("ports.zq"),
              "architecture s\n"
              "  block ports.vhd:33 block=u instance=u\n"
              "    cond_assign ports.vhd:11 target=y options=0 reject=- waveforms=[[(op13 (op13 s b) w)@-] when -]\n");
    Design d = load("ports.zq");
    stmt_t* u = block_named(d.architecture(), "u");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(word_at(block_of(u)->payload, 1), nullptr);
    symbol_set ports;
    for (list_cell_t* c = word_at<list_cell_t>(block_of(u)->payload, 2); c; c = c->next) ports.insert(c->elem);
    EXPECT_EQ(ports.size(), 2u);
    symbol_set refs = refs_of(body_of(u));
    symbol_set own = own_symbols(block_of(u));
    symbol_set w = named(refs, {"w"}), b = named(refs, {"b"}), y = named(refs, {"y"});
    ASSERT_EQ(w.size(), 1u);
    const symbol_t* constant = *w.begin();
    EXPECT_EQ(constant->kind, SK_CONSTANT);
    EXPECT_EQ(reinterpret_cast<const value_t*>(constant->payload)->number, 5);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(common(b, ports), 1u);
    // y stays the block's port, which the block assigns.
    ASSERT_EQ(y.size(), 1u);
    EXPECT_EQ(common(y, ports), 1u);
    EXPECT_EQ(common(w, own), 1u);
}

TEST_F(Instances, GenericThatIsNotStaticUnderFlattening) {
    analyse({"ports.vhd", "not_static.vhd"});
    RunResult r = brisken({"-fn", "ns.zq", "not_static.an", "not_static"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.out, dir.at("not_static.vhd") +
                                    "(16) : Error C0232 : Unable to statically determine value of generic w of u.\n"))
        << r.out;
    EXPECT_FALSE(dir.exists("ns.zq"));
    // Without -fn the generic map stays for the block.
    EXPECT_EQ(brisken({"ns.zq", "not_static.an", "not_static"}).exit_code, 0);
}

// -fb with shared bodies: the first and third instance leave the generic
// open and share one copy of the architecture; the second sets it and gets
// another, in which the generic is passed like a port.
TEST_F(Instances, SharedCopiesPerPatternOfOpenGenerics) {
    analyse({"inv.vhd", "trio.vhd"});
    for (const char* detail : {"-D1", "-D0"}) {
        RunResult r = brisken({detail, "-fb", "trio.zq", "trio.an", "trio"});
        ASSERT_EQ(r.exit_code, 0) << detail << "\n" << r.out;
        Design d = load("trio.zq");
        std::vector<stmt_t*> copies;
        for (stmt_t* s : of_kind(d.architecture(), STMT_BLOCK))
            if (ident_name(block_of(s)->name) == std::string("inv")) copies.push_back(s);
        ASSERT_EQ(copies.size(), 2u) << detail;
        // What each instance uses, in u3, u2, u1 order.
        std::vector<const symbol_t*> used;
        if (detail == std::string("-D1")) {
            for (stmt_t* s : of_kind(d.architecture(), STMT_INSTANCE_REF)) used.push_back(word_at(s->payload, 0));
        } else {
            for (const char* u : {"u3", "u2", "u1"}) {
                stmt_t* b = block_named(d.architecture(), u);
                ASSERT_NE(b, nullptr);
                used.push_back(word_at(of_kind(body_of(b), STMT_INSTANCE_BINDING).at(0)->payload, 1));
            }
        }
        ASSERT_EQ(used.size(), 3u) << detail;
        EXPECT_EQ(used[0], used[2]) << detail;
        EXPECT_NE(used[0], used[1]) << detail;
        for (const symbol_t* u : used) EXPECT_TRUE(u == block_of(copies[0]) || u == block_of(copies[1])) << detail;
        // The copy for the set generic has it among its ports; each copy's
        // statements refer to its own symbols only.
        const symbol_t* with_generic = used[1];
        stmt_t* set_copy = block_of(copies[0]) == with_generic ? copies[0] : copies[1];
        stmt_t* open_copy = set_copy == copies[0] ? copies[1] : copies[0];
        symbol_set ports;
        for (list_cell_t* c = word_at<list_cell_t>(with_generic->payload, 2); c; c = c->next) ports.insert(c->elem);
        EXPECT_EQ(named(ports, {"a", "y", "t", "d"}).size(), 4u) << detail;
        EXPECT_EQ(common(refs_of(body_of(set_copy)), own_symbols(block_of(open_copy))), 0u) << detail;
        EXPECT_EQ(common(refs_of(body_of(open_copy)), own_symbols(block_of(set_copy))), 0u) << detail;
    }
}

// -ss: the procedure with an unconstrained formal gets one copy per
// constraint (the third call reuses the first), the one whose formal is
// constrained none; without -ss every call uses the procedure itself.
TEST_F(Instances, SpecializationPerConstraint) {
    analyse({"calls.vhd"});
    struct Case {
        std::vector<std::string> options;
        size_t fill_bodies;
    };
    for (const Case& c : {Case{{}, 1}, Case{{"-ss"}, 2}, Case{{"-ss", "-nss"}, 1}}) {
        std::vector<std::string> args = c.options;
        for (const char* a : {"calls.zq", "calls.an", "calls"}) args.push_back(a);
        RunResult r = brisken(args);
        ASSERT_EQ(r.exit_code, 0) << r.out;
        Design d = load("calls.zq");
        EXPECT_EQ(d.all(SK_SUBPROGRAM, "fill").size(), c.fill_bodies);
        EXPECT_EQ(d.all(SK_SUBPROGRAM, "clear").size(), 1u);
        stmt_t* process = of_kind(d.architecture(), STMT_PROCESS).at(0);
        std::vector<stmt_t*> calls = of_kind(word_at<stmt_t>(process->payload, 2), STMT_PROCEDURE_CALL);
        ASSERT_EQ(calls.size(), 5u);
        const symbol_t* first = word_at(calls[0]->payload, 0);
        EXPECT_EQ(word_at(calls[2]->payload, 0), first);
        EXPECT_EQ(word_at(calls[1]->payload, 0) != first, c.fill_bodies == 2);
        EXPECT_EQ(word_at(calls[3]->payload, 0), word_at(calls[4]->payload, 0));
    }
}

// -fs (also through -sim): the nested procedure gets the outer variable and
// parameter it uses as extra parameters, refers to them instead of the
// outer objects, and every call passes the outer objects by name.
TEST_F(Instances, NestedSubprogramFlattened) {
    analyse({"calls.vhd"});
    for (const char* option : {"-fs", "-sim"}) {
        RunResult r = brisken({option, "calls.zq", "calls.an", "calls"});
        ASSERT_EQ(r.exit_code, 0) << r.out;
        Design d = load("calls.zq");
        unit_node* outer = d.unit(SK_SUBPROGRAM, "outer");
        unit_node* bump = d.unit(SK_SUBPROGRAM, "bump");
        ASSERT_TRUE(outer && bump);
        std::vector<std::string> params;
        symbol_set param_symbols;
        for (list_cell_t* c = word_at<list_cell_t>(bump->symbol->payload, 3); c; c = c->next) {
            params.push_back(ident_name(c->elem->name));
            param_symbols.insert(c->elem);
        }
        EXPECT_EQ(params, (std::vector<std::string>{"k", "acc", "n"})) << option;
        symbol_set used = named(refs_of(bump->statements), {"acc", "n"});
        EXPECT_EQ(used.size(), 2u);
        EXPECT_EQ(common(used, param_symbols), 2u) << option;
        for (stmt_t* call : of_kind(outer->statements, STMT_PROCEDURE_CALL)) {
            std::vector<std::string> actuals;
            for (list_cell_t* c = word_at<list_cell_t>(call->payload, 1); c; c = c->next) {
                const symbol_t* actual = word_at(c->elem->payload, 3);
                actuals.push_back(actual && actual->name != ID_ANONYMOUS ? ident_name(actual->name) : "-");
                if (actual) {
                    EXPECT_EQ(param_symbols.count(actual), 0u) << option;
                }
            }
            EXPECT_EQ(actuals, (std::vector<std::string>{"-", "acc", "n"})) << option;
        }
    }
}
