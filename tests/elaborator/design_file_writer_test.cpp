// The elaborated design file: units loaded from object files made by the
// analyzer, written by the design file writer and read back by zqdump, the
// developer tool built on the readers that the file's consumers share.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "binary_records.h"
#include "design_file_writer.h"
#include "elab_ident_table.h"
#include "elaborator.h"
#include "ident_table.h"
#include "lib_search.h"
#include "messages.h"
#include "object_writer.h"
#include "operand_encoding.h"
#include "output_file.h"
#include "packages.h"
#include "predefined.h"
#include "elab_session.h"
#include "exit_cleanup.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "static_values.h"
#include "statement_io.h"
#include "unit_loader.h"

namespace {

std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/" + name);
}

class DesignFile : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string search_path;

    void SetUp() override {
        start_elaborator_session();
        search_path = dir.path();
        search_path_option = search_path.c_str();
        top_entity_node = top_architecture_node = body_list_a = body_list_b = nullptr;
        global_unit = new_symbol(SK_ENTITY);
        global_unit->payload[1] = reinterpret_cast<word_t>(new_scope());
    }
    void TearDown() override {
        search_path_option = nullptr;
        renumber = force_local = library_override = 0;
    }

    // Analyses fixtures, in order, into object files of the scratch directory.
    void analyse(const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            dir.write(n, fixture(n));
            std::string object = n.substr(0, n.find('.')) + ".an";
            RunResult r = run_tool(tool_path("velmor"), {"-Owork.lib", n, object}, dir.path());
            ASSERT_EQ(r.exit_code, 0) << r.out;
        }
    }

    // Loads the top object file as the elaboration does, then the object
    // file of every package its entity uses.
    void load_design(const std::string& top) {
        int32_t top_id = intern_name_id(top.c_str());
        current_file_name = top;
        get_file_time(&current_file_time, (top + ".an").c_str());
        note_file_ref(top_id);
        load_unit(top_id);
        for (unit_node* n = unit_list; n; n = n->next) {
            if (n->symbol->kind != SK_ENTITY) continue;
            for (auto* item = reinterpret_cast<word_t*>(n->symbol->payload[2]); item;
                 item = reinterpret_cast<word_t*>(item[CONTEXT_NEXT])) {
                auto* used = reinterpret_cast<symbol_t*>(item[CONTEXT_UNIT]);
                if (!used || used->kind != SK_PACKAGE || used->library == 0 || used->library == top_id) continue;
                current_file_name = top;
                get_file_time(&current_file_time, (top + ".an").c_str());
                note_file_ref(used->library);
                load_unit(used->library);
            }
        }
    }

    static unit_node* node_of(int32_t kind, const std::string& name) {
        for (unit_node* n = unit_list; n; n = n->next)
            if (n->symbol->kind == kind && n->symbol->name == get_name_id(name.c_str())) return n;
        return nullptr;
    }

    // Every subprogram body loaded goes to body list A, as the binding of
    // calls would put them.
    void choose_design(const std::string& entity, const std::string& architecture) {
        top_entity_node = node_of(SK_ENTITY, entity);
        top_architecture_node = node_of(SK_ARCHITECTURE, architecture);
        ASSERT_TRUE(top_entity_node && top_architecture_node);
        for (unit_node* n = unit_list; n; n = n->next) {
            if (n->symbol->kind != SK_SUBPROGRAM) continue;
            auto* copy = static_cast<unit_node*>(alloc_node(sizeof(unit_node)));
            *copy = *n;
            copy->next = body_list_a;
            body_list_a = copy;
        }
    }

    // Analyses a fixture, loads it and chooses its design; returns what the
    // loading printed.
    std::string prepare(const std::string& fixture_name, const std::string& entity, const std::string& architecture) {
        analyse({fixture_name});
        testing::internal::CaptureStdout();
        load_design(fixture_name.substr(0, fixture_name.find('.')));
        choose_design(entity, architecture);
        return testing::internal::GetCapturedStdout();
    }

    // Writes the design file and returns zqdump's lines.
    std::vector<std::string> write_and_dump(const std::string& name) {
        EXPECT_TRUE(open_output_file(&design_output, dir.at(name).c_str()));
        write_output();
        EXPECT_TRUE(commit_output_file(&design_output));
        RunResult r = run_tool(tool_path("zqdump"), {dir.at(name)}, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        return lines_of(r.out);
    }
};

bool has_line(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

TEST_F(DesignFile, EveryStatementKindWithItsFieldsAndLine) {
    std::string loading = prepare("kinds_top.vhd", "kinds", "all_kinds");
    EXPECT_NE(loading.find("loading kinds_top\n"), std::string::npos) << loading;
    std::vector<std::string> lines = write_and_dump("kinds.zq");

    const std::string top = dir.at("kinds_top.vhd") + ":";
    // The code stream section by section, each statement with the line of
    // the source it came from and its fields (checked against
    // kinds_top.vhd: literals print as values, times in femtoseconds,
    // operators by code).
    const std::vector<std::string> expected = {
        "code",
        "package global",
        "subprogram next_state",
        "  case " + top + "10 selector=s type=state_t",
        "    when [#0]",
        "      return " + top + "11 type=state_t value=#1",
        "    when [#1]",
        "      return " + top + "12 type=state_t value=#2",
        "    when [others]",
        "      return " + top + "13 type=state_t value=#0",
        "subprogram bump",
        "  variable_assign " + top + "19 target=v value=(op13 v #1)",
        "subprogram twice",
        "  return " + top + "39 type=integer value=(op9 #2 x)",
        "entity kinds",
        // The entity's concurrent assertion arrives as a process.
        "  process " + top + "27 process=<k43> sensitivity=[]",
        "    assert " + top + "27 condition=#1 report=<k16> severity=#0",
        "    wait " + top + "27 on=[] until=- for=-",
        "architecture all_kinds",
        "  process " + top + "41 process=main sensitivity=[]",
        "    wait " + top + "42 on=[clk] until=(op16 clk #1) for=#1e+07",
        "    assert " + top + "43 condition=(op18 n #100) report=<k16> severity=#1",
        "    report " + top + "44 report=<k16> severity=#0",
        "    signal_assign " + top + "45 target=a mechanism=2 reject=- waveform=[b@#1e+06 (op7 b -)@#2e+06]",
        "    variable_assign " + top + "46 target=n value=<k36>",
        "    procedure_call " + top + "47 procedure=bump actuals=[<k34>]",
        "    if " + top + "48 condition=(op20 n #3)",
        "      then",
        "      elsif (op20 n #2)",
        "        signal_assign " + top + "51 target=st mechanism=0 reject=- waveform=[<k36>@-]",
        "      else -",
        "        variable_assign " + top + "53 target=n value=#0",
        "    case " + top + "55 selector=st type=state_t",
        "      when [#0]",
        "        variable_assign " + top + "56 target=n value=#1",
        "      when [others]",
        "    loop " + top + "59 label=outer condition=- parameter=i subtype=<k4>",
        "      next " + top + "60 loop=outer when=(op16 i #1)",
        "      exit " + top + "61 loop=outer when=(op16 i #2)",
        "    loop " + top + "63 label=<k40> condition=(op18 n #10) parameter=- subtype=-",
        "      variable_assign " + top + "64 target=n value=(op13 n #1)",
        "  process " + top + "69 process=sens sensitivity=[clk]",
        "    signal_assign " + top + "70 target=b mechanism=0 reject=- waveform=[clk@-]",
        "  cond_assign " + top + "73 target=y options=0 reject=- waveforms=[[a@-] when (op16 sel #0); [b@-] when -]",
        "  selected_assign " + top + "76 target=b options=0 selector=sel type=integer reject=- "
        "waveforms=[[a@-] when [#0]; [#1@-] when [others]]",
    };
    auto code = std::find(lines.begin(), lines.end(), "code");
    EXPECT_EQ(std::vector<std::string>(code, lines.end()), expected) << joined(lines);
    // Null statements and subprogram bodies inside statement lists leave nothing.
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("null "), std::string::npos) << l;
        EXPECT_EQ(l.find("subprogram_body "), std::string::npos) << l;
    }
}

TEST_F(DesignFile, UnitTableAndCodeStreamOrder) {
    prepare("kinds_top.vhd", "kinds", "all_kinds");
    std::vector<std::string> lines = write_and_dump("kinds.zq");
    std::vector<std::string> units, sections;
    bool code = false;
    for (const std::string& l : lines) {
        if (l == "code") code = true;
        else if (!code && l.compare(0, 5, "unit ") == 0) units.push_back(l);
        else if (code && !l.empty() && l[0] != ' ') sections.push_back(l);
    }
    EXPECT_EQ(units, (std::vector<std::string>{"unit architecture all_kinds", "unit entity kinds", "unit package global"}));
    // global, the bodies of list A in list order, then the entity and the
    // architecture.
    std::vector<std::string> expected_sections = {"package global"};
    for (unit_node* n = body_list_a; n; n = n->next)
        expected_sections.push_back(std::string("subprogram ") + ident_name(n->symbol->name));
    expected_sections.push_back("entity kinds");
    expected_sections.push_back("architecture all_kinds");
    EXPECT_EQ(sections, expected_sections);
    // next_state and bump of the package body, twice of the process.
    EXPECT_EQ(expected_sections.size(), 6u);
}

TEST_F(DesignFile, FirstObjectNumberIsOneAndFileIdsAreWide) {
    prepare("kinds_top.vhd", "kinds", "all_kinds");
    // A source file name whose identifier id does not fit 16 bits.
    name_counter = 70000;
    int32_t wide_file = intern_name_id("wide_source.vhd");
    ASSERT_GE(wide_file, 65536);
    // The first process (a nested subprogram body, which the file leaves
    // out, comes before it).
    stmt_t* first = top_architecture_node->statements->next;
    while (first && first->kind != STMT_PROCESS) first = first->next;
    ASSERT_NE(first, nullptr);
    first->file = wide_file;
    first->line = 100000;
    std::vector<std::string> lines = write_and_dump("wide.zq");
    EXPECT_TRUE(has_line(lines, "  process wide_source.vhd:100000 process=main sensitivity=[]")) << joined(lines);

    // Section 4 starts right after the identifier table: the first unit
    // header names object number 1.
    std::string bytes = dir.read("wide.zq");
    ASSERT_GE(bytes.size(), 4u);
    auto int_at = [&](size_t at) { return get_int_le(reinterpret_cast<const uint8_t*>(bytes.data() + at)); };
    size_t at = 4;
    for (int32_t i = 0, n = int_at(0); i < n; ++i) {
        at += 4;
        at = bytes.find('\0', at) + 1;
    }
    EXPECT_EQ(int_at(at), 3);       // three units
    EXPECT_EQ(int_at(at + 4), 1);   // the first one is object 1
}

// The declarations of a scope by name, in list order.
std::vector<std::string> names_in(const scope_t* scope) {
    std::vector<std::string> names;
    for (const decl_link_t* d = scope ? scope->first : nullptr; d; d = d->next)
        names.push_back(d->symbol ? ident_name(d->symbol->name) : "-");
    return names;
}

symbol_t* declared(const scope_t* scope, const char* name) {
    for (const decl_link_t* d = scope ? scope->first : nullptr; d; d = d->next)
        if (d->symbol && d->symbol->name == get_name_id(name)) return d->symbol;
    return nullptr;
}

// The actuals of an association list: a named one by its name, an
// anonymous one by its kind (<kN>), "expr" for an expression, "open".
std::vector<std::string> actuals(word_t map_word) {
    std::vector<std::string> names;
    for (auto* c = reinterpret_cast<list_cell_t*>(map_word); c; c = c->next) {
        const symbol_t* a = c->elem;
        const auto* actual = a && a->payload[1] == 0 ? reinterpret_cast<symbol_t*>(a->payload[3]) : nullptr;
        if (actual && actual->name != ID_ANONYMOUS) names.push_back(ident_name(actual->name));
        else if (actual) names.push_back("<k" + std::to_string(actual->kind) + ">");
        else names.push_back(a && a->payload[1] == 3 ? "open" : "expr");
    }
    return names;
}

// Statements the elaborator makes: an instance reference is written with
// its architecture, maps and name; removed and null statements leave no
// bytes, so the list closes right after the statements that remain.
TEST_F(DesignFile, InstanceReferencesAndLeftOutStatements) {
    prepare("kinds_top.vhd", "kinds", "all_kinds");
    stmt_t* list = top_architecture_node->statements;
    symbol_t* instance = new_symbol(SK_INSTANCE);
    instance->name = get_name_id("u9");
    stmt_t* ref = new_stmt(STMT_INSTANCE_REF, get_name_id("made.vhd"), 90);
    ref->payload[0] = reinterpret_cast<word_t>(top_architecture_node->symbol);
    ref->payload[1] = reinterpret_cast<word_t>(instance);
    stmt_t* tail = list;
    while (tail->next) tail = tail->next;
    tail = insert_after(tail, new_stmt(STMT_REMOVED, 0, 91));
    tail = insert_after(tail, ref);
    tail = insert_after(tail, new_stmt(STMT_NULL, 0, 92));
    insert_after(list, new_stmt(STMT_REMOVED, 0, 93));
    std::vector<std::string> lines = write_and_dump("made.zq");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "  instance_ref made.vhd:90 architecture=all_kinds instance=u9 generics=[] ports=[]")
        << joined(lines);
    for (const std::string& l : lines) EXPECT_EQ(l.find("removed"), std::string::npos) << l;
}

// An instance the elaborator places as a block: the block names its
// instance, and the binding statement heading it names the block, the
// bound architecture and the block's port map.
TEST_F(DesignFile, InstancesPlacedAsBlocks) {
    prepare("kinds_top.vhd", "kinds", "all_kinds");
    symbol_t* architecture = top_architecture_node->symbol;
    scope_t* decls = ident_scope(architecture);
    symbol_t* instance = new_symbol(SK_INSTANCE);
    instance->name = get_name_id("u8");
    symbol_t* block = new_symbol(SK_BLOCK);
    block->name = instance->name;
    block->payload[4] = reinterpret_cast<word_t>(
        new_list_cell(declared(decls, "a"), new_list_cell(declared(decls, "b"), nullptr)));
    stmt_t* placed = new_stmt(STMT_BLOCK, get_name_id("made.vhd"), 80);
    placed->payload[0] = reinterpret_cast<word_t>(block);
    placed->payload[1] = reinterpret_cast<word_t>(instance);
    placed->payload[2] = reinterpret_cast<word_t>(new_stmt_list());
    stmt_t* binding = new_stmt(STMT_INSTANCE_BINDING, get_name_id("made.vhd"), 81);
    binding->payload[0] = reinterpret_cast<word_t>(block);
    binding->payload[1] = reinterpret_cast<word_t>(architecture);
    insert_after(reinterpret_cast<stmt_t*>(placed->payload[2]), binding);
    stmt_t* tail = top_architecture_node->statements;
    while (tail->next) tail = tail->next;
    insert_after(tail, placed);
    std::vector<std::string> lines = write_and_dump("placed.zq");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"  block made.vhd:80 block=u8 instance=u8",
                                        "    instance_binding made.vhd:81 block=u8 architecture=all_kinds ports=[a b]"}))
        << joined(lines);
}

// Blocks and generate statements are read with their fields and written
// with them and their lines; a component instantiation is folded into its
// instance, which holds the two maps, and leaves no statement.
TEST_F(DesignFile, BlocksGeneratesAndInstances) {
    prepare("kinds_structure.vhd", "structure", "blocks");
    // u1 of the architecture and u2 of the nested block.
    EXPECT_EQ(instantiation_count, 2);

    symbol_t* architecture = top_architecture_node->symbol;
    std::vector<stmt_t*> top;
    for (stmt_t* s = top_architecture_node->statements->next; s; s = s->next) top.push_back(s);
    ASSERT_EQ(top.size(), 3u);
    ASSERT_EQ(top[0]->kind, STMT_BLOCK);
    ASSERT_EQ(top[1]->kind, STMT_GENERATE);
    ASSERT_EQ(top[2]->kind, STMT_GENERATE);
    // The block's declarations are back in source order.
    auto* blk = reinterpret_cast<symbol_t*>(top[0]->payload[0]);
    EXPECT_EQ(top[0]->payload[1], 0u);
    EXPECT_EQ(names_in(reinterpret_cast<scope_t*>(blk->payload[5])),
              (std::vector<std::string>{"inner", "spare", "nested"}));
    // The for-generate's range is its subtype's; the if-generate has none.
    auto* subtype = reinterpret_cast<symbol_t*>(top[1]->payload[4]);
    ASSERT_NE(subtype, nullptr);
    EXPECT_EQ(top[1]->payload[3], subtype->payload[2]);
    auto* range = reinterpret_cast<range_t*>(top[1]->payload[3]);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->left, 0);
    EXPECT_EQ(range->right, 1);
    EXPECT_EQ(top[2]->payload[3], 0u);
    EXPECT_EQ(top[2]->payload[4], 0u);
    // The instances hold their maps, rewritten onto the entity's formals.
    symbol_t* u1 = declared(ident_scope(architecture), "u1");
    ASSERT_TRUE(u1 && u1->kind == SK_INSTANCE);
    EXPECT_EQ(actuals(u1->payload[1]), (std::vector<std::string>{"<k16>"}));
    EXPECT_EQ(actuals(u1->payload[2]), (std::vector<std::string>{"a", "y"}));
    symbol_t* nested = declared(reinterpret_cast<scope_t*>(blk->payload[5]), "nested");
    ASSERT_TRUE(nested && nested->kind == SK_BLOCK);
    symbol_t* u2 = declared(reinterpret_cast<scope_t*>(nested->payload[5]), "u2");
    ASSERT_TRUE(u2 && u2->kind == SK_INSTANCE);
    EXPECT_EQ(actuals(u2->payload[2]), (std::vector<std::string>{"inner", "open"}));

    std::vector<std::string> lines = write_and_dump("structure.zq");
    const std::string at = dir.at("kinds_structure.vhd") + ":";
    const std::vector<std::string> expected = {
        "architecture blocks",
        "  block " + at + "24 block=blk instance=-",
        "    cond_assign " + at + "25 target=inner options=0 reject=- waveforms=[[a@-] when -]",
        "    cond_assign " + at + "26 target=a options=0 reject=- waveforms=[[(op7 inner -)@#5e+06] when -]",
        "    block " + at + "28 block=nested instance=-",
        "  generate " + at + "33 label=gen condition=- parameter=i subtype=<k4>",
        "    cond_assign " + at + "34 target=y options=0 reject=- waveforms=[[a@-] when -]",
        "  generate " + at + "37 label=cond condition=enabled parameter=- subtype=-",
        "    cond_assign " + at + "38 target=z options=0 reject=- waveforms=[[a@-] when -]",
    };
    auto section = std::find(lines.begin(), lines.end(), "architecture blocks");
    EXPECT_EQ(std::vector<std::string>(section, lines.end()), expected) << joined(lines);
}

// A reference to another file's symbol that elaboration left unresolved
// cannot be written as a local number: the writer stops with an internal
// error naming it, and the clean-up leaves no output file.
TEST_F(DesignFile, UnresolvedReferenceIsFatal) {
    struct Case {
        const char* what;
        void (*plant)(symbol_t* unresolved);
    };
    const Case cases[] = {
        {"a statement operand",
         [](symbol_t* unresolved) {
             stmt_t* call = new_stmt(STMT_PROCEDURE_CALL, 0, 5);
             call->payload[0] = reinterpret_cast<word_t>(unresolved);
             insert_after(top_architecture_node->statements, call);
         }},
        {"an operand of a statement's list",
         [](symbol_t* unresolved) {
             stmt_t* wait = new_stmt(STMT_WAIT, 0, 6);
             wait->payload[0] = reinterpret_cast<word_t>(new_list_cell(unresolved, nullptr));
             insert_after(top_entity_node->statements, wait);
         }},
        {"an expression leaf of a declaration",
         [](symbol_t* unresolved) {
             expr_t* leaf = new_expr_node();
             leaf->leaf = unresolved;
             declared(ident_scope(top_architecture_node->symbol), "sel")->payload[2] = reinterpret_cast<word_t>(leaf);
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        prepare("kinds_top.vhd", "kinds", "all_kinds");
        auto* unresolved = static_cast<symbol_t*>(alloc_node(sizeof(symbol_t)));
        unresolved->kind = SK_EXTERNAL_REF;
        unresolved->name = get_name_id("far_away");
        unresolved->library = get_name_id("other_pkg");
        c.plant(unresolved);

        ASSERT_TRUE(open_output_file(&design_output, dir.at("dangling.zq").c_str()));
        testing::internal::CaptureStdout();
        int code = run_or_clean_up(
            [] {
                write_output();
                return 0;
            },
            elab_cleanup);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 1) << c.what;
        EXPECT_NE(out.find("Error C0179 : Invalid object file.\n  unresolved reference to other_pkg.far_away (damaged or written by "
                           "another version)\n"),
                  std::string::npos)
            << c.what << "\n" << out;
        EXPECT_EQ(design_output.stream, nullptr) << c.what;
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"kinds_top.an", "kinds_top.vhd", "work.lib"})) << c.what;
    }
}

// A truncated design file is an error that names the file.
TEST_F(DesignFile, TruncatedFileIsNamed) {
    prepare("kinds_top.vhd", "kinds", "all_kinds");
    write_and_dump("whole.zq");
    std::string bytes = dir.read("whole.zq");
    for (size_t cut : {bytes.size() - 1, bytes.size() - 40, bytes.size() / 2, (size_t)10}) {
        dir.write("cut.zq", bytes.substr(0, cut));
        RunResult r = run_tool(tool_path("zqdump"), {dir.at("cut.zq")}, dir.path());
        EXPECT_EQ(r.exit_code, 1) << cut;
        EXPECT_EQ(r.signal, 0) << cut;
        EXPECT_NE(r.out.find(dir.at("cut.zq") + " : Error C0"), std::string::npos) << cut << "\n" << r.out;
    }
}

}  // namespace
