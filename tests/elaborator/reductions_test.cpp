// Static reductions and loop unrolling seen in the design brisken writes:
// statically decided `if` arms and assertions that always hold go (not
// under -nrs); under -ul a loop with static bounds becomes one copy of its
// body per value, while a loop with a signal bound or an `exit` stays.
// Names through array aliases reach the same elements of the object, and
// the 'EVENT of an aggregate becomes the `or` of its elements' 'EVENTs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "design_file_writer.h"  // elab_phase
#include "design_reading.h"
#include "folding.h"
#include "ident_table.h"
#include "object_names.h"
#include "payload_access.h"
#include "reductions.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "walk.h"

namespace {

// Tests copy the returned text into their scratch directory and run the tools there on the bare
// file name.
std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/reductions/" + name);
}

// zqdump's statements of the architecture, each line cut before its
// source place ends and with the scratch directory left out.
std::vector<std::string> architecture_lines(const ScratchDir& dir, const std::string& file) {
    RunResult r = run_tool(tool_path("zqdump"), {file}, dir.path());
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so fit only
    // void functions.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> out;
    bool in_architecture = false;
    for (std::string line : lines_of(r.out)) {
        if (line.rfind("architecture ", 0) == 0) in_architecture = true;
        // Lines at the left margin, such as the architecture line itself, are dropped; statements
        // are indented by at least two spaces.
        if (!in_architecture || line.rfind("  ", 0) != 0) continue;
        // The path may occur more than once in a line, so the search repeats until none is left.
        // The extra character erased is the slash after the directory.
        for (size_t at; (at = line.find(dir.path() + "/")) != std::string::npos;) line.erase(at, dir.path().size() + 1);
        out.push_back(line);
    }
    return out;
}

}  // namespace

// The source is analysed once and then elaborated three times with different options, each run
// writing loops.zq anew. The expected dumps are pieced together from shared parts, so a difference
// between two runs shows which part an option affects.
TEST(Reductions, StaticArmsAssertionsAndLoopUnrolling) {
    ScratchDir dir;
    dir.write("loops.vhd", fixture("loops.vhd"));
    ASSERT_EQ(run_tool(tool_path("velmor"), {"loops.vhd", "loops.an"}, dir.path()).exit_code, 0);

    const std::string process = "  process loops.vhd:12 process=<k43> sensitivity=[]";
    // The only loop here that -ul replaces; the copies in unrolled take its place.
    const std::vector<std::string> static_loop = {
        "    loop loops.vhd:13 label=<k40> condition=- parameter=k subtype=<k4>",
        "      variable_assign loops.vhd:14 target=acc value=(op13 acc k)"};
    // These two loops stay in all three runs, even under -ul.
    const std::vector<std::string> other_loops = {
        "    loop loops.vhd:16 label=<k40> condition=- parameter=k subtype=<k4>",
        "      variable_assign loops.vhd:17 target=acc value=(op13 acc #1)",
        "    loop loops.vhd:19 label=<k40> condition=- parameter=k subtype=<k4>",
        "      exit loops.vhd:20 loop=- when=(op20 acc #100)",
        "      variable_assign loops.vhd:21 target=acc value=(op9 acc #2)"};
    // Of the first if only the assignment of the elsif arm is left, lifted out to the level of the
    // process: debug was decided as false and the next condition is #1. The if with condition #0
    // and the assertion with condition #1 are gone, while the assertion with condition #0 stays
    // because it does not hold.
    const std::vector<std::string> reduced_tail = {
        "    variable_assign loops.vhd:26 target=acc value=(op13 acc #7)",
        "    assert loops.vhd:34 condition=#0 report=<k16> severity=#2",
        "    wait loops.vhd:35 on=[] until=- for=-"};
    // Under -nrs the arms that can never run are kept too, such as the else after elsif #1.
    const std::vector<std::string> unreduced_tail = {
        "    if loops.vhd:23 condition=debug",
        "      then",
        "        report loops.vhd:24 report=<k16> severity=#0",
        "      elsif #1",
        "        variable_assign loops.vhd:26 target=acc value=(op13 acc #7)",
        "      else -",
        "        variable_assign loops.vhd:28 target=acc value=#0",
        "    if loops.vhd:30 condition=#0",
        "      then",
        "        report loops.vhd:31 report=<k16> severity=#0",
        "    assert loops.vhd:33 condition=#1 report=<k16> severity=#2",
        "    assert loops.vhd:34 condition=#0 report=<k16> severity=#2",
        "    wait loops.vhd:35 on=[] until=- for=-"};
    std::vector<std::string> unrolled;
    // The parameter k is replaced by its value in each copy, giving (op13 acc #0) up to (op13 acc
    // #3), all at the source line of the loop body.
    for (int k = 0; k < 4; ++k)
        unrolled.push_back("    variable_assign loops.vhd:14 target=acc value=(op13 acc #" + std::to_string(k) + ")");

    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> expected;
    };
    // Reduction is on by default and unrolling is off. Against the first case, -nrs changes only
    // the tail and -ul only the first loop.
    const Case cases[] = {
        {{}, join({{process}, static_loop, other_loops, reduced_tail})},
        {{"-nrs"}, join({{process}, static_loop, other_loops, unreduced_tail})},
        {{"-ul"}, join({{process}, unrolled, other_loops, reduced_tail})},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        for (const char* a : {"loops.zq", "loops.an", "loops", "rtl"}) args.push_back(a);
        RunResult r = run_tool(tool_path("brisken"), args, dir.path());
        ASSERT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(architecture_lines(dir, "loops.zq"), c.expected) << (c.options.empty() ? "" : c.options[0]);
    }
}

namespace {

// A leaf expression has op 0 and a symbol; for a constant the payload of that symbol is read as a
// value_t. A failed EXPECT does not stop the function, so a missing leaf yields -1 instead of
// being dereferenced.
int32_t constant_of(const expr_t* e) {
    EXPECT_TRUE(e && e->op == 0 && e->leaf && e->leaf->kind == SK_CONSTANT);
    return e && e->leaf ? reinterpret_cast<const value_t*>(e->leaf->payload)->number : -1;
}

// The value of the first waveform element of a concurrent assignment.
symbol_t* assigned_name(const stmt_t* s) {
    // The path runs from the conditional chain to its first waveform element and on to that
    // element's value. The result is null when the value is an operation rather than a plain name,
    // so callers assert on it before use.
    auto* conditional = word_at<stmt_chain_t>(s->payload, 3);
    auto* element = static_cast<stmt_chain_t*>(conditional->first);
    auto* value = static_cast<expr_t*>(element->first);
    return value && value->op == 0 ? value->leaf : nullptr;
}

}  // namespace

// rev is obj (0 to 7) seen as 7 downto 0; mid is obj(2 to 5) seen as 1 to 4.
TEST(Reductions, NamesThroughArrayAliasesReachTheSameElements) {
    ScratchDir dir;
    dir.write("aliases.vhd", fixture("aliases.vhd"));
    ASSERT_EQ(run_tool(tool_path("velmor"), {"aliases.vhd", "aliases.an"}, dir.path()).exit_code, 0);
    RunResult r = run_tool(tool_path("brisken"), {"al.zq", "aliases.an", "aliases", "rtl"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    stmt_t* statements = nullptr;
    for (unit_node* n : read_design_file(dir.at("al.zq")))
        if (n->symbol->kind == SK_ARCHITECTURE) statements = n->statements;
    ASSERT_TRUE(statements);
    std::vector<stmt_t*> assignments;
    // The list begins with a head node that is no statement, so the walk starts at its successor.
    for (stmt_t* s = statements->next; s; s = s->next) assignments.push_back(s);
    ASSERT_EQ(assignments.size(), 4u);

    struct Element {
        int statement;
        int32_t index;
    };
    // rev(i) is obj(7 - i) and mid(i) is obj(i + 1), so rev(7) would reach obj(0) and mid(1) would
    // reach obj(2).
    for (const Element& c : {Element{0, 0}, Element{1, 2}}) {
        symbol_t* element = assigned_name(assignments[c.statement]);
        ASSERT_TRUE(element && element->kind == SK_INDEXED_NAME) << c.statement;
        // Word 0 of the name is its prefix, which must be the object itself and no longer an
        // alias.
        EXPECT_EQ(std::string(ident_name(word_at(element->payload, 0)->name)), "obj") << c.statement;
        EXPECT_EQ(constant_of(word_at<index_cell_t>(element->payload, 1)->expr), c.index) << c.statement;
    }
    // rev(5 downto 4) is obj(2 to 3).
    symbol_t* slice = assigned_name(assignments[2]);
    ASSERT_TRUE(slice && slice->kind == SK_SLICE_NAME);
    EXPECT_EQ(std::string(ident_name(word_at(slice->payload, 0)->name)), "obj");
    range_t* range = word_at<range_t>(slice->payload, 1);
    static_bounds bounds;
    ASSERT_TRUE(static_range_bounds(range, &bounds));
    // 7 - 5 = 2 and 7 - 4 = 3. The direction turns round as well, since obj ascends where rev
    // descends.
    EXPECT_EQ(bounds.left, 2);
    EXPECT_EQ(bounds.right, 3);
    EXPECT_TRUE(bounds.ascending);
}

TEST(Reductions, EventOfAnAggregateBecomesTheOrOfTheElementsEvents) {
    start_elaborator_session();
    // All attribute names built below share this one symbol, so event_prefix can compare pointers,
    // and renaming the symbol later switches the attribute under test.
    symbol_t* event_attribute = new_symbol(SK_ATTRIBUTE);
    event_attribute->name = ID_EVENT;
    auto signal = [](const char* name) {
        symbol_t* s = new_symbol(SK_SIGNAL);
        s->name = intern_name_id(name);
        return s;
    };
    auto event_of = [&](std::vector<symbol_t*> signals) {
        symbol_t* aggregate = new_symbol(SK_AGGREGATE);
        aggregate_element_t* first = nullptr;
        // Each element is put in front of the list, so walking the signals backwards leaves them
        // in the order given.
        for (auto it = signals.rbegin(); it != signals.rend(); ++it) {
            auto* e = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
            e->expr = leaf_expr(*it);
            e->next = first;
            first = e;
        }
        aggregate->payload[1] = reinterpret_cast<word_t>(first);
        symbol_t* name = new_symbol(SK_ATTRIBUTE_NAME);
        name->payload[0] = reinterpret_cast<word_t>(aggregate);
        name->payload[1] = reinterpret_cast<word_t>(event_attribute);
        return leaf_expr(name);
    };
    // Checks that the expression is a leaf holding the shared attribute and returns the prefix,
    // which shows the signal the attribute now applies to.
    auto event_prefix = [&](const expr_t* e) {
        EXPECT_TRUE(e && e->op == 0 && e->leaf && e->leaf->kind == SK_ATTRIBUTE_NAME);
        EXPECT_EQ(word_at(e->leaf->payload, 1), event_attribute);
        return word_at(e->leaf->payload, 0);
    };
    symbol_t* a = signal("a");
    symbol_t* b = signal("b");
    symbol_t* c = signal("c");

    // a'event or (b'event or c'event)
    expr_t* three = event_of({a, b, c});
    reduce_attribute_of_aggregate(&three);
    // The operators nest to the right, so three elements need two of them, with the first element
    // as the left operand of the outer one.
    ASSERT_EQ(three->op, OP_OR);
    EXPECT_EQ(event_prefix(three->left), a);
    ASSERT_EQ(three->right->op, OP_OR);
    EXPECT_EQ(event_prefix(three->right->left), b);
    EXPECT_EQ(event_prefix(three->right->right), c);

    // One element: the attribute takes it as its prefix.
    expr_t* one = event_of({b});
    // With one element no operator is needed: the same expression node must remain, and only the
    // prefix inside it changes from the aggregate to b.
    expr_t* before = one;
    reduce_attribute_of_aggregate(&one);
    EXPECT_EQ(one, before);
    EXPECT_EQ(event_prefix(one), b);

    // The other attributes of BOOLEAN value: any element active, every
    // element stable or quiet.
    const std::pair<int32_t, int32_t> joined[] = {{ID_ACTIVE, OP_OR}, {ID_STABLE, OP_AND}, {ID_QUIET, OP_AND}};
    for (const auto& [id, op] : joined) {
        // event_of reads the attribute through the shared symbol, so from here on it builds names
        // with this attribute instead of 'EVENT.
        event_attribute->name = id;
        expr_t* two = event_of({a, c});
        reduce_attribute_of_aggregate(&two);
        ASSERT_EQ(two->op, op) << id;
        EXPECT_EQ(event_prefix(two->left), a);
        EXPECT_EQ(event_prefix(two->right), c);
    }
}

// (0 => a, 1 => b, 2 to 3 => arr) with arr of index range 4 to 5, indexed
// at static positions.
TEST(Reductions, AggregateIndexedAtAStaticPositionBecomesTheSelectedElement) {
    start_elaborator_session();
    // No tool runs in this test, so it sets the elaboration phase itself before calling
    // index_aggregate.
    elab_phase = PHASE_REDUCE;
    auto named = [](int32_t kind, const char* name) {
        symbol_t* s = new_symbol(kind);
        s->name = intern_name_id(name);
        return s;
    };
    auto integer = [](int32_t n) {
        value_t v{};
        v.number = n;
        return value_constant(&v);
    };
    auto static_range = [](int32_t left, int32_t right) {
        range_t* r = new_range();
        r->kind = RK_INTEGER;
        r->left = left;
        r->right = right;
        r->direction = one_expr;
        return r;
    };
    // The bounds of arr are reached in steps: word 1 of the signal is its array type, word 4 of
    // that type lists the index subtypes, and word 2 of the subtype holds the range 4 to 5.
    symbol_t* index_subtype = new_symbol(SK_SUBTYPE);
    index_subtype->payload[2] = reinterpret_cast<word_t>(static_range(4, 5));
    symbol_t* array_type = new_symbol(SK_CONSTRAINED_ARRAY);
    array_type->payload[4] = reinterpret_cast<word_t>(new_list_cell(index_subtype, nullptr));
    symbol_t* a = named(SK_SIGNAL, "a");
    symbol_t* b = named(SK_SIGNAL, "b");
    symbol_t* arr = named(SK_SIGNAL, "arr");
    arr->payload[1] = reinterpret_cast<word_t>(array_type);

    auto element = [](choice_t* choice, symbol_t* value, aggregate_element_t* next) {
        auto* e = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
        e->choices = choice;
        e->expr = leaf_expr(value);
        e->next = next;
        return e;
    };
    // Sets only the kind; the caller fills in the member that goes with it, which is symbol, expr
    // or range.
    auto choice = [](int32_t kind) {
        auto* c = static_cast<choice_t*>(alloc_node(sizeof(choice_t)));
        c->kind = kind;
        return c;
    };
    // One choice of each kind, so that a position is matched against a constant symbol, an
    // expression and a range.
    choice_t* zero = choice(CHOICE_SIMPLE);
    zero->symbol = integer(0);
    choice_t* one = choice(CHOICE_EXPR);
    one->expr = leaf_expr(integer(1));
    choice_t* two_to_three = choice(CHOICE_RANGE);
    two_to_three->range = static_range(2, 3);
    symbol_t* aggregate = new_symbol(SK_AGGREGATE);
    aggregate->payload[1] =
        reinterpret_cast<word_t>(element(zero, a, element(one, b, element(two_to_three, arr, nullptr))));

    // Builds a new name for each position, because index_aggregate may replace the name or change
    // it.
    auto indexed = [&](int32_t position) {
        symbol_t* n = new_symbol(SK_INDEXED_NAME);
        auto* index = static_cast<index_cell_t*>(alloc_node(sizeof(index_cell_t)));
        index->expr = leaf_expr(integer(position));
        n->payload[0] = reinterpret_cast<word_t>(aggregate);
        n->payload[1] = reinterpret_cast<word_t>(index);
        return n;
    };
    struct Case {
        int32_t position;
        // When this is set, the name itself must turn into that signal and arr_index is not looked
        // at.
        symbol_t* becomes;   // null: arr indexed
        int32_t arr_index;
    };
    // Within the range choice the offset from its left bound carries over to the left bound of
    // arr: position 3 gives 3 - 2 + 4 = 5 and position 2 gives 4.
    for (const Case& c : {Case{0, a, 0}, Case{1, b, 0}, Case{3, nullptr, 5}, Case{2, nullptr, 4}}) {
        symbol_t* name = indexed(c.position);
        // The name is passed by address, so the caller's pointer can be turned to another symbol,
        // such as a.
        index_aggregate(&name);
        if (c.becomes) {
            EXPECT_EQ(name, c.becomes) << c.position;
            continue;
        }
        ASSERT_EQ(name->kind, SK_INDEXED_NAME) << c.position;
        EXPECT_EQ(word_at(name->payload, 0), arr);
        EXPECT_EQ(constant_of(word_at<index_cell_t>(name->payload, 1)->expr), c.arr_index) << c.position;
    }
    // A position no choice holds leaves the name as it is.
    symbol_t* outside = indexed(7);
    symbol_t* before = outside;
    index_aggregate(&outside);
    EXPECT_EQ(outside, before);
}
