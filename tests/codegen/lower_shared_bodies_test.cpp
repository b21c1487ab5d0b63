// Bodies shared by several instances: the body lowered once, each instance
// a context record of its own that the body's processes reach their
// objects through.
#include "blocks.h"
#include "call_resolution.h"
#include "design_lowering.h"
#include "expression_lowering.h"
#include "lower_world.h"
#include "object_names.h"
#include "objects.h"
#include "shared_bodies.h"
#include "signal_descriptors.h"
#include "symbol_words.h"

namespace {

constexpr uint32_t kInterface = 0x100;
constexpr uint32_t kModeOut = 2;

symbol_t* name_association(symbol_t* actual) {
  symbol_t* a = new_symbol(SK_ASSOCIATION);
  a->payload[ASSOC_FORM] = FORM_NAME;
  set_word(a, ASSOC_NAME, actual);
  return a;
}

void add_to(scope_t* scope, symbol_t* s) {
  auto* link = new decl_link_t{};
  link->symbol = s;
  link->next = scope->first;
  scope->first = link;
}

// The body `toggler` with the out port q and a signal `state` of its own,
// and one process p that copies state to q and waits; the architecture
// `top` holds the signals s1 and s2 the instances map q to.
struct SharedWorld : LowerWorld {
  ExpressionLowerer& expressions = cx.expressions();
  symbol_t* top = named(new_symbol(SK_ARCHITECTURE), "top");
  symbol_t* rtl = named(new_symbol(SK_ARCHITECTURE), "rtl");
  symbol_t* body = named(new_symbol(SK_BLOCK), "toggler");
  symbol_t* q = object(SK_SIGNAL, "q", bit_type, kInterface | kModeOut);
  symbol_t* state = object(SK_SIGNAL, "state", bit_type);
  symbol_t* p = named(new_symbol(SK_PROCESS), "p");
  symbol_t* s1 = object(SK_SIGNAL, "s1", bit_type);
  symbol_t* s2 = object(SK_SIGNAL, "s2", bit_type);

  SharedWorld() : LowerWorld(false, full_expressions) {
    set_word(top, 3, new_scope());
    cx.current_unit = top;
    body->flags |= kSharedBody;
    set_word(body, 2, cells({q, state}));
    set_word(body, 5, new_scope());
    add_to(ident_scope(body), state);
    add_to(ident_scope(body), p);
    set_word(p, 1, new_scope());
    declare_global_object(cx, s1, bit_type);
    declare_global_object(cx, s2, bit_type);
  }
  symbol_t* instance(const char* name, symbol_t* actual) {
    symbol_t* block = named(new_symbol(SK_BLOCK), name);
    set_word(block, 4, cells({name_association(actual)}));
    set_word(block, 5, new_scope());
    return block;
  }
  // The body's block statement, then a reference per instance.
  void lower(std::initializer_list<symbol_t*> instances) {
    stmt_t* assign = statement(STMT_SIGNAL_ASSIGN, 4, {reinterpret_cast<void*>(static_cast<intptr_t>(DELAY_INERTIAL)),
                                                       nullptr, q, chain(leaf(state), nullptr)});
    stmt_t* wait = statement(STMT_WAIT, 5, {cells({state}), nullptr, nullptr});
    stmt_t* process = statement(STMT_PROCESS, 3, {p, nullptr, statements({assign, wait})});
    stmt_t* list = statements({statement(STMT_BLOCK, 2, {body, rtl, statements({process})})});
    stmt_t* tail = list->next;
    for (symbol_t* i : instances) tail = tail->next = statement(STMT_INSTANCE_REF, 9, {body, i});
    gen_statement_part(cx, list);
  }
  // The record of an instance, field by field: each initial value rendered.
  std::vector<std::string> record(symbol_t* instance) {
    std::vector<std::string> fields;
    auto* variable = ir_cast<VariableSymbol>(ir_slot(instance));
    if (!variable || !variable->get_definition()) return fields;
    auto* block = ir_cast<MultiValueBlock>(variable->get_definition()->get_initial_value());
    LowerRenderer r;
    for (int i = 0; block && i < block->get_sub_block_count(); ++i)
      fields.push_back(r.expr(static_cast<ExpressionValueBlock*>(block->get_sub_block(i).second)->get_expression()));
    return fields;
  }
  std::string descriptor_of(symbol_t* signal) {
    return "(convert &" + LowerRenderer::name(cx.descriptors().own(signal)) + ")";
  }
};

TEST(SharedBodies, EachInstanceHasARecordPointingAtItsOwnSignals) {
  SharedWorld w;
  symbol_t* u1 = w.instance("u1", w.s1);
  symbol_t* u2 = w.instance("u2", w.s2);
  w.lower({u1, u2});
  ASSERT_TRUE(w.messages.empty()) << w.messages.front();

  // One procedure for the process, reaching q and state through pointers.
  EXPECT_EQ(w.cx.objects().has_procedure(w.p), 1u);
  std::string text = render(w.cx.objects().procedure(w.p));
  EXPECT_EQ(occurrences(text, "call &_toggler_"), 2u) << "pointers loaded at the start and after the wait\n" << text;
  EXPECT_NE(w.q->flags & 0x800000, 0u);
  EXPECT_NE(w.state->flags & 0x800000, 0u);

  // Each record: no names used, q's actual, the instance's own state.
  std::vector<std::string> r1 = w.record(u1), r2 = w.record(u2);
  ASSERT_EQ(r1.size(), 4u);
  ASSERT_EQ(r2.size(), 4u);
  EXPECT_EQ(r1[0].find('&'), std::string::npos) << "no names: no prefixes " << r1[0];
  EXPECT_EQ(r1[2], w.descriptor_of(w.s1));
  EXPECT_EQ(r2[2], w.descriptor_of(w.s2));
  EXPECT_NE(r1[3], r2[3]) << "each instance has a state of its own";

  // The instances run the body: the image writer pairs its processes with
  // their records; their own signals are declared in them.
  for (symbol_t* u : {u1, u2}) {
    EXPECT_NE(u->flags & 0x10, 0u);
    EXPECT_EQ(word<symbol_t>(u, 8), w.body);
    EXPECT_EQ(declarations_of(ident_scope(u)).size(), 1u);
  }
  EXPECT_EQ(declarations_of(ident_scope(w.top)).size(), 2u);
  // Their own signals are initialised after the unit's objects.
  EXPECT_TRUE(w.cx.units().init_processes().empty());
  initialise_shared_instances(w.cx);
  EXPECT_EQ(w.cx.units().init_processes().size(), 2u);
}

TEST(SharedBodies, NamesInsideTheBodyAreEachInstancesOwn) {
  SharedWorld w;
  stmt_t* report = statement(STMT_REPORT, 6, {leaf(path_name_of(w.state)), nullptr});
  stmt_t* process = statement(STMT_PROCESS, 3, {w.p, nullptr, statements({report})});
  w.cx.push_path(w.top);
  symbol_t* u1 = w.instance("u1", w.s1);
  gen_statement_part(w.cx, statements({statement(STMT_BLOCK, 2, {w.body, w.rtl, statements({process})}),
                                       statement(STMT_INSTANCE_REF, 9, {w.body, u1})}));
  ASSERT_TRUE(w.messages.empty()) << w.messages.front();
  std::vector<std::string> r = w.record(u1);
  // The prefixes, q, state, then the two names the report uses: the
  // message's place and state's path name.
  ASSERT_EQ(r.size(), 6u);
  EXPECT_NE(r[0].find('&'), std::string::npos) << "the instance's prefix " << r[0];
  EXPECT_NE(r[4], r[5]);
  EXPECT_EQ(w.cx.path().size(), 1u) << "the path is given back after the body";
}

// A part of a signal at a static position is reached through a view
// descriptor (regress shared_nets); one whose index is known only at run
// time has no descriptor the record could hold.
TEST(SharedBodies, APortMappedToAPartAtARunTimeIndexIsRefused) {
  SharedWorld w;
  symbol_t* element = new_symbol(SK_INDEXED_NAME);
  set_word(element, 0, w.s1);
  set_word(element, 1, new index_cell_t{leaf(object(SK_VARIABLE, "i", integer_type)), nullptr});
  symbol_t* u1 = w.instance("u1", element);
  w.lower({u1});
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0],
            "C0034 : Internal error lower_instance_reference: q of u1 cannot be reached by the shared body "
            "(elaborate without -D1)");
  EXPECT_EQ(ir_slot(u1), nullptr);
}

}  // namespace

namespace {

// Without -fn the elaborator leaves the reference naming the architecture,
// whose body the design file does not hold.
TEST(SharedBodies, AReferenceToAnArchitectureAsksForTheFlattening) {
  SharedWorld w;
  symbol_t* u1 = w.instance("u1", w.s1);
  gen_statement_part(w.cx, statements({statement(STMT_INSTANCE_REF, 9, {w.rtl, u1})}));
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], "C0242 : Instance u1 runs a shared body that the design file does not hold (elaborate with -fn)");
}

}  // namespace
