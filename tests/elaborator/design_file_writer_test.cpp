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
#include "output_file.h"
#include "packages.h"
#include "predefined.h"
#include "run_tool.h"
#include "scratch_dir.h"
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
        install_elab_variant();
        reset_elab_options();
        init_memory();
        init_predefined_names();
        enter_missing_fixed_names();
        init_scopes();
        build_standard();
        push_scope(ident_scope(standard_package), standard_package);
        reset_unit_loader();
        error_count = 0;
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
    analyse({"kinds_top.vhd"});
    testing::internal::CaptureStdout();
    load_design("kinds_top");
    choose_design("kinds", "all_kinds");
    std::string loading = testing::internal::GetCapturedStdout();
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
    analyse({"kinds_top.vhd"});
    testing::internal::CaptureStdout();
    load_design("kinds_top");
    choose_design("kinds", "all_kinds");
    testing::internal::GetCapturedStdout();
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
    analyse({"kinds_top.vhd"});
    testing::internal::CaptureStdout();
    load_design("kinds_top");
    choose_design("kinds", "all_kinds");
    testing::internal::GetCapturedStdout();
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

// Statements the elaborator makes: an instance reference is written with
// its architecture, maps and name; removed and null statements leave no
// bytes, so the list closes right after the statements that remain.
TEST_F(DesignFile, InstanceReferencesAndLeftOutStatements) {
    analyse({"kinds_top.vhd"});
    testing::internal::CaptureStdout();
    load_design("kinds_top");
    choose_design("kinds", "all_kinds");
    testing::internal::GetCapturedStdout();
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

// Blocks and generate statements keep their statements; a component
// instantiation is folded into its instance and leaves no statement.
// Skipped while the analyzer cannot analyse these statements.
TEST_F(DesignFile, BlocksGeneratesAndInstances) {
    dir.write("kinds_structure.vhd", fixture("kinds_structure.vhd"));
    RunResult r = run_tool(tool_path("velmor"), {"kinds_structure.vhd", "kinds_structure.an"}, dir.path());
    if (r.out.find("cannot be analysed by this version") != std::string::npos)
        GTEST_SKIP() << "blocks, generates or instances are not analysed yet";
    ASSERT_EQ(r.exit_code, 0) << r.out;
    testing::internal::CaptureStdout();
    load_design("kinds_structure");
    choose_design("structure", "blocks");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(instantiation_count, 1);
    std::vector<std::string> lines = write_and_dump("structure.zq");
    const std::string at = "  block " + dir.at("kinds_structure.vhd") + ":";
    const std::string gen = "  generate " + dir.at("kinds_structure.vhd") + ":";
    bool block = false, generate = false;
    for (const std::string& l : lines) {
        if (l.compare(0, at.size(), at) == 0 && l.find("block=blk") != std::string::npos) block = true;
        if (l.compare(0, gen.size(), gen) == 0 && l.find("label=gen") != std::string::npos) generate = true;
        EXPECT_EQ(l.find("instance_"), std::string::npos) << l;
    }
    EXPECT_TRUE(block) << joined(lines);
    EXPECT_TRUE(generate) << joined(lines);
}

// A truncated design file is an error that names the file.
TEST_F(DesignFile, TruncatedFileIsNamed) {
    analyse({"kinds_top.vhd"});
    testing::internal::CaptureStdout();
    load_design("kinds_top");
    choose_design("kinds", "all_kinds");
    testing::internal::GetCapturedStdout();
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
